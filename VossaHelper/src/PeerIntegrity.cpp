/*
 * Judges a live process by what /proc tells of it: isUntampered reads its status, start-up
 * environment and maps in that order and returns false at the first finding or failed read. The
 * parsers work on plain text and keep no state, so they can be run on made-up input. Each file
 * mapping that codeMappingsIn returns is looked up under map_files, and isTrustedCode weighs the
 * mapped file against the running image. A malformed status or maps text leads to refusal, not to
 * "nothing found".
 */
#include "PeerIntegrity.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace vossa::helper {

namespace peer_integrity {


constexpr std::string_view deletedMark = " (deleted)";

// Reads a /proc text of at most `limit` bytes; absent when it is longer or cannot be read.
std::optional<std::string> readProcText(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  std::array<char, 16384> buffer{};
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // The limit is checked before the chunk is added, so `out` never grows past it. A text of
    // exactly `limit` bytes still passes, because the next read returns 0. End of file, read
    // errors and overlong texts all leave through this one close.
    if (n <= 0 || out.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      if (n == 0) return out;
      return std::nullopt;
    }
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

// The next field of a maps line, ended by one space; empty when the line has none.
std::string_view takeField(std::string_view& line) {
  auto space = line.find(' ');
  // Nothing is consumed in this case. The empty field then fails the caller's checks, which turns
  // the whole text down.
  if (space == std::string_view::npos || space == 0) return {};
  auto field = line.substr(0, space);
  line.remove_prefix(space + 1);
  return field;
}

// from_chars stops at the first character that does not fit, so the end is compared as well: "12x"
// is refused instead of read as 12. A value too large for Number comes back as an error.
template <class Number>
bool parseNumber(std::string_view text, Number& value, int base) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

bool sameFile(const struct stat& a, const struct stat& b) {
  // The device is left out: a stacking file system (overlayfs) reports its own for the running
  // image and the lower one's for the mapping of the same file.
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::optional<std::int64_t> tracerIn(std::string_view status) {
  // The leading newline ties the key to the start of a line, so the same words in the middle of
  // another line do not match. "\nTracerPid:\t0\n" yields 0.
  constexpr std::string_view key = "\nTracerPid:";
  auto at = status.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  auto rest = status.substr(at + key.size());
  while (!rest.empty() && (rest.front() == '\t' || rest.front() == ' ')) rest.remove_prefix(1);
  auto line = rest.substr(0, rest.find('\n'));
  std::int64_t tracer = 0;
  if (!parseNumber(line, tracer, 10) || tracer < 0) return std::nullopt;
  return tracer;
}

bool setsLoaderVariable(std::string_view environment) {
  while (!environment.empty()) {
    auto end = environment.find('\0');
    auto entry = environment.substr(0, end);
    // Only the part before the first '=' counts: "LD_PRELOAD=/x.so" is caught by its name, while
    // "A=LD_PRELOAD" is not. An entry without '=' is judged as a whole.
    auto name = entry.substr(0, entry.find('='));
    if (name.starts_with("LD_") || name == "GLIBC_TUNABLES") return true;
    if (end == std::string_view::npos) break;
    environment.remove_prefix(end + 1);
  }
  return false;
}

std::optional<std::vector<CodeMapping>> codeMappingsIn(std::string_view maps) {
  std::vector<CodeMapping> out;
  while (!maps.empty()) {
    auto newline = maps.find('\n');
    auto line = maps.substr(0, newline);
    maps.remove_prefix(newline == std::string_view::npos ? maps.size() : newline + 1);
    if (line.empty()) continue;

    // start-end perms offset dev inode [padding path]
    auto range = takeField(line);
    auto perms = takeField(line);
    auto offset = takeField(line);
    auto device = takeField(line);
    auto inodeEnd = line.find(' ');
    auto inode = line.substr(0, inodeEnd);
    line.remove_prefix(inodeEnd == std::string_view::npos ? line.size() : inodeEnd);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);

    CodeMapping mapping;
    auto dash = range.find('-');
    std::uint64_t ignored = 0;
    // "00400000-00401000 r-xp 00000000 08:01 42  /opt/a" gives start 0x400000, end 0x401000 and
    // the path "/opt/a". Offset and inode are parsed just to prove the line well formed.
    if (dash == std::string_view::npos || !parseNumber(range.substr(0, dash), mapping.start, 16) ||
        !parseNumber(range.substr(dash + 1), mapping.end, 16) || perms.size() != 4 ||
        !parseNumber(offset, ignored, 16) || device.find(':') == std::string_view::npos ||
        !parseNumber(inode, ignored, 10))
      return std::nullopt;
    // Filtering comes after the checks above, so a malformed line refuses the text even when its
    // mapping is not executable.
    if (perms[2] != 'x') continue;
    // No name: anonymous memory. "[vdso]" and the like: the kernel's own pages.
    if (line.empty() || line.front() == '[') continue;
    if (line.ends_with(deletedMark)) {
      mapping.deleted = true;
      line.remove_suffix(deletedMark.size());
    }
    mapping.path = std::string(line);
    out.push_back(std::move(mapping));
  }
  return out;
}

bool isInSystemLibraryFolder(std::string_view path) {
  // The closing slashes keep "/usr/library/x.so" from matching "/usr/lib". Dot parts and doubled
  // slashes are refused first, since a prefix test alone would accept "/usr/lib/../../tmp/x.so".
  constexpr std::array<std::string_view, 4> folders = {"/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/"};
  if (path.find("/../") != std::string_view::npos || path.find("/./") != std::string_view::npos ||
      path.find("//") != std::string_view::npos)
    return false;
  for (auto folder : folders)
    if (path.starts_with(folder) && path.size() > folder.size()) return true;
  return false;
}

bool isTrustedCode(const CodeMapping& mapping, const struct stat& mapped, const struct stat& image) {
  // The process's own executable passes wherever it lies and whoever owns it. Any other file must
  // meet all the conditions below, with owner and mode taken from the mapped inode and the folder
  // from the path in maps.
  if (sameFile(mapped, image)) return true;
  return S_ISREG(mapped.st_mode) && mapped.st_uid == 0 && (mapped.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
         isInSystemLibraryFolder(mapping.path);
}

}  // namespace peer_integrity

bool isUntampered(pid_t pid) {
  using namespace peer_integrity;
  if (pid <= 0) return false;
  const std::string base = "/proc/" + std::to_string(pid) + "/";

  auto status = readProcText(base + "status", maxStatusBytes);
  if (!status) return false;
  auto tracer = tracerIn(*status);
  if (!tracer || *tracer != 0) return false;

  auto environment = readProcText(base + "environ", maxEnvironBytes);
  if (!environment || setsLoaderVariable(*environment)) return false;

  // stat follows the exe link to the inode that is running, even when its path has since been
  // given to another file.
  struct stat image {};
  if (::stat((base + "exe").c_str(), &image) != 0) return false;
  auto maps = readProcText(base + "maps", maxMapsBytes);
  if (!maps) return false;
  auto mappings = codeMappingsIn(*maps);
  if (!mappings) return false;
  for (const auto& mapping : *mappings) {
    // The longest name takes 10 + 16 + 1 + 16 characters and a NUL, 44 bytes in all. Printing the
    // parsed numbers drops the zero padding of maps: 00400000 there is 400000 in map_files.
    char name[64];
    std::snprintf(name, sizeof(name), "map_files/%" PRIx64 "-%" PRIx64, mapping.start, mapping.end);
    // A mapping that went away while it was looked at is not let through either: code that
    // unmaps itself right after sending a request would otherwise never be seen.
    struct stat mapped {};
    if (::stat((base + name).c_str(), &mapped) != 0) return false;
    if (!isTrustedCode(mapping, mapped, image)) return false;
  }
  return true;
}

}  // namespace vossa::helper
