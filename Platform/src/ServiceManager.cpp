/*
 * Registers, removes and reports three kinds of service: a login item as an XDG autostart entry,
 * an agent as a systemd user unit, and a daemon through an installer run with pkexec.
 * LiveServiceManager picks the path by the service's kind and by whether systemd runs; without
 * systemd, agents and daemons are tracked by name in a JSON file. Status is read afresh from the
 * files or from systemd on each query, not cached. Registering an agent has to go in order: write
 * the unit, reload, enable, start. FakeServiceManager logs calls and gives preset answers.
 */
#include <Platform/ServiceManager.h>

#include <Platform/AgentUnit.h>
#include <Platform/BusConnection.h>
#include <Platform/DesktopEntry.h>
#include <Platform/Spawn.h>

#include <Foundation/Bundle.h>
#include <Foundation/Files.h>
#include <VossaIdentity.h>

#include <nlohmann/json.hpp>
#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

extern char** environ;

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// Keys that can turn the login item off. autostartEntryText carries them over from the old entry,
// and AutostartItem::status reads the same two, so the lists must agree.
constexpr std::string_view switchKeys[] = {"Hidden", "X-GNOME-Autostart-enabled"};
// How long one call to systemd may take before it counts as failed.
constexpr std::uint64_t busTimeoutMicroseconds = 25'000'000;

// $XDG_STATE_HOME, else ~/.local/state.
std::string stateDirectory() {
  // A relative value is ignored, as the XDG base directory rules ask, and the default is used
  // instead.
  const char* value = std::getenv("XDG_STATE_HOME");
  if (value && value[0] == '/') return value;
  return homeDirectory() + "/.local/state";
}

// Both the Exec line that is written and the check in AutostartItem::status use this path, so
// changing it makes entries already on disk read as not registered.
std::string applicationExecutable(const std::string& bundlePath) { return bundlePath + "/Contents/MacOS/Vossa"; }

// The entry in the file, or none when there is no readable entry.
std::optional<DesktopEntry> readEntry(const std::string& path) {
  auto entry = DesktopEntry::read(path);
  if (!entry) return std::nullopt;
  return std::move(*entry);
}

// Writes `text` to `path`, making its folder first.
Expected<void, std::string> writeFile(const std::string& path, const std::string& text, mode_t mode) {
  // Relies on `path` containing a slash: /c/autostart/x.desktop gives the folder /c/autostart.
  // Without one, rfind gives npos and the whole path would be made as a folder.
  std::string folder = path.substr(0, path.rfind('/'));
  if (auto error = createDirectories(folder, 0700)) return unexpected("cannot make " + folder + ": " + error.message());
  if (auto error = writeFileAtomically(path, text, mode)) return unexpected("cannot write " + path + ": " + error.message());
  return {};
}

// ---- Login item: the XDG autostart entry ------------------------------------------------------

class AutostartItem {
 public:
  AutostartItem(std::string bundlePath, std::string configHome)
      : bundlePath_(std::move(bundlePath)), path_(autostartEntryPath(configHome)) {}

  // An entry counts as registered when its command starts this very bundle; one left by a copy in
  // another place reads as notRegistered. An entry that is present but switched off gives
  // requiresApproval, since the switch belongs to the user.
  ServiceStatus status() const {
    auto entry = readEntry(path_);
    if (!entry) return ServiceStatus::notRegistered;
    auto argv = entry->commandLine("C");
    if (!argv || argv->empty() || (*argv)[0] != applicationExecutable(bundlePath_)) return ServiceStatus::notRegistered;
    if (entry->boolean("Hidden") || entry->string("X-GNOME-Autostart-enabled") == "false")
      return ServiceStatus::requiresApproval;
    return ServiceStatus::enabled;
  }

  Expected<void, std::string> registerItem() const {
    // The old entry is read before it is replaced so that the user's switches survive. Registering
    // an item the user turned off therefore succeeds, yet status still gives requiresApproval.
    auto text = autostartEntryText(bundlePath_, readFile(path_, DesktopEntry::maxSize));
    if (!text) return unexpected(text.error());
    return writeFile(path_, *text, 0644);
  }

  std::optional<std::string> unregisterItem() const {
    // An entry that is already gone counts as removed.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return "cannot remove " + path_ + ": " + std::strerror(errno);
    return std::nullopt;
  }

 private:
  std::string bundlePath_;
  std::string path_;
};

// ---- Running pkexec ---------------------------------------------------------------------------

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Runs the helper's installer as root through pkexec; its exit status becomes the error.
std::optional<std::string> runInstaller(const std::string& pkexec, const std::string& bundlePath, bool uninstall) {
  std::vector<std::string> argv{pkexec, bundlePath + "/Contents/MacOS/VossaHelperInstaller"};
  if (uninstall) argv.push_back("--uninstall");
  auto result = runAndWait(argv);
  if (!result) return result.error();
  auto [code, output] = *result;
  // pkexec itself exits with 126 when its dialog is dismissed and with 127 when authorization
  // fails, so these two get fixed texts. For other failures the installer's own output is the
  // message, or the status number when it printed nothing.
  switch (code) {
    case 0: return std::nullopt;
    case 126: return std::string("The administrator password dialog was dismissed.");
    case 127: return std::string("You are not allowed to install the helper.");
    default: {
      std::string message = trimmed(output);
      if (message.empty()) message = "The helper's installer failed with status " + std::to_string(code) + ".";
      return message;
    }
  }
}

// ---- systemd over the bus ---------------------------------------------------------------------

std::string busError(const sd_bus_error& error, int r) {
  if (error.message) return error.message;
  if (error.name) return error.name;
  return std::strerror(-r);
}

// One method call of the systemd manager, made and waited for at once.
class SystemdManager {
 public:
  SystemdManager(BusConnection::Bus bus, MainExecutor& executor) : bus_(bus), executor_(executor) {}

  // "enabled", "disabled", "masked", …; none when systemd knows no such unit.
  Expected<std::optional<std::string>, std::string> unitFileState(const std::string& unit) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    auto connection = connect();
    if (!connection) return unexpected(connection.error());
    int r = sd_bus_call_method(connection->get()->bus(), destination, path, interface, "GetUnitFileState", &error,
                               &reply, "s", unit.c_str());
    std::optional<std::string> state;
    std::string failure;
    if (r < 0) {
      if (!sd_bus_error_has_name(&error, "org.freedesktop.systemd1.NoSuchUnit")) failure = busError(error, r);
    } else {
      const char* text = nullptr;
      if (sd_bus_message_read(reply, "s", &text) >= 0 && text) state = text;
    }
    // `state` and `failure` hold copies by now, since the strings they came from belong to `reply`
    // and `error`.
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    if (!failure.empty()) return unexpected(failure);
    return state;
  }

  // Calls `method` with arguments appended by `append`; gives the error's text on failure.
  std::optional<std::string> call(const char* method, const std::function<int(sd_bus_message*)>& append) {
    auto connection = connect();
    if (!connection) return connection.error();
    sd_bus* bus = connection->get()->bus();
    sd_bus_message* message = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(bus, &message, destination, path, interface, method);
    // Each step runs only if `r` is still not negative, so the first failure falls through to the
    // shared cleanup with its code intact. `append` must return a negative errno to stop the call.
    if (r >= 0) r = append(message);
    if (r >= 0) r = sd_bus_call(bus, message, busTimeoutMicroseconds, &error, &reply);
    std::optional<std::string> failure;
    // The text is built before the error is freed, because busError reads strings the error owns.
    if (r < 0) failure = std::string(method) + ": " + busError(error, r);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(message);
    return failure;
  }

  static int appendUnitList(sd_bus_message* message, const std::string& unit) {
    // sd-bus expects a null-terminated array; the cast is there for its signature, and the strings
    // are just read into the message.
    const char* units[] = {unit.c_str(), nullptr};
    return sd_bus_message_append_strv(message, const_cast<char**>(units));
  }

 private:
  static constexpr const char* destination = "org.freedesktop.systemd1";
  static constexpr const char* path = "/org/freedesktop/systemd1";
  static constexpr const char* interface = "org.freedesktop.systemd1.Manager";

  Expected<std::shared_ptr<BusConnection>, std::string> connect() { return BusConnection::shared(bus_, executor_); }

  BusConnection::Bus bus_;
  MainExecutor& executor_;
};

// "disabled" and the masked states mean that the unit exists but is held off, so they ask for
// approval rather than a new registration. States not named here, such as "linked", count as
// notRegistered.
ServiceStatus statusOfUnitFileState(const std::optional<std::string>& state) {
  if (!state) return ServiceStatus::notRegistered;
  if (*state == "enabled" || *state == "enabled-runtime" || *state == "static") return ServiceStatus::enabled;
  if (*state == "masked" || *state == "masked-runtime" || *state == "disabled") return ServiceStatus::requiresApproval;
  return ServiceStatus::notRegistered;
}

// ---- The stand-in's registrations -------------------------------------------------------------

class RegistrationFile {
 public:
  explicit RegistrationFile(std::string stateHome) : path_(std::move(stateHome) + "/app.vossa.Vossa/services.json") {}

  bool contains(const std::string& name) const { return names().count(name) > 0; }

  // Reads the whole list, changes one name and writes the list back atomically. The set keeps
  // names unique and sorted, so adding a name twice or erasing an absent one does no harm.
  std::optional<std::string> set(const std::string& name, bool registered) {
    auto current = names();
    if (registered) current.insert(name);
    else current.erase(name);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& n : current) list.push_back(n);
    nlohmann::json document{{"registered", list}};
    auto written = writeFile(path_, document.dump(2) + "\n", 0600);
    if (!written) return written.error();
    return std::nullopt;
  }

 private:
  std::set<std::string> names() const {
    std::set<std::string> result;
    auto text = readFile(path_, 1024 * 1024);
    if (!text) return result;
    // With exceptions off, malformed JSON gives a discarded value, which is_object rejects. The
    // checks go in this order because looking up a key needs an object; on failure the result is
    // the empty set.
    auto document = nlohmann::json::parse(*text, nullptr, false);
    if (!document.is_object() || !document.contains("registered") || !document["registered"].is_array()) return result;
    for (const auto& item : document["registered"])
      if (item.is_string()) result.insert(item.get<std::string>());
    return result;
  }

  std::string path_;
};

// ---- The live manager -------------------------------------------------------------------------

class LiveServiceManager : public ServiceManager {
 public:
  LiveServiceManager(ServiceSetup setup, MainExecutor& executor)
      : setup_(std::move(setup)),
        executor_(executor),
        autostart_(setup_.bundlePath, setup_.configHome),
        registrations_(setup_.stateHome) {}

  ServiceStatus status(const Service& service) override {
    switch (service.kind) {
      case ServiceKind::loginItem: return autostart_.status();
      case ServiceKind::agent: return agentStatus(service);
      case ServiceKind::daemon: return daemonStatus(service);
    }
    return ServiceStatus::notRegistered;
  }

  Expected<void, std::string> registerService(const Service& service) override {
    // The path goes into an Exec line and a unit: refuse what neither can hold before anything
    // is written.
    if (auto exec = execValue({applicationExecutable(setup_.bundlePath)}); !exec) return unexpected(exec.error());
    switch (service.kind) {
      case ServiceKind::loginItem: return autostart_.registerItem();
      case ServiceKind::agent: return registerAgent(service);
      case ServiceKind::daemon:
        // Without systemd nothing is installed for a daemon: its name is just recorded, which is
        // what daemonStatus then looks up.
        if (!systemd()) return fromError(registrations_.set(service.name, true));
        return fromError(runInstaller(setup_.pkexec, setup_.bundlePath, false));
    }
    return {};
  }

  // The work is done before this returns, and `completion` runs on the calling thread, once, with
  // no value on success. For a daemon under systemd that includes waiting for pkexec.
  void unregisterService(const Service& service, ServiceCompletion completion) override {
    std::optional<std::string> error;
    switch (service.kind) {
      case ServiceKind::loginItem: error = autostart_.unregisterItem(); break;
      case ServiceKind::agent: error = unregisterAgent(service); break;
      case ServiceKind::daemon:
        error = systemd() ? runInstaller(setup_.pkexec, setup_.bundlePath, true) : registrations_.set(service.name, false);
        break;
    }
    completion(std::move(error));
  }

  void openSettings() override {
    if (setup_.openSettings) setup_.openSettings();
  }

 private:
  static Expected<void, std::string> fromError(std::optional<std::string> error) {
    if (error) return unexpected(*error);
    return {};
  }

  // An explicit setting in the setup wins; otherwise the test is the folder that systemd creates
  // when it is the running init system.
  bool systemd() const { return setup_.systemdBooted.value_or(isDirectory("/run/systemd/system")); }

  std::string bundledUnit(const Service& service) const {
    return setup_.bundlePath + "/Contents/Library/LaunchAgents/" + service.name;
  }
  std::string installedUnit(const Service& service) const {
    return setup_.configHome + "/systemd/user/" + service.name;
  }

  // The installed unit names this bundle's agent.
  bool unitIsOurs(const Service& service) const {
    auto text = readFile(installedUnit(service), 1024 * 1024);
    // The whole text is compared, so a unit written for another bundle path, or edited by hand, is
    // not ours and the agent reads as notRegistered until it is registered again.
    return text && *text == platform::agentUnitText(setup_.bundlePath);
  }

  // The checks go from the bundle outwards: no unit in the bundle is notFound, an installed unit
  // that is absent or differs is notRegistered, and after that systemd or the registration file
  // decides.
  ServiceStatus agentStatus(const Service& service) {
    if (!isRegularFile(bundledUnit(service))) return ServiceStatus::notFound;
    if (!unitIsOurs(service)) return ServiceStatus::notRegistered;
    if (!systemd()) return registrations_.contains(service.name) ? ServiceStatus::enabled : ServiceStatus::notRegistered;
    auto state = SystemdManager(BusConnection::Bus::session, executor_).unitFileState(service.name);
    // An unreachable bus is reported as notRegistered, the same as an unknown unit; the error text
    // is dropped.
    if (!state) return ServiceStatus::notRegistered;
    return statusOfUnitFileState(*state);
  }

  ServiceStatus daemonStatus(const Service& service) {
    if (!systemd()) return registrations_.contains(service.name) ? ServiceStatus::enabled : ServiceStatus::notRegistered;
    // Daemons are units of the system manager, so the system bus is asked here, whereas agents use
    // the session bus.
    auto state = SystemdManager(BusConnection::Bus::system, executor_).unitFileState(service.name);
    if (!state) return ServiceStatus::notRegistered;
    return statusOfUnitFileState(*state);
  }

  Expected<void, std::string> registerAgent(const Service& service) {
    if (!isRegularFile(bundledUnit(service)))
      return unexpected("The bundle has no keep-alive agent (" + bundledUnit(service) + ").");
    // The text is generated for this bundle path, not copied from the bundled unit, whose presence
    // was the only thing checked. unitIsOurs compares against the same generated text.
    if (auto written = writeFile(installedUnit(service), platform::agentUnitText(setup_.bundlePath), 0644); !written)
      return written;
    if (!systemd()) return fromError(registrations_.set(service.name, true));
    SystemdManager manager(BusConnection::Bus::session, executor_);
    // systemd must reread its unit files before the next calls can rely on the text just written.
    if (auto error = manager.call("Reload", [](sd_bus_message*) { return 0; })) return unexpected(*error);
    // A unit the user masked keeps its mask: enabling fails there and the error says why.
    if (auto error = manager.call("EnableUnitFiles", [&](sd_bus_message* m) {
          int r = SystemdManager::appendUnitList(m, service.name);
          // The flags are `runtime` false, so that the enablement outlives a reboot, and `force`
          // true, so that conflicting links are replaced.
          return r < 0 ? r : sd_bus_message_append(m, "bb", 0, 1);
        }))
      return unexpected(*error);
    // Enabling only takes effect at a later login, so the unit is also started now. "replace" lets
    // this job displace a conflicting queued one.
    if (auto error = manager.call("StartUnit", [&](sd_bus_message* m) {
          return sd_bus_message_append(m, "ss", service.name.c_str(), "replace");
        }))
      return unexpected(*error);
    return {};
  }

  std::optional<std::string> unregisterAgent(const Service& service) {
    if (!systemd()) {
      ::unlink(installedUnit(service).c_str());
      return registrations_.set(service.name, false);
    }
    SystemdManager manager(BusConnection::Bus::session, executor_);
    // A unit that is not loaded cannot be stopped; that is no reason to keep it enabled.
    manager.call("StopUnit", [&](sd_bus_message* m) {
      return sd_bus_message_append(m, "ss", service.name.c_str(), "replace");
    });
    // Disabling comes before the file is removed: if it fails, the unit stays on disk and the
    // caller gets the error.
    if (auto error = manager.call("DisableUnitFiles", [&](sd_bus_message* m) {
          int r = SystemdManager::appendUnitList(m, service.name);
          return r < 0 ? r : sd_bus_message_append(m, "b", 0);
        }))
      return error;
    if (::unlink(installedUnit(service).c_str()) != 0 && errno != ENOENT)
      return "cannot remove " + installedUnit(service) + ": " + std::strerror(errno);
    // A last reload makes systemd forget the removed file; its failure is reported although the
    // file is already gone.
    return manager.call("Reload", [](sd_bus_message*) { return 0; });
  }

  static bool isRegularFile(const std::string& path) {
    struct stat info {};
    // stat follows links, so a symbolic link to a regular file also passes.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  // Declared before autostart_ and registrations_, which the constructor builds from its fields;
  // members are initialized in declaration order, so moving it down would make them read an
  // unbuilt object.
  ServiceSetup setup_;
  MainExecutor& executor_;
  AutostartItem autostart_;
  RegistrationFile registrations_;
};

}  // namespace VOSSA_FILE
}  // namespace

std::string autostartEntryPath(const std::string& configHome) {
  return configHome + "/autostart/" + std::string(identity::appBundleID) + ".desktop";
}

Expected<std::string, std::string> autostartEntryText(const std::string& bundlePath,
                                                      const std::optional<std::string>& previous) {
  // The path is encoded twice: first as an argument of the Exec command line, then, through
  // escapeString, as a string value of the desktop file.
  auto exec = execValue({VOSSA_FILE::applicationExecutable(bundlePath)});
  if (!exec) return unexpected("The application's path cannot be written into its login item: " + exec.error());
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Vossa\n"
      "Exec=" + escapeString(*exec) + "\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-Phase=Applications\n";
  // The user's own switch stays as the user set it.
  if (previous) {
    // An old entry that does not parse is dropped. Raw values are copied without another round of
    // escaping: an old Hidden=true ends up as the line Hidden=true after the fixed keys.
    if (auto entry = DesktopEntry::parse(*previous)) {
      for (auto key : VOSSA_FILE::switchKeys)
        if (auto raw = entry->rawValue(key)) text += std::string(key) + "=" + *raw + "\n";
    }
  }
  return text;
}

std::unique_ptr<ServiceManager> makeServiceManager(ServiceSetup setup, MainExecutor& executor) {
  // Empty folders are filled in before construction, because the manager derives its file paths
  // from them once.
  if (setup.configHome.empty()) setup.configHome = configDirectory();
  if (setup.stateHome.empty()) setup.stateHome = VOSSA_FILE::stateDirectory();
  return std::make_unique<VOSSA_FILE::LiveServiceManager>(std::move(setup), executor);
}

// ---- FakeServiceManager -----------------------------------------------------------------------

ServiceStatus FakeServiceManager::status(const Service& service) {
  for (const auto& [name, status] : statuses_)
    if (name == service.name) return status;
  return ServiceStatus::notRegistered;
}

// The call is logged even when `failure` is set. Registering leaves statuses_ alone, so a status
// has to be changed through setStatus.
Expected<void, std::string> FakeServiceManager::registerService(const Service& service) {
  log.push_back("register " + service.name);
  if (failure) return unexpected(*failure);
  return {};
}

void FakeServiceManager::unregisterService(const Service& service, ServiceCompletion completion) {
  log.push_back("unregister " + service.name);
  completion(failure);
}

void FakeServiceManager::openSettings() { log.push_back("openSettings"); }

void FakeServiceManager::setStatus(const std::string& name, ServiceStatus status) {
  // An existing name is updated in place, because status returns the first match and would not see
  // a second entry.
  for (auto& entry : statuses_)
    if (entry.first == name) {
      entry.second = status;
      return;
    }
  statuses_.emplace_back(name, status);
}

}  // namespace vossa::platform
