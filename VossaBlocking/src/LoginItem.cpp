/*
 * Registers the application's login item and its keep-alive agent with the platform's service
 * manager and reduces the manager's statuses to LoginItemState. Neither type stores a status: each
 * question goes to the manager afresh. The login item passes requests straight on, while the agent
 * looks at its status first.
 */
#include <VossaBlocking/LoginItem.h>

#include <Foundation/InfoDictionary.h>

#include <VossaIdentity.h>

namespace vossa::blocking {

using platform::Service;
using platform::ServiceKind;
using platform::ServiceStatus;

LoginItemState loginItemState(ServiceStatus status) {
  switch (status) {
    case ServiceStatus::enabled: return LoginItemState::enabled;
    case ServiceStatus::requiresApproval: return LoginItemState::requiresApproval;
    // A service the manager cannot find counts as not registered, as does a status value outside
    // the listed ones.
    case ServiceStatus::notRegistered:
    case ServiceStatus::notFound: break;
  }
  return LoginItemState::notRegistered;
}

// ---- LoginItem --------------------------------------------------------------------------------

Service LoginItem::service() { return {ServiceKind::loginItem, std::string(identity::appBundleID) + ".desktop"}; }

LoginItemState LoginItem::state() const { return loginItemState(services_.status(service())); }

Expected<void, std::string> LoginItem::registerService() { return services_.registerService(service()); }

void LoginItem::unregisterService(platform::ServiceCompletion completion) {
  services_.unregisterService(service(), std::move(completion));
}

void LoginItem::openSettings() { services_.openSettings(); }

// ---- KeepAliveAgent ---------------------------------------------------------------------------

KeepAliveAgent::KeepAliveAgent(platform::ServiceManager& services, std::optional<std::string> bundleID)
    : services_(services), bundleID_(bundleID && !bundleID->empty() ? *bundleID : std::string(identity::appBundleID)) {}

// Names the agent after the running bundle's identifier; if that is absent or empty, the
// identity's own is used. An identifier "a.b" gives "a.b.keepalive.service".
KeepAliveAgent::KeepAliveAgent(platform::ServiceManager& services)
    : KeepAliveAgent(services, InfoDictionary::main().string("CFBundleIdentifier")) {}

Service KeepAliveAgent::service() const { return {ServiceKind::agent, bundleID_ + ".keepalive.service"}; }

LoginItemState KeepAliveAgent::state() const { return loginItemState(services_.status(service())); }

Expected<void, std::string> KeepAliveAgent::registerService() {
  // Registering an enabled agent again counts as success without reaching the manager; one that
  // awaits approval is still passed on.
  if (services_.status(service()) == ServiceStatus::enabled) return {};
  return services_.registerService(service());
}

void KeepAliveAgent::unregisterService(platform::ServiceCompletion completion) {
  // With nothing to remove, the completion runs before this method returns, so callers must be
  // ready for it at once.
  if (services_.status(service()) == ServiceStatus::notRegistered) return completion(std::nullopt);
  services_.unregisterService(service(), std::move(completion));
}

}  // namespace vossa::blocking
