#include "HelperProgram.h"

#include "BundlePeerVerifier.h"
#include "HelperService.h"
#include "TrustedApplications.h"

#include <VossaHelperCore/HelperIdentity.h>
#include <VossaHelperCore/OpenAsUser.h>

#include <Foundation/InfoDictionary.h>
#include <Foundation/Logger.h>
#include <Foundation/PollExecutor.h>

#include <VossaIdentity.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vossa {
// The program's own information dictionary, embedded at build time.
std::string_view embeddedInfoJSON();
}  // namespace vossa

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

// The path of the running program; the first argument when the kernel does not say.
std::string selfExecutable(int argc, char** argv) {
  char buffer[4096] = {};
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
  if (n > 0 && static_cast<std::size_t>(n) < sizeof(buffer)) return std::string(buffer, static_cast<std::size_t>(n));
  return argc > 0 && argv[0] != nullptr ? std::string(argv[0]) : std::string();
}

}  // namespace VOSSA_FILE
}  // namespace

int runHelperProgram(int argc, char** argv) {
  if (argc >= 2 && argv[1] != nullptr && std::string_view(argv[1]) == "--open-as-user") {
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    return runOpenAsUser(args);
  }
  return runDaemon(argc, argv);
}

int runDaemon(int argc, char** argv) {
  Logger log(std::string(identity::identifierPrefix), "Helper");
  if (::getuid() != 0) {
    log.error("The helper runs only as root, from launchd");
    return 77;
  }
  InfoDictionary::setMain(InfoDictionary::parse(embeddedInfoJSON()).value_or(InfoDictionary()));
  auto identity = HelperIdentity::helper(InfoDictionary::main());
  if (!identity) {
    log.error("The helper has no team or app identifier in its Info.plist");
    return 78;
  }

  // The executor comes first: threads started later inherit its signal mask.
  PollExecutor executor;
  // Only the application built together with this helper may talk to it.
  auto verifier = std::make_unique<BundlePeerVerifier>(identity->appBundleID(), trustedApplications());
  auto service = std::make_unique<HelperService>(*identity, executor, VOSSA_FILE::selfExecutable(argc, argv),
                                                 std::move(verifier));
  service->start();
  executor.run();
  return service->exitCode().value_or(0);
}

}  // namespace vossa::helper
