#pragma once
// The kit for the keep-alive record and the login-items watch: the shared keep-alive file emptied
// first, the Block that makes a commitment, and readings of what the model wrote and recorded.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <SharedState/KeepAliveState.h>
#include <VossaData/StoredKey.h>

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>

namespace vossa::appcore::keepalivetest {

constexpr double hour = 3'600;
constexpr double day = 86'400;

// "Work": example.com every day from 09:00 to 17:00, firm, in Ultra Hard mode when asked.
inline domain::Block workBlock(bool ultraHard) {
  return modeltest::testBlock(
      {.name = "Work", .websites = {"example.com"}, .schedule = modeltest::daily(9, 17), .ultraHard = ultraHard});
}

// The kit with no keep-alive file from an earlier test of this process and the bundle at a known
// place. Its clock reads 08:59:30 on Monday 2 March 2026 until a test moves it.
struct KeepAliveKit {
  static constexpr const char* bundle = "/opt/Applications/Vossa.app";

  modeltest::AppModelKit kit;

  KeepAliveKit() {
    shared::KeepAliveState::file().remove();
    kit.setup->setAppPath(bundle);
  }

  // The Block stored and the clock at 09:00:30, so that it runs when the model starts.
  void storeRunningBlock(bool ultraHard) {
    kit.store->save(workBlock(ultraHard));
    kit.clocks->advance(60);
  }
  // The health the blocking service reports for the keep-alive agent.
  void agentRegistered(bool registered) {
    blocking::BlockingHealth health = kit.blocking->health();
    health.keepAliveRegistered = registered;
    kit.blocking->setHealth(health);
  }

  static std::optional<shared::KeepAliveState> written() { return shared::KeepAliveState::file().read(); }
  // The file's inode: every write replaces the file, so a new inode means a write even when the
  // content came out the same.
  static ino_t inode() {
    struct stat st {};
    if (::stat(shared::KeepAliveState::file().path().c_str(), &st) != 0) return 0;
    return st.st_ino;
  }
  // The setup's calls that registered the agent.
  int agentRegistrations() const {
    return static_cast<int>(
        std::count(kit.setup->calls.begin(), kit.setup->calls.end(), FakeSystemSetup::Call::keepAliveAgent(true)));
  }
  static int bypassEvents(const AppModel& model) {
    return static_cast<int>(std::count_if(model.events->begin(), model.events->end(), [](const auto& e) {
      return std::holds_alternative<domain::ActivityEvent::UltraHardBypassed>(e.value());
    }));
  }
  int sent(std::string_view id) const {
    const auto& all = kit.notifier->sent();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& n) { return n.id == id; }));
  }
  void storeBypassNoted(Date at) { kit.store->set(data::StoredKey<Date>("ultraHardBypassNoted"), at); }
};

}  // namespace vossa::appcore::keepalivetest
