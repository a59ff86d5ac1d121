/*
 * Routes a control intent by opening its deep link in the workspace, which is captured by
 * reference and must outlive the returned route.
 */
#include <VossaIntents/ControlIntentRoute.h>

#include <string>
#include <utility>

namespace vossa::app {

shared::ControlIntentRoute deepLinkRoute(platform::Workspace& workspace) {
  return [&workspace](const shared::ControlIntent& intent, std::function<void()> done) {
    shared::openDeepLink(shared::deepLink(intent), [&workspace](const std::string& url) { return workspace.open(url); });
    done();
  };
}

}  // namespace vossa::app
