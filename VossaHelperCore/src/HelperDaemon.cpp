/*
 * Registers, removes and queries the helper's service through the platform's service manager. Each
 * call derives the service afresh from the app's identity. Without a valid identity there is no
 * service: state reports notRegistered, registerService succeeds without registering, and
 * unregisterService completes with nullopt.
 */
#include <VossaHelperCore/HelperDaemon.h>

namespace vossa::helper {

using platform::ServiceStatus;

HelperDaemon::HelperDaemon(platform::ServiceManager& services, std::optional<InfoDictionary> info,
                           std::optional<std::string> bundleID)
    : services_(services), info_(std::move(info)), bundleID_(std::move(bundleID)) {}

HelperDaemon::HelperDaemon(platform::ServiceManager& services) : services_(services), ownDictionary_(true) {}

std::optional<HelperIdentity> HelperDaemon::identity() const {
  // The main dictionary is read again on each call; otherwise the values given to the constructor
  // are used.
  if (ownDictionary_) {
    InfoDictionary info = InfoDictionary::main();
    return HelperIdentity::app(info, info.string("CFBundleIdentifier"));
  }
  return HelperIdentity::app(info_, bundleID_);
}

std::optional<platform::Service> HelperDaemon::service() const {
  auto id = identity();
  if (!id) return std::nullopt;
  // The app "com.example.app" gives "com.example.app.helper.socket".
  return platform::Service{platform::ServiceKind::daemon, id->helperBundleID() + ".socket"};
}

HelperState HelperDaemon::state() const {
  auto daemon = service();
  if (!daemon) return HelperState::notRegistered;
  switch (services_.status(*daemon)) {
    case ServiceStatus::enabled: return HelperState::enabled;
    case ServiceStatus::requiresApproval: return HelperState::requiresApproval;
    case ServiceStatus::notRegistered:
    case ServiceStatus::notFound: break;
  }
  return HelperState::notRegistered;
}

Expected<void, std::string> HelperDaemon::registerService() {
  auto daemon = service();
  // Only an enabled service is skipped, so one that still requires approval is registered again.
  if (!daemon || services_.status(*daemon) == ServiceStatus::enabled) return {};
  return services_.registerService(*daemon);
}

void HelperDaemon::unregisterService(platform::ServiceCompletion completion) {
  auto daemon = service();
  // With nothing to remove, the completion runs before this call returns.
  if (!daemon || services_.status(*daemon) == ServiceStatus::notRegistered) return completion(std::nullopt);
  services_.unregisterService(*daemon, std::move(completion));
}

}  // namespace vossa::helper
