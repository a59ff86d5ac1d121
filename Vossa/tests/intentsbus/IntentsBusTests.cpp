// The intents' bus service in the test process, on a private bus, over the app model's test kit:
// called by real clients (dbus-send, gdbus, vossa-intent) and by a raw sd-bus connection.

#include "IntentsBus.h"
#include "intents/IntentsFixture.h"

#include <AppProcesses.h>

#include <VossaIntents/VossaFocusFilter.h>
#include <VossaIntentsBus/AppIntentsOnBus.h>
#include <VossaIntentsBus/IntentsBusService.h>

#include <Platform/Screens.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <support/Scoped.h>

#include <Platform/BusConnection.h>
#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <Foundation/Files.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Drives the intents' D-Bus service from outside and checks replies, error names, printed text and
// exit codes against the model and router it changes. BusFixture serves the bus in the test's own
// thread, so a client gets its answer while the executor runs; run() and RawClient::pumpUntil() do
// that turning. Tests on the plain BusFixture put in their own performs or need none, while
// PerformingFixture installs the application's performs and registers the services. Until
// registerServices() is called, calls that need the services wait on the executor's clock, which
// the tests advance by hand. Some client tests use a dead bus address instead, to show what
// happens without any call.
extern char** environ;

namespace vossa::app::intentsbus {
namespace {
namespace VOSSA_FILE {

using testsupport::runUntil;

// This process's environment (with the private bus), the bus address replaced when one is given.
std::vector<std::string> environment(const std::string& busAddress = {}) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    // The inherited entry is dropped before the new one is appended at the end, because two
    // entries with one name would leave it to the reader which address counts. The "=" in the
    // prefix keeps longer names that begin alike.
    if (!busAddress.empty() && entry.starts_with("DBUS_SESSION_BUS_ADDRESS=")) continue;
    out.push_back(entry);
  }
  if (!busAddress.empty()) out.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress);
  return out;
}

// The intents' service on the private bus under its name, over the fixture's model and router.
struct BusFixture : intentstest::IntentsFixture {
  // Each failed step records a test failure and returns early, which leaves connection or service
  // null. Derived fixtures therefore check service before they touch it.
  explicit BusFixture(std::optional<appcore::AppEnvironment> env = std::nullopt) : IntentsFixture(std::move(env)) {
    auto shared = platform::BusConnection::shared(platform::BusConnection::Bus::session, kit.exec);
    if (!shared) {
      ADD_FAILURE() << shared.error();
      return;
    }
    connection = *shared;
    // The workspace lambda captures this, so the fixture must stay where it was built while the
    // service lives.
    auto started = IntentsBusService::start(connection, {kit.exec, [this] { return &workspace; }, {}, {}});
    if (!started) {
      ADD_FAILURE() << started.error();
      return;
    }
    service = std::move(*started);
    // The name is asked for after the service has started, so a client that can reach the name
    // finds the object already there. In the callback, owned is the untyped address of the member
    // of that name, handed over as user data; it turns true when the reply is not an error.
    sd_bus_request_name_async(
        connection->bus(), nullptr, busName, 0,
        [](sd_bus_message* reply, void* owned, sd_bus_error*) {
          *static_cast<bool*>(owned) = !sd_bus_message_is_method_error(reply, nullptr);
          return 1;
        },
        &owned);
    connection->flushSoon();
    // The reply comes in on the connection that this executor serves, so the constructor runs the
    // executor here. Tests can start client programs as soon as the fixture stands.
    EXPECT_TRUE(runUntil(kit.exec, [this] { return owned; }));
  }

  struct Ran {
    // Empty when the program had not ended by the time the wait gave up. An empty status also
    // compares unequal to 0, so a test that expects a failure should check the error text as well.
    std::optional<int> status;
    std::string out, err;
  };
  // Runs a program to its end while the executor serves the bus.
  Ran run(const std::vector<std::string>& argv, const std::vector<std::string>& env = environment()) {
    apptest::Process process(folder, argv, env);
    // The program calls a service that lives in this process. A plain blocking wait would keep the
    // executor from answering, and both sides would stand still.
    runUntil(kit.exec, [&] { return process.status().has_value(); });
    return {process.status(), process.standardOutput(), process.standardError()};
  }

  std::shared_ptr<platform::BusConnection> connection;
  // Declared after connection, so it is destroyed first; the model, router and executor belong to
  // the base and outlast both.
  std::unique_ptr<IntentsBusService> service;
  bool owned = false;
  testsupport::TempFolder folder;
};

// Builds a gdbus call whose options are one argument in GVariant text, such as {'length': <int64
// 3>}. With an empty text the argument is left out altogether, as EndFocus needs.
std::vector<std::string> gdbus(const std::string& method, const std::string& options) {
  std::vector<std::string> out{"/usr/bin/gdbus", "call",     "--session",
                               "--dest",         busName,    "--object-path",
                               objectPath,       "--method", std::string(interfaceName) + "." + method};
  if (!options.empty()) out.push_back(options);
  return out;
}

// Here the argument spells out its own D-Bus type: array:string:not-a-uuid goes out as an array of
// strings, and dict:string:string:length,3 as a{ss}. That makes it possible to send a signature
// the method does not have.
std::vector<std::string> dbusSend(const std::string& method, const std::string& argument) {
  return {"/usr/bin/dbus-send",
          "--session",
          "--print-reply",
          std::string("--dest=") + busName,
          objectPath,
          std::string(interfaceName) + "." + method,
          argument};
}

TEST(IntentsBusTests, BadInputAnswersInvalidArgsWithTheReasonAndPerformsNothing) {
  BusFixture bus;
  bus.registerServices();
  int breathsNow = 0;
  // Stands in for the real perform and counts its calls, so the test can tell a value refused
  // beforehand from one that reached the perform. It replies before it returns and so hands back
  // nothing to wait on.
  bus.service->appIntents["BreatheNow"] = [&](MainExecutor&, const Arguments&, AppIntentReply reply) -> Waiting {
    ++breathsNow;
    reply(ReplyWriter{});
    return nullptr;
  };
  const std::string tooLong(maxTextBytes + 1, 'a');
  struct BadCall {
    const char* what;
    std::vector<std::string> command;
    std::string reason;
  };
  // The letter x is D-Bus's code for a 64-bit integer. GVariant text reads a bare number as 32
  // bits, so the numbers here carry int64: <int64 2> has the right type and fails on the table 1,
  // 3, 5, while <'3'> already fails on its type.
  const BadCall calls[] = {
      {"a variant of the wrong type", gdbus("BreatheNow", "{'length': <'3'>}"), "length must be of type x"},
      {"a value outside the option's table", gdbus("BreatheNow", "{'length': <int64 2>}"),
       "length must be one of: 1, 3, 5"},
      {"an unknown key", gdbus("OpenBreathe", "{'colour': <'calm'>}"), "unknown key colour"},
      {"an identifier that is not a UUID", dbusSend("ListEntities", "array:string:not-a-uuid"), "id is not a UUID"},
      {"a list that is not UUIDs", gdbus("SetFocusFilter", "{'lists': <['nope']>, 'mode': <'firm'>}"),
       "lists is not a UUID"},
      {"a text of 4 KiB + 1", gdbus("OpenBreathe", "{'style': <'" + tooLong + "'>}"),
       "style is longer than 4096 bytes"},
      {"a signature that is not the method's", dbusSend("BreatheNow", "dict:string:string:length,3"), "a{ss}"},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.what);
    auto ran = bus.run(call.command);
    EXPECT_NE(ran.status, 0);
    EXPECT_NE(ran.err.find("org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find(call.reason), std::string::npos) << ran.err;
  }
  // Three checks cover the three methods here that change something: BreatheNow would raise the
  // counter, OpenBreathe would open a window and SetFocusFilter would set the model's filter.
  EXPECT_EQ(breathsNow, 0);
  EXPECT_TRUE(bus.windows.empty());
  EXPECT_FALSE(bus.model->focusFilter->has_value());

  // The same methods with good values perform; 4 KiB is the longest text taken.
  EXPECT_EQ(bus.run(gdbus("BreatheNow", "{'length': <int64 3>, 'style': <'reset'>}")).status, 0);
  EXPECT_EQ(breathsNow, 1);
  EXPECT_EQ(bus.run(gdbus("OpenBreathe", "{'style': <'calm'>, 'minutes': <int64 3>}")).status, 0);
  // A style of 4096 letters names no known style, yet the call succeeds and opens a window:
  // OpenBreathe bounds the text's length but does not refuse an unfamiliar name. One byte more was
  // refused above.
  EXPECT_EQ(bus.run(gdbus("OpenBreathe", "{'style': <'" + std::string(maxTextBytes, 'a') + "'>}")).status, 0);
  // Two windows for the two OpenBreathe calls; the BreatheNow perform put in above opens none.
  EXPECT_EQ(bus.windows.size(), 2u);
}

TEST(IntentsBusTests, AppIntentsAnswerThroughTheirPerformsAndRefuseWithTheirMessage) {
  BusFixture bus;
  bus.registerServices();
  // Without its perform a method is not supported.
  auto ran = bus.run(gdbus("EndFocus", ""));
  EXPECT_NE(ran.status, 0);
  EXPECT_NE(ran.err.find("org.freedesktop.DBus.Error.NotSupported"), std::string::npos) << ran.err;

  bool refuse = true;
  // The perform is added while the service already runs, and the next call finds it. It captures
  // refuse by reference, so flipping the flag changes the answer without installing another
  // perform.
  bus.service->appIntents["EndFocus"] = [&](MainExecutor&, const Arguments&, AppIntentReply reply) -> Waiting {
    if (refuse) {
      reply(unexpected(AppIntentFault{refusedError, "Focus is Firm until 10:30."}));
    } else {
      // The writer appends the reply's values to the outgoing message; "s" is a single string.
      // gdbus prints a reply as a tuple, hence the brackets and trailing comma in the text
      // expected below.
      reply(ReplyWriter([](sd_bus_message* out) { return sd_bus_message_append(out, "s", "Focus ended."); }));
    }
    return nullptr;
  };
  ran = bus.run(gdbus("EndFocus", ""));
  EXPECT_NE(ran.status, 0);
  EXPECT_NE(ran.err.find("app.vossa.Vossa.Error.Refused: Focus is Firm until 10:30."), std::string::npos) << ran.err;
  refuse = false;
  ran = bus.run(gdbus("EndFocus", ""));
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "('Focus ended.',)\n");
}

TEST(IntentsBusTests, TheClientPrintsEntitiesByNameOrAsJSON) {
  BusFixture bus;
  bus.registerServices();
  const domain::AppList a = appcore::modeltest::siteList("A", {"a.example"});
  const domain::AppList b = appcore::modeltest::siteList("B", {"b.example"});
  appcore::AppModelTestAccess::setLists(*bus.model, {a, b});
  auto ran = bus.run({VOSSA_INTENT_CLIENT, "lists", "--id", b.id.uuidString(), "--id", UUID().uuidString(), "--id",
                      a.id.uuidString()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  // The ids were asked for as B, an unknown one, A. The names come back in that order, not the
  // model's A, B, and the unknown id is left out without an error.
  EXPECT_EQ(ran.out, "B\nA\n");
  ran = bus.run({VOSSA_INTENT_CLIENT, "--json", "blocks"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "[]\n");
}

// Calls sent on a second connection of this process, pumped by hand beside the executor.
struct RawClient {
  sd_bus* bus = nullptr;
  struct Answer {
    std::string error;  // empty for a method return
    std::string message;
  };
  // Keyed by the number given to call(), so a test can tell which call was answered whatever order
  // the replies come in.
  std::map<int, Answer> answers;

  RawClient() { EXPECT_GE(sd_bus_open_user(&bus), 0); }
  // Closes the connection in the destructor's body, before the members go, so the slots that
  // sd-bus points at outlive it.
  ~RawClient() { sd_bus_flush_close_unref(bus); }

  struct Slot {
    RawClient* client;
    int index;
  };
  // sd-bus keeps the raw address of a Slot until the reply comes. Holding them by unique_ptr keeps
  // those addresses fixed while the vector grows.
  std::vector<std::unique_ptr<Slot>> slots;

  void call(int index, const char* method) {
    slots.push_back(std::make_unique<Slot>(Slot{this, index}));
    int r = sd_bus_call_method_async(
        bus, nullptr, busName, objectPath, interfaceName, method,
        [](sd_bus_message* reply, void* data, sd_bus_error*) {
          auto* slot = static_cast<Slot*>(data);
          const sd_bus_error* error = sd_bus_message_get_error(reply);
          slot->client->answers[slot->index] = {error ? error->name : "",
                                                error && error->message ? error->message : ""};
          return 1;
        },
        slots.back().get(), "");
    EXPECT_GE(r, 0);
  }
  // Serves both sides until `done` holds (20 s at most).
  bool pumpUntil(ManualExecutor& executor, const std::function<bool()>& done) {
    // Client and service share this thread, so a round gives both a turn: first the replies that
    // have come in are handled one by one until none is left, then the client waits up to 10,000
    // microseconds (10 ms) for more, then the executor lets the service work.
    return testsupport::eventually(done, testsupport::patientSeconds, [&] {
      while (sd_bus_process(bus, nullptr) > 0) {
      }
      sd_bus_wait(bus, 10000);
      executor.waitAndRun(0.01);
    });
  }
};

TEST(IntentsBusTests, BeyondSixtyFourWaitingCallsTheNextIsNotReadyAtOnce) {
  BusFixture bus;
  RawClient client;
  // No services are registered yet, so the calls wait. They are numbered from 1 in sending order,
  // and one connection keeps that order, so number 65 is the first to find 64 already waiting.
  for (int i = 1; i <= 65; ++i) client.call(i, "SuggestedLists");
  ASSERT_TRUE(client.pumpUntil(bus.kit.exec, [&] { return !client.answers.empty(); }));
  // Only the 65th is answered, at once (the executor's clock has not moved).
  ASSERT_EQ(client.answers.size(), 1u);
  // Checked before the lookups below, since operator[] on the map would add an empty answer for a
  // missing key, and an empty error reads as success.
  ASSERT_TRUE(client.answers.contains(65));
  EXPECT_EQ(client.answers[65].error, notReadyError);
  EXPECT_EQ(client.answers[65].message, IntentNotReady::errorDescription());
  EXPECT_EQ(bus.service->waitingCalls(), maxWaitingCalls);

  // The waiting calls look again 0.05 s after registration.
  bus.registerServices();
  bus.kit.exec.advance(IntentServices::lookInterval);
  ASSERT_TRUE(client.pumpUntil(bus.kit.exec, [&] { return client.answers.size() == 65; }));
  for (int i = 1; i <= 64; ++i) EXPECT_EQ(client.answers[i].error, "") << i;
  EXPECT_EQ(bus.service->waitingCalls(), 0u);
}

TEST(IntentsBusTests, TheClientRefusesBadValuesBeforeAnyCall) {
  // No bus at this address: a call would end with 1, a refused value ends with 64 first.
  const auto noBus = environment("unix:path=/nonexistent/bus");
  testsupport::TempFolder folder;
  // Runs the client to its end with a blocking wait, which is fine here because this test serves
  // no bus that the client could be waiting for.
  auto exitOf = [&](std::vector<std::string> words, std::string* err = nullptr) {
    words.insert(words.begin(), VOSSA_INTENT_CLIENT);
    apptest::Process process(folder, words, noBus);
    auto status = process.wait();
    if (err) *err = process.standardError();
    return status;
  };
  struct BadValue {
    std::vector<std::string> words;
    // A part of the error text that must be printed: the values that are allowed, or the reason
    // for the refusal.
    std::string accepted;
  };
  const BadValue bad[] = {
      {{"control", "focus", "maybe"}, "on, off"},
      {{"control", "breathe", "--minutes", "two"}, "whole number"},
      {{"control", "breathe", "--style", std::string(maxTextBytes + 1, 'a')}, "longer than 4096"},
      {{"control", "breathe", "--colour", "red"}, "unknown option --colour"},
      {{"lists", "--id", "nope"}, "not a UUID"},
      {{"dance"}, "unknown command"},
      {{"breathe-now", "--length", "2"}, "length must be one of: 1, 3, 5"},
      {{"breathe-now", "--style", "deep"}, "style must be one of: calm, reset, ground"},
      {{"start-focus", "--length", "30"}, "length must be one of: 25, 50, 90"},
      {{"start-focus", "--list", "nope"}, "lists is not a UUID"},
      {{"start-focus", "--mode", "hard"}, "mode must be one of: gentle, firm"},
      {{"set-block", "--state", "on"}, "set-block needs --block"},
      {{"set-block", "--block", "nope"}, "block is not a UUID"},
      {{"set-block", "--block", UUID().uuidString(), "--state", "maybe"}, "state must be one of: on, off"},
      {{"is-block-running", "--block", "nope"}, "block is not a UUID"},
      {{"end-focus", "--now", "yes"}, "unknown option --now"},
      {{"open", "--view", "settings"}, "view must be one of: today, blocks, lists, breathe, insights"},
      {{"focus-filter", "dim"}, "on, off, show"},
      {{"focus-filter", "on", "--list", "nope"}, "lists is not a UUID"},
      {{"focus-filter", "off", "--mode", "firm"}, "takes no options"},
  };
  for (const auto& value : bad) {
    SCOPED_TRACE(value.words.front() + " " + (value.words.size() > 1 ? value.words[1] : ""));
    std::string err;
    EXPECT_EQ(exitOf(value.words, &err), 64);
    EXPECT_NE(err.find(value.accepted), std::string::npos) << err;
  }
  // The counterpart to the table: good values get past the checks, try the call and end with 1 at
  // the dead address. Without this, the 64s above would not show that the refusal came before the
  // call.
  EXPECT_EQ(exitOf({"control", "focus", "on"}), 1);
  EXPECT_EQ(exitOf({"breathe-now", "--length", "3"}), 1);
}

TEST(IntentsBusTests, TheClientPrintsTheNotReadyMessageAndEndsWithOne) {
  BusFixture bus;
  // Started directly and not through run(), which would wait for the end: the test has to move the
  // clock while the client still waits.
  apptest::Process client(bus.folder, {VOSSA_INTENT_CLIENT, "lists"}, environment());
  // The call must have reached the service before the clock moves. Advanced earlier, the time
  // would pass before the wait had begun, and the client would go on waiting.
  ASSERT_TRUE(runUntil(bus.kit.exec, [&] { return bus.service->waitingCalls() == 1; }));
  bus.kit.exec.advance(IntentServices::longestWait + 0.1);
  ASSERT_TRUE(runUntil(bus.kit.exec, [&] { return client.status().has_value(); }));
  EXPECT_EQ(client.status(), 1);
  EXPECT_EQ(client.standardError(), IntentNotReady::errorDescription() + "\n");
  EXPECT_EQ(client.standardOutput(), "");
}

TEST(IntentsBusTests, TheClientsControlsReachTheHost) {
  BusFixture bus;
  bus.registerServices();
  EXPECT_EQ(bus.run({VOSSA_INTENT_CLIENT, "control", "focus", "on"}).status, 0);
  ASSERT_EQ(bus.windows.size(), 1u);
  EXPECT_EQ(bus.windows[0], appcore::Router::Window::main());
  EXPECT_EQ(*bus.router.sheet, appcore::Router::Sheet::focus());
  EXPECT_EQ(bus.run({VOSSA_INTENT_CLIENT, "control", "breathe", "--style", "ground", "--minutes", "5"}).status, 0);
  ASSERT_EQ(bus.windows.size(), 2u);
  // The expected key is made by the services' own conversion of the words "ground" and 5, so the
  // test checks that both options arrive, not how they are turned into a key.
  EXPECT_EQ(bus.windows[1], appcore::Router::Window::breathe(bus.services->sessionKey(std::string("ground"), 5)));
}

TEST(IntentsBusTests, TheFocusFilterKeepsTheExistingListsQuiet) {
  BusFixture bus;
  bus.registerServices();
  const domain::AppList quiet = appcore::modeltest::siteList("Quiet", {"video.example"});
  appcore::AppModelTestAccess::setLists(*bus.model, {quiet});
  // The first id belongs to no list. The call still succeeds, and the filter is expected to keep
  // the one id that the model knows.
  const std::string lists = "['" + UUID().uuidString() + "', '" + quiet.id.uuidString() + "']";
  EXPECT_EQ(bus.run(gdbus("SetFocusFilter", "{'lists': <" + lists + ">, 'mode': <'firm'>}")).status, 0);
  ASSERT_TRUE(bus.model->focusFilter->has_value());
  EXPECT_EQ((*bus.model->focusFilter)->listIDs, std::vector<UUID>{quiet.id});
  EXPECT_EQ((*bus.model->focusFilter)->mode, domain::Mode::firm);
  // No lists: the filter ends, whatever its mode.
  EXPECT_EQ(bus.run(gdbus("SetFocusFilter", "{}")).status, 0);
  EXPECT_FALSE(bus.model->focusFilter->has_value());
}

using appcore::modeltest::seededEnvironment;

// The service with the application's own performs, over a seeded model.
struct PerformingFixture : BusFixture {
  explicit PerformingFixture(std::optional<appcore::AppEnvironment> env = std::nullopt) : BusFixture(std::move(env)) {
    // Replaces the whole table of performs, so the clients in these tests reach the application's
    // real ones. The check covers a base constructor that returned early.
    if (service) service->appIntents = appIntentPerforms();
    registerServices();
  }
  Ran client(std::vector<std::string> words) {
    words.insert(words.begin(), VOSSA_INTENT_CLIENT);
    return run(words);
  }
  // Finds a seeded Block's id by its name. An unknown name records a failure and gives an empty
  // text, so the test goes on to its own checks.
  std::string blockID(const std::string& name) const {
    for (const auto& block : *model->blocks)
      if (block.name == name) return block.id.uuidString();
    ADD_FAILURE() << "no Block " << name;
    return {};
  }
};

TEST(IntentsBusTests, TheClientPrintsTheIntentsAnswersAndEndsWithOneOnARefusal) {
  struct Case {
    appcore::Seed seed;
    std::vector<std::string> words;  // "DEEP" stands for Deep Work's id
    int status;
    std::string out, err;
  };
  // Begins with a space because the Block's name is put in front: "Deep Work" + " is Firm until
  // 12:00, …".
  const std::string firmRefusal =
      " is Firm until 12:00, so a shortcut can’t turn it off. Ending early takes a 3-minute breath in Vossa.\n";
  const Case cases[] = {
      {appcore::Seed::running,
       {"todays-numbers"},
       0,
       "Breaths: 3\nMinutes breathed: 5\nStayed off: 4\n3 breaths, 5 minutes breathed, stayed off 4 times.\n",
       ""},
      {appcore::Seed::running, {"set-block", "--block", "DEEP"}, 0, "Deep Work is off.\n", ""},
      {appcore::Seed::running, {"set-block", "--block", "DEEP", "--state", "on"}, 0, "Deep Work was already on.\n", ""},
      {appcore::Seed::running,
       {"is-block-running", "--block", "DEEP"},
       0,
       "true\nYes. Deep Work is running until 12:00.\n",
       ""},
      {appcore::Seed::firm, {"set-block", "--block", "DEEP"}, 1, "", "Deep Work" + firmRefusal},
      {appcore::Seed::focus, {"start-focus"}, 1, "", "A Focus is already running until 11:26.\n"},
      {appcore::Seed::focus,
       {"end-focus"},
       1,
       "",
       "Focus is Firm until 11:26, so a shortcut can’t turn it off. Ending early takes a 3-minute breath in Vossa.\n"},
      {appcore::Seed::focus,
       {"control", "focus", "off"},
       1,
       "",
       "Focus is Firm until 11:26, so the Controls window can’t turn it off. Ending early takes a 3-minute breath in "
       "Vossa.\n"},
      {appcore::Seed::empty, {"is-block-running"}, 0, "false\nNo. No Block is running now.\n", ""},
      {appcore::Seed::empty, {"end-focus"}, 0, "No Focus is running.\n", ""},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh bus, model and seed. The set-block case that turns Deep Work off
    // would otherwise spoil the next one, which expects it to be on already.
    PerformingFixture bus(seededEnvironment(c.seed));
    // The words are copied because the Block's id is known only once this case's model is seeded;
    // DEEP is then replaced in the copy.
    std::vector<std::string> words = c.words;
    for (auto& word : words)
      if (word == "DEEP") word = bus.blockID("Deep Work");
    SCOPED_TRACE(c.words.front() + " " + std::to_string(static_cast<int>(c.seed)));
    const auto focusBefore = bus.model->runningFocus();
    auto ran = bus.client(words);
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_EQ(ran.out, c.out);
    EXPECT_EQ(ran.err, c.err);
    // A refused focus call leaves the focus as it was.
    if (c.status != 0 && c.seed == appcore::Seed::focus) { EXPECT_EQ(bus.model->runningFocus(), focusBefore); }
  }
}

TEST(IntentsBusTests, APerformTurnsAValueTheIntentRefusesAndServicesThatNeverComeIntoTheirErrors) {
  // No bus and no registered services: the performs are called directly, past the bus's own checks
  // on the values.
  intentstest::IntentsFixture f;
  auto performs = appIntentPerforms();
  std::vector<AppIntentAnswer> answers;
  auto collect = [&](AppIntentAnswer answer) { answers.push_back(std::move(answer)); };
  // A value outside the intent's table (the bus's own table refuses it first).
  Arguments tooLong;
  tooLong.options["length"] = std::int64_t{2};
  // The answer is there as soon as the call returns, although the services never came: the value
  // is checked before the perform waits for them.
  performs.at("BreatheNow")(f.kit.exec, tooLong, collect);
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_FALSE(answers[0].has_value());
  EXPECT_EQ(answers[0].error(), (AppIntentFault{invalidArgsError, "length: 2 is not a valid value"}));
  // No services within the wait.
  auto waiting = performs.at("GetTodaysNumbers")(f.kit.exec, {}, collect);
  f.kit.exec.advance(IntentServices::longestWait + 0.1);
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_FALSE(answers[1].has_value());
  EXPECT_EQ(answers[1].error(), (AppIntentFault{notReadyError, IntentNotReady::errorDescription()}));
  EXPECT_TRUE(f.windows.empty());
}

TEST(IntentsBusTests, TheClientStartsAFocusOpensViewsAndBreathes) {
  PerformingFixture bus(seededEnvironment(appcore::Seed::empty));
  const domain::AppList quiet = appcore::modeltest::siteList("Quiet", {"video.example"});
  bus.model->save(quiet);
  auto ran = bus.client({"start-focus", "--length", "25", "--list", quiet.id.uuidString(), "--mode", "gentle"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  // 25 minutes ending at 11:13 means the seeded model's clock stands at 10:48.
  EXPECT_EQ(ran.out, "Focus started: 25 minutes, until 11:13.\n");
  ASSERT_TRUE(bus.model->runningFocus().has_value());
  EXPECT_EQ(bus.model->runningFocus()->listIDs, std::vector<UUID>{quiet.id});
  ran = bus.client({"end-focus"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "Focus ended. That’s okay.\n");
  EXPECT_FALSE(bus.model->runningFocus().has_value());

  // "Breathe Now" with nothing chosen: the 1-minute calm session; "Open Vossa" on a view.
  EXPECT_EQ(bus.client({"breathe-now"}).status, 0);
  EXPECT_EQ(bus.client({"open", "--view", "lists"}).status, 0);
  // Compares the whole list in order, so it also shows that starting and ending the Focus above
  // opened no window.
  EXPECT_EQ(bus.windows,
            (std::vector<appcore::Router::Window>{appcore::Router::Window::breathe(domain::SessionKey{
                                                      domain::BreathStyle::calm, domain::BreathLength::one}),
                                                  appcore::Router::Window::main()}));
  EXPECT_EQ(*bus.router.section, appcore::Router::Section::lists);
}

TEST(IntentsBusTests, TheClientsFocusFilterWritesTheFileAndChangesTheModelsFilter) {
  testsupport::TempFolder config;
  // Must be set before the path is looked up and before a client starts. The environment is
  // gathered anew for each run, so the clients write to the same temporary folder that this
  // process reads. Declared after the folder, the setting is undone before the folder is removed.
  testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", config.path());
  PerformingFixture bus;
  const domain::AppList social = appcore::modeltest::siteList("Social", {"social.example"});
  const domain::AppList news = appcore::modeltest::siteList("News", {"news.example"});
  appcore::AppModelTestAccess::setLists(*bus.model, {social, news});
  const std::string file = FocusFilterFile::standardPath();

  auto ran = bus.client({"focus-filter", "show"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "No Lists · Gentle\n") << "no file: the filter's defaults";

  ran = bus.client(
      {"focus-filter", "on", "--list", social.id.uuidString(), "--list", news.id.uuidString(), "--mode", "firm"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  const auto written = FocusFilterFile::read(file);
  ASSERT_TRUE(written.has_value());
  // The file keeps both ids in the order given on the command line; the model's filter is compared
  // with the same order below.
  EXPECT_EQ(*written, (FocusFilterValue{{social.id, news.id}, FocusModeOption::firm}));
  // Masked with all nine permission bits, so any access for the group or others fails the test:
  // the file is readable and writable by its owner alone.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(bus.model->focusFilter->has_value());
  EXPECT_EQ((*bus.model->focusFilter)->listIDs, (std::vector<UUID>{social.id, news.id}));
  EXPECT_EQ((*bus.model->focusFilter)->mode, domain::Mode::firm);
  ran = bus.client({"focus-filter", "show"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "Social, News · Firm\n");

  ran = bus.client({"focus-filter", "off"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(bus.model->focusFilter->has_value());

  // A bad value writes nothing.
  EXPECT_EQ(bus.client({"focus-filter", "on", "--list", social.id.uuidString(), "--mode", "hard"}).status, 64);
  // The file was removed by "off" above, so finding one here would mean that the refused command
  // had written it.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(IntentsBusTests, TheClientListsTheShortcutsWithoutTheBus) {
  testsupport::TempFolder folder;
  apptest::Process process(folder, {VOSSA_INTENT_CLIENT, "shortcuts"}, environment("unix:path=/nonexistent/bus"));
  EXPECT_EQ(process.wait(), 0) << process.standardError();
  const std::string out = process.standardOutput();
  for (const char* line : {"Breathe Now · circle.circle · Breathe Now\n", "  Take a breath with Vossa\n",
                           "Today’s Numbers · chart.bar · Get Today’s Numbers\n", "  How am I doing in Vossa\n",
                           "Open Vossa · sun.horizon · Open Vossa\n  Open Vossa\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
  // The phrases hold a placeholder for the application's name, and it must be filled in before
  // printing.
  EXPECT_EQ(out.find("${applicationName}"), std::string::npos);
}

TEST(IntentsBusTests, TheServiceFileIsWrittenOnlyWhenItChanges) {
  testsupport::TempFolder data;
  const std::string file = data / "dbus-1/services/app.vossa.Vossa.service";
  const std::string program = "/opt/It's Vossa/Vossa.app/Contents/MacOS/Vossa";
  // Whether the file was written; absent when it could not be.
  auto write = [&](const std::string& executable) -> std::optional<bool> {
    auto written = writeBusServiceFile(executable, data.path());
    return written ? std::optional<bool>(*written) : std::nullopt;
  };
  EXPECT_EQ(write(program), true);
  // The apostrophe in the path needs two layers of quoting. The shell form closes the quote, adds
  // \' and opens it again; the backslash is then doubled because the service file has escapes of
  // its own. The file therefore reads 'It'\\''s Vossa…', and the C++ literal doubles both
  // backslashes once more.
  EXPECT_EQ(readFile(file, 4096),
            "[D-BUS Service]\nName=app.vossa.Vossa\nExec='/opt/It'\\\\''s Vossa/Vossa.app/Contents/MacOS/Vossa'\n");
  const auto written = std::filesystem::last_write_time(file);
  EXPECT_EQ(write(program), false);
  // An unchanged modification time shows that the file was left alone and not rewritten with the
  // same text.
  EXPECT_EQ(std::filesystem::last_write_time(file), written);
  EXPECT_EQ(write("/usr/bin/vossa"), true);
  EXPECT_EQ(readFile(file, 4096), "[D-BUS Service]\nName=app.vossa.Vossa\nExec='/usr/bin/vossa'\n");
  // A path that cannot stand in the line leaves the file as it was.
  EXPECT_EQ(write("/opt/Vossa\nExec=/bin/sh"), std::nullopt);
  EXPECT_EQ(readFile(file, 4096), "[D-BUS Service]\nName=app.vossa.Vossa\nExec='/usr/bin/vossa'\n");
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app::intentsbus
