// The application's entry, with its quit signals blocked as the real one does, over a demonstration
// run's model: VOSSA_TEST_SEED names the seed ("running", "firm", ...). The start-up makes the
// model and a widget feed whose publisher appends one line per snapshot to the file named by
// VOSSA_RECORD ("published isRunning=<YES|NO>"), then appends "started". Without a seed it has no
// model, like a run whose launching has not finished.

#include "Program.h"
#include "ToolRecord.h"
#include "QuitSignals.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <VossaAppCore/WidgetFeed.h>

#include <Foundation/Fatal.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace vossa {
std::string_view embeddedInfoJSON();
}  // namespace vossa

namespace {

using namespace vossa;

using apptest::record;

class RecordingPublisher final : public appcore::WidgetPublishing {
 public:
  void publish(const shared::WidgetSnapshot& snapshot) override {
    record(std::string("published isRunning=") + (snapshot.isRunning ? "YES" : "NO"));
  }
};

// The feed's view of the model: an empty snapshot that says whether the application runs.
class SnapshotSource final : public appcore::WidgetSnapshotSource {
 public:
  explicit SnapshotSource(std::shared_ptr<appcore::AppModel> model) : model_(std::move(model)) {}
  shared::WidgetSnapshot widgetSnapshot(bool isRunning) override {
    shared::WidgetSnapshot snapshot;
    snapshot.isRunning = isRunning;
    return snapshot;
  }
  Signal<>& modelChanged() override { return model_->changed; }

 private:
  std::shared_ptr<appcore::AppModel> model_;
};

}  // namespace

int main(int argc, char** argv) {
  app::blockQuitSignals();
  app::ProgramHooks hooks;
  hooks.delegateMade = [](app::AppDelegate& delegate, MainExecutor& executor) {
    delegate.startUp = [&executor](app::AppDelegate& started) {
      const char* seedName = std::getenv("VOSSA_TEST_SEED");
      if (seedName != nullptr) {
        auto seed = appcore::seedNamed(seedName);
        if (!seed) fatal(std::string("unknown seed ") + seedName);
        auto model = std::make_shared<appcore::AppModel>(appcore::AppEnvironment::seeded(*seed, std::nullopt, 1.0),
                                                         executor);
        model->start(false);
        started.model = model;
        started.widgetFeed = std::make_shared<appcore::WidgetFeed>(
            std::make_shared<SnapshotSource>(model), std::make_shared<RecordingPublisher>(), 0.5,
            std::make_shared<appcore::TaskWidgetScheduler>(executor));
        started.widgetFeed->start();
      }
      record("started");
    };
  };
  return app::runApplication(argc, argv, embeddedInfoJSON(), hooks);
}
