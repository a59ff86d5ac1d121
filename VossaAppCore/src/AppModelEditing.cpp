// The edits of Blocks, app lists and settings. The edit rules of firm and Ultra Hard Blocks are the
// domain's (EditPolicy, UltraHardPolicy); this file only applies them to the model's data: memory
// first, then the store, then the reconcile pass.
#include <VossaAppCore/AppModel.h>

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <algorithm>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

// Replaces the element with the record's id in place, or appends the record.
template <class T>
void replaceOrAppend(std::vector<T>& all, const T& record) {
  auto it = std::find_if(all.begin(), all.end(), [&](const T& r) { return r.id == record.id; });
  if (it == all.end()) {
    all.push_back(record);
  } else {
    *it = record;
  }
}

}  // namespace VOSSA_FILE
}  // namespace

// All checks come before the first change, so a refused edit leaves memory, store and plan as they
// were. An id not yet known adds the Block, and the edit rules for stored Blocks do not apply to
// it.
EditResult AppModel::save(const domain::Block& edited) {
  executor_.assertMainThread();
  const std::optional<domain::Block> stored = block(edited.id);
  // Taken once, so that every check and the time in the toast use the same calendar.
  const Calendar calendar = env_.calendar();

  std::vector<domain::BlockProblem> problems = edited.problems(listsByID(), blocks->size(), !stored.has_value());
  if (!problems.empty()) return unexpected(EditRefusal::problems(std::move(problems)));
  if (stored) {
    if (domain::EditPolicy::isReadOnly(*stored, *now, calendar, *endedOccurrences, *runs)) {
      return unexpected(EditRefusal::readOnly());
    }
    // A guarded Block can still be edited: the save is refused only when the comparison with the
    // stored Block finds at least one weakening.
    if (domain::EditPolicy::isGuarded(*stored, *now, calendar, *endedOccurrences, *runs)) {
      std::vector<domain::Weakening> weakenings =
          domain::EditPolicy::weakenings(*stored, edited, *now, calendar, *endedOccurrences);
      if (!weakenings.empty()) return unexpected(EditRefusal::weakens(std::move(weakenings)));
    }
  }

  domain::Block saved = edited;
  saved.name = domain::Block::clampName(edited.name);
  blocks.value_.modify([&](std::vector<domain::Block>& all) { VOSSA_FILE::replaceOrAppend(all, saved); });
  env_.store->save(saved);
  // Has to run before the toast, which takes the end time from the plan.
  refresh();

  if (stored) {
    // The end of the occurrence the new plan runs for this Block, when it runs now.
    std::optional<std::string> until;
    // The first source of this Block decides; if the plan has none, `until` stays empty and the
    // toast is made without an end time.
    for (const domain::ActiveSource& source : plan->sources()) {
      if (source.blockID() == saved.id) {
        until = copy::Format::time(source.interval.end(), env_.locale(), calendar.timeZone());
        break;
      }
    }
    toast.set(Toast(copy::Copy::Toasts::blockUpdated(saved.name, until)));
    changed.emit();
  }
  return {};
}

EditResult AppModel::setEnabled(const UUID& id, bool enabled) {
  executor_.assertMainThread();
  std::optional<domain::Block> edited = block(id);
  // An unknown id counts as success with nothing done, here and in the other edits that return an
  // EditResult by id.
  if (!edited) return {};
  edited->isEnabled = enabled;
  // Going through save() means that switching a Block off is held to the same rules as any other
  // edit.
  return save(*edited);
}

EditResult AppModel::deleteBlock(const UUID& id) {
  executor_.assertMainThread();
  std::optional<domain::Block> stored = block(id);
  if (!stored) return {};
  // Deleting has no edited version to compare, so a guarded Block is refused outright, with an
  // empty list of weakenings.
  if (isGuarded(*stored)) return unexpected(EditRefusal::weakens({}));
  blocks.value_.modify([&](std::vector<domain::Block>& all) {
    std::erase_if(all, [&](const domain::Block& b) { return b.id == id; });
  });
  env_.store->deleteBlock(id);
  refresh();
  return {};
}

std::optional<domain::Block> AppModel::duplicate(const UUID& id) {
  executor_.assertMainThread();
  std::optional<domain::Block> source = block(id);
  // The copy bypasses save(), so the limit on the number of Blocks is checked here; at
  // maximumCount nothing is copied.
  if (!source || blocks->size() >= domain::Block::maximumCount) return std::nullopt;
  domain::Block copy = *source;
  copy.id = UUID();
  // "Work" becomes "Work 2", and a copy of that "Work 2 2"; clamping comes after the suffix, so
  // the result still respects the name limit.
  copy.name = domain::Block::clampName(source->name + " 2");
  copy.createdAt = now->wall;
  // Starts switched off, since the checks in save() were not run for it; enabling it through
  // setEnabled runs them.
  copy.isEnabled = false;
  // A pending turn-off belongs to the original and is not carried over.
  copy.ultraHardOff.reset();
  blocks.value_.modify([&](std::vector<domain::Block>& all) { all.push_back(copy); });
  env_.store->save(copy);
  refresh();
  return copy;
}

bool AppModel::isGuarded(const domain::Block& b) const {
  return domain::EditPolicy::isGuarded(b, *now, env_.calendar(), *endedOccurrences, *runs);
}

bool AppModel::isReadOnly(const domain::Block& b) const {
  return domain::EditPolicy::isReadOnly(b, *now, env_.calendar(), *endedOccurrences, *runs);
}

std::optional<domain::UltraHardPolicy::TurnOff> AppModel::turnUltraHardOff(const UUID& id) {
  executor_.assertMainThread();
  std::optional<domain::Block> stored = block(id);
  if (!stored) return std::nullopt;
  domain::UltraHardPolicy::TurnOff answer =
      domain::UltraHardPolicy::turnOff(*stored, *now, env_.calendar(), *runs, *endedOccurrences);
  // Only a scheduled answer changes the Block; the others go back to the caller with nothing
  // stored. `pending` points into `answer`, which must therefore outlive its use.
  if (const domain::PendingTurnOff* pending = answer.asScheduled()) {
    // No edit rule applies: the turn-off takes effect only a day later.
    stored->ultraHardOff = *pending;
    blocks.value_.modify([&](std::vector<domain::Block>& all) { VOSSA_FILE::replaceOrAppend(all, *stored); });
    env_.store->save(*stored);
    refresh();
  }
  return answer;
}

EditResult AppModel::turnUltraHardOn(const UUID& id) {
  executor_.assertMainThread();
  std::optional<domain::Block> edited = block(id);
  if (!edited) return {};
  edited->mode = domain::Mode::firm;
  edited->ultraHard = true;
  // Drops a turn-off still waiting, which would otherwise stay on a Block just set to Ultra Hard
  // again.
  edited->ultraHardOff.reset();
  return save(*edited);
}

EditResult AppModel::save(const domain::AppList& edited) {
  executor_.assertMainThread();
  // Only an edit that takes items away is checked, so a list in use can still grow. An unknown id
  // skips the check and is added as a new list.
  if (std::optional<domain::AppList> stored = list(edited.id); stored && stored->losesItems(edited)) {
    if (domain::EditPolicy::listIsGuarded(*stored, *blocks, *focus, *now, env_.calendar(), *runs, *focusFilter)) {
      return unexpected(EditRefusal::listInUse());
    }
  }
  lists.value_.modify([&](std::vector<domain::AppList>& all) { VOSSA_FILE::replaceOrAppend(all, edited); });
  env_.store->save(edited);
  refresh();
  return {};
}

EditResult AppModel::deleteList(const UUID& id) {
  executor_.assertMainThread();
  std::optional<domain::AppList> stored = list(id);
  if (!stored) return {};
  if (!domain::EditPolicy::listCanBeDeleted(*stored, *blocks, *focus, *now, env_.calendar(), *runs, *focusFilter)) {
    return unexpected(EditRefusal::listInUse());
  }
  lists.value_.modify([&](std::vector<domain::AppList>& all) {
    std::erase_if(all, [&](const domain::AppList& l) { return l.id == id; });
  });
  env_.store->deleteList(id);

  // The Blocks that named the list lose it, even when that leaves one with nothing to block.
  std::vector<domain::Block> changedBlocks;
  if (!domain::EditPolicy::blocks(id, *blocks).empty()) {
    blocks.value_.modify([&](std::vector<domain::Block>& all) {
      for (domain::Block& b : all) {
        // The copy is taken after the id is erased, so the store later receives the Block without
        // the list. Blocks that never named it are not written.
        if (std::erase(b.listIDs, id) > 0) changedBlocks.push_back(b);
      }
    });
  }
  for (const domain::Block& b : changedBlocks) env_.store->save(b);
  // One pass after both the list and the Blocks are updated, so it never meets a Block that still
  // names the deleted list.
  refresh();
  return {};
}

domain::AppList AppModel::readyMadeList(domain::ReadyMadeListID id) {
  executor_.assertMainThread();
  for (const domain::AppList& l : *lists) {
    // Matched by its ready-made id rather than its name, so asking again returns the existing list
    // with the user's changes instead of making a second one.
    if (l.readyMade == id) return l;
  }
  // No pass: a list blocks nothing until a Block or a focus names it.
  domain::AppList made = domain::AppList::makeReadyMade(id, displayName(id), now->wall, UUID());
  lists.value_.modify([&](std::vector<domain::AppList>& all) { all.push_back(made); });
  env_.store->save(made);
  changed.emit();
  return made;
}

void AppModel::update(const std::function<void(MacSettings&)>& change) {
  executor_.assertMainThread();
  // The change works on a copy that is compared with the current settings, so a call that alters
  // nothing writes nothing and signals nothing.
  MacSettings next = *settings;
  change(next);
  if (next == *settings) return;
  settings.value_.set(next);
  env_.store->set(MacSettings::key(), next);
  // No pass: the shell and later passes read the settings.
  if (onRefresh) onRefresh();
  changed.emit();
}

}  // namespace vossa::appcore
