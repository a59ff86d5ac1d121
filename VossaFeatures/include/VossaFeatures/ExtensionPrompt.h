#pragma once
// The question for a browser whose tabs Vossa cannot read yet: consent to a Chromium-family browser
// means loading Vossa's own extension into it, which only the user can do. The live script host
// shows this dialog (through `extensionPrompt`) when a view asks for a browser's consent
// (AppModel::allow) while the browser runs without the extension connected; it has written the
// browser's native-messaging host manifest just before, so the three steps here are all the user
// does.
//
// ExtensionPrompt, a dialog over the window whose request caused it (window-modal; application-
// modal when no window asked), drawn on a SheetScaffold: the title names the browser, the
// subtitle says why, then three numbered steps (open chrome://extensions and switch on Developer
// mode; Load unpacked and select the folder shown; allow it in Incognito), the extension's folder
// as it stands, and a line saying the window closes by itself. Footer: "Show the folder" (opens the
// folder with the desktop's file manager, the dialog stays), then "Not now" (Escape) and "Done"
// (Return). It answers exactly once, then closes:
// - Done: `done`. The extension connects by itself once loaded; until it does, the browser still
//   needs permission.
// - Not now, Escape or the window's close button: `notNow`, which the host keeps as the user's
//   refusal (browsers.json), so the browser reads as not allowed until it is asked again.
// - The browser's extension connecting while the dialog is open (the host's browserConnected):
//   `connected`, and the dialog closes by itself.
// - The dialog going away with its window before any of these: `gone`, which records nothing.
//
// The requesting window: the view that calls AppModel::allow names its window just before, with
// `ExtensionPrompt::setRequestingWindow(window())` (the settings window's Browsers pane, the
// first-run window's browser step). The next prompt opens over that window and forgets it; when
// none was named, or it has closed meanwhile, the prompt opens over the active window.
//
// Identifiers: "extensionPrompt" (the dialog), "extensionPrompt.showFolder", ".notNow", ".done",
// ".folder" (the folder's path). Texts from Copy.ExtensionPrompt; the folder and the browser's name
// are shown as they stand.
//
// Main thread only. A dialog deletes itself once it has answered.

#include <VossaBlocking/ExtensionScriptHost.h>
#include <VossaBlocking/KnownBrowser.h>

#include <Foundation/Signal.h>

#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>

namespace vossa::design {
class BorderedButton;
class RoleText;
}  // namespace vossa::design

namespace vossa::features {

class SheetCancelButton;
class SheetDefaultButton;
class SheetScaffold;

class ExtensionPrompt final : public QDialog {
 public:
  enum class Outcome { done, notNow, connected, gone };

  struct Ports {
    std::string extensionFolder;  // the unpacked extension's folder, absolute
    // Opens an address (a file:// address of the folder) with the desktop.
    std::function<void(const std::string& url)> open;
    // Subscribes to the browsers' extensions connecting (their bundle identifiers, main thread);
    // null: no connection is seen.
    std::function<Connection(std::function<void(const std::string&)>)> watchConnections;
  };

  static constexpr int dialogWidth = 480;
  static constexpr double stepSpacing = 10;  // between the steps
  static constexpr double numberSide = 22;   // the disc that carries a step's number

  // Shown at once; `answer` is called exactly once (see above), after which the dialog closes.
  ExtensionPrompt(blocking::KnownBrowser browser, Ports ports, std::function<void(Outcome)> answer,
                  QWidget* parent = nullptr);
  ~ExtensionPrompt() override;

  const blocking::KnownBrowser& browser() const { return browser_; }
  SheetScaffold* scaffold() const { return scaffold_; }
  design::BorderedButton* showFolderButton() const { return showFolder_; }
  SheetCancelButton* notNowButton() const;
  SheetDefaultButton* doneButton() const;
  design::RoleText* folderText() const { return folder_; }

  // Ends the dialog with an outcome, as its buttons and the connection do.
  void finish(Outcome outcome);

  // Names the window that is about to ask (see above); its top-level window is kept.
  static void setRequestingWindow(QWidget* window);
  // The window the next prompt opens over, which is then forgotten: the named one while it is
  // shown, else the active window (none when there is none).
  static QWidget* takeRequestingWindow();

  // What the host keeps of an outcome: `decline` for notNow, else `addExtension` (which keeps no
  // refusal).
  static blocking::ExtensionScriptHost::PromptAnswer promptAnswer(Outcome outcome);

 protected:
  void reject() override;
  bool event(QEvent* event) override;

 private:
  void fitHeight();

  blocking::KnownBrowser browser_;
  Ports ports_;
  std::function<void(Outcome)> answer_;
  SheetScaffold* scaffold_ = nullptr;
  design::BorderedButton* showFolder_ = nullptr;
  design::RoleText* folder_ = nullptr;
  Connection connected_;
};

// The live script host's prompt: an ExtensionPrompt over the requesting window for each browser
// the host asks about, answering the host with `promptAnswer` of its outcome.
blocking::ExtensionScriptHost::Prompt extensionPrompt(ExtensionPrompt::Ports ports);

}  // namespace vossa::features
