#include <VossaWidgets/VossaProvider.h>
#include <VossaWidgets/WidgetsLog.h>

#include <VossaWidgetsUI/WidgetFixtures.h>

#include <SharedState/SharedFile.h>

#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <Foundation/Logger.h>

#include <VossaIdentity.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>

namespace vossa::widgets {

namespace {
namespace VOSSA_FILE {

void refuse(const std::string& path, const std::string& why) {
  widgetsLog().error("the widget snapshot %{public}s is not read: %{public}s", path, why);
}

}  // namespace VOSSA_FILE
}  // namespace

VossaProvider::VossaProvider(std::shared_ptr<const CalendarSource> calendar, std::string snapshotPath,
                             std::function<Date()> now)
    : calendar_(std::move(calendar)), snapshotPath_(std::move(snapshotPath)), now_(std::move(now)) {}

// Each refusal uses the comma operator to log the reason and then return nullopt, so a caller
// cannot tell a refused file from a missing one.
std::optional<shared::WidgetSnapshot> VossaProvider::readSnapshot(const std::string& path) {
  using VOSSA_FILE::refuse;
  struct stat st {};
  // lstat describes the link itself where stat would follow it, and the link test below depends on
  // that.
  if (::lstat(path.c_str(), &st) != 0) {
    // No file yet is the usual state before the application first publishes.
    if (errno != ENOENT && errno != ENOTDIR) refuse(path, std::strerror(errno));
    return std::nullopt;
  }
  // The application replaces the file by renaming a regular file over it; anything else was put
  // there by someone else.
  if (S_ISLNK(st.st_mode)) return refuse(path, "it is a symbolic link"), std::nullopt;
  if (!S_ISREG(st.st_mode)) return refuse(path, "it is not a regular file"), std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > shared::shared_file::maxBytes)
    return refuse(path, "it is larger than 4 MiB"), std::nullopt;
  // The size limit and the link rule are passed on again because the file can be replaced between
  // the lstat and this read.
  auto bytes = readFile(path, shared::shared_file::maxBytes, FileLinks::refuse);
  if (!bytes) return refuse(path, "it cannot be read"), std::nullopt;
  auto snapshot = json::decode<shared::WidgetSnapshot>(*bytes, json::DateStrategy::iso8601);
  if (!snapshot) return refuse(path, "it does not decode: " + snapshot.error().description()), std::nullopt;
  return std::move(*snapshot);
}

// The entry carries the sample moment's own date, not the present time.
VossaEntry VossaProvider::placeholder() const {
  shared::WidgetMoment moment = WidgetFixtures::moment(WidgetContent::State::now, calendar_->calendar());
  const Date date = moment.date;
  return {date, std::move(moment)};
}

VossaEntry VossaProvider::snapshot(bool isPreview) const {
  auto read = readSnapshot(snapshotPath_);
  // Read once, so that the entry's date and its moment agree. Without a file, a preview shows the
  // sample and a real widget the fallback.
  const Date now = now_();
  if (!read) return isPreview ? placeholder() : fallbackEntry(now);
  return {now, read->moment(now, calendar_->calendar())};
}

VossaTimeline VossaProvider::timeline() const { return timeline(now_()); }

// Without a snapshot there is one entry and a reload after a fixed delay, and fromSnapshot keeps
// its default. Otherwise the snapshot picks the dates, within the given span and entry limit.
VossaTimeline VossaProvider::timeline(Date now) const {
  auto read = readSnapshot(snapshotPath_);
  if (!read) return {{fallbackEntry(now)}, now + shared::WidgetMoment::reloadDelayWithoutSnapshot};
  // Fetched once, so all the entries are worked out with the same calendar.
  const Calendar calendar = calendar_->calendar();
  const std::vector<Date> dates = read->timelineDates(now, calendar, countdownSpan, entryLimit);
  VossaTimeline timeline;
  timeline.entries.reserve(dates.size());
  for (const Date date : dates) timeline.entries.push_back({date, read->moment(date, calendar)});
  timeline.reloadAfter = read->reloadDate(dates, now);
  timeline.fromSnapshot = true;
  return timeline;
}

// Does not touch the file, so it works for any date even while a snapshot exists.
VossaEntry VossaProvider::fallbackEntry(Date at) const {
  return {at, shared::WidgetMoment::withoutSnapshot(at, calendar_->calendar())};
}

}  // namespace vossa::widgets
