// The seven App Intents performed on seeded models at their default moment (Europe/Madrid, en_GB
// times), the answers they give from stored values, and the App Shortcuts' data.
#include "IntentsFixture.h"

#include <VossaIntents/AppIntents.h>

#include <DomainModel/ActivityEvent.h>
#include <Platform/Screens.h>
#include <VossaAppCore/SeededEnvironment.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;
using appcore::Seed;
using domain::BreathLength;
using domain::BreathStyle;
using domain::Mode;
using domain::SessionKey;
using intentstest::IntentsFixture;

using appcore::modeltest::seededEnvironment;

// Performs the intent the way the system does (waiting for the services first) and runs the
// executor until it has answered, exactly once.
template <class Intent>
AppIntentAnswer<typename Intent::Result> perform(IntentsFixture& f, const Intent& intent) {
  // Stays empty until the callback runs, so a missing answer can be told apart from a refusal
  // after the executor is idle.
  std::optional<AppIntentAnswer<typename Intent::Result>> out;
  int answers = 0;
  // The callback writes to locals of this function, so the whole exchange has to end before it
  // returns. The handle is held in a variable until then.
  auto waiting = intent.perform(f.kit.exec, [&](AppIntentAnswer<typename Intent::Result> answer) {
    ++answers;
    out = std::move(answer);
  });
  // Enough here because every caller registers the services first. The test of late or absent
  // services calls the intents' own perform and moves the clock with advance() instead.
  f.kit.exec.runUntilIdle();
  EXPECT_EQ(answers, 1);
  // EXPECT_EQ does not stop the test, so an intent that never answered still gets here. It is
  // turned into a cancelled error, because dereferencing the empty optional below would be
  // undefined.
  if (!out) return unexpected(AppIntentError(IntentCancelled{}));
  return std::move(*out);
}

// The refusal's sentence, or "(no refusal)".
template <class Result>
std::string refusal(const AppIntentAnswer<Result>& answer) {
  // The two bracketed texts cannot be mistaken for a real sentence: a failed comparison shows at
  // once whether the intent succeeded or failed for a reason other than the model's refusal, such
  // as services that were not ready.
  if (answer.has_value()) return "(no refusal)";
  if (!std::holds_alternative<appcore::ShortcutRefusal>(answer.error())) return "(another error)";
  return errorDescription(answer.error());
}

// The dialog of a successful answer. A refused one gives its error's sentence in brackets, so
// comparing with the expected dialog fails with the reason in the output and never reads the value
// of an error.
template <class Result>
std::string dialog(const AppIntentAnswer<Result>& answer) {
  if (!answer.has_value()) return "(refused: " + errorDescription(answer.error()) + ")";
  return answer->dialog;
}

// Returns a copy of the first Block with this name, or nothing. A copy does not follow later
// changes in the model, so the tests look the Block up again after each intent that may have
// changed it.
std::optional<domain::Block> blockNamed(const appcore::AppModel& model, const std::string& name) {
  for (const auto& block : *model.blocks)
    if (block.name == name) return block;
  return std::nullopt;
}

// What was invalid, or nothing when the values made an intent.
template <class Intent>
std::optional<InvalidParameter> invalid(const IntentFromValues<Intent>& made) {
  // An accepted value gives an empty optional, which never equals an InvalidParameter. A
  // comparison with the expected parameter therefore fails when a wrong value is let through.
  if (made.has_value()) return std::nullopt;
  return made.error();
}

// Both fields are set explicitly because a SetBlockIntent left alone asks for off.
SetBlockIntent setBlock(const UUID& id, BlockSwitchOption state) {
  SetBlockIntent intent;
  intent.block = id;
  intent.state = state;
  return intent;
}

// An intent's own defaults decide the breath, not the user's settings. The settings are ground and
// five, yet an untouched BreatheNowIntent must open calm and one; if it read the settings, the
// first window comparison would fail.
TEST(AppIntents, BreatheNowAndOpenVossaMoveTheUserWhateverTheSettingsSay) {
  IntentsFixture f(seededEnvironment(Seed::running));
  f.registerServices();
  f.model->update([](appcore::MacSettings& s) {
    s.style = BreathStyle::ground;
    s.length = BreathLength::five;
  });

  EXPECT_TRUE(perform(f, BreatheNowIntent{}).has_value());
  EXPECT_EQ(f.windows,
            std::vector<Router::Window>{Router::Window::breathe(SessionKey{BreathStyle::calm, BreathLength::one})});

  // The fixture appends each window request to this list, so it is emptied before a step whose
  // windows are compared as a whole.
  f.windows.clear();
  BreatheNowIntent reset;
  reset.length = BreathLengthOption::five;
  reset.style = BreathStyleOption::reset;
  perform(f, reset);
  EXPECT_EQ(f.windows,
            std::vector<Router::Window>{Router::Window::breathe(SessionKey{BreathStyle::reset, BreathLength::five})});

  f.windows.clear();
  OpenVossaIntent lists;
  lists.view = VossaSectionOption::lists;
  EXPECT_TRUE(perform(f, lists).has_value());
  EXPECT_EQ(*f.router.section, Router::Section::lists);
  EXPECT_EQ(f.windows, std::vector<Router::Window>{Router::Window::main()});
  // The section is still lists from the step before, so finding today afterwards proves that the
  // default intent moved the router and did not just leave it where it was.
  perform(f, OpenVossaIntent{});
  EXPECT_EQ(*f.router.section, Router::Section::today) << "the default view";
}

// Covers making intents from stored values alone. There is no fixture or model, so only the form
// of a value can be checked: a fresh UUID that belongs to no list or Block is accepted, and
// whether it exists is left to perform.
TEST(AppIntents, StoredValuesTakeTheDefaultsWhenAbsentAndNameWhatIsInvalid) {
  auto breathe = BreatheNowIntent::with(std::nullopt, std::nullopt);
  ASSERT_TRUE(breathe.has_value());
  EXPECT_EQ(breathe->length, BreathLengthOption::one);
  EXPECT_EQ(breathe->style, BreathStyleOption::calm);
  breathe = BreatheNowIntent::with(3, "ground");
  ASSERT_TRUE(breathe.has_value());
  EXPECT_EQ(breathe->length, BreathLengthOption::three);
  EXPECT_EQ(breathe->style, BreathStyleOption::ground);

  // A new identifier, used in its string form below as list and as Block. The comparison with
  // focus->lists also proves that the text converts back to the same UUID.
  const UUID list;
  auto focus = StartFocusIntent::with(std::nullopt, {list.uuidString()}, std::nullopt);
  ASSERT_TRUE(focus.has_value());
  EXPECT_EQ(focus->length, FocusLengthOption::fifty);
  EXPECT_EQ(focus->lists, std::vector<UUID>{list});
  EXPECT_EQ(focus->mode, FocusModeOption::firm);
  auto block = SetBlockIntent::with(list.uuidString(), std::nullopt);
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(block->state, BlockSwitchOption::off);
  auto anyBlock = IsBlockRunningIntent::with(std::nullopt);
  ASSERT_TRUE(anyBlock.has_value());
  // For this intent an absent Block is a valid choice with a meaning of its own, any Block, so it
  // stays empty and is not replaced by a default.
  EXPECT_FALSE(anyBlock->block.has_value());
  ASSERT_TRUE(OpenVossaIntent::with(std::nullopt).has_value());
  EXPECT_EQ(OpenVossaIntent::with(std::nullopt)->view, VossaSectionOption::today);

  // Stored values compare exactly: no near numbers, no other casing, no partial identifiers.
  EXPECT_EQ(invalid(BreatheNowIntent::with(2, std::nullopt)), (InvalidParameter{"length", "2"}));
  // Each of these calls has exactly one bad value beside good or absent ones, so the parameter
  // named in the error can only be that one. Here 1 is a valid length and only the capital letter
  // in "Calm" is refused.
  EXPECT_EQ(invalid(BreatheNowIntent::with(1, "Calm")), (InvalidParameter{"style", "Calm"}));
  // The refused number comes back as text: 45 is reported as "45", since InvalidParameter holds
  // strings for numbers and names alike.
  EXPECT_EQ(invalid(StartFocusIntent::with(45, {}, std::nullopt)), (InvalidParameter{"length", "45"}));
  EXPECT_EQ(invalid(StartFocusIntent::with(25, {"not-a-uuid"}, std::nullopt)),
            (InvalidParameter{"lists", "not-a-uuid"}));
  EXPECT_EQ(invalid(StartFocusIntent::with(25, {}, "hard")), (InvalidParameter{"mode", "hard"}));
  // An empty string counts as a given but invalid identifier. It is not treated like an absent
  // value.
  EXPECT_EQ(invalid(SetBlockIntent::with("", "on")), (InvalidParameter{"block", ""}));
  EXPECT_EQ(invalid(SetBlockIntent::with(list.uuidString(), "toggle")), (InvalidParameter{"state", "toggle"}));
  EXPECT_EQ(invalid(IsBlockRunningIntent::with("x")), (InvalidParameter{"block", "x"}));
  // The value_or keeps the call defined if "Lists" were ever accepted: the description of an empty
  // InvalidParameter would then differ from the expected text and fail the test.
  EXPECT_EQ(invalid(OpenVossaIntent::with("Lists")).value_or(InvalidParameter{}).description(),
            "view: Lists is not a valid value");
}

TEST(AppIntents, TodaysNumbersComeWithTheirLineAndRoundHalfMinutesUp) {
  IntentsFixture f(seededEnvironment(Seed::running));
  f.registerServices();
  auto answer = perform(f, GetTodaysNumbersIntent{});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value.breaths, 3);
  EXPECT_EQ(answer->value.minutesBreathed, 5);
  EXPECT_EQ(answer->value.stayedOff, 4);
  EXPECT_EQ(answer->value.sentence, "3 breaths, 5 minutes breathed, stayed off 4 times.");
  EXPECT_EQ(answer->dialog, "3 breaths, 5 minutes breathed, stayed off 4 times.");

  // A second model without seeded activity, so the one breath recorded below is all that the
  // totals contain.
  IntentsFixture plain;
  plain.registerServices();
  // The breath lasts 90 seconds, which is 1.5 minutes. The expected 2 therefore shows the half
  // being rounded up, where cutting it off would give 1.
  plain.model->record(domain::ActivityEvent::breath(domain::BreathRecord(
      UUID(), SessionKey{}, domain::BreathEntry::pause, plain.kit.wall(), 90, true, std::nullopt)));
  answer = perform(plain, GetTodaysNumbersIntent{});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value.minutesBreathed, 2);
  EXPECT_EQ(answer->dialog, "1 breaths, 2 minutes breathed, stayed off 0 times.");
}

TEST(AppIntents, StartFocusStartsOnceAndRefusesWhatTheModelRefuses) {
  {
    // A focus already runs (firm, until 11:26): refused, and that focus is untouched.
    IntentsFixture f(seededEnvironment(Seed::focus));
    f.registerServices();
    // The whole focus is kept for the comparison after the refusal, so a changed end, list or mode
    // would be noticed as well as a focus that stopped.
    const auto before = f.model->runningFocus();
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(refusal(perform(f, StartFocusIntent{})), "A Focus is already running until 11:26.");
    EXPECT_EQ(f.model->runningFocus(), before);
  }
  {
    // As the App Shortcut runs it: no lists chosen, so the lists of the last focus setup.
    IntentsFixture f(seededEnvironment(Seed::empty));
    f.registerServices();
    // Read before the intent runs, so the expected lists do not depend on what starting a focus
    // does to the stored setup. The assertion below makes sure there is something to fall back on;
    // otherwise this case would turn into the refusal tested next.
    const std::vector<UUID> lastSetup = f.model->focusSetup().listIDs;
    ASSERT_FALSE(lastSetup.empty());
    // The end follows from the seed's moment: 10:48 plus the default 50 minutes is 11:38.
    EXPECT_EQ(dialog(perform(f, StartFocusIntent{})), "Focus started: 50 minutes, until 11:38.");
    ASSERT_TRUE(f.model->runningFocus().has_value());
    EXPECT_EQ(f.model->runningFocus()->listIDs, lastSetup);
  }
  {
    // No lists chosen and none from an earlier setup: nothing to focus on.
    IntentsFixture f;
    f.registerServices();
    EXPECT_EQ(refusal(perform(f, StartFocusIntent{})), "Pick at least one List with something in it.");
    EXPECT_FALSE(f.model->focus->has_value());
  }
  {
    // At 10:48, 50 minutes firm on a chosen list (a deleted one beside it is ignored).
    IntentsFixture f(seededEnvironment(Seed::running));
    f.registerServices();
    StartFocusIntent intent;
    // UUID() makes a new identifier that no list has, standing for a deleted list. It is put
    // first, so the intent must pass over it and go on to the real one; the running focus must
    // then hold the real identifier alone.
    intent.lists = {UUID(), f.model->lists->front().id};
    EXPECT_EQ(dialog(perform(f, intent)), "Focus started: 50 minutes, until 11:38.");
    const auto running = f.model->runningFocus();
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(running->mode, Mode::firm);
    // Checked apart from the mode: a focus started by an intent is firm, but must not also be
    // ultra hard.
    EXPECT_FALSE(running->isUltraHard());
    EXPECT_EQ(running->listIDs, std::vector<UUID>{f.model->lists->front().id});
  }
}

TEST(AppIntents, EndFocusEndsOnlyAGentleFocus) {
  IntentsFixture firm(seededEnvironment(Seed::focus));
  firm.registerServices();
  EXPECT_EQ(
      refusal(perform(firm, EndFocusIntent{})),
      "Focus is Firm until 11:26, so a shortcut can’t turn it off. Ending early takes a 3-minute breath in Vossa.");
  EXPECT_TRUE(firm.model->runningFocus().has_value()) << "the focus goes on";
  EXPECT_FALSE(firm.model->toast.get().has_value()) << "a shortcut's refusal is its answer, not a toast";

  IntentsFixture f(seededEnvironment(Seed::running));
  f.registerServices();
  // Having nothing to end is a successful answer with its own sentence, not a refusal. That is why
  // it is read with dialog(), which would show a refusal in brackets.
  EXPECT_EQ(dialog(perform(f, EndFocusIntent{})), "No Focus is running.");
  StartFocusIntent gentle;
  // A list is named and the mode set to gentle, since the default mode is firm and a firm focus
  // could not be ended by the next intent.
  gentle.lists = {f.model->lists->front().id};
  gentle.mode = FocusModeOption::gentle;
  // This has to stop the test on failure: without a started focus, the next answer would be "No
  // Focus is running." and would hide the real cause.
  ASSERT_TRUE(perform(f, gentle).has_value());
  EXPECT_EQ(dialog(perform(f, EndFocusIntent{})), "Focus ended. That’s okay.");
  EXPECT_FALSE(f.model->runningFocus().has_value());
}

TEST(AppIntents, SetBlockAnswersWithTheModelsSentenceOrRefusal) {
  {
    IntentsFixture f(seededEnvironment(Seed::firm));
    f.registerServices();
    const auto deepWork = blockNamed(*f.model, "Deep Work");
    ASSERT_TRUE(deepWork.has_value());
    SetBlockIntent intent;
    intent.block = deepWork->id;  // the default state: off
    EXPECT_EQ(refusal(perform(f, intent)),
              "Deep Work is Firm until 12:00, so a shortcut can’t turn it off. Ending early takes a 3-minute breath in "
              "Vossa.");
    // Looked up again in the model, because deepWork is a copy from before the intent and could
    // not show a change.
    EXPECT_TRUE(blockNamed(*f.model, "Deep Work")->isEnabled);
  }
  IntentsFixture f(seededEnvironment(Seed::running));
  f.registerServices();
  const auto deepWork = blockNamed(*f.model, "Deep Work");
  ASSERT_TRUE(deepWork.has_value());
  // The four calls build on one another and must keep this order. Deep Work starts on, so on
  // changes nothing, off changes it, a second off changes nothing, and the last on changes it
  // back. Each sentence depends on the state that the call before it left.
  EXPECT_EQ(dialog(perform(f, setBlock(deepWork->id, BlockSwitchOption::on))), "Deep Work was already on.");
  EXPECT_EQ(dialog(perform(f, setBlock(deepWork->id, BlockSwitchOption::off))), "Deep Work is off.");
  EXPECT_FALSE(blockNamed(*f.model, "Deep Work")->isEnabled);
  EXPECT_EQ(dialog(perform(f, setBlock(deepWork->id, BlockSwitchOption::off))), "Deep Work was already off.");
  EXPECT_EQ(dialog(perform(f, setBlock(deepWork->id, BlockSwitchOption::on))), "Deep Work is on.");
  // A new identifier that no Block has takes the place of a deleted Block. Unlike a Block already
  // in the wanted state, this is a refusal.
  EXPECT_EQ(refusal(perform(f, setBlock(UUID(), BlockSwitchOption::on))), "That Block isn’t in Vossa any more.");
}

TEST(AppIntents, IsABlockRunningCountsBlocksOnlyNotAFocus) {
  {
    IntentsFixture f(seededEnvironment(Seed::running));
    f.registerServices();
    const auto deepWork = blockNamed(*f.model, "Deep Work");
    ASSERT_TRUE(deepWork.has_value());
    IsBlockRunningIntent chosen;
    chosen.block = deepWork->id;
    auto answer = perform(f, chosen);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->value);
    EXPECT_EQ(answer->dialog, "Yes. Deep Work is running until 12:00.");
    // With no Block chosen the question is about any of them, so the answer gives neither a name
    // nor an end time, even though Deep Work is the one that runs.
    answer = perform(f, IsBlockRunningIntent{});
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->value);
    EXPECT_EQ(answer->dialog, "Yes. A Block is running.");
    chosen.block = UUID();  // deleted since it was chosen
    // Asking about a Block that no longer exists is still answered, with false. Only setting such
    // a Block is refused.
    answer = perform(f, chosen);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->value);
  }
  IntentsFixture f(seededEnvironment(Seed::empty));
  f.registerServices();
  // The focus needs a list with something in it, and this one site is enough to give the plan a
  // source.
  const domain::AppList quiet = appcore::modeltest::siteList("Quiet", {"video.example"});
  f.model->save(quiet);
  StartFocusIntent focus;
  focus.lists = {quiet.id};
  ASSERT_TRUE(perform(f, focus).has_value());
  // Without this check the "No" below would prove little. It shows that the plan really is
  // blocking something at that moment, so the answer must come from looking at Blocks and not at
  // whether anything is blocked.
  ASSERT_FALSE(f.model->plan->sources().empty()) << "the focus blocks";
  auto answer = perform(f, IsBlockRunningIntent{});
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->value);
  EXPECT_EQ(answer->dialog, "No. No Block is running now.");
}

TEST(AppIntents, AnIntentWaitsForTheServicesAndFailsWhenTheyNeverCome) {
  IntentsFixture f(seededEnvironment(Seed::running));
  std::vector<AppIntentAnswer<DialogResult>> answers;
  // The intent's own perform is used in place of the helper, because the clock has to be moved by
  // hand and the number of answers checked at chosen moments.
  auto waiting = EndFocusIntent{}.perform(f.kit.exec, [&](auto answer) { answers.push_back(std::move(answer)); });
  // No services are registered, so the wait must have run out within these 10.5 seconds. The
  // answer is an error of its own kind, not a refusal from the model.
  f.kit.exec.advance(10.5);
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_FALSE(answers[0].has_value());
  EXPECT_TRUE(std::holds_alternative<IntentNotReady>(answers[0].error()));
  EXPECT_EQ(errorDescription(answers[0].error()), "Vossa isn’t ready yet. Try again in a moment.");

  // Registered meanwhile: the intent goes on.
  answers.clear();
  waiting = EndFocusIntent{}.perform(f.kit.exec, [&](auto answer) { answers.push_back(std::move(answer)); });
  // The services appear one second into the wait. Advancing by two seconds leaves time for the
  // registration and for the waiting intent to notice it.
  TimerHandle registration = f.kit.exec.oneShot(1.0, 0, [&] { f.registerServices(); });
  f.kit.exec.advance(2);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(dialog(answers[0]), "No Focus is running.");

  answers.clear();
  waiting = EndFocusIntent{}.perform(f.kit.exec, [&](auto answer) { answers.push_back(std::move(answer)); });
  // Cancelled before the executor has run, although the services are registered by now. The caller
  // must still get exactly one answer, the cancelled error, and not silence or the result of the
  // intent.
  waiting->cancel();
  f.kit.exec.runUntilIdle();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_FALSE(answers[0].has_value());
  EXPECT_TRUE(std::holds_alternative<IntentCancelled>(answers[0].error()));
}

TEST(AppIntents, TheShortcutsNameTheirIntentsAndTheApplicationInEveryPhrase) {
  const auto shortcuts = VossaShortcuts::appShortcuts();
  std::vector<std::string> intents, titles;
  for (const auto& shortcut : shortcuts) {
    intents.emplace_back(shortcut.intent->typeName);
    titles.emplace_back(shortcut.shortTitle);
    for (std::string_view phrase : shortcut.phrases) {
      // The second search starts one character after the first hit, so together the two checks
      // demand the application's name exactly once in each phrase.
      const auto at = phrase.find(VossaShortcuts::applicationNameToken);
      EXPECT_NE(at, std::string_view::npos) << phrase;
      EXPECT_EQ(phrase.find(VossaShortcuts::applicationNameToken, at + 1), std::string_view::npos) << phrase;
    }
  }
  // The order is part of the check, and the indexes used further down rely on it: 0 is
  // BreatheNowIntent and 3 is GetTodaysNumbersIntent.
  EXPECT_EQ(intents, (std::vector<std::string>{"BreatheNowIntent", "StartFocusIntent", "EndFocusIntent",
                                               "GetTodaysNumbersIntent", "OpenVossaIntent"}));
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Breathe Now", "Start Focus", "End Focus", "Today’s Numbers", "Open Vossa"}));
  EXPECT_EQ(AppShortcut::spoken(shortcuts[0].phrases[2], "Vossa"), "Vossa breathe now");
  EXPECT_EQ(AppShortcut::spoken(shortcuts[3].phrases[0], "Vossa"), "Get today’s numbers in Vossa");

  // Every default a description names is a value its parameter accepts.
  EXPECT_TRUE(BreatheNowIntent::with(std::stoll(std::string(BreatheNowIntent::description.parameters[0].defaultValue)),
                                     std::string(BreatheNowIntent::description.parameters[1].defaultValue))
                  .has_value());
  // Stricter than the check above: the described default must give the same view as an
  // OpenVossaIntent left alone, so a valid but different section would fail.
  EXPECT_EQ(OpenVossaIntent::with(std::string(OpenVossaIntent::description.parameters[0].defaultValue))->view,
            OpenVossaIntent{}.view);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
