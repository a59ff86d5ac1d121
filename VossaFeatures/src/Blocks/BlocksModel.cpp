/*
 * Holds the logic of the Blocks page without any widgets: the order of rows, the selection, the
 * content of a row, drops of lists and the answer to a delete question. Its methods are const even
 * where they change something, because what they write lives in the model, the router and the
 * window state. The page fetches statuses() once for a redraw and passes the result on to rows()
 * and row(), so sorting and status lines agree. Changes are not reported to the caller as new
 * content; the page redraws on the signals they set off.
 */
#include <VossaFeatures/Blocks/BlocksModel.h>

#include <VossaFeatures/Blocks/BlockDetailView.h>
#include <VossaFeatures/Columns.h>
#include <VossaFeatures/ListDrag.h>
#include <VossaFeatures/Phrasing.h>

#include <DomainModel/Look.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/StatusResolver.h>
#include <VossaCopy/Copy.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <variant>

namespace vossa::features {

namespace Blocks = copy::Copy::Blocks;

bool BlocksModel::isWide(double windowWidth) { return windowWidth >= ReadingColumn::wideWindow; }

double BlocksModel::margin(double windowWidth) { return ReadingColumn::sideMargin(windowWidth); }

std::vector<domain::Block> BlocksModel::rows(const std::map<UUID, domain::BlockStatus>& statuses) const {
  return domain::StatusResolver::sorted(*model_.blocks, statuses);  // AppModel::sortedBlocks, statuses given
}

// A stored selection counts only while the model still has that Block. Failing that, a wide window
// falls back to the first row, so the detail has something to show, and a narrow one has no
// selection.
std::optional<UUID> BlocksModel::effectiveSelection(bool wide, const std::vector<domain::Block>& blocks) const {
  if (const std::optional<UUID>& selected = *router_.selectedBlock; selected && model_.block(*selected)) return selected;
  if (!wide || blocks.empty()) return std::nullopt;
  return blocks.front().id;
}

bool BlocksModel::moveSelection(int offset, bool wide) const {
  const std::vector<domain::Block> blocks = rows();
  if (blocks.empty()) return false;
  const auto count = static_cast<std::ptrdiff_t>(blocks.size());
  // The start lies just outside the list, so that the first step lands on an end. With 3 Blocks
  // and no selection, down gives -1 + 1 = 0, the first, and up gives 3 - 1 = 2, the last.
  std::ptrdiff_t index = offset > 0 ? -1 : count;
  if (const std::optional<UUID> current = effectiveSelection(wide)) {
    const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const domain::Block& b) { return b.id == *current; });
    if (found != blocks.end()) index = std::distance(blocks.begin(), found);
  }
  // At either end the selection stays put and the method still returns true, so the key counts as
  // handled.
  index = std::clamp<std::ptrdiff_t>(index + offset, 0, count - 1);
  router_.selectedBlock.set(blocks[static_cast<std::size_t>(index)].id);
  return true;
}

bool BlocksModel::openSelection(bool wide) const {
  const std::optional<UUID> selection = effectiveSelection(wide);
  if (!selection) return false;
  edit(*selection);
  return true;
}

void BlocksModel::edit(const UUID& block) const { router_.sheet.set(appcore::Router::Sheet::editBlock(block)); }

void BlocksModel::select(const UUID& block) const { router_.selectedBlock.set(block); }

void BlocksModel::setEnabled(const UUID& block, bool on) const {
  std::optional<domain::Block> current = model_.block(block);
  if (!current) return;
  current->isEnabled = on;
  (void)model_.save(*current);  // a refusal is the model's to tell
}

BlocksModel::Statuses BlocksModel::statuses() const { return model_.blockStatuses(); }

std::optional<std::string> BlocksModel::statusLine(const domain::Block& block, const Statuses& statuses) const {
  const auto status = statuses.find(block.id);
  if (status == statuses.end()) return std::nullopt;
  const auto* active = std::get_if<domain::BlockStatus::Active>(&status->second.value());
  if (!active) return std::nullopt;
  const std::optional<domain::ActiveSource> source = BlockActions::source(model_, block.id);
  // The source's ultra-hard end, where there is one, takes precedence over the end in the status.
  const Date end = source && source->ultraHardUntil ? *source->ultraHardUntil : active->until;
  const std::string time = BlockActions::time(model_, end);
  // Unguarded means merely running; a guarded Block reads as ultra-hard if it is also read-only,
  // and as firm if not.
  if (!model_.isGuarded(block)) return Blocks::running(time);
  return model_.isReadOnly(block) ? Blocks::ultraHardUntil(time) : Blocks::firmUntil(time);
}

std::string BlocksModel::dropLine() const {
  // A dragged list that the model no longer has falls through to the wording without a name.
  if (const std::optional<UUID>& dragged = *state_.draggedList)
    if (const auto list = model_.list(*dragged)) return Blocks::dropToAdd(list->name);
  return Blocks::dropToAddList();
}

std::string BlocksModel::sentence(const domain::Block& block) const {
  const Phrasing phrasing(model_);
  return Blocks::rowSentence(block.name, phrasing.spokenStrictness(block.strictness(*model_.now)),
                             phrasing.blockSummary(block), block.isEnabled);
}

// BlockTableRow compares this whole value with the last one to decide whether to redraw, so
// anything the row shows has to be part of it.
BlockRowContent BlocksModel::row(const domain::Block& block, bool isSelected, const Statuses& statuses) const {
  const domain::Strictness strictness = block.strictness(*model_.now);
  return BlockRowContent{std::string(domain::rawValue(block.look.symbol)),
                         design::tone(block.look.color),
                         block.name,
                         Phrasing(model_).blockSummary(block),
                         statusLine(block, statuses),
                         BlockActions::modeName(strictness),
                         block.isEnabled,
                         model_.isGuarded(block),
                         design::RowState{isSelected, *state_.blockDropTarget == std::optional<UUID>(block.id)},
                         dropLine(),
                         sentence(block)};
}

bool BlocksModel::drop(std::string_view text, const UUID& block) const {
  // Several dragged items arrive as one text, one item a line.
  std::vector<UUID> lists;
  while (!text.empty()) {
    // A "\r\n" is cut at both characters, leaving an empty piece between them; pieces that give no
    // id are dropped.
    const std::size_t end = text.find_first_of("\r\n");
    if (auto id = parseListDragPayload(text.substr(0, end))) lists.push_back(*id);
    // The npos case needs its own branch: npos + 1 wraps to 0, and the loop would read the same
    // text forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  for (const UUID& list : lists) (void)model_.add(list, block);  // the model skips or refuses as it must
  state_.draggedList.set(std::nullopt);
  // True means that at least one list was recognised, not that the model added it.
  return !lists.empty();
}

void BlocksModel::dragOver(const UUID& block, bool over) const {
  if (over)
    state_.blockDropTarget.set(block);
  else if (*state_.blockDropTarget == std::optional<UUID>(block))
    state_.blockDropTarget.set(std::nullopt);
}

void BlocksModel::appeared(bool native, bool wide) const {
  // Makes the wide window's fallback explicit by storing the first row, but leaves a selection
  // already stored untouched.
  if (!native || router_.selectedBlock->has_value() || !wide) return;
  const std::vector<domain::Block> blocks = rows();
  router_.selectedBlock.set(blocks.empty() ? std::nullopt : std::optional<UUID>(blocks.front().id));
}

std::optional<Alert> BlocksModel::deleteAlert() const {
  const std::optional<UUID>& deleting = *state_.deletingBlock;
  if (!deleting) return std::nullopt;
  // A Block that has gone in the meantime still gives an alert, with an empty name in its title.
  const auto block = model_.block(*deleting);
  return Alert{Blocks::deleteTitle(block ? block->name : std::string()), Blocks::deleteDetail(), Blocks::delete_(),
               Blocks::cancel()};
}

void BlocksModel::answerDelete(AlertAnswer answer) const {
  // A copy, not a reference, since the calls below can change the state it is read from.
  const std::optional<UUID> deleting = *state_.deletingBlock;
  if (answer == AlertAnswer::confirm && deleting) {
    (void)model_.deleteBlock(*deleting);  // a refusal is the model's to tell
    if (*router_.selectedBlock == deleting) router_.selectedBlock.set(std::nullopt);
  }
  // Cleared on any answer, which ends the question and lets the same Block be asked about again.
  state_.deletingBlock.set(std::nullopt);
}

}  // namespace vossa::features
