#pragma once
// The user's Bin: the freedesktop Trash, as file managers keep it.
//
// An item on the same file system as the user's data folder goes into the home trash,
// "$XDG_DATA_HOME/Trash/files/<name>", with "$XDG_DATA_HOME/Trash/info/<name>.trashinfo" naming
// its old absolute path and the time it was put there. An item on another file system goes into
// that volume's own trash, "<mount point>/.Trash-<uid>/", whose information file names the path
// relative to the mount point. Nothing is ever copied across file systems: an item whose trash
// cannot be made or written stays where it is and the move fails. A name already in the trash
// gets a number (" 2", " 3", ...) before its extension. These are the places isInBin() knows.

#include <Foundation/Expected.h>

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

namespace vossa::platform {

struct TrashPlaces {
  // The user's data folder; empty: $XDG_DATA_HOME or ~/.local/share.
  std::string dataHome;
  // The owner named in a volume's trash; none: this process's user.
  std::optional<uid_t> uid;
  // The deletion time written into the information file; none: now.
  std::optional<std::time_t> now;
};

// Moves the item at `path` (a file, a folder, or a symbolic link, which is not followed) into the
// Bin; gives where it now lies, or why it could not be moved.
Expected<std::string, std::string> moveToTrash(const std::string& path, const TrashPlaces& places = {});

// The trash folder ("…/Trash" or "…/.Trash-<uid>") an item at `path` would go into.
Expected<std::string, std::string> trashFolderFor(const std::string& path, const TrashPlaces& places = {});

// Puts an item moved into the Bin back at `originalPath` and removes its information file; false
// when it could not be put back (then it stays in the Bin).
bool restoreFromTrash(const std::string& trashedPath, const std::string& originalPath);

// The information file of an item at "<trash>/files/<name>": "<trash>/info/<name>.trashinfo";
// empty for a path outside a trash's "files" folder.
std::string trashInfoPathFor(const std::string& trashedPath);

// The "%"-escaped form a ".trashinfo" file writes a path in (everything but unreserved
// characters and "/" escaped); percentDecoded (URLComponents.h) reads it back.
std::string trashInfoEscape(const std::string& path);

}  // namespace vossa::platform
