// The widget host's route for the control intents on the test's private session bus: a double of
// the application owning app.vossa.Vossa hears the calls; without it, or when it fails, the deep
// links open instead.

#include <VossaWidgets/ApplicationIntentRoute.h>

#include <VossaIntentsBus/IntentsBusInterface.h>

#include <SharedState/ControlIntents.h>

#include <Foundation/Logger.h>
#include <Foundation/ManualExecutor.h>
#include <Foundation/URLComponents.h>
#include <Platform/FakeWorkspace.h>
#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::widgets {
namespace {
namespace VOSSA_FILE {

namespace bus = app::intentsbus;
using shared::ControlIntent;
using shared::FocusNowControlIntent;
using shared::OpenBreatheIntent;
using testsupport::runUntil;

// The application as the route meets it: owns the name and serves the two control methods,
// answering as told.
class ApplicationDouble {
 public:
  // With nothing the call succeeds with an empty reply, and with never the caller is left waiting.
  // The other three reply with something the route has to judge: a string nobody declared, or one
  // of two named errors.
  enum class Answer { nothing, never, wrongSignature, notReady, refused };
  struct Heard {
    std::string method;
    bus::Arguments arguments;
  };

  // Every early return leaves ready false, which the tests assert before going on. The methods are
  // registered before the name is requested, so no call can reach the name while nothing serves
  // it. Calls are handled only while the executor runs, as the watch on the connection belongs to
  // it.
  ApplicationDouble(ManualExecutor& executor, Answer answer) : answer_(answer) {
    if (sd_bus_open_user(&bus_) < 0) return;
    if (sd_bus_add_object_vtable(bus_, &slot_, bus::objectPath, bus::interfaceName, vtable, this) < 0) return;
    if (sd_bus_request_name(bus_, bus::busName, 0) < 0) return;
    watch_ = executor.watchReadable(sd_bus_get_fd(bus_), [this] { process(); });
    ready = true;
  }
  // The watch goes first, since its callback uses this object and the connection's descriptor. The
  // held calls and the slot are released before the connection they belong to.
  ~ApplicationDouble() {
    watch_.cancel();
    for (sd_bus_message* call : unanswered_) sd_bus_message_unref(call);
    sd_bus_slot_unref(slot_);
    sd_bus_flush_close_unref(bus_);
  }

  bool ready = false;
  std::vector<Heard> heard;

 private:
  void process() {
    // One sd_bus_process call handles at most one message. Messages already read into the
    // connection's queue would not make the descriptor readable again, so the loop goes on until
    // nothing is left or an error is returned.
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
  }

  // sd-bus takes a plain function, so the object comes back through the data pointer given at
  // registration.
  static int handle(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<ApplicationDouble*>(data);
    const std::string member = sd_bus_message_get_member(call);
    // The method lookup is dereferenced unchecked, which relies on the table below letting only
    // its two members through. Arguments that cannot be read are recorded as empty ones.
    auto arguments = bus::read(call, *bus::method(member));
    // The call is recorded before it is answered, so a call that never gets a reply is counted as
    // well.
    self->heard.push_back({member, arguments ? *arguments : bus::Arguments{}});
    switch (self->answer_) {
      case Answer::nothing: return sd_bus_reply_method_return(call, "");
      // The extra reference keeps the call alive after the handler returns, until the destructor
      // drops it. Returning 1 marks the call as handled without sending a reply.
      case Answer::never: self->unanswered_.push_back(sd_bus_message_ref(call)); return 1;
      case Answer::wrongSignature: return sd_bus_reply_method_return(call, "s", "done");
      case Answer::notReady: return sd_bus_reply_method_errorf(call, bus::notReadyError, "not yet");
      case Answer::refused: return sd_bus_reply_method_errorf(call, bus::refusedError, "firm");
    }
    return 1;
  }

  // OpenBreathe takes a dictionary of named values, FocusNow a single boolean, and both declare an
  // empty result. That is why the "s" reply counts as a wrong signature.
  static constexpr sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("OpenBreathe", "a{sv}", "", &ApplicationDouble::handle, 0),
      SD_BUS_METHOD("FocusNow", "b", "", &ApplicationDouble::handle, 0),
      SD_BUS_VTABLE_END,
  };

  Answer answer_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
  WatchHandle watch_;
  std::vector<sd_bus_message*> unanswered_;
};

// The intent performed in the widget host (no intent host there) with the route over the bus.
struct HostRun {
  ManualExecutor executor;
  platform::FakeWorkspace workspace;
  // A count instead of a flag, so that an intent answered twice is noticed.
  int answers = 0;
  // Declared after the executor and the workspace because its initialiser uses both, and members
  // are initialised in the order of their declaration.
  shared::ControlIntentContext context{executor, applicationIntentRoute(executor, workspace), {},
                                       shared::ControlIntentContext::lookupIn(false)};

  void perform(const ControlIntent& intent) {
    if (const auto* breathe = std::get_if<OpenBreatheIntent>(&intent))
      breathe->perform(context, [this](shared::EmptyIntentResult) { ++answers; });
    else
      std::get<FocusNowControlIntent>(intent).perform(context, [this](const auto& answer) {
        // The toggle's answer must hold a value in every run, including those where the
        // application fails and a link opens instead.
        EXPECT_TRUE(answer.has_value());
        ++answers;
      });
  }
  // Performs the intent and waits for its answer.
  void run(const ControlIntent& intent) {
    perform(intent);
    EXPECT_TRUE(runUntil(executor, [this] { return answers > 0; }));
    // Nothing more arrives later.
    executor.waitAndRun(0.1);
    // Moves the manual clock past the route's time limit, so a timeout left pending after the
    // first answer would fire here and be counted.
    executor.advance(applicationAnswerWait + 1);
    EXPECT_EQ(answers, 1);
  }
};

TEST(ApplicationIntentRoute, TheApplicationPerformsTheIntentAndNoLinkOpens) {
  struct Case {
    const char* what;
    ControlIntent intent;
    std::string method;
    bus::Arguments arguments;
  };
  // The first part of the arguments holds the boolean, the second the named values. Parameters the
  // intent lacks are left out of the dictionary, so the plain breathe control sends an empty one.
  const Case cases[] = {
      {"the focus toggle switched on", FocusNowControlIntent{true}, "FocusNow", {{true}, {}}},
      {"the breathe button of a (reset, 3) preset", OpenBreatheIntent{"reset", 3}, "OpenBreathe",
       {{}, {{"style", std::string("reset")}, {"minutes", std::int64_t{3}}}}},
      {"the breathe control without parameters", OpenBreatheIntent{}, "OpenBreathe", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRun host;
    // Created after the host and therefore destroyed before it, while the executor that holds its
    // watch still exists.
    ApplicationDouble application(host.executor, ApplicationDouble::Answer::nothing);
    ASSERT_TRUE(application.ready);
    host.run(c.intent);
    ASSERT_EQ(application.heard.size(), 1u);
    EXPECT_EQ(application.heard[0].method, c.method);
    EXPECT_EQ(application.heard[0].arguments, c.arguments);
    EXPECT_TRUE(host.workspace.opened.empty());
  }
}

TEST(ApplicationIntentRoute, WithoutTheApplicationTheDeepLinkOpens) {
  struct Case {
    ControlIntent intent;
    std::string url;
  };
  // Without an application the toggle's direction picks the link: on opens focus, off opens today.
  // An absent style adds no query item.
  const Case cases[] = {
      {FocusNowControlIntent{true}, "vossa://focus"},
      {FocusNowControlIntent{false}, "vossa://today"},
      {OpenBreatheIntent{std::nullopt, 5}, "vossa://breathe?minutes=5"},
  };
  for (const Case& c : cases) {
    HostRun host;
    host.run(c.intent);
    EXPECT_EQ(host.workspace.opened, std::vector<std::string>{c.url});
  }

  // A style that looks like more query items stays one item.
  HostRun host;
  // Unescaped, this style would be parsed as two items, style "x" and minutes "1". Parsing the
  // opened link again shows that the separators were escaped.
  host.run(OpenBreatheIntent{"x&minutes=1", std::nullopt});
  ASSERT_EQ(host.workspace.opened.size(), 1u);
  const auto url = URLComponents::parse(host.workspace.opened[0]);
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->queryItems(), (std::vector<URLQueryItem>{{"style", "x&minutes=1"}}));
}

TEST(ApplicationIntentRoute, AnApplicationThatFailsOrIsMissingGivesTheDeepLink) {
  using Answer = ApplicationDouble::Answer;
  struct Case {
    const char* what;
    Answer answer;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"an answer of the wrong signature", Answer::wrongSignature, {"vossa://focus"}},
      {"an error", Answer::notReady, {"vossa://focus"}},
      // A refusal was performed: the application showed it and brought Today forward.
      {"a refusal", Answer::refused, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRun host;
    ApplicationDouble application(host.executor, c.answer);
    ASSERT_TRUE(application.ready);
    host.run(FocusNowControlIntent{true});
    // Exactly one call: a failed one is not sent to the application again before the link opens.
    EXPECT_EQ(application.heard.size(), 1u);
    EXPECT_EQ(host.workspace.opened, c.opened);
  }

  // No session bus at all.
  ManualExecutor executor;
  platform::FakeWorkspace workspace;
  int answers = 0;
  // The third argument replaces the way the route gets its connection, here with one that fails at
  // once.
  auto route = applicationIntentRoute(executor, workspace, [] {
    return Expected<std::shared_ptr<platform::BusConnection>, std::string>(unexpected(std::string("no address")));
  });
  route(FocusNowControlIntent{false}, [&] { ++answers; });
  // The executor is not run in between, so without a connection the route opens the link and
  // answers before it returns.
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(workspace.opened, std::vector<std::string>{"vossa://today"});
}

TEST(ApplicationIntentRoute, AnApplicationThatNeverAnswersGivesTheDeepLinkAfterFifteenSeconds) {
  HostRun host;
  ApplicationDouble application(host.executor, ApplicationDouble::Answer::never);
  ASSERT_TRUE(application.ready);
  // Uses perform, as run would wait for an answer, and the state before the time limit has to be
  // checked first.
  host.perform(OpenBreatheIntent{"calm", 1});
  // The call has to arrive over the real bus before the manual clock is moved; otherwise the test
  // would not show a call that was heard and left unanswered.
  ASSERT_TRUE(runUntil(host.executor, [&] { return application.heard.size() == 1; }));
  // Stops half a second short of the limit, where nothing may have happened yet. The next step of
  // one second ends half a second past it.
  host.executor.advance(applicationAnswerWait - 0.5);
  EXPECT_EQ(host.answers, 0);
  EXPECT_TRUE(host.workspace.opened.empty());
  host.executor.advance(1);
  EXPECT_EQ(host.answers, 1);
  EXPECT_EQ(host.workspace.opened, std::vector<std::string>{"vossa://breathe?style=calm&minutes=1"});
  // Another minute passes to show that the timeout answers only once.
  host.executor.advance(60);
  EXPECT_EQ(host.answers, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::widgets
