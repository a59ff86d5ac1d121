/*
 * Shows widgets as frameless desktop windows and keeps their arrangement on disk. WidgetHost owns
 * the windows, creates them from the stored placements in start(), and writes the list again when
 * one is added, removed, dragged or given another look. A HostWindow fetches its data in reload(),
 * turns it into a child view in build(), and for timelines sets timers that bring it back to
 * showNow() or reload(). Taps and keys go back through the host as an intent or a link. Work that
 * finishes on a later turn is tied to the window's alive_, since the window may be gone by then.
 */
#include <VossaWidgets/WidgetHost.h>
#include <VossaWidgets/WidgetsLog.h>

#include <VossaWidgets/HostDrawing.h>
#include <VossaWidgets/WidgetEntryViews.h>

#include <VossaWidgetsUI/ControlStandIn.h>
#include <VossaWidgetsUI/WidgetSize.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/SystemSettings.h>
#include <VossaDesign/Tokens.h>

#include <Foundation/JSON.h>
#include <Foundation/Logger.h>

#include <VossaIdentity.h>

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::widgets {

namespace {
namespace VOSSA_FILE {

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::string dateText(Date date) { return json::iso8601String(date).value_or("(none)"); }

// A name other than large or medium, an empty one included, gives the small family.
WidgetFamily family(const std::string& size) {
  if (size == "large") return WidgetFamily::systemLarge;
  if (size == "medium") return WidgetFamily::systemMedium;
  return WidgetFamily::systemSmall;
}

ControlStandIn::Size controlSize(const std::string& size) {
  return domain::fromRawValue<ControlStandIn::Size>(size).value_or(ControlStandIn::Size::medium);
}

// The entry shown at `now`: the last one dated at or before it, else the first.
const VossaEntry* entryAt(const VossaTimeline& timeline, Date now) {
  // With entries at 10:00, 10:30 and 11:00, a `now` of 10:45 gives 10:30 and a `now` of 9:00 gives
  // 10:00. The loop keeps the last match in list order, so the entries must be in ascending order.
  // The result is null for an empty timeline, and points into the timeline, so it must not outlive
  // it.
  const VossaEntry* shown = timeline.entries.empty() ? nullptr : &timeline.entries.front();
  for (const VossaEntry& entry : timeline.entries)
    if (entry.date <= now) shown = &entry;
  return shown;
}

// The controls side by side, each a stand-in the window acts for.
class ControlsRow final : public QWidget {
 public:
  ControlsRow(const std::vector<ControlContent>& values, ControlStandIn::Size size, QWidget* parent)
      : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    const int gap = int(design::Tokens::Space::s2);
    row->setContentsMargins(gap, gap, gap, gap);
    row->setSpacing(gap);
    for (const ControlContent& content : values) {
      auto* control = new ControlStandIn({content, size}, this);
      // Presses pass through to the window, which has to see them itself to tell a tap from a
      // drag.
      control->setAttribute(Qt::WA_TransparentForMouseEvents);
      row->addWidget(control);
      controls.push_back(control);
    }
  }
  // In the order of the values given. The window uses one index for this list, its controlValues_,
  // the control configurations and focusedControl_, so the orders must agree.
  std::vector<ControlStandIn*> controls;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- HostWindow ---------------------------------------------------------------------------------

HostWindow::HostWindow(WidgetHost& host, Placement placement)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnBottomHint | Qt::NoDropShadowWindowHint),
      host_(host),
      placement_(std::move(placement)) {
  setObjectName(QString("widgets.") + QString::fromUtf8(placements::kindName(placement_.kind).data()));
  setFocusPolicy(Qt::StrongFocus);
  // The host holds the window in a unique_ptr; if closing deleted it too, it would be freed twice.
  setAttribute(Qt::WA_DeleteOnClose, false);
  if (host_.options().compositing) setAttribute(Qt::WA_TranslucentBackground);
  namespace Widgets = copy::Copy::Widgets;
  switch (placement_.kind) {
    case HostedKind::status: setWindowTitle(VOSSA_FILE::qs(Widgets::statusName())); break;
    case HostedKind::breathe: setWindowTitle(VOSSA_FILE::qs(Widgets::breatheName())); break;
    case HostedKind::controls: setWindowTitle(VOSSA_FILE::qs(Widgets::hostControls())); break;
  }
  const HostLook look = effectiveLook();
  // Content built later reads its colors from these entries on the window, so they are set before
  // the first build().
  design::setEnvironmentEntry<QColor>(this, widgetPrimary, primaryColor(look));
  design::setColorScheme(this, design::SystemSettings::current().dark ? design::ColorScheme::dark
                                                                       : design::ColorScheme::light);
  // A controls window has no content yet, so it starts at 1 by 1 and grows in build().
  resize(sizeHint());
}

// Ended first, while the members still exist, so that guarded timers and posted work no longer
// reach this window.
HostWindow::~HostWindow() { alive_.end(); }

HostLook HostWindow::effectiveLook() const {
  // The stored look is left alone when there is no compositing, so the user's choice is still
  // saved and applies again once compositing is there.
  return host_.options().compositing ? placement_.look : HostLook::automatic;
}

QSize HostWindow::sizeHint() const {
  // A controls window is as large as its row, which is known only after a build; the other kinds
  // have sizes set by their placement.
  if (placement_.kind == HostedKind::controls) return content_ ? content_->sizeHint() : QSize(1, 1);
  const WidgetSize size = placement_.kind == HostedKind::breathe
                              ? WidgetSize::small
                              : domain::fromRawValue<WidgetSize>(placement_.size).value_or(WidgetSize::medium);
  return WidgetSizes::points(size).toSize();
}

void HostWindow::reload() {
  const std::string kind(placements::kindName(placement_.kind));
  if (placement_.kind == HostedKind::controls) {
    // Both providers answer on a later turn; the window shows them once both did.
    const int request = ++valueRequest_;
    // One slot per configuration, shared by the callbacks of this round. The loop below writes at
    // the configuration's index, and `answered` reads slot 0 as breathe and slot 1 as focus, so
    // another configuration needs another slot and another check.
    auto values = std::make_shared<std::vector<std::optional<ControlContent>>>(2);
    auto answered = [this, request, values, kind] {
      // Runs after each answer; the first one to come finds the other slot empty and leaves the
      // building to the second.
      if (request != valueRequest_ || !(*values)[0] || !(*values)[1]) return;
      controlValues_ = {*(*values)[0], *(*values)[1]};
      widgetsLog().info("controls %{public}s: breathe \"%{public}s\", focus \"%{public}s\"", placement_.size,
                 controlValues_[0].value, controlValues_[1].value);
      build(nullptr);
    };
    const auto configurations = controlConfigurations();
    // True only before the first build, since a controls build always leaves content behind. That
    // keeps the previews from being appended again on a later reload.
    if (!content_) {
      // Until the first values come, the values without a snapshot hold the window's place.
      for (const ControlConfiguration& configuration : configurations)
        controlValues_.push_back(configuration.valueProvider(host_.executor())->previewValue());
      build(nullptr);
    }
    for (std::size_t i = 0; i < configurations.size(); ++i) {
      auto provider = std::shared_ptr<ControlValueProvider>(configurations[i].valueProvider(
          host_.executor(), ControlValueSource{shared::SharedFile<shared::WidgetSnapshot>(host_.options().snapshotPath),
                                               host_.options().now,
                                               [&calendar = host_.calendar()] { return calendar.calendar(); }}));
      // The callback holds the provider, which keeps it alive until the answer has come; the local
      // pointer is gone when this loop step ends.
      provider->currentValue(guarded(alive_, [values, i, answered, provider](ControlContent content) {
        (*values)[i] = std::move(content);
        answered();
      }));
    }
    return;
  }
  // Replaces the whole timeline, so pointers to its old entries are invalid from here on.
  // showNow() then picks the entry and sets both timers anew.
  timeline_ = host_.provider().timeline(host_.options().now());
  widgetsLog().info("timeline %{public}s %{public}s: %{public}d entries, reload at %{public}s, %{public}s", kind,
             placement_.size, static_cast<std::int64_t>(timeline_.entries.size()),
             VOSSA_FILE::dateText(timeline_.reloadAfter), timeline_.fromSnapshot ? "from the snapshot" : "no snapshot");
  showNow();
}

void HostWindow::showNow() {
  if (placement_.kind == HostedKind::controls) {
    // The focus toggle's value follows the time: ask again.
    if (!controlValues_.empty()) reload();
    return;
  }
  build(VOSSA_FILE::entryAt(timeline_, host_.options().now()));
  // Set again after each showing, so one timer leads to the next entry as long as there is one.
  arm();
}

// Sets one timer for the next entry and one for the next reload, cancelling the earlier pair first
// so that repeated calls do not stack up timers. For entries at 10:00, 10:30 and 11:00 and a time
// of 10:10, the first timer aims at 10:30; when it fires, showNow() comes back here and aims at
// 11:00. After the last entry only the reload timer remains.
void HostWindow::arm() {
  const Date now = host_.options().now();
  nextEntry_.cancel();
  for (const VossaEntry& entry : timeline_.entries) {
    // The search stops at the first later entry, which is the nearest one only because the entries
    // are in ascending order.
    if (entry.date > now) {
      nextEntry_ = host_.executor().oneShot(entry.date - now, 0.5, guarded(alive_, [this] { showNow(); }));
      break;
    }
  }
  reloadTimer_.cancel();
  // A reload time already past would give a zero or negative delay, and a provider that keeps
  // returning such a time would make the window reload without pause. If reloadAfter lies 30
  // behind `now`, the delay is 1.0 and not -30.
  const double untilReload = std::max(1.0, timeline_.reloadAfter - now);
  reloadTimer_ = host_.executor().oneShot(untilReload, 1, guarded(alive_, [this] { reload(); }));
}

// Replaces the content as a whole instead of updating it. Status and breathe need an entry;
// controls ignore it and draw from controlValues_, which is why their callers pass null.
void HostWindow::build(const VossaEntry* entry) {
  delete content_;
  // Cleared at once because a missing entry returns early below, and the other methods test
  // content_ before using it.
  content_ = nullptr;
  const HostLook look = effectiveLook();
  const WidgetRenderingMode mode = renderingMode(look);
  const auto scheme = design::environment(this).colorScheme;
  QString name;
  // With no entry the link stays empty too, so a tap on an empty window opens nothing.
  url_.clear();
  switch (placement_.kind) {
    case HostedKind::status: {
      if (!entry) return;
      auto* view = new StatusWidgetView(*entry, VOSSA_FILE::family(placement_.size), mode, scheme, host_.calendar(),
                                        [this](const shared::OpenBreatheIntent& intent) { host_.perform(intent); }, this);
      name = VOSSA_FILE::qs(view->content().sentence);
      if (auto url = view->url()) url_ = VOSSA_FILE::qs(*url);
      content_ = view;
      break;
    }
    case HostedKind::breathe: {
      if (!entry) return;
      auto* view = new BreatheWidgetView(*entry, mode, scheme, this);
      name = VOSSA_FILE::qs(view->content().sentence);
      if (auto url = view->url()) url_ = VOSSA_FILE::qs(*url);
      content_ = view;
      break;
    }
    case HostedKind::controls: {
      auto* row = new VOSSA_FILE::ControlsRow(controlValues_, VOSSA_FILE::controlSize(placement_.size), this);
      // Two titles "A" and "B" give the accessible name "A, B".
      for (const ControlContent& content : controlValues_) name += (name.isEmpty() ? "" : ", ") + VOSSA_FILE::qs(content.title);
      content_ = row;
      break;
    }
  }
  if (host_.options().compositing) roundCorners(content_);
  content_->setGeometry(QRect(QPoint(0, 0), content_->sizeHint()));
  // A child added to a window that is already visible stays hidden until it is shown explicitly.
  content_->show();
  // The controls were just created and carry no ring, so the focus has to be drawn on them again.
  markFocus();
  describe(name);
  // A controls row can change size with its values, so the window follows it after a build.
  if (size() != sizeHint()) {
    resize(sizeHint());
    updateGeometry();
  }
  update();
}

void HostWindow::describe(const QString& name) {
  setAccessibleName(name);
  setToolTip(QString());
}

// Redraws from the data already held: no new timeline or values are asked for, and the running
// timers stay as they are. The primary color is replaced before the rebuild, so the new content is
// made under it.
void HostWindow::setLook(HostLook look) {
  placement_.look = look;
  design::setEnvironmentEntry<QColor>(this, widgetPrimary, primaryColor(effectiveLook()));
  host_.save();
  if (placement_.kind == HostedKind::controls)
    build(nullptr);
  else
    build(VOSSA_FILE::entryAt(timeline_, host_.options().now()));
}

// Takes a point in window coordinates, from the mouse or made up by keyPressEvent(), so both
// follow the same path. For controls the first one whose geometry holds the point acts; a point in
// the gaps does nothing.
void HostWindow::tap(QPoint point) {
  if (placement_.kind == HostedKind::controls) {
    auto* row = static_cast<VOSSA_FILE::ControlsRow*>(content_);
    if (!row) return;
    const auto configurations = controlConfigurations();
    for (std::size_t i = 0; i < row->controls.size() && i < configurations.size(); ++i) {
      if (!row->controls[i]->geometry().contains(row->mapFrom(this, point))) continue;
      const bool on = i < controlValues_.size() && controlValues_[i].isOn;
      // A tap asks for the opposite of the value shown: a control that is on gets action(false). A
      // control without a value counts as off.
      const ControlAction action = configurations[i].action(!on);
      // An action is taken to hold one of these two intents; std::get throws for any other, so a
      // new kind of intent needs its own branch here.
      if (const auto* breathe = std::get_if<ControlAction::OpenBreathe>(&action.intent))
        host_.perform(shared::OpenBreatheIntent{breathe->style, breathe->minutes});
      else
        host_.perform(shared::FocusNowControlIntent{std::get<ControlAction::FocusNow>(action.intent).value});
      return;
    }
    return;
  }
  if (!url_.isEmpty()) host_.open(url_.toStdString());
}

// Built anew for each request, so the enabled and checked states match the windows and the look of
// that moment. The caller decides when the menu is deleted.
QMenu* HostWindow::makeMenu() {
  namespace Widgets = copy::Copy::Widgets;
  auto* menu = new QMenu(this);
  menu->setObjectName("widgets.menu");
  QMenu* add = menu->addMenu(VOSSA_FILE::qs(Widgets::hostAddWidget()));
  add->setObjectName("widgets.menu.add");
  const std::pair<HostedKind, std::string> choices[] = {
      {HostedKind::status, "small"}, {HostedKind::status, "medium"}, {HostedKind::status, "large"},
      {HostedKind::breathe, "small"}, {HostedKind::controls, "medium"}};
  for (const auto& [kind, size] : choices) {
    std::string title;
    if (kind == HostedKind::status)
      title = size == "small" ? Widgets::hostStatusSmall() : size == "large" ? Widgets::hostStatusLarge() : Widgets::hostStatusMedium();
    else
      title = kind == HostedKind::breathe ? Widgets::breatheName() : Widgets::hostControls();
    QAction* action = add->addAction(VOSSA_FILE::qs(title));
    // Counts the windows of the whole host. The limit is checked again in add(), as the number can
    // change while the menu is open.
    const bool full = host_.windows().size() >= placements::maxPlacements;
    action->setEnabled(!full);
    // Kind and size are copied into the lambda, because `choices` is a local array that is gone
    // when the action fires.
    QObject::connect(action, &QAction::triggered, this, [this, kind = kind, size = size] {
      host_.executor().post(guarded(alive_, [this, kind, size] { (void)host_.add(placements::kindName(kind), size); }));
    });
  }
  QAction* remove = menu->addAction(VOSSA_FILE::qs(Widgets::hostRemove()));
  QObject::connect(remove, &QAction::triggered, this, [this] {
    // Removed on a later turn: the menu that runs this action belongs to the window.
    host_.executor().post(guarded(alive_, [this] { host_.remove(this); }));
  });
  QMenu* looks = menu->addMenu(VOSSA_FILE::qs(Widgets::hostLook()));
  auto* group = new QActionGroup(looks);
  const std::pair<HostLook, std::string> lookChoices[] = {{HostLook::automatic, Widgets::hostLookAutomatic()},
                                                          {HostLook::mono, Widgets::hostLookMono()},
                                                          {HostLook::clear, Widgets::hostLookClear()}};
  for (const auto& [look, title] : lookChoices) {
    QAction* action = looks->addAction(VOSSA_FILE::qs(title));
    action->setCheckable(true);
    action->setChecked(effectiveLook() == look);
    // Mono and clear would have no effect without compositing, where effectiveLook() answers
    // automatic, so they are offered but disabled.
    action->setEnabled(look == HostLook::automatic || host_.options().compositing);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, this, [this, look = look] { setLook(look); });
  }
  return menu;
}

void HostWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Kept in global coordinates: the window moves under the pointer during a drag, so local
  // positions would shift along with it.
  pressedAt_ = event->globalPosition().toPoint();
  windowAtPress_ = pos();
  dragging_ = false;
}

void HostWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint moved = event->globalPosition().toPoint() - *pressedAt_;
  // Small movements still count as a tap. Once the drag has begun the distance no longer matters,
  // so the window can be brought back to where it started.
  if (!dragging_ && moved.manhattanLength() < QApplication::startDragDistance()) return;
  dragging_ = true;
  // Measured from the press and not from the last event, so no error adds up. A press at (100,
  // 100) with the window at (500, 40) and the pointer now at (130, 90) gives a shift of (30, -10)
  // and puts the window at (530, 30).
  move(windowAtPress_ + moved);
}

void HostWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedAt_) return QWidget::mouseReleaseEvent(event);
  // Ends the press before anything else runs, so later moves are ignored until the next press.
  pressedAt_.reset();
  if (dragging_) {
    dragging_ = false;
    // Only a finished drag is stored; the positions in between are not written to disk.
    placement_.position = std::pair{pos().x(), pos().y()};
    host_.save();
    return;
  }
  tap(event->position().toPoint());
}

void HostWindow::keyPressEvent(QKeyEvent* event) {
  // Null for the other kinds, and for controls before their first build, so the tests on `row`
  // below cover both.
  auto* row = placement_.kind == HostedKind::controls ? static_cast<VOSSA_FILE::ControlsRow*>(content_) : nullptr;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    // Activates the focused control by tapping its center, which leads tap() to the same control
    // by its geometry.
    if (row && focusedControl_ < row->controls.size())
      tap(row->mapTo(this, row->controls[focusedControl_]->geometry().center()));
    else
      tap(rect().center());
    return;
  }
  if (row && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    const std::size_t count = row->controls.size();
    // Wraps at both ends. With two controls, Right from 1 gives (1 + 1) % 2 = 0 and Left from 0
    // gives (0 + 1) % 2 = 1. Adding count - 1 steps back without taking the unsigned index below
    // zero, and the test on count avoids a division by zero.
    if (count > 0) focusedControl_ = (focusedControl_ + (event->key() == Qt::Key_Right ? 1 : count - 1)) % count;
    markFocus();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HostWindow::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  markFocus();
}

void HostWindow::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  markFocus();
}

// Goes over all the controls, so the ring leaves the old one as it reaches the new one. It depends
// on hasFocus(), so it is also called when the window gains or loses focus.
void HostWindow::markFocus() {
  if (placement_.kind != HostedKind::controls || !content_) return;
  auto* row = static_cast<VOSSA_FILE::ControlsRow*>(content_);
  for (std::size_t i = 0; i < row->controls.size(); ++i) {
    ControlStandIn* control = row->controls[i];
    const auto& look = control->look();
    // The ring takes the corner radius of the panel, else of the plate, else a small default, so
    // that it fits the shape drawn.
    const double radius = look.panel ? look.panel->radius : look.plate ? look.plate->radius : design::Tokens::Radius::sm;
    design::vossaFocusRing(control, design::CardShape(radius), hasFocus() && i == focusedControl_);
  }
}

void HostWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = makeMenu();
  // popup() returns at once, so the menu deletes itself on closing; otherwise the menus would pile
  // up as children of the window.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void HostWindow::paintEvent(QPaintEvent*) {
  if (!host_.options().compositing) {
    // No translucency: the window's own ground under the content.
    QPainter painter(this);
    painter.fillRect(rect(), design::Palette::surface1.resolve(this));
  }
  // Reported on each paint; the host passes on the first one alone.
  host_.painted();
}

void HostWindow::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
void HostWindow::moveEvent(QMoveEvent* event) { QWidget::moveEvent(event); }

// ---- WidgetHost ---------------------------------------------------------------------------------

WidgetHost::WidgetHost(MainExecutor& executor, std::shared_ptr<const CalendarSource> calendar,
                       shared::ControlIntentRoute route, Opener open, WidgetHostOptions options)
    : executor_(executor),
      calendar_(std::move(calendar)),
      route_(std::move(route)),
      open_(std::move(open)),
      options_(std::move(options)),
      provider_(calendar_, options_.snapshotPath, options_.now) {}

WidgetHost::~WidgetHost() = default;

void WidgetHost::start() {
  executor_.assertMainThread();
  for (Placement& placement : placements::read(options_.placementsPath)) {
    // Read before the placement is moved into the window, after which the local one must not be
    // used.
    const bool placed = placement.position.has_value();
    windows_.push_back(std::make_unique<HostWindow>(*this, std::move(placement)));
    // Comes before placing, because the size of a controls window is known only once it has
    // content.
    windows_.back()->reload();
    placeAndShow(*windows_.back(), placed);
  }
  // Stores the positions just chosen or corrected, and writes the default layout if that was what
  // read() gave.
  save();
}

// Checks the names before the limit, so a wrong name is reported as such even when the host is
// full.
Expected<void, std::string> WidgetHost::add(std::string_view kind, std::string_view size) {
  auto placement = placements::request(kind, size);
  if (!placement) return unexpected(placement.error());
  if (windows_.size() >= placements::maxPlacements)
    return unexpected("at most " + std::to_string(placements::maxPlacements) + " widgets are placed");
  add(std::move(*placement));
  return {};
}

void WidgetHost::add(Placement placement) {
  // Returns without a word when full; callers that need the reason use the overload that takes
  // names.
  if (windows_.size() >= placements::maxPlacements) return;
  windows_.push_back(std::make_unique<HostWindow>(*this, std::move(placement)));
  windows_.back()->reload();
  // Passes false, so a position already in the placement is not used and a new spot is chosen.
  placeAndShow(*windows_.back(), false);
  save();
}

void WidgetHost::remove(HostWindow* window) {
  // Looked up by address, so a pointer to a window the host does not hold is ignored.
  auto found = std::find_if(windows_.begin(), windows_.end(), [window](const auto& w) { return w.get() == window; });
  if (found == windows_.end()) return;
  (*found)->hide();
  // Destroys the window, so the caller's pointer dangles from here on. A window must therefore not
  // call this directly from its own handlers.
  windows_.erase(found);
  save();
}

void WidgetHost::reloadAllTimelines() {
  for (const auto& window : windows_)
    if (window->placement().kind != HostedKind::controls) window->reload();
}

void WidgetHost::reloadAllControls() {
  for (const auto& window : windows_)
    if (window->placement().kind == HostedKind::controls) window->reload();
}

void WidgetHost::showNow() {
  for (const auto& window : windows_) window->showNow();
}

void WidgetHost::perform(const shared::ControlIntent& intent) {
  // The completion is empty: nothing here waits for the intent to finish.
  if (route_) route_(intent, [] {});
}

void WidgetHost::open(const std::string& url) {
  if (open_ && !open_(url)) widgetsLog().error("%{public}s was not opened", url);
}

// Writes the whole list in window order, which is also the order in which start() creates the
// windows. A failed write is logged and the windows stay as they are.
void WidgetHost::save() {
  std::vector<Placement> list;
  for (const auto& window : windows_) list.push_back(window->placement());
  if (auto error = placements::write(options_.placementsPath, list)) widgetsLog().error("%{public}s", *error);
}

// Chooses a position inside a work area, records it in the placement and shows the window. It does
// not save, so the callers do that afterwards. If there is no screen at all, the window goes to
// (0, 0).
void WidgetHost::placeAndShow(HostWindow& window, bool placed) {
  std::vector<QRect> areas = options_.workAreas ? options_.workAreas() : std::vector<QRect>{};
  if (areas.empty())
    for (QScreen* screen : QGuiApplication::screens())
      areas.push_back(screen == QGuiApplication::primaryScreen() ? screen->availableGeometry() : QRect());
  // Drops the empty rectangles put in above for the screens that are not primary; their real areas
  // are added below, behind the first one.
  std::erase_if(areas, [](const QRect& r) { return r.isEmpty(); });
  if (auto* primary = QGuiApplication::primaryScreen(); areas.empty() && primary) areas.push_back(primary->availableGeometry());
  for (QScreen* screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen()) areas.push_back(screen->availableGeometry());
  const QSize size = window.sizeHint();
  QPoint at;
  const int gap = int(design::Tokens::Space::s4);
  if (placed && !areas.empty()) {
    // Into the work area that holds the most of it (a screen may have gone since).
    const QRect wanted(QPoint(window.placement().position->first, window.placement().position->second), size);
    const QRect* best = &areas.front();
    // Starts below zero so that the first area is taken even when nothing overlaps; ties keep the
    // earlier area. Overlaps of 100 by 200 and 200 by 200 compare as 20000 and 40000, so the
    // second area wins.
    int bestArea = -1;
    for (const QRect& area : areas) {
      const QRect shared = area.intersected(wanted);
      const int overlap = shared.isEmpty() ? 0 : shared.width() * shared.height();
      if (overlap > bestArea) bestArea = overlap, best = &area;
    }
    // QRect::right() is the last pixel inside, hence the + 1. In an area from 0 to 1919, a window
    // 300 wide can start at 1620 at most, so a wanted 1800 becomes 1620. The inner max covers a
    // window wider than the area, where std::clamp would otherwise get an upper bound below the
    // lower one.
    at.setX(std::clamp(wanted.x(), best->left(), std::max(best->left(), best->right() + 1 - size.width())));
    at.setY(std::clamp(wanted.y(), best->top(), std::max(best->top(), best->bottom() + 1 - size.height())));
  } else if (!areas.empty()) {
    // The top right of the primary work area, under the windows already there.
    const QRect& area = areas.front();
    int y = area.top() + gap;
    for (const auto& other : windows_) {
      if (other.get() == &window || !other->isVisible()) continue;
      // Counts the windows that reach into the right-hand column and goes below the lowest. For a
      // gap of 16, one whose bottom() is 215 pushes y to 215 + 1 + 16 = 232.
      if (other->geometry().right() >= area.right() - gap - size.width()) y = std::max(y, other->geometry().bottom() + 1 + gap);
    }
    // When the column is full, y stops at the lowest place where the window still fits, even if
    // that covers another window.
    at = QPoint(area.right() + 1 - gap - size.width(), std::min(y, std::max(area.top(), area.bottom() + 1 - size.height())));
  }
  window.move(at);
  window.placement_.position = std::pair{at.x(), at.y()};
  pinToDesktop(window);
  window.show();
}

void WidgetHost::painted() {
  if (announcedPaint_) return;
  // Set before emitting, so a paint caused by a listener does not announce a second time.
  announcedPaint_ = true;
  firstPainted.emit();
}

}  // namespace vossa::widgets
