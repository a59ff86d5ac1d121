#pragma once
// SHA-256 digests of executables, and a cache of them keyed by the file's identity and times so
// that a peer seen before is checked without reading its executable again.

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace vossa::helper {

using Sha256Digest = std::array<std::uint8_t, 32>;

// An executable the helper trusts: its size and its SHA-256 digest.
struct TrustedExecutable {
  std::uint64_t size = 0;
  Sha256Digest sha256{};
  bool operator==(const TrustedExecutable&) const = default;
};

// The digest of everything readable from `fd` (read from offset 0 with pread, so the file
// offset is left alone); absent on a read error.
std::optional<Sha256Digest> sha256OfFile(int fd);
std::optional<Sha256Digest> sha256OfBytes(std::string_view bytes);

// 64 lower-case hexadecimal digits; absent for anything else.
std::optional<Sha256Digest> sha256FromHex(std::string_view hex);
std::string hexOf(const Sha256Digest& digest);

// What identifies one version of a file's contents: the same key means the same bytes, as long
// as nobody writes to it within the file system's timestamp granularity of the last change.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtimeSeconds = 0, mtimeNanoseconds = 0;
  std::int64_t ctimeSeconds = 0, ctimeNanoseconds = 0;

  static FileStamp of(const struct stat& st);
  auto key() const {
    return std::tie(device, inode, size, mtimeSeconds, mtimeNanoseconds, ctimeSeconds, ctimeNanoseconds);
  }
  bool operator<(const FileStamp& other) const { return key() < other.key(); }
  bool operator==(const FileStamp& other) const { return key() == other.key(); }
};

class ExecutableDigestCache {
 public:
  // A file changed less than this long ago is hashed but not remembered: a second write within
  // the same timestamp tick would leave its stamp unchanged.
  static constexpr std::int64_t settleSeconds = 1;
  static constexpr std::size_t capacity = 64;

  // `now` gives the wall-clock time that file timestamps are compared with.
  explicit ExecutableDigestCache(std::function<timespec()> now = {});

  // The digest of the open file `fd`, whose fstat gave `st`; from the cache when its stamp was
  // hashed before.
  std::optional<Sha256Digest> digest(int fd, const struct stat& st);
  // True when digest() would answer without reading the file.
  bool contains(const struct stat& st) const { return entries_.contains(FileStamp::of(st)); }

  std::size_t size() const { return entries_.size(); }
  std::size_t filesRead() const { return filesRead_; }

 private:
  std::function<timespec()> now_;
  std::map<FileStamp, Sha256Digest> entries_;
  std::size_t filesRead_ = 0;
};

}  // namespace vossa::helper
