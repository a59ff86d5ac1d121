// The real application's words for the Linux desktop, on a private X server with openbox and a
// private session bus, on a session's own folders with vossa-fixture's List and Block: a firm
// Focus started through vossa-intent refuses the Focus control, naming the Controls window, and
// the German refusal names no macOS place (labels "x11", "dbus").

#include "DemoFixture.h"
#include "UnwantedWords.h"

#include <VossaCopy/Copy.h>
#include <VossaCopy/Shortcuts.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
using demotest::Session;
namespace Copy = vossa::copy::Copy;

// One vossa-intent call, ended.
std::unique_ptr<Process> intent(const Session& session, const std::vector<std::string>& environment,
                                std::vector<std::string> words) {
  words.insert(words.begin(), VOSSA_INTENT_CLIENT);
  auto client = std::make_unique<Process>(session.root, words, environment);
  client->wait();
  return client;
}

TEST(FocusControlWordsEndToEnd, AFirmFocusRefusesTheControlInTheDesktopsWords) {
  Session session;
  std::filesystem::create_directories(session.root / "home");
  const auto env = demotest::onDisplay(session);
  Process fixture(session.root, {VOSSA_FIXTURE_PROGRAM, "--website", "example.com"}, env);
  ASSERT_EQ(fixture.wait(), 0) << fixture.standardError();

  std::string english;
  {
    Process vossa(session.root, {VOSSA_APP_PROGRAM}, env);
    ASSERT_TRUE(demotest::answersIntents(session, env, vossa, VOSSA_INTENT_CLIENT)) << vossa.standardError();
    // The Focus takes the fixture's List, the one its Block holds.
    const auto started = intent(session, env, {"start-focus", "--mode", "firm"});
    ASSERT_EQ(started->status(), 0) << started->standardError();
    const std::string said = started->standardOutput();
    const auto until = said.rfind("until ");
    ASSERT_TRUE(said.starts_with("Focus started: ") && until != std::string::npos && said.ends_with(".\n")) << said;
    const std::string time = said.substr(until + 6, said.size() - until - 8);

    const auto off = intent(session, env, {"control", "focus", "off"});
    EXPECT_EQ(off->status(), 1);
    english = off->standardError();
    EXPECT_EQ(english, Copy::Shortcuts::firmRefusal(Copy::focusName(), time, Copy::Shortcuts::Surface::controlCenter) +
                           "\n");
    EXPECT_NE(english.find("the Controls window"), std::string::npos) << english;
    EXPECT_EQ(english.find("Control Center"), std::string::npos) << english;
    // A firm Focus keeps the quit from ending it cleanly: the signal ends the process.
    vossa.terminate();
  }

  // The same Focus, in German.
  const auto german = demotest::onDisplay(session, {"VOSSA_LANGUAGE=de"});
  Process vossa(session.root, {VOSSA_APP_PROGRAM}, german);
  ASSERT_TRUE(demotest::answersIntents(session, german, vossa, VOSSA_INTENT_CLIENT)) << vossa.standardError();
  const auto off = intent(session, german, {"control", "focus", "off"});
  EXPECT_EQ(off->status(), 1);
  const std::string message = off->standardError();
  EXPECT_FALSE(message.empty());
  EXPECT_NE(message, english);
  for (const auto& [what, word] : copy_test::unwantedIn("de", message))
    ADD_FAILURE() << message << " holds " << what << " \"" << word << "\"";
  vossa.terminate();
}

}  // namespace VOSSA_FILE
}  // namespace
