/*
 * Puts the widget host on the session bus, where it accepts Add calls and passes the application's
 * reload signals to its handlers. start() exports the object, subscribes to the signals, asks who
 * owns the application's name and claims the host's own name last. onOwner() and onOwnerChanged()
 * keep owner_ current, and onReload() compares each sender with it. addToRunningHost() is the
 * client side, used from a process that wants an already running host to add a widget.
 */
#include <VossaWidgets/HostBus.h>

#include <Platform/WidgetCenter.h>


#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>

namespace vossa::widgets {


HostBus::HostBus(std::shared_ptr<platform::BusConnection> connection, Handlers handlers)
    : connection_(std::move(connection)), handlers_(std::move(handlers)) {}

// The slots carry this object's address as their user data, so they go before the members the
// callbacks use. The flush sends what dropping them has queued.
HostBus::~HostBus() {
  object_.reset();
  reloads_.reset();
  ownerChanges_.reset();
  ownerCall_.reset();
  if (connection_) connection_->flushSoon();
}

// Three outcomes: a host, an error text, or a null pointer when the name is already taken. A
// caller must test the pointer as well as the Expected. On every early return the half-built host
// is destroyed, which drops the slots made so far.
Expected<std::unique_ptr<HostBus>, std::string> HostBus::start(std::shared_ptr<platform::BusConnection> connection,
                                                               Handlers handlers) {
  std::unique_ptr<HostBus> host(new HostBus(connection, std::move(handlers)));
  sd_bus* bus = connection->bus();
  // Static because sd-bus keeps the pointer to the table for as long as the object is exported.
  // The empty macro argument stands for the names of no output values.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD_WITH_NAMES("Add", "ss", SD_BUS_PARAM(kind) SD_BUS_PARAM(size), "", , &HostBus::onAdd,
                               SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  int r = sd_bus_add_object_vtable(bus, host->object_.out(), host_bus::objectPath, host_bus::interfaceName, vtable,
                                   host.get());
  if (r < 0) return unexpected(std::string("cannot export the host: ") + std::strerror(-r));

  // The application's signals, from whoever owns its name now.
  const std::string fromApplication = std::string("type='signal',sender='") + identity::busName.data() + "',path='" +
                                      platform::widget_center::objectPath + "',interface='" +
                                      platform::widget_center::interfaceName + "'";
  r = sd_bus_add_match_async(bus, host->reloads_.out(), fromApplication.c_str(), &HostBus::onReload, nullptr,
                             host.get());
  // Listening for owner changes starts before the owner is asked for, so a change between the two
  // steps is not missed.
  if (r >= 0)
    r = sd_bus_add_match_async(bus, host->ownerChanges_.out(),
                               platform::bus::nameOwnerChangedRule(identity::busName.data()).c_str(),
                               &HostBus::onOwnerChanged, nullptr, host.get());
  if (r >= 0) r = platform::bus::askOwner(bus, host->ownerCall_, identity::busName.data(), &HostBus::onOwner, host.get());
  if (r < 0) return unexpected(std::string("cannot listen to the application: ") + std::strerror(-r));

  // Requested last, so that a caller who finds the name also finds the object behind it. Without
  // the queue flag a name held by another connection fails with EEXIST instead of waiting;
  // EALREADY means this connection holds it.
  r = sd_bus_request_name(bus, host_bus::busName, 0);
  if (r == -EEXIST || r == -EALREADY) return std::unique_ptr<HostBus>();
  if (r < 0) return unexpected(std::string("cannot own ") + host_bus::busName + ": " + std::strerror(-r));
  connection->flushSoon();
  return host;
}

int HostBus::onAdd(sd_bus_message* m, void* data, sd_bus_error* error) {
  auto* host = static_cast<HostBus*>(data);
  const char* kind = nullptr;
  const char* size = nullptr;
  // Both strings point into the message and are valid only while it lives.
  if (sd_bus_message_read(m, "ss", &kind, &size) < 0)
    return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "Add takes a kind and a size");
  // Without an add handler the call succeeds and does nothing.
  auto added = host->handlers_.add ? host->handlers_.add(kind, size) : Expected<void, std::string>();
  if (!added) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, added.error().c_str());
  return sd_bus_reply_method_return(m, "");
}

int HostBus::onReload(sd_bus_message* m, void* data, sd_bus_error*) {
  auto* host = static_cast<HostBus*>(data);
  // The bus filters by the name's owner, but sd-bus also hands a match on a well-known name
  // whatever another match of the connection let in: the sender is checked here as well.
  const char* sender = sd_bus_message_get_sender(m);
  // Until the owner is known, signals are dropped. Returning 0 leaves the message to other
  // handlers.
  if (host->owner_.empty() || !platform::bus::same(sender, host->owner_.c_str())) return 0;
  if (sd_bus_message_is_signal(m, platform::widget_center::interfaceName, platform::widget_center::reloadAllTimelinesSignal)) {
    if (host->handlers_.reloadAllTimelines) host->handlers_.reloadAllTimelines();
  } else if (sd_bus_message_is_signal(m, platform::widget_center::interfaceName,
                                      platform::widget_center::reloadAllControlsSignal)) {
    if (host->handlers_.reloadAllControls) host->handlers_.reloadAllControls();
  }
  return 0;
}

int HostBus::onOwner(sd_bus_message* m, void* data, sd_bus_error*) {
  auto* host = static_cast<HostBus*>(data);
  // A NameOwnerChanged that came first is newer than this answer.
  if (host->owner_.empty()) host->owner_ = platform::bus::ownerInReply(m);
  return 1;
}

int HostBus::onOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*) {
  auto* host = static_cast<HostBus*>(data);
  if (auto owner = platform::bus::newOwner(m, identity::busName.data())) {
    host->owner_ = std::move(*owner);
    // Cancels the pending question, because the empty test in onOwner() cannot tell an owner never
    // learnt from one that has just gone. A late answer would otherwise put the old owner back.
    host->ownerCall_.reset();
  }
  return 0;
}

// Blocks until the host replies or the call times out. It opens a connection of its own, so it
// needs no event loop.
Expected<void, std::string> HostBus::addToRunningHost(const std::string& kind, const std::string& size) {
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r < 0) return unexpected(std::string("no session bus: ") + std::strerror(-r));
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  r = sd_bus_call_method(bus, host_bus::busName, host_bus::objectPath, host_bus::interfaceName, "Add", &error, &reply,
                         "ss", kind.c_str(), size.c_str());
  std::string why;
  // Copied now, since the message text belongs to the error freed on the next line. The bus's own
  // text is preferred to the errno text.
  if (r < 0) why = error.message ? error.message : std::strerror(-r);
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_flush_close_unref(bus);
  if (r < 0) return unexpected(why);
  return {};
}

}  // namespace vossa::widgets
