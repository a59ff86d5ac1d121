#include <Platform/PowerState.h>

#include <Foundation/Logger.h>
#include <Platform/BusConnection.h>
#include <VossaIdentity.h>

#include <Platform/BusSlot.h>

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

using bus::same;
using bus::Slot;

constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* activeProfile = "ActiveProfile";

const Logger& log() {
  static const Logger logger(std::string(identity::identifierPrefix), "PowerState");
  return logger;
}

// Without a system bus: never low power.
class AbsentPowerState final : public PowerState {
 public:
  bool isLowPowerModeEnabled() const override { return false; }
};

// power-profiles-daemon's ActiveProfile, followed through its PropertiesChanged signal. A signal
// or reply counts only when it comes from the unique name that owns the daemon's name now.
class ProfilesPowerState final : public PowerState {
 public:
  explicit ProfilesPowerState(std::shared_ptr<BusConnection> connection);
  ~ProfilesPowerState() override;

  bool isLowPowerModeEnabled() const override { return lowPower_; }

 private:
  using Handler = void (ProfilesPowerState::*)(sd_bus_message*);
  template <Handler handler>
  static int dispatch(sd_bus_message* m, void* self, sd_bus_error*) {
    (static_cast<ProfilesPowerState*>(self)->*handler)(m);
    return 0;  // other matches of the shared connection still see the message
  }

  void addMatch(const std::string& rule, sd_bus_message_handler_t handler);
  bool fromOwner(sd_bus_message* m) const { return !owner_.empty() && same(sd_bus_message_get_sender(m), owner_.c_str()); }
  void setOwner(std::string owner);
  void readProfile();
  // Stores the profile's meaning; emits last, as a slot may destroy this source.
  void apply(bool lowPower);

  void onOwner(sd_bus_message* reply);
  void onNameOwnerChanged(sd_bus_message* m);
  void onProfile(sd_bus_message* reply);
  void onPropertiesChanged(sd_bus_message* m);

  std::shared_ptr<BusConnection> connection_;
  std::string owner_;  // the unique name owning the daemon's name, empty while nobody does
  bool lowPower_ = false;
  std::vector<std::unique_ptr<Slot>> matches_;
  Slot ownerCall_;
  Slot profileCall_;
};

ProfilesPowerState::ProfilesPowerState(std::shared_ptr<BusConnection> connection) : connection_(std::move(connection)) {
  // sd-bus may hand a match on a well-known sender any signal another match of the shared
  // connection asked for, so every handler also checks the sender against the owner it knows.
  addMatch(std::string("type='signal',sender='") + busName + "',path='" + objectPath + "',interface='" +
               propertiesInterface + "',member='PropertiesChanged',arg0='" + interfaceName + "'",
           &dispatch<&ProfilesPowerState::onPropertiesChanged>);
  addMatch(bus::nameOwnerChangedRule(busName), &dispatch<&ProfilesPowerState::onNameOwnerChanged>);
  // Asked after the matches, so that the bus has them in place by the time the answer comes.
  if (bus::askOwner(connection_->bus(), ownerCall_, busName, &dispatch<&ProfilesPowerState::onOwner>, this) < 0)
    log().error("Cannot ask for the power profiles' owner");
  connection_->flushSoon();
}

ProfilesPowerState::~ProfilesPowerState() {
  matches_.clear();
  ownerCall_.reset();
  profileCall_.reset();
  connection_->flushSoon();
}

void ProfilesPowerState::addMatch(const std::string& rule, sd_bus_message_handler_t handler) {
  auto slot = std::make_unique<Slot>();
  const int r = sd_bus_add_match_async(connection_->bus(), slot->out(), rule.c_str(), handler, nullptr, this);
  if (r < 0) {
    log().error("Cannot listen to the power profiles (%{public}s): %{public}s", rule, std::strerror(-r));
    return;
  }
  matches_.push_back(std::move(slot));
}

void ProfilesPowerState::onOwner(sd_bus_message* reply) { setOwner(bus::ownerInReply(reply)); }

void ProfilesPowerState::onNameOwnerChanged(sd_bus_message* m) {
  if (auto owner = bus::newOwner(m, busName)) setOwner(std::move(*owner));
}

void ProfilesPowerState::setOwner(std::string owner) {
  owner_ = std::move(owner);
  profileCall_.reset();
  if (owner_.empty()) {
    apply(false);
    return;
  }
  readProfile();
}

void ProfilesPowerState::readProfile() {
  // Sent to the unique name, so a new owner taking the name meanwhile cannot answer for it.
  if (sd_bus_call_method_async(connection_->bus(), profileCall_.out(), owner_.c_str(), objectPath, propertiesInterface,
                               "Get", &dispatch<&ProfilesPowerState::onProfile>, this, "ss", interfaceName,
                               activeProfile) < 0)
    return;
  connection_->flushSoon();
}

void ProfilesPowerState::onProfile(sd_bus_message* reply) {
  if (!fromOwner(reply) || sd_bus_message_is_method_error(reply, nullptr)) return;
  const char* profile = nullptr;
  if (sd_bus_message_enter_container(reply, 'v', "s") <= 0 || sd_bus_message_read(reply, "s", &profile) < 0 || !profile)
    return;
  apply(same(profile, lowPowerProfile));
}

void ProfilesPowerState::onPropertiesChanged(sd_bus_message* m) {
  if (!fromOwner(m) || !same(sd_bus_message_get_path(m), objectPath)) return;
  const char* interface = nullptr;
  if (sd_bus_message_read(m, "s", &interface) < 0 || !same(interface, interfaceName)) return;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return;
  std::optional<bool> lowPower;
  int r;
  while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0) return;
    if (same(name, activeProfile) && sd_bus_message_enter_container(m, 'v', "s") > 0) {
      const char* profile = nullptr;
      if (sd_bus_message_read(m, "s", &profile) < 0 || !profile || sd_bus_message_exit_container(m) < 0) return;
      lowPower = same(profile, lowPowerProfile);
    } else if (sd_bus_message_skip(m, "v") < 0) {
      return;
    }
    if (sd_bus_message_exit_container(m) < 0) return;
  }
  if (r < 0 || sd_bus_message_exit_container(m) < 0) return;
  if (lowPower) {
    apply(*lowPower);
    return;
  }
  // The profile was only invalidated: read it again.
  char** invalidated = nullptr;
  if (sd_bus_message_read_strv(m, &invalidated) < 0) return;
  bool again = false;
  for (char** name = invalidated; name && *name; ++name) {
    again = again || same(*name, activeProfile);
    std::free(*name);
  }
  std::free(invalidated);
  if (again) readProfile();
}

void ProfilesPowerState::apply(bool lowPower) {
  if (lowPower_ == lowPower) return;
  lowPower_ = lowPower;
  didChange.emit();
}

}  // namespace VOSSA_FILE
}  // namespace

std::unique_ptr<PowerState> PowerState::live(std::shared_ptr<BusConnection> systemBus) {
  if (!systemBus) return std::make_unique<VOSSA_FILE::AbsentPowerState>();
  return std::make_unique<VOSSA_FILE::ProfilesPowerState>(std::move(systemBus));
}

std::unique_ptr<PowerState> PowerState::open(MainExecutor& executor) {
  auto connection = BusConnection::shared(BusConnection::Bus::system, executor);
  if (!connection) {
    VOSSA_FILE::log().notice("Low power mode is not followed: %{public}s", connection.error());
    return live(nullptr);
  }
  return live(std::move(*connection));
}

}  // namespace vossa::platform
