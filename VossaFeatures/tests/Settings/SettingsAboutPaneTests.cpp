// The About settings pane on an app model: the update rows with no control, an unavailable one and
// FakeUpdates, the switch showing the control's own setting each time the tab is shown, the reset
// row under the settings lock (its line going when the lock ends), the confirmation's Cancel and
// Reset (refused by the model when a lock began meanwhile), the header's icon and version, and the
// links. Pictures in both appearances, and in German at a 1.4 text scale, go to
// review/settings-about-*.png.
#include "Settings/PanePictures.h"
#include "Settings/SettingsKit.h"

#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/RecordingAlertPresenter.h>
#include <VossaFeatures/Settings/FakeUpdates.h>
#include <VossaFeatures/Settings/SettingsAboutPane.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>

#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Settings.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::modeltest::RecordingRouter;
using settingstest::daily;
using settingstest::SettingsKit;
using settingstest::testBlock;
namespace S = copy::Copy::Settings;

// The pane in a shown window over a kit's model, asking through a recording presenter.
struct AboutPane {
  // The pane is made without a parent and taken over by the window through the layout. A control
  // passed as updates is not owned, so the caller declares it before this object. The fixed
  // version and build make the header text predictable.
  explicit AboutPane(const std::vector<domain::Block>& blocks = {}, UpdatesControl* updates = nullptr)
      : kit(blocks) {
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    pane = new SettingsAboutPane(*kit.model, router, updates, AppVersion("2.5", "7b"), &alerts);
    column->addWidget(pane);
    window->show();
    // Handles the show events before a test reads the pane.
    QApplication::processEvents();
  }

  QAbstractButton* automaticToggle() const {
    // The cast gives null if the form widget is not a button, and the tests use the result without
    // checking, so the switch has to stay a QAbstractButton.
    return dynamic_cast<QAbstractButton*>(pane->automaticSwitch()->formWidget());
  }
  std::optional<std::string> subtitle(design::SettingsRow* row) const {
    // Turns the row's optional subtitle into a standard string, keeping "no subtitle" distinct
    // from an empty one.
    return row->value().subtitle ? std::optional(row->value().subtitle->toStdString()) : std::nullopt;
  }

  SettingsKit kit;
  RecordingRouter router;
  RecordingAlertPresenter alerts;
  // Declared after the kit, router and presenter, so the window and the pane inside it are
  // destroyed before the things the pane refers to.
  std::unique_ptr<QWidget> window;
  SettingsAboutPane* pane = nullptr;
};

// Runs the same steps over four kinds of update control. Each fake serves a single case, so a
// setting switched off in one case does not carry over to another.
TEST(SettingsAboutPane, UpdatesWithoutAControlOrWithOne) {
  FakeUpdates unavailable(false, std::nullopt);
  FakeUpdates cannotCheck(true, std::nullopt);
  cannotCheck.setCanCheck(false);
  FakeUpdates ready(true, std::nullopt);
  const struct {
    const char* what;
    FakeUpdates* updates;
    bool switchWorks;
    bool checkNow;
    std::string line;
    std::optional<std::string> detail;
  } cases[] = {
      {"no control", nullptr, false, false, "Updates are off in development builds", S::updatesOffDetail()},
      {"a control without updates", &unavailable, false, false, S::updatesOff(), S::updatesOffDetail()},
      {"a control that cannot check now", &cannotCheck, true, false, "Not checked yet", std::nullopt},
      {"a control that can check", &ready, true, true, "Not checked yet", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AboutPane p({}, c.updates);
    EXPECT_TRUE(p.automaticToggle()->isChecked()) << "shows on";
    // Asks about the state relative to the window, so a disabled row or group around the switch
    // counts as well.
    EXPECT_EQ(p.automaticToggle()->isEnabledTo(p.window.get()), c.switchWorks);
    EXPECT_EQ(p.pane->checkNowButton()->isEnabled(), c.checkNow);
    EXPECT_EQ(p.pane->updateRow()->value().label.toStdString(), c.line);
    EXPECT_EQ(p.subtitle(p.pane->updateRow()), c.detail);
    EXPECT_FALSE(p.pane->updateRow()->value().subtitleIsNotice);

    p.automaticToggle()->click();
    // The switch starts on. Where it works the click turns it off, so false is expected, and where
    // it is disabled the click does nothing and it stays on.
    EXPECT_EQ(p.automaticToggle()->isChecked(), !c.switchWorks);
    if (c.updates) {
      EXPECT_EQ(c.updates->automaticallyChecks(), !c.switchWorks) << "written to the control";
    }
    // The check button is a wrapper whose inner button takes the click, so the click is sent to
    // that child.
    auto* checkNow = p.pane->checkNowButton()->findChild<QAbstractButton*>();
    ASSERT_NE(checkNow, nullptr);
    checkNow->click();
    QApplication::processEvents();  // the button acts after its own handling
    if (c.updates) {
      // A control that cannot check now must stay at zero checks even though its switch works.
      EXPECT_EQ(c.updates->checks(), c.checkNow ? 1 : 0);
    }
  }
}

// The control can change without telling the pane, so the pane reads it again when it is shown. In
// between, the switch keeps its old position.
TEST(SettingsAboutPane, TheSwitchShowsTheControlsOwnSettingEachTimeTheTabIsShown) {
  FakeUpdates updates(true, std::nullopt);
  updates.setAutomaticallyChecks(false);
  AboutPane p({}, &updates);
  EXPECT_FALSE(p.automaticToggle()->isChecked());
  updates.setAutomaticallyChecks(true);
  EXPECT_FALSE(p.automaticToggle()->isChecked()) << "until the tab is shown again";
  // Hiding and showing the pane stands in for leaving the tab and coming back to it.
  p.pane->hide();
  p.pane->show();
  EXPECT_TRUE(p.automaticToggle()->isChecked());
  EXPECT_TRUE(p.pane->automatic());
}

TEST(SettingsAboutPane, AFirmLockHoldsTheResetUntilItEndsWithoutReopening) {
  // Friday 16:00 in Berlin; the Block ends at 16:01.
  AboutPane p({testBlock({.name = "Study", .websites = {"a.example"}, .schedule = daily({15, 0}, {16, 1}), .mode = domain::Mode::firm})});
  EXPECT_EQ(p.subtitle(p.pane->resetRow()), "Study runs until 16:01. Reset waits until then.");
  EXPECT_FALSE(p.pane->resetRow()->value().subtitleIsNotice);
  EXPECT_FALSE(p.pane->resetButton()->isEnabled());
  // Called directly, past the disabled button, to show that the pane refuses the question itself
  // while the lock holds.
  p.pane->askToReset();
  EXPECT_TRUE(p.alerts.requests().empty());

  // Moves the clock past 16:01, when the Block ends. The row has to clear its line and enable the
  // button while the pane stays open.
  p.kit.kit.exec.advance(90);
  EXPECT_EQ(p.subtitle(p.pane->resetRow()), std::nullopt);
  EXPECT_TRUE(p.pane->resetButton()->isEnabled());
}

TEST(SettingsAboutPane, CancelErasesNothingAndResetErasesAndAsksForTheFirstRun) {
  // The Block runs from 9:00 to 10:00 and the kit's clock stands at 16:00, so no lock is in the
  // way and there is still something to erase.
  AboutPane p({testBlock({.name = "Study", .websites = {"a.example"}, .schedule = daily({9, 0}, {10, 0})})});
  ASSERT_EQ(p.kit.model->blocks->size(), 1u);
  auto* reset = p.pane->resetButton()->findChild<QAbstractButton*>();
  ASSERT_NE(reset, nullptr);

  reset->click();
  // The button acts after its own click handling, so the question appears only once events have
  // run.
  QApplication::processEvents();
  ASSERT_EQ(p.alerts.requests().size(), 1u);
  EXPECT_EQ(p.alerts.alerts().front(),
            (Alert{S::resetAlertTitle(), S::resetAlertBody(), S::resetConfirm(), S::cancel()}));
  ASSERT_NE(p.alerts.requests().front().window, nullptr);
  // The request names a widget inside the pane's window, which ties the question to the window it
  // was asked from.
  EXPECT_EQ(p.alerts.requests().front().window->window(), p.window.get());
  EXPECT_TRUE(p.pane->confirmingReset());
  p.pane->askToReset();
  EXPECT_EQ(p.alerts.requests().size(), 1u) << "one confirmation at a time";

  // Taken right before the answer, so a save caused by Cancel shows as a difference, whatever was
  // saved earlier.
  const int saves = p.kit.kit.store->saves("settings");
  p.alerts.answerNext(AlertAnswer::cancel);
  EXPECT_FALSE(p.pane->confirmingReset());
  EXPECT_EQ(p.kit.model->blocks->size(), 1u);
  // The model and the store are checked separately, because erasing only one of them would go
  // unnoticed by looking at the other.
  EXPECT_EQ(p.kit.kit.store->loadBlocks().size(), 1u);
  EXPECT_EQ(p.kit.kit.store->saves("settings"), saves);
  EXPECT_TRUE(p.router.opened.empty());

  // Asking again has to work after a Cancel, so the pane must have dropped its mark of an open
  // question.
  reset->click();
  QApplication::processEvents();
  p.alerts.answerNext(AlertAnswer::confirm);
  EXPECT_TRUE(p.kit.model->blocks->empty());
  EXPECT_TRUE(p.kit.kit.store->loadBlocks().empty());
  // Exactly one window is opened, and it is the first run.
  EXPECT_EQ(p.router.opened, std::vector<appcore::Router::Window>{appcore::Router::Window::firstRun()});
  EXPECT_FALSE(p.pane->confirmingReset());
}

// The lock is checked when the question is asked and again when it is answered. At 16:00 nothing
// is locked, so the question opens; by the time it is confirmed the firm Block is running and the
// model keeps its data.
TEST(SettingsAboutPane, AResetTheModelRefusesKeepsEverythingAndTheRowSaysWhy) {
  // A firm Block starts at 16:01 while the confirmation is open.
  AboutPane p({testBlock({.name = "Study", .websites = {"a.example"}, .schedule = daily({16, 1}, {18, 0}), .mode = domain::Mode::firm})});
  p.pane->askToReset();
  ASSERT_EQ(p.alerts.requests().size(), 1u);
  // Moves the clock past the Block's start at 16:01 while the question is still open.
  p.kit.kit.exec.advance(90);
  p.alerts.answerNext(AlertAnswer::confirm);
  EXPECT_EQ(p.kit.model->blocks->size(), 1u);
  EXPECT_EQ(p.kit.kit.store->loadBlocks().size(), 1u);
  EXPECT_TRUE(p.router.opened.empty());
  // The reason appears in the reset row, with the Block's end at 18:00 as the time to wait for.
  EXPECT_EQ(p.subtitle(p.pane->resetRow()), "Study runs until 18:00. Reset waits until then.");
  EXPECT_FALSE(p.pane->resetButton()->isEnabled());
}

TEST(SettingsAboutPane, TheHeaderShowsTheVersionAndTheIconTheControlsAskFor) {
  AboutPane p;
  EXPECT_EQ(p.pane->versionLine()->text().toStdString(), "Version 2.5 (7b) \u00b7 Debian 12 and later");
  EXPECT_EQ(p.pane->icon()->size(), QSize(84, 84));
  EXPECT_FALSE(p.pane->icon()->showsApplicationIcon()) << "the program has no icon of its own";

  QPixmap own(64, 64);
  own.fill(Qt::red);
  // The window icon belongs to the whole application, and the pane has to pick up the change while
  // it is already showing.
  QGuiApplication::setWindowIcon(QIcon(own));
  EXPECT_TRUE(p.pane->icon()->showsApplicationIcon());
  design::setVossaRendersNativeControls(p.window.get(), false);
  EXPECT_FALSE(p.pane->icon()->showsApplicationIcon()) << "custom controls draw the MiniAppIcon";
  // Clears the icon again, since it would otherwise remain for the tests that run later in the
  // same process.
  QGuiApplication::setWindowIcon(QIcon());

  // The links hand the web site's pages to the desktop.
  const std::vector<appcore::FakeSystemSetup::Call> before = p.kit.kit.setup->calls;
  // The kit's setup may already have recorded calls, so the links are compared against a copy of
  // the list taken before the clicks.
  p.pane->phoneLink()->click();
  p.pane->helpLink()->click();
  std::vector<appcore::FakeSystemSetup::Call> expected = before;
  expected.push_back(appcore::FakeSystemSetup::Call::openURL("https://vossa.example/"));
  expected.push_back(appcore::FakeSystemSetup::Call::openURL("https://vossa.example/faq"));
  EXPECT_EQ(p.kit.kit.setup->calls, expected);
  EXPECT_EQ(&SettingsAboutPane::helpAddress(), &SettingsAboutPane::helpAddress()) << "made once";
}

TEST(SettingsAboutPane, TheTabShowsThePaneWithTheProgramsVersion) {
  SettingsKit kit;
  RecordingRouter router;
  FakeUpdates updates(true, std::nullopt);
  // Goes through the tab's own view instead of building the pane directly, which tests that the
  // tab passes the update control and the version on.
  SettingsPaneView view(appcore::Router::SettingsPane::about, *kit.model, router, &updates);
  auto* pane = dynamic_cast<SettingsAboutPane*>(view.content()->paneView());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->objectName(), QStringLiteral("settings.about"));
  // Made without arguments, as the program's own version, and compared through the same text
  // function, so the check holds when the version changes.
  const AppVersion own;
  EXPECT_EQ(pane->versionLine()->text().toStdString(), S::version(own.version, own.build));
  EXPECT_TRUE(pane->checkNowButton()->isEnabled()) << "the tab's update control";
}

// The pane under a firm lock, with no update control.
void picture(bool dark, double scale, const char* file) {
  // The firm Block from 15:00 to 20:25 covers the kit's 16:00, so the picture shows the reset row
  // with its waiting line and a disabled button.
  SettingsKit kit({testBlock({.name = "Study", .websites = {"a.example"}, .schedule = daily({15, 0}, {20, 25}), .mode = domain::Mode::firm})});
  RecordingRouter router;
  settingstest::reviewPane(appcore::Router::SettingsPane::about, *kit.model, router, dark, scale, file);
}

TEST(SettingsAboutPane, Pictures) {
  picture(false, 1.0, "settings-about-light.png");
  picture(true, 1.0, "settings-about-dark.png");
  // The German picture is a disabled test started by this pattern. Its suite name has to stay as
  // written here, or the pattern matches nothing.
  EXPECT_TRUE(testsupport::passInLanguage("de", "SettingsAboutPaneInGerman.*"));
}

// Run under VOSSA_LANGUAGE=de (above).
TEST(SettingsAboutPaneInGerman, DISABLED_Pictures) { picture(false, 1.4, "settings-about-de.png"); }

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
