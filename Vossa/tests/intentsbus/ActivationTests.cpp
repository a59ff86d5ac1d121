// The real application, started by the private bus through the service file a first run wrote,
// answering vossa-intent from the lists in its store.

#include "IntentsBus.h"

#include <AppProcesses.h>

#include <VossaIntentsBus/IntentsBusInterface.h>

#include <DomainModel/AppList.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/ReadyMade.h>
#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <VossaData/DatabaseStore.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace vossa::app::intentsbus {
namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using apptest::Process;

std::vector<std::string> environment() {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

// The process that owns the intents' name on the bus, if one does.
std::optional<pid_t> owner() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return std::nullopt;
  sd_bus_creds* creds = nullptr;
  std::optional<pid_t> out;
  pid_t pid = 0;
  if (sd_bus_get_name_creds(bus, busName, SD_BUS_CREDS_PID, &creds) >= 0 && sd_bus_creds_get_pid(creds, &pid) >= 0)
    out = pid;
  sd_bus_creds_unref(creds);
  sd_bus_flush_close_unref(bus);
  return out;
}

// One entity as vossa-intent --json prints it.
struct Printed {
  std::string id, name, symbol;
  static Printed fromJSON(const json::Decoder& d) {
    return {d.decode<std::string>("id"), d.decode<std::string>("name"), d.decode<std::string>("symbol")};
  }
  void toJSON(json::Encoder& e) const {
    e.encode("id", id);
    e.encode("name", name);
    e.encode("symbol", symbol);
  }
  bool operator==(const Printed&) const = default;
};

void endOwner() {
  if (auto pid = owner()) ::kill(*pid, SIGTERM);
  EXPECT_TRUE(eventually([] { return !owner(); }));
}

TEST(IntentsActivationTests, ACallStartsTheApplicationThroughItsServiceFileAndTheNextReachesTheSameProcess) {
  testsupport::TempFolder folder;
  const std::string dataHome = std::getenv("XDG_DATA_HOME");
  const std::string serviceFile = dataHome + "/dbus-1/services/app.vossa.Vossa.service";
  std::vector<domain::AppList> lists{
      domain::AppList::makeReadyMade(domain::ReadyMadeListID::social, "Social", Date(1000), UUID()),
      domain::AppList::makeReadyMade(domain::ReadyMadeListID::news, "News", Date(2000), UUID())};
  {
    auto store = data::DatabaseStore::open(data::DatabaseStore::defaultURL());
    ASSERT_TRUE(store);
    for (const auto& list : lists) (*store)->save(list);
  }

  // A first run owns the name and writes the service file; then it ends.
  ASSERT_FALSE(owner());
  {
    Process first(folder, {VOSSA_APP_PROGRAM}, environment());
    ASSERT_TRUE(eventually([&] { return owner() == first.pid(); })) << first.standardError();
    ASSERT_TRUE(std::filesystem::is_regular_file(serviceFile));
    EXPECT_NE(readFile(serviceFile, 64 * 1024)->find("Exec='"), std::string::npos);
    first.terminate();
    EXPECT_EQ(first.status(), 0) << first.standardError();
  }
  ASSERT_TRUE(eventually([] { return !owner(); }));

  // No Vossa runs: the call starts one, which answers from its store.
  Process names(folder, {VOSSA_INTENT_CLIENT, "lists"}, environment());
  ASSERT_EQ(names.wait(), 0) << names.standardError();
  EXPECT_EQ(names.standardOutput(), "Social\nNews\n");
  const auto started = owner();
  ASSERT_TRUE(started);

  Process json(folder, {VOSSA_INTENT_CLIENT, "--json", "lists"}, environment());
  ASSERT_EQ(json.wait(), 0) << json.standardError();
  EXPECT_EQ(owner(), started);
  auto printed = json::decode<std::vector<Printed>>(json.standardOutput(), json::DateStrategy::iso8601);
  ASSERT_TRUE(printed) << json.standardOutput();
  std::vector<Printed> expected;
  for (const auto& list : lists)
    expected.push_back({list.id.uuidString(), list.name, std::string(domain::rawValue(list.look.symbol))});
  EXPECT_EQ(*printed, expected);

  // The controls reach the same process's host.
  Process breathe(folder, {VOSSA_INTENT_CLIENT, "control", "breathe", "--style", "calm", "--minutes", "3"},
                  environment());
  EXPECT_EQ(breathe.wait(), 0) << breathe.standardError();
  EXPECT_EQ(owner(), started);

  endOwner();
}

TEST(IntentsActivationTests, TheClientPerformsIntentsAndTheFocusFilterInTheRunningApplication) {
  testsupport::TempFolder folder;
  const auto social = domain::AppList::makeReadyMade(domain::ReadyMadeListID::social, "Social", Date(1000), UUID());
  {
    auto store = data::DatabaseStore::open(data::DatabaseStore::defaultURL());
    ASSERT_TRUE(store);
    (*store)->save(social);
  }
  Process app(folder, {VOSSA_APP_PROGRAM}, environment());
  ASSERT_TRUE(eventually([&] { return owner() == app.pid(); })) << app.standardError();

  auto intent = [&](std::vector<std::string> words) {
    words.insert(words.begin(), VOSSA_INTENT_CLIENT);
    auto client = std::make_unique<Process>(folder, words, environment());
    client->wait();
    return client;
  };
  auto started = intent({"start-focus", "--list", social.id.uuidString(), "--mode", "gentle"});
  EXPECT_EQ(started->status(), 0) << started->standardError();
  EXPECT_TRUE(started->standardOutput().starts_with("Focus started: 50 minutes, until ")) << started->standardOutput();
  // The focus runs: a second one is refused with the time it runs until, and the client ends with 1.
  auto again = intent({"start-focus"});
  EXPECT_EQ(again->status(), 1);
  EXPECT_TRUE(again->standardError().starts_with("A Focus is already running until ")) << again->standardError();
  // A focus is no Block.
  auto running = intent({"is-block-running"});
  EXPECT_EQ(running->status(), 0) << running->standardError();
  EXPECT_EQ(running->standardOutput(), "false\nNo. No Block is running now.\n");
  auto ended = intent({"end-focus"});
  EXPECT_EQ(ended->status(), 0) << ended->standardError();
  EXPECT_EQ(ended->standardOutput(), "Focus ended. That’s okay.\n");

  // A Focus with the filter turns on and off; the application names the filter's lists.
  auto filterOn = intent({"focus-filter", "on", "--list", social.id.uuidString(), "--mode", "firm"});
  EXPECT_EQ(filterOn->status(), 0) << filterOn->standardError();
  auto shown = intent({"focus-filter", "show"});
  EXPECT_EQ(shown->status(), 0) << shown->standardError();
  EXPECT_EQ(shown->standardOutput(), "Social · Firm\n");
  auto filterOff = intent({"focus-filter", "off"});
  EXPECT_EQ(filterOff->status(), 0) << filterOff->standardError();
  EXPECT_EQ(owner(), app.pid());

  app.terminate();
  EXPECT_EQ(app.status(), 0) << app.standardError();
}

TEST(IntentsActivationTests, TheBusStartsAProgramWhosePathNeedsQuoting) {
  testsupport::TempFolder folder;
  const std::string place = folder / "It's a \\ \"place\" $HOME";
  std::filesystem::create_directories(place);
  const std::string program = place + "/prog";
  const std::string marker = folder / "started";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf '%s' \"$0\" > '" << marker << "'\n";
  }
  ::chmod(program.c_str(), 0755);
  ASSERT_TRUE(writeBusServiceFile(program, std::getenv("XDG_DATA_HOME")));
  // The program ends without taking the name, so the call is never answered; the bus started it.
  Process call(folder,
               {"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=app.vossa.Vossa", objectPath,
                "app.vossa.Vossa.Intents.SuggestedLists"},
               environment());
  EXPECT_TRUE(eventually([&] { return readFile(marker, 4096) == program; })) << call.standardError();
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app::intentsbus
