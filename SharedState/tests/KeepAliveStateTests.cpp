/*
 * Pins down the small state record that the app keeps on disk: its exact JSON form, which faults
 * make it unreadable, and the decisions drawn from it. Those decisions are whether to relaunch,
 * whether a gap since the last update counts as a bypass, and whether a copy may open from its
 * present path. The tests start from running() and change single fields, so a failing row points
 * at one condition. The last test reads the relaunch flag from launch arguments instead of the
 * record.
 */
#include <SharedState/KeepAliveState.h>
#include <SharedState/LaunchReason.h>

#include <Foundation/Files.h>
#include <Foundation/JSON.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <support/Scoped.h>
#include <support/TempFolder.h>

using namespace vossa;
using namespace vossa::shared;
using vossa::testsupport::ScopedEnv;
using vossa::testsupport::ScopedInfo;
using vossa::testsupport::TempFolder;

namespace {
namespace VOSSA_FILE {

const Date t0 = Date::fromTimeIntervalSince1970(1767605400);  // 2026-01-05T09:30:00Z

// An unclean, Ultra Hard state with an hour of commitment left, so that relaunch and bypass both
// hold until a test takes one condition away. FileForm spells out these values in its expected
// text, so a change here must be made there too.
KeepAliveState running() {
  KeepAliveState s;
  s.pid = 4321;
  s.appPath = "/Applications/Vossa.app";
  s.clean = false;
  s.commitmentUntil = t0 + 3600;
  s.ultraHard = true;
  s.appReleased = false;
  s.bypassNoted = false;
  s.updatedAt = t0;
  return s;
}

// Drops the decoder's error, so the tests see that a text was refused but not why.
std::optional<KeepAliveState> decoded(const std::string& text) {
  auto r = json::decode<KeepAliveState>(text, json::DateStrategy::iso8601);
  if (!r) return std::nullopt;
  return *r;
}


TEST(KeepAliveStateTests, FileForm) {
  auto text = json::encode(running(), json::DateStrategy::iso8601);
  ASSERT_TRUE(text);
  // Compared byte for byte: the keys are sorted, and the commitment's end, t0 + 3600, is written
  // as 10:30:00Z.
  EXPECT_EQ(*text,
            R"({"appPath":"/Applications/Vossa.app","appReleased":false,"bypassNoted":false,"clean":false,)"
            R"("commitmentUntil":"2026-01-05T10:30:00Z","pid":4321,"ultraHard":true,"updatedAt":"2026-01-05T09:30:00Z"})");
  EXPECT_EQ(decoded(*text), running());

  KeepAliveState allowed = running();
  // A commitment that is not set leaves its key out of the file; it is not written as null.
  allowed.commitmentUntil.reset();
  EXPECT_EQ(nlohmann::json::parse(*json::encode(allowed, json::DateStrategy::iso8601)).contains("commitmentUntil"), false);

  // The two newer keys read as false when missing; unknown keys are ignored.
  auto old = decoded(R"({"appPath":"/A.app","clean":true,"pid":-1,"ultraHard":false,"updatedAt":"2026-01-05T09:30:00Z","x":1})");
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->appReleased);
  EXPECT_FALSE(old->bypassNoted);
  EXPECT_EQ(old->commitmentUntil, std::nullopt);
  EXPECT_EQ(old->pid, -1);
}

TEST(KeepAliveStateTests, AMissingRequiredKeyOrAWrongTypeIsNoStateAtAll) {
  nlohmann::json full = nlohmann::json::parse(*json::encode(running(), json::DateStrategy::iso8601));
  // The other three keys may be missing: commitmentUntil is optional, and the two newer flags
  // default to false.
  for (const char* key : {"pid", "appPath", "clean", "ultraHard", "updatedAt"}) {
    auto without = full;
    without.erase(key);
    EXPECT_EQ(decoded(without.dump()), std::nullopt) << key;
  }
  // 2147483648 is one above the largest 32-bit signed integer and must be refused, not wrapped to
  // a negative pid. A key that may be missing must still have the right type when present: a bad
  // appReleased or commitmentUntil discards the whole state.
  const std::pair<const char*, nlohmann::json> wrong[] = {
      {"pid", 2147483648LL}, {"pid", 1.5}, {"clean", 0}, {"appReleased", "no"},
      {"commitmentUntil", 1234}, {"updatedAt", "2026-01-05T09:30:00.5Z"},
  };
  for (const auto& [key, value] : wrong) {
    auto changed = full;
    changed[key] = value;
    EXPECT_EQ(decoded(changed.dump()), std::nullopt) << key << " = " << value.dump();
  }
}

TEST(KeepAliveStateTests, RelaunchHoldsUntilTheCommitmentsEnd) {
  KeepAliveState s = running();
  Date until = *s.commitmentUntil;
  // The end is exclusive: with an end of 10:30:00, a look at 10:29:59 relaunches and one at
  // 10:30:00 does not.
  EXPECT_TRUE(s.shouldRelaunch(until - 1));
  EXPECT_FALSE(s.shouldRelaunch(until));
  EXPECT_FALSE(s.shouldRelaunch(until + 1));
  // A clean quit rules out a relaunch even while the commitment still runs.
  s.clean = true;
  EXPECT_FALSE(s.shouldRelaunch(until - 1));
  s.clean = false;
  s.commitmentUntil.reset();
  EXPECT_FALSE(s.shouldRelaunch(t0));
}

TEST(KeepAliveStateTests, BypassCountsOnlyMoreThan120SecondsAfterTheLastUpdate) {
  struct Case {
    const char* what;
    TimeInterval sinceUpdate;
    bool relaunched;
    void (*change)(KeepAliveState&);
    bool bypassed;
  };
  // The commitment is measured against updatedAt, not against the time of the check. In the last
  // row it ends 1 s after the update and the check comes at 121 s, so it has been over for 120 s,
  // yet the gap still counts as a bypass.
  const Case cases[] = {
      {"exactly 120 s", 120, false, nullptr, false},
      {"121 s", 121, false, nullptr, true},
      {"120.5 s", 120.5, false, nullptr, true},
      {"relaunched by the agent", 121, true, nullptr, false},
      {"quit cleanly", 121, false, [](KeepAliveState& s) { s.clean = true; }, false},
      {"not Ultra Hard", 121, false, [](KeepAliveState& s) { s.ultraHard = false; }, false},
      {"no commitment", 121, false, [](KeepAliveState& s) { s.commitmentUntil.reset(); }, false},
      {"written after the end", 121, false, [](KeepAliveState& s) { s.commitmentUntil = s.updatedAt; }, false},
      {"written just before the end", 121, false, [](KeepAliveState& s) { s.commitmentUntil = s.updatedAt + 1; }, true},
  };
  for (const auto& c : cases) {
    KeepAliveState s = running();
    if (c.change) c.change(s);
    EXPECT_EQ(s.wasBypassed(c.relaunched, s.updatedAt + c.sinceUpdate), c.bypassed) << c.what;
  }
}

TEST(KeepAliveStateTests, OpeningFromTheBinOnlyWhileUltraHardAndNotReleased) {
  TempFolder data;
  // The freedesktop bin is Trash/files below XDG_DATA_HOME, so this must be set before mayOpen()
  // judges the freedesktopBin rows.
  ScopedEnv home("XDG_DATA_HOME", data.path());
  struct Case {
    std::string path;
    bool ultraHard;
    bool released;
    bool mayOpen;
  };
  const std::string bin = "/home/u/.Trash/Vossa.app";
  const std::string freedesktopBin = data.path() + "/Trash/files/Vossa.app";
  // Outside a bin the two flags do not matter: the first row opens although it is released and not
  // Ultra Hard. Inside one, both conditions must hold, so being Ultra Hard but released is
  // refused.
  const Case cases[] = {
      {"/Applications/Vossa.app", false, true, true},
      {bin, true, false, true},
      {bin, true, true, false},
      {bin, false, false, false},
      {freedesktopBin, true, false, true},
      {freedesktopBin, false, false, false},
      {"/media/disk/.Trash-1000/files/Vossa.app", true, true, false},
      {"/home/u/.trash/Vossa.app", false, true, true},  // the test is case-sensitive
  };
  for (const auto& c : cases) {
    KeepAliveState s = running();
    s.ultraHard = c.ultraHard;
    s.appReleased = c.released;
    EXPECT_EQ(s.mayOpen(c.path), c.mayOpen) << c.path << " ultraHard " << c.ultraHard << " released " << c.released;
  }
}

TEST(KeepAliveStateTests, TheFileIsKeepaliveJsonInTheContainer) {
  TempFolder data;
  ScopedEnv home("XDG_DATA_HOME", data.path());
  ScopedInfo info(R"({"VossaAppGroup": "Q3R7HX5K8N.app.vossa.Vossa"})");
  // Both overrides must be in place first, since the path is built from the data folder and the
  // group identifier. Nothing in this test creates the group's folder, so the successful write
  // also shows that it was made on the way.
  const auto& file = KeepAliveState::file();
  EXPECT_EQ(file.path(), data / "Q3R7HX5K8N.app.vossa.Vossa/keepalive.json");
  ASSERT_TRUE(file.write(running()));
  EXPECT_EQ(file.read(), running());
}

TEST(LaunchReasonTests, TheRelaunchFlagComesFromTheArgumentDomain) {
  TempFolder folder;
  EXPECT_EQ(LaunchReason::relaunchArguments(), (std::vector<std::string>{"-vossaRelaunchedAfterQuit", "YES"}));
  struct Case {
    std::vector<std::string> arguments;
    bool relaunched;
  };
  // The flag needs a value after it: alone at the end it reads as false, just like "NO". Other
  // arguments in front of it do no harm.
  const Case cases[] = {
      {LaunchReason::relaunchArguments(), true},
      {{"vossa://today", "-vossaRelaunchedAfterQuit", "YES"}, true},
      {{"-vossaRelaunchedAfterQuit", "NO"}, false},
      {{"-vossaRelaunchedAfterQuit"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    // The test never writes defaults.json, so a true result can only come from the arguments.
    UserDefaults defaults(folder / "defaults.json", c.arguments);
    EXPECT_EQ(LaunchReason::wasRelaunched(defaults), c.relaunched) << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
