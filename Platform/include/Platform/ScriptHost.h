#pragma once
// Where browser scripts are executed and automation consent is asked.
//
// Browser scripting hands the host a script text (one of the forms in ScriptForms.h) and gets
// back what a browser answers: a result text or none, or an error with the browser's error number
// and message. The program makes one host at start and hands it to the browser watcher and the
// system setup: the live host relays to the browsers themselves, demonstration runs and tests use
// SimulatedBrowsers. A host is called from worker threads, several at a time, so every
// implementation is thread-safe; whoever scripts keeps a shared reference while a script runs.

#include <Foundation/Expected.h>
#include <Foundation/Signal.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vossa::platform {

class ScriptHost {
 public:
  // What a failed script reports. A browser may leave out the number or the message.
  struct Error {
    std::optional<int> number;
    std::optional<std::string> message;
    bool operator==(const Error&) const = default;
  };
  // A result text (none when the script returned nothing), or an error.
  using Outcome = Expected<std::optional<std::string>, Error>;

  // Status codes of consentStatus.
  static constexpr std::int32_t consentGranted = 0;
  static constexpr std::int32_t consentDenied = -1743;
  static constexpr std::int32_t consentNotAsked = -1744;
  static constexpr std::int32_t processNotFound = -600;

  virtual ~ScriptHost() = default;

  // Executes one script text and answers on the calling thread. A text that is not one of the
  // known forms is never evaluated: it answers -2741 with a message.
  virtual Outcome execute(const std::string& source) = 0;

  // Whether the application may script the browser with this bundle identifier: 0 granted,
  // -1743 denied, -1744 not asked yet, -600 not running, or another status the host met. With
  // `prompt` true the host may ask the user first (and wait for the answer) when the user has not
  // been asked yet.
  virtual std::int32_t consentStatus(const std::string& bundleID, bool prompt) = 0;

  // A browser (its bundle identifier) said that its front tab, or that tab's address, may have
  // changed. It says no more than that: whoever cares asks for the URL. Emitted on the main
  // thread, and connected to there; a host that hears no such word never emits it.
  Signal<std::string> frontTabChanged;

  // A browser (its bundle identifier) became scriptable: its extension connected. Emitted on the
  // main thread, and connected to there; a host whose browsers need no connection never emits it.
  Signal<std::string> browserConnected;
};

}  // namespace vossa::platform
