/*
 * Builds the text of the desktop entry, edits mimeapps.list as text, and writes either file only
 * when its content would change. The text functions touch no disk; registerSchemeHandler reads the
 * files, compares them with that text and does the writing. The entry goes first, so mimeapps.list
 * is not made to name an entry that could not be written. A newly written entry also starts a
 * refresh of the desktop database on a detached thread, whose outcome reaches only the log.
 */
#include "DesktopIntegration.h"

#include <Foundation/Files.h>
#include <Foundation/Logger.h>
#include <Platform/DesktopEntry.h>
#include <Platform/Spawn.h>
#include <SharedState/VossaLink.h>

#include <VossaIdentity.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

constexpr std::string_view defaultsGroup = "[Default Applications]";

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

std::string trimmed(std::string_view line) {
  auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  auto last = line.find_last_not_of(" \t\r");
  return std::string(line.substr(first, last - first + 1));
}

// The key of a "key=value" line, without spaces around it; empty for other lines.
std::string keyOf(std::string_view line) {
  auto equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return trimmed(line.substr(0, equals));
}

// Both the entry's MimeType line and the key in mimeapps.list come from here, since the
// association works only when the two agree.
std::string schemeMimeType() { return "x-scheme-handler/" + shared::VossaLink::scheme(); }

}  // namespace VOSSA_FILE
}  // namespace

std::string desktopEntryID() { return std::string(identity::appBundleID) + ".desktop"; }

Expected<std::string, std::string> schemeHandlerEntryText(const std::string& executable,
                                                          const std::optional<std::string>& icon) {
  auto exec = platform::execValue({executable});
  if (!exec) return unexpected("The application's path cannot be written into its desktop entry: " + exec.error());
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Vossa\n";
  // execValue serves only as a check here and its result is dropped: an icon path it refuses
  // leaves the Icon line out, where a refused executable fails the whole entry.
  if (icon && platform::execValue({*icon})) text += "Icon=" + platform::escapeString(*icon) + "\n";
  // "%u", the field code for one link, is added after execValue has treated the path, so it is not
  // taken as part of the file name.
  text += "Exec=" + platform::escapeString(*exec + " %u") + "\n" +
          "Terminal=false\n"
          "Categories=Utility;\n"
          "MimeType=" +
          VOSSA_FILE::schemeMimeType() + ";\n" + "StartupWMClass=" + std::string(windowClass) + "\n";
  return text;
}

std::string withDefaultApplication(std::string_view mimeapps, std::string_view mimeType, std::string_view entryID) {
  const std::string key(mimeType);
  auto lines = VOSSA_FILE::splitLines(mimeapps);
  std::vector<std::string> out(lines.begin(), lines.end());
  // Builds the whole line from the old value. With entryID "v.desktop", the value "a.desktop;
  // v.desktop;a.desktop" becomes "v.desktop;a.desktop;".
  auto lineFor = [&](std::string_view previous) {
    // Ours first, then the others as they were, each once.
    std::string value = std::string(entryID) + ";";
    std::string_view rest = previous;
    while (!rest.empty()) {
      auto end = rest.find(';');
      auto item = VOSSA_FILE::trimmed(rest.substr(0, end));
      // The semicolons around the item make the search match whole names, so "a.desktop" is not
      // found inside "ba.desktop".
      if (!item.empty() && item != entryID && value.find(";" + item + ";") == std::string::npos &&
          !value.starts_with(item + ";"))
        value += item + ";";
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return key + "=" + value;
  };
  // The line of the key in the group, replaced; else a new line at the group's top; else the
  // group, made at the end.
  std::optional<std::size_t> groupStart, groupEnd;
  // The end is tested before the start: the other way round, the group's own header would also end
  // it and the group would look empty. Only the first group of that name counts.
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto line = VOSSA_FILE::trimmed(out[i]);
    if (!line.starts_with('[')) continue;
    if (groupStart && !groupEnd) groupEnd = i;
    if (line == VOSSA_FILE::defaultsGroup && !groupStart) groupStart = i;
  }
  if (groupStart) {
    bool replaced = false;
    // Without a later header the group runs to the end of the text. The search stops at the first
    // line with the key.
    for (std::size_t i = *groupStart + 1; i < groupEnd.value_or(out.size()) && !replaced; ++i) {
      if (VOSSA_FILE::keyOf(out[i]) != key) continue;
      // The view points into the line being replaced; that holds because lineFor returns a
      // finished string before the assignment.
      out[i] = lineFor(std::string_view(out[i]).substr(out[i].find('=') + 1));
      replaced = true;
    }
    if (!replaced) out.insert(out.begin() + static_cast<std::ptrdiff_t>(*groupStart + 1), lineFor({}));
  } else {
    // A blank line sets the new group apart, unless the text is empty or already ends with one.
    if (!out.empty() && !VOSSA_FILE::trimmed(out.back()).empty()) out.emplace_back();
    out.emplace_back(VOSSA_FILE::defaultsGroup);
    out.push_back(lineFor({}));
  }
  std::string text;
  // Each line gets a newline, so a last line without one gains it. A second pass over the result
  // changes nothing, which lets registerSchemeHandler skip the write on later starts.
  for (const auto& line : out) text += line + "\n";
  return text;
}

DesktopPlaces DesktopPlaces::current() { return {applicationSupportDirectory(), configDirectory()}; }

Expected<bool, std::string> registerSchemeHandler(const std::string& executable, const std::optional<std::string>& icon,
                                                  const DesktopPlaces& places) {
  auto text = schemeHandlerEntryText(executable, icon);
  if (!text) return unexpected(text.error());
  const std::string folder = joinPath(places.dataHome, "applications");
  const std::string path = joinPath(folder, desktopEntryID());
  bool written = false;
  if (readFile(path, platform::DesktopEntry::maxSize) != *text) {
    if (auto error = createDirectories(folder, 0700))
      return unexpected("cannot make " + folder + ": " + error.message());
    if (auto error = writeFileAtomically(path, *text, 0644))
      return unexpected("cannot write " + path + ": " + error.message());
    written = true;
  }
  const std::string mimeapps = joinPath(places.configHome, "mimeapps.list");
  // A file that is there but cannot be read whole is left alone: rewriting it would lose the
  // user's other associations.
  std::error_code ec;
  // A failed check counts as existing, so a file that cannot be examined is not mistaken for a
  // missing one and replaced.
  const bool exists = std::filesystem::exists(mimeapps, ec) || ec;
  const auto read = readFile(mimeapps, 1024 * 1024);
  if (exists && !read) return unexpected("cannot read " + mimeapps + "; the default handler was not set");
  const std::string before = read.value_or("");
  const std::string after = withDefaultApplication(before, VOSSA_FILE::schemeMimeType(), desktopEntryID());
  if (after != before) {
    if (auto error = createDirectories(places.configHome, 0700))
      return unexpected("cannot make " + places.configHome + ": " + error.message());
    if (auto error = writeFileAtomically(mimeapps, after, 0644))
      return unexpected("cannot write " + mimeapps + ": " + error.message());
  }
  // Only a new entry calls for the refresh; a change to mimeapps.list alone does not. The thread
  // holds its own copy of `folder` because it can outlive this call.
  if (written && platform::isOnPath("update-desktop-database")) {
    // On a thread of its own: the start-up does not wait for it.
    std::thread([folder] {
      if (auto line = refreshDesktopDatabase(folder, desktopDatabaseSeconds); !line.empty())
        Logger(std::string(identity::identifierPrefix), "DesktopEntry").notice("%{public}s", line);
    }).detach();
  }
  return written;
}

std::string refreshDesktopDatabase(const std::string& folder, double seconds) {
  constexpr std::size_t cap = 1024;
  // One byte beyond the cap is collected to tell full from cut output: 1024 bytes are logged
  // whole, 1025 are cut to 1024 and marked with "…".
  auto ran = platform::runAndWait({"update-desktop-database", folder}, {.seconds = seconds, .outputCap = cap + 1});
  if (!ran) return ran.error();
  if (ran->first == 0 && ran->second.empty()) return {};
  std::string said = ran->second.size() > cap ? ran->second.substr(0, cap) + "…" : ran->second;
  // One line in the log, whatever it printed.
  for (char& c : said)
    if (c == '\n' || c == '\r') c = ' ';
  return "update-desktop-database ended with " + std::to_string(ran->first) + ": " + said;
}

}  // namespace vossa::app
