#pragma once
// The main window's sidebar, its section toolbar and the ring drawn as its Focus button's icon.
//
// SidebarView is the main window's leading column: the list of the five sections, which moves the
// router between them, and under it the footer. The list (named "Sidebar" for assistive
// technologies) holds one row per section in Router::Section order: the section's name and symbol
// ("sun.horizon", "shield", "list.bullet", "circle.circle", "chart.bar"), the object name
// "sidebar." and the section's name, and as its accessible hint the View menu's key that shows
// the section ("Ctrl+1" to "Ctrl+5"). The selection is the router's section both ways: a row that
// is clicked (or reached with the arrow keys while the list has focus) sets it, a change from
// elsewhere moves the selection, and an empty selection is ignored, so one row always stays
// selected; a click on the empty space below the rows changes nothing. The selected row is filled
// with `Palette.accentText` in both appearances (the desktop's own accent colour is not used),
// every other row's symbol is tinted with it.
// The footer, 12 pt in from the sides and the bottom with 8 pt between its items: the first setup
// problem of HealthIssue::list(health, switchedOff) as a SidebarFooter with its short title and a
// "Fix" button that runs that problem's fix, only while there is a problem; then the phone card
// (PhonePromo.h), always. A change of the model's health or switched-off notice redraws the footer
// in place; nothing is rebuilt. The sidebar fills the height of its column without asking for any.
// The model and the router must outlive it. Main thread only.
//
// SectionToolbar shows exactly one content, chosen by the router's section:
// - today: the Focus button ("Focus now…" beside the ring), which asks the router for the focus
//   sheet; disabled while a focus runs at the model's now (focusRuns);
// - blocks: the icon-only New Block button, which asks for a blank new-Block sheet; disabled at
//   8 Blocks or more;
// - lists: the drawn search field showing the router's list search while native controls are off,
//   then the icon-only New List button, which asks for the new-list sheet; disabled at 20 lists or
//   more;
// - breathe: the style picker (Calm, Reset, Ground), which reads the settings' style and writes a
//   choice through AppModel::update (the model saves only a real change);
// - insights: the range picker (Week, 30 days), bound to the window state's insightsRange.
// Each button's tool tip says why it is disabled, or else what it does; the icon-only buttons are
// named "New Block" and "New List" for assistive technologies, the Focus button by its text alone.
// Off native controls the buttons are drawn as the toolbar's circle and capsule (WindowStandIn.h).
//
// Keys: the main menu's File menu holds Ctrl+N and Shift+Ctrl+N for the same two commands, and Qt
// runs neither of two enabled shortcuts with one sequence in one window. So the buttons carry the
// keys only while no action of their window holds them (the program's main menu adds every keyed
// item to each window); then a key acts only while its button shows and is enabled. Without the
// main menu (tests, the design sheet) the buttons carry them.
//
// The toolbar keeps no state: it reads the model, the router and the state again on every change
// of them (and of the design environment). They must outlive it. Main thread only.

#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/PhonePromo.h>
#include <VossaFeatures/WindowStandIn.h>

#include <DomainModel/Breathing.h>
#include <DomainModel/Insights.h>
#include <Foundation/Signal.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QKeySequence>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QPainter;
class QToolButton;

namespace vossa::features {

// A 13 x 13 ring: a full track in the secondary colour at 45 % opacity, 1.5 pt wide with butt caps,
// and over it an arc in the foreground colour, 1.5 pt wide with round caps, from 12 o'clock
// clockwise over four fifths of the circle. Hidden from assistive technologies.
class FocusRingIcon : public QWidget {
 public:
  static constexpr double side = 13;
  static constexpr double lineWidth = 1.5;
  static constexpr double trackOpacity = 0.45;
  static constexpr double arcFraction = 0.8;

  explicit FocusRingIcon(QWidget* parent = nullptr);

  // Draws the ring in the square of `side` centred in `rect`.
  static void paint(QPainter& painter, const QRectF& rect, const QColor& foreground, const QColor& secondary);
  // The ring as a button's icon: its arc in the environment's primary text colour (the secondary
  // one while disabled), its track in the secondary one.
  static QIcon icon(const design::EnvironmentValues& environment);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class SectionToolbar : public QWidget {
 public:
  // The most Blocks and lists the application keeps.
  static constexpr std::size_t blockLimit = 8;
  static constexpr std::size_t listLimit = 20;

  SectionToolbar(appcore::AppModel& model, appcore::Router& router, MainWindowState& state, QWidget* parent = nullptr);
  ~SectionToolbar() override;
  SectionToolbar(const SectionToolbar&) = delete;
  SectionToolbar& operator=(const SectionToolbar&) = delete;

  // Whether the model's focus session runs at the wall time of its now: started at or before it,
  // and it before the session's end (its early end when that comes first).
  static bool focusRuns(const appcore::AppModel& model);
  // The keys of the New Block and New List buttons (the File menu's for the same commands).
  static QKeySequence newBlockKey();
  static QKeySequence newListKey();

  // The contents; the ones of other sections are hidden.
  QToolButton* focusButton() const { return focusButton_; }
  QToolButton* newBlockButton() const { return newBlockButton_; }
  SearchStandIn* search() const { return search_; }
  QToolButton* newListButton() const { return newListButton_; }
  VossaSegmented<domain::BreathStyle>* stylePicker() const { return stylePicker_; }
  VossaSegmented<domain::InsightsRange>* rangePicker() const { return rangePicker_; }

  // Shows what the model, the router, the state and the environment say now.
  void refresh();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Follows the window the toolbar is in, and gives the buttons their keys unless it holds them.
  void watchWindow();
  void updateKeys(const QAction* leaving = nullptr);
  // The icons and the native palette of the environment now, when it is not the one applied.
  void applyEnvironment();

  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;

  QToolButton* focusButton_;
  QToolButton* newBlockButton_;
  SearchStandIn* search_;
  QToolButton* newListButton_;
  VossaSegmented<domain::BreathStyle>* stylePicker_;
  VossaSegmented<domain::InsightsRange>* rangePicker_;

  std::optional<design::EnvironmentValues> applied_;
  QPointer<QWidget> window_;
  std::vector<Connection> connections_;
};

// One row of the sidebar's list: the section's symbol and name on one line, cut at the end when
// the column is too narrow. Selected: filled with `Palette.accentText` (radius 6), symbol and
// name in `Palette.accentOn`; else the symbol in `Palette.accentText` and the name in
// `Palette.textPrimary`. A list item for assistive technologies, named by the section's name,
// selected while it is, with the hint as its description. Clicking it asks its list to select
// its section; it takes no focus of its own (the list does).
class SidebarRow : public QAbstractButton {
 public:
  static constexpr double height = 28;
  static constexpr double radius = 6;
  static constexpr double padding = 8;  // before the symbol and after the name
  static constexpr double spacing = 8;  // between the symbol and the name

  SidebarRow(appcore::Router::Section section, QWidget* parent = nullptr);

  appcore::Router::Section section() const { return section_; }
  const std::string& symbol() const { return symbol_; }
  QString hint() const { return accessibleDescription(); }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  appcore::Router::Section section_;
  std::string symbol_;
  bool selected_ = false;
};

// The symbol of a section's row, in the sidebar and in the drawn window: "sun.horizon",
// "shield", "list.bullet", "circle.circle", "chart.bar".
const char* sectionSymbol(appcore::Router::Section section);

// The footer of the model's first setup problem (HealthIssue::list of its health and switched-off
// notice): the problem's short title and a "Fix" that runs that problem's fix against the model.
// None while there is no problem. The model must outlive the fix.
std::optional<design::SidebarFooter::Value> setupProblemFooter(appcore::AppModel& model);

class SidebarView : public QWidget {
 public:
  static constexpr double listMargin = 10;  // the rows from the list's sides
  static constexpr double listTop = 8;
  static constexpr double rowSpacing = 2;
  static constexpr double footerPadding = 12;
  static constexpr double footerSpacing = 8;

  SidebarView(appcore::AppModel& model, appcore::Router& router, QWidget* parent = nullptr);

  // The section the list shows selected: always the router's.
  std::optional<appcore::Router::Section> selection() const;
  // Writes the list's selection: a section becomes the router's section; none is ignored.
  void setSelection(std::optional<appcore::Router::Section> section);

  // The list, and its rows in section order.
  QWidget* list() const { return list_; }
  const std::array<SidebarRow*, 5>& rows() const { return rows_; }
  SidebarRow* row(appcore::Router::Section section) const;
  // The setup problem's footer (hidden while there is none), and the phone card.
  design::SidebarFooter* problem() const { return problem_; }
  PhonePromo* phone() const { return phone_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  // The column's own ground, sunken below the section's background in either appearance.
  void paintEvent(QPaintEvent* event) override;

 private:
  // Marks the router's section selected.
  void showSelection();
  // Shows the first setup problem of the model now, or hides the footer's problem.
  void showProblem();

  appcore::AppModel& model_;
  appcore::Router& router_;
  QWidget* list_;
  std::array<SidebarRow*, 5> rows_{};
  design::SidebarFooter* problem_;
  PhonePromo* phone_;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
