// The timeline provider over snapshot files of the test's own: the timeline's dates, moments and
// reload date, the entries without a snapshot, and files that are there but bad.

#include <VossaWidgets/VossaProvider.h>

#include <VossaWidgetsUI/WidgetFixtures.h>

#include <SharedState/SharedFile.h>
#include <SharedState/WidgetSnapshot.h>

#include <Foundation/CalendarSource.h>
#include <Foundation/Files.h>
#include <Foundation/Logger.h>
#include <support/Calendars.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vossa::widgets {
namespace {
namespace VOSSA_FILE {

using shared::WidgetMoment;
using shared::WidgetSnapshot;
using testsupport::isoDate;
using testsupport::zonedCalendar;

// Deliberately not on a whole minute, so the entries' seconds show what the dates are aligned to.
const Date N = isoDate("2026-05-04T08:00:45Z");

// A calendar source whose zone a test may change between calls.
struct MovingCalendar final : CalendarSource {
  Calendar now = zonedCalendar("UTC");
  Calendar calendar() const override { return now; }
  Locale locale() const override { return Locale("en_GB"); }
};

// Member order matters: the path needs the folder, and the provider needs the path and calendar.
// The clock lambda captures this, so a fixture must stay where it was made; a moved or copied one
// would have a provider still reading the old object's clock.
struct ProviderFixture {
  testsupport::TempFolder folder;
  std::string path = folder / WidgetSnapshot::fileName;
  std::shared_ptr<MovingCalendar> calendar = std::make_shared<MovingCalendar>();
  Date clock = N;
  VossaProvider provider{calendar, path, [this] { return clock; }};

  void write(const WidgetSnapshot& snapshot) const { ASSERT_TRUE(shared::SharedFile<WidgetSnapshot>(path).write(snapshot)); }
  // The write's result converts to true on failure, hence ASSERT_FALSE. It puts raw bytes at the
  // path, with no encoding step.
  void writeBytes(const std::string& bytes) const { ASSERT_FALSE(writeFileAtomically(path, bytes, 0644)); }
};

// Running, with one Block from N - 600 s to 08:03:15 and a horizon two hours on.
WidgetSnapshot runningBlock() {
  WidgetSnapshot snapshot;
  snapshot.writtenAt = N - 600;
  snapshot.isRunning = true;
  snapshot.blockCount = 1;
  // Ends 150 s after N, well before the two-hour horizon, so the end of the Block, not the
  // horizon, decides the reload date.
  WidgetSnapshot::Running block("Deep Work", std::nullopt, std::nullopt, N - 600, isoDate("2026-05-04T08:03:15Z"),
                                WidgetSnapshot::Level::firm, {});
  snapshot.phases = {{N - 600, WidgetSnapshot::State::block(block)}};
  snapshot.horizon = N + 7200;
  snapshot.breathe = {"reset", 3};
  snapshot.focusMinutes = 25;
  return snapshot;
}

std::vector<Date> datesOf(const VossaTimeline& timeline) {
  std::vector<Date> out;
  for (const auto& entry : timeline.entries) out.push_back(entry.date);
  return out;
}

TEST(VossaProvider, TheTimelineHoldsOneMomentPerDateUpToTheReloadDate) {
  ProviderFixture f;
  const WidgetSnapshot snapshot = runningBlock();
  f.write(snapshot);
  const VossaTimeline timeline = f.provider.timeline();
  // After N itself the dates lie whole minutes before the Block's end. At N 150 s are left; the
  // next entries fall at 120, 60 and 0 s left, which gives 08:01:15, 08:02:15 and 08:03:15.
  const std::vector<Date> expected{N, isoDate("2026-05-04T08:01:15Z"), isoDate("2026-05-04T08:02:15Z"),
                                   isoDate("2026-05-04T08:03:15Z")};
  EXPECT_EQ(datesOf(timeline), expected);
  // Each entry must hold the moment for its own date, not a copy of the first one.
  for (const auto& entry : timeline.entries) EXPECT_EQ(entry.moment, snapshot.moment(entry.date, zonedCalendar("UTC")));
  EXPECT_EQ(timeline.reloadAfter, isoDate("2026-05-04T08:03:15Z"));

  // Not running: now alone, reloading at the horizon.
  WidgetSnapshot quitting = snapshot;
  // The Block stays in the file with its end still ahead, yet it adds no entries once the snapshot
  // says it is not running.
  quitting.isRunning = false;
  quitting.horizon = N + 600;
  f.write(quitting);
  const VossaTimeline single = f.provider.timeline();
  EXPECT_EQ(datesOf(single), std::vector<Date>{N});
  EXPECT_EQ(single.reloadAfter, N + 600);
}

TEST(VossaProvider, ACorruptFileAndAMissingOneGiveTheSameFallbackTimeline) {
  ProviderFixture f;
  const VossaTimeline missing = f.provider.timeline();
  // An ASSERT, since the next lines index the first entry.
  ASSERT_EQ(missing.entries.size(), 1u);
  EXPECT_EQ(missing.entries[0], f.provider.fallbackEntry(N));
  EXPECT_EQ(missing.entries[0].moment, WidgetMoment::withoutSnapshot(N, zonedCalendar("UTC")));
  // With no snapshot there is no horizon to go by, and the provider asks to be called again after
  // one hour.
  EXPECT_EQ(missing.reloadAfter, N + 3600);
  // Cut off inside the word true, so the text is not valid JSON. Whole timelines are compared
  // below, reload date included.
  f.writeBytes("{\"isRunning\": tru");
  EXPECT_EQ(f.provider.timeline(), missing);
}

TEST(VossaProvider, TheSnapshotEntryIsNowOrWithoutAFileThePreviewSampleOrTheFallback) {
  ProviderFixture f;
  // A zone other than UTC makes a sample date computed in the wrong zone visible.
  f.calendar->now = zonedCalendar("Europe/Berlin");
  const VossaEntry preview = f.provider.snapshot(true);
  EXPECT_EQ(preview, f.provider.placeholder());
  EXPECT_EQ(preview.date, WidgetFixtures::date(10, 48, 12, zonedCalendar("Europe/Berlin")));
  // The same date as an absolute instant: 10:48 on 12 October in Berlin is summer time, UTC+2, so
  // 08:48 UTC.
  EXPECT_EQ(preview.date, isoDate("2026-10-12T08:48:00Z"));
  // Outside a preview the sample must not appear: the entry is the fallback for the clock's
  // present time.
  EXPECT_EQ(f.provider.snapshot(false), f.provider.fallbackEntry(N));

  const WidgetSnapshot snapshot = runningBlock();
  f.write(snapshot);
  // Once a snapshot can be read, the preview flag makes no difference.
  for (bool isPreview : {true, false}) {
    const VossaEntry entry = f.provider.snapshot(isPreview);
    EXPECT_EQ(entry.date, N);
    EXPECT_EQ(entry.moment, snapshot.moment(N, zonedCalendar("Europe/Berlin")));
  }
}

TEST(VossaProvider, EachCallReadsTheCalendarAndTheFileAnew) {
  ProviderFixture f;
  // 23:30 UTC on 4 May is already 01:30 on 5 May in Berlin. The start of today is then midnight
  // there, 22:00 UTC on 4 May, instead of 00:00 UTC.
  const Date evening = isoDate("2026-05-04T23:30:00Z");
  EXPECT_EQ(f.provider.fallbackEntry(evening).moment.today.start, isoDate("2026-05-04T00:00:00Z"));
  f.calendar->now = zonedCalendar("Europe/Berlin");  // the machine's zone changed
  EXPECT_EQ(f.provider.fallbackEntry(evening).moment.today.start, isoDate("2026-05-04T22:00:00Z"));

  f.write(runningBlock());
  // Four entries while the Block's file is there, one as soon as it is gone: the provider keeps no
  // snapshot from an earlier call.
  EXPECT_EQ(f.provider.timeline().entries.size(), 4u);
  std::filesystem::remove(f.path);
  EXPECT_EQ(f.provider.timeline().entries.size(), 1u);
}

TEST(VossaProvider, ABadFileGivesTheFallbackAndOneLogLine) {
  // Each case gets the fixture as an argument because the loop makes a new one, with its own
  // folder, for every case.
  struct Case {
    const char* what;
    std::function<void(ProviderFixture&)> make;
  };
  // Writes a good snapshot through the normal path and keeps its bytes, so the truncated,
  // oversized and linked cases start from contents that would otherwise be accepted. Padding it
  // with spaces leaves the JSON valid, so that case turns on size alone.
  const std::string valid = [] {
    ProviderFixture f;
    f.write(runningBlock());
    return *readFile(f.path);
  }();
  const Case cases[] = {
      {"empty", [](ProviderFixture& f) { f.writeBytes(""); }},
      {"truncated", [&](ProviderFixture& f) { f.writeBytes(valid.substr(0, valid.size() / 2)); }},
      {"of another version", [](ProviderFixture& f) { f.writeBytes(R"({"version": 2, "widgets": []})"); }},
      {"10 MB", [&](ProviderFixture& f) { f.writeBytes(valid + std::string(10'000'000, ' ')); }},
      {"a symbolic link to a good snapshot",
       [&](ProviderFixture& f) {
         // The link's target is a complete, good snapshot, so the fallback expected below means
         // the link itself is refused.
         const std::string elsewhere = f.folder / "elsewhere.json";
         ASSERT_FALSE(writeFileAtomically(elsewhere, valid, 0644));
         std::filesystem::create_symlink(elsewhere, f.path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProviderFixture f;
    c.make(f);
    // Capturing starts after the file is made, so the single line counted below comes from the
    // timeline call.
    LogCapture log;
    const VossaTimeline timeline = f.provider.timeline();
    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_EQ(timeline.entries[0], f.provider.fallbackEntry(N));
    EXPECT_EQ(timeline.reloadAfter, N + 3600);
    const auto lines = log.messages();
    ASSERT_EQ(lines.size(), 1u);
    // The line must name the file, so a reader of the log can find it.
    EXPECT_NE(lines[0].find(f.path), std::string::npos) << lines[0];
  }

  // A missing file is the usual state before the first publication: nothing to say.
  ProviderFixture f;
  LogCapture log;
  (void)f.provider.timeline();
  EXPECT_TRUE(log.messages().empty());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::widgets
