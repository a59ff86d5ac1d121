// The app model's breathe-break reminder: after a long stretch of continuous use, measured from
// the day's screen time, one notification offers a one-minute breath. A pause without use or a
// breath ends the stretch.
#include <VossaAppCore/AppModel.h>

#include <VossaCopy/Copy.h>

#include <algorithm>

namespace vossa::appcore {

bool BreatheBreakTracker::observe(TimeInterval total, Date at, std::optional<Date> latestBreath,
                                  TimeInterval limit) {
  if (latestBreath && latestBreath != lastBreath) {
    lastBreath = latestBreath;
    stretch = 0;
    away = 0;
    reminded = false;
  }
  if (!lastTotal || !lastSeen || !(at > *lastSeen)) {
    // The first look, or a wall clock set back: only the marks move.
    lastTotal = total;
    lastSeen = at;
    return false;
  }
  const TimeInterval elapsed = at - *lastSeen;
  // A total below the last one means the day changed and its count started again.
  TimeInterval used = total >= *lastTotal ? total - *lastTotal : total;
  if (used > 0) {
    used = std::min(used, elapsed);
    away = elapsed - used;  // the idle part of this interval only
  } else {
    used = 0;
    away += elapsed;
  }
  bool due = false;
  if (away >= breakGap) {
    stretch = 0;
    away = 0;
    reminded = false;
  } else {
    stretch += used;
    if (!reminded && stretch >= limit) {
      reminded = true;
      due = true;
    }
  }
  lastTotal = total;
  lastSeen = at;
  return due;
}

domain::SessionKey AppModel::breatheBreakSession() const {
  return domain::SessionKey{settings->style, domain::BreathLength::one};
}

void AppModel::checkBreatheBreak() {
  std::optional<Date> latestBreath;
  for (auto it = events->rbegin(); it != events->rend(); ++it) {
    if (it->as<domain::ActivityEvent::Breath>()) {
      latestBreath = it->date();
      break;
    }
  }
  // The tracker notes the reminder even with the setting off, so switching it on later in the
  // same stretch sends nothing for that stretch.
  bool due = breatheBreak_.observe(screenTimeToday(), now->wall, latestBreath, MacSettings::breatheBreakAfter);
  if (!due || !settings->breatheBreak) return;
  namespace Texts = copy::Copy::Notifications;
  env_.notifier->schedule(
      VossaNotification{std::string(breatheBreakNotification), Texts::breakTitle(), Texts::breakBody(), std::nullopt});
}

}  // namespace vossa::appcore
