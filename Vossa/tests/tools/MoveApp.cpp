// The application's entry with the move offer answered from a file, for real-process tests of the
// move. Every primary appends "started <executable> arguments=<count> pid=<pid>" to the file
// VOSSA_RECORD when its delegate is made; the first target's root is VOSSA_MOVE_ROOT. The offer
// appends "offer" and waits (up to a minute) for the file VOSSA_MOVE_ANSWER: "move" or "notNow",
// each optionally followed by " dontAskAgain". The manual-move alert appends "alert manualMove";
// window requests append "window main" or "window other".
//
// VOSSA_MOVE_START_UP picks the start-up: unset, only the move check of step 22 runs (no model);
// "live", the application's own start-up; "prepare", the own start-up, then the first run is
// marked completed, the login item and the keep-alive agent are switched on, "prepared" is
// appended and the process ends with 0.

#include "MoveToApplications.h"
#include "Program.h"
#include "ToolRecord.h"

#include <Foundation/Bundle.h>
#include <VossaAppCore/AppModel.h>

#include <QCoreApplication>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace vossa {
std::string_view embeddedInfoJSON();
}  // namespace vossa

namespace {

using namespace vossa;

using apptest::record;

class FileAnsweredAlerts final : public app::MoveAlerts {
 public:
  app::MoveOfferAnswer offer() override {
    record("offer");
    const char* path = std::getenv("VOSSA_MOVE_ANSWER");
    for (int round = 0; path != nullptr && round < 600; ++round) {
      std::ifstream in(path);
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        const std::string answer = text.str();
        return {answer.starts_with("move"), answer.find("dontAskAgain") != std::string::npos};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }
  void manualMove() override { record("alert manualMove"); }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string startUp = std::getenv("VOSSA_MOVE_START_UP") ? std::getenv("VOSSA_MOVE_START_UP") : "";
  app::ProgramHooks hooks;
  hooks.moveSetup = [](app::MoveToApplications::Places& places, std::unique_ptr<app::MoveAlerts>& alerts) {
    if (const char* root = std::getenv("VOSSA_MOVE_ROOT")) places.root = root;
    alerts = std::make_unique<FileAnsweredAlerts>();
  };
  hooks.delegateMade = [argc, startUp](app::AppDelegate& delegate, MainExecutor&) {
    record("started " + executablePath() + " arguments=" + std::to_string(argc - 1) +
           " pid=" + std::to_string(::getpid()));
    delegate.router.openWindow = [](const appcore::Router::Window& window) {
      record(window.as<appcore::Router::Window::Main>() ? "window main" : "window other");
    };
    if (startUp.empty()) {
      delegate.startUp = [](app::AppDelegate& started) { started.moveToApplicationsIfNeeded(); };
    } else if (startUp == "prepare") {
      delegate.startUp = [](app::AppDelegate& started) {
        started.runStartUp();
        started.model->update([](appcore::MacSettings& settings) { settings.firstRunCompleted = true; });
        started.model->env().setup->setKeepAliveAgent(true, [&started] {
          started.model->setOpenAtLogin(true, [] {
            record("prepared");
            QCoreApplication::exit(0);
          });
        });
      };
    }
  };
  return app::runApplication(argc, argv, embeddedInfoJSON(), hooks);
}
