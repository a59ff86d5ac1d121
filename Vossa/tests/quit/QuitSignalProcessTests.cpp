// The quit signals sent with kill to real application processes on folders of their own: with
// quitting allowed each ends the program cleanly with 0 after the quit path; while a firm Block
// refuses, the process ends at once, killed by the signal, without the quit path.

#include "AppProcesses.h"

#include <DomainModel/Block.h>
#include <VossaDomainTestKit/Blocks.h>
#include <SharedState/KeepAliveState.h>
#include <VossaData/DatabaseStore.h>
#include <VossaIdentity.h>

#include <support/Scoped.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using apptest::Process;
using apptest::Session;

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(QuitSignals, TheQuitPathOrAnImmediateEndDependsOnTheModel) {
  struct Case {
    std::string seed;
    int signal;
    int status;  // -signal: killed by it
  };
  const Case cases[] = {
      {"running", SIGTERM, 0}, {"running", SIGINT, 0}, {"running", SIGHUP, 0},
      {"firm", SIGTERM, -SIGTERM}, {"firm", SIGHUP, -SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed + " " + std::to_string(c.signal));
    Session session;
    auto environment = session.environment();
    environment.push_back("VOSSA_TEST_SEED=" + c.seed);
    Process app(session.root, {VOSSA_QUIT_APP}, environment);
    ASSERT_TRUE(eventually([&] { return contains(session.recorded(), "started") || app.status(); }))
        << app.standardError();
    ASSERT_FALSE(app.status()) << app.standardError();
    ::kill(app.pid(), c.signal);
    EXPECT_EQ(app.wait(), c.status) << app.standardError();
    // The widgets hear that the application quit only when it quit through the quit path.
    EXPECT_EQ(contains(session.recorded(), "published isRunning=NO"), c.status == 0);
  }
}

// A firm Block that runs all day, every day, saved into the store of the session's data folder.
void saveAllDayFirmBlock(const Session& session) {
  vossa::testsupport::ScopedEnv dataHome("XDG_DATA_HOME", session.data);
  auto store = vossa::data::DatabaseStore::open(vossa::data::DatabaseStore::defaultURL());
  ASSERT_TRUE(store.has_value());
  (*store)->save(vossa::domain::domaintest::testBlock(
      {.name = "All Day",
       .websites = {"news.example"},
       .schedule = vossa::domain::Schedule::allDay(vossa::domain::Weekdays::everyDay())}));
}

std::optional<vossa::shared::KeepAliveState> keepAliveRecord(const Session& session) {
  const std::string container = session.data + "/" + std::string(vossa::identity::appGroup);
  return vossa::shared::SharedFile<vossa::shared::KeepAliveState>("keepalive.json", container).read();
}

// The application itself blocks the signals before anything else and reads them on its main
// thread. With nothing firm, SIGTERM quits through the quit path: exit 0 and a clean keep-alive
// record. While a firm Block runs, the model refuses, so the signal ends the process as it would
// any program, and the record it leaves says the run did not end cleanly and holds the
// commitment's end, for the keep-alive agent to bring it back.
TEST(QuitSignals, TheApplicationOnSigtermQuitsCleanlyOrLeavesItsCommitmentBehind) {
  for (const bool firm : {false, true}) {
    SCOPED_TRACE(firm ? "firm Block" : "nothing firm");
    Session session;
    if (firm) saveAllDayFirmBlock(session);
    Process app(session.root, {VOSSA_APP_PROGRAM}, session.environment());
    // The record is written once the model started: with the commitment when one holds.
    ASSERT_TRUE(eventually([&] {
      auto record = keepAliveRecord(session);
      return (record && record->pid == app.pid() && record->commitmentUntil.has_value() == firm) || app.status();
    })) << app.standardError();
    ASSERT_FALSE(app.status()) << app.standardError();
    const vossa::Date signalled = vossa::Date::now();
    ::kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait(), firm ? -SIGTERM : 0) << app.standardError();
    auto record = keepAliveRecord(session);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->clean, !firm);
    if (firm) {
      ASSERT_TRUE(record->commitmentUntil.has_value());
      EXPECT_GT(*record->commitmentUntil, signalled);
    } else {
      EXPECT_FALSE(record->commitmentUntil.has_value());
    }
  }
}

}  // namespace VOSSA_FILE
}  // namespace
