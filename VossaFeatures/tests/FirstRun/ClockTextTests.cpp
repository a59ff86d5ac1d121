// The miniature menu bar's clock: today's weekday and the time asked for, across a change of
// clocks, and the wall date itself when the calendar cannot place the time.
#include <VossaFeatures/FirstRun/ClockText.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Clocks.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

TEST(ClockText, TheWeekdayAndTimeOfTodayInTheLocaleAndZone) {
  const struct {
    const char* name;
    const char* wall;  // the app model's now
    int hour;
    int minute;
    const char* text;
  } cases[] = {
      {"a plain morning", "2026-03-09T15:20:00Z", 9, 0, "Mon 09:00"},
      {"01:00 to 02:00 is skipped that night", "2026-03-29T12:00:00Z", 1, 30, "Sun 02:00"},
      {"01:30 happens twice: the first", "2026-10-25T12:00:00Z", 1, 30, "Sun 01:30"},
      {"no such time: the wall date", "2026-03-09T10:15:00Z", 24, 0, "Mon 10:15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    appcore::modeltest::AppModelKit kit;
    kit.zone = "Europe/London";
    kit.clocks =
        std::make_shared<appcore::PinnedClocks>(testsupport::isoDate(c.wall), 1.0, [&kit] { return kit.exec.now(); });
    auto model = kit.makeModel();
    EXPECT_EQ(clockText(c.hour, c.minute, *model), c.text);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
