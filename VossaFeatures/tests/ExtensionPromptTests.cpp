// The extension prompt on its own: what it says, every way it ends and what the script host keeps of
// each, the window it opens over; and with the live script host behind AppModel::allow, for a
// running Chromium without its extension. Pictures in both appearances, and in German at a 1.4
// text scale, go to review/extension-prompt-*.png.

#include <VossaFeatures/ExtensionPrompt.h>
#include <VossaFeatures/SheetScaffold.h>

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>

#include <VossaCopy/Copy.h>
#include <Foundation/Files.h>
#include <Foundation/ManualExecutor.h>
#include <Platform/ScriptHost.h>
#include <support/PromptHost.h>
#include <support/RunUntil.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/RoleText.h>

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Prompt = copy::Copy::ExtensionPrompt;
using Outcome = ExtensionPrompt::Outcome;
using blocking::KnownBrowser;

const std::string folder = "/opt/Vossa.app/Contents/Resources/BrowserExtension";

KnownBrowser chromium() { return *KnownBrowser::named("org.chromium.Chromium"); }

std::string plain(const QString& text) { return QString(text).remove(QChar(0x200B)).toStdString(); }

// A prompt over a hidden host window, with the connections it watches and what it opened.
struct PromptKit {
  explicit PromptKit(KnownBrowser browser = chromium(), bool dark = false, double scale = 1.0)
      : window(design::testing_support::host(dark)) {
    design::setVossaSystemTextScale(window.get(), scale);
    ExtensionPrompt::Ports ports;
    ports.extensionFolder = folder;
    ports.open = [this](const std::string& url) { opened.push_back(url); };
    ports.watchConnections = [this](std::function<void(const std::string&)> slot) {
      return connected.connect(std::move(slot));
    };
    prompt = new ExtensionPrompt(std::move(browser), std::move(ports),
                                 [this](Outcome outcome) { answers.push_back(outcome); }, window.get());
    guard = prompt;
    prompt->show();
    QApplication::setActiveWindow(prompt);
    prompt->doneButton()->setFocus();
    QApplication::processEvents();
  }
  // The window goes first: a prompt still open answers into this kit as it goes.
  ~PromptKit() { window.reset(); }
  void press(Qt::Key key) { design::testing_support::pressKey(*prompt, key); }

  std::unique_ptr<QWidget> window;
  Signal<std::string> connected;
  std::vector<std::string> opened;
  std::vector<Outcome> answers;
  ExtensionPrompt* prompt = nullptr;
  QPointer<ExtensionPrompt> guard;
};

TEST(ExtensionPrompt, NamesTheBrowserAndGivesTheThreeStepsAndTheFolderWhichItOpens) {
  PromptKit kit;
  ExtensionPrompt& prompt = *kit.prompt;
  EXPECT_EQ(prompt.objectName(), "extensionPrompt");
  EXPECT_EQ(prompt.windowModality(), Qt::WindowModal);
  EXPECT_EQ(prompt.scaffold()->title()->text().toStdString(), Prompt::title("Chromium"));
  EXPECT_NE(prompt.scaffold()->title()->text().indexOf(QStringLiteral("Chromium")), -1);
  EXPECT_EQ(prompt.scaffold()->subtitle()->text().toStdString(), Prompt::detail("Chromium"));
  std::vector<std::string> texts;
  for (auto* text : design::testing_support::descendants<design::RoleText>(prompt)) texts.push_back(plain(text->text()));
  for (const std::string& expected : {Prompt::stepOne("Chromium"), Prompt::stepTwo(), Prompt::stepThree(), folder,
                                      Prompt::folderLabel(), Prompt::closesItself()})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  EXPECT_EQ(plain(prompt.folderText()->text()), folder);
  EXPECT_EQ(prompt.showFolderButton()->label().toStdString(), Prompt::showFolder());
  EXPECT_EQ(prompt.notNowButton()->objectName(), "extensionPrompt.notNow");
  EXPECT_EQ(prompt.doneButton()->objectName(), "extensionPrompt.done");
  // The dialog is as tall as its content at its width.
  EXPECT_EQ(prompt.width(), ExtensionPrompt::dialogWidth);
  EXPECT_EQ(prompt.height(), prompt.scaffold()->heightForWidth(ExtensionPrompt::dialogWidth));

  // Showing the folder opens it and leaves the question open.
  prompt.showFolderButton()->click();
  EXPECT_EQ(kit.opened, std::vector<std::string>{"file://" + folder});
  EXPECT_TRUE(kit.answers.empty());
  EXPECT_TRUE(prompt.isVisible());
}

TEST(ExtensionPrompt, EveryWayOutAnswersOnceAndOnlyARefusalIsKept) {
  using Answer = blocking::ExtensionScriptHost::PromptAnswer;
  const struct {
    const char* name;
    std::function<void(PromptKit&)> act;
    Outcome outcome;
    Answer kept;
  } cases[] = {
      {"Done", [](PromptKit& k) { k.prompt->doneButton()->trigger(); }, Outcome::done, Answer::addExtension},
      {"Return", [](PromptKit& k) { k.press(Qt::Key_Return); }, Outcome::done,
       Answer::addExtension},
      {"Not now", [](PromptKit& k) { k.prompt->notNowButton()->trigger(); }, Outcome::notNow, Answer::decline},
      {"Escape", [](PromptKit& k) { k.press(Qt::Key_Escape); }, Outcome::notNow,
       Answer::decline},
      {"the window's close button", [](PromptKit& k) { k.prompt->close(); }, Outcome::notNow, Answer::decline},
      {"its browser connecting", [](PromptKit& k) { k.connected("org.chromium.Chromium"); }, Outcome::connected,
       Answer::addExtension},
      {"its window going", [](PromptKit& k) { k.window.reset(); }, Outcome::gone, Answer::addExtension},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PromptKit kit;
    // Another browser connecting is not this one's answer.
    kit.connected("com.google.Chrome");
    EXPECT_TRUE(kit.answers.empty());
    c.act(kit);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kit.answers, std::vector<Outcome>{c.outcome});
    EXPECT_TRUE(kit.guard.isNull()) << "the dialog is gone once it has answered";
    EXPECT_EQ(ExtensionPrompt::promptAnswer(c.outcome), c.kept);
    // Nothing answers twice.
    kit.connected("org.chromium.Chromium");
    EXPECT_EQ(kit.answers.size(), 1u);
  }
}

TEST(ExtensionPrompt, OpensOverTheWindowThatAskedOnceElseOverTheActiveWindow) {
  auto asking = design::testing_support::host();
  auto* inner = new QWidget(asking.get());
  ExtensionPrompt::setRequestingWindow(inner);
  EXPECT_EQ(ExtensionPrompt::takeRequestingWindow(), asking.get()) << "the named view's own window";
  EXPECT_EQ(ExtensionPrompt::takeRequestingWindow(), QApplication::activeWindow()) << "forgotten once taken";

  // A window closed, or gone, before the prompt comes is not opened over.
  ExtensionPrompt::setRequestingWindow(asking.get());
  asking->hide();
  EXPECT_EQ(ExtensionPrompt::takeRequestingWindow(), QApplication::activeWindow());
  ExtensionPrompt::setRequestingWindow(asking.get());
  asking.reset();
  EXPECT_EQ(ExtensionPrompt::takeRequestingWindow(), QApplication::activeWindow());

  // The host's prompt: a dialog over the named window, application-modal over none.
  auto settings = design::testing_support::host();
  std::vector<blocking::ExtensionScriptHost::PromptAnswer> answers;
  auto prompt = extensionPrompt({folder, nullptr, nullptr});
  ExtensionPrompt::setRequestingWindow(settings.get());
  prompt(chromium(), [&](auto answer) { answers.push_back(answer); });
  auto shown = design::testing_support::descendants<ExtensionPrompt>(*settings);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown.front()->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(shown.front()->isVisible());
  shown.front()->notNowButton()->trigger();
  EXPECT_EQ(answers, std::vector{blocking::ExtensionScriptHost::PromptAnswer::decline});
}

// The live script host with this prompt, as the program installs it, for a Chromium that runs
// without its extension connected: consent is asked off the main thread, as the system setup asks.
class ExtensionPromptWithTheHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(chromium.start(executor));
    ExtensionPrompt::setRequestingWindow(window.get());
  }

  // Asks for Chromium's consent with the prompt on a thread of its own, as the system setup does.
  std::future<std::int32_t> ask() {
    return std::async(std::launch::async, [this] { return chromium.host->consentStatus(featuretest::PromptHost::chromiumID, true); });
  }
  ExtensionPrompt* shown() {
    ExtensionPrompt* found = nullptr;
    testsupport::runUntil(executor, [&] {
      auto prompts = design::testing_support::descendants<ExtensionPrompt>(*window);
      found = prompts.isEmpty() ? nullptr : prompts.front();
      return found != nullptr;
    });
    return found;
  }
  std::int32_t answer(std::future<std::int32_t>& status) {
    testsupport::runUntil(executor, [&] { return status.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return status.get();
  }

  ManualExecutor executor;
  featuretest::PromptHost chromium;
  std::unique_ptr<QWidget> window = design::testing_support::host();
};

TEST_F(ExtensionPromptWithTheHost, NotNowIsKeptAsTheRefusalAfterTheHostManifestWasWritten) {
  auto status = ask();
  ExtensionPrompt* prompt = shown();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->browser().name, "Chromium");
  EXPECT_EQ(prompt->windowModality(), Qt::WindowModal);
  // What the user would otherwise write by hand is there before they are asked.
  const auto manifest = readFile(chromium.folder / "config/chromium/NativeMessagingHosts/app.vossa.vossa.tabs.json");
  ASSERT_TRUE(manifest);
  EXPECT_NE(manifest->find(chromium.options.hostProgram), std::string::npos);

  prompt->notNowButton()->trigger();
  EXPECT_EQ(answer(status), platform::ScriptHost::consentDenied);
  const auto kept = readFile(chromium.options.consentFile);
  ASSERT_TRUE(kept);
  EXPECT_EQ(nlohmann::json::parse(*kept), nlohmann::json::parse(R"({"declined":["org.chromium.Chromium"]})"));
}

TEST_F(ExtensionPromptWithTheHost, ItsBrowserConnectingClosesThePromptWithoutARefusal) {
  auto status = ask();
  QPointer<ExtensionPrompt> prompt = shown();
  ASSERT_FALSE(prompt.isNull());
  // The host's word that Chromium's extension connected (as the browser watcher hears it).
  chromium.host->browserConnected(featuretest::PromptHost::chromiumID);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(prompt.isNull());
  // No refusal kept: without a real connection behind the word, Chromium still waits to be asked.
  EXPECT_EQ(answer(status), platform::ScriptHost::consentNotAsked);
  EXPECT_FALSE(readFile(chromium.options.consentFile));
}

void pictures(bool dark, double scale, const char* file) {
  std::vector<QImage> pages;
  for (bool isDark : {false, true}) {
    if (!dark && isDark) continue;
    PromptKit kit(chromium(), isDark, scale);
    pages.push_back(design::testing_support::picture(*kit.prompt, 2));
  }
  EXPECT_TRUE(design::testing_support::saveReview(pages, QString::fromLatin1(file)));
}

TEST(ExtensionPrompt, Pictures) {
  pictures(true, 1.0, "extension-prompt.png");
  EXPECT_TRUE(testsupport::passInLanguage("de", "ExtensionPromptInGerman.*"));
}

TEST(ExtensionPromptInGerman, DISABLED_Pictures) { pictures(false, 1.4, "extension-prompt-de.png"); }

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
