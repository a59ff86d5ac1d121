// The veils of a blocked vossa-testapp end to end under Xvfb and openbox: the X11 window list,
// window elements and workspace, the Qt panels on Qt's loop, and a policy whose pause content
// shows the reach's identifier.

#include "LiveX11Testing.h"

#include <support/Scoped.h>
#include <support/TestAppProcess.h>

#include <VossaBlocking/AppVeils.h>
#include <VossaBlocking/BlockingService.h>
#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>

#include <Platform/ApplicationDirectory.h>
#include <Platform/QtExecutor.h>
#include <Platform/QtViewRecipe.h>
#include <Platform/X11WindowSystem.h>
#include <Platform/X11Workspace.h>

#include <QDir>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using platform::QuartzRect;
using testing::spinUntil;
using testing::spinUntilSteady;
using testing::KeptPanels;
using testing::xdotool;

// Blocks every application; its pause content writes the reach's identifier.
class ReachIdPolicy final : public BlockingPolicy {
 public:
  std::optional<BlockDecision> decision(const AppIdentity& app) override {
    return BlockDecision{app.name + " is blocked", std::nullopt, std::nullopt, std::nullopt};
  }
  std::optional<BlockDecision> decision(const std::string&, const KnownBrowser&) override { return std::nullopt; }
  void didReach(const Reach& reach) override { reached.push_back(reach); }
  // The identifier in the label lets a test read off a panel which reach it shows. The text is
  // captured by value because the recipe outlives this call.
  platform::AnyView veilContent(const Reach& reach) override {
    const QString text = "Reach " + QString::fromStdString(reach.id.uuidString());
    return platform::QtViewRecipe::view([text](QWidget* parent) {
      auto* label = new QLabel(text, parent);
      label->setAlignment(Qt::AlignCenter);
      label->setStyleSheet("color: white; font-size: 20px;");
      return label;
    });
  }
  platform::AnyView restingContent(const AppIdentity&, const BlockDecision& decision,
                                   BlockDecision::Resting) override {
    const QString text = QString::fromStdString(decision.restingLine);
    return platform::QtViewRecipe::view([text](QWidget* parent) {
      auto* label = new QLabel(text, parent);
      label->setAlignment(Qt::AlignCenter);
      label->setStyleSheet("color: white; font-size: 16px;");
      return label;
    });
  }

  std::vector<Reach> reached;
};

// Holds the X11 connection, the desktop and the veils under test. SetUp opens the connection; a
// test then starts its app and passes the process id to makeVeils or showRestingVeil. The helpers
// compare two views of the same desktop: the frames the window list reports for the app and the
// places where the panels' X windows stand.
class AppVeilsX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = platform::X11Connection::open(executor_);
    // A fatal failure here also keeps the test body from running, so the tests can use x_ and
    // desktop_ without checking them.
    ASSERT_TRUE(connection) << connection.error();
    x_ = std::move(*connection);
    desktop_ = std::make_unique<testing::LiveDesktop>(*x_);
    workspace_ = std::make_unique<platform::X11Workspace>(*x_, executor_, platform::ApplicationDirectory({}, "C"));
  }
  void TearDown() override {
    // The veils hold plain pointers to the desktop's window list and screens, so they have to go
    // before it.
    veils_.reset();
    desktop_.reset();
  }

  // Veils for the test app as the live service makes them on X11: square corners.
  void makeVeils(std::int32_t pid) {
    // Kept in a member because the resting closure below reads it whenever content is asked for,
    // after this call has returned.
    identity_ = AppIdentity{"veiled", "Veiled", pid, std::nullopt};
    VeilStyle style;
    style.fallbackRadius = 0;
    style.fillColor = [] { return RGBA::hex(0x3A4A6B); };
    style.blurred = [] { return false; };
    // The closures and ports refer to members of the fixture, which therefore have to outlive the
    // veils. Dereferencing the decision is fine here because ReachIdPolicy has one for each app it
    // is asked about.
    veils_ = std::make_unique<AppVeils>(
        identity_, *policy_.decision(identity_), style,
        [this](BlockDecision::Resting situation) {
          return policy_.restingContent(identity_, *policy_.decision(identity_), situation);
        },
        [this](const Reach& reach) { return policy_.veilContent(reach); },
        AppVeils::Ports{.executor = executor_,
                        .workspace = *workspace_,
                        .panels = panels_,
                        .windows = desktop_->windows.get(),
                        .screens = desktop_->screens.get()});
  }

  // Resting veils over the app's one window: its panel once it stands over the window, else null.
  QtVeilPanel* showRestingVeil(std::int32_t pid, const WindowInfo& window) {
    makeVeils(pid);
    veils_->show();
    // Nothing turns the event loop between show() and this check, so the panel has to be made
    // within show() itself; its placing may take longer and is awaited below.
    if (panels_.made.size() != 1) return nullptr;
    QtVeilPanel& panel = *panels_.made[0];
    const bool placed = spinUntil([&] { return panel.isVisible() && rootGeometry(panel) == window.frame; });
    // The pointer is borrowed from panels_, which keeps the panel even after veils_ is dropped.
    return placed ? &panel : nullptr;
  }

  // The app's window titled `title` once the window list has it, with its frame.
  // `milliseconds` bounds the wait (0: one look).
  std::optional<WindowInfo> windowTitled(std::int32_t pid, const std::string& title, int milliseconds = 20000) {
    // Two sources have to agree: xdotool finds the id by process and title, and the window list
    // supplies the frame for that id. A window known to just one of them counts as not there yet.
    std::optional<WindowInfo> found;
    spinUntil([&] {
      // The anchors make the title match whole, so \"New 1\" does not find \"New 10\". The title
      // is placed in a quoted shell word and read as a pattern, so it must hold no single quote
      // and no pattern characters.
      const std::string command =
          "xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title + "$' 2>/dev/null";
      FILE* out = ::popen(command.c_str(), "r");
      if (!out) return false;
      unsigned long id = 0;
      // With no match xdotool prints nothing and the scan fails; id 0 then stands for no window.
      // With several matches the first one printed is taken.
      if (std::fscanf(out, "%lu", &id) != 1) id = 0;
      ::pclose(out);
      for (const auto& w : WindowList::appWindows(pid, WindowList::onScreen(desktop_->windows.get())))
        if (w.id == id) found = w;
      return found.has_value();
    }, milliseconds);
    return found;
  }
  // One look without waiting, and nullopt while the window is not on screen. Tests call it again
  // on each turn of a wait, since the frame may still be changing.
  std::optional<QuartzRect> listedFrame(std::int32_t pid, std::uint32_t window) {
    for (const auto& w : WindowList::appWindows(pid, WindowList::onScreen(desktop_->windows.get())))
      if (w.id == window) return w.frame;
    return std::nullopt;
  }
  // Goes by the X window number over the fixture's own connection, so a test compares where the
  // panel stands on the root window, not where Qt takes it to be.
  QuartzRect rootGeometry(const QtVeilPanel& panel) {
    return testing::rootGeometry(x_->raw(), x_->root(), panel.windowNumber());
  }
  // The visible panel standing exactly over `frame`, or null.
  QtVeilPanel* panelOver(const QuartzRect& frame) {
    // The window number is checked before the geometry is asked for, because a panel without an X
    // window has none. Of two panels with equal frames the one made first is returned, so tests
    // that rely on this give their windows different sizes.
    for (auto& p : panels_.made)
      if (p->isVisible() && p->windowNumber() != 0 && rootGeometry(*p) == frame) return p.get();
    return nullptr;
  }
  static QString textOf(const QtVeilPanel& panel) {
    // A panel without a label yields an empty string, so a text comparison fails instead of
    // crashing.
    auto* label = panel.widget().findChild<QLabel*>();
    return label ? label->text() : QString();
  }
  void saveScreenshot(const char* name) {
    QDir().mkpath("review");
    // Window 0 means the whole screen, so the picture holds the app's windows and the panels
    // together.
    const QPixmap shot = QApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(QString("review/") + name + ".png")) << name;
  }

  // Members are made in this order and destroyed in reverse: the session type is in place before
  // the executor and the connection exist, and the veils go before all they refer to.
  testsupport::ScopedEnv session_{"XDG_SESSION_TYPE", std::string("x11")};
  platform::QtExecutor executor_;
  std::unique_ptr<platform::X11Connection> x_;
  std::unique_ptr<testing::LiveDesktop> desktop_;
  std::unique_ptr<platform::X11Workspace> workspace_;
  ReachIdPolicy policy_;
  KeptPanels panels_;
  AppIdentity identity_;
  std::unique_ptr<AppVeils> veils_;
};

TEST_F(AppVeilsX11Test, RestingVeilsFollowMovedResizedNewMinimisedAndRestoredWindows) {
  testsupport::TestAppProcess app(VOSSA_TESTAPP, {"--id", "veiled", "--window", "640x480:Work"});
  ASSERT_TRUE(app.ready());
  auto work = windowTitled(app.pid(), "Work");
  ASSERT_TRUE(work);
  QtVeilPanel* resting = showRestingVeil(app.pid(), *work);
  ASSERT_NE(resting, nullptr);
  QtVeilPanel& panel = *resting;
  EXPECT_GT(work->frame.height, 480);  // the title bar is covered too
  EXPECT_EQ(panel.cornerRadius(), 0);
  EXPECT_TRUE(panel.widget().mask().isEmpty());
  EXPECT_EQ(textOf(panel), "Veiled is blocked");

  // Moved, then resized: the panel follows to the window's new frame, title bar included.
  const std::string id = std::to_string(work->id);
  xdotool("windowmove --sync " + id + " 220 160");
  ASSERT_TRUE(spinUntil([&] {
    auto frame = listedFrame(app.pid(), work->id);
    // The changed x matters: until the move is seen, the panel and the list still agree on the old
    // frame, and equality alone would pass at once.
    return frame && frame->x != work->frame.x && rootGeometry(panel) == *frame;
  })) << rootGeometry(panel).x << "," << rootGeometry(panel).y;
  xdotool("windowsize --sync " + id + " 700 520");
  ASSERT_TRUE(spinUntil([&] {
    auto frame = listedFrame(app.pid(), work->id);
    // `work` is still the copy taken at the start, so a greater width shows that the resize has
    // reached the list.
    return frame && frame->width > work->frame.width && rootGeometry(panel) == *frame;
  })) << rootGeometry(panel).width << "x" << rootGeometry(panel).height;
  EXPECT_EQ(panel.cornerRadius(), 0);
  EXPECT_TRUE(panel.widget().mask().isEmpty());

  // A new window of the app gets a resting panel of its own.
  app.send("window 500x440 Second");
  auto second = windowTitled(app.pid(), "Second");
  ASSERT_TRUE(second);
  ASSERT_TRUE(spinUntil([&] {
    auto frame = listedFrame(app.pid(), second->id);
    return frame && panelOver(*frame) != nullptr;
  }));
  QtVeilPanel* secondPanel = panelOver(*listedFrame(app.pid(), second->id));
  // Rules out that the first panel was moved over the new window instead of a second one being
  // made.
  ASSERT_NE(secondPanel, &panel);
  EXPECT_EQ(panels_.made.size(), 2u);

  // Minimised, its panel goes; restored, it comes back over the window.
  xdotool("windowminimize --sync " + std::to_string(second->id));
  // The panel is hidden, not destroyed, so secondPanel stays valid for the checks after the
  // restore.
  ASSERT_TRUE(spinUntil([&] { return !secondPanel->isVisible(); }));
  EXPECT_TRUE(panel.isVisible());
  xdotool("windowactivate --sync " + std::to_string(second->id));
  ASSERT_TRUE(spinUntil([&] {
    auto frame = listedFrame(app.pid(), second->id);
    return frame && secondPanel->isVisible() && rootGeometry(*secondPanel) == *frame;
  }));
  // Still two: the restored window got its old panel back, not a third one.
  EXPECT_EQ(panels_.made.size(), 2u);
  saveScreenshot("veiled-test-app");
}

TEST_F(AppVeilsX11Test, EveryWindowOfTheRunningAppIsVeiledWhenItComesOnScreen) {
  testsupport::TestAppProcess app(VOSSA_TESTAPP, {"--id", "veiled", "--window", "640x480:Work"});
  ASSERT_TRUE(app.ready());
  auto work = windowTitled(app.pid(), "Work");
  ASSERT_TRUE(work);
  ASSERT_NE(showRestingVeil(app.pid(), *work), nullptr);
  // Whether the window titled so stands on screen under a panel of its own frame.
  auto veiled = [&](const std::string& title) {
    // Two waits in turn: first for the window to be listed, then for a panel to match its frame,
    // which is read afresh each time because the window may still be moving.
    auto window = windowTitled(app.pid(), title);
    if (!window) return false;
    return spinUntil([&] {
      auto frame = listedFrame(app.pid(), window->id);
      return frame && panelOver(*frame) != nullptr;
    });
  };

  // New windows one after another, each mapped by the window manager after it lists it.
  for (int i = 1; i <= 10; ++i) {
    const std::string title = "New " + std::to_string(i);
    // The widths run from 310 to 400, so no two of these windows share a frame and panelOver
    // cannot mistake one window's panel for another's.
    app.send("window " + std::to_string(300 + 10 * i) + "x260 " + title);
    EXPECT_TRUE(veiled(title)) << title;
  }
  // The commands are sent in order; `title` names the window that must stand under a panel after
  // the last of them.
  struct Case {
    const char* name;
    std::vector<std::string> commands;
    const char* title;
  };
  const Case cases[] = {
      {"made unmapped, mapped 2 s later", {"late 420x300 Late"}, "Late"},
      {"unmapped and mapped again", {"hide New 3", "show New 3"}, "New 3"},
      {"a dialog transient for the first window", {"dialog 360x220 Question"}, "Question"},
  };
  for (const auto& c : cases) {
    for (const auto& command : c.commands) {
      app.send(command);
      if (command.starts_with("hide")) {
        // The window has to be gone before \"show\" is sent, or the check after it could pass on
        // the old mapping. The 0 makes each inner call a single look, as the outer wait does the
        // repeating.
        EXPECT_TRUE(spinUntil([&] { return !windowTitled(app.pid(), c.title, 0); })) << c.name;
      }
    }
    EXPECT_TRUE(veiled(c.title)) << c.name;
  }
  // One panel over each window on screen, none left over from the unmapped one.
  const auto onScreen = WindowList::appWindows(app.pid(), WindowList::onScreen(desktop_->windows.get()));
  // Work, the ten numbered windows, Late and Question make 1 + 10 + 1 + 1 = 13; New 3 counts once,
  // since it came back.
  EXPECT_EQ(onScreen.size(), 13u);
  for (const auto& window : onScreen) EXPECT_NE(panelOver(window.frame), nullptr) << window.id;
  // The loop above would not notice a surplus panel. Counting does: one left behind by the
  // unmapped window would make 14 visible panels for 13 windows.
  EXPECT_TRUE(spinUntilSteady([&] {
    return std::count_if(panels_.made.begin(), panels_.made.end(), [](const auto& p) { return p->isVisible(); }) ==
           std::ptrdiff_t(onScreen.size());
  }));
  saveScreenshot("veiled-new-windows");
}

// Veils made while the application had no window yet could not watch it: the second look covers
// the window it opened since, and from then on its new windows are covered as they come.
TEST_F(AppVeilsX11Test, VeilsMadeBeforeTheFirstWindowCoverItAtTheNextLookAndWatchFromThen) {
  // Its only window withdrawn: the application runs with no window the window manager lists.
  testsupport::TestAppProcess app(VOSSA_TESTAPP, {"--id", "veiled", "--window", "400x300:Gone"});
  ASSERT_TRUE(app.ready());
  // Waits until the window has really been on screen, so that the empty list awaited below comes
  // from hiding it and not from a slow start.
  ASSERT_TRUE(windowTitled(app.pid(), "Gone"));
  app.send("hide Gone");
  ASSERT_TRUE(spinUntil([&] { return desktop_->windows->windows(app.pid()).empty(); }));
  makeVeils(app.pid());
  veils_->show();
  app.send("window 500x400 First");
  auto first = windowTitled(app.pid(), "First");
  ASSERT_TRUE(first);
  // First is already listed at this point, so a count of zero shows that the veils did not learn
  // of it by themselves.
  EXPECT_EQ(panels_.made.size(), 0u) << "nothing watched the application yet";

  // Called once in this test: the panel over Second further down has to come without another call.
  veils_->coverNewWindows();
  EXPECT_TRUE(spinUntil([&] {
    auto frame = listedFrame(app.pid(), first->id);
    return frame && panelOver(*frame) != nullptr;
  }));
  app.send("window 520x420 Second");
  auto second = windowTitled(app.pid(), "Second");
  ASSERT_TRUE(second);
  EXPECT_TRUE(spinUntil([&] {
    auto frame = listedFrame(app.pid(), second->id);
    return frame && panelOver(*frame) != nullptr;
  })) << "the observation started at the second look";
}

TEST_F(AppVeilsX11Test, FullScreenTurnsTheReachIntoARoomOverTheWholeScreen) {
  testsupport::TestAppProcess app(VOSSA_TESTAPP, {"--id", "veiled", "--window", "800x600:Work"});
  ASSERT_TRUE(app.ready());
  auto work = windowTitled(app.pid(), "Work");
  ASSERT_TRUE(work);
  makeVeils(app.pid());
  std::optional<Reach> reach;
  // Kept apart from `reach` because the callback may also bring nullopt; this tells an answer
  // without a reach from no answer yet. Both locals are captured by reference and must live until
  // the callback has run.
  bool completed = false;
  veils_->present(Date(1000), {}, [&](std::optional<Reach> r) {
    completed = true;
    reach = std::move(r);
    if (reach) policy_.didReach(*reach);
  });
  ASSERT_TRUE(spinUntil([&] { return completed; }));
  ASSERT_TRUE(reach);
  ASSERT_TRUE(reach->presentation.isVeil());
  QtVeilPanel& veil = *panels_.made.at(0);
  ASSERT_TRUE(spinUntil([&] { return rootGeometry(veil) == work->frame; }));
  EXPECT_EQ(textOf(veil), "Reach " + QString::fromStdString(reach->id.uuidString()));
  EXPECT_TRUE(spinUntil([&] { return veil.isKeyWindow(); }));
  EXPECT_TRUE(spinUntil([&] { return veil.contentOpacity() >= 1; }));  // the pause has faded in
  saveScreenshot("reach-veil");

  app.send("fullscreen");
  // Read from the veils each time, because the local `reach` is a copy that keeps the presentation
  // it was delivered with.
  ASSERT_TRUE(spinUntil([&] { return veils_->reach() && !veils_->reach()->presentation.isVeil(); }));
  EXPECT_EQ(veils_->reach()->presentation, Reach::Presentation::room(RoomReason::fullScreen));
  // The same id means the reach was carried over into the room, not ended and replaced by a new
  // one.
  EXPECT_EQ(veils_->reach()->id, reach->id);
  // The room is a second panel of its own kind; the veil's panel is kept and merely hidden.
  ASSERT_EQ(panels_.made.size(), 2u);
  QtVeilPanel& room = *panels_.made[1];
  EXPECT_EQ(room.kind(), VeilPanel::Kind::room);
  auto screen = desktop_->screens->screens().at(0);
  EXPECT_TRUE(spinUntil([&] { return room.isVisible() && rootGeometry(room) == QuartzRect{0, 0, 1920, 1080}; }))
      << rootGeometry(room).width << "x" << rootGeometry(room).height;
  // The same numbers hold in both coordinate spaces because the screen fills the full height:
  // counted from the bottom, y is 1080 - 0 - 1080 = 0.
  EXPECT_EQ(screen.frame, (platform::AppKitRect{0, 0, 1920, 1080}));
  EXPECT_FALSE(veil.isVisible());
  EXPECT_EQ(textOf(room), "Reach " + QString::fromStdString(reach->id.uuidString()));
}

TEST_F(AppVeilsX11Test, DroppedVeilsHearNothingMore) {
  testsupport::TestAppProcess app(VOSSA_TESTAPP, {"--id", "veiled", "--window", "640x480:Work"});
  ASSERT_TRUE(app.ready());
  auto work = windowTitled(app.pid(), "Work");
  ASSERT_TRUE(work);
  QtVeilPanel* resting = showRestingVeil(app.pid(), *work);
  ASSERT_NE(resting, nullptr);
  QtVeilPanel& panel = *resting;

  // panels_ still owns the panel, so `panel` remains valid and can be checked after the veils are
  // gone.
  veils_.reset();
  const std::string id = std::to_string(work->id);
  xdotool("windowmove --sync " + id + " 300 200");
  app.send("window 400x430 Later");
  ASSERT_TRUE(windowTitled(app.pid(), "Later"));
  // The move and the new window must both have shown up in the list first; otherwise an unchanged
  // panel would prove nothing.
  ASSERT_TRUE(spinUntil([&] {
    auto frame = listedFrame(app.pid(), work->id);
    return frame && frame->x != work->frame.x;
  }));
  // Let every event of the move and the new window arrive.
  spinUntil([] { return false; }, 1000);
  EXPECT_EQ(panels_.made.size(), 1u);
  // `work` holds the frame from before the move, so equality means that the panel stayed behind.
  EXPECT_EQ(rootGeometry(panel), work->frame);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
