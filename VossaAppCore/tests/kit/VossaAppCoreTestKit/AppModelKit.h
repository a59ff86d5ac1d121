#pragma once
// The app model's test kit: what the app model's tests, and the tests of everything built on the
// model (the shell, the intents, the features' models), run a model on.
//
// - Virtual time: a ManualExecutor that also drives the pinned clocks.
// - A store in memory that counts what was saved under each key, a keyring that can be locked, a
//   blocking service that records its calls, and the fakes of the other services.
// - Fixed calendars (UTC unless the test picks Europe/Berlin, America/New_York, ...) and the en_GB
//   locale for formatted times.
// - Blocks and lists with named fields (testBlock, testList, daily), a seed's environment, and a
//   router that writes down the windows it is asked for.
//
//   AppModelKit kit;                     // wall clock at kit.origin, executor time 0, UTC
//   kit.zone = "Europe/Berlin";          // optional, before the model is made
//   kit.store->save(testBlock({.name = "Work", .websites = {"news.example"}, .schedule = daily(9, 17)}));
//   auto model = kit.makeModel();
//   model->start(false);
//   kit.exec.advance(10);                // both clocks move; timers fire on the way
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/CalendarSource.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/FakeNotifier.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SilentBreathingFactory.h>

#include <VossaData/InMemoryStore.h>
#include <VossaData/SecureStore.h>

#include <Foundation/ManualExecutor.h>

#include <VossaDomainTestKit/Blocks.h>

#include <support/Calendars.h>
#include <support/TempFolder.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <type_traits>
#include <memory>
#include <string>
#include <vector>

namespace vossa::appcore {

// Reaches into a model under test: sets an observed field as an operation of the model would
// (without the operation's store writes or its pass), or a value no operation would produce.
class AppModelTestAccess {
 public:
  template <class T>
  static void assign(ModelValue<T>& field, std::type_identity_t<T> value) {
    field.value_.set(std::move(value));
  }
  static void setLists(AppModel& model, std::vector<domain::AppList> lists) { model.lists.value_.set(std::move(lists)); }
  // A plan as if a pass had made it; the next pass makes its own again.
  static void setPlan(AppModel& model, domain::BlockPlan plan) { model.assignPlan(std::move(plan)); }
};

}  // namespace vossa::appcore

namespace vossa::appcore::modeltest {

// Reaches the keyed-value hooks of any store, to forward to them.
struct StoreHooks : data::VossaStore {
  static std::optional<std::string> read(data::VossaStore& store, const std::string& name) {
    return (store.*(&StoreHooks::storedJSON))(name);
  }
  static void write(data::VossaStore& store, const std::string& name, const std::optional<std::string>& json) {
    (store.*(&StoreHooks::storeJSON))(name, json);
  }
};

// A store over another (an InMemoryStore unless given) that counts the writes of every keyed
// value and records prunes, so a test can say "saved twice" or "never written".
class CountingStore final : public data::VossaStore {
 public:
  explicit CountingStore(std::shared_ptr<data::VossaStore> inner = std::make_shared<data::InMemoryStore>())
      : inner_(std::move(inner)) {}

  std::vector<domain::Block> loadBlocks() override { return inner_->loadBlocks(); }
  void save(const domain::Block& block) override { inner_->save(block); }
  void deleteBlock(const UUID& id) override { inner_->deleteBlock(id); }
  std::vector<domain::AppList> loadLists() override { return inner_->loadLists(); }
  void save(const domain::AppList& list) override { inner_->save(list); }
  void deleteList(const UUID& id) override { inner_->deleteList(id); }
  std::vector<domain::ActivityEvent> events(Date since) override {
    ++eventReads;
    return inner_->events(since);
  }
  void append(const domain::ActivityEvent& event) override { inner_->append(event); }
  void updateBreath(const domain::BreathRecord& record) override { inner_->updateBreath(record); }
  void pruneEvents(Date before) override {
    prunedBefore.push_back(before);
    inner_->pruneEvents(before);
  }
  void eraseEverything() override { inner_->eraseEverything(); }

  // How often the key was written (removals count).
  int saves(const std::string& name) const {
    auto it = saves_.find(name);
    return it == saves_.end() ? 0 : it->second;
  }
  // The stored JSON itself, and a way to plant any payload.
  std::optional<std::string> raw(const std::string& name) { return StoreHooks::read(*inner_, name); }
  void plant(const std::string& name, const std::string& json) { StoreHooks::write(*inner_, name, json); }
  void resetCounts() { saves_.clear(); }

  std::vector<Date> prunedBefore;
  int eventReads = 0;

 protected:
  std::optional<std::string> storedJSON(const std::string& name) override { return StoreHooks::read(*inner_, name); }
  void storeJSON(const std::string& name, const std::optional<std::string>& json) override {
    ++saves_[name];
    StoreHooks::write(*inner_, name, json);
  }

 private:
  std::shared_ptr<data::VossaStore> inner_;
  std::map<std::string, int> saves_;
};

// A keyring in memory that can be locked: while `unavailable`, reads say so and writes fail.
class LockableSecureStore final : public data::SecureStore {
 public:
  bool unavailable = false;
  int writes = 0;  // successful writes
  std::map<std::string, std::string, std::less<>> items;

 protected:
  data::SecureData readData(std::string_view account) override {
    if (unavailable) return {data::SecureReadStatus::unavailable, {}};
    auto it = items.find(account);
    if (it == items.end()) return {data::SecureReadStatus::noItem, {}};
    return {data::SecureReadStatus::found, it->second};
  }
  bool writeData(std::string_view account, const std::optional<std::string>& bytes) override {
    if (unavailable) return false;
    ++writes;
    if (bytes) {
      items[std::string(account)] = *bytes;
    } else {
      items.erase(std::string(account));
    }
    return true;
  }
};

// A blocking service that does nothing but write down what it was asked.
class RecordingBlockingService final : public blocking::BlockingService {
 public:
  void start() override { calls.push_back("start"); }
  void stop() override { calls.push_back("stop"); }
  void refresh() override { calls.push_back("refresh"); }
  void finish(const blocking::Reach&, const blocking::PauseOutcome&) override { calls.push_back("finish"); }
  void recheckHealth() override { calls.push_back("recheckHealth"); }
  void setHealth(blocking::BlockingHealth h) { updateHealth(std::move(h)); }
  int count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call ? 1 : 0;
    return n;
  }
  std::vector<std::string> calls;
};

// The armed timers of one kind, in firing order: the repeating ones (the heartbeat) or the one-shot
// ones (the boundary timer).
inline std::vector<ManualExecutor::ArmedTimer> armedTimers(const ManualExecutor& exec, bool repeating) {
  std::vector<ManualExecutor::ArmedTimer> out;
  for (const auto& t : exec.armedTimers()) {
    if ((t.interval > 0) == repeating) out.push_back(t);
  }
  return out;
}

// A system setup over the kit's FakeSystemSetup that can hold back the helper's answers and the
// browsers' consent: a scripted reply for begin, heartbeat or end arrives after its delay on the
// ManualExecutor (the call is still recorded in the fake's `calls`); without a script the fake
// answers at once, as ever. It also counts every helper request and every guardApp call,
// including those the fake leaves out of `calls` because they change nothing.
//
//   kit.scripted->script(ScriptedSetup::Call::heartbeat, HelperReply::silent, 1.0);
class ScriptedSetup final : public SystemSetup {
 public:
  enum class Call { begin, heartbeat, end, guardOn, guardOff, sessionEnding };

  ScriptedSetup(std::shared_ptr<FakeSystemSetup> fake, ManualExecutor& exec) : fake_(std::move(fake)), exec_(exec) {}

  // Queues one reply for the next call of that kind (begin, heartbeat or end), `delay` seconds
  // after the call.
  void script(Call call, HelperReply reply, TimeInterval delay = 0) { scripts_[call].push_back({reply, delay}); }
  // Scripts every later reply of all three kinds: the helper answers as the fake does, `delay`
  // seconds late. nullopt answers at once again.
  std::optional<TimeInterval> lateBy;
  // Answers every consent request for a browser that many seconds late (the user reading the
  // system's question); nullopt answers at once.
  std::optional<TimeInterval> automationDelay;
  int count(Call call) const {
    auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
  }
  void resetCounts() { counts_.clear(); }
  // Replies asked for and not delivered yet.
  int pending() const {
    int n = 0;
    for (const auto& t : deliveries_) n += t.isActive() ? 1 : 0;
    return n;
  }

  bool isAccessibilityTrusted() const override { return fake_->isAccessibilityTrusted(); }
  void promptAccessibility() override { fake_->promptAccessibility(); }
  void requestAutomation(const KnownBrowser& browser, Answer<BrowserCoverage::State> answer) override {
    if (!automationDelay) {
      fake_->requestAutomation(browser, std::move(answer));
      return;
    }
    const TimeInterval delay = *automationDelay;
    fake_->requestAutomation(browser, [this, delay, answer = std::move(answer)](BrowserCoverage::State state) {
      deliver(delay, [answer, state] { answer(state); });
    });
  }
  void setLoginItem(bool on, Answer<LoginItemState> answer) override { fake_->setLoginItem(on, std::move(answer)); }
  void setKeepAliveAgent(bool on, std::function<void()> done) override { fake_->setKeepAliveAgent(on, std::move(done)); }
  LoginItemState keepAliveAgentState() override { return fake_->keepAliveAgentState(); }
  bool isAdministrator() const override { return fake_->isAdministrator(); }
  void open(SystemSettingsPane pane) override { fake_->open(pane); }
  void open(const std::string& url) override { fake_->open(url); }
  void guardApp(bool on) override {
    ++counts_[on ? Call::guardOn : Call::guardOff];
    fake_->guardApp(on);
  }
  std::string appPath() const override { return fake_->appPath(); }
  bool appReleased() const override { return fake_->appReleased(); }
  const std::function<void()>& onAppChange() const override { return fake_->onAppChange(); }
  void setOnAppChange(std::function<void()> callback) override { fake_->setOnAppChange(std::move(callback)); }
  HelperState helperState() const override { return fake_->helperState(); }
  void installHelper(Answer<HelperState> answer) override { fake_->installHelper(std::move(answer)); }
  void uninstallHelper(Answer<HelperState> answer) override { fake_->uninstallHelper(std::move(answer)); }
  void helperBegin(const std::string& appPath, Date until, Date started, Answer<HelperReply> answer) override {
    answerAs(Call::begin, FakeSystemSetup::Call::helperBegin(until, started), std::move(answer),
             [=, this](Answer<HelperReply> a) { fake_->helperBegin(appPath, until, started, std::move(a)); });
  }
  void helperHeartbeat(Answer<HelperReply> answer) override {
    answerAs(Call::heartbeat, FakeSystemSetup::Call::helperHeartbeat(), std::move(answer),
             [this](Answer<HelperReply> a) { fake_->helperHeartbeat(std::move(a)); });
  }
  void helperEnd(Answer<HelperReply> answer) override {
    answerAs(Call::end, FakeSystemSetup::Call::helperEnd(), std::move(answer),
             [this](Answer<HelperReply> a) { fake_->helperEnd(std::move(a)); });
  }
  void helperSessionEnding() override {
    ++counts_[Call::sessionEnding];
    fake_->helperSessionEnding();
  }

 private:
  struct Scripted {
    HelperReply reply;
    TimeInterval delay;
  };

  void answerAs(Call call, FakeSystemSetup::Call record, Answer<HelperReply> answer,
                const std::function<void(Answer<HelperReply>)>& byFake) {
    ++counts_[call];
    auto& queue = scripts_[call];
    if (!queue.empty()) {
      Scripted next = queue.front();
      queue.pop_front();
      fake_->calls.push_back(std::move(record));
      deliver(next.delay, [answer = std::move(answer), reply = next.reply] { answer(reply); });
    } else if (lateBy) {
      TimeInterval delay = *lateBy;
      byFake([this, delay, answer = std::move(answer)](HelperReply reply) {
        deliver(delay, [answer, reply] { answer(reply); });
      });
    } else {
      byFake(std::move(answer));
    }
  }
  void deliver(TimeInterval delay, std::function<void()> reply) {
    deliveries_.push_back(exec_.oneShot(delay, 0, std::move(reply)));
  }

  std::shared_ptr<FakeSystemSetup> fake_;
  ManualExecutor& exec_;
  std::map<Call, std::deque<Scripted>> scripts_;
  std::map<Call, int> counts_;
  std::vector<TimerHandle> deliveries_;
};

// The environment and executor of one model under test.
struct AppModelKit {
  // Monday 2 March 2026, 08:59:30 UTC: half a minute before a 09:00 schedule begins.
  static constexpr double originSeconds = 794'134'770;

  explicit AppModelKit(std::shared_ptr<data::VossaStore> inner = std::make_shared<data::InMemoryStore>())
      : store(std::make_shared<CountingStore>(std::move(inner))) {}

  Date origin = Date(originSeconds);
  ManualExecutor exec{0};
  std::shared_ptr<PinnedClocks> clocks =
      std::make_shared<PinnedClocks>(origin, 1.0, [this] { return exec.now(); });
  std::shared_ptr<CountingStore> store;
  std::shared_ptr<LockableSecureStore> secure = std::make_shared<LockableSecureStore>();
  std::shared_ptr<RecordingBlockingService> blocking = std::make_shared<RecordingBlockingService>();
  std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>(NotificationPermission::allowed);
  std::shared_ptr<FakeSystemSetup> setup =
      std::make_shared<FakeSystemSetup>(std::weak_ptr<blocking::FakeBlockingService>{}, true);
  // What the model is given: `setup`, with helper answers that can be scripted and delayed.
  std::shared_ptr<ScriptedSetup> scripted = std::make_shared<ScriptedSetup>(setup, exec);

  // The zone of the model's calendar (en_GB formats its times), and the sound's output route
  // (none: speakers). Set before the model is made.
  std::string zone = "UTC";
  std::shared_ptr<const breathing::AudioRouteReader> audioRoute;

  // The model's environment: the kit's services, the calendar of `zone`, not seeded.
  AppEnvironment environment() const;
  std::unique_ptr<AppModel> makeModel() { return std::make_unique<AppModel>(environment(), exec); }
  // A model over `env` (a seed's, or the kit's changed) on the kit's executor.
  std::unique_ptr<AppModel> makeModel(AppEnvironment env) { return std::make_unique<AppModel>(std::move(env), exec); }
  // The wall clock now.
  Date wall() const { return clocks->now(); }
};

// Every process that includes the kit keeps its data folder, and with it the shared container, in
// a temporary folder of its own: a model that is not seeded writes "keepalive.json" there, never
// into the user's own. Made before main, so the container's path, worked out once per process on
// first use, lies inside it; removed when the process ends.
class TemporaryDataHome {
 public:
  TemporaryDataHome() : folder_(testsupport::TempFolderOptions{.prefix = "vossa-appmodel"}) {
    ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
  }
  const std::string& path() const { return folder_.path(); }

 private:
  testsupport::TempFolder folder_;
};
inline const TemporaryDataHome temporaryDataHome;

}  // namespace vossa::appcore::modeltest

// Small data of the model's tests.
namespace vossa::appcore::modeltest {

using domain::domaintest::daily;
using domain::domaintest::testBlock;
using domain::domaintest::TestBlock;
using domain::domaintest::testList;
using domain::domaintest::TestList;

// The calendar of a zone ("UTC", "Europe/Berlin", "America/New_York", ...) with the en_GB locale,
// as a fixed source.
std::shared_ptr<FixedCalendarSource> fixedCalendar(const char* zone = "UTC");

// A seed's environment at its default moment, over screens of its own (no display needed).
AppEnvironment seededEnvironment(Seed seed);

// A list of websites only.
inline domain::AppList siteList(std::string name, std::vector<std::string> sites) {
  return testList({.name = std::move(name), .websites = std::move(sites)});
}

// "Work", every day 09:00 to 17:00, blocking one website of its own; the kit's origin is 08:59:30.
inline domain::Block workBlock(domain::Mode mode, bool ultraHard = false, bool enabled = true) {
  return testBlock({.name = "Work",
                    .websites = {"news.example"},
                    .schedule = daily(9, 17),
                    .mode = mode,
                    .ultraHard = ultraHard,
                    .enabled = enabled});
}

// A router whose window requests are written down instead of opening windows.
struct RecordingRouter : Router {
  RecordingRouter() {
    openWindow = [this](const Router::Window& window) { opened.push_back(window); };
  }
  RecordingRouter(const RecordingRouter&) = delete;
  RecordingRouter& operator=(const RecordingRouter&) = delete;
  std::vector<Router::Window> opened;
};

}  // namespace vossa::appcore::modeltest
