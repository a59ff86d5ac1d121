/*
 * Checks what the two controls, breathe and focus, show and do. The fixture gives each value
 * provider a snapshot path in a temporary folder, a fixed clock and UTC, so a test first arranges
 * the file and then asks for a value. Answers come back through a manual executor and arrive only
 * once a test runs it. They are compared with contents worked out from the snapshot or, where none
 * can be read, with two shared fallback contents. The tests of the configurations need no file:
 * they check kinds, texts, tints, faces, actions and lookup by kind.
 */
#include <VossaWidgets/ControlConfiguration.h>
#include <VossaWidgets/ControlValues.h>

#include <VossaWidgetsUI/ControlContent.h>
#include <VossaWidgetsUI/WidgetFixtures.h>

#include <SharedState/SharedFile.h>
#include <SharedState/WidgetSnapshot.h>

#include <VossaDesign/Palette.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <support/Calendars.h>
#include <support/TempFolder.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;
using shared::WidgetSnapshot;

const Calendar utc = testsupport::zonedCalendar("UTC");
// The providers' clock returns this constant and the executor starts at the same instant.
// Advancing the executor later runs what is due but does not change the time a provider sees.
const Date now(800'000'000);

// A running snapshot whose default breath is ("reset", 5), with a Focus length of 25 and a Focus
// phase that began ten minutes ago and ends `focusLeft` seconds from now.
WidgetSnapshot snapshot(double focusLeft, bool isRunning = true) {
  // Fields not set below keep the fixture's values; the ones set here are those the expected texts
  // depend on.
  WidgetSnapshot s = WidgetFixtures::snapshot(utc);
  s.isRunning = isRunning;
  s.breathe = {"reset", 5};
  s.focusMinutes = 25;
  // Replaces the fixture's phases, so no other phase can be the current one. With focusLeft 1450
  // the Focus runs from now - 600 to now + 1450.
  s.phases = {WidgetSnapshot::Phase{
      now - 600, WidgetSnapshot::State::focus(WidgetSnapshot::Running("Focus", std::nullopt, std::nullopt, now - 600,
                                                                      now + focusLeft, WidgetSnapshot::Level::gentle,
                                                                      {}))}};
  // Two hours ahead is later than any phase end used here, the longest being 1450 s, so the Focus
  // ends before the horizon.
  s.horizon = now + 7200;
  return s;
}

class ControlValues : public testing::Test {
 protected:
  // Each call builds a new source, but all of them name the same path. What one source writes or
  // removes is therefore seen by a provider that was given another.
  ControlValueSource source() const {
    return {shared::SharedFile<WidgetSnapshot>(WidgetSnapshot::fileName, folder.path()), [] { return now; },
            [] { return utc; }};
  }
  // A failed ASSERT returns only from this helper, which is why it must be void; the test that
  // called it goes on.
  void write(const WidgetSnapshot& s) const { ASSERT_TRUE(source().file.write(s)); }
  // Bypasses the snapshot encoder, so contents that are no snapshot can be put at the path.
  void writeBytes(const std::string& bytes) const { std::ofstream(source().file.path(), std::ios::binary) << bytes; }

  // The answer of each provider's currentValue, after the main thread's turn; each must answer once.
  std::pair<ControlContent, ControlContent> current() {
    std::vector<ControlContent> answers;
    // The provider is a temporary that is gone before the executor runs, so its answer must not
    // depend on the provider still being alive. The breathe value is asked for first, and the
    // returned pair relies on the answers coming in that order.
    BreatheValue(executor, source()).currentValue([&](ControlContent c) { answers.push_back(std::move(c)); });
    FocusValue(executor, source()).currentValue([&](ControlContent c) { answers.push_back(std::move(c)); });
    executor.runUntilIdle();
    EXPECT_EQ(answers.size(), 2u);
    // With any other count the contents are left default-made, rather than indexing past the end.
    if (answers.size() != 2) return {};
    return {answers[0], answers[1]};
  }

  // GoogleTest makes a new fixture object for each test, so no test starts with a snapshot left by
  // another.
  testsupport::TempFolder folder;
  ManualExecutor executor{now.timeIntervalSinceReferenceDate()};
};

// What the breathe control shows without a readable snapshot: one calm minute, unlike the
// ("reset", 5) that the written snapshots hold, so the two cannot be confused.
const ControlContent breatheFallback = ControlContent::breathe({"calm", 1});
const ControlContent focusFallback{ControlContent::Kind::focus, "Focus now", "Off · 50 min", "timer", false,
                                   std::nullopt, "off"};

TEST_F(ControlValues, ReadTheSnapshotOrFallBack) {
  // Nothing has been written yet, so this is the case of a missing file. The bindings are not
  // const because later steps assign to them through std::tie.
  auto [breathe, focus] = current();
  EXPECT_EQ(breathe.value, "1 min · Calm");
  EXPECT_EQ(breathe, breatheFallback);
  EXPECT_EQ(focus, focusFallback);

  // 24 * 60 + 10 is 1450 s, a little over 24 minutes. The expected texts say 25, so a started
  // minute counts as a whole one.
  write(snapshot(24 * 60 + 10));
  std::tie(breathe, focus) = current();
  EXPECT_EQ(breathe, ControlContent::breathe({"reset", 5}));
  EXPECT_EQ(breathe.value, "5 min · Reset");
  EXPECT_TRUE(focus.isOn);
  EXPECT_EQ(focus.value, "25 min left");
  EXPECT_EQ(focus.barText, "25m");

  // Blocking paused while the Focus phase is current: off, with the snapshot's Focus length.
  write(snapshot(600, false));
  std::tie(breathe, focus) = current();
  EXPECT_FALSE(focus.isOn);
  EXPECT_EQ(focus.value, "Off · 25 min");
}

TEST_F(ControlValues, BadFilesGiveTheFallbacks) {
  const std::string path = source().file.path();
  // The cases hold callables instead of bytes because the last one makes a folder, not a file. The
  // lambdas use the fixture and path by reference and run within this test.
  const std::vector<std::pair<const char*, std::function<void()>>> cases{
      {"empty", [&] { writeBytes(""); }},
      {"truncated", [&] { writeBytes(R"({"blockCount":1,"breathe":{"minutes":5,"style":"re)"); }},
      {"not a snapshot", [&] { writeBytes(R"({"breathe":"reset"})"); }},
      {"oversized", [&] { writeBytes(std::string(5 * 1024 * 1024, ' ')); }},
      {"a folder", [&] { ::mkdir(path.c_str(), 0700); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    std::error_code ignored;
    // Clears what the case before left. Without it the mkdir of the last case would fail on the
    // existing oversized file, and that file would be tested twice. The error_code overload keeps
    // a failure from throwing.
    std::filesystem::remove_all(path, ignored);
    make();
    const auto [breathe, focus] = current();
    EXPECT_EQ(breathe, breatheFallback);
    EXPECT_EQ(focus, focusFallback);
  }
}

TEST_F(ControlValues, PreviewsReadNoFile) {
  // A snapshot that would show otherwise, in a container no one may enter.
  write(snapshot(600));
  // Mode 0 removes search permission on the folder, so an ordinary user's process cannot open the
  // file inside it while the first two previews are made.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0), 0);
  EXPECT_EQ(BreatheValue(executor, source()).previewValue(), breatheFallback);
  EXPECT_EQ(FocusValue(executor, source()).previewValue(), focusFallback);
  ::chmod(folder.path().c_str(), 0700);
  // The folder can be entered again and holds a good snapshot with a running Focus. A preview that
  // read it would now differ from the fallback.
  EXPECT_EQ(BreatheValue(executor, source()).previewValue(), breatheFallback);
  EXPECT_EQ(FocusValue(executor, source()).previewValue(), focusFallback);
  // A preview returns its value directly and leaves nothing queued on the executor.
  EXPECT_EQ(executor.pendingPosts(), 0u);
}

TEST_F(ControlValues, AnswerOnceWithTheFileAsItWasAtTheCall) {
  write(snapshot(600));
  int answers = 0;
  std::optional<ControlContent> answer;
  FocusValue provider(executor, source());
  provider.currentValue([&](ControlContent c) {
    ++answers;
    answer = std::move(c);
  });
  EXPECT_EQ(answers, 0);  // never from inside the call
  // Removing the file between the call and the answer tells when it was read. Reading at delivery
  // would give the fallback, "Off · 50 min", instead of "10 min left" from the 600 s in the
  // snapshot.
  source().file.remove();
  executor.runUntilIdle();
  // Another hour of virtual time gives a second, unwanted answer the chance to show up in the
  // count.
  executor.advance(3600);
  EXPECT_EQ(answers, 1);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->isOn);
  EXPECT_EQ(answer->value, "10 min left");
}

TEST(ControlConfigurations, NamesFacesAndActions) {
  const auto controls = controlConfigurations();
  // The order is part of what is checked: breathe first, focus second. Both references point into
  // the local above.
  const ControlConfiguration& breathe = controls[0];
  const ControlConfiguration& focus = controls[1];
  // The kinds are written out instead of taken from the constants, so a change to either string
  // fails here.
  EXPECT_EQ(breathe.kind, "app.vossa.control.breathe");
  EXPECT_EQ(focus.kind, "app.vossa.control.focus");
  EXPECT_EQ(breathe.controlTemplate, ControlTemplate::button);
  EXPECT_EQ(focus.controlTemplate, ControlTemplate::toggle);
  EXPECT_EQ(breathe.displayName, "Breathe now");
  EXPECT_EQ(breathe.description, "Opens a breath in Vossa, from the Controls window.");
  EXPECT_EQ(focus.displayName, "Focus now");
  EXPECT_EQ(focus.description,
            "On while a Focus runs. Switch it on to start one; switching it off ends a Gentle Focus.");
  EXPECT_FALSE(breathe.tint);
  ASSERT_TRUE(focus.tint);
  // Only the first appearance flag differs between these two checks: true resolves the tint to the
  // dusk half of the pair, false to the dawn half.
  EXPECT_EQ(focus.tint->rgba(design::SystemAppearance{true, false}), design::Palette::toggleOn.pair.dusk);
  EXPECT_EQ(focus.tint->rgba(design::SystemAppearance{false, false}), design::Palette::toggleOn.pair.dawn);

  // Faces: the toggle's value label is the short text when there is one, else the value.
  const ControlContent on{ControlContent::Kind::focus, "Focus now", "2 min left", "timer", true, "2m",
                          "on, 2 minutes left"};
  EXPECT_EQ(focus.face(on),
            (ControlFace{"Focus now", "2 min left", "timer", true, ControlFace::ValueLabel{"2m", "timer"}}));
  // The fallback has no short text, so its value label repeats the full value.
  EXPECT_EQ(focus.face(focusFallback),
            (ControlFace{"Focus now", "Off · 50 min", "timer", false, ControlFace::ValueLabel{"Off · 50 min", "timer"}}));
  // A button has no state to label, so its face carries no value label and is not on.
  EXPECT_EQ(breathe.face(ControlContent::breathe({"reset", 5})),
            (ControlFace{"Breathe now", "5 min · Reset", "circle.circle", false, std::nullopt}));

  // Actions: the breathe intent never carries the snapshot's breath; the toggle's its new state.
  for (bool value : {true, false}) {
    EXPECT_EQ(breathe.action(value), ControlAction{ControlAction::OpenBreathe{}});
    EXPECT_EQ(focus.action(value), ControlAction{ControlAction::FocusNow{value}});
  }

  ManualExecutor executor;
  // The cast gives null for another class, so this checks which provider each configuration
  // builds. No value is asked of it.
  EXPECT_NE(dynamic_cast<BreatheValue*>(breathe.valueProvider(executor).get()), nullptr);
  EXPECT_NE(dynamic_cast<FocusValue*>(focus.valueProvider(executor).get()), nullptr);
}

TEST(ControlConfigurations, FoundByKindOnly) {
  EXPECT_EQ(controlConfiguration(WidgetSnapshot::Kind::breatheControl)->control,
            ControlConfiguration::Control::breatheNow);
  EXPECT_EQ(controlConfiguration(WidgetSnapshot::Kind::focusControl)->control,
            ControlConfiguration::Control::focusNow);
  // The match is exact: a widget's kind, a different letter case, the bare last part and an empty
  // string all find nothing.
  for (const char* other : {"", "app.vossa.widget.status", "app.vossa.control.Focus", "focus"})
    EXPECT_FALSE(controlConfiguration(other)) << other;
}

}  // namespace VOSSA_FILE
}  // namespace
