#pragma once
// The Blocks section of the main window: every Block in one table, running ones first, with the
// selected Block's page beside it on a wide window, or an empty state that offers templates.
//
// BlocksView is the page. Without Blocks it shows BlocksEmptyView. Otherwise a ContentScroll (not
// held at its end) holds a row, aligned to the top, inset by BlocksModel::margin of the window's
// width at the sides and the bottom and 8 pt at the top: the table (exactly 460 pt wide on a wide
// window, else the whole width) and, on a wide window only, 24 pt after it, the BlockDetailView of
// the selection in effect, at most 640 pt wide. It redraws once after every action and pass of the
// model (where its Blocks, plan and clock change), on every change of the selection, of the
// dragged list and drop target, and of the window's width (`mainWindowMetrics`), and when shown. The table's rows are kept by Block id: a redraw
// updates them in place and only moves them when the order changes, makes a row only for a new
// Block and drops the row of a Block that is gone. The page keeps no data of its own: the
// selection is the router's, the drag state and the Block waiting for deletion the window state's.
//
// BlocksTable is the table: the rows' card, named "blocks.table", one container element named
// `Copy.Blocks.blocksTable` whose rows stay elements of their own. It takes the keyboard focus
// (on a click, and when the page appears) without drawing a focus ring, and answers Up, Down and
// Return (Enter too) as BlocksModel says; a key it does not handle goes on to its parent.
//
// BlockTableRow is one row: the design's BlockRow with the row's look. A click selects the Block,
// a double click and the Edit button open its editor, the switch turns it on or off through the
// model's current copy. For assistive technologies it is a button (selected while it is the
// selection in effect) read as the row's sentence, whose default action selects and whose action
// `Copy.Blocks.menuEdit` opens the editor. While the design environment renders native controls
// it takes text drops (a list dragged onto it) and has the Block's context menu (BlockMenu); with
// the drawn controls it has neither.
//
// When the page appears (each time it is shown), a task posted to the model's executor gives the
// table the keyboard focus and, with native controls on a wide window with nothing selected,
// selects the first Block. The page asks the confirmation of a deletion through the alert
// presenter while the window state names a Block to delete, with native controls (the drawn
// window draws its own alert); any answer clears the request.
//
// BlocksEmptyView: the resting orb (64 pt, no pool), the title (a heading) and the detail (at most
// 420 pt wide), three template buttons in a flow and the New Block… capsule with its key's text;
// centred, 16 pt apart, 24 pt in from every side. The buttons only set the router's sheet.
//
// Names are shown as plain text. The model, the router and the state must outlive the views.
// Main thread only.

#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/Blocks/BlocksModel.h>
#include <VossaFeatures/MainWindowView.h>

#include <DomainModel/Block.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/Rows.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;

namespace vossa::design {
class CapsuleButton;
}

namespace vossa::features {

class BlockDetailView;
class ContentScroll;

class BlockTableRow : public design::BlockRow {
 public:
  BlockTableRow(const BlocksModel& blocks, appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
                domain::Block block, QWidget* parent = nullptr);

  const domain::Block& block() const { return block_; }
  // Shows the Block (a new copy of it) as the model says now.
  void showBlock(domain::Block block, bool isSelected);
  // The same with the statuses of every Block now, worked out once for the table.
  void showBlock(domain::Block block, bool isSelected, const BlocksModel::Statuses& statuses);
  const BlockRowContent& content() const { return content_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;

 private:
  design::BlockRow::Value rowValue() const;
  void followEnvironment();

  const BlocksModel& blocks_;
  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;
  domain::Block block_;
  BlockRowContent content_;
  bool shown_ = false;
};

class BlocksTable : public design::RowsCard {
 public:
  BlocksTable(const BlocksModel& blocks, std::function<bool()> wide, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const BlocksModel& blocks_;
  std::function<bool()> wide_;
};

class BlocksEmptyView : public QWidget {
 public:
  explicit BlocksEmptyView(appcore::Router& router, QWidget* parent = nullptr);

  // The three template buttons, then New Block….
  std::vector<QAbstractButton*> buttons() const { return buttons_; }

 private:
  appcore::Router& router_;
  std::vector<QAbstractButton*> buttons_;
};

class BlocksView : public QWidget {
 public:
  // `alerts` asks the delete confirmation; none: the live presenter.
  BlocksView(appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
             AlertPresenter* alerts = nullptr, QWidget* parent = nullptr);
  ~BlocksView() override;
  BlocksView(const BlocksView&) = delete;
  BlocksView& operator=(const BlocksView&) = delete;

  const BlocksModel& blocks() const { return blocks_; }
  // The parts now: the empty state or the table with its rows (in order) and the detail.
  BlocksEmptyView* emptyView() const { return empty_; }
  BlocksTable* table() const { return table_; }
  std::vector<BlockTableRow*> rows() const;
  // The detail page while one shows; null otherwise.
  BlockDetailView* detail() const;
  // How many rows the page has made in its life.
  int rowsMade() const { return rowsMade_; }

  // Shows what the model, the router and the state say now.
  void redraw();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool wide() const;
  bool native() const;
  void followDeleting();

  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;
  BlocksModel blocks_;
  std::unique_ptr<AlertPresenter> ownAlerts_;
  AlertPresenter& alerts_;
  bool asking_ = false;  // a delete confirmation is open
  int appearance_ = 0;   // counts the page's appearances; a start task runs only in its own
  int rowsMade_ = 0;

  BlocksEmptyView* empty_ = nullptr;
  ContentScroll* scroll_ = nullptr;
  QHBoxLayout* pageRow_ = nullptr;
  BlocksTable* table_ = nullptr;
  QPointer<BlockDetailView> detail_;
  std::map<UUID, BlockTableRow*> rowsByID_;
  std::vector<Connection> connections_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
