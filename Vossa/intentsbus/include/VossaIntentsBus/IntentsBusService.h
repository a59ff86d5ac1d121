#pragma once
// The application's intents on the session bus: the object /app/vossa/Vossa/Intents with the
// interface app.vossa.Vossa.Intents (IntentsBusInterface.h), served from process start, before the
// start-up has made the app model.
//
// Each call is checked against the interface's table first (InvalidArgs with the reason, nothing
// done). A call that needs the application then waits for the intent services, as the in-process
// intents do (IntentServices::awaitShared; the controls wait for the intent host), and is answered
// once they are there, or NotReady when they do not come in time. At most maxWaitingCalls calls
// wait at once: while the services are not registered, a call beyond them is answered NotReady at
// once.
//
// The seven App Intents' methods are checked like every other, then handed to the perform set in
// `appIntents` under the method's name (appIntentPerforms(), AppIntentsOnBus.h), which waits for
// the services itself; a method without one answers org.freedesktop.DBus.Error.NotSupported. The
// Focus filter's method is VossaFocusFilter's perform.
//
// Main thread only. Calls still waiting when the service ends are dropped unanswered (the bus
// tells their callers when the connection goes).

#include <VossaIntentsBus/IntentsBusInterface.h>

#include <VossaIntents/IntentEntities.h>
#include <VossaIntents/IntentServices.h>

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>
#include <Platform/BusConnection.h>
#include <Platform/Workspace.h>

#include <systemd/sd-bus.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vossa::app::intentsbus {

// What an App Intent answers: the reply's values (written by the function), or why it did
// nothing, as the bus error to answer with (a refusal: refusedError and the model's sentence).
using ReplyWriter = std::function<int(sd_bus_message* reply)>;
struct AppIntentFault {
  std::string errorName;
  std::string message;
  bool operator==(const AppIntentFault&) const = default;
};
using AppIntentAnswer = Expected<ReplyWriter, AppIntentFault>;
using AppIntentReply = std::function<void(AppIntentAnswer)>;
// An App Intent's perform with its checked arguments: waits for the intent services itself, then
// answers through the reply, exactly once, on the main thread (a cancelled wait, when the service
// ends, answers nothing). Returns the wait, which the service cancels when it ends.
using AppIntentPerform =
    std::function<Waiting(MainExecutor& executor, const Arguments& arguments, AppIntentReply reply)>;

class IntentsBusService {
 public:
  struct Context {
    MainExecutor& executor;
    // The workspace the controls open their deep links with when no host comes in time; absent
    // while the desktop is not open yet, when the links go to `openLinkWithoutDesktop`.
    std::function<platform::Workspace*()> workspace;
    std::function<void(const std::string& url)> openLinkWithoutDesktop;
    // Asks to go on in the foreground (unset where there is no such request).
    std::function<void()> continueInForeground;
  };

  // Exports the object on `connection`; the reason when sd-bus refuses.
  static Expected<std::unique_ptr<IntentsBusService>, std::string> start(
      std::shared_ptr<platform::BusConnection> connection, Context context);
  ~IntentsBusService();
  IntentsBusService(const IntentsBusService&) = delete;
  IntentsBusService& operator=(const IntentsBusService&) = delete;

  // The App Intents' performs, by method name ("BreatheNow", "StartFocus", "EndFocus", "SetBlock",
  // "IsBlockRunning", "GetTodaysNumbers", "OpenVossa").
  std::map<std::string, AppIntentPerform> appIntents;

  // The calls waiting for the application now.
  std::size_t waitingCalls() const { return waiting_; }

  class Pending;

 private:
  IntentsBusService(std::shared_ptr<platform::BusConnection> connection, Context context);
  static int handle(sd_bus_message* call, void* data, sd_bus_error* error);
  int dispatch(sd_bus_message* call, const MethodRule& method, Arguments arguments);
  // Counts a call in as waiting, or false (answered NotReady) when too many wait already.
  bool beginWaiting(Pending& pending);
  void endWaiting();

  std::shared_ptr<platform::BusConnection> connection_;
  Context context_;
  std::vector<sd_bus_vtable> vtable_;
  sd_bus_slot* slot_ = nullptr;
  std::size_t waiting_ = 0;
  std::vector<std::weak_ptr<shared::IntentHosting::Looking>> waits_;
  LifetimeToken alive_;
};

}  // namespace vossa::app::intentsbus
