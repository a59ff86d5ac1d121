// vossa-demo: the application over a seeded environment, for showing and for pictures of every
// window. It runs the application's own start-up with the seed's environment in place of the
// live one, and leaves a real Vossa of the same user alone: it takes no single-instance hold,
// owns no bus name, writes no desktop entry, service file, widget file or keep-alive file, keeps
// its user defaults in memory only and works through a pretend desktop (DemoDesktop).

#include "DemoDesktop.h"
#include "DemoOptions.h"
#include "DemoScreenshots.h"

#include "MoveToApplications.h"
#include "Program.h"
#include "QuitSignals.h"

#include <Foundation/InfoDictionary.h>
#include <Platform/StatusBarHost.h>
#include <Platform/XkbSanitizerSuppression.h>
#include <VossaAppCore/SeededEnvironment.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vossa {
// The program's own information dictionary, embedded at build time.
std::string_view embeddedInfoJSON();
}  // namespace vossa

namespace {

using namespace vossa;

// What the demonstration keeps while it runs: its desktop, and its pictures when it takes them.
struct DemoRun {
  demo::DemoDesktop desktop;
  // The status item, in the display's tray when it has one.
  std::unique_ptr<platform::QtStatusBarHost> statusBar;
  std::unique_ptr<demo::DemoScreenshots> screenshots;
};

}  // namespace

int main(int argc, char** argv) {
  // As in the application: before any thread exists, so the quit signals reach only its watch.
  app::blockQuitSignals();
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  auto parsed = demo::DemoOptions::parse(arguments);
  if (std::holds_alternative<demo::DemoOptions::Help>(parsed)) {
    std::fputs(demo::DemoOptions::usage().c_str(), stdout);
    return 0;
  }
  if (auto* error = std::get_if<demo::DemoOptions::UsageError>(&parsed)) {
    std::fprintf(stderr, "vossa-demo: %s\n%s", error->message.c_str(), demo::DemoOptions::usage().c_str());
    return demo::usageStatus;
  }
  const auto options = std::get<demo::DemoOptions>(parsed);
  if (options.screenshots) {
    std::error_code error;
    std::filesystem::create_directories(*options.screenshots, error);
    if (!std::filesystem::is_directory(*options.screenshots)) {
      std::fprintf(stderr, "vossa-demo: cannot make the folder %s: %s\n", options.screenshots->c_str(),
                   error.message().c_str());
      return 1;
    }
  }
  if (auto info = InfoDictionary::parse(embeddedInfoJSON())) InfoDictionary::setMain(std::move(*info));

  app::ProgramRun run;
  run.makeDefaults = [] {
    UserDefaults defaults("");  // in memory only: every change stays in this process
    // Declined, so that no modal offer to move the bundle stands in a demonstration's way.
    defaults.set(app::moveDeclinedKey, true);
    return defaults;
  };
  run.prepare = [&options](app::AppDelegate& delegate, MainExecutor&, UserDefaults&) {
    auto kept = std::make_shared<DemoRun>();
    delegate.readLaunchOptions = [&options] {
      app::LaunchOptions launch;
      launch.seed = options.seed;
      launch.now = options.now;
      launch.breathSpeed = options.breathSpeed;
      return launch;
    };
    delegate.makeEnvironment = [&desktop = kept->desktop](const app::LaunchOptions& launch) {
      return appcore::AppEnvironment::seeded(launch.seed.value_or(appcore::Seed::running), launch.now,
                                             launch.breathSpeed, desktop.ports());
    };
    delegate.desktop = {&kept->desktop.input, &kept->desktop.workspace, &kept->desktop.session};
    kept->statusBar = std::make_unique<platform::QtStatusBarHost>();
    delegate.desktop.statusBar = kept->statusBar.get();
    if (options.screenshots) {
      kept->screenshots = std::make_unique<demo::DemoScreenshots>(delegate, *options.screenshots,
                                                                  std::string(domain::rawValue(options.seed)));
      kept->screenshots->start();
    }
    return std::static_pointer_cast<void>(kept);
  };
  return app::runProgram(argv[0], run);
}
