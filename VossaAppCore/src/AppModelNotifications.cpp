// The app model's plan of local notifications: the one-minute warning before an unlock ends, the
// note when a focus session is done and the weekly recap. Every pass works out what should be
// pending from the state alone and hands the notifier only the differences.
#include <VossaAppCore/AppModel.h>

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <Foundation/ListFormat.h>

#include <algorithm>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

// The warning comes this long before an unlock ends.
constexpr TimeInterval warningLead = 60;
// The recap counts the week before its date.
constexpr TimeInterval recapWeek = 604'800;
// The recap goes out on Sundays at 18:00.
const DateComponents recapTime{.hour = 18, .minute = 0, .weekday = 1};

const std::string recapID = "recap";
constexpr std::string_view warningPrefix = "unlock.";
constexpr std::string_view focusPrefix = "focus.";

std::string warningID(const domain::UnlockGrant& grant) { return std::string(warningPrefix) + grant.id.uuidString(); }

}  // namespace VOSSA_FILE
}  // namespace

std::optional<Date> AppModel::nextRecapDate() const {
  return env_.calendar().nextDate(now->wall, VOSSA_FILE::recapTime);
}

std::string AppModel::name(const domain::UnlockTarget& target) const {
  if (const auto* site = target.asWebsite()) return site->domain;
  const domain::AppID& id = target.asApp()->app;
  if (std::optional<InstalledApp> installed = env_.catalog->app(id)) return installed->name;
  for (const domain::AppList& list : *lists) {
    for (const domain::AppRef& ref : list.apps()) {
      if (ref.id == id) return ref.name;
    }
  }
  return id.bundleIdentifier();
}

std::vector<VossaNotification> AppModel::wantedNotifications() const {
  namespace Texts = copy::Copy::Notifications;
  std::vector<VossaNotification> wanted;
  const Date wall = now->wall;

  if (settings->notifyOneMinuteLeft) {
    const Calendar calendar = env_.calendar();
    const Locale locale = env_.locale();
    for (const domain::UnlockGrant& grant : *grants) {
      Date end = grant.end();
      Date warning = end - VOSSA_FILE::warningLead;
      if (!(warning > wall)) continue;
      std::string closesAt = copy::Format::time(end, locale, calendar.timeZone());
      wanted.push_back({VOSSA_FILE::warningID(grant), Texts::oneMinuteTitle(),
                        Texts::oneMinuteBody(name(grant.target), closesAt), warning});
    }
  }

  if (settings->notifyFocusDone && focus->has_value()) {
    const domain::FocusSession& session = **focus;
    if (!session.endedEarlyAt && session.end() > wall) {
      std::vector<std::string> names;
      for (const UUID& id : session.listIDs) {
        if (std::optional<domain::AppList> named = list(id)) names.push_back(named->name);
      }
      std::optional<std::string> joined;
      if (!names.empty()) joined = joinedList(names, env_.locale());
      wanted.push_back({std::string(VOSSA_FILE::focusPrefix) + session.id.uuidString(), Texts::focusDoneTitle(),
                        Texts::focusDoneBody(domain::minutes(session.duration),
                                             joined ? std::optional<std::string_view>(*joined) : std::nullopt),
                        session.end()});
    }
  }

  if (settings->notifyWeeklyRecap) {
    if (std::optional<Date> recap = nextRecapDate()) {
      domain::DayCounts week =
          domain::Counters::counts(*events, DateInterval(*recap - VOSSA_FILE::recapWeek, *recap));
      if (week.breaths > 0 || week.stayedOff > 0) {
        wanted.push_back({VOSSA_FILE::recapID, Texts::recapTitle(),
                          Texts::recapBody(week.breaths, week.minutesBreathed(), week.stayedOff), *recap});
      }
    }
  }
  return wanted;
}

void AppModel::planNotifications() {
  std::vector<VossaNotification> wanted = wantedNotifications();

  // What is no longer wanted: a pending request is cancelled. One that has come due was delivered
  // and is left for the user to read (a done note or a recap cancelled here would vanish the moment
  // it appears), except a one-minute warning, which stays only while its unlock lasts.
  const Date wall = now->wall;
  std::vector<std::string> cancelled;
  std::vector<std::string> forgotten;
  for (const auto& [id, notification] : scheduledNotifications_) {
    bool kept = std::any_of(wanted.begin(), wanted.end(), [&](const VossaNotification& w) { return w.id == id; });
    if (kept) continue;
    bool delivered = notification.at && *notification.at <= wall;
    if (!delivered) {
      cancelled.push_back(id);
    } else if (id.starts_with(VOSSA_FILE::warningPrefix)) {
      bool unlockLasts = std::any_of(grants->begin(), grants->end(), [&](const domain::UnlockGrant& g) {
        return VOSSA_FILE::warningID(g) == id;
      });
      if (!unlockLasts) cancelled.push_back(id);
    } else {
      forgotten.push_back(id);
    }
  }
  if (!cancelled.empty()) {
    env_.notifier->cancel(cancelled);
    for (const std::string& id : cancelled) scheduledNotifications_.erase(id);
  }
  for (const std::string& id : forgotten) scheduledNotifications_.erase(id);

  for (VossaNotification& notification : wanted) {
    auto it = scheduledNotifications_.find(notification.id);
    if (it != scheduledNotifications_.end() && it->second == notification) continue;
    // A dropped or refused request stays recorded: it is handed over again only once it changes.
    env_.notifier->schedule(notification);
    scheduledNotifications_.insert_or_assign(notification.id, std::move(notification));
  }
}

}  // namespace vossa::appcore
