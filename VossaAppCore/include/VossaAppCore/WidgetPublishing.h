#pragma once
// Handing the widget snapshot on to the widget host.
//
// AppGroupWidgetPublisher writes every snapshot at once to its shared file ("widgets.json" in the
// shared container, in the application) and asks the widget host to reload, at most once per
// minimum gap: the first publication after a quiet spell reloads at once and starts a cool-down;
// any number of publications inside the cool-down cost one trailing reload when it ends, which
// starts the next cool-down. So the file always holds the newest snapshot before the reload that
// shows it. A snapshot that cannot be written (an unwritable container, a date that cannot be
// encoded) is dropped without a message, and the reload runs or waits all the same, so the
// widgets re-read whatever file they have.
//
// FakeWidgetPublisher only records what it is given. Main thread only.
//
// Names: reloadSystem takes the widget centre to ask (the system's shared widget and control
// centres here are one platform::WidgetCenter).

#include <VossaAppCore/WidgetScheduler.h>

#include <SharedState/SharedFile.h>
#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>

#include <functional>
#include <memory>
#include <vector>

namespace vossa::platform {
class WidgetCenter;
}

namespace vossa::appcore {

class WidgetPublishing {
 public:
  virtual ~WidgetPublishing() = default;
  // Takes a snapshot; never fails.
  virtual void publish(const shared::WidgetSnapshot& snapshot) = 0;
};

class FakeWidgetPublisher final : public WidgetPublishing {
 public:
  void publish(const shared::WidgetSnapshot& snapshot) override { published.push_back(snapshot); }

  // Every snapshot given, in order.
  std::vector<shared::WidgetSnapshot> published;
};

class AppGroupWidgetPublisher final : public WidgetPublishing {
 public:
  // `reload` asks the widget host to reload (reloadSystem in the application); `scheduler` runs
  // the cool-down of `minimumGap` seconds.
  AppGroupWidgetPublisher(shared::SharedFile<shared::WidgetSnapshot> file, TimeInterval minimumGap,
                          std::shared_ptr<WidgetScheduler> scheduler, std::function<void()> reload);
  ~AppGroupWidgetPublisher() override;
  AppGroupWidgetPublisher(const AppGroupWidgetPublisher&) = delete;
  AppGroupWidgetPublisher& operator=(const AppGroupWidgetPublisher&) = delete;

  void publish(const shared::WidgetSnapshot& snapshot) override;

  // Asks the centre to reload all widget timelines, then all controls.
  static void reloadSystem(platform::WidgetCenter& center);

  // A cool-down is running.
  bool isCoolingDown() const { return coolingDown_ != nullptr; }
  // A publication arrived during the cool-down and still waits for its reload.
  bool isReloadWaiting() const { return reloadWaiting_; }

 private:
  void reloadStep();

  shared::SharedFile<shared::WidgetSnapshot> file_;
  TimeInterval minimumGap_;
  std::shared_ptr<WidgetScheduler> scheduler_;
  std::function<void()> reload_;
  std::shared_ptr<ScheduledWait> coolingDown_;
  bool reloadWaiting_ = false;
  LifetimeToken alive_;
};

}  // namespace vossa::appcore
