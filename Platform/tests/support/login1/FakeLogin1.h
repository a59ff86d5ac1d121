#pragma once
// logind for bus tests: owns org.freedesktop.login1 on the system bus (the test's private bus)
// from a connection and thread of its own, serves the manager's session look-ups and the session
// objects' LockedHint, Active and State, and sends the signals and property changes a test asks
// for. Running on its own thread, it also answers while the test's main thread waits in a call.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <systemd/sd-bus.h>

namespace vossa::testsupport {

class FakeLogin1 {
 public:
  struct Session {
    std::string id;
    bool lockedHint = false;
    bool active = true;
    std::string state = "active";
  };
  struct Setup {
    std::vector<Session> sessions;
    // What GetSession("auto") finds: the caller's session, else the user's display session.
    std::optional<std::string> autoSession;
    // What GetSessionByPID finds for this process.
    std::optional<std::string> pidSession;
  };

  static std::string pathOf(const std::string& id) { return "/org/freedesktop/login1/session/" + id; }

  // Connects and owns the name before it returns; stops the test when it cannot.
  explicit FakeLogin1(Setup setup);
  ~FakeLogin1();
  FakeLogin1(const FakeLogin1&) = delete;
  FakeLogin1& operator=(const FakeLogin1&) = delete;

  // Each of these runs on the fake's thread after the earlier ones; what it sends is with the
  // bus when it returns.
  void prepareForSleep(bool start);
  void prepareForShutdown(bool start);
  void lock(const std::string& session);
  void unlock(const std::string& session);
  void setLockedHint(const std::string& session, bool value);
  void setActive(const std::string& session, bool value);
  void setState(const std::string& session, const std::string& state);
  // Answers nothing from now until resume().
  void pause();
  void resume();

  // The calls received so far, in order: "GetSession <id>", "GetSessionByPID", "GetAll <path>",
  // "Get <path>".
  std::vector<std::string> calls() const;
  bool received(const std::string& call) const;

  // The unique name of the fake's connection.
  const std::string& uniqueName() const { return uniqueName_; }

  // sd-bus callbacks, on the fake's thread.
  static int getSession(sd_bus_message*, void*, sd_bus_error*);
  static int getSessionByPid(sd_bus_message*, void*, sd_bus_error*);
  static int findSession(sd_bus*, const char*, const char*, void*, void**, sd_bus_error*);
  static int property(sd_bus*, const char*, const char*, const char*, sd_bus_message*, void*,
                      sd_bus_error*);
  static int filter(sd_bus_message*, void*, sd_bus_error*);

 private:
  void perform(std::function<void()> task, bool wait);
  void run();
  Session* find(const std::string& id);
  void note(std::string call);
  void emitChanged(const std::string& session, const char* property);

  Setup setup_;  // the fake's thread's only
  sd_bus* bus_ = nullptr;
  std::vector<sd_bus_slot*> slots_;
  std::string uniqueName_;
  int wake_ = -1;

  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::deque<std::function<void()>> tasks_;
  std::uint64_t queued_ = 0;
  std::uint64_t finished_ = 0;
  bool stopping_ = false;
  bool paused_ = false;
  std::vector<std::string> calls_;
  std::thread thread_;
};

}  // namespace vossa::testsupport
