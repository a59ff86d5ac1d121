/*
 * Works out what a pause shows for a target and which check-in choices it then offers.
 * PauseContext::make reads the plan once into plain values, and CheckInOptions::make decides from
 * those values alone, together with the completed flag and the remembered window. Only a gentle
 * context can lead to unlock windows.
 */
#include <DomainModel/PauseContext.h>

namespace vossa::domain {

const std::array<BreathLength, 3>& PauseContext::lengths() {
  static const std::array<BreathLength, 3> all{BreathLength::one, BreathLength::three, BreathLength::five};
  return all;
}

PauseContext PauseContext::make(const BlockPlan& plan, const std::optional<UnlockTarget>& target,
                                const std::optional<AppCategory>& category) {
  PauseContext c;
  c.target = target;
  // With no strictness in the plan the context counts as gentle, though a missing source still
  // makes it notBlocked.
  c.strictness = plan.strictness().value_or(Strictness::gentle);

  const ActiveSource* source = plan.source(target, category);
  if (source == nullptr) {
    c.variant = Variant::notBlocked;
    return c;
  }
  switch (c.strictness) {
    case Strictness::gentle: c.variant = Variant::gentle; break;
    case Strictness::firm: c.variant = Variant::firm; break;
    case Strictness::ultraHard: c.variant = Variant::ultraHard; break;
  }
  c.isOpenEnded = source->isOpenEnded();
  c.sourceName = source->name;
  c.blockID = source->blockID();
  c.focusID = source->focusID();
  // An open-ended source leaves until unset, which later gives a firm or ultra-hard context the
  // stay-off choice without an end time.
  if (!c.isOpenEnded) c.until = source->interval.end();
  return c;
}

const CheckInOptions& CheckInOptions::stayOffOnly() {
  static const CheckInOptions options({}, std::nullopt, Footnote::none());
  return options;
}

CheckInOptions CheckInOptions::make(const PauseContext& context, bool completed, UnlockWindow remembered) {
  switch (context.variant) {
    case PauseContext::Variant::gentle:
      // Without a target there is nothing to unlock, so completing changes nothing.
      if (!context.target) return stayOffOnly();
      if (completed) {
        return CheckInOptions({UnlockWindow::five, UnlockWindow::ten, UnlockWindow::fifteen}, remembered,
                              Footnote::none());
      }
      return CheckInOptions({}, std::nullopt, Footnote::needsFullBreath());
    case PauseContext::Variant::firm:
    case PauseContext::Variant::ultraHard:
      if (context.sourceName && context.until) {
        return CheckInOptions({}, std::nullopt, Footnote::endsAt(*context.sourceName, *context.until));
      }
      return stayOffOnly();
    case PauseContext::Variant::notBlocked:
      return stayOffOnly();
  }
  return stayOffOnly();
}

}  // namespace vossa::domain
