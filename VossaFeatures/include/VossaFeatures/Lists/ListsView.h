#pragma once
// The Lists section of the main window: the user's app lists in a table of two groups (the lists
// made from a ready-made list first, in the catalogue's order, then the user's own in the model's
// order), narrowed by the search text of the toolbar, with the selected list's page beside the
// table on a wide window.
//
// The pure rules come first, so that the page, its keys and its tests share one of each:
// - `visibleLists`: every list for a search that is empty once trimmed of white space and line
//   breaks; else the lists whose name, one of whose apps' names or one of whose websites contains
//   the trimmed text, case and accents aside (categories are not searched); the model's order.
// - `tableOrder`: for each ready-made entry in catalogue order the first visible list made from
//   it, then every visible list of the user's own in the model's order. A second list made from the
//   same entry gets no row.
// - `effectiveSelection`: the router's selection while it names a visible list; else, on a wide
//   window, the first list of the table; else none. The router's value is never changed by it.
// - `moveSelection`: the list an arrow key selects (none: the key is not handled).
// - `listDeleteAlert`: the confirmation of a list's deletion, naming the Blocks that use it.
//
// ListsView is the page: the no-match page (ListsNoMatchView) while no list is visible and the
// search as typed is not empty; else, in a ContentScroll that starts at its top, the table (400 pt
// wide on a wide window, else the whole width) and on a wide window the selected list's page
// (ListDetailView, at most 640 pt wide) 24 pt beside it; inset 32 pt at the sides and the bottom on
// a wide window (24 pt otherwise) and 8 pt at the top. Each group has its upper-cased title as a
// heading and its rows in an accessible container named by the title. The table takes the keyboard
// focus (named "lists.table") and handles Up and Down (moveSelection) and Return (the editor of the
// list in effect); any other key, or one it cannot act on, goes on to its parent.
//
// ListTableRow is one row: up to five icons of the list's installed applications, "+N" beyond
// five, its name and contents line, and while an application is dragged over it the drop line.
// A click selects its list, a double click opens its editor. With the system's own controls it
// also takes application drops (adding each through AppModel::add), starts a list drag (the window
// state's draggedList first, then the payload) and offers the context menu: Edit, a separator and
// Delete list, enabled only while the list may be deleted at the moment the menu opens. With the
// drawn controls it has none of the three.
//
// ListSearchField is the toolbar's search field (only with the system's own controls), bound both
// ways to Router::listSearch. When the page comes on screen, and on every change of
// Router::focusListSearch, it posts a task that, if the request is set, takes the keyboard focus
// and sets the request back to false (a later change makes the earlier task do nothing). The page
// puts the field into the main window's toolbar row (the `toolbarAccessories` entry of
// MainWindowView.h); without one it stands at the top of the page.
//
// Nothing is kept but widgets: every change of the model, the search, the selection, the drop
// state, the window's width or the native-controls flag redraws the page from those, reusing the
// rows by list identifier (a row whose list the search leaves out is hidden, not let go, and a row
// reads the catalogue again only after a change of the model). The model, the router, the window
// state and the alert presenter must outlive the view. Main thread only.

#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/AppDropTarget.h>
#include <VossaFeatures/ListDrag.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MainWindowView.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <Foundation/Locale.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaDesign/Rows.h>

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QVBoxLayout;

namespace vossa::appcore {
class AppModel;
class Router;
}  // namespace vossa::appcore

namespace vossa::design {
class RoleText;
}

namespace vossa::features {

class ContentScroll;
class ListDetailView;
class ListsNoMatchView;

// ---- The rules

// The window is wide from this width on: the table keeps its width and the detail stands beside it.
inline constexpr double listsWideWidth = 1280;
bool isWideWindow(const MainWindowMetrics& metrics);

// The lists the search lets through, in the model's order (pointers into `lists`).
std::vector<const domain::AppList*> visibleLists(const std::vector<domain::AppList>& lists, std::string_view search);

// visibleLists with the search forms of every list's name, app names and domains kept while the
// list is the same: the search of each key then folds only the query, not thousands of texts.
class ListSearchIndex {
 public:
  ListSearchIndex();
  ~ListSearchIndex();
  ListSearchIndex(const ListSearchIndex&) = delete;
  ListSearchIndex& operator=(const ListSearchIndex&) = delete;

  // As visibleLists(lists, search).
  std::vector<const domain::AppList*> visibleLists(const std::vector<domain::AppList>& lists, std::string_view search);

 private:
  struct Entry;
  std::map<UUID, std::unique_ptr<Entry>> entries_;
};
// The visible lists in the table's order.
std::vector<const domain::AppList*> tableOrder(const std::vector<const domain::AppList*>& visible);
std::optional<UUID> effectiveSelection(const std::optional<UUID>& selected,
                                       const std::vector<const domain::AppList*>& visible,
                                       const std::vector<const domain::AppList*>& order, bool wide);
// The list Up (-1) or Down (+1) selects from `current`: the first for Down and the last for Up
// with none, held at either end; none when the table is empty (the key is not handled).
std::optional<UUID> moveSelection(const std::vector<UUID>& order, const std::optional<UUID>& current, int offset);

// "Delete <name>?" over the joined names of the Blocks that use the list (joined in `locale`),
// or over "No Block uses it." when none does.
Alert listDeleteAlert(const domain::AppList& list, const std::vector<domain::Block>& blocks, const Locale& locale);

// What a list's row shows: the first five icons of its installed applications, "+N" for the
// ones beyond, its name and contents line, and its state and drop line from the window's drop.
design::ListRow::Value listRowValue(const domain::AppList& list, appcore::AppModel& model, bool selected,
                                    const AppDropState& drop);
// The same over the list's installed applications as AppCatalog::installed gave them.
design::ListRow::Value listRowValue(const domain::AppList& list, const std::vector<appcore::InstalledApp>& installed,
                                    appcore::AppModel& model, bool selected, const AppDropState& drop);

// ---- The views

class ListsView;

class ListTableRow final : public design::ListRow {
 public:
  ListTableRow(ListsView& page, domain::AppList list, bool selected, QWidget* parent = nullptr);

  // Shows the list again (a new copy, selection or drop state). Nothing is read again while the
  // list, its selection, the window's drop and the page's pass (ListsView::refresh) are as they were.
  void setList(const domain::AppList& list, bool selected);
  const domain::AppList& list() const { return list_; }
  bool isSelected() const { return selected_; }
  // The drop target while the row takes application drops; none with the drawn controls.
  AppDropTarget* dropTarget() const { return dropTarget_; }

  // Fills `menu` with the row's context menu as it is now: Edit, a separator, Delete list.
  void fillMenu(QMenu& menu) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void apply();
  // Installs or removes the drop target as the controls are native or drawn.
  void followControls();
  bool native() const;

  // What the row was last drawn from, beside the list and its selection.
  struct DrawnFrom {
    std::uint64_t pass = 0;
    std::vector<appcore::InstalledApp> installed;  // the catalogue's answer in that pass
    bool dropTarget = false;
    std::optional<std::string> dropName;
  };

  ListsView& page_;
  domain::AppList list_;
  bool selected_;
  DrawnFrom drawn_;
  QPointer<AppDropTarget> dropTarget_;
  std::optional<QPoint> pressedAt_;
};

class ListSearchField final : public QLineEdit {
 public:
  ListSearchField(appcore::Router& router, MainExecutor& executor, QWidget* parent = nullptr);

  // Posts the focus task (see above); the page calls it when it comes on screen.
  void checkFocusRequest();

  static constexpr double width = 220;

 protected:
  bool event(QEvent* event) override;

 private:
  appcore::Router& router_;
  MainExecutor& executor_;
  std::uint64_t generation_ = 0;
  LifetimeToken lifetime_;
  std::vector<Connection> connections_;
};

class ListsView final : public QWidget {
 public:
  static constexpr double tableWidth = 400;
  static constexpr double detailMaximumWidth = 640;
  static constexpr double columnSpacing = 24;
  static constexpr double wideInset = 32;
  static constexpr double narrowInset = 24;
  static constexpr double topInset = 8;
  static constexpr double groupSpacing = 10;
  static constexpr double rowSpacing = 8;
  static constexpr double headingInset = 4;
  static constexpr double headingLetterSpacing = 0.6;

  // Without a presenter of its own the page asks the user through a MessageBoxAlertPresenter.
  ListsView(appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
            AlertPresenter* alerts = nullptr, QWidget* parent = nullptr);
  ~ListsView() override;
  ListsView(const ListsView&) = delete;
  ListsView& operator=(const ListsView&) = delete;

  appcore::AppModel& model() const { return model_; }
  appcore::Router& router() const { return router_; }
  MainWindowState& state() const { return state_; }

  // What the page shows now.
  bool showsNoMatch() const;
  ListsNoMatchView* noMatch() const { return noMatch_; }
  QWidget* table() const;
  // The group headings and the rows' containers (ready-made, then yours); hidden when empty.
  design::RoleText* readyMadeHeading() const { return headings_[0]; }
  design::RoleText* yoursHeading() const { return headings_[1]; }
  QWidget* readyMadeGroup() const { return groups_[0]; }
  QWidget* yoursGroup() const { return groups_[1]; }
  // The rows in table order.
  std::vector<ListTableRow*> rows() const;
  ListTableRow* row(const UUID& list) const;
  // The detail beside the table; null or hidden while none shows.
  ListDetailView* detail() const { return detail_; }
  // The search field; null with the drawn controls.
  ListSearchField* searchField() const { return search_; }

  // The table's order and the selection in effect, as last drawn.
  std::vector<UUID> order() const { return order_; }
  std::optional<UUID> selection() const { return selection_; }

  // Asks the user to confirm the deletion of the list, then deletes it (see the Part's rules).
  void confirmDelete(const UUID& list);
  // How a row's drag is carried away; the live one runs a QDrag.
  void setDragOffer(ListDragOffer offer) { offer_ = std::move(offer); }
  void startDrag(ListTableRow& row);

  // Redraws the page from the model, the router, the state and the environment now, reading the
  // catalogue's answers for the rows again (they may change with any pass of the model).
  void refresh();

 protected:
  bool event(QEvent* event) override;

 private:
  friend class ListTableRow;
  class Table;

  bool native() const;
  void syncSearchField();
  void placeSearchField();
  // Redraws the page as refresh does, but the rows keep the catalogue's answers of the last pass:
  // for a change of the search, the selection or the drop state.
  void draw();
  // Shows the rows of `order` in their groups and hides the other kept rows.
  void placeRows(const std::vector<domain::AppList>& lists, const std::vector<const domain::AppList*>& order);

  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;
  std::unique_ptr<AlertPresenter> ownAlerts_;
  AlertPresenter& alerts_;
  ListDragOffer offer_;

  QVBoxLayout* outer_;
  ListsNoMatchView* noMatch_ = nullptr;
  ContentScroll* scroll_;
  QWidget* page_;
  Table* table_;
  QVBoxLayout* tableColumn_;
  std::array<design::RoleText*, 2> headings_{};
  std::array<QWidget*, 2> groups_{};
  std::array<QVBoxLayout*, 2> groupRows_{};
  ListDetailView* detail_ = nullptr;
  QPointer<ListSearchField> search_;
  // A row for every list that has been in the table and is still in the model, hidden while the
  // search leaves its list out: typing makes no rows and lets none go.
  std::map<UUID, ListTableRow*> rows_;
  std::uint64_t pass_ = 0;
  std::vector<UUID> order_;
  std::optional<UUID> selection_;
  ListSearchIndex searchIndex_;
  bool dragging_ = false;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
