#pragma once
// What the Blocks section shows and does, worked out from the app model, the router and the main
// window's state without any widget: the section's views (BlocksView.h) draw these values and call
// these steps, and the tests check them directly.
//
// Nothing is kept: every read looks at the model, the router and the state as they are now, so a
// change of the model's Blocks, plan, statuses or clock, of the selection, of the drag state or of
// the window's width gives new answers on the next read.
//
// - The wide flag: a window at least ReadingColumn::wideWindow (1280 pt) wide. The page's side and
//   bottom margins are ReadingColumn::sideMargin of the width (32 on a wide window, else 24).
// - effectiveSelection: the router's selected Block when the model still has it; else, on a wide
//   window, the first Block of the table; else none. The router itself is not changed by it.
// - The rows: the model's sorted Blocks (running ones first, each group in the stored order).
// - The keys: Up and Down move the selection one row and stop at either end (nothing selected:
//   Down takes the first row, Up the last), handled whenever there is a row; Return opens the
//   editor of the selection in effect, handled only when there is one.
// - A row's look: its status line (only while the Block runs: "Firm until" the end for a guarded
//   Block, "Ultra Hard until" it for a read-only one, else "Running · until" it; the end is the
//   running source's Ultra Hard end when it has one, else the running status's end), its mode
//   name, its drop line (naming the dragged list while one is known), its spoken sentence.
// - A drop: the lines of the dropped text that are exactly a list payload (ListDrag.h) add their
//   lists to the row's Block, in order, through the model (which skips a list the Block has or
//   that no longer exists, and may refuse the save); the dragged list is cleared after every
//   drop. Dropped text comes from any program: nothing but an exact payload does anything.
// - The delete confirmation: asked while the state names a Block to delete; any answer clears
//   that request, and Delete asks the model to delete the Block and clears a selection naming it.
//
// The model, the router and the state must outlive the BlocksModel. Main thread only.

#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/MainWindowView.h>

#include <DomainModel/Block.h>
#include <DomainModel/StatusResolver.h>
#include <DomainModel/Strictness.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Rows.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::features {

// What one row of the table shows, before it becomes the design's BlockRow value.
struct BlockRowContent {
  std::string symbol;  // the look's symbol name
  design::IdentityTone tone;
  std::string name;
  std::string schedule;  // Phrasing::blockSummary
  std::optional<std::string> status;
  std::string mode;  // Gentle, Firm or Firm · Ultra Hard
  bool isOn;
  bool switchUnavailable;  // the model guards the Block
  design::RowState state;
  std::string dropLine;
  std::string sentence;  // what a screen reader says of the row

  friend bool operator==(const BlockRowContent&, const BlockRowContent&) = default;
};

class BlocksModel {
 public:
  // The table's width on a wide window, the detail's greatest width, the gap between them, and the
  // page's top inset.
  static constexpr double tableWidth = 460;
  static constexpr double detailMaxWidth = 640;
  static constexpr double spacing = 24;
  static constexpr double topInset = 8;

  BlocksModel(appcore::AppModel& model, appcore::Router& router, MainWindowState& state)
      : model_(model), router_(router), state_(state) {}

  static bool isWide(double windowWidth);
  // The side and bottom margin of the page on a window this wide.
  static double margin(double windowWidth);

  // The Blocks of the table, in its order.
  std::vector<domain::Block> rows() const { return rows(statuses()); }
  std::vector<domain::Block> rows(const std::map<UUID, domain::BlockStatus>& statuses) const;
  std::optional<UUID> effectiveSelection(bool wide) const { return effectiveSelection(wide, rows()); }
  // The same over the table's Blocks worked out already.
  std::optional<UUID> effectiveSelection(bool wide, const std::vector<domain::Block>& rows) const;

  // Up (-1) or Down (+1); whether the key was handled.
  bool moveSelection(int offset, bool wide) const;
  // Return; whether the key was handled.
  bool openSelection(bool wide) const;
  // The row's Edit button, double click and accessible edit action.
  void edit(const UUID& block) const;
  // A click on the row, and its accessible default action.
  void select(const UUID& block) const;
  // The row's switch: the model's copy of the Block, turned on or off, saved; nothing for a Block
  // the model no longer has.
  void setEnabled(const UUID& block, bool on) const;

  // Every Block's status now (AppModel::blockStatuses): worked out once for a whole table.
  using Statuses = std::map<UUID, domain::BlockStatus>;
  Statuses statuses() const;
  // The row of `block`, selected or not, with the statuses of now.
  BlockRowContent row(const domain::Block& block, bool isSelected) const { return row(block, isSelected, statuses()); }
  BlockRowContent row(const domain::Block& block, bool isSelected, const Statuses& statuses) const;
  std::optional<std::string> statusLine(const domain::Block& block, const Statuses& statuses) const;
  std::string dropLine() const;
  std::string sentence(const domain::Block& block) const;

  // A drop of `text` on the row of `block`; whether it was accepted (some line named a list).
  bool drop(std::string_view text, const UUID& block) const;
  // A list drag came over the row of `block` (`over`), or left it.
  void dragOver(const UUID& block, bool over) const;

  // When the page shows: with native controls, on a wide window and with nothing selected, the
  // first row becomes the selection.
  void appeared(bool native, bool wide) const;

  // The confirmation asked for now; none while no deletion waits.
  std::optional<Alert> deleteAlert() const;
  // The answer to it.
  void answerDelete(AlertAnswer answer) const;

 private:
  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;
};

}  // namespace vossa::features
