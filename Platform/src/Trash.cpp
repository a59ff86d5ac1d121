#include <Platform/Trash.h>

#include <Foundation/Files.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

std::string errorText(int error) { return std::strerror(error); }

// The path with ".", ".." and repeated slashes taken out and no trailing slash.
std::string normalised(const std::string& path) {
  std::string out = std::filesystem::path(path).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The device of the nearest folder of `path` that exists (the path itself when it does).
std::optional<dev_t> deviceOfNearest(std::string path) {
  for (;;) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_dev;
    if (path == "/" || path.empty() || path == ".") return std::nullopt;
    path = parentPath(path);
  }
}

// The top folder of the mount that holds `path` (on `device`): the highest folder above it still
// on that device.
std::string mountTop(const std::string& path, dev_t device) {
  std::string top = path;
  while (top != "/") {
    std::string up = parentPath(top);
    struct stat st {};
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    top = up;
  }
  return top;
}

// A folder of the trash: made when missing (mode 700); an existing one must be a real folder of
// this user, not a link someone else placed.
Expected<void, std::string> ownFolder(const std::string& path, uid_t uid) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return unexpected("cannot make " + path + ": " + errorText(errno));
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return unexpected("cannot read " + path + ": " + errorText(errno));
  if (!S_ISDIR(st.st_mode)) return unexpected(path + " is not a folder");
  if (st.st_uid != uid) return unexpected(path + " belongs to another user");
  return {};
}

// The name in the trash for the `attempt`th try: "Vossa.app", "Vossa 2.app", "Vossa 3.app", ...
std::string candidateName(const std::string& name, int attempt) {
  if (attempt == 1) return name;
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + " " + std::to_string(attempt);
  return name.substr(0, dot) + " " + std::to_string(attempt) + name.substr(dot);
}

std::string deletionDate(std::time_t when) {
  struct tm local {};
  ::localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

}  // namespace VOSSA_FILE
}  // namespace

std::string trashInfoPathFor(const std::string& trashedPath) {
  std::string files = parentPath(trashedPath);
  if (VOSSA_FILE::nameOf(files) != "files") return {};
  return parentPath(files) + "/info/" + VOSSA_FILE::nameOf(trashedPath) + ".trashinfo";
}

std::string trashInfoEscape(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) != 0 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

Expected<std::string, std::string> trashFolderFor(const std::string& rawPath, const TrashPlaces& places) {
  if (rawPath.empty() || rawPath[0] != '/' || rawPath.find('\0') != std::string::npos)
    return unexpected("not an absolute path: " + rawPath);
  const std::string path = VOSSA_FILE::normalised(rawPath);
  struct stat item {};
  if (::lstat(path.c_str(), &item) != 0) return unexpected("cannot read " + path + ": " + VOSSA_FILE::errorText(errno));
  const std::string dataHome =
      VOSSA_FILE::normalised(places.dataHome.empty() ? applicationSupportDirectory() : places.dataHome);
  if (auto homeDevice = VOSSA_FILE::deviceOfNearest(dataHome); homeDevice && *homeDevice == item.st_dev)
    return dataHome + "/Trash";
  const uid_t uid = places.uid.value_or(::getuid());
  std::string top = VOSSA_FILE::mountTop(parentPath(path), item.st_dev);
  return (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(uid);
}

Expected<std::string, std::string> moveToTrash(const std::string& rawPath, const TrashPlaces& places) {
  auto folder = trashFolderFor(rawPath, places);
  if (!folder) return unexpected(folder.error());
  const std::string path = VOSSA_FILE::normalised(rawPath);
  if (path == "/") return unexpected(std::string("the root folder cannot go into the Bin"));
  const std::string trash = *folder;
  const bool home = VOSSA_FILE::nameOf(trash) == "Trash";
  if (home) {
    if (auto made = createDirectories(trash, 0700)) return unexpected("cannot make " + trash + ": " + made.message());
  }
  for (const std::string& part : {trash, trash + "/files", trash + "/info"})
    if (auto own = VOSSA_FILE::ownFolder(part, ::geteuid()); !own) return unexpected(own.error());

  // The information file names the old path: whole in the home trash, from the mount point in a
  // volume's trash (which may be mounted elsewhere later).
  std::string named = path;
  if (!home) {
    const std::string top = parentPath(trash);
    if (top != "/") named = path.substr(top.size() + 1);
  }
  const std::string info = "[Trash Info]\nPath=" + trashInfoEscape(named) +
                           "\nDeletionDate=" + VOSSA_FILE::deletionDate(places.now.value_or(std::time(nullptr))) + "\n";
  const std::string name = VOSSA_FILE::nameOf(path);
  for (int attempt = 1; attempt < 10000; ++attempt) {
    const std::string candidate = VOSSA_FILE::candidateName(name, attempt);
    const std::string infoPath = trash + "/info/" + candidate + ".trashinfo";
    // The information file claims the name first, as other programs that trash do.
    int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return unexpected("cannot write " + infoPath + ": " + VOSSA_FILE::errorText(errno));
    }
    const bool written = writeAll(fd, info) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written) {
      ::unlink(infoPath.c_str());
      return unexpected("cannot write " + infoPath + ": " + VOSSA_FILE::errorText(writeError));
    }
    const std::string destination = trash + "/files/" + candidate;
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return destination;
    const int error = errno;
    ::unlink(infoPath.c_str());
    if (error == EEXIST) continue;  // an item without an information file holds that name
    return unexpected("cannot move " + path + " into " + trash + ": " + VOSSA_FILE::errorText(error));
  }
  return unexpected("no free name in " + trash + " for " + name);
}

bool restoreFromTrash(const std::string& trashedPath, const std::string& originalPath) {
  if (::renameat2(AT_FDCWD, trashedPath.c_str(), AT_FDCWD, originalPath.c_str(), RENAME_NOREPLACE) != 0) return false;
  if (auto info = trashInfoPathFor(trashedPath); !info.empty()) ::unlink(info.c_str());
  return true;
}

}  // namespace vossa::platform
