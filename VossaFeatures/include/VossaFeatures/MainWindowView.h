#pragma once
// The main window's shell: its transient interface state, the view of the selected section, and
// the layer that shows the app model's toast over it.
//
// MainWindowState: what is being dragged or dropped, which Block waits for a delete or turn-off
// confirmation, what the next sheet starts with, and which range the insights show. Nothing of it
// is stored; it lives as long as the main window's root view, which makes it and hands it to the
// sections, the section toolbar, the sheet host and the drawn chrome.
//
// Every observed field tells its observers only about a real change (an equal value is stored
// without a word); `changed` follows every change of any of them. `appDrop` is made with the state
// and never replaced: its own fields change as applications are dragged over the list rows, and
// they are not part of `changed`. Views hold the state by reference. Main thread only.
//
// SectionContent and ToastOverlay fill the detail column, the overlay laid over the content at the
// same place; see each class below.
//
// MainWindowView is the main window's root view: the sidebar and the detail column side by side,
// the toolbar row above them, the window's title, and the sheet the router asks for.

#include <VossaFeatures/AppDropState.h>
#include <VossaFeatures/MainWindowMetrics.h>

#include <DomainModel/FocusSession.h>
#include <DomainModel/Insights.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/EnvironmentEntry.h>

#include <QPointer>
#include <QString>
#include <QWidget>

class QSplitter;

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::features {

// A preset state in which the next sheet opens. Equal when the same case has equal payloads
// (numbers compared as numbers, texts as texts); the three cases without a payload are three
// different values.
class SheetPreview {
 public:
  // The ending sheet's breath, at this position.
  struct BreathAt {
    double position;
    bool operator==(const BreathAt&) const = default;
  };
  // A list editor that takes this website entry in at once, as if typed and confirmed.
  struct WebsiteTyped {
    std::string text;
    bool operator==(const WebsiteTyped&) const = default;
  };
  // The ending sheet at its confirmation step.
  struct Confirm {
    bool operator==(const Confirm&) const = default;
  };
  // The safety check with its box ticked.
  struct Checked {
    bool operator==(const Checked&) const = default;
  };
  // The Block editor with its name field focused.
  struct NameFocused {
    bool operator==(const NameFocused&) const = default;
  };
  using Case = std::variant<BreathAt, WebsiteTyped, Confirm, Checked, NameFocused>;

  explicit SheetPreview(Case c) : case_(std::move(c)) {}

  static SheetPreview breathAt(double position) { return SheetPreview(BreathAt{position}); }
  static SheetPreview websiteTyped(std::string text) { return SheetPreview(WebsiteTyped{std::move(text)}); }
  static SheetPreview confirm() { return SheetPreview(Confirm{}); }
  static SheetPreview checked() { return SheetPreview(Checked{}); }
  static SheetPreview nameFocused() { return SheetPreview(NameFocused{}); }

  const Case& value() const { return case_; }
  template <class C>
  const C* as() const { return std::get_if<C>(&case_); }

  bool operator==(const SheetPreview&) const = default;

 private:
  Case case_;
};

class MainWindowState {
 public:
  // Every optional none, the week's insights, an idle app drop.
  MainWindowState();
  MainWindowState(const MainWindowState&) = delete;
  MainWindowState& operator=(const MainWindowState&) = delete;

  // Observed fields, in declaration order.
  // The app list being dragged, for the Block rows' drop hint.
  Observed<std::optional<UUID>> draggedList;
  // The choices the next Focus sheet or safety check starts with, instead of the model's own.
  Observed<std::optional<domain::FocusSetup>> focusPrefill;
  // A website the next list editor sheet adds to its list.
  Observed<std::optional<std::string>> pendingWebsite;
  // The Block whose delete confirmation shows.
  Observed<std::optional<UUID>> deletingBlock;
  // The Block whose turn-off confirmation shows.
  Observed<std::optional<UUID>> turningOff;
  // The period the Insights section shows.
  Observed<domain::InsightsRange> insightsRange{domain::InsightsRange::week};
  // The Block row a dragged list is over.
  Observed<std::optional<UUID>> blockDropTarget;
  // The hover state of applications dragged over the Lists section's rows; never replaced.
  AppDropState appDrop;
  // A preset state for the next sheet; none in normal use.
  Observed<std::optional<SheetPreview>> sheetPreview;

  // Emitted after any observed field changed.
  Signal<> changed;

 private:
  std::vector<Connection> forwards_;
};

// The main window's state, for every view inside its root view and its sheets; none outside.
inline const design::EnvironmentEntry<MainWindowState*> mainWindowState{"mainWindowState", nullptr};

// The place in the main window's toolbar row, just before the SectionToolbar, where a section puts
// a control of its own while it shows (the Lists section's search field): a widget with a
// horizontal layout, set by the root view for everything inside it; none outside a main window.
inline const design::EnvironmentEntry<QPointer<QWidget>> toolbarAccessories{"toolbarAccessories", {}};

// The name of a main-window section from the text catalogue ("Today", "Blocks", "Lists",
// "Breathe", "Insights" in English): the window's title while the section shows, and the title of
// the drawn window's title bar.
std::string sectionTitle(appcore::Router::Section section);

// How the detail column makes the view of each section: one factory per section. A factory
// returns a new widget without a parent; the section content takes it over. The model, the router
// and the window state outlive every view made from them.
struct SectionViews {
  // The view of Today, Blocks, Lists or Breathe.
  using Make = std::function<QWidget*(appcore::AppModel&, appcore::Router&, MainWindowState&)>;
  // The view of Insights over a range.
  using MakeInsights = std::function<QWidget*(appcore::AppModel&, domain::InsightsRange)>;

  Make today;
  Make blocks;
  Make lists;
  Make breathe;
  MakeInsights insights;

  // What the main window shows: each section's own view (BlocksView, ListsView, BreatheSectionView,
  // InsightsView), and the Today cards in place of the Today view.
  static SectionViews standard();
};

// The detail column's content: the view of the router's section, and nothing else. The view is
// made when its section is selected and let go when another one is (it is hidden at once and
// deleted when control returns to the event loop, so a view may select another section from its
// own button without being deleted under its feet). Insights is made again, with the new range,
// whenever the window state's insightsRange changes while it shows; other sections ignore the
// range. The model, the router and the state must outlive it. Main thread only.
class SectionContent : public QWidget {
 public:
  SectionContent(appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
                 SectionViews views = SectionViews::standard(), QWidget* parent = nullptr);

  // The section whose view shows, and that view.
  appcore::Router::Section section() const { return section_; }
  QWidget* view() const { return view_; }

 private:
  void show(appcore::Router::Section section);

  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;
  SectionViews views_;
  appcore::Router::Section section_;
  QPointer<QWidget> view_;
  std::vector<Connection> connections_;
};

// The layer that shows the app model's toast over the section content. Lay it over the content at
// the same place: it is transparent to the pointer everywhere but where a toast is drawn, and
// draws nothing while the model holds no toast.
//
// A toast shows as the design Toast with the message, centred, its top 8 pt below the layer's top.
// Each new toast identifier is a new toast widget that arrives while the one before leaves; a
// message changed under the same identifier changes the shown text in place. Arriving and leaving
// use the toast transition for the environment's reduce-motion setting (a fade that also moves
// from 8 pt above, or only the fade), along the fade curve over ToastTiming::fade, on the motion
// executor (Tween.h). A toast the model already holds when the layer is made shows at once.
//
// Timing, on the model's executor: each toast identifier, when first shown, gets ToastTiming::visible
// (3 s); when that time is up the layer clears the model's toast, but only while the model still
// holds that identifier. A new identifier, or the model clearing its toast, ends the old wait,
// which then clears nothing. Destroying the layer while a toast it times shows clears that toast
// at once. (The executor's timers stop while the machine sleeps, so a toast may last longer across
// a sleep.)
//
// The model must outlive the layer. Main thread only.
class ToastOverlay : public QWidget {
 public:
  // Between the layer's top and the toast's top.
  static constexpr double topPadding = 8;

  explicit ToastOverlay(appcore::AppModel& model, QWidget* parent = nullptr);
  ~ToastOverlay() override;

  // One toast on screen: the one arriving or shown last, any leaving before it.
  struct Shown {
    UUID id;
    QString message;
    double opacity;  // 0 to 1
    double offsetY;  // points from its place; negative is up
    bool leaving;
  };
  std::vector<Shown> shown() const;

 protected:
  bool event(QEvent* event) override;

 private:
  struct Slot;

  void follow(const std::optional<appcore::Toast>& toast);
  // Starts (or, with none, ends) the wait of the toast shown now.
  void time(std::optional<UUID> id);
  // Clears the model's toast while it is still `id`.
  void clearIfStill(UUID id);
  void arrive(const appcore::Toast& toast, bool animated);
  void leave(Slot& slot);
  void step(Slot& slot, double progress);
  void place();

  appcore::AppModel& model_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::optional<UUID> timing_;
  TimerHandle timer_;
  Connection toastChanged_;
};

class SectionToolbar;
class SheetPresentation;
class SidebarView;
class WindowStandIn;

// How the root makes the content of a sheet: a new widget without a parent for `sheet`, with the
// window's model, router, state and the metrics measured when it is made. The sheet is presented
// at the content's preferred width and the height it asks for at that width. Any sheet, also one
// naming a Block or list that no longer exists, gets an answer.
using SheetFactory = std::function<QWidget*(const appcore::Router::Sheet& sheet, appcore::AppModel&,
                                            appcore::Router&, MainWindowState&, MainWindowMetrics)>;

// The main window's sheets: a SheetHost (SheetHost.h) for every sheet value.
SheetFactory sheetHost();

// The root view of the main window, made once per window and kept for the run.
//
// It makes one MainWindowState and keeps it for its life, and sets for everything inside it (and
// inside its sheets) the `mainWindowState` entry and `mainWindowMetrics`: its own size, updated on
// every resize (readers hear only of a real change, a height alone included).
//
// Layout: a splitter with the SidebarView (the window's full height, 180 to 280 pt wide, 220 at
// first; a resize of the window goes to the detail column) and the detail column, on one
// `Palette.bg` background from its top down: the toolbar row, with the section's own controls
// (toolbarAccessories) and the SectionToolbar at its trailing end, then the SectionContent with the
// ToastOverlay laid over it.
//
// The window the view is in is titled with sectionTitle(router.section), changed in the same call
// as the section (the toolbar follows it in that call too).
//
// Sheets: while router.sheet holds a sheet, its content from the sheet factory is presented modal
// to the window through SheetPresentation; a different sheet replaces the one shown, a change of
// the section keeps it. However it is dismissed (Escape, its own close, the window manager, or the
// router cleared by anyone), router.sheet becomes none and then state.focusPrefill none, once.
//
// Off native controls (the design environment's `vossaRendersNativeControls` false, which only a
// host of the window's views sets) the root shows only the drawn window, WindowStandIn, made with
// its own model, router and state, the same section views and sheet factory, and its measured size:
// no splitter, no toolbar row, no sheet of its own (the drawn window shows the router's sheet as a
// card). A change of the value replaces one branch by the other at once, keeping the state, the
// router's section and its sheet; the branch left goes with everything in it (so a toast that its
// layer timed is cleared).
//
// The model and the router must outlive it. Main thread only.
class MainWindowView : public QWidget {
 public:
  static constexpr int minimumWidth = 820;
  static constexpr int minimumHeight = 560;
  static constexpr int sidebarMinimum = 180;
  static constexpr int sidebarIdeal = 220;
  static constexpr int sidebarMaximum = 280;

  MainWindowView(appcore::AppModel& model, appcore::Router& router, SectionViews sections = SectionViews::standard(),
                 SheetFactory sheets = sheetHost(), QWidget* parent = nullptr);
  ~MainWindowView() override;
  MainWindowView(const MainWindowView&) = delete;
  MainWindowView& operator=(const MainWindowView&) = delete;

  appcore::Router& router() const { return router_; }
  MainWindowState& state() { return state_; }

  // The window title the view gives its window now.
  QString title() const;

  // The drawn window while native controls are off; else null, and the parts below null in turn
  // while they are off.
  WindowStandIn* standIn() const { return standIn_; }

  QWidget* toolbarRow() const { return toolbarRow_; }
  // The section's own controls in the toolbar row (toolbarAccessories).
  QWidget* accessories() const { return accessories_; }
  SectionToolbar* toolbar() const { return toolbar_; }
  QSplitter* splitter() const { return splitter_; }
  SidebarView* sidebar() const { return sidebar_; }
  SectionContent* content() const { return content_; }
  ToastOverlay* toasts() const { return toasts_; }
  // The sheet that shows; null while none does.
  SheetPresentation* sheet() const;

 protected:
  bool event(QEvent* event) override;
  // Tab and Shift+Tab go round the window in reading order: the sidebar, the section, then the
  // toolbar row, whatever was made last (a section's view is made at each section change and
  // would otherwise come after the toolbar).
  bool focusNextPrevChild(bool next) override;

 private:
  // Shows the branch of the environment's native-controls value, unless it shows already.
  void followNative();
  void buildSplit();
  void retitle();
  void followSheet(const std::optional<appcore::Router::Sheet>& sheet);
  void sheetDismissed();
  void measure();

  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState state_;
  SectionViews sections_;
  SheetFactory sheets_;
  std::optional<bool> native_;

  QWidget* toolbarRow_ = nullptr;
  QWidget* accessories_ = nullptr;
  SectionToolbar* toolbar_ = nullptr;
  QSplitter* splitter_ = nullptr;
  SidebarView* sidebar_ = nullptr;
  SectionContent* content_ = nullptr;
  ToastOverlay* toasts_ = nullptr;
  WindowStandIn* standIn_ = nullptr;

  QPointer<SheetPresentation> sheet_;
  std::optional<appcore::Router::Sheet> shownSheet_;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
