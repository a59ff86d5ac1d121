/*
 * Turns one moment of the snapshot into the words, figures and link a widget shows. The
 * constructor first picks a Lines value, through make() from the state or through paused() when
 * the moment is not running. It then adds what does not depend on the state: today's numbers, the
 * week's bars and the breathing minutes. The spoken sentence is built from the same Lines before
 * they are moved into the members. breathe() skips this path and fills a content from a preset
 * alone.
 */
#include <VossaWidgetsUI/WidgetContent.h>

#include "WidgetFigures.h"
#include "WidgetWords.h"

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <Foundation/DateText.h>
#include <Foundation/ListFormat.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <variant>

namespace vossa::widgets {

std::string Words::time(Date date) const { return copy::Format::time(date, locale, calendar.timeZone()); }

// Gives a bare time for today, tomorrow's wording for the next calendar day and a short weekday
// name otherwise. Only the day is compared, so a date in the past or more than a week ahead also
// gets just its weekday.
std::string Words::dayTime(Date date) const {
  const std::string at = time(date);
  if (calendar.isDate(date, now)) return at;
  if (const auto tomorrow = calendar.date(Calendar::Component::day, 1, now);
      tomorrow && calendar.isDate(date, *tomorrow))
    return copy::Copy::Widgets::tomorrow(at);
  const auto weekday = calendar.component(Calendar::Component::weekday, date);
  if (!weekday) return at;
  const auto names = weekdaySymbols(locale, WeekdayWidth::abbreviated);
  // Weekday 1 picks the first name. The double modulo keeps the index in 0...6 even for a number
  // out of range: 0 gives -1, then 6.
  return copy::Copy::Widgets::onDay(names[static_cast<std::size_t>(((*weekday - 1) % 7 + 7) % 7)], at);
}

namespace {
namespace VOSSA_FILE {

using shared::VossaLink;
using shared::WidgetSnapshot;
namespace Widgets = copy::Copy::Widgets;

// The part of a content that follows the snapshot state.
struct Lines {
  WidgetContent::State state = WidgetContent::State::none;
  std::optional<std::string> kicker;
  std::string smallTitle;
  std::string smallDetail;
  std::string title;
  std::string detail;
  std::string symbol;
  std::string tone;
  // Set by block() and focus() only; the other cases leave it empty.
  std::optional<double> progress;
  bool showsRing = false;
  bool opensMain = false;  // the link opens the main window instead of today
};

constexpr std::string_view defaultTone = "lavender";

using figures::clampedMinutes;
using figures::secondsLeft;

// The share of start...end still ahead of now, in 0...1; 0 for an empty or reversed interval.
double remainingFraction(Date start, Date end, Date now) {
  const double total = end - start;
  // The negated comparison also catches a total that is not a number, which `total <= 0` would let
  // through.
  if (!(total > 0)) return 0;
  // For 10:40 to 11:30 at 10:52, 38 of 50 minutes are ahead, so 0.76. Before the start the
  // quotient exceeds 1 and is capped below.
  const double fraction = (end - now) / total;
  if (!(fraction > 0)) return 0;
  return std::min(fraction, 1.0);
}

// Every ordinary space made a no-break space, so a figure never wraps inside itself.
std::string withNoBreakSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  // Going byte by byte works for UTF-8, since no byte of a multi-byte character equals an ASCII
  // space.
  for (char c : text) {
    if (c == ' ')
      out += "\u00A0";
    else
      out += c;
  }
  return out;
}

std::string joined(std::span<const std::string> items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

const std::string& levelWord(WidgetSnapshot::Level level) {
  switch (level) {
    case WidgetSnapshot::Level::firm: return Widgets::firm();
    case WidgetSnapshot::Level::ultraHard: return Widgets::ultraHard();
    // Gentle leaves the switch for the final return, so a value outside the three levels reads as
    // gentle too.
    case WidgetSnapshot::Level::gentle: break;
  }
  return Widgets::gentle();
}

Lines paused(std::int64_t blockCount) {
  Lines l;
  l.state = WidgetContent::State::paused;
  l.kicker = Widgets::paused();
  l.smallTitle = l.title = Widgets::pausedTitle();
  l.smallDetail = Widgets::pausedSmall();
  l.detail = Widgets::pausedDetail(blockCount);
  l.symbol = "pause";
  l.tone = defaultTone;
  return l;
}

Lines block(const WidgetSnapshot::Running& running, const Words& words) {
  // A block without an end counts as ending now: its time reads as the current one, no seconds are
  // left and the progress is 0.
  const Date end = running.end.value_or(words.now);
  Lines l;
  l.state = WidgetContent::State::now;
  l.kicker = Widgets::now();
  l.smallTitle = l.title = joined(running.names, " · ");
  l.smallDetail = Widgets::until(words.time(end));
  // An open unlock replaces the time left in the long detail; the small detail still gives the end
  // of the block itself.
  if (running.unlock) {
    l.detail = Widgets::openUntil(running.unlock->name, words.time(running.unlock->end));
  } else {
    const std::string left = withNoBreakSpaces(copy::Format::remaining(secondsLeft(end, words.now)));
    l.detail = Widgets::untilLeft(words.time(end), left);
  }
  l.symbol = running.look ? running.look->symbol : "shield";
  l.tone = running.look ? running.look->color : defaultTone;
  l.progress = remainingFraction(running.start, end, words.now);
  return l;
}

Lines focus(const WidgetSnapshot::Running& running, const Words& words) {
  const Date end = running.end.value_or(words.now);
  // Rounded up so that a started minute counts: 2281 seconds read as 39 minutes, and 0 appears
  // only when no time is left.
  const auto minutesLeft = figures::minutesRoundedUp(secondsLeft(end, words.now));
  std::optional<std::string> lists;
  if (!running.listNames.empty()) lists = joined(running.listNames, copy::Copy::listSeparator());
  Lines l;
  l.state = WidgetContent::State::focus;
  l.kicker = Widgets::focus();
  l.smallTitle = l.title = Widgets::minutesLeft(minutesLeft);
  l.smallDetail = Widgets::ends(words.time(end));
  // The view borrows from `lists`, which therefore has to stay alive until the call is done.
  // Without list names the catalogue gets no value at all, not an empty string.
  l.detail = Widgets::endsAt(words.time(end), lists ? std::optional<std::string_view>(*lists) : std::nullopt);
  l.symbol = "timer";
  l.tone = defaultTone;
  l.progress = remainingFraction(running.start, end, words.now);
  l.showsRing = true;
  return l;
}

// Shares State::now with block() but reads neither start nor end, so it gives no time and no
// progress.
Lines focusFilter(const WidgetSnapshot::Running& running, const Words& words) {
  const std::string quiet = copy::Copy::FocusFilter::quiet(joinedList(running.listNames, words.locale));
  Lines l;
  l.state = WidgetContent::State::now;
  l.kicker = Widgets::now();
  l.smallTitle = l.title = running.name;
  l.smallDetail = quiet;
  l.detail = Widgets::startsMode(quiet, levelWord(running.level));
  l.symbol = "moon";
  l.tone = defaultTone;
  return l;
}

Lines next(const WidgetSnapshot::Upcoming& upcoming, const Words& words) {
  const std::string starts = words.dayTime(upcoming.start);
  Lines l;
  l.state = WidgetContent::State::next;
  l.kicker = Widgets::next();
  l.smallTitle = l.title = upcoming.name;
  l.smallDetail = Widgets::startsMode(starts, levelWord(upcoming.level));
  // Only the start can carry a day. The end is a bare time even when it falls on the next day, as
  // in a span from 22:00 to 7:00.
  l.detail = Widgets::spanMode(starts, words.time(upcoming.end), levelWord(upcoming.level));
  l.symbol = upcoming.look ? upcoming.look->symbol : "moon";
  l.tone = upcoming.look ? upcoming.look->color : defaultTone;
  return l;
}

Lines empty(const std::string& title, const std::string& small, const std::string& detail, std::string_view symbol,
            bool opensMain) {
  Lines l;
  l.state = WidgetContent::State::none;
  l.smallTitle = l.title = title;
  l.smallDetail = small;
  l.detail = detail;
  l.symbol = symbol;
  l.tone = defaultTone;
  l.opensMain = opensMain;
  return l;
}

Lines make(const WidgetSnapshot::State& state, const Words& words) {
  using S = WidgetSnapshot::State;
  return std::visit(
      [&words](const auto& c) -> Lines {
        using Case = std::decay_t<decltype(c)>;
        // The chain ends in a plain else, so a case added to the state without its own branch
        // would compile and read as "no blocks".
        if constexpr (std::is_same_v<Case, S::BlockCase>) return block(c.running, words);
        else if constexpr (std::is_same_v<Case, S::Focus>) return focus(c.running, words);
        else if constexpr (std::is_same_v<Case, S::FocusFilterCase>) return focusFilter(c.running, words);
        else if constexpr (std::is_same_v<Case, S::Next>) return next(c.upcoming, words);
        else if constexpr (std::is_same_v<Case, S::NothingScheduled>)
          return empty(Widgets::nothingScheduled(), Widgets::nothingScheduledSmall(),
                       Widgets::nothingScheduledDetail(), "moon", false);
        else
          return empty(Widgets::noBlocks(), Widgets::noBlocksSmall(), Widgets::noBlocksDetail(), "shield", true);
      },
      state.value());
}

std::vector<WidgetContent::Number> todayNumbers(const WidgetSnapshot::Day& day, std::int64_t minutesBreathed) {
  // A zero shows as a dash; other values are printed as they are.
  const auto shown = [](std::int64_t value) { return value == 0 ? std::string("\u2014") : std::to_string(value); };
  return {{shown(day.breaths), Widgets::breaths()},
          {shown(minutesBreathed), Widgets::minutesBreathed()},
          {shown(day.stayedOff), Widgets::stayedOff()}};
}

// Heights measure stayed-off counts against the week's highest; a negative count (only a damaged
// snapshot has one) stands as 0, so every height lies in 0...1.
std::vector<WidgetContent::Bar> weekBars(const std::vector<WidgetSnapshot::Day>& days, const Calendar& calendar,
                                         const Locale& locale) {
  if (days.empty()) return {};
  const auto symbols = weekdaySymbols(locale, WeekdayWidth::veryShort);
  // Starting at 1 keeps a week of zeros from dividing by 0. With counts 3, 5, 2, 6, 4, 1, 6 the
  // peak is 6 and the first bar gets 0.5.
  std::int64_t peak = 1;
  for (const auto& day : days) peak = std::max(peak, day.stayedOff);
  std::vector<WidgetContent::Bar> bars;
  bars.reserve(days.size());
  for (std::size_t i = 0; i < days.size(); ++i) {
    const auto weekday = calendar.component(Calendar::Component::weekday, days[i].start);
    std::string label;
    if (weekday) label = symbols[static_cast<std::size_t>(((*weekday - 1) % 7 + 7) % 7)];
    const double height = static_cast<double>(std::max<std::int64_t>(days[i].stayedOff, 0)) / static_cast<double>(peak);
    // The flag goes to the last entry by position, not by date, so the order of `days` matters:
    // oldest first, today at the end.
    bars.push_back({std::move(label), height, i + 1 == days.size()});
  }
  return bars;
}

// What the catalogue's sentence puts right after the detail, up to its first space: "." in
// English, "。" in Japanese. Read once per form from the catalogue itself.
std::string stopAfterDetail(bool withKicker) {
  // Control characters stand in for the real words, so that find() can tell where the catalogue
  // put each part.
  constexpr std::string_view kicker = "\x01", title = "\x02", detail = "\x03", today = "\x04";
  const std::string sentence =
      Widgets::sentence(withKicker ? std::optional<std::string_view>(kicker) : std::nullopt, title, detail, today);
  const auto from = sentence.find(detail);
  const auto to = sentence.find(today);
  // A sentence that does not place the detail before today's part gives an empty stop, which
  // sentence() takes as nothing to strip.
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  std::string between = sentence.substr(from + detail.size(), to - from - detail.size());
  // If ". " lies between the two parts, the result is "."; if "。" does, find() meets no space and
  // substr() keeps it whole.
  return between.substr(0, between.find(' '));
}

// The spoken sentence. Some details end in the very full stop the sentence adds after them ("Your
// 3 Blocks are saved."); that stop is then said once, not twice.
std::string sentence(const Lines& lines, std::string_view today) {
  // Both stops stay for the life of the process, so a catalogue that changed language later would
  // still be matched against the first ones.
  static const std::string withKicker = stopAfterDetail(true);
  static const std::string withoutKicker = stopAfterDetail(false);
  const std::string& stop = lines.kicker ? withKicker : withoutKicker;
  std::string_view detail = lines.detail;
  // The size test keeps a detail that consists of nothing but the stop from becoming empty.
  if (!stop.empty() && detail.size() > stop.size() && detail.ends_with(stop)) detail.remove_suffix(stop.size());
  return Widgets::sentence(lines.kicker ? std::optional<std::string_view>(*lines.kicker) : std::nullopt, lines.title,
                           detail, today);
}

}  // namespace VOSSA_FILE
}  // namespace

// GCC 12 at -O1 (the sanitizer build) warns that moving the freshly made `today` link into place
// may read the unused breathe case's storage: the variant's move is inlined without its index being
// known. The link is sound; the warning is silenced for this constructor only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
WidgetContent::WidgetContent(const shared::WidgetMoment& moment, const Locale& locale, const Calendar& calendar)
    : WidgetContent(shared::VossaLink::today()) {
  using namespace VOSSA_FILE;
  // The moment's own date serves as now, not the clock, so times left and day names belong to the
  // moment being shown.
  const Words words{locale, calendar, moment.date};
  Lines lines = moment.isRunning ? make(moment.state, words) : paused(moment.blockCount);

  const shared::WidgetSnapshot::Day& day = moment.today;
  // Clamped once and used for both the number and the spoken sentence, so the two agree.
  const std::int64_t minutesBreathed = clampedMinutes(day.minutesBreathed);
  numbers = todayNumbers(day, minutesBreathed);
  week = weekBars(moment.week, calendar, locale);
  breatheMinutes = clampedMinutes(moment.breathe.minutes);
  const std::string today = day.isEmpty() ? Widgets::todayEmpty()
                                : Widgets::todaySentence(day.breaths, minutesBreathed, day.stayedOff);
  // Has to run before the moves below take the strings out of `lines`. The qualified name is
  // needed because the member `sentence` hides the function here.
  sentence = VOSSA_FILE::sentence(lines, today);

  state = lines.state;
  kicker = std::move(lines.kicker);
  smallTitle = std::move(lines.smallTitle);
  smallDetail = std::move(lines.smallDetail);
  title = std::move(lines.title);
  detail = std::move(lines.detail);
  symbol = std::move(lines.symbol);
  tone = std::move(lines.tone);
  progress = lines.progress;
  showsRing = lines.showsRing;
  // The delegated constructor has already set the today link; only the case without blocks
  // replaces it.
  if (lines.opensMain) link = VossaLink::main();
}

#pragma GCC diagnostic pop

// The link and the texts use the same clamped minutes, so the session asked for is the one named.
// No kicker, numbers or week are set here.
WidgetContent WidgetContent::breathe(const shared::WidgetSnapshot::Breath& preset) {
  using namespace VOSSA_FILE;
  const std::int64_t minutes = clampedMinutes(preset.minutes);
  WidgetContent c(VossaLink::breathe(preset.style, minutes));
  c.state = State::breathe;
  c.smallTitle = c.title = Widgets::breatheNow();
  c.smallDetail = c.detail = Widgets::session(minutes, Widgets::style(preset.style));
  c.symbol = "circle.circle";
  c.tone = defaultTone;
  c.breatheMinutes = minutes;
  c.sentence = Widgets::breatheSentence(minutes);
  return c;
}

}  // namespace vossa::widgets
