/*
 * Keeps a Gregorian calendar in the machine's time zone and replaces it when the zone file
 * changes. The constructor works out the zone, then has the executor watch an inotify descriptor
 * on the file's folder. A matching event leads through drainEvents to reread, which swaps the
 * calendar and announces it. If inotify can't be set up, the calendar from construction stays in
 * use.
 */
#include <Foundation/LiveCalendarSource.h>

#include <Foundation/FolderEvents.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

namespace vossa {

namespace {
namespace VOSSA_FILE {

// The machine's zone: TZ when it names a known zone, else the zone file's, else ICU's detection
// (a file copied rather than linked), else UTC.
TimeZone machineZone(const std::string& zoneFile) {
  // An empty TZ counts as unset, and an unknown name falls through to the zone file.
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    std::string_view name(tz);
    // POSIX allows a leading colon, as in ":Europe/Berlin".
    if (name.front() == ':') name.remove_prefix(1);
    if (auto zone = TimeZone::fromIdentifier(name)) return *zone;
  }
  if (auto zone = LiveCalendarSource::zoneOfFile(zoneFile)) return *zone;
  std::error_code ec;
  // exists follows links, so a dangling link whose target names no known zone also gives UTC.
  if (!std::filesystem::exists(zoneFile, ec)) return TimeZone::utc();
  return TimeZone::current();
}

Calendar calendarIn(TimeZone zone, const Locale& locale) {
  Calendar calendar(Calendar::Identifier::gregorian, std::move(zone));
  calendar.setFirstWeekday(locale.firstWeekday());
  return calendar;
}

}  // namespace VOSSA_FILE
}  // namespace

// The calendar is built from zoneFile_ and locale_, so both must be declared before calendar_ in
// the class.
LiveCalendarSource::LiveCalendarSource(MainExecutor& executor, std::string zoneFile)
    : executor_(executor),
      zoneFile_(std::move(zoneFile)),
      zoneFileName_(std::filesystem::path(zoneFile_).filename().string()),
      locale_(Locale::current()),
      calendar_(VOSSA_FILE::calendarIn(VOSSA_FILE::machineZone(zoneFile_), locale_)) {
  // The file is usually replaced (a new link renamed over it), so its folder is watched and the
  // events are filtered by name.
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) return;
  std::string folder = std::filesystem::path(zoneFile_).parent_path().string();
  // A bare file name has no parent path and means the current folder.
  if (folder.empty()) folder = ".";
  constexpr std::uint32_t mask =
      IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
  if (inotify_add_watch(inotify_, folder.c_str(), mask) < 0) {
    ::close(inotify_);
    inotify_ = -1;
    return;
  }
  watch_ = executor_.watchReadable(inotify_, [this] { drainEvents(); });
}

LiveCalendarSource::~LiveCalendarSource() {
  // The watch ends before the descriptor is closed, so the executor doesn't poll a closed or
  // reused number.
  watch_.cancel();
  if (inotify_ >= 0) ::close(inotify_);
}

std::optional<TimeZone> LiveCalendarSource::zoneOfFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return std::nullopt;
  const std::string target = std::filesystem::read_symlink(path, ec).string();
  if (ec) return std::nullopt;
  static constexpr std::string_view marker = "zoneinfo/";
  // Reads the name out of the link's target: "/usr/share/zoneinfo/posix/Europe/Berlin" gives
  // "posix/Europe/Berlin", and the loop below strips "posix/".
  const auto at = target.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  std::string_view identifier = std::string_view(target).substr(at + marker.size());
  for (std::string_view variant : {"posix/", "right/"})
    if (identifier.substr(0, variant.size()) == variant) identifier.remove_prefix(variant.size());
  if (identifier.empty()) return std::nullopt;
  return TimeZone::fromIdentifier(identifier);
}

void LiveCalendarSource::drainEvents() {
  if (readFolderEvents(inotify_, zoneFileName_)) reread();
}

void LiveCalendarSource::reread() {
  TimeZone zone = VOSSA_FILE::machineZone(zoneFile_);
  // The file may be touched or rewritten with the same zone, which listeners needn't hear about.
  if (zone == calendar_.timeZone()) return;
  calendar_ = VOSSA_FILE::calendarIn(std::move(zone), locale_);
  // Emitted after the swap, so listeners that ask for the calendar get the new one.
  zoneChanged.emit();
}

}  // namespace vossa
