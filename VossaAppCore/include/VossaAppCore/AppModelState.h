#pragma once
// The small state values the app model keeps beside its data: the toast it shows, the helper
// synchronisation, the login-items watch, the breathe-break tracker and the hot-key outcome. Each
// starts in the state a fresh launch has; the operations that change them live with the model.
#include <VossaBlocking/GlobalHotKeys.h>

#include <DomainModel/ReadyMade.h>
#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string>

namespace vossa::appcore {

// A short message shown over the interface. Every toast made from a message gets a fresh id, so
// the same message shown twice is two different toasts and is shown again.
struct Toast {
  UUID id;
  std::string message;

  explicit Toast(std::string message) : message(std::move(message)) {}
  Toast(UUID id, std::string message) : id(id), message(std::move(message)) {}
  bool operator==(const Toast&) const = default;
};

// The name under which a ready-made list is shown, from the text catalogue.
std::string displayName(domain::ReadyMadeListID id);

// The commitment wanted of the privileged helper: hold the application until `until`; the
// commitment began at `started`. Equality is exact; `matches` allows the clocks' jitter.
struct UltraHardHold {
  Date until;
  Date started;

  // Both dates differ by less than 2 s.
  bool matches(const UltraHardHold& other) const;
  bool operator==(const UltraHardHold&) const = default;
};

// The model's side of the conversation with the helper. A fresh value has an end pending, so the
// first pass that finds the helper enabled and nothing to hold clears whatever an earlier run left.
struct HelperSync {
  std::optional<UltraHardHold> told;     // the hold the helper last confirmed
  std::optional<UltraHardHold> refused;  // the last hold the helper refused
  bool fallback = false;                 // the application guards itself: the helper is not holding
  int silentBeats = 0;                   // helper calls in a row without an answer
  int skippedBegins = 0;                 // begins skipped in a row while the helper was silent
  bool endPending = true;                // an end still has to be sent
  bool stepping = false;                 // a synchronisation step is running
  bool again = false;                    // another step was asked for while one ran
  TimerHandle step;                      // the running step's pending continuation, if any
  TimerHandle timer;                     // the helper heartbeat
};

// The state of the application's background items as the login-items watch sees it.
enum class BackgroundItems { allowed, switchedOff, unknown };

// What the interface tells about the login items being switched off.
enum class SwitchedOffNotice {
  whileRunning,  // switched off while the application holds a commitment
  whileClosed,   // found switched off at launch after a bypass while the application was closed
};

// The login-items watch.
struct SwitchWatch {
  std::optional<BackgroundItems> last;  // seen by the previous look while a hold was wanted
  bool helperWasOn = false;             // the helper was seen enabled while a hold was wanted
  std::optional<Date> foundAtLaunch;    // when the launch check found the previous run bypassed
  TimerHandle timer;                    // the watch's repeating look
};

// The running count of continuous use behind the breathe-break reminder.
struct BreatheBreakTracker {
  // Away time of this length or more ends a stretch.
  static constexpr TimeInterval breakGap = 180;

  TimeInterval stretch = 0;             // active use counted in the current stretch
  bool reminded = false;                // the current stretch was already reminded of
  TimeInterval away = 0;                // time without use since the last observed use
  std::optional<TimeInterval> lastTotal;  // the day's screen-time total at the last look
  std::optional<Date> lastSeen;         // the wall date of the last look
  std::optional<Date> lastBreath;       // the latest breath seen

  // One look at the day's screen-time total at a wall date, with the date of the latest breath
  // if any and the use that earns a reminder. True when a reminder is due now: the first look at
  // which the stretch has reached `limit`. A new latest breath, or `breakGap` without use, restarts
  // the stretch; a date not after the last look only moves the marks.
  bool observe(TimeInterval total, Date at, std::optional<Date> latestBreath, TimeInterval limit);

  bool operator==(const BreatheBreakTracker&) const = default;
};

// The outcome of the last registration of the two global hot keys; none where no key is set.
struct ShortcutRegistrations {
  std::optional<blocking::GlobalHotKeys::Registration> breathe;
  std::optional<blocking::GlobalHotKeys::Registration> focus;

  bool operator==(const ShortcutRegistrations&) const = default;
};

}  // namespace vossa::appcore
