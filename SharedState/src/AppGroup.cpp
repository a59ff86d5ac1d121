#include <SharedState/AppGroup.h>

#include <Foundation/Files.h>

#include <sys/stat.h>

#include <cerrno>

namespace vossa::shared::AppGroup {

namespace {
namespace VOSSA_FILE {

constexpr const char* groupKey = "VossaAppGroup";

// A group identifier names one folder directly inside Application Support: no separators and
// not a name that means another folder.
bool isFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The group's folder, made with mode 700 when missing; absent when it is not a folder and cannot
// be made one (the platform then has no container for the group).
std::optional<std::string> groupContainer(const std::string& applicationSupport, const std::string& group) {
  if (!isFolderName(group)) return std::nullopt;
  if (createDirectories(applicationSupport)) return std::nullopt;
  std::string path = joinPath(applicationSupport, group);
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return path;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<std::string> identifier(const InfoDictionary& info) { return info.string(VOSSA_FILE::groupKey); }

std::optional<std::string> identifier() { return identifier(InfoDictionary::main()); }

std::string container(const InfoDictionary& info, const std::string& applicationSupport) {
  if (auto group = identifier(info)) {
    if (auto path = VOSSA_FILE::groupContainer(applicationSupport, *group)) return *path;
  }
  std::string fallback = joinPath(applicationSupport, noGroupFolder);
  (void)createDirectories(fallback);  // a failure shows up in the writes into it
  return fallback;
}

std::string container() { return container(InfoDictionary::main(), applicationSupportDirectory()); }

}  // namespace vossa::shared::AppGroup
