// The first-run model: its start, the walk from step to step with what the fakes answer, the
// first breath and its rest, the accessibility poll, one consent request at a time, and the first
// Block it saves.
#include <VossaFeatures/FirstRun/FirstRunModel.h>

#include <support/BreathKit.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeNotifier.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/KnownBrowser.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/Block.h>
#include <DomainModel/BlockTemplate.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/ReadyMade.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using breathtest::BreathKit;
using breathtest::RecordingBreathingFactory;
using domain::ReadyMadeListID;
using Step = FirstRunModel::Step;
using Phase = FirstRunModel::Phase;
using blocking::BrowserCoverage;
using blocking::KnownBrowser;

// The lookup gives an optional that is dereferenced unchecked, so an ID passed here has to be one
// that named() knows.
KnownBrowser browser(const char* bundleID) { return *KnownBrowser::named(bundleID); }
const KnownBrowser chromium = browser("org.chromium.Chromium");
const KnownBrowser firefox = browser("org.mozilla.firefox");

// What the machine and the user answer, set before the app model starts.
struct Answers {
  // The defaults describe a machine where nothing is set up, so a walk names just what differs.
  // Walks fill these fields by position, as in {true, {chromiumCovered}, loginOn, allowed, true}:
  // a new field in the middle would shift the values after it.
  bool trusted = false;
  std::vector<BrowserCoverage> browsers;
  blocking::LoginItemState loginItem = blocking::LoginItemState::notRegistered;
  appcore::NotificationPermission notifications = appcore::NotificationPermission::notAsked;
  bool hasBlock = false;
};

// A first run over the breath kit's app model (virtual time, fake setup, recording breathing).
struct FirstRun {
  // Without a start step the model picks its own, which the first test pins to the breath; with
  // one, a test can begin in the middle of the flow. The answers go into the fakes before
  // k.start(), so that the app model finds them while starting.
  explicit FirstRun(const Answers& answers = {}, std::optional<Step> start = std::nullopt) {
    k.kit.setup->setAccessibilityTrusted(answers.trusted);
    k.kit.notifier->granted = answers.notifications;
    // Stored before the start, so the app model already has a Block when the first-run model asks
    // whether one is still needed.
    if (answers.hasBlock) k.store(breathtest::studyBlock(domain::Mode::gentle));
    k.start();
    k.kit.exec.runUntilIdle();  // the notification permission arrives
    // Trust is handed over twice, to the setup fake above and to the health here. They agree at
    // this point, and a test can change one alone to see which of them the model reads.
    k.kit.blocking->setHealth(
        blocking::BlockingHealth{answers.trusted, answers.browsers, answers.loginItem, false, {}});
    // Made last, once permission and health are in place, because the model is meant to meet a
    // settled app model.
    model = std::make_unique<FirstRunModel>(*k.model, start);
  }

  appcore::AppModel& app() { return *k.model; }
  appcore::FakeSystemSetup& setup() { return *k.kit.setup; }
  std::size_t breaths() const { return k.count<domain::ActivityEvent::Breath>(); }

  // Declared before the model, so it is destroyed after it: the first-run model is built on the
  // app model that the kit owns.
  BreathKit k;
  std::unique_ptr<FirstRunModel> model;
};

TEST(FirstRunModel, ANewModelStartsOnTheBreathWithTheDeepWorkDraft) {
  FirstRun f;
  EXPECT_EQ(f.model->step(), Step::breath);
  EXPECT_EQ(f.model->phase(), Phase::breathe);
  // The window may not be closed until the breath is left, and there is no player until begin()
  // makes one.
  EXPECT_FALSE(f.model->canClose());
  EXPECT_EQ(f.model->player(), nullptr);
  EXPECT_FALSE(f.model->isPolling());
  EXPECT_EQ(f.model->draft().blockTemplate(), domain::BlockTemplate::deepWork);
  EXPECT_EQ(f.model->draft().lists(), (std::vector{ReadyMadeListID::social, ReadyMadeListID::chat}));
  EXPECT_EQ(f.model->draft().mode, domain::Mode::firm);
}

TEST(FirstRunModel, StepsAndPhasesHaveTheirRawValuesAndNoOthers) {
  const auto steps = domain::allCases<Step>();
  ASSERT_EQ(steps.size(), 10u);
  // Turning each step into its raw value and back catches two steps that share a value, which the
  // count of ten would not show.
  for (Step step : steps) EXPECT_EQ(domain::fromRawValue<Step>(domain::rawValue(step)), step);
  EXPECT_EQ(domain::rawValue(Step::accessibilityWaiting), "accessibilityWaiting");
  // Raw values are matched with their case: "breath" is a step, "Breath" is not.
  EXPECT_EQ(domain::fromRawValue<Step>("Breath"), std::nullopt);
  EXPECT_EQ(domain::fromRawValue<Step>("welcome"), std::nullopt);
  // The last phase has the value 2, so 3 is the first number past the end and has to give nothing.
  EXPECT_EQ(domain::rawValue(Phase::firstBlock), 2);
  EXPECT_EQ(domain::fromRawValue<Phase>(3), std::nullopt);
  // This phase() takes a step and needs no model, unlike the one without arguments, which answers
  // for the current step.
  EXPECT_EQ(FirstRunModel::phase(Step::notifications), Phase::thisMac);
  EXPECT_EQ(FirstRunModel::phase(Step::done), Phase::firstBlock);
}

TEST(FirstBlockDraft, KeepsListsInPickingOrderWithoutRepeats) {
  FirstBlockDraft draft(domain::BlockTemplate::deepWork,
                        {ReadyMadeListID::chat, ReadyMadeListID::news, ReadyMadeListID::chat}, domain::Mode::gentle);
  // The repeated chat is dropped and its first place counts, so {chat, news, chat} becomes {chat,
  // news}.
  EXPECT_EQ(draft.lists(), (std::vector{ReadyMadeListID::chat, ReadyMadeListID::news}));
  // A toggle removes a list that is there and appends one that is not. From {chat, news}, chat
  // goes and leaves {news}, games makes {news, games}, and chat comes back at the end, not in its
  // old place.
  draft.toggle(ReadyMadeListID::chat);
  draft.toggle(ReadyMadeListID::games);
  draft.toggle(ReadyMadeListID::chat);
  EXPECT_EQ(draft.lists(), (std::vector{ReadyMadeListID::news, ReadyMadeListID::games, ReadyMadeListID::chat}));
  // Order counts for equality.
  EXPECT_NE(draft, FirstBlockDraft(domain::BlockTemplate::deepWork,
                                   {ReadyMadeListID::games, ReadyMadeListID::news, ReadyMadeListID::chat},
                                   domain::Mode::gentle));
}

// Counts the emissions of a signal.
template <class T>
struct Heard {
  // The slot captures this, so a Heard has to stay where it was built; a copy or a move would
  // leave the signal counting into the old object. The count is declared first and is therefore
  // ready before the connection is made.
  explicit Heard(Signal<T>& signal) : connection(signal.connect([this](const T&) { ++count; })) {}
  int count = 0;
  Connection connection;
};

// The two ways to write the draft differ: setDraft() compares and stays silent when nothing
// changes, while editDraft() can't tell what its function did and emits after each call.
TEST(FirstRunModel, ObserversHearRealChangesAndEveryInPlaceEdit) {
  FirstRun f({}, Step::block);
  Heard<FirstBlockDraft> draft(f.model->draftChanged());
  Heard<Step> step(f.model->stepChanged());
  f.model->setDraft(FirstBlockDraft::standard());
  EXPECT_EQ(draft.count, 0);
  // The draft is firm already, so this edit changes nothing and is still heard. The toggle and the
  // return to the standard draft are real changes and bring the count from 1 to 3.
  f.model->editDraft([](FirstBlockDraft& d) { d.mode = domain::Mode::firm; });
  EXPECT_EQ(draft.count, 1);
  f.model->editDraft([](FirstBlockDraft& d) { d.toggle(ReadyMadeListID::news); });
  f.model->setDraft(FirstBlockDraft::standard());
  EXPECT_EQ(draft.count, 3);

  f.model->setUpLater();
  f.model->next();  // already done: stays without a word
  EXPECT_EQ(f.model->step(), Step::done);
  EXPECT_EQ(step.count, 1);
}

// One operation from one step, with what the machine and the user answer.
struct Walk {
  const char* name;
  Step from;
  Answers answers;
  // Takes the whole FirstRun and not just the model, so that an operation can also change what a
  // fake will answer.
  std::function<void(FirstRun&)> operation;
  Step to;
};

const BrowserCoverage chromiumCovered{chromium, BrowserCoverage::State::covered};
const BrowserCoverage firefoxUncovered{firefox, BrowserCoverage::State::notCoveredYet};
const blocking::LoginItemState loginOn = blocking::LoginItemState::enabled;
const appcore::NotificationPermission allowed = appcore::NotificationPermission::allowed;
const appcore::NotificationPermission denied = appcore::NotificationPermission::denied;

// A plain function, because next() is the operation of many walks and can then stand in the table
// by name.
void next(FirstRun& f) { f.model->next(); }

TEST(FirstRunModel, EachOperationLeadsToTheFirstStepStillNeeded) {
  // From a given step the model looks forward through window access, browsers, login item,
  // notifications and first Block, and stops at the first that is not in place. A step passed with
  // "not now" is not offered again: with no trust but a covered browser, next() on window access
  // leads to the login item. An empty browser list counts as not in place, and so does a denied
  // notification permission.
  const Walk walks[] = {
      {"skip the breath", Step::breath, {}, [](FirstRun& f) { f.model->skipBreath(); }, Step::setup},
      {"everything in place", Step::setup, {true, {chromiumCovered}, loginOn, allowed, true}, next, Step::done},
      {"nothing in place", Step::setup, {}, next, Step::accessibility},
      {"trusted, no browser listed", Step::setup, {true, {}, loginOn, allowed, true}, next, Step::browsers},
      {"a browser not covered",
       Step::setup,
       {true, {chromiumCovered, firefoxUncovered}, loginOn, allowed, true},
       next,
       Step::browsers},
      {"asked to allow window access",
       Step::accessibility,
       {},
       [](FirstRun& f) { f.model->allowAccessibility(); },
       Step::accessibilityWaiting},
      {"window access not now", Step::accessibility, {false, {chromiumCovered}}, next, Step::login},
      {"waiting, then not now",
       Step::accessibilityWaiting,
       {false, {chromiumCovered}, loginOn},
       next,
       Step::notifications},
      {"waiting, trust found",
       Step::accessibilityWaiting,
       {true, {chromiumCovered}, loginOn, allowed},
       [](FirstRun& f) { EXPECT_TRUE(f.model->checkAccessibility()); },
       Step::block},
      {"waiting, no trust yet",
       Step::accessibilityWaiting,
       {},
       [](FirstRun& f) { EXPECT_FALSE(f.model->checkAccessibility()); },
       Step::accessibilityWaiting},
      {"browsers continue", Step::browsers, {false, {}, loginOn, denied}, next, Step::notifications},
      {"login item that fails to register",
       Step::login,
       {},
       [](FirstRun& f) {
         // The fake will answer that the item is still not registered. The flow goes on to
         // notifications all the same, so a failed registration can't hold the user on this step.
         f.setup().loginItemAnswer = blocking::LoginItemState::notRegistered;
         f.model->turnOnLogin();
       },
       Step::notifications},
      {"notifications declined",
       Step::notifications,
       {false, {}, loginOn, denied},
       [](FirstRun& f) { f.model->allowNotifications(); },
       Step::notifications},
      {"notifications granted",
       Step::notifications,
       {},
       [](FirstRun& f) { f.model->allowNotifications(); },
       Step::block},
      {"notifications not now, a Block exists", Step::notifications, {.hasBlock = true}, next, Step::done},
      {"set up later", Step::block, {}, [](FirstRun& f) { f.model->setUpLater(); }, Step::done},
      {"done stays done", Step::done, {}, next, Step::done},
      // Operations of other steps change nothing.
      {"next during the breath", Step::breath, {}, next, Step::breath},
      {"begin on setup", Step::setup, {}, [](FirstRun& f) { f.model->begin(); }, Step::setup},
      {"skip on setup", Step::setup, {}, [](FirstRun& f) { f.model->skipBreath(); }, Step::setup},
      {"allow window access on browsers",
       Step::browsers,
       {},
       [](FirstRun& f) { f.model->allowAccessibility(); },
       Step::browsers},
      {"set up later on login", Step::login, {}, [](FirstRun& f) { f.model->setUpLater(); }, Step::login},
      {"save on setup", Step::setup, {}, [](FirstRun& f) { EXPECT_FALSE(f.model->saveBlock()); }, Step::setup},
      {"allowing a browser", Step::browsers, {}, [](FirstRun& f) { f.model->allow(chromium); }, Step::browsers},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    // Each walk gets its own kit and model, so neither calls nor answers carry over from one row
    // to the next.
    FirstRun f(walk.answers, walk.from);
    walk.operation(f);
    EXPECT_EQ(f.model->step(), walk.to);
    // Polling belongs to the waiting step alone. Checking it after each walk covers starting
    // there, arriving there, staying and leaving.
    EXPECT_EQ(f.model->isPolling(), walk.to == Step::accessibilityWaiting);
  }
}

TEST(FirstRunModel, TheSideEffectsOfTheSetupSteps) {
  {
    SCOPED_TRACE("window access prompts once and polls");
    FirstRun f({}, Step::accessibility);
    f.model->allowAccessibility();
    // The first call has already moved on to the waiting step, where allowAccessibility() is an
    // operation of another step and does nothing. That is why the prompt is counted once.
    f.model->allowAccessibility();
    EXPECT_EQ(std::count(f.setup().calls.begin(), f.setup().calls.end(),
                         appcore::FakeSystemSetup::Call::promptAccessibility()),
              1);
    EXPECT_TRUE(f.model->isPolling());
  }
  {
    SCOPED_TRACE("trust is asked of the setup, not read from the health the model keeps");
    FirstRun f({}, Step::setup);
    f.setup().setAccessibilityTrusted(true);
    // The test means something only while the two sources disagree: the setup says trusted, the
    // health still says not. Had the model read the health, next() would stop at window access and
    // not at the browsers.
    ASSERT_FALSE(f.app().health->accessibility);
    f.model->next();
    EXPECT_EQ(f.model->step(), Step::browsers);
  }
  {
    SCOPED_TRACE("a declined notification request shows the denied step");
    // The permission was denied before the page came up, so the model has to show it without any
    // request. After the new request the answer is still a refusal, and the callback has run
    // without the executor being turned.
    FirstRun f({.notifications = denied}, Step::notifications);
    EXPECT_TRUE(f.model->notificationsDenied());
    int answered = 0;
    f.model->allowNotifications([&] { ++answered; });
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(f.model->notificationsDenied());
  }
  {
    SCOPED_TRACE("set up later saves no Block");
    FirstRun f({}, Step::block);
    f.model->setUpLater();
    EXPECT_TRUE(f.app().blocks->empty());
    // The draft already names two lists, so this also shows that they are not made before the
    // Block is saved.
    EXPECT_TRUE(f.app().lists->empty());
  }
  {
    SCOPED_TRACE("the login item is asked for, and the flow goes on when it answers");
    FirstRun f({}, Step::login);
    int answered = 0;
    f.model->turnOnLogin([&] { ++answered; });
    // The fake answers within the call, so the callback has run by now without turning the
    // executor.
    EXPECT_EQ(answered, 1);
    EXPECT_NE(
        std::find(f.setup().calls.begin(), f.setup().calls.end(), appcore::FakeSystemSetup::Call::loginItem(true)),
        f.setup().calls.end());
  }
  {
    SCOPED_TRACE("finishing marks the first run completed");
    FirstRun f({}, Step::done);
    f.model->finish();
    EXPECT_TRUE(f.app().settings->firstRunCompleted);
  }
}

TEST(FirstRunModel, TheWindowBecomesClosableOnceWhenTheBreathIsLeft) {
  for (const bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "skipped" : "breathed");
    FirstRun f;
    std::vector<bool> told;
    // Collects each value told rather than counting, so a wrong value and a repeated call both
    // show at the end.
    f.model->onClosableChange = [&](bool closable) { told.push_back(closable); };
    if (skip) {
      f.model->skipBreath();
    } else {
      f.model->begin();
      EXPECT_TRUE(told.empty());
      // Three seconds is before the end of the scripted breath, so endBreath() is what leaves it
      // here and not its completion.
      f.k.kit.exec.advance(3);
      f.model->endBreath();
    }
    EXPECT_TRUE(f.model->canClose());
    // Further steps after the breath must not tell the window again: canClose() stays true and the
    // list keeps its single entry.
    f.model->next();
    f.model->next();
    EXPECT_EQ(told, std::vector<bool>{true});
  }
}

TEST(FirstRunModel, ACompletedBreathRestsBeforeSettingUp) {
  FirstRun f;
  Heard<std::shared_ptr<BreathPlayerModel>> players(f.model->playerChanged());
  f.model->begin();
  // The second begin() finds the model already breathing and does nothing. A second player would
  // be heard as a second change and would start another breath.
  f.model->begin();
  EXPECT_EQ(players.count, 1);
  ASSERT_NE(f.model->player(), nullptr);
  EXPECT_EQ(f.model->step(), Step::breathing);
  EXPECT_EQ(f.model->player()->entry(), domain::BreathEntry::firstRun);
  EXPECT_EQ(f.model->player()->key(), (domain::SessionKey{domain::BreathStyle::calm, domain::BreathLength::one}));

  f.k.kit.exec.advance(RecordingBreathingFactory::scriptLength);
  // Finished is not the same as moved on: the breath is complete and logged by now, while the step
  // stays on breathing for the rest that follows.
  EXPECT_TRUE(f.model->breathFinished());
  EXPECT_EQ(f.model->step(), Step::breathing);
  EXPECT_EQ(f.breaths(), 1u);
  // Stops a hundredth of a second short of the rest, then adds that hundredth, so a rest that is
  // too short or too long fails on one side or the other.
  f.k.kit.exec.advance(PauseTiming::standard.restBeforeCheckIn - 0.01);
  EXPECT_EQ(f.model->step(), Step::breathing);
  f.k.kit.exec.advance(0.01);
  EXPECT_EQ(f.model->step(), Step::setup);
}

TEST(FirstRunModel, ABreathEndedEarlyMovesOnAtOnce) {
  const struct {
    const char* name;
    std::function<void(FirstRunModel&)> end;
  } endings[] = {
      {"ended", [](FirstRunModel& m) { m.endBreath(); }},
      {"window closed", [](FirstRunModel& m) { m.windowClosed(); }},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    FirstRun f;
    f.model->begin();
    f.k.kit.exec.advance(3);
    ending.end(*f.model);
    EXPECT_EQ(f.model->step(), Step::setup);
    EXPECT_FALSE(f.model->breathFinished());
    // Ending again, now on setup, must have no effect. The long advance after it lets anything
    // left of the script run out, and a breath ended twice or completed late would raise the count
    // above one.
    ending.end(*f.model);
    f.k.kit.exec.advance(RecordingBreathingFactory::scriptLength * 2);
    // An ASSERT, because the next line takes the last event and an empty log has none.
    ASSERT_EQ(f.breaths(), 1u);
    EXPECT_FALSE(f.app().events->back().as<domain::ActivityEvent::Breath>()->record.completed);
  }
}

TEST(FirstRunModel, AClosedWindowEndsTheRestAndAReleasedModelsWaitsDoNothing) {
  {
    SCOPED_TRACE("closed while resting");
    FirstRun f;
    f.model->begin();
    f.k.kit.exec.advance(RecordingBreathingFactory::scriptLength);
    // The rest is still pending here. Closing the window cuts it short and goes to setup at once,
    // with no further time passing.
    f.model->windowClosed();
    EXPECT_EQ(f.model->step(), Step::setup);
  }
  {
    SCOPED_TRACE("released while resting, and while polling");
    FirstRun f;
    f.model->begin();
    f.k.kit.exec.advance(RecordingBreathingFactory::scriptLength);
    // Releases the model while its rest is still waiting in the executor, which lives on in the
    // kit. A callback that reached into the model later would touch freed memory.
    f.model.reset();
    f.model = std::make_unique<FirstRunModel>(f.app(), Step::accessibilityWaiting);
    f.model.reset();
    f.setup().setAccessibilityTrusted(true);
    // Read after both models are gone, so any further read could come only from a poll that
    // outlived its model. Trust is granted first, so such a poll would also try to move on.
    const int reads = f.setup().trustReads;
    f.k.kit.exec.advance(5);
    EXPECT_EQ(f.setup().trustReads, reads);
  }
  {
    SCOPED_TRACE("released while breathing: the breath still ends and is logged");
    FirstRun f;
    f.model->begin();
    // The breath belongs to more than the model: with the first run gone it still runs to its end
    // and is logged, once.
    f.model.reset();
    f.k.kit.exec.advance(RecordingBreathingFactory::scriptLength * 2);
    EXPECT_EQ(f.breaths(), 1u);
  }
}

TEST(FirstRunModel, ThePollAsksForTrustEachIntervalUntilItIsGranted) {
  FirstRun f({.browsers = {chromiumCovered}}, Step::accessibilityWaiting);
  // Building the model may ask for trust as well, so the reads are counted from here.
  const int before = f.setup().trustReads;
  auto reads = [&] { return f.setup().trustReads - before; };
  // The interval is one second and the first read comes after it, not at once: none at 0.999 s,
  // the first at 1 s. The next 1.5 s bring the clock to 2.5 s and pass just the read at 2 s.
  f.k.kit.exec.advance(0.999);
  EXPECT_EQ(reads(), 0);
  f.k.kit.exec.advance(0.001);
  EXPECT_EQ(reads(), 1);
  f.k.kit.exec.advance(1.5);
  EXPECT_EQ(reads(), 2);
  f.setup().setAccessibilityTrusted(true);  // at 2.5 s
  // Trust granted at 2.5 s goes unnoticed until the read at 3 s; at 2.99 s the model is still
  // waiting.
  f.k.kit.exec.advance(0.49);
  EXPECT_EQ(f.model->step(), Step::accessibilityWaiting);
  f.k.kit.exec.advance(0.01);
  EXPECT_EQ(reads(), 3);
  // From browsers on: the browser is covered, so the login item is next.
  EXPECT_EQ(f.model->step(), Step::login);
  EXPECT_FALSE(f.model->isPolling());
  // Ten more intervals go by without a read, so the poll stops once trust is found.
  f.k.kit.exec.advance(10);
  EXPECT_EQ(reads(), 3);
}

TEST(FirstRunModel, MovingOnCancelsThePoll) {
  FirstRun f({}, Step::accessibilityWaiting);
  const int before = f.setup().trustReads;
  f.k.kit.exec.advance(1.5);
  f.model->next();
  EXPECT_EQ(f.model->step(), Step::browsers);
  EXPECT_FALSE(f.model->isPolling());
  f.k.kit.exec.advance(10);
  // The one read is the poll's at 1 s. The total also shows that next() asked for no trust when
  // leaving the waiting step.
  EXPECT_EQ(f.setup().trustReads - before, 1);
}

TEST(FirstRunModel, OneConsentRequestAtATime) {
  FirstRun f({}, Step::browsers);
  // Holds the fake's answer back for a second, so the first request is still open when the second
  // is made.
  f.k.kit.scripted->automationDelay = 1;
  Heard<std::optional<KnownBrowser>> asking(f.model->askingChanged());
  int first = 0;
  int second = 0;
  f.model->allow(chromium, [&] { ++first; });
  f.model->allow(firefox, [&] { ++second; });
  // The refused request is answered at once, though no browser was asked: a caller waiting for its
  // callback is never left hanging. The consent question for firefox is not put, as the counts
  // below show.
  EXPECT_EQ(second, 1);
  EXPECT_EQ(f.model->asking(), chromium);
  const auto requests = [&](const KnownBrowser& b) {
    return std::count(f.setup().calls.begin(), f.setup().calls.end(),
                      appcore::FakeSystemSetup::Call::requestAutomation(b.bundleID));
  };
  EXPECT_EQ(requests(chromium), 1);
  EXPECT_EQ(requests(firefox), 0);
  // Taken while the request is open, so the one re-check found later is the one that follows the
  // answer.
  const int rechecks = f.k.kit.blocking->count("recheckHealth");

  f.k.kit.exec.advance(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(f.model->asking(), std::nullopt);
  EXPECT_EQ(f.k.kit.blocking->count("recheckHealth"), rechecks + 1);
  // One change when chromium is asked and one when the answer clears it. The refused request for
  // firefox makes none.
  EXPECT_EQ(asking.count, 2);
  EXPECT_EQ(f.model->step(), Step::browsers);
}

domain::AppList readyMade(const appcore::AppModel& model, ReadyMadeListID id) {
  for (const domain::AppList& list : *model.lists)
    if (list.readyMade == id) return list;
  // ADD_FAILURE marks the test as failed but lets it go on, since a function with a return value
  // can't use ASSERT. The list made below only gives the caller something to hold.
  ADD_FAILURE() << "no list made from " << domain::rawValue(id);
  return domain::AppList::makeReadyMade(id, "", Date(0), UUID());
}

TEST(FirstRunModel, SavingMakesOneDeepWorkBlockOverTheListsInPickingOrder) {
  FirstRun f({}, Step::block);
  // The user already has a list made from the social one: it is reused.
  const UUID social = f.app().readyMadeList(ReadyMadeListID::social).id;
  // The draft starts as {social, chat}. Removing both and then adding games and social gives
  // {games, social}, so the Block's order has to follow the picking and not the catalogue or the
  // age of the lists.
  f.model->editDraft([](FirstBlockDraft& d) {
    d.toggle(ReadyMadeListID::social);
    d.toggle(ReadyMadeListID::chat);
    d.toggle(ReadyMadeListID::games);
    d.toggle(ReadyMadeListID::social);
  });
  ASSERT_TRUE(f.model->saveBlock());

  ASSERT_EQ(f.app().blocks->size(), 1u);
  const domain::Block& block = f.app().blocks->front();
  EXPECT_EQ(block.name, "Deep Work");
  EXPECT_EQ(block.listIDs, (std::vector{readyMade(f.app(), ReadyMadeListID::games).id, social}));
  // The social list that was there and a new one for games. Chat was unpicked before saving, so no
  // list is made for it.
  EXPECT_EQ(f.app().lists->size(), 2u);
  EXPECT_EQ(block.schedule, domain::schedule(domain::BlockTemplate::deepWork));
  EXPECT_EQ(block.look, domain::look(domain::BlockTemplate::deepWork));
  EXPECT_EQ(block.blockTemplate, domain::BlockTemplate::deepWork);
  EXPECT_EQ(block.mode, domain::Mode::firm);
  EXPECT_EQ(block.createdAt, f.app().now->wall);
  EXPECT_EQ(f.model->step(), Step::done);
}

TEST(FirstRunModel, SavingAGentleDraftAnEmptyOneAndARefusedOne) {
  {
    SCOPED_TRACE("gentle");
    FirstRun f({}, Step::block);
    f.model->editDraft([](FirstBlockDraft& d) { d.mode = domain::Mode::gentle; });
    ASSERT_TRUE(f.model->saveBlock());
    EXPECT_EQ(f.app().blocks->front().mode, domain::Mode::gentle);
    EXPECT_FALSE(f.app().blocks->front().ultraHard);
  }
  {
    SCOPED_TRACE("no lists");
    FirstRun f({}, Step::block);
    // A draft without lists is refused before anything is stored: no list, no Block, and the page
    // stays open for another choice.
    f.model->setDraft(FirstBlockDraft(domain::BlockTemplate::deepWork, {}, domain::Mode::firm));
    EXPECT_FALSE(f.model->saveBlock());
    EXPECT_TRUE(f.app().lists->empty());
    EXPECT_TRUE(f.app().blocks->empty());
    EXPECT_EQ(f.model->step(), Step::block);
  }
  {
    SCOPED_TRACE("refused: the Blocks are at their limit");
    // Built on the kit directly, because Answers can store one Block at most and this case needs
    // the store full before the start.
    BreathKit k;
    for (std::size_t i = 0; i < domain::Block::maximumCount; ++i) k.store(breathtest::studyBlock(domain::Mode::gentle));
    k.start();
    FirstRunModel model(*k.model, Step::block);
    // The lists are made before the Block is refused, so a failed save is not without effect. The
    // step does not move on, and the number of Blocks stays at the limit.
    EXPECT_FALSE(model.saveBlock());
    EXPECT_EQ(model.step(), Step::block);
    EXPECT_EQ(k.model->blocks->size(), domain::Block::maximumCount);
    EXPECT_EQ(k.model->lists->size(), 2u);  // made for the draft, and kept
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
