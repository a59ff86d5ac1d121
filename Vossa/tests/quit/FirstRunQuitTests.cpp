// The first-run window in the program's window coordinator, with its real model and view: a
// person's close is refused during the first breath and accepted from setting up on (which
// completes the first run), while quitting and the end of the session are never held up by it.

#include "QuitFixture.h"

#include "WindowContents.h"
#include "WindowCoordinator.h"

#include <VossaFeatures/FirstRun/FirstRunModel.h>
#include <VossaFeatures/FirstRun/FirstRunView.h>

#include <DomainModel/ActivityEvent.h>

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Seed;
using Reply = AppDelegate::TerminateReply;
using Step = features::FirstRunModel::Step;

struct FirstRunQuit : ::testing::Test, quittest::QuitFixture {
  // The windows closed in the test go now, while the model they show is still there.
  ~FirstRunQuit() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Launched on the running seed as at a first start, with the program's window contents, the
  // first-run window shown.
  QWidget* showFirstRun() {
    launch(Seed::running);
    // A first start: the seed's user went through the first run already.
    delegate.model->update([](appcore::MacSettings& s) { s.firstRunCompleted = false; });
    delegate.windows = std::make_unique<WindowCoordinator>(*delegate.model, delegate.router, nullptr, defaults,
                                                          WindowContents::application());
    QWidget* window = delegate.windows->showFirstRun();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    QCoreApplication::processEvents();
    return window;
  }
  features::FirstRunModel* firstRun() {
    return dynamic_cast<features::FirstRunModel*>(delegate.windows->firstRunModel());
  }
  // The first run's breaths in the store (the seed has breaths of its own).
  std::vector<domain::BreathRecord> breaths() {
    std::vector<domain::BreathRecord> out;
    for (const domain::ActivityEvent& event : store->events(Date::distantPast()))
      if (const auto* breath = event.as<domain::ActivityEvent::Breath>();
          breath && breath->record.entry == domain::BreathEntry::firstRun)
        out.push_back(breath->record);
    return out;
  }
  bool completed() const { return delegate.model->settings->firstRunCompleted; }
};

TEST_F(FirstRunQuit, APersonsCloseIsRefusedDuringTheBreathAndCompletesTheRunAfterIt) {
  QWidget* window = showFirstRun();
  ASSERT_NE(firstRun(), nullptr);
  ASSERT_NE(dynamic_cast<features::FirstRunView*>(window->findChild<QWidget*>(QStringLiteral("firstRun.view"))), nullptr);
  EXPECT_FALSE(delegate.windows->firstRunClosable());
  window->close();
  EXPECT_EQ(delegate.windows->firstRunWindow(), window);

  firstRun()->begin();
  ASSERT_EQ(firstRun()->step(), Step::breathing);
  window->close();
  EXPECT_EQ(delegate.windows->firstRunWindow(), window);
  EXPECT_FALSE(completed());

  // Ended early, the breath moves on to setting up this computer: the window may close now.
  firstRun()->endBreath();
  ASSERT_EQ(firstRun()->step(), Step::setup);
  EXPECT_TRUE(delegate.windows->firstRunClosable());
  window->close();
  EXPECT_EQ(delegate.windows->firstRunWindow(), nullptr);
  EXPECT_TRUE(completed());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FirstRunQuit, AQuitDuringTheFirstBreathClosesTheWindowAndEndsTheBreathOnce) {
  QWidget* window = showFirstRun();
  firstRun()->begin();
  ASSERT_EQ(firstRun()->step(), Step::breathing);
  window->close();
  ASSERT_EQ(delegate.windows->firstRunWindow(), window);

  EXPECT_EQ(delegate.handleTerminate(), Reply::now);
  EXPECT_TRUE(quitPathRan());
  EXPECT_EQ(delegate.windows->firstRunWindow(), nullptr);
  EXPECT_TRUE(completed());
  ASSERT_EQ(breaths().size(), 1u);
  EXPECT_FALSE(breaths().front().completed);

  // Nothing ends it a second time: not the minute running out, not the window going.
  executor.advance(120);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delegate.windows.reset();
  EXPECT_EQ(breaths().size(), 1u);
}

TEST_F(FirstRunQuit, WhileTheSessionEndsTheWindowManagersCloseIsAccepted) {
  QWidget* window = showFirstRun();
  workspace.willPowerOff.emit();
  window->close();
  EXPECT_EQ(delegate.windows->firstRunWindow(), nullptr);
  EXPECT_TRUE(completed());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FirstRunQuit, APowerOffCalledOffRefusesTheCloseAgain) {
  QWidget* window = showFirstRun();
  workspace.willPowerOff.emit();
  session.startShutdown();
  session.cancelShutdown();
  window->close();
  EXPECT_EQ(delegate.windows->firstRunWindow(), window);
  EXPECT_FALSE(completed());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
