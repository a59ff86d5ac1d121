#pragma once
// Owns every window of the application except the status item's popover: the main window, the
// settings window with its tabs, the breathe window and the floating orb panel it shrinks into,
// the first-run window and the keyboard-shortcuts window. It makes each window on first use and
// reuses it, decides what closing does, moves the breathe window's content between the window and
// the orb, and reports every change of visibility through `onVisibilityChange`.
//
// Every window hosts its view in a VossaRoot (the user's text size). The router reaches the
// coordinator through callbacks: the delegate points `openWindow` at open(); the coordinator
// installs the breathe-window and first-run callbacks itself, each doing nothing once the
// coordinator is gone.
//
// Windows are top-level widgets that are only hidden when closed (the breathe and first-run
// windows are released once closed); closing the last one never ends the run. The windows'
// close rules (the platform's windowShouldClose: and windowWillClose:) run from their close
// events: windowShouldClose() may refuse, windowWillClose() follows an accepted close.
//
// Main thread only. The model, router, update control and defaults must outlive the coordinator.

#include "WindowContents.h"

#include <DomainModel/Breathing.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/UserDefaults.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaFeatures/Settings/UpdatesControl.h>

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace vossa::app {

using features::UpdatesControl;

class SettingsTabsController;
class WindowCoordinator;

// A window of the coordinator: asks its delegate before closing and tells it after.
class CoordinatedWindow : public QWidget {
 public:
  explicit CoordinatedWindow(Qt::WindowFlags flags);

  // Null: closing runs no rules.
  WindowCoordinator* delegate = nullptr;

  // The hosted widget (a VossaRoot), or null while it lives elsewhere.
  QWidget* content() const { return content_; }
  // Hosts `content` (taking it over), replacing nothing: the window must be empty.
  void setContent(QWidget* content);
  // Gives the hosted widget up (without a parent); null when empty.
  QWidget* takeContent();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* content_ = nullptr;
};

class WindowCoordinator {
 public:
  // Sizes and names of the windows.
  static constexpr QSize mainSize{1100, 740}, mainMinimumSize{820, 560};
  static constexpr QSize breatheSize{520, 560}, breatheMinimumSize{360, 400};
  static constexpr QSize firstRunSize{720, 560};
  static constexpr QSize keyboardShortcutsSize{1180, 900}, keyboardShortcutsMinimumSize{480, 400};
  static constexpr QSize floatingOrbSize{160, 160};
  // How far the orb's right and bottom edges lie inside the breathe window's.
  static constexpr int floatingOrbInset = 20;
  static constexpr const char* mainAutosaveName = "VossaMainWindow";
  static constexpr const char* keyboardShortcutsAutosaveName = "VossaKeyboardShortcuts";

  // Installs the router's shrinkBreatheWindow, expandBreatheWindow, closeBreatheWindow and
  // setFirstRunClosable. `updates` may be null (no update control for the settings panes).
  // Window frames with an autosave name are kept in `defaults`.
  WindowCoordinator(appcore::AppModel& model, appcore::Router& router, UpdatesControl* updates,
                    UserDefaults& defaults, WindowContents contents = WindowContents::placeholders());
  ~WindowCoordinator();
  WindowCoordinator(const WindowCoordinator&) = delete;
  WindowCoordinator& operator=(const WindowCoordinator&) = delete;

  // Looks at the login items, opens the window (making it on first use), activates it and then
  // calls onVisibilityChange.
  void open(const appcore::Router::Window& window);
  // Whether that window exists and is the active window (its pane or session does not matter).
  bool isKey(const appcore::Router::Window& window) const;
  // Whether the main, settings, breathe, first-run or keyboard-shortcuts window is visible; the
  // floating orb does not count.
  bool anyVisible() const;
  // Makes or returns the first-run window without showing it.
  QWidget* showFirstRun();

  // Called after any window is shown, hidden or closed.
  std::function<void()> onVisibilityChange;
  // Called with every main, settings, breathe, first-run and keyboard-shortcuts window once it is
  // made, before it first shows (the main menu goes onto it).
  std::function<void(QWidget& window)> onWindowMade;

  void openSettings(std::optional<appcore::Router::SettingsPane> pane);
  void openBreathe(std::optional<domain::SessionKey> key);
  QWidget* makeBreatheWindow(std::optional<domain::SessionKey> key);
  void shrinkBreatheWindow();
  void expandBreatheWindow();
  void closeBreatheWindow();
  void setFirstRunClosable(bool closable);
  // The application quits (or the session ends and takes it along): from now on no window refuses
  // to close, and the first-run window closes at once, its model told as for any close (the
  // window went away, then the first run finished; a running first breath ends early).
  void applicationWillEnd();
  // While the session ends, a close the window manager sends is never refused.
  void setSessionEnding(bool ending);

  // The close rules of the windows.
  bool windowShouldClose(QWidget* window);
  void windowWillClose(QWidget* window);

  // The fields, for the menus and tests: null where none exists.
  QWidget* mainWindow() const { return main_.get(); }
  QWidget* settingsWindow() const { return settings_.get(); }
  SettingsTabsController* settingsTabs() const { return settingsTabs_; }
  CoordinatedWindow* breatheWindow() const { return breathe_.get(); }
  BreatheWindowControl* breatheModel() const { return breatheModel_; }
  QWidget* floatingOrb() const { return floatingOrb_.get(); }
  QWidget* firstRunWindow() const { return firstRun_.get(); }
  QWidget* keyboardShortcutsWindow() const { return keyboardShortcuts_.get(); }
  FirstRunControl* firstRunModel() const { return firstRunModel_; }
  bool firstRunClosable() const { return firstRunClosable_; }

 private:
  // Hides a window and deletes it on a later turn of the loop: a window may go away from inside
  // its own event handlers.
  struct LaterDelete {
    void operator()(QWidget* window) const;
  };
  using WindowPtr = std::unique_ptr<CoordinatedWindow, LaterDelete>;

  QWidget* showMain();
  QWidget* makeKeyboardShortcutsWindow();
  QWidget* makeSettingsWindow();
  // A new window of the coordinator hosting `view` in a VossaRoot.
  WindowPtr makeWindow(QWidget* view, const char* identifier, const std::string& title, Qt::WindowFlags flags);
  // Restores the frame saved under `autosaveName`, else sizes and centres the window; then keeps
  // its frame under that name.
  void placeWithAutosave(QWidget* window, QSize contentSize, const char* autosaveName);
  void makeFloatingOrb();
  void applyFirstRunClosable();
  void visibilityChanged();

  appcore::AppModel& model_;
  appcore::Router& router_;
  UpdatesControl* updates_;
  UserDefaults& defaults_;
  WindowContents contents_;
  WindowPtr main_;
  WindowPtr settings_;
  SettingsTabsController* settingsTabs_ = nullptr;  // owned by the settings window
  WindowPtr breathe_;
  // The window models live as long as their window's content (which owns them), so a view that
  // closes its own window can still use its model while its handler returns.
  BreatheWindowControl* breatheModel_ = nullptr;
  WindowPtr floatingOrb_;
  WindowPtr firstRun_;
  WindowPtr keyboardShortcuts_;
  FirstRunControl* firstRunModel_ = nullptr;
  bool firstRunClosable_ = false;
  bool ending_ = false;
  bool sessionEnding_ = false;
  // The receiver of the deferred visibility calls: gone with the coordinator, so they drop.
  std::unique_ptr<QObject> deferred_;
  LifetimeToken alive_;
};

// Centres a top-level window on its screen's available area (the primary screen when it has none).
void centre(QWidget* window);

}  // namespace vossa::app
