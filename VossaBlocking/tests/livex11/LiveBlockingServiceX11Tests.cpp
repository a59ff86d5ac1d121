// The live blocking service end to end under Xvfb and openbox: vossa-testapp blocked by a fake
// policy, the X11 workspace and window list, and Qt panels on Qt's loop.

#include "LiveX11Testing.h"

#include <support/Scoped.h>
#include <support/TempFolder.h>
#include <support/TestAppProcess.h>

#include <VossaBlocking/QtLiveBlocking.h>
#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>
#include <VossaBlocking/LoginItem.h>
#include <VossaBlocking/WindowInfo.h>

#include <Foundation/UserDefaults.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/QtExecutor.h>
#include <Platform/ServiceManager.h>
#include <Platform/X11WindowSystem.h>
#include <Platform/X11Workspace.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using platform::QuartzRect;
using testing::spinUntil;
using testing::spinUntilSteady;
using testing::KeptPanels;
using testing::xdotool;

// The desktop entry in SetUp, the test app's --id and the policy's comparison all use this string.
// The policy matches it exactly against the bundle id the workspace reports, so an app started
// under another id is left alone.
constexpr const char* kBlockedID = "com.example.Veiled";

// Blocks the test app; records the reaches.
class VeiledPolicy final : public BlockingPolicy {
 public:
  std::optional<BlockDecision> decision(const AppIdentity& app) override {
    if (app.bundleID != kBlockedID) return std::nullopt;
    return BlockDecision{"Veiled is blocked", std::nullopt, std::nullopt, std::nullopt};
  }
  // This overload blocks nothing, so a block can come only from the decision on the app identity
  // above.
  std::optional<BlockDecision> decision(const std::string&, const KnownBrowser&) override { return std::nullopt; }
  // Appended without dropping repeats, because the test counts the entries: one after the first
  // activation, two after the restore. A reach raised twice would show as a higher count.
  void didReach(const Reach& reach) override { reached.push_back(reach); }
  platform::AnyView veilContent(const Reach&) override { return {}; }
  platform::AnyView restingContent(const AppIdentity&, const BlockDecision&, BlockDecision::Resting) override {
    return {};
  }
  std::vector<Reach> reached;
};

// Members are declared in order of dependence and destroyed in reverse. The service is handed
// references and raw pointers to the other members, so it stays last here and goes first in
// TearDown.
class LiveBlockingServiceX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(entries_ / "applications");
    for (const char* id : {kBlockedID, "com.example.Other"}) {
      std::ofstream(entries_ / ("applications/" + std::string(id) + ".desktop"))
          << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=" << VOSSA_TESTAPP << " --id " << id << "\n";
    }
    // A failed assertion here ends SetUp and the test body is not run, but TearDown still is. It
    // then resets pointers that may be null, which does nothing.
    auto connection = platform::X11Connection::open(executor_);
    ASSERT_TRUE(connection) << connection.error();
    x_ = std::move(*connection);
    desktop_ = std::make_unique<testing::LiveDesktop>(*x_);
    // The directory is given just the temp folder, so the apps' identities come from the two
    // entries written above.
    workspace_ = std::make_unique<platform::X11Workspace>(
        *x_, executor_, platform::ApplicationDirectory({entries_ / "applications"}, "C"));
    services_.setStatus(LoginItem::service().name, platform::ServiceStatus::enabled);
  }
  void TearDown() override {
    // The service goes first, while the window list and screens it points into still exist;
    // desktop_ owns both.
    service_.reset();
    desktop_.reset();
  }

  // Kept out of SetUp so that a test can first arrange which app is in front. The policy is set
  // before the start, so the service has it from its first look at the running apps.
  void startService() {
    service_ = makeQtLiveBlockingService({.executor = executor_,
                                          .workspace = *workspace_,
                                          .defaults = defaults_,
                                          .services = services_,
                                          .panels = panels_,
                                          .windows = desktop_->windows.get(),
                                          .screens = desktop_->screens.get()});
    service_->setPolicy(&policy_);
    service_->start();
  }
  std::optional<platform::RunningApp> running(std::int32_t pid) const {
    for (const auto& app : workspace_->runningApplications())
      if (app.pid == pid) return app;
    return std::nullopt;
  }
  // Lists just windows that are on screen. A minimised window drops out, which is why the test
  // reads an empty result together with isHidden as "put away".
  std::vector<WindowInfo> windowsOf(std::int32_t pid) {
    return WindowList::appWindows(pid, WindowList::onScreen(desktop_->windows.get()));
  }
  QuartzRect rootGeometry(const QtVeilPanel& panel) {
    return testing::rootGeometry(x_->raw(), x_->root(), panel.windowNumber());
  }
  // The visible panel standing exactly over `frame`, made at `from` or later; null when none.
  QtVeilPanel* panelOver(const QuartzRect& frame, std::size_t from = 0) {
    // Passing an earlier panels_.made.size() as `from` leaves out the panels that existed then.
    // The match is exact, so a panel one pixel off does not count, and a panel without a window is
    // passed over before the X server is asked about it.
    for (std::size_t i = from; i < panels_.made.size(); ++i) {
      auto& p = panels_.made[i];
      if (p->isVisible() && p->windowNumber() != 0 && rootGeometry(*p) == frame) return p.get();
    }
    return nullptr;
  }

  // Declared first, so it is in place before the members below are built and outlives them.
  testsupport::ScopedEnv session_{"XDG_SESSION_TYPE", std::string("x11")};
  testsupport::TempFolder entries_;
  platform::QtExecutor executor_;
  std::unique_ptr<platform::X11Connection> x_;
  std::unique_ptr<testing::LiveDesktop> desktop_;
  std::unique_ptr<platform::X11Workspace> workspace_;
  UserDefaults defaults_{entries_ / "defaults.plist"};
  platform::FakeServiceManager services_;
  VeiledPolicy policy_;
  KeptPanels panels_;
  std::unique_ptr<LiveBlockingService> service_;
};

TEST_F(LiveBlockingServiceX11Test, BackgroundRestingVeilsThenAReachThenStayOffThenRestore) {
  testsupport::TestAppProcess veiled(VOSSA_TESTAPP, {"--id", kBlockedID, "--window", "640x480:Work"});
  ASSERT_TRUE(veiled.ready());
  // The workspace and the window list are separate sources and may learn of the app at different
  // moments, so both are awaited.
  ASSERT_TRUE(spinUntil([&] { return running(veiled.pid()) && !windowsOf(veiled.pid()).empty(); }));
  // Another application takes the front, so the blocked one is in the background.
  testsupport::TestAppProcess other(VOSSA_TESTAPP, {"--id", "com.example.Other", "--window", "500x400:Other"});
  ASSERT_TRUE(other.ready());
  // Without this wait the service could start while the blocked app is still in front, and a reach
  // would come where the test expects a resting veil.
  ASSERT_TRUE(spinUntil([&] {
    auto front = workspace_->frontmostApplication();
    return front && front->pid == other.pid();
  }));

  startService();
  ASSERT_TRUE(service_->health().accessibility);
  // Taken before anything is hidden. Its id and frame serve as the reference for the rest of the
  // test, also while the window is off the screen.
  const WindowInfo work = windowsOf(veiled.pid()).at(0);
  ASSERT_TRUE(spinUntil([&] { return panelOver(work.frame) != nullptr; }));
  QtVeilPanel* resting = panelOver(work.frame);
  EXPECT_EQ(resting->cornerRadius(), 0) << "square veils on X11";
  EXPECT_TRUE(policy_.reached.empty());

  // Activated: a reach over its front window, floating.
  xdotool("windowactivate " + std::to_string(work.id));
  ASSERT_TRUE(spinUntil([&] { return policy_.reached.size() == 1; }));
  const Reach reach = policy_.reached[0];
  EXPECT_TRUE(reach.presentation.isVeil());
  ASSERT_TRUE(service_->veils().contains(veiled.pid()));
  EXPECT_TRUE(service_->veils().at(veiled.pid())->isShowingReach());
  // panelOver gives the first match, so this holds only once no earlier visible panel at another
  // level stands over the same frame.
  ASSERT_TRUE(spinUntil([&] {
    auto* panel = panelOver(work.frame);
    return panel && panel->level() == VeilPanel::floatingLevel;
  }));

  // Stay off: its windows are iconic, nothing quit.
  service_->finish(reach, PauseOutcome::stayOff());
  ASSERT_TRUE(spinUntil([&] {
    auto app = running(veiled.pid());
    return app && app->isHidden && windowsOf(veiled.pid()).empty();
  }));
  ASSERT_TRUE(service_->rememberedFrames().contains(veiled.pid()));
  const QuartzRect remembered = service_->rememberedFrames().at(veiled.pid()).at(0);
  EXPECT_EQ(remembered, work.frame);
  // Signal 0 delivers nothing; kill returns 0 as long as the process exists.
  EXPECT_EQ(::kill(veiled.pid(), 0), 0);

  // Restored: the veils are built again and one new reach is raised; the first panel shown
  // stands at the remembered frame (until the window is found, which comes back to that place).
  const std::size_t before = panels_.made.size();
  std::shared_ptr<QtVeilPanel> firstShown;
  // Called at each look of both waits below, since the first panel may be shown before or after
  // the second reach is recorded. Once set, firstShown is not replaced, and the shared pointer
  // keeps that panel alive.
  auto watchFirst = [&] {
    for (std::size_t i = before; i < panels_.made.size() && !firstShown; ++i)
      if (panels_.made[i]->isVisible() && panels_.made[i]->windowNumber() != 0) firstShown = panels_.made[i];
  };
  xdotool("windowactivate " + std::to_string(work.id));
  ASSERT_TRUE(spinUntil([&] {
    watchFirst();
    return policy_.reached.size() >= 2;
  }));
  // The count must stay at exactly 2 for a whole second. A third reach would never bring it back
  // to 2, so the wait would run out and fail.
  EXPECT_TRUE(spinUntilSteady([&] {
    watchFirst();
    return policy_.reached.size() == 2;
  })) << "one reach for one restore, not " << policy_.reached.size() - 1;
  ASSERT_TRUE(firstShown);
  EXPECT_TRUE(spinUntil([&] { return rootGeometry(*firstShown) == remembered; }));
  EXPECT_FALSE(service_->rememberedFrames().contains(veiled.pid())) << "remembered frames serve one presentation";
  // Searching from `before` keeps a panel of the first presentation from passing for a rebuilt
  // one.
  EXPECT_TRUE(spinUntil([&] { return !windowsOf(veiled.pid()).empty() && panelOver(work.frame, before) != nullptr; }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
