// The service manager against a stand-in for systemd's manager object on the test's private bus
// (which serves as the user's and the system's bus alike).

#include <Platform/ServiceManager.h>

#include "../PlatformTesting.h"
#include "../ServiceTesting.h"

#include <Foundation/ManualExecutor.h>
#include <Platform/AgentUnit.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vossa::platform;
using vossa::ManualExecutor;
using vossa::platform::testing::TempFolder;

namespace {
namespace VOSSA_FILE {

const Service& agent = vossa::platform::testing::agentService;
const Service& daemonSocket = vossa::platform::testing::daemonService;

// org.freedesktop.systemd1 on a connection and thread of its own: records each call as
// "<Method> <unit>…" and answers unit-file states from its table (an absent unit is NoSuchUnit).
class FakeSystemd {
 public:
  // The connection is used by this constructor until the thread starts, by the thread alone while
  // it runs, and by the destructor after the join, so it needs no lock. The name is requested with
  // a blocking call, so the object can be reached as soon as the constructor returns.
  FakeSystemd() {
    sd_bus_new(&bus_);
    sd_bus_set_address(bus_, std::getenv("DBUS_SESSION_BUS_ADDRESS"));
    // Marks the connection as one to a message bus, so that starting it performs the Hello
    // exchange and obtains a unique name.
    sd_bus_set_bus_client(bus_, 1);
    if (sd_bus_start(bus_) < 0) std::abort();
    sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/systemd1", "org.freedesktop.systemd1.Manager", vtable,
                             this);
    if (sd_bus_request_name(bus_, "org.freedesktop.systemd1", 0) < 0) std::abort();
    thread_ = std::thread([this] {
      while (!stop_) {
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        // Waits at most 50,000 microseconds, which is 50 ms, so an idle thread soon sees the stop
        // flag.
        sd_bus_wait(bus_, 50'000);
      }
    });
  }
  // The thread must have ended before the connection is closed, because it uses the connection
  // without a lock.
  ~FakeSystemd() {
    stop_ = true;
    thread_.join();
    sd_bus_flush_close_unref(bus_);
  }

  void setState(const std::string& unit, const std::string& state) {
    std::lock_guard lock(mutex_);
    states_[unit] = state;
  }
  void forget(const std::string& unit) {
    std::lock_guard lock(mutex_);
    states_.erase(unit);
  }
  // Returns a copy made under the lock, since the bus thread may append while the test compares.
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  static FakeSystemd& self(void* data) { return *static_cast<FakeSystemd*>(data); }

  void record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  // Each name gets a space in front, so units a and b give " a b" and an empty list gives an empty
  // string. The result can thus be appended straight to a method name. The array and its strings
  // belong to the caller and are freed here.
  static std::string units(sd_bus_message* m) {
    char** list = nullptr;
    sd_bus_message_read_strv(m, &list);
    std::string joined;
    for (char** u = list; u && *u; ++u) {
      joined += std::string(" ") + *u;
      free(*u);
    }
    free(list);
    return joined;
  }

  static int getState(sd_bus_message* m, void* data, sd_bus_error* error) {
    const char* unit = nullptr;
    sd_bus_message_read(m, "s", &unit);
    auto& fake = self(data);
    // Held until the reply is built, because the state's text is read from the table itself.
    std::lock_guard lock(fake.mutex_);
    auto found = fake.states_.find(unit);
    if (found == fake.states_.end())
      return sd_bus_error_setf(error, "org.freedesktop.systemd1.NoSuchUnit", "No such unit %s", unit);
    return sd_bus_reply_method_return(m, "s", found->second.c_str());
  }
  static int reload(sd_bus_message* m, void* data, sd_bus_error*) {
    self(data).record("Reload");
    return sd_bus_reply_method_return(m, "");
  }
  static int enable(sd_bus_message* m, void* data, sd_bus_error*) {
    std::string list = units(m);
    self(data).record("EnableUnitFiles" + list);
    // Drops the leading space to get the table's key, which holds only for a call that names
    // exactly one unit. The lock is taken by record and setState in turn, never nested, as the
    // mutex is not recursive.
    self(data).setState(list.substr(1), "enabled");
    return sd_bus_reply_method_return(m, "ba(sss)", 0, 0);
  }
  static int disable(sd_bus_message* m, void* data, sd_bus_error*) {
    std::string list = units(m);
    // Only records the call: the unit keeps its state in the table.
    self(data).record("DisableUnitFiles" + list);
    return sd_bus_reply_method_return(m, "a(sss)", 0);
  }
  // Shared by starting and stopping. No job is run; the same job path is the answer to both, and
  // the recorded text includes the mode, as in "StartUnit <unit> replace".
  static int job(sd_bus_message* m, void* data, const char* method) {
    const char* unit = nullptr;
    const char* mode = nullptr;
    sd_bus_message_read(m, "ss", &unit, &mode);
    self(data).record(std::string(method) + " " + unit + " " + mode);
    return sd_bus_reply_method_return(m, "o", "/org/freedesktop/systemd1/job/1");
  }
  static int start(sd_bus_message* m, void* data, sd_bus_error*) { return job(m, data, "StartUnit"); }
  static int stopUnit(sd_bus_message* m, void* data, sd_bus_error*) { return job(m, data, "StopUnit"); }

  // The signatures must agree with what the handlers read and append: "asbb" is an array of
  // strings and two booleans. Each handler receives as data the pointer given when the object was
  // added.
  static constexpr sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("GetUnitFileState", "s", "s", getState, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Reload", "", "", reload, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("EnableUnitFiles", "asbb", "ba(sss)", enable, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("DisableUnitFiles", "asb", "a(sss)", disable, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("StartUnit", "ss", "o", start, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("StopUnit", "ss", "o", stopUnit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };

  sd_bus* bus_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::map<std::string, std::string> states_;
  std::vector<std::string> calls_;
};

// A bundle with its agent's unit, a recording pkexec and a manager that believes systemd runs.
struct SystemdFixture {
  // The order matters: the bundle's path is built from the home folder, and the manager, declared
  // last, is destroyed first, while the executor and the fake systemd still exist.
  TempFolder home;
  ManualExecutor executor;
  FakeSystemd systemd;
  std::string bundle = home / "My Apps/Vossa.app";
  std::unique_ptr<ServiceManager> manager;

  SystemdFixture() {
    std::filesystem::create_directories(bundle + "/Contents/Library/LaunchAgents");
    std::ofstream(bundle + "/Contents/Library/LaunchAgents/" + agent.name) << vossa::platform::agentUnitText(bundle);
    ServiceSetup setup;
    setup.bundlePath = bundle;
    setup.configHome = home / "config";
    setup.stateHome = home / "state";
    // Nothing exists at this path until installPkexec writes the script, so a test that installs
    // the daemon must call that first.
    setup.pkexec = home / "pkexec";
    setup.systemdBooted = true;
    manager = makeServiceManager(setup, executor);
  }

  std::string installedUnit() { return home / ("config/systemd/user/" + agent.name); }

  // pkexec's stand-in: records its arguments, prints `message` and exits with `status`.
  void installPkexec(int status, const std::string& message) {
    // Each run appends its arguments as one line, so the log shows how often and in which order it
    // was called. The message and the path stand between single quotes in the script and must not
    // contain one themselves.
    std::ofstream(home / "pkexec") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (home / "pkexec.log") << "'\n"
                                   << "echo '" << message << "'\nexit " << status << "\n";
    std::filesystem::permissions(home / "pkexec", std::filesystem::perms::owner_all);
  }
  // Empty if the script never ran.
  std::string pkexecLog() {
    std::ifstream in(home / "pkexec.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};


TEST(ServiceManagerBusTests, RegisteringTheAgentEnablesAndStartsItsUnit) {
  SystemdFixture f;
  EXPECT_EQ(f.manager->status(agent), ServiceStatus::notRegistered);
  ASSERT_TRUE(f.manager->registerService(agent));
  // The order is part of the expectation: systemd rereads its unit files first, then the unit is
  // enabled, then started.
  EXPECT_EQ(f.systemd.calls(), (std::vector<std::string>{"Reload", "EnableUnitFiles " + agent.name,
                                                         "StartUnit " + agent.name + " replace"}));
  std::ifstream unit(f.installedUnit());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unit), {}), vossa::platform::agentUnitText(f.bundle));
  EXPECT_EQ(f.manager->status(agent), ServiceStatus::enabled);

  // Leaves only the calls of the unregistering to compare. The status queries need no clearing, as
  // the fake does not record them.
  f.systemd.clearCalls();
  EXPECT_EQ(vossa::platform::testing::unregisterNow(*f.manager, agent), std::nullopt);
  EXPECT_EQ(f.systemd.calls(),
            (std::vector<std::string>{"StopUnit " + agent.name + " replace", "DisableUnitFiles " + agent.name, "Reload"}));
  EXPECT_FALSE(std::filesystem::exists(f.installedUnit()));
}

TEST(ServiceManagerBusTests, UnitFileStatesReadAsStatuses) {
  struct Case {
    std::optional<std::string> state;
    ServiceStatus status;
  };
  for (const auto& c : {Case{"enabled", ServiceStatus::enabled}, Case{"masked", ServiceStatus::requiresApproval},
                        Case{"disabled", ServiceStatus::requiresApproval}, Case{"bad", ServiceStatus::notRegistered},
                        Case{std::nullopt, ServiceStatus::notRegistered}}) {
    SCOPED_TRACE(c.state.value_or("no unit"));
    SystemdFixture f;
    // Registering also makes the fake store "enabled" for the agent, which each case then
    // overwrites or removes.
    ASSERT_TRUE(f.manager->registerService(agent));  // the unit file is ours
    if (c.state) {
      f.systemd.setState(agent.name, *c.state);
      f.systemd.setState(daemonSocket.name, *c.state);
    } else {
      // Only the agent has an entry to remove: the daemon was not registered here, so the table
      // never held its unit.
      f.systemd.forget(agent.name);
    }
    EXPECT_EQ(f.manager->status(agent), c.status);
    EXPECT_EQ(f.manager->status(daemonSocket), c.status);
  }
}

// The script prints the same message for every exit status, so the cases show when it is used:
// status 0 ignores it, 1 reports it as the error, and 126 and 127, which pkexec uses for a
// dismissed dialog and a refused authorization, have texts of their own.
TEST(ServiceManagerBusTests, TheDaemonIsInstalledByItsInstallerUnderPkexec) {
  struct Case {
    int status;
    std::optional<std::string> error;
  };
  for (const auto& c : {Case{0, std::nullopt}, Case{1, "The socket unit is in use."},
                        Case{126, "The administrator password dialog was dismissed."},
                        Case{127, "You are not allowed to install the helper."}}) {
    SCOPED_TRACE(c.status);
    SystemdFixture f;
    f.installPkexec(c.status, "The socket unit is in use.");
    auto registered = f.manager->registerService(daemonSocket);
    // Turns the result into an optional error, so that success compares equal to nullopt.
    EXPECT_EQ(registered ? std::nullopt : std::optional(registered.error()), c.error);
    EXPECT_EQ(vossa::platform::testing::unregisterNow(*f.manager, daemonSocket), c.error);
    const std::string installer = f.bundle + "/Contents/MacOS/VossaHelperInstaller";
    // Two lines are expected in every case: registering runs the installer without arguments and
    // unregistering adds --uninstall, even when the first run failed.
    EXPECT_EQ(f.pkexecLog(), installer + "\n" + installer + " --uninstall\n");
  }
}

}  // namespace VOSSA_FILE
}  // namespace
