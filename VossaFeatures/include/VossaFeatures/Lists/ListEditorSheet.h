#pragma once
// The sheet in which a person makes a new app list or edits one, and the small picker of
// installed applications it opens from its apps area.
//
// ListEditorSheet edits the working list of the ListEditorDraft it owns and stores nothing
// itself: the draft's save() does. It is a SheetScaffold (scrolling, opened at its end while
// `focusesWebsites`) titled "New List" or "Edit <stored name>" (the stored name, so the title stays
// put while the name field changes), with the ready-made note or the note for one's own lists
// under it, and a column, 16 pt apart, of:
// - the name grid (12 pt between columns, 10 between rows): the name field bound to the working
//   list's name with its problem line once problems show and the trimmed name is empty; the colour
//   swatches and, 8 pt on at least, the symbol pop-up over the list symbols;
// - the apps area, 8 pt apart: its title, the ListAppsCard (with a remove action only while the
//   list is not locked) and the drop zone, at least 44 pt tall: targeted (the sheet's own
//   AppDropState names the working list) it invites the drop by the dragged app's name on an
//   active `selectionFill` card of radius 16; otherwise "Drag apps here…" and the choose button
//   inside a radius-16 outline in `Palette.line`, dashed 4 on 3 off;
// - the websites area, 8 pt apart: its title with the counter ("3 of 40", `callout`, secondary)
//   at the trailing end, the website field with the Add button (disabled while the field holds
//   only spaces and tabs; a newline counts as text), the invalid-website notice, the over-cap
//   line, the websites card (removal only while not locked) and the coverage sentence;
// - the lock's note: "<holder> is Firm until <time>…" while a running source guards the stored
//   list and names a holder; "Your Focus is Firm while it's on…" while only a firm Focus filter
//   holds it, or after the app model refused a save as `listInUse` with no holder to name.
// Footer: Reset to Default (lists made from a ready-made list only, disabled while locked), a
// flexible space, Cancel (Escape; runs `close`) and Make List or Save (Return; the confirm action).
//
// Locked (guardNote present, or the Focus filter alone holds the list): no removal of apps or
// websites and no reset. Adding apps and websites, renaming and restyling stay; the draft's save()
// and the app model decide what is stored. A guard note whose holder name is empty locks all the
// same but shows no sentence.
//
// Confirm: for a stored list, text still in the website field is committed first (a leftover that
// is not a website stops there, as save() would), then UltraHardPolicy::needsSafetyCheck is asked
// about the list as it would be stored; when it asks, the safety check of the first Block that
// uses the list and is Ultra Hard now shows over the sheet (SheetPresentation, 520 pt) and nothing
// is saved yet. Its Cancel keeps the sheet with its edits; its confirm saves without asking again.
// When no Block qualifies any more, the check does not show and the sheet stays open. A save that
// returns true runs `saved` (when given) with the list's id, then `close`; one that fails runs
// neither. A new list never gets the check.
//
// The keyboard starts in the name field (the website field with `focusesWebsites`) once the sheet
// shows and its presenter has put the focus into it.
//
// Only with native controls (the environment's `vossaRendersNativeControls`, read when used): the
// apps area takes application drops (AppDropTarget over the sheet's own AppDropState) and pastes
// (Ctrl+V with file URLs on the clipboard, read one after another by the drop's reader, each app
// added through AppList::add on the current working list), and the choose button opens the
// AppChooser as a popup under itself. With drawn controls none of the three exists.
//
// AppChooser: "Apps on this computer" (`headline`), the filter field, and the catalogue's
// installed applications in its order, without those whose id is in `exclude` (ids compare by
// their lower-cased keys) and, for a filter that is not empty, only names that contain it as typed
// (not trimmed) under text::localizedCaseInsensitiveContains; "No app by that name." shows over an
// empty list. A row is the app's 20 pt icon (appIcon) and name; activating it (click, or Return on
// the current row) runs `choose` once. 12 pt padding, 8 pt apart, 300 x 360 pt.
//
// Names and domains are shown as plain text. Main thread only; the model must outlive the sheet.

#include <VossaFeatures/AppDropState.h>
#include <VossaFeatures/AppDropTarget.h>
#include <VossaFeatures/Lists/ListEditorDraft.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SheetPresentation.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/InstalledApp.h>

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QListView;
class QPushButton;

namespace vossa::appcore {
class AppModel;
}  // namespace vossa::appcore

namespace vossa::design {
class DisabledReason;
class LinkButton;
class NoticeBanner;
class RoleText;
}  // namespace vossa::design

namespace vossa::features {

class ColourSwatches;
class ListAppsCard;
class ListWebsitesCard;
class ProblemLine;
class SheetScaffold;

class AppChooser : public QWidget {
 public:
  static constexpr double chooserWidth = 300;
  static constexpr double chooserHeight = 360;
  static constexpr double padding = 12;
  static constexpr double spacing = 8;
  static constexpr double iconSide = 20;
  static constexpr double rowSpacing = 8;

  using Choose = std::function<void(const appcore::InstalledApp&)>;

  // The applications the chooser lists for `installed` (in the catalogue's order), `exclude` and
  // `filter`.
  static std::vector<appcore::InstalledApp> kept(const std::vector<appcore::InstalledApp>& installed,
                                                 const std::unordered_set<domain::AppID>& exclude,
                                                 const std::string& filter, const Locale& locale);

  AppChooser(appcore::AppModel& model, std::unordered_set<domain::AppID> exclude, Choose choose,
             QWidget* parent = nullptr);
  ~AppChooser() override;

  const std::string& filter() const { return filter_; }
  void setFilter(const std::string& filter);
  // The applications listed now.
  const std::vector<appcore::InstalledApp>& shown() const { return shown_; }
  // Runs `choose` with the listed application at `row`; nothing for a row not listed.
  void pick(int row);

  QLineEdit* filterField() const { return field_; }
  QListView* listView() const { return list_; }
  design::RoleText* emptyText() const { return empty_; }

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Rows;
  class RowPainter;
  void apply();

  appcore::AppModel& model_;
  std::unordered_set<domain::AppID> exclude_;
  Choose choose_;
  std::string filter_;
  std::vector<appcore::InstalledApp> installed_;
  std::vector<appcore::InstalledApp> shown_;
  QLineEdit* field_ = nullptr;
  QListView* list_ = nullptr;
  Rows* rows_ = nullptr;
  design::RoleText* empty_ = nullptr;
};

// The drop zone under the apps card: the invitation and the choose button, or, targeted, the
// invitation to drop. It paints its own outline or card.
class ListDropZone : public QWidget {
 public:
  static constexpr double minimumHeight = 44;
  static constexpr double spacing = 4;
  static constexpr double radius = 16;
  static constexpr double dash = 4;
  static constexpr double gap = 3;

  explicit ListDropZone(QWidget* parent = nullptr);

  // Targeted with the dragged app's name (none yet), or not targeted.
  void setTargeted(bool targeted, const std::optional<std::string>& name);
  bool targeted() const { return targeted_; }
  // The invitation to drag (not targeted) and the invitation to drop (targeted).
  design::RoleText* text() const { return text_; }
  design::RoleText* dropText() const { return dropText_; }
  design::LinkButton* chooseButton() const { return choose_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool targeted_ = false;
  design::RoleText* text_;
  design::RoleText* dropText_;
  design::LinkButton* choose_;
};

class ListEditorSheet : public QWidget {
 public:
  static constexpr double spacing = 16;
  static constexpr double gridColumnSpacing = 12;
  static constexpr double gridRowSpacing = 10;
  static constexpr double fieldSpacing = 4;
  static constexpr double controlSpacing = 8;
  static constexpr double areaSpacing = 8;
  static constexpr double safetyCheckWidth = 520;
  static constexpr int websiteCap = 40;
  static constexpr const char* invalidWebsiteSymbol = "globe";

  using Saved = std::function<void(UUID)>;

  ListEditorSheet(appcore::AppModel& model, std::function<void()> close, std::optional<Saved> saved,
                  std::unique_ptr<ListEditorDraft> draft, bool focusesWebsites, QWidget* parent = nullptr);
  ~ListEditorSheet() override;
  ListEditorSheet(const ListEditorSheet&) = delete;
  ListEditorSheet& operator=(const ListEditorSheet&) = delete;

  ListEditorDraft& draft() const { return *draft_; }
  bool focusesWebsites() const { return focusesWebsites_; }
  AppDropState& drop() { return drop_; }
  bool choosing() const { return chooser_ != nullptr; }
  bool safetyCheck() const { return safetyCheck_ != nullptr; }
  // Whether removals and the reset are locked now.
  bool locked() const;

  // The footer's confirm action (the default button).
  void confirm();
  // The apps card's remove action: every app of the working list named like `app`, ignoring case.
  void removeApp(const domain::AppRef& app);
  // The paste command: the clipboard's file URLs; nothing with drawn controls.
  void paste();
  // The choose button: opens the chooser under it; nothing with drawn controls.
  void choose();

  SheetScaffold* scaffold() const { return scaffold_; }
  VossaTextField* nameField() const { return name_; }
  ProblemLine* nameProblem() const { return nameProblem_; }
  ColourSwatches* swatches() const { return swatches_; }
  VossaPopUp<domain::IdentitySymbol>* symbolPopUp() const { return symbol_; }
  // The apps area (title, card and zone): the drop and paste target.
  QWidget* appsArea() const { return appsArea_; }
  ListAppsCard* appsCard() const { return appsCard_; }
  ListDropZone* dropZone() const { return zone_; }
  design::RoleText* counter() const { return counter_; }
  VossaTextField* websiteField() const { return website_; }
  QPushButton* addButton() const { return add_; }
  design::NoticeBanner* invalidNotice() const { return invalid_; }
  ProblemLine* overCapLine() const { return overCap_; }
  // Null while the list has no website.
  ListWebsitesCard* websitesCard() const { return websitesCard_; }
  design::RoleText* coverage() const { return coverage_; }
  // The lock's note; hidden when there is none to show.
  design::DisabledReason* guardNote() const { return guardNote_; }
  // Null for a list not made from a ready-made list.
  design::LinkButton* resetButton() const { return reset_; }
  // The chooser popup while it shows.
  AppChooser* chooser() const { return chooser_; }
  SheetPresentation* safetyCheckSheet() const { return safetyCheck_; }

  // A size the presenter frames the sheet at; none: the scaffold's own.
  void setFrame(std::optional<QSize> frame);
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return !frame_; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool native() const;
  void refresh();
  void followNative();
  // Saves, then tells `saved` and closes; false when the save failed.
  bool saveAndClose();
  void showSafetyCheck();
  std::optional<domain::Block> safetyCheckSubject() const;
  void rebuildAppsCard(bool locked);
  void rebuildWebsitesCard(bool locked);

  appcore::AppModel& model_;
  std::function<void()> close_;
  std::optional<Saved> saved_;
  std::unique_ptr<ListEditorDraft> draft_;
  bool focusesWebsites_;
  AppDropState drop_;
  std::optional<QSize> frame_;
  bool focusPlaced_ = false;

  SheetScaffold* scaffold_ = nullptr;
  VossaTextField* name_ = nullptr;
  ProblemLine* nameProblem_ = nullptr;
  ColourSwatches* swatches_ = nullptr;
  VossaPopUp<domain::IdentitySymbol>* symbol_ = nullptr;
  QWidget* appsArea_ = nullptr;
  ListAppsCard* appsCard_ = nullptr;
  std::optional<bool> appsCardLocked_;
  ListDropZone* zone_ = nullptr;
  design::RoleText* counter_ = nullptr;
  VossaTextField* website_ = nullptr;
  QPushButton* add_ = nullptr;
  design::NoticeBanner* invalid_ = nullptr;
  ProblemLine* overCap_ = nullptr;
  QWidget* websitesColumn_ = nullptr;
  ListWebsitesCard* websitesCard_ = nullptr;
  std::optional<bool> websitesCardLocked_;
  design::RoleText* coverage_ = nullptr;
  design::DisabledReason* guardNote_ = nullptr;
  design::LinkButton* reset_ = nullptr;
  QPointer<AppDropTarget> dropTarget_;
  QPointer<AppChooser> chooser_;
  QPointer<SheetPresentation> safetyCheck_;
  std::vector<Connection> connections_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
