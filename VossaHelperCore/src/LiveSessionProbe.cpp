#include <VossaHelperCore/LiveSessionProbe.h>

#include <Foundation/Files.h>
#include <Foundation/InfoDictionary.h>
#include <Foundation/Text.h>
#include <VossaHelperCore/PinnedProcess.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <memory>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using CString = std::unique_ptr<char, FreeDeleter>;

// A whole decimal number, nothing else.
template <class N>
std::optional<N> parseDecimal(std::string_view text) {
  N value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

struct StatusFields {
  std::uint32_t effectiveUser = 0;
  char state = '?';
};

// The effective user of a process, from the "Uid:" line of /proc/<pid>/status (real, effective,
// saved, file-system), and the first letter of its "State:" line.
std::optional<StatusFields> statusFields(int procFd, const char* pid) {
  std::string statusPath = std::string(pid) + "/status";
  int fd = openat(procFd, statusPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > 65536) break;
  }
  close(fd);
  auto line = text.find("\nUid:");
  if (line == std::string::npos) return std::nullopt;
  std::string_view rest(text);
  rest.remove_prefix(line + 5);
  rest = rest.substr(0, rest.find('\n'));
  // Skip the real identifier, then read the effective one.
  auto field = [&rest]() -> std::string_view {
    auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    rest.remove_prefix(start);
    auto stop = rest.find_first_of(" \t");
    std::string_view word = rest.substr(0, stop);
    rest.remove_prefix(stop == std::string_view::npos ? rest.size() : stop);
    return word;
  };
  field();
  auto user = parseDecimal<std::uint32_t>(field());
  if (!user) return std::nullopt;
  StatusFields out;
  out.effectiveUser = *user;
  if (auto state = text.find("\nState:"); state != std::string::npos) {
    auto letter = text.find_first_not_of(" \t", state + 7);
    if (letter != std::string::npos) out.state = text[letter];
  }
  return out;
}

// The executable of a process as the kernel reports it, without the " (deleted)" mark of an
// executable removed since; absent when unreadable, too long or not UTF-8.
std::optional<std::string> executablePath(int procFd, const char* pid) {
  std::string exePath = std::string(pid) + "/exe";
  char buffer[4096];
  ssize_t n = readlinkat(procFd, exePath.c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
  std::string path(buffer, static_cast<std::size_t>(n));
  constexpr std::string_view deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  if (!text::isValidUTF8(path)) return std::nullopt;
  return path;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<std::uint32_t> LiveSessionProbe::consoleUserFrom(std::string_view sessionClass, std::uint32_t uid) {
  if (sessionClass != "user" || uid == 0) return std::nullopt;
  return uid;
}

std::optional<std::uint32_t> LiveSessionProbe::consoleUser() {
  using VOSSA_FILE::CString;
  char* rawSession = nullptr;
  uid_t uid = 0;
  if (sd_seat_get_active("seat0", &rawSession, &uid) < 0 || rawSession == nullptr) return std::nullopt;
  CString session(rawSession);
  char* rawClass = nullptr;
  if (sd_session_get_class(session.get(), &rawClass) < 0 || rawClass == nullptr) return std::nullopt;
  CString sessionClass(rawClass);
  return consoleUserFrom(sessionClass.get(), static_cast<std::uint32_t>(uid));
}

std::string LiveSessionProbe::executableName(const std::string& appPath) {
  // The bundle's folder belongs to its user: the dictionary is read like any outside file, and
  // only a plain file name inside Contents/MacOS is taken from it.
  constexpr std::size_t maxInfoBytes = 256 * 1024;
  auto text = readFile(appPath + "/Contents/Info.json", maxInfoBytes);
  if (!text) return fallbackExecutableName;
  auto info = InfoDictionary::parse(*text);
  if (!info) return fallbackExecutableName;
  auto name = info->string("CFBundleExecutable");
  if (!name || name->empty() || name->size() > 255 || *name == "." || *name == ".." ||
      name->find_first_of(std::string_view("/\0", 2)) != std::string::npos || !text::isValidUTF8(*name))
    return fallbackExecutableName;
  return *name;
}

std::string LiveSessionProbe::expectedExecutable(const std::string& appPath) {
  return appPath + "/Contents/MacOS/" + executableName(appPath);
}

bool LiveSessionProbe::isAppRunning(const std::string& appPath, std::uint32_t uid) {
  using namespace VOSSA_FILE;
  const std::string expected = expectedExecutable(appPath);
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return false;
  const int procFd = dirfd(dir);
  bool found = false;
  while (!found) {
    dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    auto pid = parseDecimal<int>(entry->d_name);
    if (!pid || *pid <= 0) continue;
    auto status = statusFields(procFd, entry->d_name);
    if (!status || status->effectiveUser != uid) continue;
    auto path = executablePath(procFd, entry->d_name);
    if (!path || *path != expected) continue;
    // A stopped application serves nothing: it does not count, and it is let run on so that the
    // opening that follows reaches a running instance.
    if (status->state == 'T' || status->state == 't') {
      // Signalled only once it is pinned and still seen as that stopped application.
      auto process = PinnedProcess::open(*pid);
      auto again = process ? process->status() : std::nullopt;
      if (again && again->effectiveUser == uid && again->isStopped() &&
          executablePath(procFd, entry->d_name) == expected && process->isAlive())
        (void)process->signal(SIGCONT);
      continue;
    }
    found = true;
  }
  closedir(dir);
  return found;
}

}  // namespace vossa::helper
