#include <Foundation/Files.h>

#include <Foundation/Random.h>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vossa {

namespace {
namespace VOSSA_FILE {
std::error_code lastError() { return {errno, std::generic_category()}; }

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // The XDG rules ignore empty and relative values.
  if (v && v[0] == '/') return v;
  return fallback;
}
}  // namespace VOSSA_FILE
}  // namespace

std::string parentPath(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string joinPath(std::string_view a, std::string_view b) {
  std::string out(a);
  while (!out.empty() && out.back() == '/' && out.size() > 1) out.pop_back();
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  if (out.empty()) return std::string(b);
  if (out != "/") out += '/';
  out += b;
  return out;
}

std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes, FileLinks links) {
  // O_NONBLOCK so that opening a FIFO or a device put in the file's place returns at once; it is
  // then refused as not a regular file.
  const int noFollow = links == FileLinks::refuse ? O_NOFOLLOW : 0;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollow);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may have grown since fstat.
    if (static_cast<std::size_t>(n) > maxBytes - out.size()) {
      close(fd);
      return std::nullopt;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return out;
}

namespace {
namespace VOSSA_FILE {

// Temporary files of a write are named ".<name>.XXXXXX", six letters or digits.
constexpr std::size_t temporarySuffixLength = 6;

std::string temporaryName(const std::string& name) {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[temporarySuffixLength] = {};
  freshNameBytes(bytes, sizeof bytes);
  std::string out = "." + name + ".";
  for (unsigned char b : bytes) out += letters[b % (sizeof letters - 1)];
  return out;
}

bool isTemporaryOf(std::string_view entry, const std::string& name) {
  if (entry.size() != name.size() + 2 + temporarySuffixLength) return false;
  if (entry[0] != '.' || entry.substr(1, name.size()) != name || entry[name.size() + 1] != '.') return false;
  for (char c : entry.substr(name.size() + 2))
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Removes temporary files of earlier writes of `name` that were stopped before their rename (a
// killed writer). A concurrent writer whose file is removed here finds its rename failing and
// writes again.
void removeStaleTemporaries(int folderFD, const std::string& name) {
  int listFD = openat(folderFD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFD < 0) return;
  DIR* dir = fdopendir(listFD);
  if (!dir) {
    close(listFD);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir))
    if (isTemporaryOf(entry->d_name, name)) stale.emplace_back(entry->d_name);
  closedir(dir);
  for (const auto& entry : stale) unlinkat(folderFD, entry.c_str(), 0);
}

// One attempt: the data in a file of its own with `mode`, flushed, then renamed over `name`.
// The file is made unnamed (O_TMPFILE) and given its temporary name only once complete, so a
// writer killed before that leaves nothing behind; where the file system has no unnamed files, a
// named one is created at once.
std::error_code writeOnce(int folderFD, const std::string& name, std::string_view data, mode_t mode) {
  std::string tmp;
  bool named = false;
  int fd = openat(folderFD, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    tmp = temporaryName(name);
    fd = openat(folderFD, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) named = true;
    else if (errno != EEXIST) break;
  }
  if (fd < 0) return lastError();
  auto failWith = [&](std::error_code ec) {
    close(fd);
    if (named) unlinkat(folderFD, tmp.c_str(), 0);
    return ec;
  };
  if (fchmod(fd, mode) != 0 || !writeAll(fd, data) || fsync(fd) != 0) return failWith(lastError());
  if (!named) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; !named && attempt < 8; ++attempt) {
      tmp = temporaryName(name);
      if (linkat(AT_FDCWD, self.c_str(), folderFD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0) named = true;
      else if (errno != EEXIST) break;
    }
    if (!named) return failWith(lastError());
  }
  if (renameat(folderFD, tmp.c_str(), folderFD, name.c_str()) != 0) return failWith(lastError());
  close(fd);
  return {};
}

}  // namespace VOSSA_FILE
}  // namespace

bool writeAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::error_code writeFileAtomically(const std::string& path, std::string_view data, mode_t mode) {
  const std::string dir = parentPath(path);
  const std::string name = path.substr(path.rfind('/') + 1);
  int folderFD = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFD < 0) return VOSSA_FILE::lastError();
  VOSSA_FILE::removeStaleTemporaries(folderFD, name);
  std::error_code ec;
  // A temporary file removed by a concurrent writer's clean-up fails the rename: write again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    ec = VOSSA_FILE::writeOnce(folderFD, name, data, mode);
    if (ec != std::errc::no_such_file_or_directory) break;
  }
  // The rename is durable only once the folder is flushed too.
  if (!ec && fsync(folderFD) != 0) ec = VOSSA_FILE::lastError();
  close(folderFD);
  return ec;
}

std::error_code createDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return std::make_error_code(std::errc::invalid_argument);
  std::string current;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    auto next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    current = path.substr(0, next);
    pos = next + 1;
    if (current.empty()) continue;
    if (mkdir(current.c_str(), mode) != 0) {
      if (errno != EEXIST) return VOSSA_FILE::lastError();
      struct stat st {};
      if (stat(current.c_str(), &st) != 0) return VOSSA_FILE::lastError();
      if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    }
  }
  return {};
}

std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd pw {};
  struct passwd* result = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && pw.pw_dir) return pw.pw_dir;
  return "/";
}

std::string applicationSupportDirectory() { return VOSSA_FILE::envOr("XDG_DATA_HOME", joinPath(homeDirectory(), ".local/share")); }

std::string configDirectory() { return VOSSA_FILE::envOr("XDG_CONFIG_HOME", joinPath(homeDirectory(), ".config")); }

bool isInBin(std::string_view path) {
  if (path.find("/.Trash/") != std::string_view::npos) return true;
  std::string userTrash = joinPath(applicationSupportDirectory(), "Trash/files") + "/";
  if (path.substr(0, userTrash.size()) == userTrash) return true;
  // A volume's trash: "/.Trash-<uid>/files/".
  for (auto at = path.find("/.Trash-"); at != std::string_view::npos; at = path.find("/.Trash-", at + 1)) {
    std::size_t i = at + 8;
    std::size_t digits = 0;
    while (i < path.size() && path[i] >= '0' && path[i] <= '9') {
      ++i;
      ++digits;
    }
    if (digits > 0 && path.substr(i, 7) == "/files/") return true;
  }
  return false;
}

}  // namespace vossa
