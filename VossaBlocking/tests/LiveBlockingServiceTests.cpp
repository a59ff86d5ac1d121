// The live blocking service over a scripted workspace, recording veils and virtual time.

#include <VossaBlocking/AccessibilityPermission.h>
#include <VossaBlocking/LiveBlockingService.h>
#include <VossaBlocking/LoginItem.h>

#include <Foundation/Logger.h>
#include <Foundation/ManualExecutor.h>
#include <Foundation/UserDefaults.h>
#include <Platform/FakeWindowSystem.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/ServiceManager.h>

#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::blocking;
using platform::QuartzRect;
using platform::RunningApp;

// What one set of veils went through; outlives the veils so that tests can read it afterwards.
struct VeilsRecord {
  AppIdentity app;
  BlockDecision decision;
  VeilStyle style;
  AppVeils::RestingContent resting;
  AppVeils::PauseContent content;
  std::vector<std::string> calls;
  std::vector<std::vector<QuartzRect>> presentedFrames;
  // Written by the tests and returned by frames(), so a test decides which panel frames the
  // service will remember.
  std::vector<QuartzRect> frames;
  // The completion of a held-back present, which the test calls by hand. It stays empty when
  // present completes at once.
  AppVeils::Completion pending;
  // Drives isShowingReach(). A held-back present leaves it empty, so a test that completes such a
  // presentation and then relies on the reach being up must set it as well.
  std::optional<Reach> reach;
  int covers = 0;  // second looks for new windows, kept apart from the calls
  // Cleared by the destructor of the veils, which lets a test see that the service has let go of
  // them.
  bool alive = true;

  // Matches the whole string, so counting "lift" leaves out "lift(animated)".
  int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

// Veils that record every call. present completes at once with a reach of `presentation` unless
// the fixture holds completions back (then the test completes them).
class RecordingVeils final : public BlockedAppVeils {
 public:
  // holdBack and presentation are kept as references to the fixture's members, so a test can
  // change them after the veils are built and the next present follows the new value. The fixture
  // must therefore outlive the veils.
  RecordingVeils(std::shared_ptr<VeilsRecord> record, const bool& holdBack, const Reach::Presentation& presentation)
      : record_(std::move(record)), holdBack_(holdBack), presentation_(presentation) {}
  ~RecordingVeils() override { record_->alive = false; }

  void present(Date at, const std::vector<QuartzRect>& frames, AppVeils::Completion completion) override {
    record_->calls.push_back("present");
    record_->presentedFrames.push_back(frames);
    if (holdBack_) {
      record_->pending = std::move(completion);
      return;
    }
    // The reach is stored before the completion runs, so isShowingReach() already answers true if
    // the service asks from inside it.
    record_->reach = Reach{UUID(), ReachTarget::app(record_->app), presentation_, at};
    completion(record_->reach);
  }
  void show() override { record_->calls.push_back("show"); }
  void bringForward() override { record_->calls.push_back("bringForward"); }
  void lower() override { record_->calls.push_back("lower"); }
  void orderOutAll() override { record_->calls.push_back("orderOutAll"); }
  void lift(bool animated) override {
    record_->calls.push_back(animated ? "lift(animated)" : "lift");
    record_->reach.reset();
  }
  bool isShowingReach() const override { return record_->reach.has_value(); }
  void coverNewWindows() override { ++record_->covers; }
  std::vector<QuartzRect> frames() const override { return record_->frames; }

 private:
  std::shared_ptr<VeilsRecord> record_;
  const bool& holdBack_;
  const Reach::Presentation& presentation_;
};

// Blocks the applications in `blocked` with their texts; records what it is asked and told.
class FakePolicy final : public BlockingPolicy {
 public:
  std::map<std::string, std::string> blocked;  // bundle identifier -> resting line
  std::vector<AppIdentity> asked;
  std::vector<Reach> reached;

  // Records the question before looking up the answer, so applications that are not blocked are
  // counted too. Tests compare the size of asked before and after an action to show that the
  // policy was left alone.
  std::optional<BlockDecision> decision(const AppIdentity& app) override {
    asked.push_back(app);
    auto found = blocked.find(app.bundleID);
    if (found == blocked.end()) return std::nullopt;
    return BlockDecision{found->second, std::nullopt, std::nullopt, std::nullopt};
  }
  std::optional<BlockDecision> decision(const std::string&, const KnownBrowser&) override { return std::nullopt; }
  void didReach(const Reach& reach) override { reached.push_back(reach); }
  platform::AnyView veilContent(const Reach&) override { return {}; }
  // Returns a view that is not empty, so an empty one from the resting callback can be told apart
  // as the answer given once the service is gone.
  platform::AnyView restingContent(const AppIdentity&, const BlockDecision&, BlockDecision::Resting) override {
    return platform::AnyView(std::make_shared<Resting>());
  }
  struct Resting final : platform::ViewRecipe {};
};

constexpr std::int32_t ownPID = 100;
constexpr std::int32_t gamePID = 501;
constexpr std::int32_t editorPID = 502;
// Not among the applications running at the start; tests that need this process add it themselves.
constexpr std::int32_t chatPID = 503;

class LiveBlockingServiceTest : public ::testing::Test {
 protected:
  // The login item starts enabled so that health has nothing missing unless a test changes it. The
  // service is built but not started, which leaves each test free to prepare the policy, the
  // workspace and the hooks first.
  LiveBlockingServiceTest() {
    services.setStatus(LoginItem::service().name, platform::ServiceStatus::enabled);
    workspace.setRunningApplications({
        {.pid = ownPID, .bundleIdentifier = "app.vossa.Vossa", .localizedName = "Vossa"},
        {.pid = gamePID, .bundleIdentifier = "com.example.Game", .localizedName = "Game"},
        {.pid = editorPID, .bundleIdentifier = "org.example.Editor", .localizedName = "Editor"},
    });
    policy.blocked["com.example.Game"] = "Game is blocked";
    service = makeService();
  }

  // Builds a service on the fixture's ports without starting it. Each set of veils the factory
  // makes gets its own record, shared with `made`, so the record can still be read after the veils
  // are destroyed. Tests that run several cases assign the result to `service`, which destroys the
  // previous service only after the new one is built.
  std::unique_ptr<LiveBlockingService> makeService() {
    auto built = std::make_unique<LiveBlockingService>(LiveBlockingService::Ports{
        .executor = executor,
        .workspace = workspace,
        .defaults = defaults,
        .services = services,
        .veils =
            [this](const AppIdentity& app, const BlockDecision& decision, VeilStyle style,
                   AppVeils::RestingContent resting, AppVeils::PauseContent content) {
              auto record = std::make_shared<VeilsRecord>();
              record->app = app;
              record->decision = decision;
              record->style = std::move(style);
              record->resting = std::move(resting);
              record->content = std::move(content);
              made.push_back(record);
              return std::make_unique<RecordingVeils>(record, holdBack, presentation);
            },
        .windows = &windows,
        .fallbackRadius = LiveBlockingService::fallbackRadius(true),
        .now = [this] { return Date(executor.now()); },
        .ownPID = ownPID,
    });
    built->setPolicy(&policy);
    return built;
  }

  // The veils made for a process, newest last.
  std::vector<std::shared_ptr<VeilsRecord>> veilsOf(std::int32_t pid) const {
    // Keeps the order of creation, so the size tells how often veils were built for the process
    // and the last entry is the newest set.
    std::vector<std::shared_ptr<VeilsRecord>> found;
    for (auto& record : made)
      if (record->app.pid == pid) found.push_back(record);
    return found;
  }
  std::shared_ptr<VeilsRecord> lastVeilsOf(std::int32_t pid) const {
    auto all = veilsOf(pid);
    // Null when no veils were made for the process since `made` was last cleared.
    return all.empty() ? nullptr : all.back();
  }
  // Making one application active takes that state from the others, so the list does not end up
  // with two active ones. Passing false for active leaves the others as they are.
  void setApp(std::int32_t pid, bool active, bool hidden) {
    auto list = workspace.runningApplications();
    for (auto& a : list) {
      if (a.pid == pid) {
        a.isActive = active;
        a.isHidden = hidden;
      } else if (active) {
        a.isActive = false;
      }
    }
    workspace.setRunningApplications(list);
  }

  // Trust is the window system's, in a session that is not Wayland's.
  testsupport::ScopedEnv session{"XDG_SESSION_TYPE", "x11"};
  platform::FakeWindowSystem windows;
  // Virtual time: the service's clock reads this executor, so delays, health ticks and dates move
  // together, and only when a test advances it.
  ManualExecutor executor;
  platform::FakeWorkspace workspace;
  testsupport::TempFolder folder;
  // Uses folder in its initializer, so folder has to be declared before it.
  UserDefaults defaults{folder / "defaults.plist"};
  platform::FakeServiceManager services;
  FakePolicy policy;
  bool holdBack = false;
  Reach::Presentation presentation = Reach::Presentation::veil();
  std::vector<std::shared_ptr<VeilsRecord>> made;
  // Declared last so that it is destroyed first: its veils refer to holdBack and presentation, and
  // its ports and policy point at the members above.
  std::unique_ptr<LiveBlockingService> service;
};

TEST_F(LiveBlockingServiceTest, SecondStartAddsNothingAndStopSilencesEverythingUntilStartedAgain) {
  service->start();
  // Both counts are taken after the first start. A second start that connected again would raise
  // them, and each signal would then be handled twice.
  const auto observers = service->observerCount();
  const auto slots = workspace.didActivate.slotCount();
  service->start();
  EXPECT_EQ(service->observerCount(), observers);
  EXPECT_EQ(workspace.didActivate.slotCount(), slots);
  EXPECT_EQ(veilsOf(gamePID).size(), 1u) << "the second start refreshed again";

  workspace.activate(gamePID);
  auto game = lastVeilsOf(gamePID);
  ASSERT_TRUE(game->reach);

  service->stop();
  EXPECT_TRUE(service->veils().empty());
  EXPECT_EQ(game->calls.back(), "lift") << "stop lifts without animation";
  EXPECT_FALSE(service->isHealthTimerActive());
  EXPECT_EQ(workspace.didActivate.slotCount(), 0u);

  // Nothing reaches the stopped service: no signal, no tick.
  const auto asked = policy.asked.size();
  workspace.activate(editorPID);
  workspace.addApp({.pid = chatPID, .bundleIdentifier = "com.example.Chat"});
  workspace.screenParametersDidChange();
  executor.advance(30);
  EXPECT_EQ(policy.asked.size(), asked);
  EXPECT_EQ(made.size(), 1u);

  service->start();
  EXPECT_TRUE(service->isHealthTimerActive());
  EXPECT_EQ(veilsOf(gamePID).size(), 2u) << "a later start veils again";
}

TEST_F(LiveBlockingServiceTest, RefreshVeilsEachBlockedApplicationByItsState) {
  struct Case {
    const char* name;
    bool active;
    bool hidden;
    std::vector<std::string> calls;
    int reaches;
  };
  const std::vector<Case> cases = {
      {"hidden: an entry, nothing shown", false, true, {}, 0},
      {"background: resting veils at once", false, false, {"show"}, 0},
      {"frontmost: a reach at once, reported once", true, false, {"present"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case so that lastVeilsOf() finds the set made by this case's service and
    // not one left by the previous case.
    made.clear();
    policy.reached.clear();
    setApp(gamePID, c.active, c.hidden);
    service = makeService();
    service->start();
    ASSERT_TRUE(service->veils().contains(gamePID));
    auto game = lastVeilsOf(gamePID);
    EXPECT_EQ(game->calls, c.calls);
    EXPECT_EQ(int(policy.reached.size()), c.reaches);
    service->refresh();
    EXPECT_EQ(game->calls, c.calls) << "a second refresh keeps the veils as they are";
    EXPECT_EQ(int(policy.reached.size()), c.reaches);
  }
}

TEST_F(LiveBlockingServiceTest, BackgroundVeilsGetAReachWhenTheApplicationIsActivated) {
  service->start();
  auto game = lastVeilsOf(gamePID);
  EXPECT_EQ(game->calls, (std::vector<std::string>{"show"}));

  workspace.activate(gamePID);
  // The activation brings the resting veils to the front first and then presents the reach on the
  // same set, without building a new one.
  EXPECT_EQ(game->calls, (std::vector<std::string>{"show", "bringForward", "present"}));
  ASSERT_EQ(policy.reached.size(), 1u);
  EXPECT_EQ(policy.reached[0].target, ReachTarget::app(game->app));

  // Activating it again only brings its veils forward.
  workspace.activate(editorPID);
  workspace.activate(gamePID);
  // The reach from the first activation is still up, since lowering the veils does not end it.
  // That is why the second activation adds a bringForward but no present.
  EXPECT_EQ(game->count("present"), 1);
  EXPECT_EQ(game->count("bringForward"), 2);
  EXPECT_EQ(game->count("lower"), 1) << "activating another application lowers these veils";
  EXPECT_EQ(policy.reached.size(), 1u);
}

TEST_F(LiveBlockingServiceTest, RefreshFollowsThePolicyButKeepsExistingVeilsAndTheirTexts) {
  service->start();
  auto game = lastVeilsOf(gamePID);
  EXPECT_EQ(game->decision.restingLine, "Game is blocked");

  // Changing the text does not reach the existing veils, because they were given their decision
  // when they were built. The editor, blocked by the same refresh, gets a new set and rests in the
  // background.
  policy.blocked["com.example.Game"] = "New texts";
  policy.blocked["org.example.Editor"] = "Editor is blocked";
  service->refresh();
  EXPECT_EQ(veilsOf(gamePID).size(), 1u) << "the game's veils were rebuilt";
  EXPECT_EQ(game->decision.restingLine, "Game is blocked");
  EXPECT_EQ(lastVeilsOf(editorPID)->calls, (std::vector<std::string>{"show"}));

  policy.blocked.erase("com.example.Game");
  service->refresh();
  EXPECT_FALSE(service->veils().contains(gamePID));
  // Veils that the policy no longer wants leave with an animation, unlike those lifted by stop or
  // by termination. The service has already let go of them when refresh returns, as alive shows.
  EXPECT_EQ(game->calls.back(), "lift(animated)");
  EXPECT_FALSE(game->alive);
}

TEST_F(LiveBlockingServiceTest, OnlyRegularApplicationsWithAnIdentifierAreAskedAbout) {
  // Each of the first four entries fails one condition: this process itself, an accessory, a
  // prohibited application, and one without an identifier. Two of them carry the blocked game's
  // identifier, so they would be veiled if their activation policy were ignored. Only process 600
  // qualifies, and the policy does not block it.
  workspace.setRunningApplications({
      {.pid = ownPID, .bundleIdentifier = "app.vossa.Vossa"},
      {.pid = gamePID, .bundleIdentifier = "com.example.Game", .activationPolicy = platform::ActivationPolicy::accessory},
      {.pid = editorPID, .bundleIdentifier = "com.example.Game", .activationPolicy = platform::ActivationPolicy::prohibited},
      {.pid = chatPID, .bundleIdentifier = std::nullopt, .localizedName = "Unknown"},
      {.pid = 600, .bundleIdentifier = "org.example.Editor"},
  });
  service->start();
  workspace.activate(chatPID);
  workspace.activate(ownPID);
  ASSERT_EQ(policy.asked.size(), 1u);
  EXPECT_EQ(policy.asked[0].pid, 600);
  EXPECT_TRUE(made.empty());
}

TEST_F(LiveBlockingServiceTest, ActivatingThisApplicationTouchesNothing) {
  service->start();
  // Leaves the editor as the previous application and the game as the current one. Activating this
  // application must not shift that pair, since finishing a reach may send the user back to the
  // previous application.
  workspace.activate(editorPID);
  workspace.activate(gamePID);
  auto game = lastVeilsOf(gamePID);
  const auto calls = game->calls;

  workspace.activate(ownPID);
  ASSERT_TRUE(service->previousApp() && service->currentApp());
  EXPECT_EQ(service->previousApp()->pid, editorPID);
  EXPECT_EQ(service->currentApp()->pid, gamePID);
  EXPECT_EQ(game->calls, calls);

  // Activating the current application again keeps the previous one.
  workspace.activate(gamePID);
  EXPECT_EQ(service->previousApp()->pid, editorPID);
}

TEST_F(LiveBlockingServiceTest, WithoutAPolicyActivationOnlyLowersOtherVeils) {
  service->start();
  workspace.activate(gamePID);
  auto game = lastVeilsOf(gamePID);
  // Blocks the editor before the policy is taken away, so veils on the editor would show that the
  // old policy was still used.
  policy.blocked["org.example.Editor"] = "Editor is blocked";
  service->setPolicy(nullptr);
  const auto asked = policy.asked.size();

  workspace.activate(editorPID);
  service->refresh();
  // Still "lower" after the refresh: without a policy, a refresh does not lift the veils already
  // there.
  EXPECT_EQ(game->calls.back(), "lower");
  EXPECT_EQ(policy.asked.size(), asked);
  EXPECT_TRUE(veilsOf(editorPID).empty());
}

TEST_F(LiveBlockingServiceTest, AnActivatedBlockedApplicationWithoutVeilsGetsThemAndAReach) {
  service->start();
  // Added while it is not yet blocked, so it is the activation that builds its veils. The new set
  // goes straight to present, without show or bringForward.
  workspace.addApp({.pid = chatPID, .bundleIdentifier = "com.example.Chat"});
  policy.blocked["com.example.Chat"] = "Chat is blocked";
  workspace.activate(chatPID);
  auto chat = lastVeilsOf(chatPID);
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->calls, (std::vector<std::string>{"present"}));
  EXPECT_EQ(policy.reached.size(), 1u);
}

TEST_F(LiveBlockingServiceTest, VeilsThatCoverNothingAreForgotten) {
  holdBack = true;
  // Frontmost at the start, so the first set is presented at once and its completion waits in the
  // record.
  setApp(gamePID, true, false);
  service->start();
  auto first = lastVeilsOf(gamePID);
  ASSERT_TRUE(first->pending);

  // Rebuilt while the first presentation waits: its late answer must not remove the new set.
  workspace.screenParametersDidChange();
  auto second = lastVeilsOf(gamePID);
  ASSERT_NE(first, second);
  first->pending(std::nullopt);
  EXPECT_TRUE(service->veils().contains(gamePID));
  // An empty answer means that no window was covered. Coming from the set now in use, it removes
  // the entry, and no reach is reported.
  second->pending(std::nullopt);
  EXPECT_FALSE(service->veils().contains(gamePID));
  EXPECT_TRUE(policy.reached.empty());
}

TEST_F(LiveBlockingServiceTest, APresentationThatFoundNoWindowIsTriedAgainAFewTimesThenOnTheNextActivation) {
  holdBack = true;
  setApp(gamePID, true, false);
  service->start();
  // Each try finds no window: a refresh presents again, each a little later, until the retries
  // are spent.
  for (int attempt = 0; attempt <= LiveBlockingService::presentationRetries; ++attempt) {
    auto veils = lastVeilsOf(gamePID);
    ASSERT_TRUE(veils && veils->pending) << attempt;
    // Empties the slot before calling the completion, so a later check of pending cannot be
    // satisfied by one already used.
    std::exchange(veils->pending, nullptr)(std::nullopt);
    EXPECT_FALSE(service->veils().contains(gamePID)) << attempt;
    executor.advance(LiveBlockingService::refreshDelay * attempt);
    EXPECT_EQ(veilsOf(gamePID).size(), std::size_t(attempt + 1)) << attempt << ": not before its time";
    executor.advance(LiveBlockingService::refreshDelay * 1.01);
  }
  executor.advance(60);
  EXPECT_EQ(veilsOf(gamePID).size(), std::size_t(LiveBlockingService::presentationRetries + 1));
  EXPECT_EQ(lastVeilsOf(gamePID)->calls, (std::vector<std::string>{"present"}));

  // Reached for again: a new reach with its retries again; one that finds a window ends them.
  workspace.activate(editorPID);
  workspace.activate(gamePID);
  std::exchange(lastVeilsOf(gamePID)->pending, nullptr)(std::nullopt);
  // One delay is enough here, because the new activation starts the count again and the first
  // retry has the shortest wait.
  executor.advance(LiveBlockingService::refreshDelay);
  auto retried = lastVeilsOf(gamePID);
  ASSERT_TRUE(retried->pending);
  std::exchange(retried->pending, nullptr)(Reach{UUID(), ReachTarget::app(retried->app), presentation, Date(0)});
  EXPECT_EQ(policy.reached.size(), 1u);
  EXPECT_TRUE(service->veils().contains(gamePID));
  // The count is taken after a presentation succeeded. The 60 s that follow must not bring a
  // leftover retry.
  const auto count = veilsOf(gamePID).size();
  executor.advance(60);
  EXPECT_EQ(veilsOf(gamePID).size(), count);
}

// Events the window system loses under load must not leave a window uncovered for good: every
// health look covers new windows of each veiled application, except one whose reach is on its way.
TEST_F(LiveBlockingServiceTest, EachHealthLookCoversNewWindowsOfVeiledApplicationsNotBeingPresented) {
  holdBack = true;
  policy.blocked["org.example.Editor"] = "Editor is blocked";
  service->start();
  auto game = lastVeilsOf(gamePID);
  auto editor = lastVeilsOf(editorPID);
  ASSERT_TRUE(game && editor);
  workspace.activate(gamePID);
  ASSERT_TRUE(game->pending);

  // The extra hundredth carries the clock past the first look. One more interval then ends at 2.01
  // intervals, just past the second, so the editor counts 1 and then 2, while the game, skipped
  // the first time, counts 0 and then 1.
  executor.advance(LiveBlockingService::healthInterval * 1.01);
  EXPECT_EQ(editor->covers, 1);
  EXPECT_EQ(game->covers, 0) << "its presentation is still waiting for its windows";
  std::exchange(game->pending, nullptr)(Reach{UUID(), ReachTarget::app(game->app), presentation, Date(0)});
  executor.advance(LiveBlockingService::healthInterval);
  EXPECT_EQ(editor->covers, 2);
  EXPECT_EQ(game->covers, 1);
}

TEST_F(LiveBlockingServiceTest, FinishingAStayOffHidesTheApplicationAndRefreshesLater) {
  struct Case {
    const char* name;
    Reach::Presentation presentation;
    bool hideWorks;
    bool activatesPrevious;
  };
  // The previous application is activated when the pause took place in the full-screen room, even
  // if hiding worked, or when the application is still shown after the request to hide it.
  // Otherwise hiding is enough.
  const std::vector<Case> cases = {
      {"veil, hidden", Reach::Presentation::veil(), true, false},
      {"full-screen room, hidden", Reach::Presentation::room(RoomReason::fullScreen), true, true},
      {"small-window room, hidden", Reach::Presentation::room(RoomReason::smallWindow), true, false},
      {"veil, still shown after hiding", Reach::Presentation::veil(), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    made.clear();
    policy.reached.clear();
    workspace.activated.clear();
    workspace.hidden.clear();
    setApp(gamePID, false, false);
    // Set before the activation, because present reads it through a reference when it builds the
    // reach that finish later receives.
    presentation = c.presentation;
    service = makeService();
    service->start();
    workspace.activate(editorPID);
    workspace.activate(gamePID);
    auto game = lastVeilsOf(gamePID);
    game->frames = {QuartzRect{100, 120, 800, 600}};
    ASSERT_EQ(policy.reached.size(), 1u);
    // A window manager that ignores the request: the application stays shown and active.
    Connection refuses;
    // Puts the application back to shown and active from within the hide signal, so the service
    // finds it unhidden when it looks after its request.
    if (!c.hideWorks)
      refuses = workspace.didHide.connect([this](const RunningApp&) { setApp(gamePID, true, false); });

    service->finish(policy.reached[0], PauseOutcome::stayOff());
    refuses.disconnect();
    EXPECT_EQ(workspace.hidden, (std::vector<std::int32_t>{gamePID}));
    EXPECT_EQ(game->calls.back(), "lift(animated)");
    EXPECT_FALSE(service->veils().contains(gamePID));
    EXPECT_EQ(service->rememberedFrames().at(gamePID), game->frames) << "the panel frames are kept";
    // The first two activations are the test's own. A third entry, the editor, is there only if
    // the service sent the user back.
    const auto expected = c.activatesPrevious ? std::vector<std::int32_t>{editorPID, gamePID, editorPID}
                                              : std::vector<std::int32_t>{editorPID, gamePID};
    EXPECT_EQ(workspace.activated, expected);

    // 0.4 s is just short of the 0.5 s refresh and must not bring new veils; the next 0.1 s
    // reaches it.
    executor.advance(0.4);
    EXPECT_EQ(veilsOf(gamePID).size(), 1u);
    executor.advance(0.1);
    ASSERT_EQ(veilsOf(gamePID).size(), 2u) << "the refresh 0.5 s later veils the hidden application again";
    if (c.hideWorks) {
      EXPECT_TRUE(lastVeilsOf(gamePID)->calls.empty()) << "unshown while hidden";
    }
  }
}

TEST_F(LiveBlockingServiceTest, StayOffForAQuitProcessStillLiftsItsVeils) {
  service->start();
  workspace.activate(gamePID);
  auto game = lastVeilsOf(gamePID);
  auto reach = policy.reached.at(0);
  // The process is gone from the list without its notification having arrived yet.
  auto list = workspace.runningApplications();
  // Edits the list directly instead of calling terminate, so the service still holds veils for a
  // process it can no longer find. It must not ask to hide that process, but it must take the
  // veils down.
  std::erase_if(list, [](const RunningApp& a) { return a.pid == gamePID; });
  workspace.setRunningApplications(list);

  service->finish(reach, PauseOutcome::stayOff());
  EXPECT_TRUE(workspace.hidden.empty());
  EXPECT_EQ(game->calls.back(), "lift(animated)");
  EXPECT_FALSE(service->rememberedFrames().contains(gamePID));
}

TEST_F(LiveBlockingServiceTest, AWebsiteFinishGoesOnlyToTheWatcher) {
  service->start();
  auto game = lastVeilsOf(gamePID);
  const auto calls = game->calls;
  const auto asked = policy.asked.size();
  // The lookup result is dereferenced without a check, so this identifier has to be a row in the
  // browser table.
  Reach website{UUID(), ReachTarget::website("example.com", *KnownBrowser::named("com.google.Chrome")),
                Reach::Presentation::tabPage(), Date(0)};
  service->finish(website, PauseOutcome::stayOff());
  // Longer than the 0.5 s after which finishing an application's stay-off refreshes, so a wrongly
  // scheduled refresh would have asked the policy by now.
  executor.advance(1);
  EXPECT_EQ(game->calls, calls);
  EXPECT_EQ(policy.asked.size(), asked) << "no refresh followed";
  EXPECT_TRUE(workspace.hidden.empty());
}

TEST_F(LiveBlockingServiceTest, HiddenVeilsAreRememberedAndTheNextReachStartsThere) {
  service->start();
  auto game = lastVeilsOf(gamePID);
  // Set before the hide, because the service reads the frames from the veils at that moment.
  game->frames = {QuartzRect{10, 20, 700, 500}, QuartzRect{30, 40, 600, 450}};
  workspace.hide(gamePID);
  EXPECT_EQ(game->calls.back(), "orderOutAll");
  EXPECT_TRUE(service->veils().contains(gamePID));

  // Unhiding rebuilds every set; the activation that follows presents at the remembered frames,
  // once.
  workspace.unhide(gamePID);
  EXPECT_EQ(game->calls.back(), "lift");
  workspace.activate(gamePID);
  auto rebuilt = lastVeilsOf(gamePID);
  ASSERT_NE(rebuilt, game);
  // Both frames come back in one present, in their original order. The remembered entry is used up
  // by it, so a later reach cannot start from old positions.
  ASSERT_EQ(rebuilt->presentedFrames.size(), 1u);
  EXPECT_EQ(rebuilt->presentedFrames[0], game->frames);
  EXPECT_FALSE(service->rememberedFrames().contains(gamePID));
}

// The window system may report a hidden application's activation before it reports the
// application unhidden. The reach that activation presents is the one the user made: the unhide
// keeps those veils instead of raising a second reach, unless the application was hidden again.
TEST_F(LiveBlockingServiceTest, AnActivationBeforeTheUnhidePresentsOnceAtTheRememberedFrames) {
  struct Case {
    const char* name;
    bool windowsShowLate;  // the presentation still waits for the windows when the unhide comes
    bool hiddenAgain;      // hidden once more between the activation and the unhide
  };
  const std::vector<Case> cases = {
      {"presentation still waiting", true, false},
      {"reach already up", false, false},
      {"hidden again in between: rebuilt", false, true},
  };
  const std::vector<QuartzRect> frames = {QuartzRect{10, 20, 700, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    made.clear();
    policy.reached.clear();
    holdBack = c.windowsShowLate;
    setApp(gamePID, false, false);
    service = makeService();
    service->start();
    auto game = lastVeilsOf(gamePID);
    game->frames = frames;
    workspace.hide(gamePID);

    // Active while its windows are still iconic; a second report of it changes nothing.
    setApp(gamePID, true, true);
    // Emits the signal with the entry as it stands in the list, so the service is told of an
    // application that is active and hidden at once.
    auto activated = [&] {
      for (const auto& app : workspace.runningApplications())
        if (app.pid == gamePID) workspace.didActivate.emit(app);
    };
    activated();
    activated();
    // Two reports give one present. In the waiting case no reach is showing yet, so the service
    // has to take the pending presentation into account, not just isShowingReach().
    ASSERT_EQ(game->count("present"), 1);
    EXPECT_EQ(game->presentedFrames[0], frames);
    if (c.hiddenAgain) workspace.hide(gamePID);
    workspace.unhide(gamePID);

    // The second hide ends the user's reach, so the unhide goes back to the ordinary rebuild: the
    // old set is lifted and a new one rests in the background.
    if (c.hiddenAgain) {
      EXPECT_EQ(game->calls.back(), "lift");
      ASSERT_EQ(veilsOf(gamePID).size(), 2u);
      EXPECT_EQ(lastVeilsOf(gamePID)->calls, (std::vector<std::string>{"show"})) << "hiding left it in the background";
      continue;
    }
    EXPECT_EQ(veilsOf(gamePID).size(), 1u) << "rebuilt on the unhide";
    EXPECT_EQ(game->count("lift"), 0);
    EXPECT_EQ(game->count("present"), 1);
    if (c.windowsShowLate) {
      ASSERT_TRUE(game->pending);
      EXPECT_TRUE(policy.reached.empty());
      // A held-back present returned before storing a reach, so the test stores it by hand.
      // Without it isShowingReach() would stay false and the activation below could present again.
      game->reach = Reach{UUID(), ReachTarget::app(game->app), Reach::Presentation::veil(), Date(0)};
      game->pending(game->reach);
    }
    EXPECT_EQ(policy.reached.size(), 1u);
    activated();
    EXPECT_EQ(game->count("present"), 1);
    EXPECT_EQ(policy.reached.size(), 1u);
  }
}

TEST_F(LiveBlockingServiceTest, TerminationLiftsAtOnce) {
  service->start();
  auto game = lastVeilsOf(gamePID);
  workspace.terminate(gamePID);
  // No animation, unlike the lift after a finished reach or a change of policy.
  EXPECT_EQ(game->calls.back(), "lift");
  EXPECT_FALSE(service->veils().contains(gamePID));
}

TEST_F(LiveBlockingServiceTest, VeilsGetTheServiceStyleAndContentOnlyWhileItLives) {
  // Both hooks are set before the start and reach the veils as functions in their style, which the
  // checks below call to get the value.
  service->veilFill = [] { return RGBA::hex(0x112233); };
  service->veilBlurred = [] { return false; };
  service->start();
  auto game = lastVeilsOf(gamePID);
  EXPECT_EQ(game->style.minimumSize.width, 560);
  EXPECT_EQ(game->style.minimumSize.height, 420);
  EXPECT_EQ(game->style.fallbackRadius, 0) << "square veils on square window frames";
  EXPECT_EQ(LiveBlockingService::fallbackRadius(false), 16);
  EXPECT_EQ(game->style.fadeInDuration, 0.4);
  EXPECT_EQ(game->style.liftDuration, 0.4);
  EXPECT_EQ(game->style.fillColor(), RGBA::hex(0x112233));
  EXPECT_FALSE(game->style.blurred());

  // Callbacks, delayed refreshes and signals outliving the service do nothing.
  holdBack = true;
  // Activated before it is blocked, the editor gets no veils. The second activation, after the
  // policy change, builds them with a presentation that stays pending.
  workspace.activate(editorPID);
  policy.blocked["org.example.Editor"] = "Editor";
  workspace.activate(editorPID);
  auto editor = lastVeilsOf(editorPID);
  service->finish(Reach{UUID(), ReachTarget::app(game->app), Reach::Presentation::veil(), Date(0)},
                  PauseOutcome::open(Date(100)));
  // Copied out of the record so that it can be called after the service is gone, as a late answer
  // from the window system would be.
  auto completion = editor->pending;
  ASSERT_TRUE(completion);
  EXPECT_FALSE(game->resting(BlockDecision::Resting::begun).isEmpty());
  const auto reached = policy.reached.size();

  service.reset();
  // The record still holds the callback, which now answers with an empty view instead of reaching
  // into the destroyed service.
  EXPECT_TRUE(game->resting(BlockDecision::Resting::begun).isEmpty());
  completion(Reach{UUID(), ReachTarget::app(editor->app), Reach::Presentation::veil(), Date(0)});
  // Taken after the late completion, so this count covers the delayed work and the signals, while
  // reached was counted before the service went away and covers the completion too.
  const auto asked = policy.asked.size();
  executor.advance(10);
  workspace.activate(gamePID);
  workspace.screenParametersDidChange();
  EXPECT_EQ(policy.asked.size(), asked);
  EXPECT_EQ(policy.reached.size(), reached);
}

TEST_F(LiveBlockingServiceTest, HealthTimerLooksAgainOnlyWhileSomethingIsMissing) {
  // Makes Firefox the only browser reported as installed. It is not covered, yet that alone does
  // not count as something missing that keeps the timer looking.
  workspace.setInstalledPath("org.mozilla.firefox", "/usr/share/applications/firefox.desktop");
  int changes = 0;
  service->onHealthChange = [&](const BlockingHealth&) { ++changes; };
  service->start();
  // The start reports the first health once. From here on the counter grows only when a look finds
  // a difference, so the second recheck below leaves it at 2.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(service->health().accessibility);
  ASSERT_EQ(service->health().browsers.size(), 1u);
  EXPECT_EQ(service->health().browsers[0].state, BrowserCoverage::State::notCoveredYet);

  // Nothing missing: 30 s of ticks look at nothing, so a changed login item waits for a recheck.
  services.setStatus(LoginItem::service().name, platform::ServiceStatus::requiresApproval);
  executor.advance(30);
  EXPECT_EQ(changes, 1);
  service->recheckHealth();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(service->health().loginItem, LoginItemState::requiresApproval);
  service->recheckHealth();
  EXPECT_EQ(changes, 2);

  // This application becoming active rechecks.
  services.setStatus(LoginItem::service().name, platform::ServiceStatus::enabled);
  workspace.activate(ownPID);
  EXPECT_EQ(changes, 3);

  // Accessibility missing: each tick looks again and sees the next change.
  windows.trusted = false;
  service->recheckHealth();
  EXPECT_EQ(changes, 4);
  services.setStatus(LoginItem::service().name, platform::ServiceStatus::notRegistered);
  // Long enough for one tick, which now looks by itself because accessibility is missing; no
  // recheck is called.
  executor.advance(5);
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(service->health().loginItem, LoginItemState::notRegistered);
}

TEST_F(LiveBlockingServiceTest, AWaylandSessionHasNoAccessibilityFromTheFirstHealth) {
  // Replaces the fixture's x11 session for this test. The service was already built under x11, so
  // the first health it reports has to follow the session as it is at the start.
  testsupport::ScopedEnv wayland("XDG_SESSION_TYPE", "wayland");
  services.setStatus(LoginItem::service().name, platform::ServiceStatus::requiresApproval);
  std::vector<BlockingHealth> seen;
  service->onHealthChange = [&](const BlockingHealth& health) { seen.push_back(health); };
  service->start();
  ASSERT_FALSE(seen.empty());
  EXPECT_FALSE(seen.front().accessibility);
}

TEST_F(LiveBlockingServiceTest, VeilIntervalsGoToTheDebugLog) {
  LogCapture capture;
  service->start();
  workspace.activate(gamePID);
  workspace.activate(editorPID);
  workspace.activate(gamePID);
  std::vector<std::string> veilLines;
  for (const auto& record : capture.records())
    if (record.category == "Veil" && record.level == LogLevel::debug) veilLines.push_back(record.message);
  // The numbers run through both kinds of interval. The first activation raises the resting veils
  // (1) and then presents the reach (2); the editor's activation logs none; the game's second
  // activation only raises (3). Each interval ends before the next begins because present
  // completes at once here.
  EXPECT_EQ(veilLines, (std::vector<std::string>{"begin Veil raise 1", "end Veil raise 1", "begin Veil 2", "end Veil 2",
                                                 "begin Veil raise 3", "end Veil raise 3"}));
}

}  // namespace VOSSA_FILE
}  // namespace
