#include <VossaHelperCore/AppLocation.h>

#include <sys/stat.h>

#include <vector>

namespace vossa::helper::AppLocation {

namespace {
namespace VOSSA_FILE {

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The path with "." and empty components removed, ".." taken back lexically and no trailing
// slash: what standardizing a file path gives.
std::string standardized(std::string_view path) {
  bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  for (std::size_t pos = 0; pos <= path.size();) {
    auto slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out;
}

// The last component of the folder holding the path, and that folder's path.
std::string_view parentOf(std::string_view path) {
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash);
}

std::string_view lastComponent(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace VOSSA_FILE
}  // namespace

bool isBundlePath(std::string_view path) {
  using namespace VOSSA_FILE;
  if (path.empty() || path.front() != '/') return false;
  if (!endsWith(path, ".app")) return false;
  for (std::string_view bad : {"/../", "/./", "//"})
    if (path.find(bad) != std::string_view::npos) return false;
  // A zero byte would end the path early for every system call that receives it.
  if (path.find('\0') != std::string_view::npos) return false;
  return standardized(path) == path;
}

bool mayLock(std::string_view path) {
  using namespace VOSSA_FILE;
  if (!isBundlePath(path)) return false;
  if (lastComponent(parentOf(path)) != "Applications") return false;
  struct stat st {};
  if (lstat(std::string(path).c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode);
}

std::optional<std::string> bundlePath(std::string_view executablePath) {
  using namespace VOSSA_FILE;
  std::string_view macOS = parentOf(executablePath);
  if (lastComponent(macOS) != "MacOS") return std::nullopt;
  std::string_view contents = parentOf(macOS);
  if (lastComponent(contents) != "Contents") return std::nullopt;
  std::string_view candidate = parentOf(contents);
  if (!isBundlePath(candidate)) return std::nullopt;
  return std::string(candidate);
}

}  // namespace vossa::helper::AppLocation
