/*
 * Checks how a toast overlay follows the model's toast: when it arrives, how long it holds, how it
 * leaves, and which clicks it lets through. Tests set the toast with say(), move the clock with
 * at(), then read the overlay's list of shown toasts and its widgets. One virtual clock drives
 * both the three-second timer and the fades, so opacities and offsets can be compared with exact
 * curve values at chosen moments. The count of nil writes tells a toast that was cleared from one
 * that was merely replaced.
 */
#include <VossaFeatures/MainWindowView.h>

#include <ComponentTesting.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaDesign/Accessibility.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Motion.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Tween.h>

#include <QApplication>
#include <QPoint>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::features;
namespace design = vossa::design;
namespace ts = vossa::design::testing_support;
namespace modeltest = vossa::appcore::modeltest;

namespace {
namespace VOSSA_FILE {

// A model that has not started, on the kit's virtual time (which also drives the animations), and
// an overlay over it in a host window, counting every time the model's toast becomes nil.
class ToastOverlayTest : public ts::DesignTest {
 protected:
  void SetUp() override {
    ts::DesignTest::SetUp();
    // Set before an overlay exists, so its animations run on the kit's clock from the first frame.
    design::setMotionExecutor(&kit.exec);
    model = kit.makeModel();
    clears = model->toast.changed.connect([this](const std::optional<appcore::Toast>& t) { nilWrites += t ? 0 : 1; });
    window = ts::host();
    window->resize(600, 400);
  }
  // The window goes first and takes any remaining overlay with it. An overlay that is timing a
  // toast writes to the model as it goes, so the model must still be alive.
  void TearDown() override {
    window.reset();
    ts::DesignTest::TearDown();
  }
  // The window owns the overlay, so the plain pointer needs no cleanup; a test may still delete it
  // early, and Qt then removes it from its parent.
  ToastOverlay* makeOverlay() {
    auto* overlay = new ToastOverlay(*model, window.get());
    overlay->setGeometry(0, 0, 600, 400);
    overlay->show();
    return overlay;
  }
  // Moves virtual time on to `seconds` after the kit's start.
  void at(double seconds) { kit.exec.advanceTo(seconds); }
  appcore::Toast say(const std::string& message) {
    // A fresh id every time, so two toasts with the same words remain two toasts.
    appcore::Toast toast{UUID(), message};
    model->toast.set(toast);
    return toast;
  }
  std::optional<UUID> held() const { return model->toast.get() ? std::optional(model->toast.get()->id) : std::nullopt; }

  modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  int nilWrites = 0;
  // Declared after the model and the counter, so the connection is dropped before either of them
  // is destroyed.
  Connection clears;
  std::unique_ptr<QWidget> window;
};

TEST_F(ToastOverlayTest, EachToastGetsItsOwnThreeSecondsAndOnlyItsOwnTimerClearsIt) {
  ToastOverlay* overlay = makeOverlay();
  say("“Mornings” saved");
  at(1.5);
  // The first toast came at 0 and would end at 3.0; this one comes at 1.5 and is due at 4.5, which
  // is why 4.4 still holds it.
  const appcore::Toast b = say("“Evenings” saved");
  at(3.0);  // A's three seconds are up; B holds
  EXPECT_EQ(held(), b.id);
  at(4.4);
  EXPECT_EQ(held(), b.id);
  ASSERT_EQ(overlay->shown().size(), 1u);
  EXPECT_EQ(overlay->shown()[0].id, b.id);
  EXPECT_EQ(overlay->shown()[0].message, QString::fromStdString(b.message));
  EXPECT_EQ(ts::descendants<design::Toast>(*overlay).size(), 1);
  at(4.5);
  EXPECT_EQ(held(), std::nullopt);
  at(20);
  // Two toasts but one nil write: the first was replaced, not cleared, and the long wait shows
  // that no late timer adds another.
  EXPECT_EQ(nilWrites, 1);
  EXPECT_TRUE(overlay->shown().empty());
  EXPECT_TRUE(ts::descendants<design::Toast>(*overlay).isEmpty());
  EXPECT_TRUE(kit.exec.armedTimers().empty());
}

TEST_F(ToastOverlayTest, AToastTheModelClearsLeavesWithTheFadeAndIsNotClearedAgain) {
  ToastOverlay* overlay = makeOverlay();
  say("Lists can’t be deleted while a Block uses them");
  at(2.2);
  model->toast.set(std::nullopt);
  // Halfway through the fade that began at 2.2. The small extra carries the clock just past the
  // midpoint, so that rounding cannot leave it short of that frame.
  at(2.2 + design::ToastTiming::fade / 2 + 1e-6);
  ASSERT_EQ(overlay->shown().size(), 1u);
  EXPECT_TRUE(overlay->shown()[0].leaving);
  EXPECT_NEAR(overlay->shown()[0].opacity, 1 - design::VossaMotion::fadeCurve.value(0.5), 1e-9);
  at(2.5);
  EXPECT_TRUE(overlay->shown().empty());
  at(20);
  // The one write is the test's own. Time has run far past 3.0, when the toast would have been
  // due, and the overlay added none.
  EXPECT_EQ(nilWrites, 1);
}

TEST_F(ToastOverlayTest, ArrivalFadesAndMovesDownFromEightPointsAboveUnlessMotionIsReduced) {
  struct Row {
    bool reduceMotion;
    double offsetAtStart;
  };
  // Reduced motion takes away only the movement: the offset stays at 0 while the opacity follows
  // the same curve as with full motion.
  for (const Row row : {Row{false, -8}, Row{true, 0}}) {
    SCOPED_TRACE(row.reduceMotion ? "reduce motion" : "full motion");
    design::setVossaAccessibility(window.get(), design::VossaAccessibility{.reduceMotion = row.reduceMotion});
    // The clock is not reset between the rows, so times are counted from here.
    const double start = kit.exec.now();
    ToastOverlay* overlay = makeOverlay();
    say("Focus ended");
    const auto only = [&] {
      EXPECT_EQ(overlay->shown().size(), 1u);
      return overlay->shown().at(0);
    };
    EXPECT_EQ(only().opacity, 0);
    EXPECT_EQ(only().offsetY, row.offsetAtStart);
    kit.exec.advanceTo(start + 0.15 + 1e-6);
    const double half = design::VossaMotion::fadeCurve.value(0.5);
    EXPECT_NEAR(only().opacity, half, 1e-9);
    EXPECT_NEAR(only().offsetY, row.offsetAtStart * (1 - half), 1e-9);
    kit.exec.advanceTo(start + 0.3);
    EXPECT_EQ(only().opacity, 1);
    EXPECT_EQ(only().offsetY, 0);
    // Deleting the overlay also clears its toast. The next row then starts with an empty model and
    // sees a real arrival, since a toast already held would show at full opacity at once.
    delete overlay;
    kit.exec.advanceTo(start + 1);
  }
}

TEST_F(ToastOverlayTest, ANewToastArrivesWhileTheOldOneLeavesUpwards) {
  ToastOverlay* overlay = makeOverlay();
  const appcore::Toast a = say("Block saved");
  at(1);
  const appcore::Toast b = say("Block saved");  // the same words are a new toast
  at(1 + 0.15 + 1e-6);
  // At 1.15 both fades are halfway. The old toast is going from 0 to -8 and the new one coming
  // from -8 to 0, and the list gives the older one first.
  const std::vector<ToastOverlay::Shown> shown = overlay->shown();
  ASSERT_EQ(shown.size(), 2u);
  const double half = design::VossaMotion::fadeCurve.value(0.5);
  EXPECT_EQ(shown[0].id, a.id);
  EXPECT_TRUE(shown[0].leaving);
  EXPECT_NEAR(shown[0].opacity, 1 - half, 1e-9);
  EXPECT_NEAR(shown[0].offsetY, -8 * half, 1e-9);
  EXPECT_EQ(shown[1].id, b.id);
  EXPECT_FALSE(shown[1].leaving);
  EXPECT_NEAR(shown[1].offsetY, -8 * (1 - half), 1e-9);
}

TEST_F(ToastOverlayTest, GoingAwayClearsTheToastItTimesAtOnceAndAToastHeldBeforeShowsAtOnce) {
  say("Emergency exit used");
  ToastOverlay* overlay = makeOverlay();
  ASSERT_EQ(overlay->shown().size(), 1u);
  // Full opacity without any time passing: a toast set before the overlay existed does not fade
  // in.
  EXPECT_EQ(overlay->shown()[0].opacity, 1);
  at(1);
  delete overlay;
  EXPECT_EQ(held(), std::nullopt);
  EXPECT_EQ(nilWrites, 1);

  // A later overlay times its own toast from when it first showed it.
  say("Focus ended");
  // The toast is set at 1 but first shown at 2, so it is due at 5 and not at 4; the checks at 4.9
  // and 5 close in on that moment.
  at(2);
  overlay = makeOverlay();
  at(4.9);
  EXPECT_NE(held(), std::nullopt);
  at(5);
  EXPECT_EQ(held(), std::nullopt);
  delete overlay;
  // One write from the first deletion and one from the timer. Deleting the second overlay after
  // its toast has gone adds none.
  EXPECT_EQ(nilWrites, 2);
}

TEST_F(ToastOverlayTest, ThePointerReachesTheSectionEverywhereButOnTheToast) {
  auto* section = new QPushButton(QStringLiteral("Section"), window.get());
  section->setGeometry(0, 0, 600, 400);
  section->show();
  ToastOverlay* overlay = makeOverlay();
  const QPoint belowTheToast(300, 200);
  const QPoint toastMiddle(300, static_cast<int>(ToastOverlay::topPadding) + 12);
  // The overlay was made after the section and covers the whole window, yet with no toast the hit
  // test goes through it.
  EXPECT_EQ(window->childAt(toastMiddle), section);

  say("Block saved");
  // The arrival takes 0.3 seconds, so the offset is back at 0 and the toast rests exactly at the
  // top padding.
  at(0.3);
  QApplication::processEvents();
  auto* toast = ts::descendant<design::Toast>(*overlay);
  ASSERT_NE(toast, nullptr);
  const QPoint middle = toast->mapTo(window.get(), QPoint(toast->width() / 2, toast->height() / 2));
  EXPECT_EQ(toast->mapTo(overlay, QPoint(0, 0)).y(), static_cast<int>(ToastOverlay::topPadding));
  EXPECT_NEAR(middle.x(), 300, 1);
  // The hit may land on the toast, on something inside it or on the overlay itself; what counts is
  // that the section does not get it.
  EXPECT_TRUE(overlay->isAncestorOf(window->childAt(middle)) || window->childAt(middle) == overlay);
  EXPECT_EQ(window->childAt(belowTheToast), section);

  model->toast.set(std::nullopt);
  at(1);
  // The same point again, after the fade has ended: the place the toast covered belongs to the
  // section once more.
  EXPECT_EQ(window->childAt(middle), section);
}

}  // namespace VOSSA_FILE
}  // namespace
