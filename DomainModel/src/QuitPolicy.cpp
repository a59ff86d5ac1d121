/*
 * Decides whether quitting is refused, by scanning the plan's sources for ones that are not gentle
 * and still hold at the moment's wall time. RelaunchPolicy asks the same question, so the two
 * agree for the same plan and moment.
 */
#include <DomainModel/QuitPolicy.h>

#include <Foundation/Text.h>


namespace vossa::domain {

bool QuitRefusal::operator==(const QuitRefusal& o) const {
  return text::canonicallyEqual(name, o.name) && blockID == o.blockID && focusID == o.focusID &&
         isUltraHard == o.isUltraHard && until == o.until && isOpenEnded == o.isOpenEnded;
}

// An ultraHardUntil later than the interval's end extends the hold; an earlier one does not
// shorten it.
Date QuitPolicy::holdEnd(const ActiveSource& source) {
  const Date end = source.interval.end();
  if (source.ultraHardUntil && end < *source.ultraHardUntil) return *source.ultraHardUntil;
  return end;
}

QuitDecision QuitPolicy::evaluate(const BlockPlan& plan, const Moment& moment) {
  const ActiveSource* firstHolder = nullptr;
  const ActiveSource* firstNamed = nullptr;
  std::optional<Date> latestNamedEnd;
  for (const ActiveSource& s : plan.sources()) {
    if (s.strictness == Strictness::gentle) continue;
    const Date end = holdEnd(s);
    if (!(end > moment.wall)) continue;
    if (firstHolder == nullptr) firstHolder = &s;
    if (s.kind.isFocusFilter()) continue;
    if (firstNamed == nullptr) firstNamed = &s;
    // The name comes from the first named source but the end from the latest: ends at 10:00 and
    // 12:00 give 12:00.
    if (!latestNamedEnd || *latestNamedEnd < end) latestNamedEnd = end;
  }
  if (firstHolder == nullptr) return QuitDecision::allowed();
  // Only focus filters hold, so the refusal carries no IDs and is open-ended.
  if (firstNamed == nullptr) {
    return QuitDecision::refused(
        QuitRefusal{firstHolder->name, std::nullopt, std::nullopt, false, Date::distantFuture(), true});
  }
  return QuitDecision::refused(QuitRefusal{firstNamed->name, firstNamed->blockID(), firstNamed->focusID(),
                                           firstNamed->strictness == Strictness::ultraHard, *latestNamedEnd, false});
}

bool RelaunchPolicy::shouldRelaunch(const BlockPlan& plan, const Moment& moment) {
  return QuitPolicy::evaluate(plan, moment).isRefused();
}

}  // namespace vossa::domain
