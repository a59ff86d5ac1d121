#pragma once
// The one interface through which the application touches what needs the user's consent or an
// administrator: window access, browser scripting consent, the login item, the keep-alive agent,
// the privileged helper and its commitment requests, the guard of the application's bundle, and
// the settings panes where the user fixes any of these.
//
// LiveSystemSetup adapts the blocking module's wrappers; FakeSystemSetup is the scripted double of
// seeded runs and tests. Main thread only. Each asynchronous requirement answers exactly once, on
// the main thread, through its callback; an answer that is known at once may come before the call
// returns.
//
// Names: open(URL) is the overload open(const std::string& url); onAppChange's setter is
// setOnAppChange.

#include <VossaAppCore/SystemSettingsPane.h>

#include <Foundation/Date.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaHelperCore/HelperClient.h>
#include <VossaHelperCore/HelperDaemon.h>

#include <functional>
#include <string>

namespace vossa::appcore {

using blocking::BrowserCoverage;
using blocking::KnownBrowser;
using blocking::LoginItemState;
using helper::HelperReply;
using helper::HelperState;

class SystemSetup {
 public:
  template <class T>
  using Answer = std::function<void(T)>;

  virtual ~SystemSetup() = default;

  // The process may list, follow and cover other applications' windows.
  virtual bool isAccessibilityTrusted() const = 0;
  // Lets the system ask the user for window access where it can.
  virtual void promptAccessibility() = 0;
  // Asks whether the application may script the browser, letting the user be asked.
  virtual void requestAutomation(const KnownBrowser& browser, Answer<BrowserCoverage::State> answer) = 0;
  // Registers (on) or unregisters the application as login item; answers the state afterwards.
  virtual void setLoginItem(bool on, Answer<LoginItemState> answer) = 0;
  // Registers or unregisters the keep-alive agent; answers when done.
  virtual void setKeepAliveAgent(bool on, std::function<void()> done) = 0;
  virtual LoginItemState keepAliveAgentState() = 0;
  // Fixed when the setup was made.
  virtual bool isAdministrator() const = 0;
  virtual void open(SystemSettingsPane pane) = 0;
  virtual void open(const std::string& url) = 0;
  // Turns the bundle guard on or off.
  virtual void guardApp(bool on) = 0;
  // Where the application's bundle is now.
  virtual std::string appPath() const = 0;
  // The user deliberately removed the bundle during a commitment and it was let go.
  virtual bool appReleased() const = 0;
  // Runs on the main thread after the bundle guard handled a change of the bundle.
  virtual const std::function<void()>& onAppChange() const = 0;
  virtual void setOnAppChange(std::function<void()> callback) = 0;
  virtual HelperState helperState() const = 0;
  virtual void installHelper(Answer<HelperState> answer) = 0;
  virtual void uninstallHelper(Answer<HelperState> answer) = 0;
  // Asks the helper to hold the bundle at `appPath` until `until`; `started` is when the
  // commitment began.
  virtual void helperBegin(const std::string& appPath, Date until, Date started, Answer<HelperReply> answer) = 0;
  virtual void helperHeartbeat(Answer<HelperReply> answer) = 0;
  virtual void helperEnd(Answer<HelperReply> answer) = 0;
  // Tells the helper that the login session ends; blocks for at most half a second.
  virtual void helperSessionEnding() = 0;
};

}  // namespace vossa::appcore
