#pragma once
// What the app model's tests run it on: virtual time (a ManualExecutor that also drives the pinned
// clocks), a store that counts what was saved under each key, a keyring that can be locked, a
// blocking service that records its calls, and the fakes of the other services.
//
//   AppModelKit kit;                     // wall clock at kit.origin, executor time 0
//   auto model = kit.makeModel();
//   model->start(false);
//   kit.exec.advance(10);                // both clocks move; timers fire on the way
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/FakeNotifier.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/SilentBreathingFactory.h>

#include <VossaData/InMemoryStore.h>
#include <VossaData/SecureStore.h>

#include <Foundation/ManualExecutor.h>

#include <support/Calendars.h>

#include <map>
#include <type_traits>
#include <memory>
#include <string>
#include <vector>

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

  AppEnvironment environment() const {
    return AppEnvironment(clocks,
                          std::make_shared<FixedCalendarSource>(testsupport::zonedCalendar("UTC"), Locale("en_GB")),
                          store, secure, blocking, std::make_shared<FakeAppCatalog>(std::vector<InstalledApp>{}),
                          notifier, std::make_shared<SilentBreathingFactory>(1.0), nullptr, 1.0, false,
                          "app.vossa.Vossa", setup);
  }
  std::unique_ptr<AppModel> makeModel() { return std::make_unique<AppModel>(environment(), exec); }
  // The wall clock now.
  Date wall() const { return clocks->now(); }
};

}  // namespace vossa::appcore::modeltest

namespace vossa::appcore {

// Reaches into a model under test: sets an observed field as an operation of the model would
// (without the operation's store writes or its pass) and reads the model's plain state.
class AppModelTestAccess {
 public:
  template <class T>
  static void assign(ModelValue<T>& field, std::type_identity_t<T> value) {
    field.value_.set(std::move(value));
  }
  static const BreatheBreakTracker& breatheBreak(const AppModel& model) { return model.breatheBreak_; }
};

}  // namespace vossa::appcore
