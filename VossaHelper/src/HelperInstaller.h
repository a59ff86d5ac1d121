#pragma once
// Installing the helper daemon for systemd, and removing it again. Run as root: by
// scripts/install-helper, and by the application's registration of the daemon through pkexec.
//
// Installing copies the helper program out of the application bundle (which its user may
// change) to /usr/local/libexec/<app bundle id>/VossaHelper (root, 755) and writes the socket and
// service units to /etc/systemd/system/, the service starting that copy. Nothing root runs stays
// in a folder a user may write to: every folder on the way, from the root folder down, must be a
// real directory owned by root that nobody else may write to; missing ones are made so. Files are
// written to a temporary name and renamed into place.
//
// Every place lies below `root` ("/" normally; tests install into a folder of their own, like
// DESTDIR): the units still name the program at its final path.

#include <string>
#include <vector>

namespace vossa::helper {

struct UnitFile {
  std::string name;
  std::string text;
};

// The two units, with the texts shipped in the bundle's Contents/Library/LaunchDaemons.
std::vector<UnitFile> helperUnits();
// Where the installed helper program lives: /usr/local/libexec/<app bundle id>/VossaHelper.
std::string installedHelperProgram();
inline constexpr const char* unitFolder = "/etc/systemd/system";

struct InstallOutcome {
  bool ok = true;
  std::string error;  // what went wrong, for the caller's message
};

class HelperInstaller {
 public:
  struct Options {
    std::string root = "/";
    // Enable (and, on a running systemd below "/", start) the socket after installing; disable
    // and stop before removing. Below another root, systemctl --root only links the units.
    bool manageSystemd = true;
    std::string systemctl = "/usr/bin/systemctl";
  };

  explicit HelperInstaller(Options options);

  // Copies `helperProgram` and writes the units, then hands the socket to systemd.
  InstallOutcome install(const std::string& helperProgram);
  // Stops and disables the units, then removes them, the program and its folder. Missing files
  // are no error.
  InstallOutcome uninstall();

  // Paths below the root.
  std::string placed(const std::string& path) const;

 private:
  InstallOutcome runSystemctl(const std::vector<std::string>& args) const;
  bool systemdIsRunningHere() const;

  Options options_;
};

}  // namespace vossa::helper
