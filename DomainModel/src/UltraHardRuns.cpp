#include <DomainModel/UltraHardRuns.h>

#include "OccurrenceLookup.h"

#include <algorithm>
#include <optional>

namespace vossa::domain::UltraHardRuns {

namespace {
namespace VOSSA_FILE {

// Whether the named lists that exist hold nothing at all: what Block::content and
// FocusSession::content give is empty exactly then (given no extras), without building it.
bool listsHoldNothing(const std::vector<UUID>& listIDs, const BlockInput& input) {
  for (const auto& id : listIDs) {
    const AppList* list = input.list(id);
    if (list && !list->isEmpty()) return false;
  }
  return true;
}

bool blockContentIsEmpty(const Block& b, const BlockInput& input) {
  return b.extraApps.empty() && b.extraWebsites.empty() && listsHoldNothing(b.listIDs, input);
}

// The Ultra Hard flag counts only together with firm mode.
bool isFirmUltraHard(const Block& b) { return b.mode == Mode::firm && b.ultraHard; }

struct Candidate {
  RunSource source;
  DateInterval occurrence;
};

class Bookkeeping {
 public:
  Bookkeeping(const BlockInput& input, const Moment& moment, occurrencelookup_detail::OccurrenceLookup& occurrences)
      : in_(input), W_(moment.wall), T_(moment.trusted), occurrences_(occurrences) {}

  std::vector<UltraHardRun> run() {
    prune();
    std::vector<Candidate> candidates = collect();
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.occurrence.start() < b.occurrence.start();
    });
    for (const auto& c : candidates) bringUpToDate(c);
    return std::move(kept_);
  }

 private:
  // Keeps runs active now or ended at most keepAfterEnd ago. Without a previous look the trusted
  // clock has started afresh: stored runs then lie on an older time base, where an old run would
  // look not yet begun (so the occurrence it holds would drop to firm) and wake at an unrelated
  // time, so all of them go and running occurrences get fresh runs credited from the wall clock.
  void prune() {
    if (!in_.lastLook) return;
    for (const auto& r : in_.runs)
      if (r.isActive(T_) || T_ - r.trustedEnd() <= keepAfterEnd) kept_.push_back(r);
  }

  std::vector<Candidate> collect() const {
    std::vector<Candidate> out;
    for (const auto& b : in_.blocks) {
      if (!b.isEnabled || !isFirmUltraHard(b)) continue;
      if (b.ultraHardOff && !(b.ultraHardOff->trustedEffectiveAt > T_)) continue;
      auto o = occurrences_.containing(b.schedule, W_);
      if (!o || in_.isEnded(b.id, o->start())) continue;
      if (blockContentIsEmpty(b, in_)) continue;
      out.push_back({RunSource::block(b.id, o->start()), *o});
    }
    if (const auto& f = in_.focus) {
      if (f->mode == Mode::firm && f->ultraHard && !f->endedEarlyAt && f->startedAt <= W_ && W_ < f->end() &&
          !listsHoldNothing(f->listIDs, in_))
        out.push_back({RunSource::focus(f->id, f->startedAt), f->interval()});
    }
    return out;
  }

  void bringUpToDate(const Candidate& c) {
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const UltraHardRun& r) { return r.source == c.source; });
    if (found == kept_.end()) {
      kept_.push_back(makeRun(c));
      return;
    }
    if (found->isActive(T_)) return;
    // Its end projected onto the wall clock: at or after the occurrence's start (within the margin)
    // the run served this occurrence, or has not begun yet.
    Date projectedEnd = W_ + (found->trustedEnd() - T_);
    if (projectedEnd >= c.occurrence.start() - adjacencyMargin) return;
    // The wall clock was set back into an occurrence whose run already ended.
    // The new run is made while the old one is still in the list (it may continue its stretch).
    *found = makeRun(c);
  }

  UltraHardRun makeRun(const Candidate& c) const {
    const Date start = c.occurrence.start();
    const double served = std::max(0.0, W_ - start);
    double credit = served;
    if (!in_.clockSteady && in_.lastLook) credit = std::min(served, std::max(0.0, T_ - *in_.lastLook));
    const TrustedInstant trustedStart = T_ - credit;

    const double before = backToBackBefore(start);
    TrustedInstant stretchStart = trustedStart - before;
    for (const auto& r : kept_)
      if (r.trustedStart <= trustedStart && r.trustedEnd() >= trustedStart - adjacencyMargin)
        stretchStart = std::min(stretchStart, r.stretchStart);

    const double length = std::max(0.0, std::min(c.occurrence.duration(), stretchStart - trustedStart + maximumStretch));
    return UltraHardRun(c.source, trustedStart, length, stretchStart, W_ - credit);
  }

  // Seconds of back-to-back Ultra Hard time on the wall clock that end where an occurrence starting
  // at `start` begins, looking back at most walkBackLimit occurrences or a full stretch.
  double backToBackBefore(Date start) const {
    Date cursor = start;
    for (int step = 0; step < walkBackLimit; ++step) {
      if (start - cursor >= maximumStretch) break;
      auto earlier = earliestUltraHardStart(cursor - 1.0);
      if (!earlier || !(*earlier < cursor)) break;
      cursor = *earlier;
    }
    return start - cursor;
  }

  // The earliest start of an Ultra Hard occurrence or focus session running at the wall date d. The
  // date lies in the past, so a pending turn-off is judged by its wall date; content is not looked at.
  std::optional<Date> earliestUltraHardStart(Date d) const {
    std::optional<Date> earliest;
    auto take = [&](Date s) {
      if (!earliest || s < *earliest) earliest = s;
    };
    for (const auto& b : in_.blocks) {
      if (!b.isEnabled || !isFirmUltraHard(b)) continue;
      if (b.ultraHardOff && !(b.ultraHardOff->effectiveAt > d)) continue;
      auto o = occurrences_.containing(b.schedule, d);
      if (o && !in_.isEnded(b.id, o->start())) take(o->start());
    }
    if (const auto& f = in_.focus) {
      // A session ended early is covered by its end, which is then the early end.
      if (f->mode == Mode::firm && f->ultraHard && f->startedAt <= d && d < f->end()) take(f->startedAt);
    }
    return earliest;
  }

  const BlockInput& in_;
  const Date W_;
  const TrustedInstant T_;
  occurrencelookup_detail::OccurrenceLookup& occurrences_;
  std::vector<UltraHardRun> kept_;
};

}  // namespace VOSSA_FILE
}  // namespace

std::vector<UltraHardRun> update(const BlockInput& input, const Moment& moment, const Calendar& calendar) {
  occurrencelookup_detail::OccurrenceLookup occurrences(calendar);
  return VOSSA_FILE::Bookkeeping(input, moment, occurrences).run();
}

std::vector<UltraHardRun> update(const BlockInput& input, const Moment& moment,
                                 occurrencelookup_detail::OccurrenceLookup& occurrences) {
  return VOSSA_FILE::Bookkeeping(input, moment, occurrences).run();
}

}  // namespace vossa::domain::UltraHardRuns
