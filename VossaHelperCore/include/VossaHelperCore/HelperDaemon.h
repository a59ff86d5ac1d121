#pragma once
// The privileged helper's daemon as the application registers it: the system socket unit
// "<appBundleID>.helper.socket", installed and removed by the bundle's installer run through
// pkexec (or, without systemd, the service manager's stand-in).

#include <VossaHelperCore/HelperIdentity.h>

#include <Foundation/Expected.h>
#include <Foundation/InfoDictionary.h>
#include <Platform/ServiceManager.h>

#include <optional>
#include <string>

namespace vossa::helper {

// The daemon's registration. Cases in order.
enum class HelperState {
  enabled,           // installed and allowed to run
  requiresApproval,  // installed, but switched off (disabled or masked)
  notRegistered,     // not installed, no identity for the helper, or a status not known here
};

class HelperDaemon {
 public:
  // `info` and `bundleID`: the application's information dictionary and bundle identifier, read
  // anew on every use.
  HelperDaemon(platform::ServiceManager& services, std::optional<InfoDictionary> info,
               std::optional<std::string> bundleID);
  // The running application's dictionary and its CFBundleIdentifier.
  explicit HelperDaemon(platform::ServiceManager& services);

  // The helper's identity for this application; none without a valid "VossaTeamID" and
  // bundle identifier.
  std::optional<HelperIdentity> identity() const;
  // The daemon's service; none without an identity.
  std::optional<platform::Service> service() const;

  HelperState state() const;
  // Without an identity, or when the daemon is enabled already, does nothing; otherwise installs
  // it and fails with the installer's reason.
  Expected<void, std::string> registerService();
  // Without an identity, or when it is not registered, does nothing (completion with no error);
  // otherwise removes it and gives the error, if any.
  void unregisterService(platform::ServiceCompletion completion);

 private:
  platform::ServiceManager& services_;
  std::optional<InfoDictionary> info_;
  std::optional<std::string> bundleID_;
  bool ownDictionary_ = false;
};

}  // namespace vossa::helper
