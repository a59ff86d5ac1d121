#include <Foundation/Files.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vossa {

namespace {
std::error_code lastError() { return {errno, std::generic_category()}; }

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // The XDG rules ignore empty and relative values.
  if (v && v[0] == '/') return v;
  return fallback;
}
}  // namespace

std::string joinPath(std::string_view a, std::string_view b) {
  std::string out(a);
  while (!out.empty() && out.back() == '/' && out.size() > 1) out.pop_back();
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  if (out.empty()) return std::string(b);
  if (out != "/") out += '/';
  out += b;
  return out;
}

std::optional<std::string> readFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return out;
}

std::error_code writeFileAtomically(const std::string& path, std::string_view data, mode_t mode) {
  auto slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmpl = joinPath(dir, "." + name + ".XXXXXX");
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return lastError();
  std::string tmp(buf.data());
  auto failWith = [&](std::error_code ec) {
    close(fd);
    unlink(tmp.c_str());
    return ec;
  };
  if (fchmod(fd, mode) != 0) return failWith(lastError());
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failWith(lastError());
    }
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) return failWith(lastError());
  if (close(fd) != 0) {
    auto ec = lastError();
    unlink(tmp.c_str());
    return ec;
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    auto ec = lastError();
    unlink(tmp.c_str());
    return ec;
  }
  return {};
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
      if (errno != EEXIST) return lastError();
      struct stat st {};
      if (stat(current.c_str(), &st) != 0) return lastError();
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

std::string applicationSupportDirectory() { return envOr("XDG_DATA_HOME", joinPath(homeDirectory(), ".local/share")); }

std::string configDirectory() { return envOr("XDG_CONFIG_HOME", joinPath(homeDirectory(), ".config")); }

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
