// The General settings pane on an app model: the hot keys' refusals and the keys kept, recording
// suspending the global hot keys (and a hidden tab resuming them once), the login item's approval
// notice and button, the panel switch's line, and the General tab showing the pane. Pictures in
// both appearances, and in German at a 1.4 text scale, go to review/settings-general-*.png.
#include "Settings/PanePictures.h"
#include "Settings/SettingsKit.h"

#include <VossaFeatures/Settings/SettingsGeneralPane.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>

#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Settings.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using blocking::GlobalHotKeys;
using blocking::HotKey;
using design::testing_support::pressKey;
using settingstest::SettingsKit;
using Shortcut = SettingsState::Shortcut;

class RecordingBeeper final : public Beeper {
 public:
  void beep() override { ++beeps; }
  int beeps = 0;
};

// The pane in a shown, active window, with the shell's suspend callback writing down each call.
struct GeneralPaneWindow {
  GeneralPaneWindow() {
    router.setShortcutsSuspended = [this](bool suspended) { suspensions.push_back(suspended); };
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    pane = new SettingsGeneralPane(*kit.model, router, std::nullopt, beeper);
    column->addWidget(pane);
    window->resize(600, 500);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }

  std::optional<QString> subtitle(design::SettingsRow* row) const { return row->value().subtitle; }
  // Starts recording the shortcut as a click would, and lets the capture take the focus.
  ShortcutCapture* startRecording(Shortcut shortcut) {
    pane->recorder(shortcut)->askToRecord();
    kit.kit.exec.runUntilIdle();
    return pane->recorder(shortcut)->capture();
  }

  SettingsKit kit;
  appcore::modeltest::RecordingRouter router;
  RecordingBeeper beeper;
  std::vector<bool> suspensions;
  std::unique_ptr<QWidget> window;
  SettingsGeneralPane* pane = nullptr;
};

TEST(SettingsGeneralPane, TheOtherShortcutsKeyIsRefusedAndBothKeysStayUntilAnotherKey) {
  GeneralPaneWindow w;
  const HotKey k(40, HotKey::commandKey | HotKey::optionKey | HotKey::controlKey);

  w.pane->shortcutChanged(Shortcut::focus, HotKey::breatheNow());
  EXPECT_EQ(w.subtitle(w.pane->shortcutRow(Shortcut::focus)),
            QString::fromStdString(copy::Copy::Settings::takenByApp("Ctrl+Alt+Super+B")));
  EXPECT_TRUE(w.pane->shortcutRow(Shortcut::focus)->value().subtitleIsNotice);
  EXPECT_EQ(w.subtitle(w.pane->shortcutRow(Shortcut::breathe)), std::nullopt);
  EXPECT_EQ(w.kit.model->settings->focusShortcut, HotKey::focusNow());
  EXPECT_EQ(w.kit.model->settings->breatheShortcut, HotKey::breatheNow());
  EXPECT_EQ(w.pane->recorder(Shortcut::focus)->value().hotKey, HotKey::focusNow());

  w.pane->shortcutChanged(Shortcut::focus, k);
  EXPECT_EQ(w.subtitle(w.pane->shortcutRow(Shortcut::focus)), std::nullopt);
  EXPECT_EQ(w.kit.model->settings->focusShortcut, k);
  EXPECT_EQ(w.pane->recorder(Shortcut::focus)->value().hotKey, k);
  EXPECT_TRUE(w.pane->refusals().empty());

  // Clearing always succeeds, and a cleared shortcut shows no registration refusal.
  AppModelTestAccess::assign(w.kit.model->shortcutRegistrations,
                             appcore::ShortcutRegistrations{GlobalHotKeys::Registration::failed(-50), std::nullopt});
  w.pane->shortcutChanged(Shortcut::breathe, std::nullopt);
  EXPECT_EQ(w.kit.model->settings->breatheShortcut, std::nullopt);
  EXPECT_EQ(w.subtitle(w.pane->shortcutRow(Shortcut::breathe)), std::nullopt);
  EXPECT_FALSE(w.pane->recorder(Shortcut::breathe)->value().isTaken);
}

TEST(SettingsGeneralPane, ARegistrationTheSystemRefusedShowsUnderItsRowAndMarksTheRecorder) {
  GeneralPaneWindow w;
  AppModelTestAccess::assign(w.kit.model->shortcutRegistrations,
                             appcore::ShortcutRegistrations{GlobalHotKeys::Registration::registered(),
                                                            GlobalHotKeys::Registration::failed(-9868)});
  EXPECT_EQ(w.subtitle(w.pane->shortcutRow(Shortcut::focus)),
            QStringLiteral("Ctrl+Alt+Super+F couldn\u2019t be set up. Choose another."));
  EXPECT_TRUE(w.pane->recorder(Shortcut::focus)->value().isTaken);
  EXPECT_EQ(w.subtitle(w.pane->shortcutRow(Shortcut::breathe)), std::nullopt);
  EXPECT_FALSE(w.pane->recorder(Shortcut::breathe)->value().isTaken);
}

TEST(SettingsGeneralPane, RecordingSuspendsTheHotKeysAndAHiddenTabResumesThemOnce) {
  GeneralPaneWindow w;

  // A click on the breathe field starts recording; a key typed into it is stored, and the hot keys
  // are suspended from the start to the stop.
  ShortcutRecorder* breathe = w.pane->recorder(Shortcut::breathe);
  design::testing_support::clickInWindow(*w.window, breathe->mapTo(w.window.get(), breathe->rect().center()));
  w.kit.kit.exec.runUntilIdle();
  ShortcutCapture* capture = breathe->capture();
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(w.pane->recording(), Shortcut::breathe);
  EXPECT_EQ(w.suspensions, std::vector<bool>{true});
  ASSERT_EQ(QApplication::focusWidget(), capture);
  pressKey(*w.window, Qt::Key_K, QString(), Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  EXPECT_EQ(w.suspensions, (std::vector<bool>{true, false}));
  EXPECT_EQ(w.pane->recording(), std::nullopt);
  EXPECT_EQ(w.kit.model->settings->breatheShortcut, HotKey(40, 6400));
  EXPECT_EQ(w.pane->recorder(Shortcut::breathe)->capture(), nullptr);
  EXPECT_EQ(w.beeper.beeps, 0);

  // Hiding the tab while the focus field records resumes once.
  w.suspensions.clear();
  ASSERT_NE(w.startRecording(Shortcut::focus), nullptr);
  w.window->hide();
  QApplication::processEvents();
  EXPECT_EQ(w.suspensions, (std::vector<bool>{true, false}));
  EXPECT_EQ(w.pane->recording(), std::nullopt);

  // Hiding it idle calls nothing.
  w.suspensions.clear();
  w.window->show();
  QApplication::processEvents();
  w.window->hide();
  QApplication::processEvents();
  EXPECT_TRUE(w.suspensions.empty());
}

TEST(SettingsGeneralPane, LoginItemApprovalAndThePanelSwitchLine) {
  GeneralPaneWindow w;
  namespace S = copy::Copy::Settings;
  EXPECT_EQ(w.subtitle(w.pane->loginRow()), QString::fromStdString(S::openAtLoginDetail()));
  EXPECT_FALSE(w.pane->loginRow()->value().subtitleIsNotice);
  EXPECT_FALSE(w.pane->openLoginItemsButton()->isVisible());
  EXPECT_EQ(w.subtitle(w.pane->menuBarRow()), std::nullopt);

  blocking::BlockingHealth health = *w.kit.model->health;
  health.loginItem = blocking::LoginItemState::requiresApproval;
  AppModelTestAccess::assign(w.kit.model->health, health);
  EXPECT_EQ(w.subtitle(w.pane->loginRow()), QString::fromStdString(S::loginNeedsApproval()));
  EXPECT_TRUE(w.pane->loginRow()->value().subtitleIsNotice);
  ASSERT_TRUE(w.pane->openLoginItemsButton()->isVisible());

  // The button opens the desktop's startup apps.
  const auto before = w.kit.kit.setup->calls.size();
  auto* button = w.pane->openLoginItemsButton()->findChild<QAbstractButton*>();
  ASSERT_NE(button, nullptr);
  button->click();
  QApplication::processEvents();  // the button acts after its own handling
  ASSERT_EQ(w.kit.kit.setup->calls.size(), before + 1);
  EXPECT_EQ(w.kit.kit.setup->calls.back(), appcore::FakeSystemSetup::Call::open(appcore::SystemSettingsPane::loginItems));

  w.kit.model->update([](appcore::MacSettings& s) { s.showInMenuBar = false; });
  EXPECT_EQ(w.subtitle(w.pane->menuBarRow()), QString::fromStdString(S::showInMenuBarOff()));
  w.kit.model->update([](appcore::MacSettings& s) { s.showInMenuBar = true; });
  EXPECT_EQ(w.subtitle(w.pane->menuBarRow()), std::nullopt);
}

TEST(SettingsGeneralPane, TheGeneralTabShowsThePaneAndClicksReachIt) {
  SettingsKit kit;
  appcore::modeltest::RecordingRouter router;
  SettingsPaneView view(appcore::Router::SettingsPane::general, *kit.model, router);
  auto* pane = dynamic_cast<SettingsGeneralPane*>(view.content()->paneView());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->objectName(), QStringLiteral("settings.general"));

  // The window's background takes no clicks, and neither did the controls it held.
  view.show();
  view.activateWindow();
  QApplication::setActiveWindow(&view);
  QApplication::processEvents();
  ShortcutRecorder* breathe = pane->recorder(Shortcut::breathe);
  design::testing_support::clickInWindow(view, breathe->mapTo(&view, breathe->rect().center()));
  EXPECT_EQ(pane->recording(), Shortcut::breathe);
}

// The pane with the login item waiting for approval and the focus key taken by the desktop.
void picture(bool dark, double scale, const char* file) {
  SettingsKit kit;
  appcore::modeltest::RecordingRouter router;
  blocking::BlockingHealth health = *kit.model->health;
  health.loginItem = blocking::LoginItemState::requiresApproval;
  AppModelTestAccess::assign(kit.model->health, health);
  AppModelTestAccess::assign(kit.model->shortcutRegistrations,
                             appcore::ShortcutRegistrations{GlobalHotKeys::Registration::registered(),
                                                            GlobalHotKeys::Registration::takenBySystem()});
  settingstest::reviewPane(appcore::Router::SettingsPane::general, *kit.model, router, dark, scale, file);
}

TEST(SettingsGeneralPane, Pictures) {
  picture(false, 1.0, "settings-general-light.png");
  picture(true, 1.0, "settings-general-dark.png");
  EXPECT_TRUE(testsupport::passInLanguage("de", "SettingsGeneralPaneInGerman.*"));
}

// Run under VOSSA_LANGUAGE=de (above).
TEST(SettingsGeneralPaneInGerman, DISABLED_Pictures) { picture(false, 1.4, "settings-general-de.png"); }

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
