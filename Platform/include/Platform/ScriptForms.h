#pragma once
// The five scripts that drive a browser's front tab, written and read by one rule.
//
// Browser scripting writes a script from a form; the hosts that execute scripts read the text
// back into its form. A text is a form only when it is byte for byte one of the scripts below
// apart from the bundle identifier and the one quoted URL literal, so nothing else a text might
// hold is ever acted on. With ID the browser's bundle identifier and TAB "current tab of front
// window" (Safari family) or "active tab of front window" (Chromium family):
//
//   activeTabURL        tell application id "ID" to if (count of windows) > 0 then return URL of TAB
//   setActiveTabURL     tell application id "ID" to set URL of TAB to "ESCAPED URL"
//   closeActiveTab      tell application id "ID" to close TAB
//   goBack              tell application id "ID" to tell active tab of front window to go back
//   frontWindowPrivacy  tell application id "ID" to if (count of windows) > 0 then return mode of front window
//
// goBack and frontWindowPrivacy exist for the Chromium family only.

#include <optional>
#include <string>
#include <string_view>

namespace vossa::platform {

// How a browser names its front tab in scripts.
enum class ScriptFamily { safari, chromium };

struct ScriptForm {
  enum class Operation { activeTabURL, setActiveTabURL, closeActiveTab, goBack, frontWindowPrivacy };

  Operation operation = Operation::activeTabURL;
  std::string bundleID;
  // The words the script names the tab with; chromium for goBack and frontWindowPrivacy.
  ScriptFamily family = ScriptFamily::chromium;
  // The URL to load, unescaped (setActiveTabURL only).
  std::string url;

  bool operator==(const ScriptForm&) const = default;
};

// The script text of a form. The bundle identifier is placed as given (identifiers hold no quote
// or backslash); the URL is escaped.
std::string scriptText(const ScriptForm& form);

// The form a text is written in; none when the text is not exactly one of the forms, when the
// bundle identifier is empty or holds a quote or backslash, or when the URL literal is not one
// escaped literal ending the text.
std::optional<ScriptForm> parseScript(std::string_view text);

// A text as a script string literal's contents: first every backslash is doubled, then every
// double quote gets a backslash before it. Nothing else changes.
std::string escapeScriptLiteral(std::string_view text);

}  // namespace vossa::platform
