// The live script host against real processes: the native-messaging host program started by the
// tests' fake browser "chromium", and peers that must be refused.

#include "BrowserHostFixture.h"

#include <VossaBlocking/BrowserScripting.h>
#include <VossaBlocking/KnownBrowser.h>

#include <Platform/ScriptForms.h>
#include <Platform/ScriptHost.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace browserhost;
using vossa::blocking::BrowserScripting;
using vossa::blocking::KnownBrowser;
using vossa::platform::ScriptFamily;
using vossa::platform::ScriptForm;

namespace {
namespace VOSSA_FILE {

std::string script(ScriptForm::Operation operation, const std::string& url = {}) {
  return vossa::platform::scriptText(ScriptForm{operation, chromiumID, ScriptFamily::chromium, url});
}

std::optional<int> errorNumber(const ScriptHost::Outcome& outcome) {
  if (outcome) return std::nullopt;
  return outcome.error().number;
}

nlohmann::json readJSON(const std::string& path) {
  auto text = vossa::readFile(path);
  return text ? nlohmann::json::parse(*text) : nlohmann::json();
}

// ---- The host program on its own -------------------------------------------------------------

using HostProgram = BrowserHostFixture;

TEST_F(HostProgram, EndsAtOnceWithStatus0WhenNoApplicationListens) {
  auto& browser = spawn({VOSSA_FAKE_BROWSER, "--host", VOSSA_BROWSER_HOST, "--send", hex(messages::frame("{}"))});
  ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return browser.status().has_value(); }));
  EXPECT_EQ(browser.status(), 0);
}

TEST_F(HostProgram, EndsWithStatus1OnABadFrameFromTheBrowserAndRelaysNothingOfIt) {
  struct Case {
    const char* name;
    std::string bytes;
    bool closeInput;
  };
  const std::string lengthOverCap = messages::frame(std::string(messages::maxFromBrowser + 1, ' ')).substr(0, 4);
  const Case cases[] = {
      {"zero length", messages::frame(""), false},
      {"length over 1 MiB", lengthOverCap, false},
      {"an array", messages::frame("[1,2]"), false},
      {"a string", messages::frame("\"{}\""), false},
      {"not JSON", messages::frame("{\"id\":"), false},
      {"cut off by the end of input", messages::frame("{\"id\":1}").substr(0, 7), true},
  };
  startHost();
  for (const auto& c : cases) {
    vossa::LogCapture log;
    auto& browser = spawn({VOSSA_FAKE_BROWSER, "--host", VOSSA_BROWSER_HOST,
                           c.closeInput ? "--send-and-close" : "--send", hex(c.bytes)});
    ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return browser.status().has_value(); })) << c.name;
    EXPECT_EQ(browser.status(), 1) << c.name;
    // The application saw the connection come and go, and not one frame.
    vossa::testsupport::runUntil(executor, [&] { return host->connectedBrowsers().empty(); });
    for (const auto& message : log.messages()) {
      EXPECT_EQ(message.find("no answer"), std::string::npos) << c.name << ": " << message;
      EXPECT_EQ(message.find("a frame"), std::string::npos) << c.name << ": " << message;
    }
  }
}

// ---- Who may connect ---------------------------------------------------------------------------

TEST_F(HostProgram, IsTakenOnlyWhenItsParentRunsAnInstalledBrowsersExecutable) {
  // A copy of the browser's program under a path of its own, and Python that names itself "chromium".
  const std::string copy = folder / "copy/chromium";
  std::filesystem::create_directories(folder / "copy");
  std::filesystem::copy_file(VOSSA_FAKE_BROWSER, copy);
  const std::string python = std::filesystem::canonical("/usr/bin/python3");
  const std::string renamed =
      "import ctypes, subprocess, sys\n"
      "ctypes.CDLL(None).prctl(15, b'chromium', 0, 0, 0)\n"  // PR_SET_NAME
      "sys.exit(subprocess.call([sys.argv[1]], stdin=subprocess.DEVNULL))\n";
  const std::string state = stateFile;
  std::ofstream(state) << R"({"windows":[{"url":"https://a.example/"}],"answers":"normal"})";
  struct Case {
    const char* name;
    std::vector<std::string> parent;  // runs the host as its child
    std::vector<ExtensionScriptHost::BrowserExecutable> installed;
    std::string refusal;  // empty when the connection is taken as Chromium's
  };
  const Case cases[] = {
      {"Chromium itself", {VOSSA_FAKE_BROWSER, "--host", VOSSA_BROWSER_HOST, "--state", state}, {{chromiumID, VOSSA_FAKE_BROWSER}}, ""},
      {"Python renamed chromium", {python, "-c", renamed, VOSSA_BROWSER_HOST}, {{chromiumID, VOSSA_FAKE_BROWSER}},
       "started by chromium (" + python + ")"},
      // bash runs the host as its child (the "; exit" keeps bash from replacing itself with it).
      {"bash", {"/bin/bash", "-c", "\"$0\" < /dev/null; exit $?", VOSSA_BROWSER_HOST}, {{chromiumID, VOSSA_FAKE_BROWSER}},
       "started by bash (" + std::filesystem::canonical("/bin/bash").string() + ")"},
      {"a copy of Chromium elsewhere", {copy, "--host", VOSSA_BROWSER_HOST, "--state", state}, {{chromiumID, VOSSA_FAKE_BROWSER}},
       "started by chromium (" + copy + ")"},
      {"that copy where a browser is installed", {copy, "--host", VOSSA_BROWSER_HOST, "--state", state},
       {{"com.brave.Browser", "/nonexistent/brave"}, {chromiumID, copy}}, ""},
      {"an installed browser outside the covered family", {copy, "--host", VOSSA_BROWSER_HOST, "--state", state},
       {{"org.mozilla.firefox", copy}}, "started by chromium (" + copy + ")"},
  };
  for (const auto& c : cases) {
    host.reset();
    options.browserExecutables = c.installed;
    startHost();
    vossa::LogCapture log;
    auto& parent = spawn(c.parent);
    if (c.refusal.empty()) {
      EXPECT_TRUE(vossa::testsupport::runUntil(executor, [&] { return !host->connectedBrowsers().empty(); })) << c.name;
      EXPECT_EQ(host->connectedBrowsers(), std::vector<std::string>{chromiumID}) << c.name;
      continue;
    }
    ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return parent.status().has_value(); })) << c.name;
    EXPECT_EQ(parent.status(), 0) << c.name << ": the host ends when the application closes it";
    EXPECT_TRUE(log.contains("Refused a browser connection " + c.refusal + ", which is no installed covered browser"))
        << c.name;
    EXPECT_TRUE(host->connectedBrowsers().empty()) << c.name;
  }
}

// The application's own table of installed executables, with copies of the fake browser at every
// place under a root of the test's: each executable speaks for its own browser, and nothing else
// that merely looks like one is taken.
TEST_F(HostProgram, EveryCoveredBrowsersLinuxExecutableIsTakenForThatBrowserAndNothingElse) {
  const std::string root = folder / "root";
  const auto table = ExtensionScriptHost::installedBrowserExecutables(root);
  for (const auto& executable : table) {
    std::filesystem::create_directories(std::filesystem::path(executable.path).parent_path());
    std::filesystem::copy_file(VOSSA_FAKE_BROWSER, executable.path);
  }
  // Every row of the family but Arc (no Linux build) has a place, and nothing outside the family does.
  for (const auto& browser : KnownBrowser::all()) {
    const bool listed = std::any_of(table.begin(), table.end(), [&](const auto& e) { return e.bundleID == browser.bundleID; });
    const bool linuxBuild = browser.family == KnownBrowser::Family::chromium && browser.name != "Arc";
    EXPECT_EQ(listed, linuxBuild) << browser.name;
    EXPECT_EQ(ExtensionScriptHost::nativeMessagingFolder("/c", browser).has_value(), linuxBuild) << browser.name;
  }
  options.browserExecutables = table;
  startHost();
  const std::string state = stateFile;
  std::ofstream(state) << R"({"windows":[{"url":"https://a.example/"}],"answers":"normal"})";

  for (const auto& executable : table) {
    vossa::LogCapture log;
    const std::string name = KnownBrowser::named(executable.bundleID)->name;
    auto& browser = spawn({executable.path, "--host", VOSSA_BROWSER_HOST, "--state", state});
    EXPECT_TRUE(vossa::testsupport::runUntil(executor, [&] { return log.contains(name + " connected"); }))
        << executable.path;
    EXPECT_EQ(host->connectedBrowsers(), std::vector<std::string>{executable.bundleID}) << executable.path;
    browser.kill();
    ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return host->connectedBrowsers().empty(); }));
  }

  // A shell, a copy named "chromium2" beside no installed place, and a process that only names itself chrome.
  const std::string copy = folder / "elsewhere/chromium2";
  std::filesystem::create_directories(folder / "elsewhere");
  std::filesystem::copy_file(VOSSA_FAKE_BROWSER, copy);
  const std::string python = std::filesystem::canonical("/usr/bin/python3");
  const std::string renamed =
      "import ctypes, subprocess, sys\n"
      "ctypes.CDLL(None).prctl(15, b'chrome', 0, 0, 0)\n"  // PR_SET_NAME
      "sys.exit(subprocess.call([sys.argv[1]], stdin=subprocess.DEVNULL))\n";
  const struct {
    std::vector<std::string> parent;
    std::string refusal;
  } refused[] = {
      {{"/bin/sh", "-c", "\"$0\" < /dev/null; exit $?", VOSSA_BROWSER_HOST},
       "started by sh (" + std::filesystem::canonical("/bin/sh").string() + ")"},
      {{copy, "--host", VOSSA_BROWSER_HOST, "--state", state}, "started by chromium2 (" + copy + ")"},
      {{python, "-c", renamed, VOSSA_BROWSER_HOST}, "started by chrome (" + python + ")"},
  };
  for (const auto& c : refused) {
    vossa::LogCapture log;
    auto& parent = spawn(c.parent);
    ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return parent.status().has_value(); })) << c.refusal;
    EXPECT_TRUE(log.contains("Refused a browser connection " + c.refusal + ", which is no installed covered browser"))
        << c.refusal;
    EXPECT_TRUE(host->connectedBrowsers().empty()) << c.refusal;
  }
}

TEST_F(HostProgram, ASecondHostOfAConnectedBrowserStandsByWhileTheFirstAnswers) {
  startHost();
  vossa::LogCapture log;
  auto& first = startBrowser(R"([{"url":"https://example.com/"}])");
  // Another process of the same browser, whose host connects later and would answer otherwise.
  const std::string secondState = folder / "second-state.json";
  std::ofstream(secondState) << R"({"windows":[{"url":"https://example.org/"}],"answers":"normal"})";
  spawn({VOSSA_FAKE_BROWSER, "--host", VOSSA_BROWSER_HOST, "--state", secondState});
  const auto connections = [&] {
    int n = 0;
    for (const auto& m : log.messages()) n += m == "Chromium connected" ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return connections() == 2; }));
  for (int i = 0; i < 3; ++i) {
    auto url = run(script(ScriptForm::Operation::activeTabURL));
    ASSERT_TRUE(url) << "query " << i;
    EXPECT_EQ(*url, std::optional<std::string>("https://example.com/")) << "query " << i;
  }
  EXPECT_EQ(readJSON(secondState).value("handled", 0), 0);

  // Once the first is gone, the one standing by answers.
  first.kill();
  ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] {
    return log.contains("Closed the connection of org.chromium.Chromium: the connection ended");
  }));
  auto url = run(script(ScriptForm::Operation::activeTabURL));
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, std::optional<std::string>("https://example.org/"));
}

TEST_F(HostProgram, TheConnectionAndANoticeAreToldWithTheConnectionsBrowserAndANoticeOfAnUnknownKindIsPassedOver) {
  startHost();
  vossa::LogCapture log;
  std::vector<std::string> told, connected;
  auto telling = host->frontTabChanged.connect([&](const std::string& bundleID) { told.push_back(bundleID); });
  auto connecting = host->browserConnected.connect([&](const std::string& bundleID) {
    EXPECT_TRUE(told.empty()) << "the connection is told before its notices";
    connected.push_back(bundleID);
  });
  const std::string notice = messages::frame(R"({"notice":"frontTab"})");
  spawn({VOSSA_FAKE_BROWSER, "--peer", options.socketPath, "--send",
         hex(notice + messages::frame(R"({"notice":"later","detail":1})") + notice)});
  ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return told.size() == 2; }));
  EXPECT_EQ(told, (std::vector<std::string>{chromiumID, chromiumID}));
  EXPECT_EQ(connected, std::vector<std::string>{chromiumID});
  // The peer ends its side after writing: the connection is closed for that alone.
  ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return host->connectedBrowsers().empty(); }));
  EXPECT_TRUE(log.contains("Closed the connection of org.chromium.Chromium: the connection ended"));
}

TEST_F(HostProgram, AConnectionThatSendsABadFrameIsClosedAndNoOtherOne) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"length over 1 MiB", messages::frame(std::string(messages::maxFromBrowser + 1, ' ')).substr(0, 4),
       "a frame over the cap"},
      {"zero length", messages::frame(""), "a frame of length 0"},
      {"cut off", messages::frame("{\"id\":1}").substr(0, 6), "a frame was cut off"},
      {"an id that is text", messages::frame(R"({"id":"1","result":"x"})"), "a message that is no answer"},
      {"a result that is a number", messages::frame(R"({"id":1,"result":2})"), "a message that is no answer"},
      {"an answer to no request", messages::frame(R"({"id":77})"), "an answer to no request"},
      {"a notice that is no text", messages::frame(R"({"notice":5})"), "a notice that cannot be read"},
  };
  startHost();
  startBrowser(R"([{"url":"https://a.example/"}])");
  for (const auto& c : cases) {
    vossa::LogCapture log;
    // A child of the fake browser speaks to the socket itself, past the host's own checks.
    auto& peer = spawn({VOSSA_FAKE_BROWSER, "--peer", options.socketPath, "--send", hex(c.bytes)});
    ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return peer.status().has_value(); })) << c.name;
    EXPECT_EQ(peer.status(), 0) << c.name << ": the application closed it";
    const std::string closed = "Closed the connection of org.chromium.Chromium: " + std::string(c.reason);
    bool named = false;
    for (const auto& m : log.messages()) named = named || m.starts_with(closed);
    EXPECT_TRUE(named) << c.name;
    EXPECT_EQ(host->connectedBrowsers(), std::vector<std::string>{chromiumID}) << c.name;
    auto url = run(script(ScriptForm::Operation::activeTabURL));
    ASSERT_TRUE(url) << c.name << ": the extension's own connection still answers";
    EXPECT_EQ(*url, std::optional<std::string>("https://a.example/"));
  }
}

// ---- Scripts through the fake browser -------------------------------------------------------------

using ExtensionScripts = BrowserHostFixture;

TEST_F(ExtensionScripts, TheFiveOperationsDriveTheFrontTab) {
  startHost();
  startBrowser(R"([{"url":"https://news.example/a?b#c","mode":"incognito"},{"url":"https://b.example/"}])");
  BrowserScripting scripting(*KnownBrowser::named(chromiumID), executor, host);

  std::optional<BrowserScripting::Result<std::optional<std::string>>> url;
  auto readURL = [&] {
    url.reset();
    scripting.activeTabURL([&](auto result) { url = std::move(result); });
    vossa::testsupport::runUntil(executor, [&] { return url.has_value(); });
    return *url;
  };
  std::optional<BrowserScripting::Result<void>> done;
  auto finish = [&] {
    vossa::testsupport::runUntil(executor, [&] { return done.has_value(); });
    auto result = *done;
    done.reset();
    return result;
  };

  EXPECT_EQ(*readURL(), std::optional<std::string>("https://news.example/a?b#c"));

  std::optional<BrowserScripting::Result<BrowserScripting::WindowPrivacy>> privacy;
  scripting.frontWindowPrivacy([&](auto result) { privacy = std::move(result); });
  vossa::testsupport::runUntil(executor, [&] { return privacy.has_value(); });
  EXPECT_EQ(**privacy, BrowserScripting::WindowPrivacy::private_);

  const std::string page = "http://127.0.0.1:4711/Tok/pause?r=A\"B\\C";
  scripting.setActiveTabURL(page, [&](auto result) { done = std::move(result); });
  EXPECT_TRUE(finish());
  EXPECT_EQ(*readURL(), std::optional<std::string>(page)) << "the URL arrives unescaped";

  scripting.goBack([&](auto result) { done = std::move(result); });
  EXPECT_TRUE(finish());
  EXPECT_EQ(*readURL(), std::optional<std::string>("https://news.example/a?b#c"));

  scripting.closeActiveTab([&](auto result) { done = std::move(result); });
  EXPECT_TRUE(finish());
  EXPECT_EQ(*readURL(), std::optional<std::string>("https://b.example/"));
  scripting.closeActiveTab([&](auto result) { done = std::move(result); });
  EXPECT_TRUE(finish());

  // No window left: the reads give none, the rest fail as "no window" (-1719).
  EXPECT_EQ(*readURL(), std::optional<std::string>());
  EXPECT_EQ(errorNumber(run(script(ScriptForm::Operation::setActiveTabURL, "https://c.example/"))), -1719);
  EXPECT_EQ(errorNumber(run(script(ScriptForm::Operation::goBack))), -1719);
  EXPECT_EQ(errorNumber(run(script(ScriptForm::Operation::closeActiveTab))), -1719);
  auto mode = run(script(ScriptForm::Operation::frontWindowPrivacy));
  ASSERT_TRUE(mode);
  EXPECT_EQ(*mode, std::optional<std::string>());
  scripting.closeActiveTab([&](auto result) { done = std::move(result); });
  auto closed = finish();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error(), BrowserScripting::Failure::noWindow());
}

TEST_F(ExtensionScripts, AnswersAsABrowserWouldWithoutAnExtensionToAsk) {
  startHost();
  struct Case {
    const char* name;
    std::string script;
    int number;
  };
  addRunningBrowser(chromiumID);
  const Case cases[] = {
      {"not a form", "do shell script \"rm -rf ~\"", -2741},
      {"Safari's words to Chromium",
       vossa::platform::scriptText({ScriptForm::Operation::activeTabURL, chromiumID, ScriptFamily::safari, ""}), -2741},
      {"running, no extension", script(ScriptForm::Operation::activeTabURL), -609},
      {"not running",
       vossa::platform::scriptText({ScriptForm::Operation::activeTabURL, "com.brave.Browser", ScriptFamily::chromium, ""}),
       -600},
      {"not of the family",
       vossa::platform::scriptText({ScriptForm::Operation::activeTabURL, "com.apple.Safari", ScriptFamily::safari, ""}),
       -600},
  };
  for (const auto& c : cases) EXPECT_EQ(errorNumber(run(c.script)), c.number) << c.name;
}

TEST_F(ExtensionScripts, AMissedDeadlineOrAMalformedAnswerGives609) {
  startHost();
  {
    startBrowser(R"([{"url":"https://a.example/"}])", "silent");
    auto outcome = std::async(std::launch::async, [&] { return host->execute(script(ScriptForm::Operation::activeTabURL)); });
    ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return !executor.armedTimers().empty(); }));
    executor.advance(1.9);
    EXPECT_NE(outcome.wait_for(std::chrono::milliseconds(50)), std::future_status::ready) << "still within 2 s";
    executor.advance(0.1);
    EXPECT_EQ(errorNumber(outcome.get()), -609);
    // The browser has had the request (and wrote its state) before the test changes that state.
    ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return readJSON(stateFile).value("handled", 0) == 1; }));
    EXPECT_EQ(host->connectedBrowsers(), std::vector<std::string>{chromiumID}) << "a slow extension stays connected";
  }
  {
    std::ofstream(stateFile) << R"({"windows":[{"url":"https://a.example/"}],"answers":"malformed"})";
    EXPECT_EQ(errorNumber(run(script(ScriptForm::Operation::activeTabURL))), -609);
    EXPECT_TRUE(vossa::testsupport::runUntil(executor, [&] { return host->connectedBrowsers().empty(); }))
        << "a connection that answers nonsense is closed";
  }
}

// ---- Consent --------------------------------------------------------------------------------------

using ExtensionConsent = BrowserHostFixture;

TEST_F(ExtensionConsent, FollowsTheConnectionTheRunningBrowserAndTheUsersNo) {
  std::filesystem::create_directories(folder / "config/app.vossa.Vossa");
  std::ofstream(options.consentFile) << R"({"declined":["com.brave.Browser"]})";
  startHost();
  struct Case {
    const char* name;
    std::string bundleID;
    std::int32_t status;
  };
  addRunningBrowser("com.brave.Browser", 4101);
  addRunningBrowser("com.vivaldi.Vivaldi", 4102);
  const Case before[] = {
      {"not running", chromiumID, -600},
      {"declined", "com.brave.Browser", -1743},
      {"declined, any letter case", "COM.BRAVE.BROWSER", -1743},
      {"not asked", "com.vivaldi.Vivaldi", -1744},
      {"not running, declined or not", "com.google.Chrome", -600},
  };
  for (const auto& c : before) {
    EXPECT_EQ(consent(c.bundleID, false), c.status) << c.name << " (another thread)";
    EXPECT_EQ(host->consentStatus(c.bundleID, false), c.status) << c.name << " (main thread)";
  }
  // A connection grants, even before the workspace shows the browser.
  startBrowser(R"([])");
  EXPECT_EQ(consent(chromiumID, false), 0);
  addRunningBrowser(chromiumID, 4103);
  EXPECT_EQ(consent(chromiumID, false), 0);
  workspace.terminate(4103);
  EXPECT_EQ(consent(chromiumID, false), 0) << "the connection is still open";
  EXPECT_FALSE(std::filesystem::exists(folder / "config/chromium")) << "nothing is written without a prompt";
}

TEST_F(ExtensionConsent, AConsentFileThatCannotBeReadKeepsNoRefusal) {
  std::filesystem::create_directories(folder / "config/app.vossa.Vossa");
  addRunningBrowser("com.brave.Browser");
  for (const char* text : {"{not json", R"({"declined":"com.brave.Browser"})", R"(["com.brave.Browser"])", ""}) {
    std::ofstream(options.consentFile) << text;
    startHost();
    EXPECT_EQ(consent("com.brave.Browser", false), -1744) << text;
    host.reset();
  }
}

TEST_F(ExtensionConsent, APromptWritesTheHostManifestAndKeepsTheUsersAnswer) {
  std::vector<std::string> asked;
  ExtensionScriptHost::PromptAnswer reply = ExtensionScriptHost::PromptAnswer::decline;
  startHost([&](const KnownBrowser& browser, std::function<void(ExtensionScriptHost::PromptAnswer)> answer) {
    asked.push_back(browser.bundleID);
    // The application answers later, from its own window.
    executor.post([answer, reply] { answer(reply); });
  });
  addRunningBrowser(chromiumID);
  EXPECT_EQ(consent(chromiumID, true), -1743);
  EXPECT_EQ(asked, std::vector<std::string>{chromiumID});
  EXPECT_EQ(readJSON(options.consentFile), nlohmann::json::parse(R"({"declined":["org.chromium.Chromium"]})"));

  const std::string manifestPath = folder / "config/chromium/NativeMessagingHosts/app.vossa.vossa.tabs.json";
  const auto manifest = readJSON(manifestPath);
  EXPECT_EQ(manifest["path"], VOSSA_BROWSER_HOST);
  EXPECT_EQ(manifest["allowed_origins"], nlohmann::json::array({messages::extensionOrigin()}));
  EXPECT_EQ(manifest["name"], "app.vossa.vossa.tabs");

  // Kept across runs; a later yes forgets the no.
  startHost([&](const KnownBrowser&, std::function<void(ExtensionScriptHost::PromptAnswer)> answer) {
    answer(ExtensionScriptHost::PromptAnswer::addExtension);
  });
  EXPECT_EQ(consent(chromiumID, false), -1743);
  EXPECT_EQ(consent(chromiumID, true), -1744);
  EXPECT_EQ(readJSON(options.consentFile), nlohmann::json::parse(R"({"declined":[]})"));
  EXPECT_EQ(host->consentStatus(chromiumID, true), -1744) << "on the main thread, with an answer at once";

  // A browser that is not running is not prompted.
  asked.clear();
  EXPECT_EQ(consent("com.google.Chrome", true), -600);
  EXPECT_FALSE(std::filesystem::exists(folder / "config/google-chrome"));
}

TEST_F(ExtensionConsent, LeavesANativeMessagingFolderThatIsALinkUnwrittenAndMakesAMissingOne) {
  std::filesystem::create_directories(folder / "config/chromium");
  std::filesystem::create_directories(folder / "elsewhere");
  std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "config/chromium/NativeMessagingHosts");
  int prompts = 0;
  startHost([&](const KnownBrowser&, std::function<void(ExtensionScriptHost::PromptAnswer)> answer) {
    ++prompts;
    answer(ExtensionScriptHost::PromptAnswer::addExtension);
  });
  addRunningBrowser(chromiumID);
  vossa::LogCapture log;
  EXPECT_EQ(consent(chromiumID, true), -1744);
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
  EXPECT_FALSE(ExtensionScriptHost::writeHostManifest(folder / "config/chromium/NativeMessagingHosts", VOSSA_BROWSER_HOST));

  // A missing folder is made, and the manifest replaces an older one.
  const std::string fresh = folder / "config/vivaldi/NativeMessagingHosts";
  ASSERT_TRUE(ExtensionScriptHost::writeHostManifest(fresh, "/old/host"));
  ASSERT_TRUE(ExtensionScriptHost::writeHostManifest(fresh, VOSSA_BROWSER_HOST));
  EXPECT_EQ(readJSON(fresh + "/app.vossa.vossa.tabs.json")["path"], VOSSA_BROWSER_HOST);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fresh), std::filesystem::directory_iterator()), 1);
}

}  // namespace VOSSA_FILE
}  // namespace
