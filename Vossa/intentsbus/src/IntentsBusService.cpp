/*
 * Exports the method table as an sd-bus object and answers its calls, possibly after the handler
 * has returned. Every method enters through handle, which finds the rule, reads and checks the
 * arguments and passes them to dispatch; dispatch starts the query, control, filter or App Intent.
 * A shared Pending keeps the call alive until a callback replies or fails. The service counts open
 * calls and keeps weak links to their waits, so its destructor can cancel those still running.
 */
#include <VossaIntentsBus/IntentsBusService.h>

#include <VossaIntents/ControlIntents.h>
#include <VossaIntents/IntentEntities.h>
#include <VossaIntents/IntentOptions.h>
#include <VossaIntents/VossaFocusFilter.h>

#include <Foundation/UUID.h>
#include <Platform/FakeWorkspace.h>

#include <cstring>
#include <utility>

namespace vossa::app::intentsbus {

// One call answered later: holds the call until its reply has gone out.
class IntentsBusService::Pending {
 public:
  // Takes its own reference, because sd-bus gives up its own after the handler returns.
  Pending(std::shared_ptr<platform::BusConnection> connection, sd_bus_message* call)
      : connection_(std::move(connection)), call_(sd_bus_message_ref(call)) {}
  ~Pending() { sd_bus_message_unref(call_); }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  // An empty writer sends a reply without values. If creating, filling or sending the reply fails,
  // the caller gets an error in its place.
  void reply(const ReplyWriter& write) {
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call_, &reply);
    if (r >= 0 && write) r = write(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    if (r < 0) return fail(SD_BUS_ERROR_FAILED, "the answer could not be sent");
    connection_->flushSoon();
  }
  void fail(const char* name, const std::string& message) {
    // The message goes in as an argument, not as the format, so a percent sign in it stays plain
    // text.
    sd_bus_reply_method_errorf(call_, name, "%s", message.c_str());
    connection_->flushSoon();
  }
  // A wait that failed: not ready, or cancelled (the service is ending: no answer).
  void failed(const IntentFailure& failure) {
    if (std::holds_alternative<IntentNotReady>(failure)) fail(notReadyError, IntentNotReady::errorDescription());
  }

 private:
  std::shared_ptr<platform::BusConnection> connection_;
  sd_bus_message* call_;
};

namespace {
namespace VOSSA_FILE {

// Checked calls hold only texts that parse, so none is dropped for them; order and duplicates are
// kept.
std::vector<UUID> identifiers(const Value& value) {
  std::vector<UUID> out;
  for (const auto& text : std::get<std::vector<std::string>>(value))
    if (auto id = UUID::parse(text)) out.push_back(*id);
  return out;
}

template <class Entity>
std::vector<EntityRecord> records(const std::vector<Entity>& entities) {
  std::vector<EntityRecord> out;
  for (const auto& entity : entities) out.push_back({entity.id.uuidString(), entity.name, entity.symbol});
  return out;
}

// A control intent's context for one call: the desktop's workspace, or until the desktop is open
// a recorder of the links the intent opens.
struct ControlCall {
  // The context is handed this recorder when there is no workspace, so both live in one object
  // that must stay in place until the intent is done.
  platform::FakeWorkspace linksBeforeDesktop;
  ControlIntentContext context;
  ControlCall(MainExecutor& executor, platform::Workspace* workspace, std::function<void()> foreground)
      : context{executor, workspace ? *workspace : linksBeforeDesktop, true, std::move(foreground)} {}
};

}  // namespace VOSSA_FILE
}  // namespace

Expected<std::unique_ptr<IntentsBusService>, std::string> IntentsBusService::start(
    std::shared_ptr<platform::BusConnection> connection, Context context) {
  std::unique_ptr<IntentsBusService> service(new IntentsBusService(std::move(connection), std::move(context)));
  // sd-bus keeps the table's address and the service pointer, so vtable_ must not change after
  // this and the service stays on the heap at a fixed address.
  int r = sd_bus_add_object_vtable(service->connection_->bus(), &service->slot_, objectPath, interfaceName,
                                   service->vtable_.data(), service.get());
  if (r < 0) return unexpected(std::string("cannot export the intents: ") + std::strerror(-r));
  return service;
}

// All methods share one handler. The names and signatures are pointers to literals in the static
// method table, so they outlive the vtable.
IntentsBusService::IntentsBusService(std::shared_ptr<platform::BusConnection> connection, Context context)
    : connection_(std::move(connection)), context_(std::move(context)) {
  vtable_.push_back(SD_BUS_VTABLE_START(0));
  for (const auto& rule : methods())
    vtable_.push_back(SD_BUS_METHOD(rule.name, rule.signature, rule.replySignature, &IntentsBusService::handle, 0));
  vtable_.push_back(SD_BUS_VTABLE_END);
}

IntentsBusService::~IntentsBusService() {
  // The slot goes first, so no new call arrives while the waits are cancelled. Emptying waits_
  // before the loop keeps the list being walked apart from the member.
  sd_bus_slot_unref(slot_);
  for (auto& wait : std::exchange(waits_, {}))
    if (auto looking = wait.lock()) looking->cancel();
}

int IntentsBusService::handle(sd_bus_message* call, void* data, sd_bus_error*) {
  auto* self = static_cast<IntentsBusService*>(data);
  const char* member = sd_bus_message_get_member(call);
  const MethodRule* rule = method(member ? member : "");
  if (!rule) return sd_bus_reply_method_errorf(call, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s", member);
  // The error from read is sent back as it is, and nothing has been started by then.
  auto arguments = read(call, *rule);
  if (!arguments) return sd_bus_reply_method_errorf(call, SD_BUS_ERROR_INVALID_ARGS, "%s", arguments.error().c_str());
  return self->dispatch(call, *rule, std::move(*arguments));
}

// The limit holds only while the shared services don't exist: with 64 calls waiting, the next is
// answered "not ready" and not counted. After true, the call's callback must run endWaiting once.
bool IntentsBusService::beginWaiting(Pending& pending) {
  if (!IntentServices::shared() && waiting_ >= maxWaitingCalls) {
    pending.fail(notReadyError, IntentNotReady::errorDescription());
    return false;
  }
  ++waiting_;
  // Ended waits are dropped here, on each accepted call, so the list doesn't grow with every call
  // ever made. A null wait, as from an intent that couldn't be made, goes the same way.
  std::erase_if(waits_, [](const auto& wait) {
    auto looking = wait.lock();
    return !looking || looking->hasEnded();
  });
  return true;
}

void IntentsBusService::endWaiting() {
  if (waiting_ > 0) --waiting_;
}

int IntentsBusService::dispatch(sd_bus_message* call, const MethodRule& rule, Arguments arguments) {
  const std::string name = rule.name;
  auto pending = std::make_shared<Pending>(connection_, call);
  MainExecutor& executor = context_.executor;

  // An App Intent: only with its perform.
  auto perform = appIntents.find(name);
  const bool isAppIntent = rule.kind == MethodKind::appIntent;
  // Tested before beginWaiting, so this early return leaves the count alone.
  if (isAppIntent && (perform == appIntents.end() || !perform->second)) {
    pending->fail(SD_BUS_ERROR_NOT_SUPPORTED, name + " is not available in this build");
    return 1;
  }
  if (!beginWaiting(*pending)) return 1;

  // The entity queries.
  auto entitiesDone = guarded(alive_, [this, pending](const auto& answer) {
    endWaiting();
    if (!answer) return pending->failed(answer.error());
    pending->reply(
        [records = VOSSA_FILE::records(*answer)](sd_bus_message* reply) { return appendEntities(reply, records); });
  });
  if (name == "ListEntities") {
    waits_.push_back(ListQuery::entities(executor, VOSSA_FILE::identifiers(arguments.required[0]), entitiesDone));
  } else if (name == "SuggestedLists") {
    waits_.push_back(ListQuery::suggestedEntities(executor, entitiesDone));
  } else if (name == "BlockEntities") {
    waits_.push_back(BlockQuery::entities(executor, VOSSA_FILE::identifiers(arguments.required[0]), entitiesDone));
  } else if (name == "SuggestedBlocks") {
    waits_.push_back(BlockQuery::suggestedEntities(executor, entitiesDone));

    // The two controls, through the intent host (or their deep links when none comes).
  } else if (rule.kind == MethodKind::control) {
    platform::Workspace* workspace = context_.workspace ? context_.workspace() : nullptr;
    auto control = std::make_shared<VOSSA_FILE::ControlCall>(executor, workspace, context_.continueInForeground);
    // A refused toggle answers its refusal, as the App Intents do.
    auto done = guarded(alive_, [this, pending, control](Expected<EmptyIntentResult, std::string> answer) {
      endWaiting();
      // Recorded links are passed on before the reply goes out, also when the intent was refused.
      // With a real workspace the recorder stays empty.
      for (const auto& url : std::exchange(control->linksBeforeDesktop.opened, {}))
        if (context_.openLinkWithoutDesktop) context_.openLinkWithoutDesktop(url);
      if (!answer) return pending->fail(refusedError, answer.error());
      pending->reply(nullptr);
    });
    if (name == "OpenBreathe") {
      OpenBreatheIntent intent{optionValue<std::string>(arguments, "style"),
                               optionValue<std::int64_t>(arguments, "minutes")};
      intent.perform(control->context, [done](EmptyIntentResult result) { done(result); });
    } else {
      // Any control other than OpenBreathe lands here and must have a truth value as its first
      // argument, so a new control needs its own branch.
      FocusNowControlIntent intent{std::get<bool>(arguments.required[0])};
      intent.perform(control->context, done);
    }

    // The Focus filter: the lists that exist kept quiet (none: the filter ends).
  } else if (rule.kind == MethodKind::focusFilter) {
    auto lists = arguments.options.find("lists");
    std::vector<UUID> ids =
        lists == arguments.options.end() ? std::vector<UUID>{} : VOSSA_FILE::identifiers(lists->second);
    const auto modeName = optionValue<std::string>(arguments, "mode");
    // A missing mode becomes "gentle", the same choice as the fallback below. The temporary string
    // lives until the end of this statement, long enough for the lookup.
    const auto mode = domain::fromRawValue<FocusModeOption>(std::string_view(modeName.value_or("gentle")));
    waits_.push_back(
        VossaFocusFilter::perform(executor, std::move(ids), mode.value_or(FocusModeOption::gentle),
                                  guarded(alive_, [this, pending](Expected<EmptyIntentResult, IntentFailure> answer) {
                                    endWaiting();
                                    if (!answer) return pending->failed(answer.error());
                                    pending->reply(nullptr);
                                  })));

    // The App Intents, through their performs.
  } else {
    // perform was tested above for App Intents only, so a new query needs a branch of its own
    // before this one. The callback may run before the wait is stored, when the perform answers at
    // once.
    waits_.push_back(perform->second(executor, arguments, guarded(alive_, [this, pending](AppIntentAnswer answer) {
      endWaiting();
      if (!answer) {
        // A cancelled wait (the service is ending) answers nothing.
        if (!answer.error().errorName.empty()) pending->fail(answer.error().errorName.c_str(), answer.error().message);
        return;
      }
      pending->reply(*answer);
    })));
  }
  // A positive result tells sd-bus the call is handled; the reply is sent through pending.
  return 1;
}

}  // namespace vossa::app::intentsbus
