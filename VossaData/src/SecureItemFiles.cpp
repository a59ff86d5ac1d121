/*
 * Keeps each secure item in its own file, named from the escaped service and account, and reads,
 * replaces or removes it. The single-item methods and removeAll depend on the same escaping, which
 * lets removeAll recognise the service's files by name alone. Nothing is cached, so the folder
 * holds all the state.
 */
#include "SecureItemFiles.h"

#include <Foundation/Files.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace vossa::data {

namespace {
namespace VOSSA_FILE {

constexpr std::string_view suffix = ".json";

// `text` with every byte outside letters, digits, '-', '_' (and '.' when `keepDots`, but never a
// leading one) written as %XX.
std::string escaped(std::string_view text, bool keepDots) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A plain char may be signed, and c >> 4 would then give a negative index into hex for bytes
    // from 0x80 up.
    const auto c = static_cast<unsigned char>(text[i]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || (c == '.' && keepDots && i > 0);
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xf];
    }
  }
  return out;
}

}  // namespace VOSSA_FILE
}  // namespace

SecureItemFiles::SecureItemFiles(std::string folder, std::string service)
    : folder_(std::move(folder)), service_(std::move(service)) {}

std::string SecureItemFiles::path(std::string_view account) const {
  using namespace VOSSA_FILE;
  return joinPath(folder_, escaped(service_, true) + "." + escaped(account, false) + std::string(suffix));
}

SecureData SecureItemFiles::read(std::string_view account) const {
  const std::string file = path(account);
  if (auto bytes = readFile(file, maxBytes)) return {SecureReadStatus::found, std::move(*bytes)};
  // lstat does not follow links, so a dangling symbolic link counts as unavailable and not as a
  // missing item.
  struct stat st {};
  if (lstat(file.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {SecureReadStatus::noItem, {}};
  return {SecureReadStatus::unavailable, {}};
}

std::error_code SecureItemFiles::write(std::string_view account, std::string_view bytes) const {
  if (auto error = createDirectories(folder_, 0700)) return error;
  return writeFileAtomically(path(account), bytes, 0600);
}

bool SecureItemFiles::remove(std::string_view account) const {
  return unlink(path(account).c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

void SecureItemFiles::removeAll() const {
  using namespace VOSSA_FILE;
  DIR* dir = opendir(folder_.c_str());
  if (!dir) return;
  // The service's files: its prefix, then an account (which never holds a '.'), then the suffix.
  const std::string prefix = escaped(service_, true) + ".";
  // Names are gathered first because readdir need not give a consistent listing while entries are
  // being removed.
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    // The size test keeps prefix and suffix from sharing a dot: for service "a", "a.json" matches
    // both, but its 6 bytes are fewer than 2 + 5, and the length below would wrap around.
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) continue;
    std::string_view account = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // A dot here means another service: with prefix "a.", the file "a.b.x.json" leaves "b.x" and
    // belongs to service "a.b".
    if (account.find('.') == std::string_view::npos) names.emplace_back(name);
  }
  closedir(dir);
  for (const auto& name : names) unlink(joinPath(folder_, name).c_str());
}

}  // namespace vossa::data
