#include <VossaBlocking/SessionEnd.h>

namespace vossa::blocking {

bool SessionEnd::currentQuitIsSessionEnding(platform::SessionEvents& events) {
  // The announcement costs nothing to ask; the state is a call to logind.
  if (events.isShuttingDown()) return true;
  return events.sessionState() == "closing";
}

}  // namespace vossa::blocking
