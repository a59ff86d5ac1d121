#pragma once
// File helpers and the per-user folders of this platform.

#include <sys/types.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vossa {

// Whether a read follows a symbolic link at the path itself.
enum class FileLinks { follow, refuse };

// The whole file, or absent when it cannot be read (missing, no permission), is not a regular
// file (a folder, a FIFO: never waited on), holds more than `maxBytes`, or is a symbolic link and
// `links` refuses them.
std::optional<std::string> readFile(const std::string& path,
                                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                                    FileLinks links = FileLinks::follow);

// Writes into a temporary file next to `path` and renames it over `path`, so that a reader sees
// the old file whole or the new one whole; the file and then its folder are flushed to disk
// before it returns, so a write reported done survives a power loss. The file gets `mode`.
// Missing folders are not created. Temporary files ".<name>.XXXXXX" left by an earlier writer
// killed mid-write are removed.
std::error_code writeFileAtomically(const std::string& path, std::string_view data, mode_t mode = 0644);

// Creates the folder and any missing parents; the folders it creates get `mode`.
std::error_code createDirectories(const std::string& path, mode_t mode = 0755);

// The user's home folder ($HOME, else the password database).
std::string homeDirectory();
// The user's data folder, the platform's "Application Support": $XDG_DATA_HOME or ~/.local/share.
std::string applicationSupportDirectory();
// The user's configuration folder: $XDG_CONFIG_HOME or ~/.config.
std::string configDirectory();

// True when the path lies in a Bin: it contains "/.Trash/", or lies in the user's freedesktop
// trash ($XDG_DATA_HOME/Trash/files/), or in a volume's "/.Trash-<uid>/files/" folder.
bool isInBin(std::string_view path);

// Writes all of `data` to `fd`, again after an interruption; false on any failure.
bool writeAll(int fd, std::string_view data);

// Joins two path pieces with exactly one "/" between them.
std::string joinPath(std::string_view a, std::string_view b);

// The folder a path names its last piece in: everything before the last "/", "/" for a piece of
// the root, "." for a path without "/".
std::string parentPath(std::string_view path);

}  // namespace vossa
