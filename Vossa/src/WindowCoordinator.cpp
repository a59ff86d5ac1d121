/*
 * Makes the application's windows on request, places them, brings them forward and takes them
 * down. open() picks a make or show method, which reuses a living window or builds model, view and
 * window in that order, and the result is then activated. A closing window comes back through its
 * delegate, first to windowShouldClose, then to windowWillClose. The breathe content is a single
 * widget that moves between the breathe window and the floating panel, so its model carries on
 * through shrinking and expanding. The models belong to the window contents; the raw pointers kept
 * here are cleared before the coordinator drops such a window on closing.
 */
#include "WindowCoordinator.h"

#include "SettingsTabsController.h"
#include "VossaRoot.h"
#include "WindowActivation.h"
#include "WindowFrames.h"

#include <Foundation/Fatal.h>
#include <VossaCopy/Copy.h>
#include <VossaFeatures/Breathe/FloatingOrbView.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Owns a window model; a child of the window's content made after the view, so it is destroyed
// after the view and with the content.
template <class T>
class Keeper final : public QObject {
 public:
  // Nothing reads the value back. Qt deletes children in the order they were added, so a keeper
  // added after the view lets the view use its model until the view's own destructor has run.
  Keeper(std::unique_ptr<T> value, QObject* parent) : QObject(parent), value_(std::move(value)) {}

 private:
  std::unique_ptr<T> value_;
};

constexpr Qt::WindowFlags kDocumentWindow = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
// CustomizeWindowHint turns off the default title bar buttons, so the close button depends on its
// own flag alone and applyFirstRunClosable can take it away.
constexpr Qt::WindowFlags kPlainWindow =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The floating orb: a frameless panel above other windows that does not take focus when shown,
// stays when the application loses focus and is shown on every desktop. Its window takes the
// shape of the orb's rounded card, so the pointer counts only on the card (the card moves the
// panel) and clicks in its corners reach the windows beneath.
class FloatingOrbPanel final : public CoordinatedWindow {
 public:
  FloatingOrbPanel()
      : CoordinatedWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Applies to a plain show; shrinkBreatheWindow still activates the panel explicitly, because
    // the user asked for it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    setObjectName(QStringLiteral("floatingOrb"));
  }

 protected:
  // A mask does not scale with its window, so it is computed again for each new size.
  void resizeEvent(QResizeEvent* event) override {
    CoordinatedWindow::resizeEvent(event);
    setMask(features::FloatingOrbView::cardRegion(size()));
  }
};

}  // namespace VOSSA_FILE
}  // namespace

CoordinatedWindow::CoordinatedWindow(Qt::WindowFlags flags) : QWidget(nullptr, flags) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

// Holds one content at a time: a second one is refused and stays with the caller, so takeContent
// has to come first. The explicit show is needed because a widget that changed its parent is
// hidden.
void CoordinatedWindow::setContent(QWidget* content) {
  if (content_ || !content) return;
  content_ = content;
  layout()->addWidget(content_);
  content_->show();
}

// Hands the content to the caller, who must give it a new window or delete it. Without a parent it
// is a hidden top-level widget. Clearing content_ lets setContent accept content again.
QWidget* CoordinatedWindow::takeContent() {
  QWidget* content = content_;
  if (!content) return nullptr;
  layout()->removeWidget(content);
  content->setParent(nullptr);
  content_ = nullptr;
  return content;
}

void CoordinatedWindow::closeEvent(QCloseEvent* event) {
  if (delegate && !delegate->windowShouldClose(this)) {
    event->ignore();
    return;
  }
  // The delegate may drop its owning pointer to this window during the call. That is why the
  // pointer's deleter postpones the deletion: the event is still being handled here.
  if (delegate) delegate->windowWillClose(this);
  event->accept();
}

// Deleter of the window pointers. Resetting one hides the window at once but destroys it from the
// event loop, so a window can be dropped from inside its own closeEvent or from a handler of a
// view it contains.
void WindowCoordinator::LaterDelete::operator()(QWidget* window) const {
  window->hide();
  window->deleteLater();
}

// Centres the window with its title bar and borders, so it must already have its final size. On an
// available area of 1920x1040 at (0,0), an 800x600 frame gets its top left corner at (560,220).
// Without any screen the window stays where it is.
void centre(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // A platform window knows its frame where the platform can tell it before the window shows.
  window->winId();
  const QRect area = screen->availableGeometry();
  QRect frame = window->frameGeometry();
  frame.moveCenter(area.center());
  window->move(frame.topLeft());
}

WindowCoordinator::WindowCoordinator(appcore::AppModel& model, appcore::Router& router, UpdatesControl* updates,
                                     UserDefaults& defaults, WindowContents contents)
    : model_(model),
      router_(router),
      updates_(updates),
      defaults_(defaults),
      contents_(std::move(contents)),
      deferred_(std::make_unique<QObject>()) {
  // The application lives in the menu bar: closing its last window never ends the run.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // Through these four hooks, code that knows just the router can shrink, expand or close the
  // breathe window and permit or forbid closing the first run.
  router_.shrinkBreatheWindow = guarded(alive_, [this] { shrinkBreatheWindow(); });
  router_.expandBreatheWindow = guarded(alive_, [this] { expandBreatheWindow(); });
  router_.closeBreatheWindow = guarded(alive_, [this] { closeBreatheWindow(); });
  router_.setFirstRunClosable = guarded(alive_, [this](bool closable) { setFirstRunClosable(closable); });
}

// Releasing the pointers goes round LaterDelete, so the windows are destroyed before the members
// they refer to. The models hear neither windowClosed() nor finish() from here; a window that was
// not made gives a null pointer, which delete ignores.
WindowCoordinator::~WindowCoordinator() {
  // Windows go away now, without their close rules.
  for (WindowPtr* w : {&main_, &settings_, &breathe_, &floatingOrb_, &firstRun_, &keyboardShortcuts_})
    delete w->release();
}

// The settings and breathe branches activate their window themselves. The last branch catches
// whatever is not named above it, so a new window kind needs its own branch or it opens the
// keyboard map. onVisibilityChange can fire more than once for one request, since the breathe path
// may already have called it.
void WindowCoordinator::open(const appcore::Router::Window& window) {
  model_.lookAtLoginItems();
  using W = appcore::Router::Window;
  std::visit(
      [&](const auto& w) {
        using T = std::decay_t<decltype(w)>;
        if constexpr (std::is_same_v<T, W::Settings>) {
          openSettings(w.pane);
        } else if constexpr (std::is_same_v<T, W::Breathe>) {
          openBreathe(w.session);
        } else if constexpr (std::is_same_v<T, W::Main>) {
          activateAndRaise(showMain());
        } else if constexpr (std::is_same_v<T, W::FirstRun>) {
          activateAndRaise(showFirstRun());
        } else {
          activateAndRaise(makeKeyboardShortcutsWindow());
        }
      },
      window.value());
  if (onVisibilityChange) onVisibilityChange();
}

// Answers for the breathe window itself: while its content is in the floating panel, an active
// panel does not count. A window that was not made yet is not key.
bool WindowCoordinator::isKey(const appcore::Router::Window& window) const {
  using W = appcore::Router::Window;
  const QWidget* w = std::visit(
      [&](const auto& c) -> const QWidget* {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, W::Settings>) return settings_.get();
        if constexpr (std::is_same_v<T, W::Breathe>) return breathe_.get();
        if constexpr (std::is_same_v<T, W::Main>) return main_.get();
        if constexpr (std::is_same_v<T, W::FirstRun>) return firstRun_.get();
        return keyboardShortcuts_.get();
      },
      window.value());
  return w && w->isActiveWindow();
}

// The floating panel is left out on purpose of the list: with the breathe window shrunk and
// nothing else open, the answer is false.
bool WindowCoordinator::anyVisible() const {
  for (const WindowPtr* w : {&main_, &settings_, &breathe_, &firstRun_, &keyboardShortcuts_})
    if (*w && (*w)->isVisible()) return true;
  return false;
}

// Wraps the view in a VossaRoot even when the view is null, so content() is there for a Keeper to
// attach to. onWindowMade sees the window with its delegate and title, but before the caller has
// sized, placed or shown it.
WindowCoordinator::WindowPtr WindowCoordinator::makeWindow(QWidget* view, const char* identifier,
                                                           const std::string& title, Qt::WindowFlags flags) {
  WindowPtr window(new CoordinatedWindow(flags));
  window->setContent(new VossaRoot(model_, view));
  window->setObjectName(QString::fromUtf8(identifier));
  window->setWindowTitle(VOSSA_FILE::qs(title));
  window->delegate = this;
  if (onWindowMade) onWindowMade(*window);
  return window;
}

// A restored frame wins; the default size and the centre apply when there is none to restore. The
// resize precedes centring because the position is worked out from the frame's size.
void WindowCoordinator::placeWithAutosave(QWidget* window, QSize contentSize, const char* autosaveName) {
  auto* autosave = new FrameAutosave(window, defaults_, autosaveName);
  if (autosave->restore()) return;
  window->resize(contentSize);
  centre(window);
}

// Makes the window or returns the living one without showing it; open() does that. A closed main
// window is kept, so reopening it brings back the same view.
QWidget* WindowCoordinator::showMain() {
  if (main_) return main_.get();
  QWidget* view = contents_.mainView ? contents_.mainView(model_, router_) : nullptr;
  main_ = makeWindow(view, "main", "Vossa", VOSSA_FILE::kDocumentWindow);
  main_->setMinimumSize(mainMinimumSize);
  placeWithAutosave(main_.get(), mainSize, mainAutosaveName);
  return main_.get();
}

QWidget* WindowCoordinator::makeKeyboardShortcutsWindow() {
  if (keyboardShortcuts_) return keyboardShortcuts_.get();
  QWidget* view = contents_.keyboardMapView ? contents_.keyboardMapView(model_) : nullptr;
  keyboardShortcuts_ =
      makeWindow(view, "keyboardShortcuts", copy::Copy::KeyboardMap::windowTitle(), VOSSA_FILE::kDocumentWindow);
  keyboardShortcuts_->setMinimumSize(keyboardShortcutsMinimumSize);
  placeWithAutosave(keyboardShortcuts_.get(), keyboardShortcutsSize, keyboardShortcutsAutosaveName);
  return keyboardShortcuts_.get();
}

QWidget* WindowCoordinator::showFirstRun() {
  if (firstRun_) return firstRun_.get();
  auto made = contents_.firstRunModel ? contents_.firstRunModel(model_) : nullptr;
  if (!made) fatal("WindowCoordinator: the window contents make no first-run model");
  firstRunModel_ = made.get();
  // The model gives the starting value; later changes arrive through setFirstRunClosable.
  firstRunClosable_ = firstRunModel_->canClose();
  // Lifts the close rule before closing, as windowShouldClose would otherwise refuse. The close
  // then runs through windowWillClose, which calls the model's finish().
  std::function<void()> onFinish = guarded(alive_, [this] {
    firstRunClosable_ = true;
    if (firstRun_) firstRun_->close();
  });
  QWidget* view =
      contents_.firstRunView ? contents_.firstRunView(*firstRunModel_, model_, router_, std::move(onFinish)) : nullptr;
  firstRun_ = makeWindow(view, "firstRun", copy::Copy::FirstRun::windowLabel(), VOSSA_FILE::kPlainWindow);
  // Ownership passes to the content here; firstRunModel_ remains a plain pointer that
  // windowWillClose clears.
  new VOSSA_FILE::Keeper<FirstRunControl>(std::move(made), firstRun_->content());
  // A setFirstRunClosable call made while the view was being built found no window and merely
  // stored its value, so the flag is applied now.
  applyFirstRunClosable();
  firstRun_->resize(firstRunSize);
  centre(firstRun_.get());
  return firstRun_.get();
}

void WindowCoordinator::setFirstRunClosable(bool closable) {
  firstRunClosable_ = closable;
  applyFirstRunClosable();
}

// Sets ending_ first so that no window refuses to close from here on. An open first run goes
// through its normal close, so its model is still told and finished.
void WindowCoordinator::applicationWillEnd() {
  ending_ = true;
  if (!firstRun_) return;
  firstRunClosable_ = true;
  firstRun_->close();
}

// Unlike ending_, which nothing here sets back, this can be cleared again when the session goes on
// after all.
void WindowCoordinator::setSessionEnding(bool ending) { sessionEnding_ = ending; }

void WindowCoordinator::applyFirstRunClosable() {
  if (!firstRun_) return;
  Qt::WindowFlags flags = firstRun_->windowFlags();
  flags.setFlag(Qt::WindowCloseButtonHint, firstRunClosable_);
  if (flags == firstRun_->windowFlags()) return;
  // Told to the window system in place: changing a shown window's flags through the widget hides
  // it and shows it again, and the window that comes back is no longer the active one, so its
  // keys would go nowhere.
  firstRun_->overrideWindowFlags(flags);
  // Without a native window there is nothing to tell: it will be created with the flags just
  // recorded in the widget.
  if (QWindow* handle = firstRun_->windowHandle()) handle->setFlags(flags);
}

// Does not go through makeWindow: the tabs controller is itself the content, and the title follows
// the chosen pane, so openSettings sets it.
QWidget* WindowCoordinator::makeSettingsWindow() {
  if (settings_) return settings_.get();
  settings_.reset(new CoordinatedWindow(VOSSA_FILE::kPlainWindow));
  settingsTabs_ = new SettingsTabsController(model_, router_, updates_, contents_);
  settings_->setContent(settingsTabs_);
  settings_->setObjectName(QStringLiteral("settings"));
  settings_->delegate = this;
  if (onWindowMade) onWindowMade(*settings_);
  settings_->adjustSize();
  centre(settings_.get());
  return settings_.get();
}

// Without a pane, the one stored in the settings is shown. A pane that has no tab leaves both the
// current tab and the title unchanged.
void WindowCoordinator::openSettings(std::optional<appcore::Router::SettingsPane> pane) {
  QWidget* window = makeSettingsWindow();
  const auto shown = pane.value_or(model_.settings->settingsPane());
  if (settingsTabs_) {
    const int index = settingsTabs_->indexOf(shown);
    if (index >= 0) settingsTabs_->setCurrentIndex(index);
  }
  for (const auto& tab : SettingsTabsController::tabs())
    if (tab.pane == shown) window->setWindowTitle(VOSSA_FILE::qs(tab.label));
  activateAndRaise(window);
}

// A running breath is never replaced by a new request. With the panel shown, no key or a breath in
// the player expands it, even if a key was given; a key while on the picker starts a new window.
// With a visible breathe window in the player, that window is raised and the key ignored. Anything
// else goes to makeBreatheWindow.
void WindowCoordinator::openBreathe(std::optional<domain::SessionKey> key) {
  const bool playing = breatheModel_ && breatheModel_->step() == BreatheWindowStep::player;
  const bool orbShown = floatingOrb_ && floatingOrb_->isVisible();
  if (orbShown) {
    if (!key || playing) {
      expandBreatheWindow();
      return;
    }
  } else if (playing && breathe_ && breathe_->isVisible()) {
    activateAndRaise(breathe_.get());
    return;
  }
  activateAndRaise(makeBreatheWindow(key));
}

QWidget* WindowCoordinator::makeBreatheWindow(std::optional<domain::SessionKey> key) {
  // Reuse needs the content to be in the window, not in the panel, and no key; a key always gets a
  // new model and window.
  if (breathe_ && !key && breathe_->content()) return breathe_.get();
  closeBreatheWindow();
  auto made = contents_.breatheModel ? contents_.breatheModel(model_, key) : nullptr;
  if (!made) fatal("WindowCoordinator: the window contents make no breathe model");
  breatheModel_ = made.get();
  QWidget* view = contents_.breatheView ? contents_.breatheView(*breatheModel_, model_, router_) : nullptr;
  breathe_ = makeWindow(view, "breathe", copy::Copy::BreatheWindow::windowTitle(), VOSSA_FILE::kDocumentWindow);
  // The keeper hangs on the content, not on the window, so the model travels along when the
  // content moves to the panel.
  new VOSSA_FILE::Keeper<BreatheWindowControl>(std::move(made), breathe_->content());
  breathe_->setMinimumSize(breatheMinimumSize);
  breathe_->resize(breatheSize);
  centre(breathe_.get());
  return breathe_.get();
}

void WindowCoordinator::makeFloatingOrb() {
  if (floatingOrb_) return;
  floatingOrb_.reset(new VOSSA_FILE::FloatingOrbPanel());
  showOnAllDesktops(floatingOrb_.get());
}

// Acts as a toggle: called while the panel is visible, it expands instead. Without a breathe
// window it first opens one on the picker and then shrinks that.
void WindowCoordinator::shrinkBreatheWindow() {
  if (floatingOrb_ && floatingOrb_->isVisible()) {
    expandBreatheWindow();
    return;
  }
  if (!breathe_) openBreathe(std::nullopt);
  if (!breathe_) return;
  if (!breathe_->isVisible() || !breathe_->content()) return;
  makeFloatingOrb();
  // The panel sits inside the window's lower right corner. With a frame at (100,50) of 800x600, an
  // inset of 20 and a 200x200 panel, the corner would be x = 100+800-20-200 = 680 and y =
  // 50+600-20-200 = 430.
  const QRect frame = breathe_->frameGeometry();
  const int side = floatingOrbSize.width();
  const QPoint corner(frame.x() + frame.width() - floatingOrbInset - side,
                      frame.y() + frame.height() - floatingOrbInset - floatingOrbSize.height());
  floatingOrb_->setContent(breathe_->takeContent());
  floatingOrb_->setGeometry(QRect(corner, floatingOrbSize));
  floatingOrb_->update();
  // Hidden, not closed: a close would reach windowWillClose and end the model. The empty window
  // waits for expandBreatheWindow.
  breathe_->hide();
  // Repeated for each showing, since an X11 window manager drops such state when a window is
  // withdrawn and the panel is reused.
  showOnAllDesktops(floatingOrb_.get());
  activateAndRaise(floatingOrb_.get());
  if (onVisibilityChange) onVisibilityChange();
}

// Does nothing unless the panel holds the content. The window returns at its standard size, not at
// one the user had dragged it to, and the model is not touched, so a running breath continues.
void WindowCoordinator::expandBreatheWindow() {
  if (!floatingOrb_ || !breathe_ || !floatingOrb_->content()) return;
  QWidget* content = floatingOrb_->takeContent();
  floatingOrb_->hide();
  breathe_->setContent(content);
  breathe_->resize(breatheSize);
  activateAndRaise(breathe_.get());
  if (onVisibilityChange) onVisibilityChange();
}

// Tells the model first and clears the pointer, so it hears of the closing once. Works from either
// state, panel or window, and also when nothing is open; onVisibilityChange fires regardless.
void WindowCoordinator::closeBreatheWindow() {
  if (breatheModel_) {
    breatheModel_->windowClosed();
    breatheModel_ = nullptr;
  }
  if (floatingOrb_) {
    // The content belongs to the breathe window: it goes with it.
    if (QWidget* content = floatingOrb_->takeContent()) content->deleteLater();
    floatingOrb_->hide();
  }
  if (breathe_) {
    // Without a delegate the close skips windowWillClose, which would otherwise reset breathe_ in
    // the middle of this method.
    breathe_->delegate = nullptr;
    breathe_->close();
    breathe_.reset();
  }
  if (onVisibilityChange) onVisibilityChange();
}

bool WindowCoordinator::windowShouldClose(QWidget* window) {
  // Quitting and the end of the session are never held up by a window.
  if (ending_ || sessionEnding_) return true;
  if (firstRun_ && window == firstRun_.get()) return firstRunClosable_;
  return true;
}

// Runs inside the window's closeEvent. The breathe and first-run windows are dropped and built
// anew next time; the main, settings and keyboard windows stay in memory for reuse.
void WindowCoordinator::windowWillClose(QWidget* window) {
  if (breathe_ && window == breathe_.get()) {
    if (breatheModel_) {
      breatheModel_->windowClosed();
      breatheModel_ = nullptr;
    }
    if (floatingOrb_) floatingOrb_->hide();
    breathe_->delegate = nullptr;
    breathe_.reset();
  } else if (firstRun_ && window == firstRun_.get()) {
    if (firstRunModel_) {
      // The model is told of the closing before it finishes the first run, whichever way the
      // window was closed.
      firstRunModel_->windowClosed();
      firstRunModel_->finish();
      firstRunModel_ = nullptr;
    }
    firstRun_->delegate = nullptr;
    firstRun_.reset();
  }
  // The settings window survives its closing, so the selected pane is stored here rather than on
  // destruction.
  if (settings_ && window == settings_.get() && settingsTabs_) settingsTabs_->storeSelectedPane();
  // The window is still visible while its close event is handled, so anyVisible() would count it.
  // The callback waits for the next turn of the event loop; deferred_ as context cancels it if the
  // coordinator is gone by then.
  QTimer::singleShot(0, deferred_.get(), [this] {
    if (onVisibilityChange) onVisibilityChange();
  });
}

}  // namespace vossa::app
