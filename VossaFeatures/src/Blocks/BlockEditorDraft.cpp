#include <VossaFeatures/Blocks/BlockEditorDraft.h>

#include "ForwardChanges.h"
#include "SourceEndTime.h"

#include <DomainModel/Schedule.h>
#include <Foundation/Text.h>
#include <VossaCopy/Copy.h>

#include <algorithm>
#include <unordered_set>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

using domain::BlockTemplate;

// The name a new Block from the template starts with.
std::string templateName(BlockTemplate t) {
  switch (t) {
    case BlockTemplate::deepWork:
      return copy::Copy::Blocks::deepWork();
    case BlockTemplate::windDown:
      return copy::Copy::Blocks::windDown();
    case BlockTemplate::weekendOff:
      return copy::Copy::Blocks::weekendOff();
    case BlockTemplate::blank:
      break;
  }
  return {};
}

}  // namespace VOSSA_FILE
}  // namespace

BlockEditorDraft::Opening BlockEditorDraft::open(appcore::AppModel& model, const std::optional<UUID>& blockID,
                                                 std::optional<domain::BlockTemplate> blockTemplate) {
  if (blockID) {
    if (std::optional<domain::Block> stored = model.block(*blockID)) {
      // A Block whose turn-off is already pending opens with the choice unticked.
      const bool wants = stored->ultraHard && !stored->ultraHardOff;
      return Opening{stored, *stored, wants};
    }
  }
  const domain::BlockTemplate t = blockTemplate.value_or(domain::BlockTemplate::blank);
  domain::Block made = domain::makeBlock(t, VOSSA_FILE::templateName(t), domain::listIDs(t, *model.lists),
                                         model.now->wall, UUID());
  made.setMode(model.settings->newBlockMode);
  return Opening{std::nullopt, std::move(made), false};
}

BlockEditorDraft::BlockEditorDraft(appcore::AppModel& model, std::optional<UUID> blockID,
                                   std::optional<domain::BlockTemplate> blockTemplate)
    : BlockEditorDraft(model, open(model, blockID, blockTemplate)) {}

BlockEditorDraft::BlockEditorDraft(appcore::AppModel& model, Opening opening)
    : block(std::move(opening.working)),
      wantsUltraHard(opening.wantsUltraHard),
      model_(model),
      original_(std::move(opening.original)) {
  forwardChanges(block, changed, forwards_);
  forwardChanges(wantsUltraHard, changed, forwards_);
  forwardChanges(showsProblems, changed, forwards_);
  forwardChanges(refusal, changed, forwards_);
  forwardChanges(turnOffRefused, changed, forwards_);
}

void BlockEditorDraft::setName(std::string_view name) {
  block.modify([&](domain::Block& b) { b.name = domain::Block::clampName(name); });
}

bool BlockEditorDraft::isAllDay() const { return block->schedule.window.isAllDay(); }

void BlockEditorDraft::setIsAllDay(bool allDay) {
  using domain::Schedule;
  using domain::TimeOfDay;
  block.modify([&](domain::Block& b) {
    b.schedule.window = allDay ? Schedule::Window::allDay() : Schedule::Window::range(TimeOfDay(9, 0), TimeOfDay(17, 0));
  });
}

// startTime() and endTime() read midnight for an all-day window.
domain::TimeOfDay BlockEditorDraft::start() const { return block->schedule.startTime(); }

void BlockEditorDraft::setStart(domain::TimeOfDay start) {
  block.modify([&](domain::Block& b) {
    b.schedule.window = domain::Schedule::Window::range(start, b.schedule.endTime());
  });
}

domain::TimeOfDay BlockEditorDraft::end() const { return block->schedule.endTime(); }

void BlockEditorDraft::setEnd(domain::TimeOfDay end) {
  block.modify([&](domain::Block& b) {
    b.schedule.window = domain::Schedule::Window::range(b.schedule.startTime(), end);
  });
}

void BlockEditorDraft::setMode(domain::Mode mode) {
  block.modify([&](domain::Block& b) { b.setMode(mode); });
  if (mode == domain::Mode::gentle) wantsUltraHard.set(false);
}

int BlockEditorDraft::appCount() const {
  appcore::AppCatalog& catalog = *model_.env().catalog;
  std::unordered_set<domain::AppID> apps;
  for (const UUID& id : block->listIDs) {
    if (std::optional<domain::AppList> list = model_.list(id)) {
      for (const appcore::InstalledApp& app : catalog.installed(*list)) apps.insert(app.id);
    }
  }
  for (const domain::AppRef& ref : block->extraApps) {
    if (catalog.isInstalled(ref.id)) apps.insert(ref.id);
  }
  return static_cast<int>(apps.size());
}

bool BlockEditorDraft::usesReadyMadeList() const {
  return std::any_of(block->listIDs.begin(), block->listIDs.end(), [&](const UUID& id) {
    std::optional<domain::AppList> list = model_.list(id);
    return list && list->readyMade.has_value();
  });
}

std::string BlockEditorDraft::activeUntil() const {
  if (!original_) return {};
  std::optional<domain::ActiveSource> source = model_.runningSource(original_->id, std::nullopt);
  return source ? sourceEndTime(*source, model_.env()) : std::string();
}

bool BlockEditorDraft::turnsUltraHardOffLater() const {
  return original_ && original_->ultraHard && !*wantsUltraHard && block->mode == domain::Mode::firm;
}

std::optional<std::string> BlockEditorDraft::pendingTurnOffPhrase() const {
  if (!original_ || !original_->ultraHardOff) return std::nullopt;
  return model_.relativePhrase(original_->ultraHardOff->effectiveAt);
}

domain::Block BlockEditorDraft::finalBlock() const {
  domain::Block out = *block;
  // Not clamped here: the model clamps the name it stores.
  out.name = text::trimmingWhitespaceAndNewlines(out.name);
  if (out.mode == domain::Mode::gentle) {
    out.ultraHard = false;
    out.ultraHardOff.reset();
  } else if (original_ && original_->ultraHard && !*wantsUltraHard) {
    // Unticking never switches Ultra Hard off in the stored Block: it stays on, with the turn-off
    // already pending if there is one, and save() asks for a turn-off otherwise.
    out.ultraHard = true;
    out.ultraHardOff = original_->ultraHardOff;
  } else {
    // Ticking it again on a Block with a pending turn-off cancels that turn-off.
    out.ultraHard = *wantsUltraHard;
    out.ultraHardOff.reset();
  }
  return out;
}

std::vector<domain::Weakening> BlockEditorDraft::weakenings() const {
  // Judged on the stored Block, not on the edit.
  if (!original_ || !model_.isGuarded(*original_)) return {};
  return domain::EditPolicy::weakenings(*original_, finalBlock(), *model_.now);
}

void BlockEditorDraft::addList(const UUID& listID) {
  if (!model_.list(listID)) return;
  if (std::find(block->listIDs.begin(), block->listIDs.end(), listID) != block->listIDs.end()) return;
  block.modify([&](domain::Block& b) { b.listIDs.push_back(listID); });
}

bool BlockEditorDraft::save() {
  showsProblems.set(true);
  // The editor's own checks leave an earlier refusal as it was.
  const domain::Block toStore = finalBlock();
  if (!toStore.problems(model_.listsByID(), model_.blocks->size(), isNew()).empty()) return false;
  if (!weakenings().empty()) return false;

  if (appcore::EditResult stored = model_.save(toStore); !stored) {
    refusal.set(stored.error());
    return false;
  }
  refusal.set(std::nullopt);

  // A Block that already has a pending turn-off gets no second one.
  if (original_ && original_->ultraHard && !original_->ultraHardOff && !*wantsUltraHard) {
    std::optional<domain::UltraHardPolicy::TurnOff> answer = model_.turnUltraHardOff(original_->id);
    if (answer && answer->isNotWhileActive()) {
      // The Block is stored; the untick is not, and the sheet must say so rather than close.
      turnOffRefused.set(true);
      return false;
    }
  }
  turnOffRefused.set(false);
  return true;
}

}  // namespace vossa::features
