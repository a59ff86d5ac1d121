/*
 * Turns a ScriptForm into one line of AppleScript that addresses an application by bundle id, and
 * reads such a line back into a form. scriptText joins the constant pieces with the id, the tab
 * words of the browser family and, for setting a URL, the escaped address. parseScript strips the
 * same pieces from the front of a view and refuses text that leaves anything over, so it accepts
 * just the forms written here and not AppleScript in general.
 */
#include <Platform/ScriptForms.h>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// The pieces every form is made of; writing and reading both use them, so the two cannot drift.
constexpr std::string_view tellApplication = "tell application id \"";
constexpr std::string_view afterID = "\" to ";
constexpr std::string_view readURL = "if (count of windows) > 0 then return URL of ";
constexpr std::string_view setURL = "set URL of ";
constexpr std::string_view setURLTo = " to \"";
constexpr std::string_view close = "close ";
constexpr std::string_view goBack = "tell active tab of front window to go back";
constexpr std::string_view readMode = "if (count of windows) > 0 then return mode of front window";
constexpr std::string_view safariTab = "current tab of front window";
constexpr std::string_view chromiumTab = "active tab of front window";

std::string_view tabWords(ScriptFamily family) {
  return family == ScriptFamily::safari ? safariTab : chromiumTab;
}

// On a mismatch `text` is left as it was, so parseScript can try one piece after another.
bool consume(std::string_view& text, std::string_view piece) {
  if (!text.starts_with(piece)) return false;
  text.remove_prefix(piece.size());
  return true;
}

// The family whose tab words make up the whole of `text`.
std::optional<ScriptFamily> tabFamily(std::string_view text) {
  if (text == safariTab) return ScriptFamily::safari;
  if (text == chromiumTab) return ScriptFamily::chromium;
  return std::nullopt;
}

// Undoes escapeScriptLiteral on a literal's contents followed by its closing quote, which must
// end the text. Only the two escapes the writer makes are accepted.
std::optional<std::string> unescapeLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Escaped quotes are consumed together with their backslash below, so a bare quote here is the
    // closing one, and text after it is refused.
    if (c == '"') {
      if (i + 1 != text.size()) return std::nullopt;
      return out;
    }
    if (c == '\\') {
      if (i + 1 == text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return std::nullopt;
      out += text[++i];
      continue;
    }
    out += c;
  }
  return std::nullopt;  // no closing quote
}

}  // namespace VOSSA_FILE
}  // namespace

std::string escapeScriptLiteral(std::string_view text) {
  std::string doubled;
  doubled.reserve(text.size());
  for (char c : text) {
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would be doubled too. For example a"b\c becomes a"b\\c in this pass and
    // a\"b\\c in the next.
    if (c == '\\') doubled += '\\';
    doubled += c;
  }
  std::string out;
  out.reserve(doubled.size());
  for (char c : doubled) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string scriptText(const ScriptForm& form) {
  using namespace VOSSA_FILE;
  using Op = ScriptForm::Operation;
  std::string text;
  text.append(tellApplication).append(form.bundleID).append(afterID);
  switch (form.operation) {
    case Op::activeTabURL:
      text.append(readURL).append(tabWords(form.family));
      break;
    case Op::setActiveTabURL:
      text.append(setURL).append(tabWords(form.family)).append(setURLTo);
      text.append(escapeScriptLiteral(form.url)).append("\"");
      break;
    case Op::closeActiveTab:
      text.append(close).append(tabWords(form.family));
      break;
    case Op::goBack:
      text.append(goBack);
      break;
    case Op::frontWindowPrivacy:
      text.append(readMode);
      break;
  }
  return text;
}

std::optional<ScriptForm> parseScript(std::string_view text) {
  using namespace VOSSA_FILE;
  using Op = ScriptForm::Operation;
  if (!consume(text, tellApplication)) return std::nullopt;
  const std::size_t idEnd = text.find('"');
  if (idEnd == std::string_view::npos || idEnd == 0) return std::nullopt;
  ScriptForm form;
  form.bundleID = std::string(text.substr(0, idEnd));
  // The id is not unescaped, so a backslash, which could make the quote found above part of the
  // literal, is refused.
  if (form.bundleID.find('\\') != std::string::npos) return std::nullopt;
  text.remove_prefix(idEnd);
  if (!consume(text, afterID)) return std::nullopt;

  // This form and the next name no tab words, so they must match whole, and `family` keeps its
  // default.
  if (text == goBack) {
    form.operation = Op::goBack;
    return form;
  }
  if (text == readMode) {
    form.operation = Op::frontWindowPrivacy;
    return form;
  }
  if (consume(text, readURL)) {
    form.operation = Op::activeTabURL;
  } else if (consume(text, close)) {
    form.operation = Op::closeActiveTab;
  } else if (consume(text, setURL)) {
    form.operation = Op::setActiveTabURL;
    // The tab words do not contain this separator, so the first match is the right one even when
    // the URL holds the same text.
    const std::size_t to = text.find(setURLTo);
    if (to == std::string_view::npos) return std::nullopt;
    auto url = unescapeLiteral(text.substr(to + setURLTo.size()));
    if (!url) return std::nullopt;
    form.url = std::move(*url);
    // What is left is the tab words alone, as in the other two branches, for tabFamily to match
    // whole.
    text = text.substr(0, to);
  } else {
    return std::nullopt;
  }
  auto family = tabFamily(text);
  if (!family) return std::nullopt;
  form.family = *family;
  return form;
}

}  // namespace vossa::platform
