#pragma once
// The short texts the main window shows for domain values: the name of a set of days, the hours of
// a schedule window, a Block's one-line schedule, an app list's contents line, the sentence about
// which browsers are covered, a strictness as a screen reader speaks it and a hot key, plus the
// labels of the seven day toggles.
//
// A Phrasing holds a reference to the app model and nothing else: every text reads the model (its
// settings, lists, health, clock, calendar, locale and app catalogue) when it is asked for, so it
// follows the model at once. It never changes the model. The model must outlive it. Main thread
// only: every operation asserts it.
//
// Weekday names, times and names joined into a list are written in the interface's locale
// (copy::Copy::interfaceLocale of the environment's locale): a forced interface language writes
// its own day names and times whatever the system's language is. Times are the environment
// calendar's clock times.
//
// Names: Phrasing.days(_:) and the other operations keep their names; weekdays() gives DayLabel
// values; coverage(_:) takes a SentenceMaker. IdentityColor.tone is design::tone (Palette.h).

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Locale.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaBlocking/HotKey.h>
#include <VossaFeatures/KeyText.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

class Phrasing {
 public:
  // One day toggle's labels: the day, its very short name (the toggle's letter) and its full name.
  struct DayLabel {
    domain::Weekday day;
    std::string letter;
    std::string name;
    bool operator==(const DayLabel&) const = default;
  };

  // Makes the coverage sentence of a page from the covered browsers' names, joined, and the
  // uncovered ones', joined, when there are any.
  using SentenceMaker = std::function<std::string(std::string_view covered, std::optional<std::string_view> uncovered)>;

  explicit Phrasing(const appcore::AppModel& model) : model_(&model) {}

  // "Every day", "Weekdays", "No days", else the days' short names in display order, Monday first
  // and Sunday last ("Sat, Sun" for the weekend: it has no word of its own).
  std::string days(const domain::WeekdaySet& days) const;
  // The same without a model: in the interface's locale for `locale`, the environment's locale.
  static std::string days(const domain::WeekdaySet& days, const Locale& locale);
  // The short names of the days, in the order given, joined by the catalogue's list separator.
  std::string dayNames(const std::vector<domain::Weekday>& days) const;
  // The seven day toggles, Monday first.
  std::array<DayLabel, 7> weekdays() const;
  // "all day", or the start and end clock times as a span ("23:00 – 05:30"), also when the window
  // runs past midnight.
  std::string hours(const domain::Schedule::Window& window) const;
  // The time of day as the locale writes it, placed on the day of the model's now; a time the zone
  // skips that day (the hour lost to summer time) is still written as it stands ("02:30").
  std::string clockTime(const domain::TimeOfDay& time) const;
  // The days, the hours and the names of the Block's lists that still exist; without lists when
  // none does.
  std::string blockSummary(const domain::Block& block) const;
  // The names of the lists that exist, in the order given, joined by the list separator.
  std::string listNames(const std::vector<UUID>& ids) const;
  // What the list holds on this computer: its one installed app by name (a list of one's own), or
  // the number of its installed apps, and the number of its websites; "Nothing yet" for neither.
  std::string listContents(const domain::AppList& list) const;
  // The same over the list's installed apps as AppCatalog::installed gave them, for a caller that
  // has them already.
  std::string listContents(const domain::AppList& list, const std::vector<appcore::InstalledApp>& installed) const;

  // The names of the browsers whose tabs are watched, and of those not covered yet, in the
  // health's order; browsers that need or were denied permission are in neither.
  std::vector<std::string> coveredBrowsers() const;
  std::vector<std::string> uncoveredBrowsers() const;
  // The coverage sentence the maker writes; the catalogue's sentence for nothing covered when no
  // browser is covered.
  std::string coverage(const SentenceMaker& sentence) const;
  // The coverage sentences of the Block page and of the list editor.
  std::string blockCoverage() const;
  std::string listCoverage() const;

  // "Gentle", "Firm" or "Firm, Ultra Hard mode".
  std::string spokenStrictness(domain::Strictness strictness) const;
  // The hot key's modifiers and key in the style: the Mac glyphs ("⌃⌥⌘B") unless the names are
  // asked for ("Ctrl+Alt+Super+B", for every text on screen). The space bar and a key code without
  // a name add nothing.
  std::string shortcut(const blocking::HotKey& hotKey, KeyText::Style style = KeyText::Style::glyphs) const;

  // The locale of the weekday names, times and joined names.
  Locale locale() const;

 private:
  // The model, once the caller is known to be on the main thread.
  const appcore::AppModel& model() const;
  std::string joinedNames(const std::vector<std::string>& names) const;

  const appcore::AppModel* model_;
};

}  // namespace vossa::features
