#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>

#include <Platform/QtViewRecipe.h>
#include <Platform/X11Hints.h>

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// Qt's own X connection, or null off X11.
xcb_connection_t* x11() {
  auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return native ? native->connection() : nullptr;
}

// A request to the window manager about `window`, on the first screen's root.
void tellWindowManager(xcb_connection_t* c, xcb_window_t window, const char* type,
                       std::initializer_list<std::uint32_t> data) {
  platform::x11::sendToWindowManager(c, platform::x11::firstRoot(c), window, platform::x11::internAtom(c, type), data);
}


// Whether a compositing manager owns the screen's _NET_WM_CM_S0 selection.
bool compositing(xcb_connection_t* c) {
  if (!c) return false;
  auto cookie = xcb_get_selection_owner(c, platform::x11::internAtom(c, "_NET_WM_CM_S0"));
  xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, cookie, nullptr);
  const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

bool windowExists(xcb_connection_t* c, std::uint32_t window) {
  xcb_generic_error_t* error = nullptr;
  auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error);
  const bool exists = reply && !error;
  std::free(reply);
  std::free(error);
  return exists;
}

// The window manager's stacking order of its clients, bottom to top.
std::vector<std::uint32_t> clientStacking(xcb_connection_t* c) {
  std::vector<std::uint32_t> out;
  auto cookie = xcb_get_property(c, 0, platform::x11::firstRoot(c), platform::x11::internAtom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 65536);
  if (auto* reply = xcb_get_property_reply(c, cookie, nullptr)) {
    if (reply->format == 32) {
      auto* values = static_cast<std::uint32_t*>(xcb_get_property_value(reply));
      out.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
  }
  return out;
}

QColor qcolor(const RGBA& c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)); }

// The key's characters without Ctrl: a letter with Shift is upper case.
std::string charactersIgnoringModifiers(const QKeyEvent& event) {
  const int key = event.key();
  const bool shift = event.modifiers().testFlag(Qt::ShiftModifier);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, char((shift ? 'A' : 'a') + (key - Qt::Key_A)));
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return "\r";
  if (key == Qt::Key_Escape) return "\x1b";
  QString text = event.text();
  if (!text.isEmpty() && text.at(0).isPrint()) return text.toStdString();
  return {};
}

// Whether a control under `root` declares the key combination as its shortcut.
bool declaresShortcut(QWidget* root, const QKeySequence& sequence) {
  auto matches = [&](const QKeySequence& s) { return !s.isEmpty() && s.matches(sequence) == QKeySequence::ExactMatch; };
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
    if (button->isEnabled() && button->isVisible() && matches(button->shortcut())) return true;
  for (QShortcut* shortcut : root->findChildren<QShortcut*>())
    if (shortcut->isEnabled() && matches(shortcut->key())) return true;
  for (QWidget* widget : root->findChildren<QWidget*>())
    for (QAction* action : widget->actions())
      if (action->isEnabled())
        for (const QKeySequence& s : action->shortcuts())
          if (matches(s)) return true;
  return false;
}

}  // namespace VOSSA_FILE
}  // namespace

// The top-level window: paints the fill (clipped to the corners) and holds the content.
class QtVeilPanel::Window final : public QWidget {
 public:
  explicit Window(QtVeilPanel& owner) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), owner_(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    qApp->installEventFilter(this);
  }

  void setContentWidget(QWidget* widget) {
    delete content_;
    content_ = widget;
    layout()->addWidget(widget);
  }
  QWidget* content() const { return content_; }

  RGBA fill{0, 0, 0, 0};

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), owner_.radius_, owner_.radius_);
    painter.fillPath(path, VOSSA_FILE::qcolor(fill));
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    owner_.applyShape();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
      // Messages sent before the window manager took the window are lost: once it shows, they go
      // again.
      if (windowHandle()->isExposed() && !exposed_) {
        exposed_ = true;
        owner_.applyStates();
        owner_.applyStacking();
      }
      return false;
    }
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    return owner_.filterKey(widget, event);
  }

 private:
  QtVeilPanel& owner_;
  QPointer<QWidget> content_;

 public:
  // Whether the window has shown since it was last ordered in.
  bool exposed_ = false;
};

// Window managers restack a window they have just taken on their own terms (openbox may put a
// transient window on top for a moment after it was placed directly above its parent). Every
// change of the stacking order is checked against the panels that belong directly above a window,
// and such a panel is put back a few times at most, so that no panel fights a window manager or
// another application for good.
class QtVeilPanel::StackingWatch final : public QAbstractNativeEventFilter {
 public:
  static StackingWatch& shared() {
    static auto* watch = new StackingWatch;  // lives as long as Qt's loop may deliver events
    return *watch;
  }
  void add(QtVeilPanel* panel) {
    if (!panel->window_->isVisible()) return;
    if (!installed_) install();
    panels_.insert(panel);
  }
  void remove(QtVeilPanel* panel) { panels_.erase(panel); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (panels_.empty() || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    xcb_connection_t* c = VOSSA_FILE::x11();
    if (!c || change->window != platform::x11::firstRoot(c) || change->atom != stackingAtom_) return false;
    const auto stacking = VOSSA_FILE::clientStacking(c);
    // Putting a panel back may end the watch of it: go through a copy.
    const std::vector<QtVeilPanel*> panels(panels_.begin(), panels_.end());
    for (QtVeilPanel* panel : panels) {
      if (!panels_.count(panel) || panel->level_ == floatingLevel || !panel->window_->isVisible()) continue;
      const auto id = std::uint32_t(panel->window_->winId());
      auto below = std::find(stacking.begin(), stacking.end(), panel->sibling_);
      auto self = std::find(stacking.begin(), stacking.end(), id);
      // Not both taken by the window manager yet, or already where it belongs.
      if (below == stacking.end() || self == stacking.end() || self == below + 1) continue;
      if (panel->restacksLeft_ == 0) {
        panels_.erase(panel);
        continue;
      }
      --panel->restacksLeft_;
      panel->applyStacking();
    }
    return false;
  }

 private:
  void install() {
    installed_ = true;
    xcb_connection_t* c = VOSSA_FILE::x11();
    if (!c || !qApp) return;
    stackingAtom_ = platform::x11::internAtom(c, "_NET_CLIENT_LIST_STACKING");
    // Hear of the root window's property changes, keeping every event Qt selected there.
    const xcb_window_t root = platform::x11::firstRoot(c);
    if (auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr)) {
      const std::uint32_t mask = attributes->your_event_mask;
      std::free(attributes);
      if (!(mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const std::uint32_t values[] = {mask | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, values);
        xcb_flush(c);
      }
    }
    qApp->installNativeEventFilter(this);
  }

  bool installed_ = false;
  xcb_atom_t stackingAtom_ = XCB_ATOM_NONE;
  std::set<QtVeilPanel*> panels_;
};

QtVeilPanel::QtVeilPanel(Kind kind, bool activating, std::function<void()> quit,
                         std::shared_ptr<const platform::Screens> screens)
    : VeilPanel(kind, activating),
      window_(std::make_unique<Window>(*this)),
      quit_(std::move(quit)),
      screens_(std::move(screens)) {
  window_->resize(560, 420);
  window_->setContentWidget(platform::makeWidget({}, window_.get()));
}

QtVeilPanel::~QtVeilPanel() { StackingWatch::shared().remove(this); }

QWidget& QtVeilPanel::widget() const { return *window_; }

std::uint32_t QtVeilPanel::windowNumber() const {
  return VOSSA_FILE::x11() && window_->testAttribute(Qt::WA_WState_Created) ? std::uint32_t(window_->winId()) : 0;
}

void QtVeilPanel::showContent(const platform::AnyView& view) {
  window_->setContentWidget(platform::makeWidget(view, window_.get()));
}

void QtVeilPanel::setBackdrop(const RGBA& fill, bool blurred) {
  window_->fill = fill;
  blurred_ = blurred;  // nothing behind a window can be blurred on X11: only the fill shows
  window_->update();
}

void QtVeilPanel::setCornerRadius(double radius) {
  radius_ = radius < 0 ? 0 : radius;
  applyShape();
  window_->update();
}

void QtVeilPanel::applyShape() {
  // Without a compositing manager the translucent corners would show black: cut them off.
  if (radius_ > 0 && !VOSSA_FILE::compositing(VOSSA_FILE::x11())) {
    QPainterPath path;
    path.addRoundedRect(QRectF(window_->rect()), radius_, radius_);
    window_->setMask(QRegion(path.toFillPolygon().toPolygon()));
  } else {
    window_->clearMask();
  }
}

void QtVeilPanel::setFrame(const platform::AppKitRect& frame) {
  frame_ = frame;
  setPanelGeometry(*window_, frame, screens_.get());
}

void QtVeilPanel::setTitle(const std::string& title) { window_->setWindowTitle(QString::fromStdString(title)); }
std::string QtVeilPanel::title() const { return window_->windowTitle().toStdString(); }

void QtVeilPanel::setLevel(int level) {
  level_ = level == floatingLevel ? floatingLevel : normalLevel;
  applyStates();
}

void QtVeilPanel::applyStates() {
  xcb_connection_t* c = VOSSA_FILE::x11();
  if (!c || !window_->isVisible()) return;
  const auto id = std::uint32_t(window_->winId());
  VOSSA_FILE::tellWindowManager(c, id, "_NET_WM_STATE",
                                {platform::x11::stateAdd, platform::x11::internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 platform::x11::internAtom(c, "_NET_WM_STATE_SKIP_PAGER"), platform::x11::sourcePager});
  VOSSA_FILE::tellWindowManager(c, id, "_NET_WM_STATE",
                                {level_ == floatingLevel ? platform::x11::stateAdd : platform::x11::stateRemove,
                                 platform::x11::internAtom(c, "_NET_WM_STATE_ABOVE"), 0, platform::x11::sourcePager});
  xcb_flush(c);
}

void QtVeilPanel::show() {
  if (window_->isVisible()) return;
  window_->exposed_ = false;
  mappedAbove_ = sibling_;
  window_->show();
  if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(window_.get());
  applyStacking();  // before the window manager takes the window
}

void QtVeilPanel::applyStacking() {
  xcb_connection_t* c = VOSSA_FILE::x11();
  if (!c || !window_->isVisible()) return;
  const auto id = std::uint32_t(window_->winId());
  if (sibling_ != XCB_WINDOW_NONE) {
    // Window managers keep a window directly above the one it is transient for, and one mapped
    // without taking the focus goes there at once. (A restack request with a sibling would do,
    // but openbox only raises on it.)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &sibling_);
    // Lowered, a transient window stops directly above the window it belongs to.
    VOSSA_FILE::tellWindowManager(c, id, "_NET_RESTACK_WINDOW",
                                  {platform::x11::sourcePager, sibling_, XCB_STACK_MODE_BELOW});
  } else {
    xcb_delete_property(c, id, XCB_ATOM_WM_TRANSIENT_FOR);
    VOSSA_FILE::tellWindowManager(c, id, "_NET_RESTACK_WINDOW",
                                  {platform::x11::sourcePager, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE});
  }
  xcb_flush(c);
}

void QtVeilPanel::orderFrontRegardless() {
  sibling_ = XCB_WINDOW_NONE;
  StackingWatch::shared().remove(this);
  show();
  applyStates();
  window_->raise();
  applyStacking();
}

bool QtVeilPanel::orderAbove(std::uint32_t windowNumber) {
  xcb_connection_t* c = VOSSA_FILE::x11();
  if (c && !VOSSA_FILE::windowExists(c, windowNumber)) return false;
  level_ = normalLevel;
  // Mapped afresh, the panel is placed by the window manager directly above its window. Only a
  // panel the window manager has taken, above another window or none, is withdrawn for that. One
  // whose map it has not answered yet keeps that map: a withdrawal now could reach the window
  // manager after it took the panel, and openbox then drops the map that follows, leaving the
  // panel unmapped for good while it counts as shown. That panel gets its window from the
  // transient-for hint, which the window manager reads when it takes it (and which goes again
  // when it shows).
  if (c && window_->isVisible() && window_->exposed_ && mappedAbove_ != windowNumber) window_->hide();
  if (window_->isVisible()) mappedAbove_ = windowNumber;
  sibling_ = windowNumber;
  show();
  applyStates();
  applyStacking();
  if (c) {
    restacksLeft_ = maximumRestacks;
    StackingWatch::shared().add(this);
  }
  return true;
}

void QtVeilPanel::makeKey() {
  show();
  if (xcb_connection_t* c = VOSSA_FILE::x11()) {
    // As a pager asks: window managers honour it without focus-stealing rules.
    VOSSA_FILE::tellWindowManager(c, std::uint32_t(window_->winId()), "_NET_ACTIVE_WINDOW",
                                  {platform::x11::sourcePager, XCB_CURRENT_TIME, 0});
    xcb_flush(c);
  } else {
    window_->activateWindow();
  }
  if (QWidget* content = window_->content()) content->setFocus();
}

void QtVeilPanel::orderOut() {
  StackingWatch::shared().remove(this);
  window_->hide();
}
bool QtVeilPanel::isVisible() const { return window_->isVisible(); }
void QtVeilPanel::setAlpha(double alpha) { window_->setWindowOpacity(alpha); }
double QtVeilPanel::alpha() const { return window_->windowOpacity(); }
bool QtVeilPanel::isKeyWindow() const { return window_->isActiveWindow(); }

void QtVeilPanel::animateAlpha(double alpha, double duration) {
  // A window manager without compositing shows no opacity: the panel then stays as it is until
  // its owner orders it out.
  auto* animation = new QPropertyAnimation(window_.get(), "windowOpacity", window_.get());
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  animation->setDuration(int(duration * 1000));
  animation->setStartValue(window_->windowOpacity());
  animation->setEndValue(alpha);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QtVeilPanel::fadeInContent(double duration) {
  QWidget* content = window_->content();
  if (!content) return;
  auto* effect = new QGraphicsOpacityEffect(content);
  effect->setOpacity(0);
  content->setGraphicsEffect(effect);
  // Parented to the content, so that the effect can go when the fade ends: an effect left on the
  // content would hide every effect inside it (Qt draws no nested opacity effects).
  auto* animation = new QPropertyAnimation(effect, "opacity", content);
  QObject::connect(animation, &QAbstractAnimation::finished, content, [content, effect = QPointer<QGraphicsOpacityEffect>(effect)] {
    if (effect && content->graphicsEffect() == effect) content->setGraphicsEffect(nullptr);
  });
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(veilFadeCurve[0], veilFadeCurve[1]), QPointF(veilFadeCurve[2], veilFadeCurve[3]),
                              QPointF(1, 1));
  animation->setEasingCurve(curve);
  animation->setDuration(int(duration * 1000));
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double QtVeilPanel::contentOpacity() const {
  QWidget* content = window_->content();
  auto* effect = content ? qobject_cast<QGraphicsOpacityEffect*>(content->graphicsEffect()) : nullptr;
  return effect ? effect->opacity() : 1.0;
}

bool QtVeilPanel::filterKey(QWidget* receiver, void* rawEvent) {
  auto* event = static_cast<QKeyEvent*>(rawEvent);
  // A modifier pressed alone is no key press of its own (it changes the flags of the next one).
  switch (event->key()) {
    case Qt::Key_Control: case Qt::Key_Shift: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
    case Qt::Key_Super_L: case Qt::Key_Super_R: case Qt::Key_CapsLock: case Qt::Key_NumLock:
    case Qt::Key_unknown:
      return false;
    default:
      break;
  }
  const bool command = event->modifiers().testFlag(Qt::ControlModifier);
  VeilKeyEvent key{command, event->modifiers().testFlag(Qt::ShiftModifier),
                   VOSSA_FILE::charactersIgnoringModifiers(*event), true};

  // One key press comes by twice (first as a shortcut override, then as the press, each perhaps
  // passed up to parents): the hook hears it once.
  const unsigned long stamp = event->timestamp();
  if (stamp != lastHookedTimestamp_ || event->key() != lastHookedKey_) {
    lastHookedTimestamp_ = stamp;
    lastHookedKey_ = event->key();
    deliverToHook(key);
  }

  if (event->type() == QEvent::ShortcutOverride) {
    const QKeySequence sequence(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    auto route = routeKeyEquivalent(
        key, [&](const VeilKeyEvent&) { return VOSSA_FILE::declaresShortcut(window_.get(), sequence); });
    switch (route) {
      case KeyEquivalentRoute::application:
      case KeyEquivalentRoute::swallowed:
        // Claim the key so no shortcut takes it; the press that follows is used up below.
        quitPending_ = route == KeyEquivalentRoute::application;
        event->accept();
        return true;
      case KeyEquivalentRoute::content:
      case KeyEquivalentRoute::unhandled:
        return false;  // the content's shortcut, or normal handling
    }
  }
  (void)receiver;
  if (!command) return false;
  if (quitPending_ || routeKeyEquivalent(key, {}) == KeyEquivalentRoute::application) {
    quitPending_ = false;
    // After this event is done: the quit action may close every window, this panel's too.
    if (quit_) QMetaObject::invokeMethod(qApp, quit_, Qt::QueuedConnection);
  }
  return true;  // a Ctrl press that came this far is used up
}

std::shared_ptr<VeilPanel> QtVeilPanelFactory::makePanel(VeilPanel::Kind kind, bool activating) {
  return std::make_shared<QtVeilPanel>(kind, activating, quit_, screens_);
}

}  // namespace vossa::blocking
