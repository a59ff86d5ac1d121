#pragma once
// One typed JSON file in the shared container.
//
// The file holds exactly one value of T: compact JSON, the keys of every object in ascending
// order, every date as ISO 8601 text in UTC with whole seconds ("2026-01-05T09:30:00Z"). A date
// written with a fraction of a second is not read. Writes replace the whole file atomically
// (a temporary file next to it, flushed to disk, then renamed over it and the folder flushed;
// temporary files of a writer killed mid-write are removed at the next write), so a reader in another
// process sees the old file whole or the new one whole; that is the only coordination between
// the one writing program and its readers. The value holds only the path: no cache, no coder,
// no open handle. Usable from any thread.

#include <Foundation/Expected.h>
#include <Foundation/JSON.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace vossa::shared {

// Why a write did not happen; the file on disk is unchanged either way.
struct SharedFileError {
  enum class Kind { encoding, writing };
  Kind kind;
  std::string message;     // the encoder's description, or the system's
  std::error_code code;    // the system error of a failed write; empty for encoding
};

namespace shared_file {
// Any process of the user may put something in a shared file's place: a file larger than this
// reads as absent, like one that does not decode.
inline constexpr std::size_t maxBytes = 4 * 1024 * 1024;
// The whole file, or absent when it cannot be read, is not a regular file (a FIFO or a folder
// reads as absent at once) or is larger than maxBytes.
std::optional<std::string> readBytes(const std::string& path);
// Replaces the file atomically with `bytes`; missing folders are not created.
std::error_code writeBytes(const std::string& path, std::string_view bytes);
// Removes whatever is at `path`; failures, a missing file included, are ignored.
void removeItem(const std::string& path);
}  // namespace shared_file

template <class T>
class SharedFile {
 public:
  // `init(url:)`: the file at `path`.
  explicit SharedFile(std::string path) : path_(std::move(path)) {}
  // `init(name:in:)`: the file `name` inside `folder`.
  SharedFile(std::string_view name, const std::string& folder) : path_(joinedPath(folder, name)) {}

  const std::string& path() const { return path_; }

  // The stored value; absent when the file is missing or unreadable or does not decode. Nothing is
  // logged and the file is left as it is.
  std::optional<T> read() const {
    auto bytes = shared_file::readBytes(path_);
    if (!bytes) return std::nullopt;
    auto value = json::decode<T>(*bytes, json::DateStrategy::iso8601);
    if (!value) return std::nullopt;
    return std::move(*value);
  }

  // Encodes the value and replaces the file with it.
  Expected<void, SharedFileError> write(const T& value) const {
    auto bytes = json::encode(value, json::DateStrategy::iso8601, json::Formatting::compact);
    if (!bytes) return unexpected(SharedFileError{SharedFileError::Kind::encoding, bytes.error().description(), {}});
    if (auto ec = shared_file::writeBytes(path_, *bytes))
      return unexpected(SharedFileError{SharedFileError::Kind::writing, ec.message(), ec});
    return {};
  }

  // Deletes the file; never fails.
  void remove() const { shared_file::removeItem(path_); }

  bool operator==(const SharedFile&) const = default;

 private:
  static std::string joinedPath(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
  }
  std::string path_;
};

}  // namespace vossa::shared
