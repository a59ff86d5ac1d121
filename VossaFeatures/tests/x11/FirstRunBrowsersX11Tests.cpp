// The first run's browsers page in a real window on the private X server, with the browser-extension
// question the live script host asks: a real click on Chromium's Allow… starts the request, the
// question (ExtensionPrompt, as the host shows it) opens modal over the first-run window and names
// the browser, and a real click on "Not now" keeps the refusal: once the health is measured again
// the row reads not allowed with Open Settings, and no request is running any more. The screen with
// the question over the window is kept in review/.
//
// The live host's part is played by the test where the page cannot see it: when the request has
// started (the first-run model is asking), the test asks the question as the host's prompt does,
// and the host's refusal comes back as the browser's denied state in the re-measured health.

#include <VossaFeatures/ExtensionPrompt.h>
#include <VossaFeatures/FirstRun/FirstRunModel.h>
#include <VossaFeatures/FirstRun/FirstRunSteps.h>
#include <VossaFeatures/SheetScaffold.h>

#include <ComponentTesting.h>
#include <x11/X11Testing.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Notices.h>

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;
namespace ts = design::testing_support;
using blocking::BrowserCoverage;
using blocking::KnownBrowser;
using State = BrowserCoverage::State;

bool clickAt(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}) &&
         xdotool({"click", "1"});
}

ExtensionPrompt* openPrompt() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QStringLiteral("extensionPrompt") && widget->isVisible())
      return static_cast<ExtensionPrompt*>(widget);
  return nullptr;
}

TEST(FirstRunBrowsersX11, AllowOpensTheExtensionQuestionOverTheFirstRunWindowAndNotNowLeavesTheRowDenied) {
  const KnownBrowser chromium = *KnownBrowser::named("org.chromium.Chromium");
  appcore::modeltest::AppModelKit kit;
  kit.scripted->automationDelay = 1;  // the host answers once the user has
  appcore::AppEnvironment env = kit.environment();
  env.catalog = std::make_shared<appcore::FakeAppCatalog>(std::vector<appcore::InstalledApp>{});
  env.isSeeded = true;
  auto model = kit.makeModel(env);
  model->start(false);
  kit.exec.runUntilIdle();
  kit.blocking->setHealth(blocking::BlockingHealth{true, {{chromium, State::needsPermission}},
                                                   blocking::LoginItemState::enabled, false, {}});
  FirstRunModel firstRun(*model, FirstRunModel::Step::browsers);

  QWidget window;
  window.setWindowTitle(QString::fromStdString(copy::Copy::FirstRun::windowLabel()));
  auto* column = new QVBoxLayout(&window);
  auto* page = new FirstRunBrowsersStep(firstRun);
  column->addWidget(page);
  window.setGeometry(60, 60, 720, 560);
  window.show();
  ASSERT_TRUE(eventually([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(window));

  // The request starts with the click; the host asks its question while it runs.
  std::optional<blocking::ExtensionScriptHost::PromptAnswer> answered;
  const auto prompt = extensionPrompt(ExtensionPrompt::Ports{"/opt/vossa/BrowserExtension", [](const std::string&) {},
                                                             nullptr});
  Connection asks = firstRun.askingChanged().connect([&](const std::optional<KnownBrowser>& asking) {
    if (asking)
      prompt(*asking, [&](blocking::ExtensionScriptHost::PromptAnswer answer) { answered = answer; });
  });
  design::BorderedButton* allow = page->button(chromium.bundleID);
  ASSERT_NE(allow, nullptr);
  ASSERT_TRUE(clickAt(allow->mapToGlobal(allow->rect().center())));
  ExtensionPrompt* question = nullptr;
  ASSERT_TRUE(eventually([&] {
    kit.exec.runUntilIdle();
    return (question = openPrompt()) != nullptr && question->windowHandle() && question->windowHandle()->isExposed();
  }));
  EXPECT_EQ(firstRun.asking(), chromium);
  EXPECT_FALSE(page->button(chromium.bundleID)->isEnabled());
  EXPECT_EQ(question->browser(), chromium);
  EXPECT_EQ(question->parentWidget(), &window);
  EXPECT_EQ(question->windowModality(), Qt::WindowModal);
  EXPECT_EQ(question->windowHandle()->transientParent(), window.windowHandle());
  EXPECT_EQ(question->scaffold()->title()->text(), QString::fromStdString(copy::Copy::ExtensionPrompt::title("Chromium")));
  eventually([] { return false; }, std::chrono::milliseconds(300));
  const QImage screen = QApplication::primaryScreen()->grabWindow(0).toImage();
  EXPECT_TRUE(ts::saveReview({screen}, QStringLiteral("first-run-browsers-extension-prompt.png")));

  // Not now: the host keeps the refusal and measures again.
  SheetCancelButton* notNow = question->notNowButton();
  ASSERT_NE(notNow, nullptr);
  ASSERT_TRUE(clickAt(notNow->mapToGlobal(notNow->rect().center())));
  ASSERT_TRUE(eventually([&] { return answered.has_value(); }));
  EXPECT_EQ(*answered, blocking::ExtensionScriptHost::PromptAnswer::decline);
  kit.blocking->setHealth(blocking::BlockingHealth{true, {{chromium, State::denied}}, blocking::LoginItemState::enabled,
                                                   false, {}});
  kit.exec.advance(1);
  EXPECT_TRUE(eventually([&] { return openPrompt() == nullptr; }));
  EXPECT_EQ(firstRun.asking(), std::nullopt);
  // The same button, so the keyboard focus stays where it was.
  design::BorderedButton* settings = page->button(chromium.bundleID);
  ASSERT_EQ(settings, allow);
  EXPECT_EQ(settings->label(), QString::fromStdString(copy::Copy::FirstRun::openSystemSettings()));
  EXPECT_TRUE(settings->isEnabled());
  // The focus the click gave it came back when the request ended.
  EXPECT_TRUE(eventually([&] { return settings->hasFocus(); }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
