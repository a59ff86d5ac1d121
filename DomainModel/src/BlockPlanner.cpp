#include <DomainModel/BlockPlanner.h>
#include <DomainModel/UltraHardRuns.h>

#include "ContentResolution.h"
#include "OccurrenceLookup.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vossa::domain::BlockPlanner {

namespace {
namespace VOSSA_FILE {

// An interval from start to end; a start after the end becomes the end. Every rule keeps both
// finite or infinite, never NaN; should one be NaN all the same, the interval collapses onto the
// other date (or onto `fallback`) instead of failing.
DateInterval spanning(Date start, Date end, Date fallback) {
  const bool startOK = !std::isnan(start.timeIntervalSinceReferenceDate());
  const bool endOK = !std::isnan(end.timeIntervalSinceReferenceDate());
  if (!startOK && !endOK) return DateInterval(fallback, fallback);
  if (!startOK) return DateInterval(end, end);
  if (!endOK) return DateInterval(start, start);
  return DateInterval(std::min(start, end), end);
}

class Planning {
 public:
  Planning(const BlockInput& input, const Moment& moment, const Calendar& calendar)
      : in_(input), m_(moment), occurrences_(calendar) {}

  BlockPlan run() {
    std::vector<UltraHardRun> runs = UltraHardRuns::update(in_, m_, occurrences_);
    for (const auto& b : in_.blocks) addBlock(b, runs);
    addFocus(runs);
    addFocusFilter();

    std::stable_sort(sources_.begin(), sources_.end(), [](const ActiveSource& a, const ActiveSource& b) {
      if (a.strictness != b.strictness) return a.strictness > b.strictness;
      if (a.kind.isFocusFilter() != b.kind.isFocusFilter()) return b.kind.isFocusFilter();
      return a.interval.end() > b.interval.end();
    });

    std::vector<UnlockGrant> unlocks;
    for (const auto& grant : in_.grants)
      if (grant.isActive(m_.wall) && !startedAfter(grant.start)) unlocks.push_back(grant);

    std::optional<Date> capAt;
    std::optional<double> endsIn;
    if (!holding_.empty()) {
      TrustedInstant earliestStretch = holding_.front().stretchStart;
      double firstEnd = holding_.front().remaining(m_.trusted);
      for (const auto& r : holding_) {
        earliestStretch = std::min(earliestStretch, r.stretchStart);
        firstEnd = std::min(firstEnd, r.remaining(m_.trusted));
      }
      capAt = m_.wall + (earliestStretch + UltraHardRuns::maximumStretch - m_.trusted);
      endsIn = firstEnd;
    }

    return BlockPlan(std::move(sources_), std::move(unlocks), std::move(runs), in_.alwaysOpen, capAt, endsIn);
  }

 private:
  void addBlock(const Block& b, const std::vector<UltraHardRun>& runs) {
    if (!b.isEnabled) return;
    const auto occurrence = occurrences_.containing(b.schedule, m_.wall);

    if (b.isUltraHard(m_)) {
      // The active run of a non-ended occurrence that ends last on the trusted clock (the first of
      // equal ends).
      const UltraHardRun* best = nullptr;
      for (const auto& r : runs) {
        const auto* source = r.source.asBlock();
        if (!source || source->id != b.id || !r.isActive(m_.trusted)) continue;
        if (in_.isEnded(b.id, source->occurrenceStart)) continue;
        if (!best || r.trustedEnd() > best->trustedEnd()) best = &r;
      }
      if (best) {
        SourceContent content = contentOf(b.extraSelection(), b.extraWebsites, b.listIDs);
        if (content.isEmpty()) return;  // blocks nothing, held or not
        std::optional<DateInterval> own;
        if (occurrence && occurrenceStartsMatch(occurrence->start(), best->source.occurrenceStart())) own = occurrence;
        addUltraHard(*best, ActiveSource::Kind::block(b.id), b.name, std::move(content), own);
        return;
      }
    }

    if (!occurrence || in_.isEnded(b.id, occurrence->start())) return;
    SourceContent content = contentOf(b.extraSelection(), b.extraWebsites, b.listIDs);
    if (content.isEmpty()) return;
    // A Block that is Ultra Hard but held by no active run counts as firm.
    const Strictness strictness = b.strictness(m_) == Strictness::gentle ? Strictness::gentle : Strictness::firm;
    sources_.emplace_back(ActiveSource::Kind::block(b.id), b.name, *occurrence, strictness, std::move(content),
                          occurrence->start(), std::nullopt);
  }

  void addFocus(const std::vector<UltraHardRun>& runs) {
    if (!in_.focus) return;
    const FocusSession& f = *in_.focus;
    SourceContent content = contentOf({}, {}, f.listIDs);
    if (content.isEmpty()) return;

    if (f.isUltraHard() && !f.endedEarlyAt) {
      // The session's run is found by the exact start, without tolerance.
      const RunSource wanted = RunSource::focus(f.id, f.startedAt);
      for (const auto& r : runs) {
        if (r.source != wanted || !r.isActive(m_.trusted)) continue;
        std::optional<DateInterval> own;
        if (f.isActive(m_.wall)) own = f.interval();
        addUltraHard(r, ActiveSource::Kind::focus(f.id), in_.focusName, std::move(content), own);
        return;
      }
    }

    if (!f.isActive(m_.wall)) return;
    const Strictness strictness = f.mode == Mode::firm ? Strictness::firm : Strictness::gentle;
    sources_.emplace_back(ActiveSource::Kind::focus(f.id), in_.focusName, f.interval(), strictness, std::move(content),
                          f.startedAt, std::nullopt);
  }

  void addFocusFilter() {
    if (!in_.focusFilter || !in_.focusFilter->isOn()) return;
    const FocusFilter& g = *in_.focusFilter;
    SourceContent content = contentOf({}, {}, g.listIDs);
    if (content.isEmpty()) return;
    const DateInterval interval = g.interval(m_.wall);  // pulled back to now when it starts later
    sources_.emplace_back(ActiveSource::Kind::focusFilter(), in_.focusFilterName, interval, g.strictness(),
                          std::move(content), interval.start(), std::nullopt);
  }

  // The Ultra Hard source held by run r: it lasts at least until the run ends on the trusted clock
  // (translated to the wall clock through the moment), and to the end of its own span when later.
  void addUltraHard(const UltraHardRun& r, ActiveSource::Kind kind, const std::string& name, SourceContent content,
                    const std::optional<DateInterval>& own) {
    const Date runEnd = r.endsAt(m_);
    const Date end = own && own->end() >= runEnd ? own->end() : runEnd;
    const Date start = own ? own->start() : r.startsAt(m_);
    sources_.emplace_back(kind, name, spanning(start, end, m_.wall), Strictness::ultraHard, std::move(content),
                          r.source.occurrenceStart(), runEnd);
    holding_.push_back(r);
  }

  // What Block::content, FocusSession::content and FocusFilter::content give, as the own items and
  // the lists named: each list is copied once per pass (its apps are shared, not copied) and every
  // source naming it refers to that copy.
  SourceContent contentOf(AppSelection extras, const std::vector<std::string>& extraWebsites,
                          const std::vector<UUID>& listIDs) {
    contentresolution_detail::SeenWebsites seen;
    BlockContent own = contentresolution_detail::ownContent(std::move(extras), extraWebsites, seen);
    std::vector<std::shared_ptr<const AppList>> lists;
    for (const auto& id : listIDs) {
      const AppList* list = in_.list(id);
      if (!list) continue;
      auto [at, isNew] = resolvedLists_.try_emplace(list);
      if (isNew) at->second = std::make_shared<const AppList>(*list);
      // Naming a list again adds nothing.
      if (std::find(lists.begin(), lists.end(), at->second) == lists.end()) lists.push_back(at->second);
    }
    return SourceContent(std::move(own), std::move(lists));
  }

  // Whether a firm or Ultra Hard source began strictly after the date (gentle ones never count).
  bool startedAfter(Date date) const {
    return std::any_of(sources_.begin(), sources_.end(), [&](const ActiveSource& s) {
      return s.strictness != Strictness::gentle && s.interval.start() > date;
    });
  }

  const BlockInput& in_;
  const Moment m_;
  occurrencelookup_detail::OccurrenceLookup occurrences_;  // shared with the run bookkeeping
  std::vector<ActiveSource> sources_;
  std::vector<UltraHardRun> holding_;
  std::unordered_map<const AppList*, std::shared_ptr<const AppList>> resolvedLists_;  // by the input's list
};

}  // namespace VOSSA_FILE
}  // namespace

BlockPlan plan(const BlockInput& input, const Moment& moment, const Calendar& calendar) {
  return VOSSA_FILE::Planning(input, moment, calendar).run();
}

std::optional<Date> nextWallChange(const BlockInput& input, Date date, const Calendar& calendar) {
  occurrencelookup_detail::OccurrenceLookup occurrences(calendar);
  std::optional<Date> earliest;
  auto consider = [&](Date candidate) {
    if (candidate > date && (!earliest || candidate < *earliest)) earliest = candidate;
  };
  for (const auto& b : input.blocks) {
    if (!b.isEnabled) continue;
    if (auto o = occurrences.containing(b.schedule, date)) consider(o->end());
    if (auto next = occurrences.nextAfter(b.schedule, date)) consider(next->start());
    if (b.ultraHardOff) consider(b.ultraHardOff->effectiveAt);
  }
  for (const auto& grant : input.grants)
    if (grant.isActive(date)) consider(grant.end());
  if (input.focus && input.focus->isActive(date)) consider(input.focus->end());
  return earliest;
}

}  // namespace vossa::domain::BlockPlanner
