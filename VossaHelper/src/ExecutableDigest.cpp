/*
 * Computes SHA-256 digests through OpenSSL's EVP interface and keeps those of settled files in
 * memory. Hashing a file and hashing a byte string share one start and one finish step, and a
 * failure in either or in between gives an absent result, not a partial digest. The cache first
 * looks up a stamp built from the caller's stat data and reads the descriptor only on a miss. The
 * hex functions convert between digests and text.
 */
#include "ExecutableDigest.h"

#include <openssl/evp.h>

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Context startSha256() {
  Context context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return nullptr;
  return context;
}

std::optional<Sha256Digest> finish(EVP_MD_CTX* context) {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1 || length != digest.size()) return std::nullopt;
  return digest;
}

// Gives -1 for anything but 0-9 and a-f, so upper-case digits are refused too.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

timespec wallClockNow() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<Sha256Digest> sha256OfFile(int fd) {
  auto context = VOSSA_FILE::startSha256();
  if (!context) return std::nullopt;
  std::vector<unsigned char> buffer(1 << 20);
  off_t offset = 0;
  for (;;) {
    ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
    // An interrupted read leaves the offset as it was, so the same block is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(n)) != 1) return std::nullopt;
    offset += n;
  }
  return VOSSA_FILE::finish(context.get());
}

std::optional<Sha256Digest> sha256OfBytes(std::string_view bytes) {
  auto context = VOSSA_FILE::startSha256();
  if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) return std::nullopt;
  return VOSSA_FILE::finish(context.get());
}

std::optional<Sha256Digest> sha256FromHex(std::string_view hex) {
  Sha256Digest digest{};
  if (hex.size() != digest.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    int high = VOSSA_FILE::hexValue(hex[2 * i]);
    int low = VOSSA_FILE::hexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example "a3" gives 10 * 16 + 3 = 163.
    digest[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return digest;
}

std::string hexOf(const Sha256Digest& digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  for (auto byte : digest) {
    out += digits[byte >> 4];
    out += digits[byte & 0xf];
  }
  return out;
}

FileStamp FileStamp::of(const struct stat& st) {
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.mtimeSeconds = st.st_mtim.tv_sec;
  stamp.mtimeNanoseconds = st.st_mtim.tv_nsec;
  stamp.ctimeSeconds = st.st_ctim.tv_sec;
  stamp.ctimeNanoseconds = st.st_ctim.tv_nsec;
  return stamp;
}

ExecutableDigestCache::ExecutableDigestCache(std::function<timespec()> now)
    : now_(now ? std::move(now) : std::function<timespec()>(VOSSA_FILE::wallClockNow)) {}

std::optional<Sha256Digest> ExecutableDigestCache::digest(int fd, const struct stat& st) {
  FileStamp stamp = FileStamp::of(st);
  if (auto it = entries_.find(stamp); it != entries_.end()) return it->second;
  auto digest = sha256OfFile(fd);
  // Counts failed reads and files too fresh to remember as well; only a cache hit leaves it alone.
  ++filesRead_;
  if (!digest) return std::nullopt;
  // Remembered only once the file has settled: its last change (ctime covers every write and
  // every change of times) lies a whole settling period back. A ctime in the future never settles.
  timespec now = now_();
  // Whole seconds are compared: with a ctime second of 100, a clock at 101 is too early (1 > 1
  // fails) and 102 settles.
  bool settled = st.st_ctim.tv_sec < now.tv_sec && now.tv_sec - st.st_ctim.tv_sec > settleSeconds;
  if (settled) {
    // A full cache is emptied instead of evicting one entry: the 65th stamp clears the 64 held and
    // is stored alone, and the others are hashed again when next asked for.
    if (entries_.size() >= capacity) entries_.clear();
    entries_.emplace(stamp, *digest);
  }
  return digest;
}

}  // namespace vossa::helper
