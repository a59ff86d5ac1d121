// The application's entry with the move offer answered from a file, for real-process tests of the
// move. The start-up is replaced by one line "started <executable> arguments=<count> pid=<pid>"
// appended to the file VOSSA_RECORD, then the move check of step 22 (the first target's root is
// VOSSA_MOVE_ROOT). The offer appends "offer" and waits (up to a minute) for the file
// VOSSA_MOVE_ANSWER: "move" or "notNow", each optionally followed by " dontAskAgain". The
// manual-move alert appends "alert manualMove"; window requests append "window <kind>".

#include "MoveToApplications.h"
#include "Program.h"

#include <Foundation/Bundle.h>
#include <Foundation/UserDefaults.h>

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

void record(const std::string& line) {
  const char* path = std::getenv("VOSSA_RECORD");
  if (path == nullptr) return;
  std::ofstream out(path, std::ios::app);
  out << line << '\n';
}

class FileAnsweredAlerts final : public vossa::app::MoveAlerts {
 public:
  vossa::app::MoveOfferAnswer offer() override {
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
  vossa::app::ProgramHooks hooks;
  hooks.delegateMade = [argc](vossa::app::AppDelegate& delegate, vossa::MainExecutor&) {
    static vossa::UserDefaults defaults(vossa::UserDefaults::defaultPath());
    vossa::app::MoveToApplications::Places places;
    if (const char* root = std::getenv("VOSSA_MOVE_ROOT")) places.root = root;
    vossa::app::installMoveToApplications(delegate, defaults, places, std::make_unique<FileAnsweredAlerts>());
    delegate.router.openWindow = [](const vossa::appcore::Router::Window& window) {
      record(window.as<vossa::appcore::Router::Window::Main>() ? "window main" : "window other");
    };
    delegate.startUp = [argc](vossa::app::AppDelegate& started) {
      record("started " + vossa::executablePath() + " arguments=" + std::to_string(argc - 1) +
             " pid=" + std::to_string(::getpid()));
      started.moveToApplicationsIfNeeded();
    };
  };
  return vossa::app::runApplication(argc, argv, vossa::embeddedInfoJSON(), hooks);
}
