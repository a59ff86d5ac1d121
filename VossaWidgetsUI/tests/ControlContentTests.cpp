/*
 * Compares the contents built for the focus and breathe controls with literal expected ones. Both
 * the moments and the ends of the running blocks are taken from one fixed `now`, so a result
 * depends on their difference and not on the machine's clock. A table of cases goes through one
 * loop; a second test covers equality, the tint in both appearances and the size names.
 */
#include <VossaWidgetsUI/ControlContent.h>
#include <VossaWidgetsUI/ControlStandIn.h>

#include <SharedState/WidgetSnapshot.h>

#include <VossaDesign/Palette.h>
#include <VossaDesign/Tokens.h>

#include <DomainModel/RawValue.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;
using shared::WidgetMoment;
using shared::WidgetSnapshot;

const Date now = Date(800'000'000);

WidgetSnapshot::Running running(std::optional<Date> end) {
  return WidgetSnapshot::Running("Deep work", std::nullopt, std::nullopt, now - 600, end,
                                 WidgetSnapshot::Level::gentle, {}, std::nullopt);
}

// A moment at `now` with a Focus length of 25 minutes.
WidgetMoment moment(WidgetSnapshot::State state, bool isRunning = true) {
  // Starts from the moment without a snapshot, so the fields not set here keep that moment's
  // values.
  WidgetMoment m = WidgetMoment::withoutSnapshot(now, Calendar());
  m.state = std::move(state);
  m.isRunning = isRunning;
  m.focusMinutes = 25;
  return m;
}

ControlContent focusOn(std::string value, std::string barText, std::string spoken) {
  return {ControlContent::Kind::focus, "Focus now", std::move(value), "timer", true, std::move(barText),
          std::move(spoken)};
}

// The default value goes with the 25 minutes that moment() sets. Cases where a focus doesn't count
// as running share this content, without a bar text.
ControlContent focusOff(std::string value = "Off · 25 min") {
  return {ControlContent::Kind::focus, "Focus now", std::move(value), "timer", false, std::nullopt, "off"};
}

ControlContent breathe(std::string value) {
  return {ControlContent::Kind::breathe, "Breathe now", std::move(value), "circle.circle", false, std::nullopt,
          std::nullopt};
}

TEST(ControlContent, FromMomentsAndBreaths) {
  using State = WidgetSnapshot::State;
  struct Case {
    const char* name;
    ControlContent content;
    ControlContent expected;
  };
  // Minutes left are rounded up: 90 s is 1.5 minutes and reads 2, 30 s reads 1. An end 1e15 s away
  // stops at 10000000. An end equal to `now` already counts as over, so it gives the off content
  // like an end one second earlier.
  const std::vector<Case> cases{
      {"focus ending in 90 s", ControlContent::focus(moment(State::focus(running(now + 90)))),
       focusOn("2 min left", "2m", "on, 2 minutes left")},
      {"focus ending in an hour", ControlContent::focus(moment(State::focus(running(now + 3600)))),
       focusOn("60 min left", "60m", "on, 60 minutes left")},
      {"focus ending in 30 s", ControlContent::focus(moment(State::focus(running(now + 30)))),
       focusOn("1 min left", "1m", "on, 1 minutes left")},
      {"focus end beyond any sensible figure", ControlContent::focus(moment(State::focus(running(now + 1e15)))),
       focusOn("10000000 min left", "10000000m", "on, 10000000 minutes left")},
      {"focus ending at the moment", ControlContent::focus(moment(State::focus(running(now)))), focusOff()},
      {"focus already over", ControlContent::focus(moment(State::focus(running(now - 1)))), focusOff()},
      {"focus without an end", ControlContent::focus(moment(State::focus(running(std::nullopt)))), focusOff()},
      {"focus while blocking is paused", ControlContent::focus(moment(State::focus(running(now + 90)), false)),
       focusOff()},
      {"focus filter", ControlContent::focus(moment(State::focusFilter(running(now + 90)))), focusOff()},
      {"block", ControlContent::focus(moment(State::block(running(now + 90)))), focusOff()},
      {"nothing", ControlContent::focus(moment(State::noBlocks())), focusOff()},
      {"damaged focus length", ControlContent::focus([] {
         // A negative length is written as 0, not as -40.
         WidgetMoment m = moment(State::noBlocks());
         m.focusMinutes = -40;
         return m;
       }()),
       focusOff("Off · 0 min")},
      {"reset breath", ControlContent::breathe({"reset", 3}), breathe("3 min · Reset")},
      {"ground breath", ControlContent::breathe({"ground", 5}), breathe("5 min · Ground")},
      {"unknown style", ControlContent::breathe({"Reset", 1}), breathe("1 min · Calm")},
      {"damaged minutes", ControlContent::breathe({"calm", 1'000'000'000'000}), breathe("10000000 min · Calm")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.content, c.expected) << c.name;
}

TEST(ControlContent, EqualityTintAndSizes) {
  ControlContent spoken = breathe("1 min · Calm");
  // Changes the spoken state alone. If equality ignored this field, the table above would pass
  // with wrong spoken texts.
  spoken.spokenState = "off";
  EXPECT_NE(spoken, breathe("1 min · Calm"));

  const design::DynamicColor tint = ControlContent::tint();
  // The first flag selects the shade: true gives the dusk colour, false the dawn one.
  EXPECT_EQ(tint.rgba(design::SystemAppearance{true, false}), design::Palette::toggleOn.pair.dusk);
  EXPECT_EQ(tint.rgba(design::SystemAppearance{false, false}), design::Palette::toggleOn.pair.dawn);

  using Size = ControlStandIn::Size;
  EXPECT_EQ(domain::fromRawValue<Size>("small"), Size::small);
  EXPECT_EQ(domain::fromRawValue<Size>("medium"), Size::medium);
  EXPECT_EQ(domain::fromRawValue<Size>("bar"), Size::bar);
  // Names match exactly, so a capital letter, a trailing space, an empty text and an unknown word
  // give no size.
  for (const char* other : {"Small", "large", "", "bar "}) EXPECT_EQ(domain::fromRawValue<Size>(other), std::nullopt) << other;
}

}  // namespace VOSSA_FILE
}  // namespace
