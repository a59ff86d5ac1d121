#pragma once
// The page that describes one Block in the Blocks section's detail column, and the steps it shares
// with the Block's context menu.
//
// BlockDetailContent is everything the page says, worked out from the Block and the model in one
// pure step (no widgets): whether it runs now (the plan's first source of the Block), until when
// (the end of the Ultra Hard run that holds it, else of its occurrence), the time left and the
// share of the run still to come, or when it starts next, why it cannot be weakened, what its mode
// means, the lists it blocks and which of the three ending actions applies.
//
// BlockDetailView lays it out as a leading-aligned column, 14 pt apart: the header (the Block's
// 40 pt symbol chip, its name as a heading, the Edit… button), the status card (lit `active` while
// the Block runs), the guard line while it runs, the schedule and mode cards side by side at one
// height, the card of what is blocked (one row per list that still exists, divided by hairlines,
// then the browser coverage sentence) and the links: Start now as Focus, Duplicate (disabled at
// eight Blocks) and, while it runs, End early… (firm) or Emergency? (Ultra Hard with an exit left).
// The caller gives it its width and scrolling. It redraws on every change of the model's clock,
// plan, lists, Blocks, settings and health; the Block it shows is the caller's copy, replaced with
// setBlock. Block and list names are shown as they stand. No element carries an object name.
//
// While the design environment renders native controls, each list row is a drag source: dragging
// it sets the window state's dragged list, then offers the list's payload (ListDrag.h). With the
// drawn controls the rows do not drag.
//
// The model, the router and the state must outlive the page. Main thread only.

#include <VossaFeatures/ListDrag.h>
#include <VossaFeatures/MainWindowView.h>

#include <DomainModel/AppID.h>
#include <DomainModel/Block.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/Strictness.h>
#include <Foundation/Date.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>

#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vossa::design {
class BlockSymbolChip;
class DisabledReason;
class LinkButton;
class ProgressLine;
class RoleText;
class BorderedButton;
}  // namespace vossa::design

namespace vossa::features {

struct BlockDetailContent {
  // The third action of a running Block.
  enum class EndAction { none, endEarly, emergencyExit };

  // One list the Block blocks, as its row shows it.
  struct ListLine {
    UUID id;
    std::string name;
    std::vector<domain::AppID> installedApps;  // the list's apps installed here, in the catalogue's order
    std::string contents;                      // "2 apps · 1 website", ..., "Nothing yet"
    bool operator==(const ListLine&) const = default;
  };

  domain::Strictness strictness = domain::Strictness::gentle;
  // The Block's running source; none while it does not run.
  std::optional<domain::ActiveSource> source;
  // While it runs: the Ultra Hard end when one holds it, else the occurrence's end.
  std::optional<Date> ends;
  // While it runs: the share of the run still to come, 0 to 1 (0 for a run of no length); else 0.
  double progress = 0;
  // "Running now · until 18:00", "Starts tomorrow at 09:00" or the off sentence.
  std::string status;
  // While it runs: "3 h left".
  std::optional<std::string> timeLeft;
  // While it runs: the read-only line (naming `ends`) or the guarded line (naming the occurrence's end).
  std::optional<std::string> guardLine;
  std::string modeTitle;    // "Mode · Firm · Ultra Hard"
  std::string modeSummary;  // what the mode means
  // The pending turn-off of Ultra Hard mode: "Ultra Hard mode off from tomorrow at 09:00".
  std::optional<std::string> ultraHardOff;
  // The Block's lists that still exist, in its order.
  std::vector<ListLine> lists;
  bool canDuplicate = true;
  EndAction endAction = EndAction::none;

  static BlockDetailContent make(const domain::Block& block, appcore::AppModel& model);
};

// The steps the page and the Block's context menu share.
namespace BlockActions {
// The most Blocks the application keeps: no duplicate is offered at this count.
inline constexpr std::size_t blockLimit = 8;
// Hands the Focus sheet the model's remembered length and arrival breath with the Block's lists
// and mode (never Ultra Hard), then opens it.
void startAsFocus(const appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
                  const domain::Block& block);
// Duplicates the Block and selects the copy; a copy the model does not make changes nothing.
void duplicate(appcore::AppModel& model, appcore::Router& router, const UUID& block);
// Whether another Block may be made: fewer than eight exist.
bool canDuplicate(const appcore::AppModel& model);
// The plan's first source of the Block; none while the Block does not run.
std::optional<domain::ActiveSource> source(const appcore::AppModel& model, const UUID& block);
// The clock time of a date in the model's locale and its calendar's zone.
std::string time(const appcore::AppModel& model, Date date);
// The name of a strictness: Gentle, Firm, or Firm · Ultra Hard.
std::string modeName(domain::Strictness strictness);
}  // namespace BlockActions

class BlockDetailView : public QWidget {
 public:
  static constexpr double spacing = 14;
  static constexpr double cardRadius = 16;

  BlockDetailView(appcore::AppModel& model, appcore::Router& router, domain::Block block, MainWindowState& state,
                  QWidget* parent = nullptr);
  ~BlockDetailView() override;
  BlockDetailView(const BlockDetailView&) = delete;
  BlockDetailView& operator=(const BlockDetailView&) = delete;

  const domain::Block& block() const { return block_; }
  // Shows another copy of the Block (or another Block).
  void setBlock(domain::Block block);
  // What the page shows now.
  const BlockDetailContent& content() const { return content_; }

  // The drag's carrier for a caller that carries it itself; the live QDrag by default.
  void setDragOffer(ListDragOffer offer) { offer_ = std::move(offer); }

  // The parts, for the caller and its checks.
  design::BorderedButton* editButton() const { return edit_; }
  design::LinkButton* focusLink() const { return focusLink_; }
  design::LinkButton* duplicateLink() const { return duplicateLink_; }
  design::LinkButton* endEarlyLink() const { return endEarlyLink_; }
  design::LinkButton* emergencyLink() const { return emergencyLink_; }
  design::ProgressLine* progressLine() const { return progress_; }
  QWidget* guardLine() const;
  // The list rows now, in order.
  std::vector<QWidget*> listRows() const;

  // Shows what the model says now.
  void refresh();

 private:
  class ListRowView;
  void rebuildListRows();
  void startDrag(const UUID& list, QWidget* row);

  appcore::AppModel& model_;
  appcore::Router& router_;
  domain::Block block_;
  MainWindowState& state_;
  ListDragOffer offer_;
  bool dragging_ = false;
  BlockDetailContent content_;
  std::optional<std::vector<BlockDetailContent::ListLine>> shownLists_;

  design::BlockSymbolChip* chip_ = nullptr;
  design::RoleText* name_ = nullptr;
  design::BorderedButton* edit_ = nullptr;
  QWidget* runningCard_ = nullptr;
  design::RoleText* runningText_ = nullptr;
  design::RoleText* leftText_ = nullptr;
  design::ProgressLine* progress_ = nullptr;
  QWidget* idleCard_ = nullptr;
  design::RoleText* idleText_ = nullptr;
  QWidget* runningCompanion_ = nullptr;
  design::DisabledReason* guard_ = nullptr;
  std::vector<QWidget*> dayMarks_;
  QWidget* dayRow_ = nullptr;
  design::RoleText* hours_ = nullptr;
  design::RoleText* modeTitle_ = nullptr;
  design::RoleText* modeSummary_ = nullptr;
  design::RoleText* ultraHardOff_ = nullptr;
  QWidget* listsBox_ = nullptr;
  std::vector<QWidget*> rows_;
  design::RoleText* coverage_ = nullptr;
  design::LinkButton* focusLink_ = nullptr;
  design::LinkButton* duplicateLink_ = nullptr;
  design::LinkButton* endEarlyLink_ = nullptr;
  design::LinkButton* emergencyLink_ = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
