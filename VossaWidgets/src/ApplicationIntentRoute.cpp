/*
 * Turns a control's intent into an asynchronous D-Bus call to the application and opens the
 * intent's deep link when that call gets no usable answer. The returned route makes one shared
 * Delivery for each intent; start() sends the call, then either the reply or the executor's timer
 * leads to finish(), by way of fallBack() where the link is needed. Whichever comes first settles
 * the delivery, and the completion runs once.
 */
#include <VossaWidgets/ApplicationIntentRoute.h>
#include <VossaWidgets/WidgetsLog.h>

#include <VossaIntentsBus/IntentsBusInterface.h>

#include <Foundation/Logger.h>

#include <VossaIdentity.h>

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace vossa::widgets {

namespace {
namespace VOSSA_FILE {

namespace bus = app::intentsbus;

// The intent's method and checked arguments.
struct MethodCall {
  const bus::MethodRule* rule = nullptr;
  bus::Arguments arguments;
};

// Options the intent leaves unset are left out of the map rather than sent empty. A focus intent
// with value true gives one required argument, true, and no options.
MethodCall methodCall(const shared::ControlIntent& intent) {
  MethodCall call;
  if (const auto* breathe = std::get_if<shared::OpenBreatheIntent>(&intent)) {
    call.rule = bus::method("OpenBreathe");
    if (breathe->style) call.arguments.options["style"] = *breathe->style;
    if (breathe->minutes) call.arguments.options["minutes"] = *breathe->minutes;
  } else {
    call.rule = bus::method("FocusNow");
    // The bool alternative is named so that the variant's converting constructors have no say in
    // it. std::get throws if the intent holds any other type.
    call.arguments.required.emplace_back(std::in_place_type<bool>, std::get<shared::FocusNowControlIntent>(intent).value);
  }
  return call;
}

// One intent on its way to the application: the call, its answer timer, and the completion.
class Delivery : public std::enable_shared_from_this<Delivery> {
 public:
  Delivery(MainExecutor& executor, platform::Workspace& workspace, shared::ControlIntent intent,
           std::function<void()> done)
      : executor_(executor), workspace_(workspace), intent_(std::move(intent)), done_(std::move(done)) {}
  ~Delivery() { sd_bus_slot_unref(slot_); }
  // The slot is owned through a raw pointer and sd-bus keeps this object's address, so a copy
  // would release the slot twice.
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

  // Must run on an object already held by a shared_ptr, since shared_from_this() needs one. Until
  // self_ is set, only the caller's pointer keeps the delivery alive, which is enough for the
  // early fallbacks.
  void start(const SessionBusLookup& lookup) {
    auto connection = lookup();
    if (!connection) return fallBack("no session bus: " + connection.error());
    connection_ = *connection;
    const MethodCall call = methodCall(intent_);
    if (auto fault = bus::check(*call.rule, call.arguments)) return fallBack("the intent does not fit the interface: " + *fault);

    sd_bus_message* message = nullptr;
    // The first negative result skips the remaining steps, and the single unref below covers both
    // outcomes: sd-bus holds its own reference to a queued message, and unref accepts null.
    int r = sd_bus_message_new_method_call(connection_->bus(), &message, bus::busName, bus::objectPath,
                                           bus::interfaceName, call.rule->name);
    if (r >= 0) r = bus::append(message, *call.rule, call.arguments);
    // sd-bus's own timeout is left at its default (longer than the wait): the executor's timer
    // below decides when the answer is late.
    if (r >= 0) r = sd_bus_call_async(connection_->bus(), &slot_, message, &Delivery::answered, this, 0);
    sd_bus_message_unref(message);
    if (r < 0) return fallBack(std::string("the call could not be sent: ") + std::strerror(-r));
    connection_->flushSoon();
    // From here the delivery owns itself, because sd-bus and the timer hold only a bare pointer.
    // finish() breaks the cycle.
    self_ = shared_from_this();
    timer_ = executor_.oneShot(applicationAnswerWait, 0, [this] { fallBack("no answer within 15 s"); });
  }

 private:
  static int answered(sd_bus_message* reply, void* data, sd_bus_error*) {
    auto* delivery = static_cast<Delivery*>(data);
    // finish() drops self_, so this reference keeps the object valid until read() has returned.
    const auto keep = delivery->shared_from_this();
    delivery->read(reply);
    return 1;
  }

  void read(sd_bus_message* reply) {
    const MethodCall call = methodCall(intent_);
    if (sd_bus_message_is_method_error(reply, nullptr)) {
      const sd_bus_error* error = sd_bus_message_get_error(reply);
      const char* name = error && error->name ? error->name : "";
      // A refusal is still an answer from the application, so the intent ends here and no link is
      // opened.
      if (std::strcmp(name, bus::refusedError) == 0) return finish();
      return fallBack(std::string("the application answered ") + name);
    }
    if (!sd_bus_message_has_signature(reply, call.rule->replySignature))
      return fallBack(std::string("the application answered the signature \"") +
                      (sd_bus_message_get_signature(reply, 1) ? sd_bus_message_get_signature(reply, 1) : "") +
                      "\"");
    finish();
  }

  // The application could not be reached: its deep link instead.
  void fallBack(const std::string& why) {
    if (finished_) return;
    widgetsLog().notice("opening the deep link instead of asking the application: %{public}s", why);
    shared::openDeepLink(shared::deepLink(intent_), [this](const std::string& url) { return workspace_.open(url); });
    finish();
  }

  void finish() {
    // Set before anything else runs, so that a second call, such as one from a completion that
    // re-enters, does nothing.
    if (finished_) return;
    finished_ = true;
    timer_.cancel();
    // Dropping the slot cancels a reply still pending, so answered() cannot run on a settled
    // delivery. Unref returns null, which leaves the destructor nothing to release.
    slot_ = sd_bus_slot_unref(slot_);
    auto done = std::move(done_);
    // Declared before the completion is called, so the object lasts until this method ends even if
    // this was the last reference.
    const auto keep = std::move(self_);
    if (done) done();
  }

  MainExecutor& executor_;
  platform::Workspace& workspace_;
  shared::ControlIntent intent_;
  std::function<void()> done_;
  std::shared_ptr<platform::BusConnection> connection_;
  sd_bus_slot* slot_ = nullptr;
  TimerHandle timer_;
  std::shared_ptr<Delivery> self_;  // alive while the call is out
  bool finished_ = false;
};

}  // namespace VOSSA_FILE
}  // namespace

// The executor and workspace are captured by reference and must outlive the route and its open
// deliveries. The lookup runs anew for each intent, so one failed connection does not settle the
// fate of the next intent.
shared::ControlIntentRoute applicationIntentRoute(MainExecutor& executor, platform::Workspace& workspace,
                                                  SessionBusLookup bus) {
  if (!bus) {
    bus = [&executor]() -> Expected<std::shared_ptr<platform::BusConnection>, std::string> {
      return platform::BusConnection::shared(platform::BusConnection::Bus::session, executor);
    };
  }
  return [&executor, &workspace, bus = std::move(bus)](const shared::ControlIntent& intent, std::function<void()> done) {
    auto delivery = std::make_shared<VOSSA_FILE::Delivery>(executor, workspace, intent, std::move(done));
    delivery->start(bus);
  };
}

}  // namespace vossa::widgets
