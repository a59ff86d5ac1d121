// The settings pane frame: the version record, the status refresh when a tab is shown and when the
// application becomes active, the frame's size and text size, and the panes' building blocks.
// Pictures of a sample pane in both appearances go to review/settings-pane-light.png and -dark.png.
#include "Settings/SettingsKit.h"

#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <ComponentTesting.h>

#include <VossaAppCore/Notifier.h>
#include <VossaBlocking/BlockingService.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Settings.h>

#include <Foundation/InfoDictionary.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using design::testing_support::DesignTest;
using Pane = appcore::Router::SettingsPane;

// A key counts when its value is a JSON string. The numbers 2.5 and 7 give "1.0" and "1", the same
// as missing keys, while "7b" is taken as it stands, so a build need not be a number.
TEST(AppVersion, ReadsStringsAndFallsBackOnAnythingElse) {
  // The path is a macro set by the build. The last row pins that file's strings to 1.0 and 1, so
  // raising the version there means changing the row as well.
  std::ifstream file(VOSSA_APP_INFO);
  std::stringstream buildsOwn;
  buildsOwn << file.rdbuf();
  const struct {
    const char* what;
    std::string json;
    AppVersion version;
  } cases[] = {
      {"no keys", R"({"CFBundleName": "Vossa"})", {"1.0", "1"}},
      {"numbers", R"({"CFBundleShortVersionString": 2.5, "CFBundleVersion": 7})", {"1.0", "1"}},
      {"strings", R"({"CFBundleShortVersionString": "2.5", "CFBundleVersion": "7b"})", {"2.5", "7b"}},
      {"the build's own", buildsOwn.str(), {"1.0", "1"}},
  };
  for (const auto& c : cases) {
    const std::optional<InfoDictionary> info = InfoDictionary::parse(c.json);
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(info) << c.what;
    EXPECT_EQ(AppVersion(*info), c.version) << c.what;
  }
  // A dictionary that never went through parse() takes the same fallback as one without the keys.
  EXPECT_EQ(AppVersion(InfoDictionary()), AppVersion("1.0", "1"));
}

// Services that write each call of the status refresh into one log.
class LoggingBlockingService final : public blocking::BlockingService {
 public:
  explicit LoggingBlockingService(std::vector<std::string>& log) : log_(log) {}
  void start() override {}
  void stop() override {}
  void refresh() override {}
  void finish(const blocking::Reach&, const blocking::PauseOutcome&) override {}
  // The one call of this service that the log records. The other overrides are empty, so whatever
  // else the model asks of blocking leaves no trace in the order being checked.
  void recheckHealth() override { log_.push_back("recheckHealth"); }

 private:
  std::vector<std::string>& log_;
};

class LoggingNotifier final : public appcore::Notifier {
 public:
  explicit LoggingNotifier(std::vector<std::string>& log) : log_(log) {}
  // The answer is given inside the call, before it returns, so no event loop turn is needed
  // between a refresh and the check of the log.
  void permission(std::function<void(appcore::NotificationPermission)> answer) override {
    log_.push_back("recheckNotifications");
    answer(appcore::NotificationPermission::allowed);
  }
  void requestPermission(std::function<void(bool)> answer) override { answer(true); }
  void schedule(const appcore::VossaNotification&) override {}
  void cancel(const std::vector<std::string>&) override {}

 private:
  std::vector<std::string>& log_;
};

// The four steps are seen in two ways. The health and notification checks are calls on the logging
// services; the helper check and the look at the login items are noticed through model fields. The
// second kind leaves an entry when the field changes, so prime() has to run before each refresh
// that is to be checked.
struct RefreshFixture : DesignTest {
  void SetUp() override {
    DesignTest::SetUp();
    kit = std::make_unique<settingstest::SettingsKit>(std::vector<domain::Block>{}, [this](appcore::AppEnvironment& env) {
      env.blocking = std::make_shared<LoggingBlockingService>(log);
      env.notifier = std::make_shared<LoggingNotifier>(log);
    });
    // The helper check and the look at the login items show through the fields they set.
    helperSeen = kit->model->helper.changed().connect([this](const appcore::HelperState&) { log.push_back("checkHelper"); });
    loginItemsSeen = kit->model->switchedOff.changed().connect(
        [this](const std::optional<appcore::SwitchedOffNotice>& notice) {
          // Just the clearing of the notice is logged. prime() puts a notice into the same field,
          // and that assignment must not pass for a step of the refresh.
          if (!notice) log.push_back("lookAtLoginItems");
        });
  }

  // Sets up what each step changes, and forgets the log.
  void prime() {
    // The setup is made to report the opposite of what the model holds. If the model says enabled,
    // the setup now says notRegistered, so the next helper check has a difference to write into
    // the field.
    const bool helperOn = *kit->model->helper == appcore::HelperState::enabled;
    kit->kit.setup->setHelperState(helperOn ? appcore::HelperState::notRegistered : appcore::HelperState::enabled);
    // Gives the look at the login items a notice to clear, which is the event its listener logs.
    AppModelTestAccess::assign(kit->model->switchedOff, appcore::SwitchedOffNotice::whileClosed);
    // Comes last, so that entries caused by the preparation itself are dropped.
    log.clear();
  }

  // Emits Qt's signal by hand. Whatever is connected to it runs at once, while the state Qt itself
  // keeps for the application stays as it was.
  static void activate(Qt::ApplicationState state) { Q_EMIT qGuiApp->applicationStateChanged(state); }

  // Declared before the kit and so destroyed after it: the logging services hold references to
  // this vector.
  std::vector<std::string> log;
  std::unique_ptr<settingstest::SettingsKit> kit;
  appcore::modeltest::RecordingRouter router;
  // Kept as members so that the listeners last for the whole test. They stand after the kit, so
  // they are destroyed before the model they listen to.
  Connection helperSeen, loginItemsSeen;
  const std::vector<std::string> fourSteps{"recheckHealth", "checkHelper", "lookAtLoginItems", "recheckNotifications"};
};

TEST_F(RefreshFixture, TheStatusRefreshRunsInOrderOnShowAndOnActivationOnlyWhileShown) {
  auto window = design::testing_support::host();
  prime();
  // Building the view must not refresh anything: the log was emptied by prime() and is read again
  // before the view has a parent or is shown.
  auto* view = new SettingsPaneView(Pane::browsers, *kit->model, router);
  EXPECT_TRUE(log.empty()) << "nothing before the tab is shown";

  auto* layout = new QVBoxLayout(window.get());
  // Hands the view to the window, which deletes it. The window is local to the test, so the view
  // is gone before the fixture's model and router are.
  layout->addWidget(view);
  view->show();
  // Read straight after show(), without processing events, so all four steps have to finish inside
  // that call.
  EXPECT_EQ(log, fourSteps) << "shown";

  prime();
  activate(Qt::ApplicationActive);
  EXPECT_EQ(log, fourSteps) << "the application became active";
  prime();
  activate(Qt::ApplicationInactive);
  EXPECT_TRUE(log.empty()) << "resigning active refreshes nothing";

  // Another tab selected: hidden, it refreshes nothing; shown again, it refreshes.
  view->hide();
  // Primed after hiding, so an unwanted refresh on activation would have changes to make and would
  // show up in the log.
  prime();
  activate(Qt::ApplicationActive);
  EXPECT_TRUE(log.empty());
  view->show();
  EXPECT_EQ(log, fourSteps) << "shown again";
}

TEST_F(RefreshFixture, TheFrameIs600WideAsTallAsItsContentWithTheUsersTextSize) {
  kit->model->update([](appcore::MacSettings& s) { s.textSizeOffset = 5; });
  SettingsPaneView view(Pane::browsers, *kit->model, router);
  SettingsPaneContent* content = view.content();
  // An offset of 5 arrives in the content's environment as step 2, and 9 as step 4. The second
  // update comes after the view was built, so the view has to follow the settings while it lives.
  EXPECT_EQ(design::environment(content).vossaBiggerText, design::BiggerText(2));
  kit->model->update([](appcore::MacSettings& s) { s.textSizeOffset = 9; });
  EXPECT_EQ(design::environment(content).vossaBiggerText, design::BiggerText(4));

  ASSERT_NE(content->paneView(), nullptr);
  EXPECT_EQ(content->paneView()->objectName(), "settings.browsers");
  // The pane at the column's width: 600 less the padding at both sides.
  QWidget* pane = content->paneView();
  // The width left for the pane is 600 - 48 = 552. A pane with wrapping text has a height that
  // depends on this width, so its plain size hint would be the wrong measure.
  const int paneHeight = pane->hasHeightForWidth() ? pane->heightForWidth(600 - 2 * 24) : pane->sizeHint().height();
  // Top padding 16 and bottom padding 24 make the frame 40 taller than the pane. They are written
  // as numbers, so changing the paddings in SettingsPaneContent fails here.
  EXPECT_EQ(content->sizeHint(), QSize(600, 16 + paneHeight + 24));
  EXPECT_EQ(view.sizeHint(), QSize(600, 16 + paneHeight + 24));
  // Taller content makes a taller frame.
  content->paneView()->setMinimumHeight(paneHeight + 100);
  EXPECT_EQ(content->sizeHint(), QSize(600, 16 + paneHeight + 100 + 24));
}

TEST_F(RefreshFixture, ASwitchShowsOnlyWhatThePaneGivesIt) {
  std::vector<bool> asked;
  SettingsSwitch toggle(SettingsSwitch::Value{"Open at login", false, [&](bool on) { asked.push_back(on); }});
  auto* button = qobject_cast<QAbstractButton*>(toggle.formWidget());
  ASSERT_NE(button, nullptr);
  // The click passes true to the closure, which just notes it. Since nobody calls set(), both the
  // button and the value have to stay off.
  button->click();
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_FALSE(button->isChecked()) << "the flip is not shown by itself";
  EXPECT_FALSE(toggle.value().isOn);

  toggle.set({"Open at login", true, [&](bool on) { asked.push_back(on); }});
  EXPECT_TRUE(button->isChecked());
  // The same rule from the other side: the click asks for false, and the button stays on until a
  // new value is set.
  button->click();
  EXPECT_EQ(asked, (std::vector<bool>{true, false}));
  EXPECT_TRUE(button->isChecked());

  int followed = 0;
  SettingsLink link(SettingsLink::Value{"Open Settings", [&] { ++followed; }});
  link.click();
  EXPECT_EQ(followed, 1);
  EXPECT_EQ(link.style().role, design::MacTypeRole::callout);
  EXPECT_EQ(link.style().keycap, std::nullopt);
}

// A pane as the later panes build it: a lock banner over a section of rows.
QWidget* samplePane() {
  // Returned without a parent, so the caller has to put it into a layout or delete it.
  auto* pane = new QWidget;
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(SettingsPaneContent::spacing);
  column->addWidget(new SettingsLockBanner(
      {"lock", "Evening is Firm until 22:10. These settings are locked until then.", std::nullopt}));
  auto* menuBar = new design::SettingsRow({"Show in the panel", std::nullopt, false},
                                          new SettingsSwitch({"Show in the panel", true, nullptr}));
  auto* login = new design::SettingsRow({"Open at login", "Vossa has to be running to block.", false},
                                        new SettingsSwitch({"Open at login", false, nullptr}));
  auto* look = new design::SettingsRow({"Appearance", std::nullopt, false},
                                       new SettingsLink({"Open Settings", nullptr}));
  column->addWidget(new design::SettingsSection({QStringLiteral("Vossa")}, {menuBar, login, look}));
  return pane;
}

TEST_F(RefreshFixture, PicturesOfASamplePane) {
  // QImage::save() does not create folders, so the folder is made first. The path is relative to
  // the directory the test runs in.
  QDir().mkpath("review");
  for (const bool dark : {false, true}) {
    auto window = design::testing_support::host(dark);
    auto* frame = new design::VossaBackground(design::Palette::bg, window.get());
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(SettingsPaneContent::sidePadding, SettingsPaneContent::topPadding,
                               SettingsPaneContent::sidePadding, SettingsPaneContent::bottomPadding);
    column->addWidget(samplePane());
    frame->show();
    // The banner's text may wrap, so the height is asked for at the final width where the layout
    // supports that. Both totals include the margins set above.
    frame->resize(SettingsPaneContent::width, column->hasHeightForWidth()
                                                  ? column->totalHeightForWidth(SettingsPaneContent::width)
                                                  : column->totalSizeHint().height());
    // Lets the pending layout and show events run before the frame is drawn.
    QApplication::processEvents();
    const QImage image = design::testing_support::picture(*frame, 2);
    // 600 points drawn at scale 2.
    EXPECT_EQ(image.width(), 1200);
    EXPECT_TRUE(image.save(QStringLiteral("review/settings-pane-%1.png").arg(dark ? "dark" : "light")));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
