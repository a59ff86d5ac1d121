// The quit path as the user meets it: the refusal alert while a commitment holds, the end of the
// session that lets the application go, the application's quit action and signals routed through
// it, and the Quit item that follows the model.

#include "QuitFixture.h"

#include "MainMenuController.h"
#include "QuitRequests.h"

#include <VossaCopy/Copy.h>

#include <QAction>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <signal.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Seed;
using quittest::AlertWatcher;
using Reply = AppDelegate::TerminateReply;

struct QuitPath : ::testing::Test, quittest::QuitFixture {};

TEST_F(QuitPath, BeforeLaunchingFinishedAQuitEndsAtOnce) {
  AlertWatcher watcher;
  EXPECT_EQ(delegate.handleTerminate(), Reply::now);
  QCoreApplication::processEvents();
  EXPECT_TRUE(watcher.alerts.empty());
}

TEST_F(QuitPath, AFirmBlockRefusesWithTheAlertAndChangesNothing) {
  launch(Seed::firm);
  const auto refusal = delegate.model->quitRefusalText();
  ASSERT_TRUE(refusal);
  const auto blocks = store->loadBlocks();
  const auto events = store->events(Date::distantPast()).size();
  const auto published = publisher->published.size();

  AlertWatcher watcher;
  EXPECT_EQ(delegate.handleTerminate(), Reply::cancel);
  ASSERT_EQ(watcher.alerts.size(), 1u);
  EXPECT_EQ(watcher.alerts[0].text, "Vossa keeps running for now");
  EXPECT_EQ(watcher.alerts[0].informativeText, *refusal);
  EXPECT_EQ(watcher.alerts[0].buttons, (std::vector<std::string>{"OK"}));

  EXPECT_EQ(storeWrites(), 0);
  EXPECT_EQ(store->loadBlocks(), blocks);
  EXPECT_EQ(store->events(Date::distantPast()).size(), events);
  EXPECT_EQ(publisher->published.size(), published);
  EXPECT_TRUE(std::find(blocking->log().begin(), blocking->log().end(), "stop") == blocking->log().end());

  // Asked again, it refuses again: nothing was left half done.
  EXPECT_EQ(delegate.handleTerminate(), Reply::cancel);
  EXPECT_EQ(watcher.alerts.size(), 2u);
}

TEST_F(QuitPath, AQuitWhileTheAlertIsUpGetsNoSecondAlert) {
  launch(Seed::firm);
  AlertWatcher watcher;
  std::optional<Reply> nested;
  watcher.onAlert = [&] {
    if (!nested) nested = delegate.handleTerminate();
  };
  EXPECT_EQ(delegate.handleTerminate(), Reply::cancel);
  EXPECT_EQ(nested, Reply::cancel);
  EXPECT_EQ(watcher.alerts.size(), 1u);
}

TEST_F(QuitPath, AnAllowedQuitPreparesThenPublishesThatTheApplicationQuit) {
  launch(Seed::running);
  ASSERT_FALSE(delegate.model->quitDecision().isRefused());
  AlertWatcher watcher;
  EXPECT_EQ(delegate.handleTerminate(), Reply::now);
  EXPECT_TRUE(quitPathRan());
  EXPECT_TRUE(watcher.alerts.empty());
}

// What logind said before the quit decides whether a firm Block may be quit.
TEST_F(QuitPath, OnlyLogindEndingTheSessionLetsAFirmBlockGo) {
  struct Case {
    const char* name;
    std::function<void(platform::FakeSessionEvents&)> logind;
    Reply reply;
  };
  const Case cases[] = {
      {"power off announced", [](auto& s) { s.startShutdown(); }, Reply::now},
      {"session closing", [](auto& s) { s.state = "closing"; }, Reply::now},
      {"power off called off", [](auto& s) { s.startShutdown(); s.cancelShutdown(); }, Reply::cancel},
      {"called off, announced again", [](auto& s) { s.startShutdown(); s.cancelShutdown(); s.startShutdown(); },
       Reply::now},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quittest::QuitFixture f;
    f.launch(Seed::firm);
    c.logind(f.session);
    AlertWatcher watcher;
    EXPECT_EQ(f.delegate.handleTerminate(), c.reply);
    EXPECT_EQ(watcher.alerts.size(), c.reply == Reply::now ? 0u : 1u);
    EXPECT_EQ(f.quitPathRan(), c.reply == Reply::now);
  }
}

// The power-off signal alone sets the flag, and logind calling it off clears it: a firm Block
// cannot be quit freely after a cancelled shut-down.
TEST_F(QuitPath, ThePowerOffFlagFollowsLogind) {
  launch(Seed::firm);
  EXPECT_FALSE(delegate.sessionEnding);
  workspace.willPowerOff.emit();
  EXPECT_TRUE(delegate.sessionEnding);
  session.startShutdown();
  session.cancelShutdown();
  EXPECT_FALSE(delegate.sessionEnding);
}

// An Ultra Hard run with the helper holding it: the helper hears that the session ends, once,
// and the application then quits.
TEST_F(QuitPath, TheHelperHearsOnceThatTheSessionEnds) {
  launch(Seed::ultraHard, true);
  ASSERT_TRUE(delegate.model->helperSync().told);
  const auto endings = [&] {
    return std::count(setup->calls.begin(), setup->calls.end(), appcore::FakeSystemSetup::Call::helperSessionEnding());
  };
  EXPECT_EQ(endings(), 0);
  session.startShutdown();
  EXPECT_EQ(delegate.handleTerminate(), Reply::now);
  EXPECT_EQ(endings(), 1);
  EXPECT_TRUE(quitPathRan());
}

// The application's quit action (the menus' Quit, a veil's Ctrl+Q) arrives as the application's
// Quit event: refused, the event loop goes on; allowed, it ends with 0.
TEST_F(QuitPath, TheApplicationsQuitActionGoesThroughTheQuitPath) {
  launch(Seed::firm);
  QuitRequests requests(delegate, executor, [](int) { ADD_FAILURE() << "no signal was sent"; });
  AlertWatcher watcher;
  int quits = 0;
  watcher.onAlert = [&] {
    // Once the refusal is shown, logind announces a power off and the user quits again.
    if (quits == 1) QTimer::singleShot(0, [&] {
        session.startShutdown();
        ++quits;
        QCoreApplication::quit();
      });
  };
  QTimer::singleShot(0, [&] {
    ++quits;
    QCoreApplication::quit();
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(quits, 2);
  EXPECT_EQ(watcher.alerts.size(), 1u);
  EXPECT_TRUE(requests.isQuitting());
  EXPECT_TRUE(quitPathRan());
}

// A signal takes the same path; refused, the process ends at once, with nothing prepared.
TEST_F(QuitPath, ASignalQuitsCleanlyOrEndsAtOnceWithoutTheQuitPath) {
  struct Case {
    Seed seed;
    int signal;
    bool endsAtOnce;
  };
  for (const Case c : {Case{Seed::running, SIGTERM, false}, Case{Seed::running, SIGHUP, false},
                       Case{Seed::firm, SIGTERM, true}, Case{Seed::firm, SIGINT, true}}) {
    SCOPED_TRACE(c.signal);
    quittest::QuitFixture f;
    f.launch(c.seed);
    std::vector<int> endedBy;
    QuitRequests requests(f.delegate, f.executor, [&](int signal) { endedBy.push_back(signal); });
    AlertWatcher watcher;
    requests.signalReceived(c.signal);
    EXPECT_EQ(endedBy, c.endsAtOnce ? std::vector<int>{c.signal} : std::vector<int>{});
    EXPECT_EQ(requests.isQuitting(), !c.endsAtOnce);
    EXPECT_EQ(f.quitPathRan(), !c.endsAtOnce);
    QCoreApplication::processEvents();
    EXPECT_TRUE(watcher.alerts.empty());
  }
}

TEST_F(QuitPath, TheQuitItemFollowsTheModel) {
  launch(Seed::firm);
  QAction item(QString::fromStdString(copy::Copy::Menus::quit()));
  MainMenuController::updateQuitItem(item, *delegate.model);
  const auto refusal = QString::fromStdString(*delegate.model->quitRefusalText());
  EXPECT_FALSE(item.isEnabled());
  EXPECT_EQ(item.toolTip(), refusal);
  EXPECT_EQ(item.statusTip(), refusal);

  // The firm Block ended early: the item quits through the quit path again.
  const auto sources = delegate.model->plan->sources();
  ASSERT_FALSE(sources.empty());
  for (const auto& s : sources) delegate.model->endEarly(s);
  ASSERT_FALSE(delegate.model->quitRefusalText());
  MainMenuController::updateQuitItem(item, *delegate.model);
  MainMenuController::updateQuitItem(item, *delegate.model);  // applied twice: still one action
  EXPECT_TRUE(item.isEnabled());
  EXPECT_EQ(item.toolTip(), item.text());
  EXPECT_TRUE(item.statusTip().isEmpty());

  QuitRequests requests(delegate, executor, [](int) {});
  int quitEvents = 0;
  struct Counter : QObject {
    int* count;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Quit) ++*count;
      return false;
    }
  } counter;
  counter.count = &quitEvents;
  QCoreApplication::instance()->installEventFilter(&counter);
  QTimer::singleShot(0, [&] { item.trigger(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  QCoreApplication::instance()->removeEventFilter(&counter);
  EXPECT_EQ(quitEvents, 1);
  EXPECT_TRUE(quitPathRan());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
