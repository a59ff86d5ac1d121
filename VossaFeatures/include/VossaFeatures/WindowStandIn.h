#pragma once
// The drawn pieces of window chrome, shown where native controls are off (the design environment's
// `vossaRendersNativeControls` is false): the drawn search field of the section toolbar, the drawn
// looks of the toolbar's buttons, and the whole drawn main window (WindowStandIn) with its sheet
// card (SheetCardPlacement) and its Block-deletion alert (AlertStandIn).
//
// Everything here is made, used and destroyed on the main thread.

#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MainWindowView.h>

#include <Foundation/Signal.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QAbstractButton;
class QPainter;

namespace vossa::design {
class RoleText;
class SidebarFooter;
}  // namespace vossa::design

namespace vossa::features {

class PhonePromo;
class SectionToolbar;

// The drawn search field: a 220 x 32 capsule filled with `Palette.surface2` and outlined 1 pt
// inside its edge in `Palette.line`, holding, 12 pt in from its ends, the "magnifyingglass" symbol
// at small scale in `Palette.textSecondary` and 8 pt after it the text in `body`: the catalogue's
// "Search" in `Palette.textSecondary` while the text is empty, else the text itself, verbatim, in
// `Palette.textPrimary`, on one line and cut at the end where it is too long. A picture: it takes
// no focus and no input. For assistive technologies it is one element named "Search" whose value
// is the text.
class SearchStandIn : public QWidget {
 public:
  struct Value {
    QString text;  // the search text to show
  };

  static constexpr double width = 220;
  static constexpr double height = 32;
  static constexpr double padding = 12;
  static constexpr double spacing = 8;
  static constexpr const char* symbol = "magnifyingglass";

  // What the field draws, for an environment.
  struct Look {
    QString text;  // as drawn
    bool isPlaceholder = false;
    QRectF symbolRect;  // in the field, whose top left is (0, 0)
    QRectF textRect;

    static Look make(const QString& text, const design::EnvironmentValues& environment);
    QColor textColor(const design::EnvironmentValues& environment) const;
    void paint(QPainter& painter, const design::EnvironmentValues& environment) const;
  };

  explicit SearchStandIn(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }
  Look look() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void describe();

  Value value_;
};

// The drawn look of a toolbar button, put on the button by the toolbar that makes it. While the
// button's environment has native controls on, it leaves the button exactly as it is; while they
// are off, it draws the button itself, keeping its action, tool tip, accessible name, keyboard focus
// and enabled state: its content (the icon tinted in the foreground colour, and the text) in
// `Palette.textPrimary` (`Palette.textSecondary` while disabled) on a shape filled with
// `Palette.surface2` and outlined 1 pt inside its edge in `Palette.line`, with the design's focus
// ring while it has keyboard focus. The look follows the environment when the button is shown,
// moved to another parent, or told of an environment change; a button back in native controls
// gets its own sizes back.
// The look is a child of the button and lives as long as the button does.
class ToolbarStandIn : public QObject {
 public:
  enum class Shape {
    circle,   // 32 x 32, the button's own font
    capsule,  // 32 pt high, its content in `body` medium padded 12 pt left and right
  };

  static constexpr double side = 32;
  static constexpr double capsulePadding = 12;
  static constexpr double iconSpacing = 6;  // between the icon and the text of a capsule

  Shape shape() const { return shape_; }
  // Whether the button is left as it is (native controls are on where it is).
  bool native() const { return !drawn_; }
  // The button's size in the drawn look, for its content now.
  QSize drawnSize() const;

 protected:
  ToolbarStandIn(QAbstractButton* button, Shape shape);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply();
  void paint();
  void showFocusRing();

  QPointer<QAbstractButton> button_;
  Shape shape_;
  bool drawn_ = false;
  QSize ownMinimum_;
  QSize ownMaximum_;
};

// The toolbar's icon buttons: a 32 x 32 circle.
class ToolbarCircleStandIn final : public ToolbarStandIn {
 public:
  explicit ToolbarCircleStandIn(QAbstractButton* button) : ToolbarStandIn(button, Shape::circle) {}
};

// The toolbar's text button: a 32 pt capsule as wide as its content.
class ToolbarCapsuleStandIn final : public ToolbarStandIn {
 public:
  explicit ToolbarCapsuleStandIn(QAbstractButton* button) : ToolbarStandIn(button, Shape::capsule) {}
};


// Where the drawn window puts its sheet card, from the window's height H and the sheet. The planned
// height P is H - 50 limited to 320...820 pt for the Block editors (newBlock, editBlock), to
// 320...720 pt for the list editors (newList, editList), and 360 pt for the other sheets; then at
// most the card's maximum height, the larger of H - 50 and 320 pt. The card's top is 58 pt down,
// just under the title bar, while H - 58 - P is at least 22 pt; otherwise the card is centred on P,
// (H - P) / 2 down, and never above the window's top.
namespace SheetCardPlacement {
struct Plan {
  double plannedHeight;
  double topInset;
  friend bool operator==(const Plan&, const Plan&) = default;
};
// The larger of H - 50 and 320 pt: the most the card's content is given.
double maximumHeight(double windowHeight);
Plan plan(double windowHeight, const appcore::Router::Sheet& sheet);
}  // namespace SheetCardPlacement

// The drawn Block-deletion alert, a picture only (its buttons take no clicks): in a column 8 pt
// apart, centred, padded 16 pt on every side, 260 pt wide: the resting orb (44 pt, no pool) in a
// 56 pt square on a radius-12 `Palette.surface2` plate; "Delete " + the name + "?" in the plain
// system font of 13 pt, bold, `Palette.textPrimary`, on one line; the detail in the system font of
// 11 pt, `Palette.textSecondary`, its lines centred and wrapped to their full height; 4 pt lower,
// Cancel (13 pt medium, `Palette.textPrimary` on `Palette.hoverFill`) and Delete (13 pt semibold,
// white on a fixed red) on two capsules at least 28 pt high that share the row, 8 pt apart. Behind
// it all a radius-20 `Palette.surface1` panel casting a black shadow at 30 % opacity, blurred
// 24 pt, 12 pt down. The name is user text, drawn as it stands (never read as markup). The widget
// is the panel with room for its shadow around it (shadowReach()); it takes no focus, and for
// assistive technologies it is one element named by its title.
class AlertStandIn : public QWidget {
 public:
  static constexpr double width = 260;
  static constexpr double padding = 16;
  static constexpr double spacing = 8;
  static constexpr double iconFrame = 56;
  static constexpr double orbSize = 44;
  static constexpr double iconRadius = 12;
  static constexpr double buttonsTop = 4;  // above the buttons, besides the spacing
  static constexpr double buttonHeight = 28;
  static constexpr double radius = 20;
  static constexpr double centreRaise = 60;  // the panel's centre above the window's

  // What the panel draws, in the panel's coordinates (its top left is (0, 0)).
  struct Look {
    QString title;
    QString detail;
    QString cancel;
    QString confirm;
    QSizeF size;  // 260 wide, as tall as its column
    QRectF icon;
    QRectF titleRect;
    QRectF detailRect;
    QRectF cancelRect;
    QRectF confirmRect;

    static Look make(const QString& name);
    void paint(QPainter& painter, const design::EnvironmentValues& environment) const;
  };

  // The red of the Delete capsule, the same in both appearances.
  static QColor deleteRed();
  // How far the panel's shadow reaches beyond it on each side.
  static QMargins shadowReach();

  explicit AlertStandIn(QString name, QWidget* parent = nullptr);

  const QString& name() const { return name_; }
  Look look() const { return Look::make(name_); }
  // The panel, in the widget's coordinates.
  QRectF panel() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
};

// The whole main window drawn in the design's own look, without native chrome, framed to the
// metrics' W x H and clipped there. Layers, back to front:
//   1. `Palette.bg` over the whole window;
//   2. the section content (SectionContent) with the toast layer (ToastOverlay) over it, at
//      (220, 52), (W - 220) x (H - 52);
//   3. the title bar at (220, 0), (W - 220) x 52: a row centred in it, 12 pt apart, 12 pt in from
//      its leading side and 16 pt from its trailing one, of the sidebar button (a picture: the
//      "sidebar.left" symbol in `Palette.textPrimary` on a 32 pt `Palette.surface2` circle with a
//      1 pt `Palette.line` outline inside its edge), the section's title (sectionTitle) in
//      `title3` and `Palette.textPrimary`, read as a heading, a flexible space, and the section
//      toolbar (SectionToolbar), which draws its own buttons and search field off native controls;
//   4. the sidebar, 220 x H: a card (`Palette.surface1`, radius 18, no lit edge, a `Palette.line`
//      hairline) 8 pt inside the column, holding 10 pt in from its edges a column 1 pt apart of the
//      window buttons (three 12 pt `Palette.line` circles 8 pt apart, 8 pt in, on a 38 pt row), one
//      28 pt row per section (its symbol in `Palette.accentText` in an 18 pt frame and its name in
//      `body` and `Palette.textPrimary`, 8 pt apart and 8 pt in; the router's section on a radius-8
//      `Palette.selectionFill`), a flexible space, the first setup problem's footer
//      (setupProblemFooter, whose Fix runs the fix) with 7 pt below it while there is one, and the
//      phone card (PhonePromo);
//   5. while the router holds a sheet, the sheet card: the sheet's content from the sheet factory
//      at its ideal size (its preferred width, and the height it asks for there, at most
//      SheetCardPlacement::maximumHeight), on a radius-20 `Palette.surface1` card with a resting
//      edge, clipped to its rounded shape (so no shadow shows), centred across the window and
//      SheetCardPlacement's top inset down; another sheet replaces it, none removes it;
//   6. while the state's deletingBlock names a Block of the model, that Block's AlertStandIn, its
//      centre 60 pt above the window's.
// Nothing dims the window under the card or the alert. The window buttons, the sidebar button, the
// section rows, the search field and the alert are pictures: they take no focus, clicks on them
// do nothing, and they carry no identifier, name or hint (the pictures of the window are hidden
// from assistive technologies). The section content, the toolbar's controls, the sheet's content,
// the footer's Fix and the phone card work as they do in the native window.
//
// For the views inside, the window sets the `mainWindowState` entry to its state and
// `mainWindowMetrics` to its metrics.
//
// The window reads the router's section and sheet, the state's deletingBlock, the model's Blocks,
// health and switched-off notice, and its metrics, and redraws on every change of them; it writes
// none of them (the sheet's own controls may). The model, the router and the state must outlive it.
// Main thread only.
class WindowStandIn : public QWidget {
 public:
  static constexpr double sidebarWidth = 220;
  static constexpr double titleBarHeight = 52;
  static constexpr double cardInset = 8;         // the sidebar card inside its column
  static constexpr double cardPadding = 10;      // the sidebar's column inside its card
  static constexpr double sidebarRadius = 18;
  static constexpr double sheetRadius = 20;
  static constexpr double windowButtonsHeight = 38;
  static constexpr double windowButton = 12;
  static constexpr double rowHeight = 28;
  static constexpr double rowRadius = 8;
  static constexpr double symbolFrame = 18;
  static constexpr double footerGap = 7;  // under the setup problem's footer
  static constexpr double sidebarButtonSide = 32;

  WindowStandIn(appcore::AppModel& model, appcore::Router& router, MainWindowState& state, MainWindowMetrics metrics,
                SectionViews sections = SectionViews::standard(), SheetFactory sheets = sheetHost(),
                QWidget* parent = nullptr);
  ~WindowStandIn() override;
  WindowStandIn(const WindowStandIn&) = delete;
  WindowStandIn& operator=(const WindowStandIn&) = delete;

  const MainWindowMetrics& metrics() const { return metrics_; }
  // Frames everything to a new window size.
  void setMetrics(MainWindowMetrics metrics);

  SectionContent* content() const { return content_; }
  ToastOverlay* toasts() const { return toasts_; }
  QWidget* titleBar() const { return titleBar_; }
  design::RoleText* title() const { return title_; }
  SectionToolbar* toolbar() const { return toolbar_; }
  QWidget* sidebar() const { return sidebar_; }
  QWidget* windowButtons() const { return windowButtons_; }
  QWidget* sidebarButton() const { return sidebarButton_; }
  // The section rows, in section order, and the one drawn selected.
  const std::array<QWidget*, 5>& sectionRows() const { return rows_; }
  std::optional<appcore::Router::Section> selectedRow() const;
  // The setup problem's footer (hidden while there is none), and the phone card.
  design::SidebarFooter* problem() const { return problem_; }
  PhonePromo* phone() const { return phone_; }
  // The sheet card and the sheet content in it; null while no sheet shows.
  QWidget* sheetCard() const;
  QWidget* sheetContent() const { return sheetContent_; }
  // The deletion alert; null while none shows.
  AlertStandIn* alert() const { return alert_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  class SheetCard;

  void place();
  void retitle();
  void showSelection();
  void showProblem();
  void followSheet(const std::optional<appcore::Router::Sheet>& sheet);
  void placeCard();
  void followAlert();

  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;
  MainWindowMetrics metrics_;
  SheetFactory sheets_;

  SectionContent* content_ = nullptr;
  ToastOverlay* toasts_ = nullptr;
  QWidget* contentLayer_ = nullptr;
  QWidget* titleBar_ = nullptr;
  design::RoleText* title_ = nullptr;
  SectionToolbar* toolbar_ = nullptr;
  QWidget* sidebarButton_ = nullptr;
  QWidget* sidebar_ = nullptr;
  QWidget* windowButtons_ = nullptr;
  std::array<QWidget*, 5> rows_{};
  QWidget* problemHolder_ = nullptr;
  design::SidebarFooter* problem_ = nullptr;
  PhonePromo* phone_ = nullptr;
  SheetCard* card_ = nullptr;
  QWidget* sheetContent_ = nullptr;
  std::optional<appcore::Router::Sheet> shownSheet_;
  AlertStandIn* alert_ = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
