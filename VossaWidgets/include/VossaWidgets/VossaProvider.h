#pragma once
// The timeline provider of both widgets: it reads the widget snapshot that the application
// publishes ("widgets.json" in the shared container) and turns it into entries, one per date at
// which what a widget shows changes, and the date after which the host asks again.
//
// Nothing survives between calls: each call reads the file anew, takes the current time once and
// reads the calendar from its source at that moment (the live source follows the machine's time
// zone). A file that is missing, unreadable or does not decode gives the fallback moment; a file
// that is there but bad (a symbolic link, not a regular file, larger than 4 MiB, not a snapshot)
// also writes one log line saying why. The snapshot's age plays no part.
//
// Names: placeholder(in:) is placeholder(); getSnapshot(in:completion:) is snapshot(isPreview)
// and getTimeline(in:completion:) is timeline(), each answering directly; the timeline's reload
// policy is its reload date. Main thread only.

#include <SharedState/WidgetSnapshot.h>

#include <Foundation/CalendarSource.h>
#include <Foundation/Date.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::widgets {

// A timeline entry: from `date` on the widget shows `moment`.
struct VossaEntry {
  Date date;
  shared::WidgetMoment moment;
  bool operator==(const VossaEntry&) const = default;
};

struct VossaTimeline {
  std::vector<VossaEntry> entries;
  Date reloadAfter;  // the host asks for a new timeline after this date
  bool fromSnapshot = false;  // made from "widgets.json" (else the fallback entry)
  bool operator==(const VossaTimeline&) const = default;
};

class VossaProvider {
 public:
  // The countdown steps of a running Block or focus reach this far ahead, in seconds.
  static constexpr TimeInterval countdownSpan = 10800;
  // The most entries a timeline holds.
  static constexpr std::int64_t entryLimit = 240;

  // Reads the calendar and locale from `calendar` at each call, the time from `now`, and the
  // snapshot at `snapshotPath` (by default the shared container's "widgets.json").
  explicit VossaProvider(std::shared_ptr<const CalendarSource> calendar,
                         std::string snapshotPath = shared::WidgetSnapshot::file().path(),
                         std::function<Date()> now = [] { return Date::now(); });

  // The `now` sample moment in the current calendar, dated at its own date.
  VossaEntry placeholder() const;
  // The entry for now; without a snapshot the placeholder in a preview, else the fallback entry.
  VossaEntry snapshot(bool isPreview) const;
  // The timeline from now.
  VossaTimeline timeline() const;
  // The timeline from `now`: the snapshot's timeline dates (countdown span 3 hours, at most 240),
  // each with its moment, reloading at the snapshot's reload date; without a snapshot the fallback
  // entry alone, reloading an hour later.
  VossaTimeline timeline(Date now) const;
  // The moment shown without a snapshot, at `at`.
  VossaEntry fallbackEntry(Date at) const;

  const CalendarSource& calendarSource() const { return *calendar_; }

  // The snapshot at `path`, or absent (a present but bad file logs why).
  static std::optional<shared::WidgetSnapshot> readSnapshot(const std::string& path);

 private:
  std::shared_ptr<const CalendarSource> calendar_;
  std::string snapshotPath_;
  std::function<Date()> now_;
};

}  // namespace vossa::widgets
