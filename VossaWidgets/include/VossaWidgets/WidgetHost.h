#pragma once
// The widget host on the Linux desktop: each placement is a small frameless window pinned to the
// desktop (below other windows, on every workspace, out of the taskbar and pager), moved by
// dragging, its place written back to the placements file. The status and breathe widgets show
// the entries of the timeline provider, each from its date on, and ask again at the reload date;
// the controls window shows both controls side by side with their value providers' values.
//
// A click (shorter than the drag distance) opens the widget's link, or performs the intent of the
// breathe label or of the control under the pointer through the intents' route; Enter and Space
// do the same for the focused window (in the controls window for the control ringed, which Left
// and Right move). A right-click opens the menu that adds a widget, removes
// this one, or picks its look (Mono and Clear need a compositing manager: without one they are
// greyed out, and a stored one shows as Automatic).
//
// Every timeline or value request writes one log line: the kind (and size), the number of
// entries and the reload date, or the controls' values.
//
// Threading and lifetime: main thread only; the executor, the calendar source and what the route
// and the opener use must outlive the host.

#include <VossaWidgets/ControlConfiguration.h>
#include <VossaWidgets/VossaProvider.h>
#include <VossaWidgets/WidgetPlacements.h>

#include <SharedState/ControlIntents.h>

#include <Foundation/CalendarSource.h>
#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMenu;

namespace vossa::widgets {

class WidgetHost;

// The window of one placement.
class HostWindow : public QWidget {
 public:
  HostWindow(WidgetHost& host, Placement placement);
  ~HostWindow() override;

  const Placement& placement() const { return placement_; }
  // The look actually drawn: a tinted one only with a compositing manager.
  HostLook effectiveLook() const;
  // The timeline shown (status and breathe), or the controls' contents (controls).
  const VossaTimeline& timeline() const { return timeline_; }
  const std::vector<ControlContent>& controlValues() const { return controlValues_; }

  // Reads the timeline (or the controls' values) again and shows the entry for now.
  void reload();
  // Shows the entry for now at once, without asking again.
  void showNow();
  // The menu of a right-click (made anew each time; the caller owns it).
  QMenu* makeMenu();
  // What a click at `point` (in the window) does.
  void tap(QPoint point);
  void setLook(HostLook look);

  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  friend class WidgetHost;
  void build(const VossaEntry* entry);
  void arm();
  void applyShape();
  void describe(const QString& name);
  // Rings the control that Enter and Space act on while the controls window has the focus.
  void markFocus();

  WidgetHost& host_;
  Placement placement_;
  VossaTimeline timeline_;
  std::vector<ControlContent> controlValues_;
  QWidget* content_ = nullptr;
  QString url_;
  TimerHandle nextEntry_;
  TimerHandle reloadTimer_;
  std::optional<QPoint> pressedAt_;  // global position of the left button's press
  QPoint windowAtPress_;
  bool dragging_ = false;
  int valueRequest_ = 0;
  std::size_t focusedControl_ = 0;  // the control Enter and Space act on; Left and Right move it
  LifetimeToken alive_;
};

struct WidgetHostOptions {
  std::string placementsPath = placements::defaultPath();
  std::string snapshotPath = shared::WidgetSnapshot::file().path();
  // Whether a compositing manager runs: translucent rounded windows and the tinted looks.
  bool compositing = false;
  // Where new windows go and places are clamped into: the primary screen's work area first.
  std::function<std::vector<QRect>()> workAreas;
  std::function<Date()> now = [] { return Date::now(); };
};

class WidgetHost {
 public:
  using Opener = std::function<bool(const std::string& url)>;

  WidgetHost(MainExecutor& executor, std::shared_ptr<const CalendarSource> calendar, shared::ControlIntentRoute route,
             Opener open, WidgetHostOptions options);
  ~WidgetHost();
  WidgetHost(const WidgetHost&) = delete;
  WidgetHost& operator=(const WidgetHost&) = delete;

  // Reads the placements, clamps their places into the work areas (placing new ones at the top
  // right of the primary one, one under the other), shows every window.
  void start();

  // Adds a window of `kind` at `size` (its default when empty) and writes the file; refused, with
  // the accepted values, for an unknown kind or size or when 16 windows are placed already.
  Expected<void, std::string> add(std::string_view kind, std::string_view size);
  void add(Placement placement);
  void remove(HostWindow* window);

  // Every widget asks its provider again / the controls ask their value providers again.
  void reloadAllTimelines();
  void reloadAllControls();
  // After a wake or a change of zone: every window shows its entry for now at once.
  void showNow();

  const std::vector<std::unique_ptr<HostWindow>>& windows() const { return windows_; }
  const WidgetHostOptions& options() const { return options_; }
  MainExecutor& executor() const { return executor_; }
  const CalendarSource& calendar() const { return *calendar_; }
  const VossaProvider& provider() const { return provider_; }

  // Emitted once, when the first window has painted.
  Signal<> firstPainted;

 private:
  friend class HostWindow;
  void perform(const shared::ControlIntent& intent);
  void open(const std::string& url);
  void save();
  void placeAndShow(HostWindow& window, bool placed);
  void painted();

  MainExecutor& executor_;
  std::shared_ptr<const CalendarSource> calendar_;
  shared::ControlIntentRoute route_;
  Opener open_;
  WidgetHostOptions options_;
  VossaProvider provider_;
  std::vector<std::unique_ptr<HostWindow>> windows_;
  bool announcedPaint_ = false;
};

}  // namespace vossa::widgets
