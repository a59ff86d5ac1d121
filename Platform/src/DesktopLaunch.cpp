/*
 * Checks an address or a desktop entry's path and hands it to a detached helper process, xdg-open
 * or gio. Input that fails a check comes back as an error text, and nothing is spawned.
 */
#include <Platform/DesktopLaunch.h>
#include <Platform/Spawn.h>

#include <sys/stat.h>

namespace vossa::platform {

bool isAbsoluteURL(std::string_view text) {
  auto colon = text.find(':');
  // Something must follow the colon: "mailto:" alone is refused, "a:b" passes.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(text[0])) return false;
  // For "http:x" the colon is at 4, so this checks "ttp"; the first letter is done above.
  for (char c : text.substr(1, colon - 1))
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and get refused.
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

Expected<std::int32_t, std::string> openURL(std::string_view url) {
  if (!isAbsoluteURL(url)) return unexpected(std::string("not an absolute address"));
  return spawnDetached({"xdg-open", std::string(url)});
}

Expected<std::int32_t, std::string> launchDesktopFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || path[0] != '/') return unexpected(std::string("not an absolute path: ") + path);
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return unexpected(path + ": no such desktop entry");
  if (!isOnPath("gio")) return unexpected(std::string("gio is not installed"));
  return spawnDetached({"gio", "launch", path});
}

}  // namespace vossa::platform
