// The live calendar source on a zone file of the test's own: it reads the zone the file points
// at and follows the file when it is relinked.

#include <Foundation/LiveCalendarSource.h>

#include <Foundation/ManualExecutor.h>
#include <support/Calendars.h>
#include <support/RunUntil.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace vossa {
namespace {
namespace VOSSA_FILE {

namespace fs = std::filesystem;

// Points `link` at a zone the way timedatectl does: a new link renamed over the old one.
void relink(const std::string& link, const std::string& target) {
  const std::string fresh = link + ".new";
  fs::create_symlink(target, fresh);
  fs::rename(fresh, link);
}

TEST(LiveCalendarSource, ReadsTheZoneTheFileLinksTo) {
  testsupport::TempFolder folder;
  const struct {
    std::string target;
    std::optional<std::string> zone;
  } cases[] = {
      {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
      {"../usr/share/zoneinfo/America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/posix/Asia/Tokyo", "Asia/Tokyo"},
      {"/usr/share/zoneinfo/UTC", "UTC"},
      {"/usr/share/zoneinfo/Not/AZone", std::nullopt},
      {"/usr/share/zoneinfo/", std::nullopt},
      {"/etc/somewhere/else", std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string link = folder / ("localtime" + std::to_string(n++));
    fs::create_symlink(c.target, link);
    auto zone = LiveCalendarSource::zoneOfFile(link);
    EXPECT_EQ(zone ? std::optional(zone->identifier()) : std::nullopt, c.zone) << c.target;
  }
  // A plain file is no link: none.
  std::ofstream(folder / "plain") << "TZif";
  EXPECT_EQ(LiveCalendarSource::zoneOfFile(folder / "plain"), std::nullopt);
}

TEST(LiveCalendarSource, FollowsTheZoneFileWhenItIsRelinked) {
  testsupport::ScopedEnv tz("TZ", std::nullopt);
  testsupport::TempFolder folder;
  const std::string zoneFile = folder / "localtime";
  fs::create_symlink("/usr/share/zoneinfo/Europe/Berlin", zoneFile);
  std::ofstream(folder / "unrelated") << "x";

  ManualExecutor executor;
  auto source = std::make_shared<LiveCalendarSource>(executor, zoneFile);
  const std::shared_ptr<const CalendarSource> reader = source;
  const Locale locale = reader->locale();
  int changes = 0;
  auto connection = source->zoneChanged.connect([&] { ++changes; });

  const Date noonUTC = testsupport::isoDate("2026-01-05T12:00:00Z");
  EXPECT_EQ(reader->calendar().timeZone().identifier(), "Europe/Berlin");
  EXPECT_EQ(reader->calendar().component(Calendar::Component::hour, noonUTC), 13);

  // Other files of the folder changing mean nothing.
  std::ofstream(folder / "unrelated") << "y";
  executor.waitAndRun(0.2);
  EXPECT_EQ(changes, 0);

  relink(zoneFile, "/usr/share/zoneinfo/America/New_York");
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return changes == 1; }));
  EXPECT_EQ(reader->calendar().timeZone().identifier(), "America/New_York");
  EXPECT_EQ(reader->calendar().component(Calendar::Component::hour, noonUTC), 7);
  // The locale was read once and stays.
  EXPECT_EQ(reader->locale(), locale);

  // Removed altogether: UTC.
  fs::remove(zoneFile);
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return changes == 2; }));
  EXPECT_EQ(reader->calendar().timeZone().identifier(), "UTC");
}

TEST(LiveCalendarSource, AZoneInTheEnvironmentOverridesTheFile) {
  testsupport::ScopedEnv tz("TZ", ":Asia/Tokyo");
  testsupport::TempFolder folder;
  const std::string zoneFile = folder / "localtime";
  fs::create_symlink("/usr/share/zoneinfo/Europe/Berlin", zoneFile);
  ManualExecutor executor;
  LiveCalendarSource source(executor, zoneFile);
  EXPECT_EQ(source.calendar().timeZone().identifier(), "Asia/Tokyo");
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa
