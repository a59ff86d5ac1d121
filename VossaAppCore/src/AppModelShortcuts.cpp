// What App Intents, App Shortcuts and controls ask of the app model. Every operation decides
// first and answers a refusal before it changes anything; the changes themselves go through the
// model's ordinary actions, so the edit rules and the reconcile pass apply as from the interface.
#include <VossaAppCore/AppModel.h>

#include <VossaAppCore/BlockProblemText.h>

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <algorithm>
#include <cstdlib>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

namespace Shortcuts = copy::Copy::Shortcuts;

// The plan's source for the Block, or nullptr when the Block does not run now.
const domain::ActiveSource* blockSource(const domain::BlockPlan& plan, const UUID& id) {
  // This is the first match in the plan's order. The pointer leads into the plan's own list of
  // sources, so it must be used before a new plan replaces that list.
  auto it = std::find_if(plan.sources().begin(), plan.sources().end(),
                         [&](const domain::ActiveSource& s) { return s.blockID() == id; });
  return it == plan.sources().end() ? nullptr : &*it;
}

// The sentence for a refused save of a Block the shortcut turns on or off.
std::string saveRefused(const EditRefusal& refusal, const std::string& name) {
  // Just the first problem is told. Every other refusal, an empty list of problems included, falls
  // through to the sentence about a firm Block.
  if (const auto* problems = refusal.asProblems(); problems != nullptr && !problems->empty()) {
    return problemText(problems->front());
  }
  return Shortcuts::firmBlockOff(name);
}

}  // namespace VOSSA_FILE
}  // namespace

// A stored session is not enough: the plan must also hold a source with its id. A session that is
// still stored after the plan has dropped it therefore counts as not running, here and in the
// operations that ask this first.
std::optional<domain::FocusSession> AppModel::runningFocus() const {
  if (!focus->has_value()) return std::nullopt;
  const UUID id = (*focus)->id;
  const bool planned = std::any_of(plan->sources().begin(), plan->sources().end(),
                                   [&](const domain::ActiveSource& s) { return s.focusID() == id; });
  if (!planned) return std::nullopt;
  return *focus;
}

domain::FocusSession::Duration AppModel::focusDuration(std::int64_t minutes) {
  // Far beyond the longest length every answer is the same; holding the number there keeps the
  // distances small.
  const std::int64_t held = std::clamp<std::int64_t>(minutes, -1000, 1000);
  // The distance has to be strictly smaller to replace the choice, so on a tie the length that
  // comes first in allCases stays. A request for 5000 minutes is measured as 1000.
  std::optional<domain::FocusSession::Duration> nearest;
  std::int64_t nearestDistance = 0;
  for (domain::FocusSession::Duration d : domain::allCases<domain::FocusSession::Duration>()) {
    const std::int64_t distance = std::abs(held - domain::minutes(d));
    if (!nearest || distance < nearestDistance) {
      nearest = d;
      nearestDistance = distance;
    }
  }
  return *nearest;
}

Expected<domain::FocusSession, ShortcutRefusal> AppModel::startFocusFromShortcut(std::int64_t minutes,
                                                                                const std::vector<UUID>& listIDs,
                                                                                domain::Mode mode) {
  executor_.assertMainThread();
  // A running session of either mode refuses the start, so a shortcut can't replace it with
  // another one.
  if (std::optional<domain::FocusSession> running = runningFocus()) {
    const std::string until = copy::Format::time(running->end(), env_.locale(), env_.calendar().timeZone());
    return unexpected(ShortcutRefusal(VOSSA_FILE::Shortcuts::focusAlreadyRunning(until)));
  }

  // Ids without a list are dropped. If none is left, whether none was given or none was known, the
  // lists of focusSetup() are taken instead.
  std::vector<UUID> chosen;
  for (const UUID& id : listIDs) {
    if (list(id)) chosen.push_back(id);
  }
  if (chosen.empty()) chosen = focusSetup().listIDs;

  const domain::FocusSetup setup(focusDuration(minutes), chosen, mode, false, false);
  if (!setup.canStart(listsByID())) return unexpected(ShortcutRefusal(VOSSA_FILE::Shortcuts::nothingToFocusOn()));

  // The id is noted before the start because a session can be stored without running, which the
  // check above lets through. Without it, that old session would pass below for the one just
  // started.
  const std::optional<UUID> before = focus->has_value() ? std::optional<UUID>((*focus)->id) : std::nullopt;
  startFocus(setup);
  // A session that was there before and is still there means nothing started.
  if (!focus->has_value() || (*focus)->id == before) {
    return unexpected(ShortcutRefusal(VOSSA_FILE::Shortcuts::nothingToFocusOn()));
  }
  return **focus;
}

// The answer has three outcomes: false when nothing runs, true when a gentle session was stopped,
// and a refusal for a firm one. The refusal comes before stopGentleFocus, so a refused session is
// left as it was.
Expected<bool, ShortcutRefusal> AppModel::endFocus(ShortcutSurface from) {
  executor_.assertMainThread();
  std::optional<domain::FocusSession> running = runningFocus();
  if (!running) return false;
  // An Ultra Hard session is caught by this test too when its mode is firm; isUltraHard then picks
  // just the wording.
  if (running->mode == domain::Mode::firm) {
    const std::string until = copy::Format::time(running->end(), env_.locale(), env_.calendar().timeZone());
    const std::string& name = copy::Copy::focusName();
    return unexpected(ShortcutRefusal(running->isUltraHard()
                                          ? VOSSA_FILE::Shortcuts::ultraHardRefusal(name, until, from)
                                          : VOSSA_FILE::Shortcuts::firmRefusal(name, until, from)));
  }
  stopGentleFocus();
  return true;
}

std::optional<std::string> AppModel::focusControlOff() {
  executor_.assertMainThread();
  Expected<bool, ShortcutRefusal> ended = endFocus(ShortcutSurface::controlCenter);
  // Nothing to end is a value as well (false), so it gives nullopt just like a session that was
  // stopped. Only a refusal goes on to the toast, and its sentence is also returned.
  if (ended.has_value()) return std::nullopt;
  toast.set(Toast(ended.error().message));
  changed.emit();
  return ended.error().message;
}

Expected<std::string, ShortcutRefusal> AppModel::setBlockFromShortcut(const UUID& id, bool on) {
  executor_.assertMainThread();
  std::optional<domain::Block> stored = block(id);
  if (!stored) return unexpected(ShortcutRefusal(VOSSA_FILE::Shortcuts::noSuchBlock()));
  const std::string name = stored->name;
  // Asking for the state the Block already has is answered with a sentence, not a refusal. This
  // comes before the strictness is looked at, so turning off a Block that is already off is not
  // refused, however strict it is.
  if (stored->isEnabled == on) return VOSSA_FILE::Shortcuts::blockAlready(name, on);

  if (!on) {
    const domain::ActiveSource* source = VOSSA_FILE::blockSource(*plan, id);
    // What the plan runs now decides. The Block's own strictness at the model's present moment
    // counts only when no source of it runs, and the refusals then name no end time.
    const domain::Strictness strictness = source != nullptr ? source->strictness : stored->strictness(*now);
    const Locale locale = env_.locale();
    const TimeZone zone = env_.calendar().timeZone();
    switch (strictness) {
      case domain::Strictness::firm:
        if (source == nullptr) return unexpected(ShortcutRefusal(VOSSA_FILE::Shortcuts::firmBlockOff(name)));
        return unexpected(ShortcutRefusal(VOSSA_FILE::Shortcuts::firmRefusal(
            name, copy::Format::time(source->interval.end(), locale, zone), ShortcutSurface::shortcut)));
      case domain::Strictness::ultraHard: {
        if (source == nullptr) return unexpected(ShortcutRefusal(VOSSA_FILE::Shortcuts::ultraHardBlockOff(name)));
        // An Ultra Hard run can carry its own end, which is named before the end of the source's
        // interval.
        const Date until = source->ultraHardUntil.value_or(source->interval.end());
        return unexpected(ShortcutRefusal(VOSSA_FILE::Shortcuts::ultraHardRefusal(
            name, copy::Format::time(until, locale, zone), ShortcutSurface::shortcut)));
      }
      case domain::Strictness::gentle:
        break;
    }
  }

  // Only the local copy changes here; the model keeps the old Block unless save accepts this one.
  // Turning a Block on skips the strictness check above, but save can refuse it too.
  stored->isEnabled = on;
  if (EditResult saved = save(*stored); !saved) {
    return unexpected(ShortcutRefusal(VOSSA_FILE::saveRefused(saved.error(), name)));
  }
  return on ? VOSSA_FILE::Shortcuts::blockOn(name) : VOSSA_FILE::Shortcuts::blockOff(name);
}

bool AppModel::isBlockRunning(const std::optional<UUID>& id) const {
  // Sources without a Block id don't count, so a Focus session alone gives false. Without an id,
  // any Block's source is enough.
  return std::any_of(plan->sources().begin(), plan->sources().end(), [&](const domain::ActiveSource& s) {
    std::optional<UUID> blockID = s.blockID();
    return blockID.has_value() && (!id || *blockID == *id);
  });
}

std::string AppModel::blockRunningLine(const std::optional<UUID>& id) const {
  if (!id) return isBlockRunning(std::nullopt) ? VOSSA_FILE::Shortcuts::somethingRunning()
                                               : VOSSA_FILE::Shortcuts::nothingRunning();
  std::optional<domain::Block> named = block(*id);
  // The name is empty when the model has no Block with this id; the plan is asked all the same, so
  // the line can still say that it runs.
  const std::string name = named ? named->name : std::string();
  if (const domain::ActiveSource* source = VOSSA_FILE::blockSource(*plan, *id)) {
    return VOSSA_FILE::Shortcuts::running(
        name, copy::Format::time(source->interval.end(), env_.locale(), env_.calendar().timeZone()));
  }
  return VOSSA_FILE::Shortcuts::notRunning(name);
}

std::string AppModel::todaysNumbersLine() const {
  const domain::DayCounts counts = today();
  return VOSSA_FILE::Shortcuts::todaysNumbers(counts.breaths, counts.minutesBreathed(), counts.stayedOff);
}

}  // namespace vossa::appcore
