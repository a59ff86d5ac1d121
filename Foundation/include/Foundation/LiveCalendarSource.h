#pragma once
// The calendar source of the live run: the Gregorian calendar in the machine's time zone, with
// the first weekday of the locale, and the machine's locale.
//
// The zone follows the machine: the zone file (/etc/localtime) is watched through inotify on the
// main executor, and when it is replaced, rewritten or relinked the zone is read again, so every
// later read gets the new zone and `zoneChanged` is emitted. The locale is read once, when the
// source is made. A TZ variable naming a known zone overrides the file, as it does for the rest of
// the process.
//
// The zone is read from where the file points ("/usr/share/zoneinfo/Europe/Berlin" is
// "Europe/Berlin"); a file that is no link into a zone database falls back to ICU's detection
// of the host's zone, and a missing file to UTC. Main thread only.

#include <Foundation/CalendarSource.h>

#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Foundation/TimeZone.h>

#include <optional>
#include <string>

namespace vossa {

class LiveCalendarSource final : public CalendarSource {
 public:
  static constexpr const char* systemZoneFile = "/etc/localtime";

  // `executor` must outlive the source. Without a usable watch (no inotify) the zone is read once.
  explicit LiveCalendarSource(MainExecutor& executor, std::string zoneFile = systemZoneFile);
  ~LiveCalendarSource() override;
  LiveCalendarSource(const LiveCalendarSource&) = delete;
  LiveCalendarSource& operator=(const LiveCalendarSource&) = delete;

  Calendar calendar() const override { return calendar_; }
  Locale locale() const override { return locale_; }

  // The zone named by a zone file: the identifier after "zoneinfo/" (or its "posix/" and "right/"
  // variants) in the link's target; none when the file is no such link or the zone is unknown.
  static std::optional<TimeZone> zoneOfFile(const std::string& path);

  // Emitted after the zone changed, with the new calendar in place.
  Signal<> zoneChanged;

 private:
  void reread();
  void drainEvents();

  MainExecutor& executor_;
  std::string zoneFile_;
  std::string zoneFileName_;
  Locale locale_;
  Calendar calendar_;
  int inotify_ = -1;
  WatchHandle watch_;
};

}  // namespace vossa
