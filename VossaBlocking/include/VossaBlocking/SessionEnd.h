#pragma once
// Whether the quit that the application is handling comes from the end of the user's session
// (logging out, rebooting, powering off), so that a firm Block's refusal to quit does not stand in
// the way of the session's end.
//
// Only logind can say so, through the session events: nothing another process sends counts,
// also not the session manager's quit request, which any process of the user can send (and the
// session manager may still call off). When logind calls a power off off again, the session
// events send shutdownCancelled; the application clears its own "session ending" state there.

#include <Platform/SessionEvents.h>

namespace vossa::blocking {

struct SessionEnd {
  // True while logind has announced a power off or reboot and not called it off since, or when
  // this session's state reads "closing" now (one read, waited for a quarter second at most).
  // False otherwise, and false without logind.
  static bool currentQuitIsSessionEnding(platform::SessionEvents& events);
};

}  // namespace vossa::blocking
