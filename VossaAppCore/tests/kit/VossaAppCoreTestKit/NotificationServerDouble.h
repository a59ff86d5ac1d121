#pragma once
// A notification server for bus tests: owns org.freedesktop.Notifications on the test's private
// session bus, records every call, answers Notify with ids of its own (replacing in place when
// asked to), and sends the signals a test asks for. It runs on the test's ManualExecutor, so it
// answers while the executor runs, exactly as a server in another process would.

#include <Foundation/ManualExecutor.h>

#include <systemd/sd-bus.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vossa::appcore::testing {

class NotificationServerDouble {
 public:
  struct Options {
    // False: a plain connection that owns no name and serves nothing (a stranger on the bus).
    bool ownName = true;
    // Whether GetCapabilities lists "body-markup".
    bool bodyMarkup = true;
  };
  struct Notified {
    std::string sender;
    std::string appName;
    std::uint32_t replacesID = 0;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;  // Booleans as "true"/"false", strings as they are
    std::uint32_t id = 0;                        // the id answered
  };

  NotificationServerDouble(ManualExecutor& executor, Options options);
  explicit NotificationServerDouble(ManualExecutor& executor) : NotificationServerDouble(executor, Options{}) {}
  ~NotificationServerDouble();
  NotificationServerDouble(const NotificationServerDouble&) = delete;
  NotificationServerDouble& operator=(const NotificationServerDouble&) = delete;

  // Every method called, by member name, in order.
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<Notified>& notified() const { return notified_; }
  const std::vector<std::uint32_t>& closeRequests() const { return closeRequests_; }
  // The ids on screen now.
  const std::set<std::uint32_t>& shown() const { return shown_; }
  const std::string& uniqueName() const { return uniqueName_; }

  // The user clicked: ActionInvoked(id, action), sent to `destination` as servers do.
  void invokeAction(std::uint32_t id, const std::string& action, const std::string& destination);
  // The user dismissed it: NotificationClosed(id, 2).
  void dismiss(std::uint32_t id, const std::string& destination);

  static int filter(sd_bus_message* m, void* self, sd_bus_error*);

 private:
  int handle(sd_bus_message* m);
  int notify(sd_bus_message* m);
  void sendSignal(const char* member, const std::string& destination, std::uint32_t id, const std::string* action);
  void process();

  Options options_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* filter_ = nullptr;
  std::string uniqueName_;
  WatchHandle watch_;
  std::uint32_t nextID_ = 1;
  std::vector<std::string> calls_;
  std::vector<Notified> notified_;
  std::vector<std::uint32_t> closeRequests_;
  std::set<std::uint32_t> shown_;
};

}  // namespace vossa::appcore::testing
