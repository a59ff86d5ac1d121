#pragma once
// The blocking service of seeded demonstration runs. It blocks nothing: it knows a fixed list of
// pretend applications, draws a placeholder window at each of their window rectangles, and covers
// those with the same veil panels the live service uses, filled with the policy's real pause and
// resting content. It asks its policy as the live service does, reports reaches to it, keeps a
// pretend health and writes a call log that tests and the demo read back. Main thread only.

#include <VossaBlocking/BlockingService.h>
#include <VossaBlocking/VeilPanel.h>

#include <Foundation/Date.h>
#include <Foundation/RGBA.h>
#include <Foundation/UUID.h>
#include <Platform/Geometry.h>
#include <Platform/Screens.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace vossa::blocking {

// One placeholder window of a pretend application.
class StandInWindow {
 public:
  virtual ~StandInWindow() = default;
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;
};

// Makes placeholder windows: a titled ordinary window at `frame` (the application's window space)
// named after the application, ordered front.
class StandInWindows {
 public:
  virtual ~StandInWindows() = default;
  virtual std::shared_ptr<StandInWindow> makeWindow(const platform::AppKitRect& frame, const std::string& appName) = 0;
};

// Placeholder windows that only record what is done to them.
class RecordingStandInWindows final : public StandInWindows {
 public:
  struct Window final : StandInWindow {
    platform::AppKitRect frame;
    std::string appName;
    bool visible = false;
    int timesOrderedFront = 0;
    void orderFront() override {
      visible = true;
      ++timesOrderedFront;
    }
    void orderOut() override { visible = false; }
  };
  std::shared_ptr<StandInWindow> makeWindow(const platform::AppKitRect& frame, const std::string& appName) override;
  std::vector<std::shared_ptr<Window>> made;
};

// The text of a presentation or an outcome in the call log: the case name, and a carried value in
// parentheses ("room(smallWindow)", "stayOff", "open(<seconds since 2001>)").
std::string logText(const Reach::Presentation& presentation);
std::string logText(const PauseOutcome& outcome);

class FakeBlockingService final : public BlockingService {
 public:
  struct FakeApp {
    AppIdentity identity;
    // Where its windows stand, in order, in the application's window space (bottom-left origin);
    // the first is the one the user reaches for.
    std::vector<platform::AppKitRect> windows;
    bool isFullScreen = false;

    // The identity with no category and a pretend process identifier in 70000...99999 that is
    // stable for one bundle identifier within a run.
    static FakeApp make(const std::string& bundleID, const std::string& name,
                        std::vector<platform::AppKitRect> windows, bool isFullScreen);
    bool operator==(const FakeApp&) const = default;
  };

  struct Ports {
    std::shared_ptr<VeilPanelFactory> panels;
    std::shared_ptr<StandInWindows> standIns;
    std::shared_ptr<platform::Screens> screens;
    std::function<Date()> now;
  };

  FakeBlockingService(BlockingHealth health, std::vector<FakeApp> apps, Ports ports);
  ~FakeBlockingService() override;

  void start() override;
  void stop() override;
  void refresh() override;
  void finish(const Reach& reach, const PauseOutcome& outcome) override;
  void recheckHealth() override;

  // Replaces the health; onHealthChange hears of it only when it differs.
  void setHealth(BlockingHealth health) { updateHealth(std::move(health)); }
  // The titles of the application's veil panels in order; empty when it has none.
  std::vector<std::string> veilNames(const std::string& bundleID) const;
  // A pretend reach for an application: veils it with the pause over its first window.
  std::optional<Reach> simulateReach(const std::string& bundleID);
  // A pretend reach for a website: shows nothing.
  std::optional<Reach> simulateWebsite(const std::string& host, const KnownBrowser& browser);

  const std::vector<FakeApp>& apps() const { return apps_; }
  const std::vector<std::string>& log() const { return log_; }
  // The fill and blur of every panel made after a change.
  RGBA fill = RGBA::hex(0xECECEC);
  bool blurred = true;

 private:
  void liftVeils(const std::string& bundleID);
  void showStandIns(const FakeApp& app);
  std::shared_ptr<VeilPanel> fillPanel(VeilPanel::Kind kind, const std::string& title,
                                       const platform::AnyView& content);
  void veilAsBegun(const FakeApp& app, const BlockDecision& decision);

  std::vector<FakeApp> apps_;
  Ports ports_;
  std::vector<std::string> log_;
  std::map<std::string, std::vector<std::shared_ptr<StandInWindow>>> standIns_;
  std::map<std::string, std::vector<std::shared_ptr<VeilPanel>>> veils_;
  std::unordered_map<UUID, Reach> reaches_;
  std::set<std::string> hidden_;
};

}  // namespace vossa::blocking
