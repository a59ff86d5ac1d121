// The keep-alive agent program.

#include <VossaKeepAlive/ExpectedApplication.h>
#include <VossaKeepAlive/Keeper.h>
#include <VossaKeepAlive/LivePorts.h>

#include <Foundation/InfoDictionary.h>
#include <Foundation/PollExecutor.h>

#include <memory>
#include <string_view>

namespace vossa {
// The program's own information dictionary, embedded at build time.
std::string_view embeddedInfoJSON();
}  // namespace vossa

namespace vossa::keepalive {

namespace {
namespace VOSSA_FILE {

// The parts of the running agent, made once and kept for the life of the process.
struct Agent {
  PollExecutor executor;
  std::string expected = expectedApplicationIdentifier(InfoDictionary::main());
  SharedFileStateSource state;
  LiveProcessProbe probe{expected};
  LiveProcessControl control;
  PollExitWatcher exits{executor};
  ChildReaper reaper{exits};
  BundleLauncher launcher{expected, launchEnvironmentOfThisProcess(), [this](const std::vector<std::string>& argv) {
                            if (auto child = spawnInNewSession(argv)) reaper.adopt(*child);
                          }};
  Keeper keeper{executor, KeeperPorts{state, probe, control, exits, launcher, [] { return Date::now(); }}};
};

}  // namespace VOSSA_FILE
}  // namespace

}  // namespace vossa::keepalive

// No argument, no window, no file written (log lines go to the journal): the agent runs until it
// is stopped.
int main() {
  using namespace vossa;
  InfoDictionary::setMain(InfoDictionary::parse(embeddedInfoJSON()).value_or(InfoDictionary()));
  // Held for the life of the process.
  static auto* agent = new keepalive::VOSSA_FILE::Agent();
  agent->keeper.start();
  agent->executor.run();
  return 0;
}
