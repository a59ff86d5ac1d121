#pragma once
// The live script host: browser scripts go to our extension in Chromium-family browsers, through
// the native-messaging host program and the application's socket `browsers.sock`.
//
// The host listens on the socket through the main executor. A connection is taken only from a
// process of this user whose parent (the process that started it) runs the installed executable of
// a covered browser of the Chromium family (`Options::browserExecutables`); a process's name proves
// nothing, since any process can set its own. The connection then speaks for that browser,
// whatever it says. Anything else is closed at once, with a log line naming the parent and its
// executable, and so is a connection that sends a frame of the length 0 or over 1 MiB, a frame that
// is not an answer, or an answer to no open request.
//
// execute() reads the script into its form and sends it, as a request, to the oldest open
// connection of the browser the script names (a later one of the same browser waits as a standby
// until the ones before it close, so a second host cannot take over a browser's answers); it
// answers as a browser would: a text that is no form -2741;
// a browser that is not running -600; no connection, an answer that is not one, a connection
// that ends or no answer within the deadline (2 s) -609; no window -1719; another failure of
// the extension -2700 with its message.
//
// A notice from a connection ("frontTab": the front tab or its address may have changed) is told
// through frontTabChanged with the connection's browser, after the read that brought it; a notice
// of an unknown kind is passed over, and one that cannot be read closes the connection.
// A connection that is taken is told through browserConnected with its browser, on the main
// thread, so a browser in front is read at once instead of at the next poll.
//
// Consent: a connection from the browser open 0; the browser not running -600; declined by the
// user in our prompt -1743 (kept in browsers.json); otherwise -1744. With `prompt`, for a
// running browser without a connection, the host manifest is written into the browser's
// NativeMessagingHosts folder (refused when that folder is a symbolic link or not the user's)
// and the application's prompt is shown; its answer decides between -1743 and -1744.
//
// execute() and consentStatus() may be called from any thread but the main one while the main
// executor runs; they wait for its answers. Everything else is for the main thread.

#include <VossaBlocking/KnownBrowser.h>

#include <Foundation/Expected.h>
#include <Foundation/Logger.h>
#include <Foundation/MainExecutor.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/ScriptHost.h>
#include <Platform/Workspace.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::blocking {

class ExtensionScriptHost final : public platform::ScriptHost {
 public:
  enum class PromptAnswer { addExtension, decline };
  // Shows the application's question for a browser (on the main thread) and calls `answer` once,
  // on the main thread, now or later.
  using Prompt = std::function<void(const KnownBrowser&, std::function<void(PromptAnswer)> answer)>;

  // Where a covered browser's executable is installed.
  struct BrowserExecutable {
    std::string bundleID;
    std::string path;
  };
  // The installed places of the Chromium-family browsers' executables on Linux, from the known
  // browsers' Linux places (LinuxBrowsers.h), each under `root` (tests place copies there).
  static std::vector<BrowserExecutable> installedBrowserExecutables(const std::string& root = "");

  struct Options {
    std::string socketPath;      // the socket to listen on
    std::string consentFile;     // where declined browsers are kept
    std::string configHome;      // the folder holding the browsers' own settings folders
    std::string hostProgram;     // the absolute path of vossa-browser-host, for the manifests
    TimeInterval deadline = 2.0;  // on the main executor's clock
    // How long, in real seconds, a waiting script waits at most for the main thread, so that a
    // script never outwaits a main thread that itself waits for it.
    double realTimeLimit = 3.0;
    // The executables whose processes may start our host, and the browser each one is.
    std::vector<BrowserExecutable> browserExecutables = installedBrowserExecutables();
  };

  // The options of the application: the socket in the runtime folder, browsers.json in the
  // application's configuration folder, the browsers' folders in $XDG_CONFIG_HOME and the host
  // program next to the running program. Refused when the runtime folder cannot be used.
  static Expected<Options, std::string> standardOptions();

  // `executor` and `workspace` outlive the host.
  ExtensionScriptHost(MainExecutor& executor, platform::Workspace& workspace, Options options, Prompt prompt);
  ~ExtensionScriptHost() override;
  ExtensionScriptHost(const ExtensionScriptHost&) = delete;
  ExtensionScriptHost& operator=(const ExtensionScriptHost&) = delete;

  // Starts listening (replacing a socket file of ours left at the path). Main thread.
  Expected<void, std::string> start();

  Outcome execute(const std::string& source) override;
  std::int32_t consentStatus(const std::string& bundleID, bool prompt) override;

  // The browsers with a connection now, in table order. Any thread.
  std::vector<std::string> connectedBrowsers() const;

  // The NativeMessagingHosts folder of a browser below the configuration folder (in its settings
  // folder, LinuxBrowsers.h); none for a browser that has none on Linux.
  static std::optional<std::string> nativeMessagingFolder(const std::string& configHome, const KnownBrowser& browser);
  // Writes the host manifest for `hostProgram` into a browser's folder, making the folder when it
  // is missing; refused with the reason for a folder that is a symbolic link or not the user's.
  static Expected<void, std::string> writeHostManifest(const std::string& folder, const std::string& hostProgram);

  class Core;

 private:
  MainExecutor& executor_;
  std::shared_ptr<Core> core_;
};

}  // namespace vossa::blocking
