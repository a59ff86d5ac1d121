#pragma once
// The desktop parts the live services work through, made once by the program before its
// environment and kept for the whole run: the X display (when there is one), the workspace, the
// keyboard and idle input, the login session's events, the service manager, the X11 window system,
// Qt's screens, the veil panels, browser scripting and the widget host's signals. The services
// that read windows, screens and browsers are handed them from here.
//
// Browser scripting is the extension's host, listening on the runtime folder's browsers.sock,
// made before any service starts (none when it cannot listen). Until the application has words
// for its question to the user, a browser that would need the question is logged once in category
// "Browsers" and stays unanswered.
//
// The X11 workspace names applications by the installed desktop entries; an entry written or
// removed while the program runs is read within about half a second (the folders are watched).
//
// Without an X display (a Wayland session without XWayland, an offscreen run) there is no window
// system, and the workspace and the input are the in-process stand-ins: nothing is running,
// nothing can be veiled, no key is held; this is logged once in category "Desktop".
//
// Settings links open the desktop's own panel where it has one, else the matching pane of the
// application's own Settings window through `showOwnSettingsPane`; the login items' settings of
// the service manager go the same way.
//
// Made after the QApplication, on the main thread; it must outlive every environment made over it.

#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Foundation/UserDefaults.h>
#include <Platform/ApplicationFolderWatcher.h>
#include <Platform/Input.h>
#include <Platform/ServiceManager.h>
#include <Platform/SessionEvents.h>
#include <Platform/SettingsLink.h>
#include <Platform/WidgetCenter.h>
#include <Platform/Workspace.h>
#include <Platform/WorkspaceSessionFeed.h>
#include <Platform/X11Connection.h>
#include <VossaBlocking/VeilPanel.h>
#include <VossaBreathing/LiveAudio.h>

#include <functional>
#include <memory>

namespace vossa::platform {
class ScriptHost;
class Screens;
class WindowSystem;
}  // namespace vossa::platform

namespace vossa::app {

class LivePlatform {
 public:
  LivePlatform(MainExecutor& executor, UserDefaults& defaults);
  ~LivePlatform();
  LivePlatform(const LivePlatform&) = delete;
  LivePlatform& operator=(const LivePlatform&) = delete;

  MainExecutor& executor;
  UserDefaults& defaults;
  // The veil panels' Ctrl+Q: the application's quit action (QCoreApplication::quit) unless set
  // otherwise.
  std::function<void()> quitRequested;
  // Shows the application's own Settings window on a pane, named by its raw value; set by the
  // program once its router exists. Unset, a link that needs the own pane opens nothing.
  std::function<void(const std::string& pane)> showOwnSettingsPane;
  // What breaths play through and ask the output route of: the sound server's, set by the program
  // before it makes an environment; empty (no sound, always speakers) unless set.
  breathing::LiveAudio::Parts audio;

  // Opens a settings topic for the user (the live system setup's and the service manager's way).
  void openSettings(platform::SystemSettingsPane topic);

  bool hasDisplay() const { return x11_ != nullptr; }
  platform::Workspace& workspace() { return *workspace_; }
  const std::shared_ptr<platform::Workspace>& sharedWorkspace() const { return workspace_; }
  platform::Input& input() { return *input_; }
  platform::SessionEvents& session() { return *session_; }
  const std::shared_ptr<platform::ServiceManager>& services() const { return services_; }
  blocking::VeilPanelFactory& panels() { return *panels_; }
  // The other applications' windows; null without an X display.
  platform::WindowSystem* windowSystem() const { return windowSystem_.get(); }
  const std::shared_ptr<platform::Screens>& screens() const { return screens_; }
  // The browsers' scripting; null when the extension's host could not listen.
  const std::shared_ptr<platform::ScriptHost>& scriptHost() const { return scriptHost_; }
  const std::shared_ptr<platform::WidgetCenter>& widgetCenter() const { return widgetCenter_; }

 private:
  std::unique_ptr<platform::SettingsOpener> settingsOpener_;
  std::unique_ptr<platform::X11Connection> x11_;
  Connection displayLost_;
  std::shared_ptr<platform::WindowSystem> windowSystem_;
  std::shared_ptr<platform::Screens> screens_;
  std::shared_ptr<platform::ScriptHost> scriptHost_;
  std::shared_ptr<platform::Workspace> workspace_;
  // Reads the installed applications anew for the X11 workspace when their folders change.
  std::unique_ptr<platform::ApplicationFolderWatcher> applicationFolders_;
  std::unique_ptr<platform::Input> input_;
  std::unique_ptr<platform::SessionEvents> session_;
  // The session's sleep, wake and power off, told by the workspace as a desktop would.
  std::unique_ptr<platform::WorkspaceSessionFeed> sessionFeed_;
  std::shared_ptr<platform::ServiceManager> services_;
  std::unique_ptr<blocking::VeilPanelFactory> panels_;
  std::shared_ptr<platform::WidgetCenter> widgetCenter_;
};

}  // namespace vossa::app
