// The ending sheet on a seeded app model with a breathing factory whose 10 s breaths the tests
// run to their end or end early on virtual time: the variant and its texts, the end-early and
// emergency-exit flows with their keys and buttons, the source captured once, the refused exit,
// the breath's lifetime (previews, hiding, destruction), bad sheet values, and the day the
// emergency exits refill.

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/EndingSheet.h>

#include <support/EndingKit.h>
#include <ComponentTesting.h>

#include <VossaAppCore/Router.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaCopy/Copy.h>

#include <QAbstractButton>
#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Sheets = copy::Copy::Sheets;
namespace testing_support = design::testing_support;
using appcore::Router;
using appcore::Seed;
using Kind = EndingSheet::Kind;
using Step = EndingSheet::Step;
using Variant = EndingSheet::Variant;

// The kit's model with a sheet made as the host makes it, in a shown window with the keyboard in it.
struct Kit : endingtest::EndingKit {
  using EndingKit::EndingKit;

  // The close callback only counts, so a closed sheet stays in its window and can still be read,
  // clicked or sent keys; that is how one sheet can bring closed to 2.
  EndingSheet& open(const Router::Sheet& value, const std::optional<SheetPreview>& preview = std::nullopt) {
    window = testing_support::host();
    sheet = EndingSheet::make(value, model(), [this] { ++closed; }, preview);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sheet);
    window->resize(EndingSheet::width, sheet->heightForWidth(EndingSheet::width));
    // Qt gives keyboard focus only inside the active window, so this comes before the setFocus
    // call that the key presses rely on.
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    // As the presenter does: the keyboard in the sheet, on its first button.
    if (QAbstractButton* first = sheet->keepButton() ? sheet->keepButton() : sheet->defaultButton()) first->setFocus();
    return *sheet;
  }
  void press(Qt::Key key, const QString& text = QString()) { testing_support::pressKey(*window, key, text); }

  // Owns the sheet through its layout. As a member of the derived struct it is destroyed before
  // the EndingKit base, so the sheet goes before the model it uses.
  std::unique_ptr<QWidget> window;
  // Borrowed from the window: it dangles once the window is reset or a test deletes the sheet
  // itself.
  EndingSheet* sheet = nullptr;
  int closed = 0;
};

constexpr double breathDone = endingtest::EndingKit::breathDone;

// The rows pin the precedence. A missing source wins over everything: the first row also has an
// emergency exit with 0 left, yet gives ended. Next comes noneLeft, which needs an emergency exit,
// 0 left and the breath step together. Otherwise the step alone decides.
TEST(EndingSheet, TheVariantIsChosenInOrder) {
  const struct {
    bool source;
    Kind kind;
    int left;
    Step step;
    Variant variant;
  } cases[] = {
      {false, Kind::emergencyExit, 0, Step::breath, Variant::ended},
      {false, Kind::endEarly, 2, Step::confirm, Variant::ended},
      {true, Kind::emergencyExit, 0, Step::breath, Variant::noneLeft},
      {true, Kind::emergencyExit, 0, Step::confirm, Variant::confirm},  // the last exit just spent
      {true, Kind::endEarly, 0, Step::breath, Variant::breath},         // end early counts no exits
      {true, Kind::emergencyExit, 1, Step::breath, Variant::breath},
      {true, Kind::endEarly, 0, Step::confirm, Variant::confirm},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EndingSheet::variant(c.source, c.kind, c.left, c.step), c.variant)
        << c.source << " " << static_cast<int>(c.kind) << " " << c.left << " " << static_cast<int>(c.step);
}

// Each case opens a sheet on a seed, after an optional change, and reads what it shows.
TEST(EndingSheet, EachVariantSaysWhatItsCaseNeeds) {
  using Texts = EndingSheet::Texts;
  const std::string guardedDetail = Sheets::noneLeftDetail(true, false);
  const std::string plainDetail = Sheets::noneLeftDetail(false, false);
  // If the two details read alike, the none-left cases below could not tell which one the sheet
  // chose.
  ASSERT_NE(guardedDetail, plainDetail);
  const std::string noneLeft = Sheets::noneLeftTitle("1 November");
  ASSERT_EQ(noneLeft, "No emergency exits left until 1 November");
  const struct {
    const char* name;
    Seed seed;
    // Runs on the new kit before the sheet is made; an empty function means the seed is used as it
    // is.
    std::function<void(Kit&)> before;
    // A function rather than a value, because the identifiers it passes come from the kit, which
    // is made inside the loop.
    std::function<Router::Sheet(Kit&)> value;
    std::optional<SheetPreview> preview;
    Variant variant;
    Texts texts;
  } cases[] = {
      {"no source", Seed::firm, {}, [](Kit&) { return Router::Sheet::endEarly(std::nullopt, std::nullopt); },
       std::nullopt, Variant::ended, Texts{"It has already ended.", std::nullopt, {"Close"}}},
      {"none left, guarded, not an administrator", Seed::ultraHard,
       [](Kit& k) {
         // The guarded detail needs both an enabled helper and a user who is not an administrator.
         // The next two cases each drop one of these conditions and expect the plain detail.
         k.useExits(2);
         k.setup().setHelperState(appcore::HelperState::enabled);
         k.setup().setAdministrator(false);
         k.model().checkHelper();
       },
       [](Kit& k) { return Router::Sheet::emergencyExit(k.deepWork(), std::nullopt); }, std::nullopt,
       Variant::noneLeft, Texts{noneLeft, guardedDetail, {"OK"}}},
      {"none left, guarded administrator", Seed::ultraHard,
       [](Kit& k) {
         k.useExits(2);
         k.setup().setHelperState(appcore::HelperState::enabled);
         k.setup().setAdministrator(true);
         k.model().checkHelper();
       },
       [](Kit& k) { return Router::Sheet::emergencyExit(k.deepWork(), std::nullopt); }, std::nullopt,
       Variant::noneLeft, Texts{noneLeft, plainDetail, {"OK"}}},
      {"none left, not guarded", Seed::ultraHard,
       [](Kit& k) {
         k.useExits(2);
         k.setup().setAdministrator(false);
       },
       [](Kit& k) { return Router::Sheet::emergencyExit(k.deepWork(), std::nullopt); }, std::nullopt,
       Variant::noneLeft, Texts{noneLeft, plainDetail, {"OK"}}},
      {"emergency breath", Seed::ultraHard, {},
       [](Kit& k) { return Router::Sheet::emergencyExit(k.deepWork(), std::nullopt); }, std::nullopt, Variant::breath,
       Texts{"Take one breath first",
             "Then you can decide. Leaving the breath before it ends keeps Deep Work in Ultra Hard mode.",
             {"Keep Deep Work"}}},
      {"the last exit", Seed::ultraHard, [](Kit& k) { k.useExits(1); },
       [](Kit& k) { return Router::Sheet::emergencyExit(k.deepWork(), std::nullopt); }, SheetPreview::confirm(),
       Variant::confirm,
       Texts{"End Ultra Hard mode for Deep Work?", "This uses your last emergency exit this month.",
             {"End it", "Keep going"}}},
      {"two exits", Seed::ultraHard, {},
       [](Kit& k) { return Router::Sheet::emergencyExit(k.deepWork(), std::nullopt); }, SheetPreview::confirm(),
       Variant::confirm,
       Texts{"End Ultra Hard mode for Deep Work?", "This uses 1 of your 2 emergency exits this month.",
             {"End it", "Keep going"}}},
      {"end-early breath", Seed::firm, {},
       [](Kit& k) { return Router::Sheet::endEarly(k.deepWork(), std::nullopt); }, std::nullopt, Variant::breath,
       Texts{"Ending Deep Work early",
             "Deep Work is Firm, so ending it takes a 3-minute breath first. If you still want to end it after, you can.",
             {"Keep Deep Work"}}},
      {"a Block due again tomorrow", Seed::firm, {},
       [](Kit& k) { return Router::Sheet::endEarly(k.deepWork(), std::nullopt); }, SheetPreview::confirm(),
       Variant::confirm,
       Texts{"Still want to end Deep Work?",
             "It\u2019s okay either way. Ending now turns Deep Work off until tomorrow at 09:00.",
             {"End Deep Work", "Keep going"}}},
      {"a focus", Seed::focus, {},
       [](Kit& k) { return Router::Sheet::endEarly(std::nullopt, k.model().focus.get()->id); }, SheetPreview::confirm(),
       Variant::confirm, Texts{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A kit for each case, so that exits spent or helper states set by one row do not reach the
    // next.
    Kit k(c.seed);
    if (c.before) c.before(k);
    EndingSheet& sheet = k.open(c.value(k), c.preview);
    EXPECT_EQ(sheet.shownVariant(), c.variant);
    // This row's texts are an empty placeholder. The expected wording is built from the captured
    // source's own name instead, and the continue skips the general comparison, which the
    // placeholder would fail.
    if (std::string(c.name) == "a focus") {
      ASSERT_TRUE(sheet.source());
      EXPECT_EQ(sheet.shownTexts().subtitle, Sheets::endingFocus(sheet.source()->name));
      EXPECT_EQ(sheet.shownTexts().title, Sheets::stillWant(sheet.source()->name));
      continue;
    }
    EXPECT_EQ(sheet.shownTexts(), c.texts);
    // Neither the none-left nor the ended variant plays the breath, and neither calls anything.
    if (c.variant == Variant::noneLeft || c.variant == Variant::ended) {
      // Ready means the session was never started, as opposed to started and then ended.
      EXPECT_TRUE(sheet.player()->session().state().isReady());
      ASSERT_NE(sheet.defaultButton(), nullptr);
      sheet.defaultButton()->click();
      EXPECT_EQ(k.closed, 1);
      // This also holds after useExits(2), so the kit's way of spending exits records no event of
      // this kind, and the counts in later tests come from the sheet alone.
      EXPECT_TRUE(k.events<domain::ActivityEvent::EmergencyExitCase>().empty());
      EXPECT_TRUE(k.events<domain::ActivityEvent::EndedEarly>().empty());
    }
  }
}

TEST(EndingSheet, OnlyTheEndButtonEndsAFirmBlockAfterACompletedBreath) {
  Kit k(Seed::firm);
  EndingSheet& sheet = k.open(Router::Sheet::endEarly(k.deepWork(), std::nullopt));
  ASSERT_EQ(sheet.shownVariant(), Variant::breath);
  EXPECT_TRUE(sheet.player()->session().state().isRunning());
  EXPECT_EQ(sheet.player()->key(), domain::EndEarly::breath);
  k.advance(breathDone);
  // One entry for each breath that ended: true when it ran to its end, false when it was cut
  // short.
  EXPECT_EQ(k.breaths(), std::vector<bool>{true});
  ASSERT_EQ(sheet.step(), Step::confirm);
  ASSERT_EQ(sheet.shownVariant(), Variant::confirm);
  ASSERT_NE(sheet.endButton(), nullptr);
  // The End button has no key, and Return keeps going.
  EXPECT_TRUE(sheet.endButton()->shortcut().isEmpty());

  // Return closes without ending anything. The sheet is still in the window afterwards, so the End
  // click below is the second close, and the single EndedEarly event can only come from that
  // click.
  k.press(Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(k.closed, 1);
  EXPECT_TRUE(k.events<domain::ActivityEvent::EndedEarly>().empty());
  EXPECT_TRUE(k.running());

  sheet.endButton()->click();
  EXPECT_EQ(k.closed, 2);
  const auto ended = k.events<domain::ActivityEvent::EndedEarly>();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].as<domain::ActivityEvent::EndedEarly>()->name, "Deep Work");
  EXPECT_FALSE(k.running());
}

TEST(EndingSheet, EscapeDuringTheBreathEndsTheBreathAndNothingElse) {
  // The Firm seed goes through the end-early flow and the Ultra Hard seed through the emergency
  // exit; Escape has to behave the same in both.
  for (Seed seed : {Seed::firm, Seed::ultraHard}) {
    Kit k(seed);
    const Router::Sheet value = seed == Seed::firm ? Router::Sheet::endEarly(k.deepWork(), std::nullopt)
                                                   : Router::Sheet::emergencyExit(k.deepWork(), std::nullopt);
    EndingSheet& sheet = k.open(value);
    // Three seconds is well inside the 10 s breath, so Escape finds it running.
    k.advance(3);
    k.press(Qt::Key_Escape);
    EXPECT_EQ(k.closed, 1);
    EXPECT_EQ(k.breaths(), std::vector<bool>{false});
    EXPECT_EQ(sheet.step(), Step::breath);
    EXPECT_EQ(sheet.shownVariant(), Variant::breath);
    EXPECT_TRUE(k.running());
    EXPECT_EQ(k.model().emergencyExitsLeft(), 2);
    EXPECT_TRUE(k.events<domain::ActivityEvent::EndedEarly>().empty());
    // The breath's own end comes no more.
    k.advance(breathDone);
    EXPECT_EQ(sheet.step(), Step::breath);
    // Still the one false entry from Escape: time passing the breath's natural end must neither
    // record a second result nor move the sheet to the question.
    EXPECT_EQ(k.breaths().size(), 1u);
  }
}

TEST(EndingSheet, TheSourceIsTheOneCapturedWhenTheSheetWasMade) {
  Kit k(Seed::firm);
  EndingSheet& sheet = k.open(Router::Sheet::endEarly(k.deepWork(), std::nullopt));
  // A copy taken before time moves, so the later comparison is against the value at opening and
  // not against whatever the sheet holds by then.
  const std::optional<domain::ActiveSource> captured = sheet.source();
  ASSERT_TRUE(captured);
  k.advance(breathDone);
  ASSERT_EQ(sheet.shownVariant(), Variant::confirm);
  // Deep Work stops at noon while the question shows: the sheet keeps its question and source.
  k.advance(72 * 60);
  ASSERT_FALSE(k.running());
  EXPECT_EQ(sheet.shownVariant(), Variant::confirm);
  EXPECT_EQ(sheet.source(), captured);
  EXPECT_EQ(sheet.shownTexts().title, Sheets::stillWant("Deep Work"));
  // The source has already stopped by itself, but End still closes the sheet, and only once.
  sheet.endButton()->click();
  EXPECT_EQ(k.closed, 1);
}

TEST(EndingSheet, SpendingTheLastExitClosesOnTheQuestion) {
  Kit k(Seed::ultraHard);
  // Leaves 1 of the 2 exits, so the click below takes the count to 0 while the question is
  // showing.
  k.useExits(1);
  EndingSheet& sheet = k.open(Router::Sheet::emergencyExit(k.deepWork(), std::nullopt));
  EXPECT_EQ(sheet.player()->key(), domain::EmergencyExit::breath);
  k.advance(breathDone);
  ASSERT_EQ(sheet.shownVariant(), Variant::confirm);
  // Copied before the click, because the model's count changes under the sheet and the texts must
  // not follow it.
  const EndingSheet::Texts question = sheet.shownTexts();
  sheet.endButton()->click();
  EXPECT_EQ(k.closed, 1);
  EXPECT_EQ(k.model().emergencyExitsLeft(), 0);
  EXPECT_FALSE(k.running());
  ASSERT_EQ(k.events<domain::ActivityEvent::EmergencyExitCase>().size(), 1u);
  // Closing, it still asks the question it asked: no none-left variant, no count of 0.
  k.advance(60);
  EXPECT_EQ(sheet.shownVariant(), Variant::confirm);
  EXPECT_EQ(sheet.shownTexts(), question);
}

TEST(EndingSheet, AnExitRefusedForWantOfExitsSaysSoInsteadOfClosing) {
  Kit k(Seed::ultraHard);
  EndingSheet& sheet = k.open(Router::Sheet::emergencyExit(k.deepWork(), std::nullopt));
  k.advance(breathDone);
  ASSERT_EQ(sheet.shownVariant(), Variant::confirm);
  // Both exits go elsewhere between the question and the click.
  k.useExits(2);
  sheet.endButton()->click();
  EXPECT_EQ(k.closed, 0);
  // A count of 0 is not enough to get here: in the variant table an emergency exit with 0 left at
  // the confirm step keeps its question. It is the refused click that moves the sheet on to
  // none-left.
  EXPECT_EQ(sheet.shownVariant(), Variant::noneLeft);
  EXPECT_EQ(sheet.shownTexts().title, Sheets::noneLeftTitle("1 November"));
  EXPECT_TRUE(k.running());
  EXPECT_TRUE(k.events<domain::ActivityEvent::EmergencyExitCase>().empty());
  ASSERT_NE(sheet.defaultButton(), nullptr);
  sheet.defaultButton()->click();
  EXPECT_EQ(k.closed, 1);
}

TEST(EndingSheet, AnExitRefusedForAnyOtherReasonCloses) {
  // An emergency-exit sheet for a source that is only Firm: nothing is spent, exits are left.
  Kit k(Seed::firm);
  // The confirm preview skips the breath, but its End button still calls the model. With 2 exits
  // left the refusal cannot be for want of exits, so the sheet closes where the test above stays
  // open.
  EndingSheet& sheet = k.open(Router::Sheet::emergencyExit(k.deepWork(), std::nullopt), SheetPreview::confirm());
  sheet.endButton()->click();
  EXPECT_EQ(k.closed, 1);
  EXPECT_EQ(k.model().emergencyExitsLeft(), 2);
  EXPECT_TRUE(k.running());
}

TEST(EndingSheet, ASheetGoneDuringTheEndButtonsCallTakesNoAnswer) {
  for (Seed seed : {Seed::firm, Seed::ultraHard}) {
    Kit k(seed);
    const Router::Sheet value = seed == Seed::firm ? Router::Sheet::endEarly(k.deepWork(), std::nullopt)
                                                   : Router::Sheet::emergencyExit(k.deepWork(), std::nullopt);
    // A local pointer that the handler below can clear. The kit's own sheet pointer is left
    // dangling after the delete and must not be used again in this test.
    EndingSheet* sheet = &k.open(value, SheetPreview::confirm());
    // The model's pass takes the sheet away before the call returns.
    Connection gone = k.model().changed.connect([&] {
      delete sheet;
      sheet = nullptr;
      gone.disconnect();
    });
    // Kept apart from the pointer the handler clears. Calling end() directly, not through a click,
    // also means no button of the deleted sheet is still handling an event.
    EndingSheet* ending = sheet;
    ending->end();
    EXPECT_EQ(sheet, nullptr);
    // The sheet was deleted while its end() was on the stack, so end() may not touch its members
    // or call the close callback once the model returns. The model's own work still stands: the
    // block has ended.
    EXPECT_EQ(k.closed, 0);
    EXPECT_FALSE(k.running());
  }
}

TEST(EndingSheet, ABadSheetValueShowsTheEndedVariantAndCallsNothing) {
  for (const char* name : {"no identifiers", "a Block that is gone"}) {
    SCOPED_TRACE(name);
    Kit k(Seed::ultraHard);
    const Router::Sheet value = std::string(name) == "no identifiers"
                                    ? Router::Sheet::emergencyExit(std::nullopt, std::nullopt)
                                    : Router::Sheet::emergencyExit(UUID(), std::nullopt);
    EndingSheet& sheet = k.open(value);
    EXPECT_EQ(sheet.shownVariant(), Variant::ended);
    EXPECT_FALSE(sheet.source());
    EXPECT_TRUE(sheet.player()->session().state().isReady());
    sheet.end();  // even pressed by some other way, End hands nothing to the model
    k.press(Qt::Key_Return, QStringLiteral("\r"));
    // One close from the direct end() call and one from Return on the default button.
    EXPECT_EQ(k.closed, 2);
    EXPECT_EQ(k.model().emergencyExitsLeft(), 2);
    EXPECT_TRUE(k.running());
    EXPECT_TRUE(k.breaths().empty());
  }
}

TEST(EndingSheet, APreviewNeverStartsObservesOrEndsItsBreath) {
  Kit k(Seed::firm);
  EndingSheet& sheet = k.open(Router::Sheet::endEarly(k.deepWork(), std::nullopt), SheetPreview::breathAt(30));
  EXPECT_EQ(sheet.previewElapsed(), std::optional<double>(30));
  EXPECT_TRUE(sheet.player()->session().state().isReady());
  // With no finish callback set, the player has no way to move a preview on to the question.
  EXPECT_FALSE(sheet.player()->onFinish);
  k.press(Qt::Key_Escape);
  EXPECT_EQ(k.closed, 1);
  // Shared ownership keeps the player alive after the window and sheet are gone, so its state can
  // still be read.
  const std::shared_ptr<BreathPlayerModel> player = sheet.player();
  // Hiding and then destroying are the two events that end a running breath in the next test; a
  // preview has to come through both untouched.
  k.window->hide();
  k.window.reset();
  EXPECT_TRUE(player->session().state().isReady());
  EXPECT_TRUE(k.breaths().empty());
}

TEST(EndingSheet, HidingOrDestroyingTheSheetEndsARunningBreath) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "hidden");
    Kit k(Seed::firm);
    EndingSheet& sheet = k.open(Router::Sheet::endEarly(k.deepWork(), std::nullopt));
    const std::shared_ptr<BreathPlayerModel> player = sheet.player();
    k.advance(2);
    ASSERT_TRUE(player->session().state().isRunning());
    if (destroy) {
      k.window.reset();
    } else {
      k.window->hide();
      // Read only in this branch: when the window has been destroyed, the sheet reference is
      // dangling.
      EXPECT_EQ(sheet.step(), Step::breath);
    }
    EXPECT_TRUE(player->isFinished());
    EXPECT_EQ(k.breaths(), std::vector<bool>{false});
    // Going away is not a close: the breath is recorded as cut short, but the host's callback is
    // not called.
    EXPECT_EQ(k.closed, 0);
    EXPECT_TRUE(k.running());
  }
}

TEST(EndingSheet, EveryControlHasAnIdentifierAndAName) {
  Kit k(Seed::ultraHard);
  EndingSheet& sheet = k.open(Router::Sheet::emergencyExit(k.deepWork(), std::nullopt));
  QStringList seen;
  const auto check = [&] {
    for (QWidget* widget : sheet.body()->findChildren<QWidget*>()) {
      // Only controls reachable with Tab count. Visibility is asked relative to the sheet, so the
      // result does not depend on the window being shown.
      if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&sheet)) continue;
      EXPECT_FALSE(widget->objectName().isEmpty()) << widget->metaObject()->className();
      EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
      seen << widget->objectName();
    }
  };
  check();  // the breath
  k.advance(breathDone);
  QApplication::processEvents();
  check();  // the question
  k.useExits(2);
  sheet.endButton()->click();
  QApplication::processEvents();
  check();  // none left
  seen.sort();
  // The list keeps duplicates, so each control must turn up in exactly one of the three walks: one
  // button in the breath, two in the question and one in none-left make four.
  EXPECT_EQ(seen, (QStringList{"ending.end", "ending.keep", "ending.keepGoing", "ending.ok"}));
}

TEST(EmergencyExitsResetDay, TheEnvironmentsLocaleAndCalendarZoneWriteIt) {
  const char* saved = std::getenv("TZ");
  // Copied into a string because a later setenv may invalidate the pointer getenv returned.
  const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
  for (const char* tz : {"", "America/Los_Angeles", "Pacific/Kiritimati"}) {
    SCOPED_TRACE(tz);
    // The empty entry stands for the process's own zone. It comes first, while TZ is still
    // untouched, because nothing here unsets a value left by an earlier entry.
    if (*tz) {
      setenv("TZ", tz, 1);
    } else if (before) {
      setenv("TZ", before->c_str(), 1);
    }
    // Makes the C library take up the changed TZ; setenv alone does not promise that.
    tzset();
    for (const auto& [locale, text] :
         std::vector<std::pair<const char*, const char*>>{{"en_GB", "1 November"}, {"en_US", "November 1"}}) {
      Kit k(Seed::ultraHard, Locale(locale), "Asia/Tokyo");
      // The reset is the first moment of November in Tokyo, still 31 October in most other zones.
      const Calendar tokyo = k.model().env().calendar();
      // Midnight on 1 November in Tokyo is 15:00 UTC on 31 October: 08:00 that day in Los Angeles,
      // but 05:00 on 1 November in Kiritimati. Text written in the process's zone instead of the
      // calendar's would therefore say 31 October under the Los Angeles entry.
      EXPECT_EQ(tokyo.component(Calendar::Component::day, k.model().emergencyExitsReset()), std::optional<int>(1));
      EXPECT_EQ(emergencyExitsResetDay(k.model()), text) << locale;
    }
  }
  // TZ belongs to the whole process, so it is put back for the tests that follow. The checks above
  // are EXPECT and not ASSERT, so a failing one does not return before this point.
  if (before) {
    setenv("TZ", before->c_str(), 1);
  } else {
    // Unset rather than set to an empty string, since an empty TZ means UTC and not the system's
    // default zone.
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
