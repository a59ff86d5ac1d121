/*
 * Shows notifications through the desktop's notification service over the session bus and reports
 * clicks on them. A notification may wait for its date, then for the server's capabilities, then
 * for the answer to an earlier Notify with the same identifier; cancel() looks in all of these
 * places. The answer brings the server's number, which is needed to replace or close the
 * notification and to match the server's signals. Calls to the bus are asynchronous, and their
 * slots are owned here, so dropping a record also drops its callback. Losing the connection or the
 * server discards what was known of it, while timers keep running.
 */
#include <VossaAppCore/SystemNotifier.h>

#include <Foundation/Logger.h>
#include <Platform/BusConnection.h>
#include <VossaIdentity.h>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

constexpr const char* serviceName = "org.freedesktop.Notifications";
constexpr const char* servicePath = "/org/freedesktop/Notifications";
constexpr const char* serviceInterface = "org.freedesktop.Notifications";
constexpr const char* busDaemon = "org.freedesktop.DBus";
// The key goes out with every notification in send() and is compared in onActionInvoked(); the two
// must agree or clicks would be ignored.
constexpr const char* defaultAction = "default";
constexpr const char* appName = "Vossa";
// How late a delayed notification may go out, so that the executor can coalesce wake-ups.
constexpr TimeInterval deliveryTolerance = 0.5;
// Notifications the server closed whose clicks still count: a server may report the close before
// the click that caused it.
constexpr std::size_t closedToRemember = 16;

const Logger& log() {
  static const Logger logger(std::string(identity::identifierPrefix), "Notifications");
  return logger;
}

bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace VOSSA_FILE
}  // namespace

class SystemNotifier::Impl {
 public:
  Impl(MainExecutor& executor, std::shared_ptr<const Clocks> clocks) : executor_(executor), clocks_(std::move(clocks)) {}
  ~Impl() {
    // Slots go first, so that nothing of sd-bus calls back into a half-destroyed object; what
    // they leave to send goes out from the loop while the connection lives.
    dropBusState();
    if (connection_) connection_->flushSoon();
  }

  void permission(std::function<void(NotificationPermission)> answer);
  void schedule(const VossaNotification& notification);
  void cancel(const std::vector<std::string>& ids);
  void setTapHandler(std::function<void(const std::string&)> handler) { tapHandler_ = std::move(handler); }

 private:
  // A match or a call in flight; dropping it drops its callback. (The types of the members live in
  // this class, which is the header's: a file-private type would give them internal linkage.)
  struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
  };
  using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

  // What the server knows of one of our identifiers.
  struct Delivery {
    // sd-bus hands a callback a single pointer, here the record itself, so the record has to lead
    // back to its Impl.
    Impl* self = nullptr;
    std::string id;
    std::optional<std::uint32_t> serverID;  // the server's id of the shown notification
    std::string owner;                      // the unique name of the server that gave it
    Slot call;                              // a Notify in flight
    std::optional<VossaNotification> next;  // to send once the Notify in flight has answered
    bool closeOnAnswer = false;             // cancelled while its Notify was in flight
  };
  // Keeps what deliveryFor() would need after the live record is gone. The owner belongs to the
  // key, because two servers can give out the same number.
  struct Closed {
    std::uint32_t serverID;
    std::string owner;
    std::string id;
  };
  // Its address is given to sd-bus, so it lives on the heap and stays put while the list changes.
  struct PermissionCall {
    Impl* self = nullptr;
    std::function<void(NotificationPermission)> answer;
    Slot call;
  };

  // Turns a member function into the plain function pointer that sd-bus wants; the userdata given
  // at registration must be the Impl.
  template <void (Impl::*handler)(sd_bus_message*)>
  static int dispatch(sd_bus_message* m, void* self, sd_bus_error*) {
    (static_cast<Impl*>(self)->*handler)(m);
    return 0;  // other clients of the shared connection still see the message
  }
  static int notifyAnswered(sd_bus_message* m, void* delivery, sd_bus_error*);
  static int permissionAnswered(sd_bus_message* m, void* call, sd_bus_error*);

  bool connect();
  void dropBusState();
  void addMatch(const std::string& rule, sd_bus_message_handler_t handler);
  void deliver(const VossaNotification& notification);
  void askCapabilities();
  void send(const VossaNotification& notification);
  void onNotifyAnswer(Delivery& delivery, sd_bus_message* reply);
  void closeOnServer(const std::string& owner, std::uint32_t serverID);
  void forgetIfIdle(const std::string& id);
  Delivery* deliveryFor(const char* owner, std::uint32_t serverID);

  void onCapabilities(sd_bus_message* reply);
  void onActionInvoked(sd_bus_message* m);
  void onNotificationClosed(sd_bus_message* m);
  void onNameOwnerChanged(sd_bus_message* m);

  MainExecutor& executor_;
  std::shared_ptr<const Clocks> clocks_;
  std::shared_ptr<platform::BusConnection> connection_;
  bool toldNoBus_ = false;
  std::vector<Slot> matches_;
  std::map<std::string, TimerHandle> waiting_;  // notifications with a future date, by identifier
  // Holds pointers because a Notify in flight keeps the record's address. A record stays while its
  // notification is shown or a call is pending.
  std::map<std::string, std::unique_ptr<Delivery>> deliveries_;
  std::deque<Closed> closed_;
  std::list<std::unique_ptr<PermissionCall>> permissionCalls_;
  // Whether the server reads bodies as markup; unknown until it told us.
  std::optional<bool> bodyMarkup_;
  Slot capabilitiesCall_;
  std::vector<VossaNotification> awaitingCapabilities_;
  std::function<void(const std::string&)> tapHandler_;
  LifetimeToken alive_;
};

// ---- Connection ------------------------------------------------------------------------------------

bool SystemNotifier::Impl::connect() {
  if (connection_ && connection_->isOpen()) return true;
  // Slots and server numbers belong to the old connection, so they go before it does.
  // Notifications with a future date are kept, and connect again when they fire.
  dropBusState();
  connection_.reset();
  auto shared = platform::BusConnection::shared(platform::BusConnection::Bus::session, executor_);
  if (!shared) {
    // Logged once per object, or each notification on a system without a session bus would repeat
    // the message.
    if (!toldNoBus_) VOSSA_FILE::log().info("No session bus, so no notifications: %{public}s", shared.error());
    toldNoBus_ = true;
    return false;
  }
  connection_ = std::move(*shared);
  // These two rules name no sender, so signals from any client with this path and interface
  // arrive; the handlers compare the sender with the owner stored in each record.
  const std::string fromServer = std::string("type='signal',path='") + VOSSA_FILE::servicePath + "',interface='" + VOSSA_FILE::serviceInterface + "',";
  addMatch(fromServer + "member='ActionInvoked'", &dispatch<&Impl::onActionInvoked>);
  addMatch(fromServer + "member='NotificationClosed'", &dispatch<&Impl::onNotificationClosed>);
  addMatch(std::string("type='signal',sender='") + VOSSA_FILE::busDaemon + "',path='/org/freedesktop/DBus',interface='" + VOSSA_FILE::busDaemon +
               "',member='NameOwnerChanged',arg0='" + VOSSA_FILE::serviceName + "'",
           &dispatch<&Impl::onNameOwnerChanged>);
  return true;
}

void SystemNotifier::Impl::dropBusState() {
  matches_.clear();
  deliveries_.clear();
  closed_.clear();
  capabilitiesCall_.reset();
  bodyMarkup_.reset();
  awaitingCapabilities_.clear();
  // Unanswered permission questions are answered: nobody will.
  auto calls = std::move(permissionCalls_);
  // A moved-from list has no guaranteed content, so it is emptied explicitly.
  permissionCalls_.clear();
  for (auto& call : calls) {
    // The slot goes first, so that a late reply cannot answer the same question twice.
    call->call.reset();
    executor_.post(alive_, [answer = std::move(call->answer)] { answer(NotificationPermission::denied); });
  }
}

void SystemNotifier::Impl::addMatch(const std::string& rule, sd_bus_message_handler_t handler) {
  sd_bus_slot* slot = nullptr;
  int r = sd_bus_add_match_async(connection_->bus(), &slot, rule.c_str(), handler, nullptr, this);
  if (r < 0) {
    VOSSA_FILE::log().error("Cannot listen to the notification service (%{public}s): %{public}s", rule, std::strerror(-r));
    // A failed match costs just that signal; sending and the other matches go on.
    return;
  }
  matches_.emplace_back(slot);
}

// ---- Permission ------------------------------------------------------------------------------------

void SystemNotifier::Impl::permission(std::function<void(NotificationPermission)> answer) {
  executor_.assertMainThread();
  // The refusal is posted, not called directly, so that the caller's answer does not run inside
  // permission() itself.
  auto denied = [&] { executor_.post(alive_, [answer] { answer(NotificationPermission::denied); }); };
  if (!connect()) return denied();
  auto call = std::make_unique<PermissionCall>();
  call->self = this;
  call->answer = answer;
  sd_bus_slot* slot = nullptr;
  // Permission here means that a notification server replies at all; the content of its reply is
  // not read.
  if (sd_bus_call_method_async(connection_->bus(), &slot, VOSSA_FILE::serviceName, VOSSA_FILE::servicePath, VOSSA_FILE::serviceInterface,
                               "GetServerInformation", &Impl::permissionAnswered, call.get(), "") < 0)
    return denied();
  call->call.reset(slot);
  // Moving the pointer into the list leaves the record where it is, so the address already given
  // to sd-bus remains valid.
  permissionCalls_.push_back(std::move(call));
  connection_->flushSoon();
}

int SystemNotifier::Impl::permissionAnswered(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* call = static_cast<PermissionCall*>(userdata);
  Impl* self = call->self;
  const auto permission =
      sd_bus_message_is_method_error(m, nullptr) ? NotificationPermission::denied : NotificationPermission::allowed;
  // Taken out first, because removing the record destroys it. The answer runs last, when no step
  // after it needs this object.
  auto answer = std::move(call->answer);
  // Ends the call record (sd-bus holds the slot until this callback returns).
  self->permissionCalls_.remove_if([call](const auto& c) { return c.get() == call; });
  answer(permission);
  return 0;
}

// ---- Scheduling ------------------------------------------------------------------------------------

void SystemNotifier::Impl::schedule(const VossaNotification& notification) {
  executor_.assertMainThread();
  if (notification.at) {
    const TimeInterval delay = *notification.at - clocks_->now();
    // A date that is now or already past sends nothing. With now at 100 and the date at 130 the
    // delay is 30, and the timer may fire up to half a second later.
    if (!(delay > 0)) return;
    waiting_[notification.id] = executor_.oneShot(delay, VOSSA_FILE::deliveryTolerance, [this, notification] {
      if (auto it = waiting_.find(notification.id); it != waiting_.end()) {
        it->second.detach();  // this timer is firing: let it finish on its own
        waiting_.erase(it);
      }
      deliver(notification);
    });
    return;
  }
  // An immediate notification takes the place of one with the same identifier that is still
  // waiting for its date.
  waiting_.erase(notification.id);
  deliver(notification);
}

void SystemNotifier::Impl::deliver(const VossaNotification& notification) {
  if (!connect()) return;
  if (!bodyMarkup_) {
    // The queue holds at most one notification per identifier, the latest, so an outdated text is
    // not sent first.
    std::erase_if(awaitingCapabilities_, [&](const VossaNotification& n) { return n.id == notification.id; });
    awaitingCapabilities_.push_back(notification);
    askCapabilities();
    return;
  }
  send(notification);
}

void SystemNotifier::Impl::askCapabilities() {
  // One question in flight serves all that wait; its answer sends the whole queue.
  if (capabilitiesCall_) return;
  sd_bus_slot* slot = nullptr;
  if (sd_bus_call_method_async(connection_->bus(), &slot, VOSSA_FILE::serviceName, VOSSA_FILE::servicePath, VOSSA_FILE::serviceInterface, "GetCapabilities",
                               &dispatch<&Impl::onCapabilities>, this, "") < 0) {
    awaitingCapabilities_.clear();
    return;
  }
  capabilitiesCall_.reset(slot);
  connection_->flushSoon();
}

void SystemNotifier::Impl::onCapabilities(sd_bus_message* reply) {
  capabilitiesCall_.reset();
  // The queue is emptied before the reply is examined. On an error what waited is gone, and since
  // bodyMarkup_ stays unset, the next delivery asks again.
  auto waiting = std::move(awaitingCapabilities_);
  awaitingCapabilities_.clear();
  if (sd_bus_message_is_method_error(reply, nullptr)) return;  // no server: what waited is dropped
  char** capabilities = nullptr;
  // The call allocates the array and its strings, and both are the caller's to free. The loop
  // therefore runs to the end even after a match.
  if (sd_bus_message_read_strv(reply, &capabilities) < 0) return;
  bool markup = false;
  for (char** c = capabilities; c && *c; ++c) {
    markup = markup || VOSSA_FILE::same(*c, "body-markup");
    std::free(*c);
  }
  std::free(capabilities);
  // Set before the queue is sent, because send() reads it to decide on escaping.
  bodyMarkup_ = markup;
  for (const auto& notification : waiting) send(notification);
}

void SystemNotifier::Impl::send(const VossaNotification& notification) {
  // Creates an empty slot for a new identifier, or finds the record whose server number lets the
  // new text replace the old.
  auto& slot = deliveries_[notification.id];
  if (!slot) {
    slot = std::make_unique<Delivery>();
    slot->self = this;
    slot->id = notification.id;
  }
  Delivery& delivery = *slot;
  if (delivery.call) {
    // The server has not yet said which id it gave the earlier one: replace it once it has.
    delivery.next = notification;
    // A new notification after a cancel revokes that cancel: the answer now leads to sending the
    // next one, not to closing.
    delivery.closeOnAnswer = false;
    return;
  }
  // With markup a body "1 < 2" must go out as "1 &lt; 2"; a server without it would show the
  // entity literally.
  const std::string body = bodyMarkup_.value_or(false) ? escapedMarkup(notification.body) : notification.body;
  sd_bus_message* m = nullptr;
  int r = sd_bus_message_new_method_call(connection_->bus(), &m, VOSSA_FILE::serviceName, VOSSA_FILE::servicePath, VOSSA_FILE::serviceInterface, "Notify");
  // Each append runs if the steps before it succeeded, so the first error reaches the check below.
  // The number is that of the notification to replace, and 0 asks for a new one.
  if (r >= 0)
    r = sd_bus_message_append(m, "susss", VOSSA_FILE::appName, delivery.serverID.value_or(0), "", notification.title.c_str(),
                              body.c_str());
  // The 2 counts strings, an action key followed by its label.
  if (r >= 0) r = sd_bus_message_append(m, "as", 2, VOSSA_FILE::defaultAction, "");
  // Here the 2 counts dictionary entries, each written as key, type and value.
  if (r >= 0)
    r = sd_bus_message_append(m, "a{sv}", 2, "desktop-entry", "s", std::string(identity::appBundleID).c_str(),
                              "suppress-sound", "b", 1);
  if (r >= 0) r = sd_bus_message_append(m, "i", -1);
  sd_bus_slot* call = nullptr;
  // The record's address is the userdata. Erasing the record releases its slot, so the callback
  // cannot run on a destroyed record.
  if (r >= 0) r = sd_bus_call_async(connection_->bus(), &call, m, &Impl::notifyAnswered, &delivery, 0);
  // Our reference ends here on success and failure alike; a call that was accepted holds its own.
  sd_bus_message_unref(m);
  if (r < 0) {
    VOSSA_FILE::log().error("Cannot send a notification: %{public}s", std::strerror(-r));
    // Removes a record created just now for nothing; one whose earlier notification is still shown
    // keeps its number and stays.
    forgetIfIdle(notification.id);
    return;
  }
  delivery.call.reset(call);
  connection_->flushSoon();
}

int SystemNotifier::Impl::notifyAnswered(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* delivery = static_cast<Delivery*>(userdata);
  delivery->self->onNotifyAnswer(*delivery, m);
  return 0;
}

void SystemNotifier::Impl::onNotifyAnswer(Delivery& delivery, sd_bus_message* reply) {
  delivery.call.reset();  // sd-bus holds the slot until this callback returns
  std::uint32_t serverID = 0;
  const char* sender = sd_bus_message_get_sender(reply);
  // After an error the earlier number and owner are left in place, so a notification that is still
  // shown can still be closed.
  if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "u", &serverID) >= 0 && sender) {
    delivery.serverID = serverID;
    delivery.owner = sender;
  }
  // A copy, because erasing the record would destroy the string that names it.
  const std::string id = delivery.id;
  if (delivery.closeOnAnswer) {
    if (delivery.serverID) closeOnServer(delivery.owner, *delivery.serverID);
    deliveries_.erase(id);
    return;
  }
  if (delivery.next) {
    auto next = std::move(*delivery.next);
    delivery.next.reset();
    // Goes through deliver(), not send(), since the server may have changed meanwhile and its
    // capabilities may have to be asked for again.
    deliver(next);
    return;
  }
  forgetIfIdle(id);
}

void SystemNotifier::Impl::forgetIfIdle(const std::string& id) {
  auto it = deliveries_.find(id);
  // Neither shown nor in flight means that nothing refers to the record any more.
  if (it != deliveries_.end() && !it->second->serverID && !it->second->call) deliveries_.erase(it);
}

// ---- Cancelling ------------------------------------------------------------------------------------

void SystemNotifier::Impl::cancel(const std::vector<std::string>& ids) {
  executor_.assertMainThread();
  for (const auto& id : ids) {
    waiting_.erase(id);
    // Covers a notification whose date has come but which still waits for the server's
    // capabilities.
    std::erase_if(awaitingCapabilities_, [&](const VossaNotification& n) { return n.id == id; });
    auto it = deliveries_.find(id);
    if (it == deliveries_.end()) continue;
    Delivery& delivery = *it->second;
    // The number of the new notification is not known yet, so the close is left to the answer, and
    // whatever was to follow is dropped.
    if (delivery.call) {
      delivery.next.reset();
      delivery.closeOnAnswer = true;
      continue;
    }
    if (delivery.serverID) closeOnServer(delivery.owner, *delivery.serverID);
    deliveries_.erase(it);
  }
}

void SystemNotifier::Impl::closeOnServer(const std::string& owner, std::uint32_t serverID) {
  // Does not reconnect: the numbers are tied to the connection's records, and a new one would
  // start without them.
  if (!connection_ || !connection_->isOpen()) return;
  // To the server that gave the id: another one that took the name since would close one of its own.
  if (sd_bus_call_method_async(connection_->bus(), nullptr, owner.c_str(), VOSSA_FILE::servicePath, VOSSA_FILE::serviceInterface,
                               "CloseNotification", nullptr, nullptr, "u", serverID) < 0)
    return;
  connection_->flushSoon();
}

// ---- The server's signals --------------------------------------------------------------------------

SystemNotifier::Impl::Delivery* SystemNotifier::Impl::deliveryFor(const char* owner, std::uint32_t serverID) {
  // Number and owner must both match. A number 7 from the previous server is not the 7 of the
  // current one, and a record without a number matches nothing.
  for (auto& [id, delivery] : deliveries_)
    if (delivery->serverID == serverID && VOSSA_FILE::same(delivery->owner.c_str(), owner)) return delivery.get();
  return nullptr;
}

void SystemNotifier::Impl::onActionInvoked(sd_bus_message* m) {
  std::uint32_t serverID = 0;
  const char* action = nullptr;
  if (sd_bus_message_read(m, "us", &serverID, &action) < 0 || !VOSSA_FILE::same(action, VOSSA_FILE::defaultAction)) return;
  const char* sender = sd_bus_message_get_sender(m);
  std::optional<std::string> id;
  if (auto* delivery = deliveryFor(sender, serverID)) {
    id = delivery->id;
  } else {
    // The loop does not stop at the first match: a server may reuse a number, and the newest
    // record, at the back, is to win.
    for (const auto& closed : closed_)
      if (closed.serverID == serverID && VOSSA_FILE::same(closed.owner.c_str(), sender)) id = closed.id;
  }
  if (!id || !tapHandler_) return;
  auto handler = tapHandler_;  // the handler may replace itself
  handler(*id);
}

void SystemNotifier::Impl::onNotificationClosed(sd_bus_message* m) {
  std::uint32_t serverID = 0;
  if (sd_bus_message_read(m, "u", &serverID) < 0) return;
  auto* delivery = deliveryFor(sd_bus_message_get_sender(m), serverID);
  // The signal can concern another program's notification, which has no record here.
  if (!delivery) return;
  closed_.push_back({serverID, delivery->owner, delivery->id});
  // With 16 remembered, the 17th close pushes out the oldest.
  if (closed_.size() > VOSSA_FILE::closedToRemember) closed_.pop_front();
  // Without a number the next notification with this identifier is sent as a new one instead of
  // replacing a closed one.
  delivery->serverID.reset();
  // Copied for the same reason as in onNotifyAnswer(): the record that owns the string may be
  // erased.
  const std::string id = delivery->id;
  forgetIfIdle(id);
}

void SystemNotifier::Impl::onNameOwnerChanged(sd_bus_message* m) {
  if (!VOSSA_FILE::same(sd_bus_message_get_sender(m), VOSSA_FILE::busDaemon)) return;
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0 || !VOSSA_FILE::same(name, VOSSA_FILE::serviceName)) return;
  // A new server: it may read bodies differently, and the old one's ids mean nothing to it.
  bodyMarkup_.reset();
  closed_.clear();
  std::vector<std::string> idle;
  for (auto& [id, delivery] : deliveries_) {
    delivery->serverID.reset();
    // A record with a call in flight stays for its answer to settle. The others are collected
    // first, since erasing inside the loop would invalidate its iterator.
    if (!delivery->call) idle.push_back(id);
  }
  for (const auto& id : idle) deliveries_.erase(id);
}

// ---- SystemNotifier --------------------------------------------------------------------------------

SystemNotifier::SystemNotifier(MainExecutor& executor, std::shared_ptr<const Clocks> clocks)
    : impl_(std::make_unique<Impl>(executor, std::move(clocks))) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header does
// not have.
SystemNotifier::~SystemNotifier() = default;

void SystemNotifier::permission(std::function<void(NotificationPermission)> answer) {
  impl_->permission(std::move(answer));
}

void SystemNotifier::requestPermission(std::function<void(bool)> answer) {
  // Asks the same question as permission() and reduces the result to a yes or no.
  impl_->permission([answer = std::move(answer)](NotificationPermission p) { answer(p == NotificationPermission::allowed); });
}

void SystemNotifier::schedule(const VossaNotification& notification) { impl_->schedule(notification); }

void SystemNotifier::cancel(const std::vector<std::string>& ids) { impl_->cancel(ids); }

void SystemNotifier::setTapHandler(std::function<void(const std::string& id)> handler) {
  impl_->setTapHandler(std::move(handler));
}

std::string SystemNotifier::escapedMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so an ampersand that was just written is not escaped again: "a & <b>"
  // becomes "a &amp; &lt;b&gt;".
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace vossa::appcore
