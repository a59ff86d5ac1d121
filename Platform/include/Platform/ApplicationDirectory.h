#pragma once
// The applications installed for this user, as their desktop entries describe them.
//
// Entries live in the "applications" folder of each XDG data folder: $XDG_DATA_HOME first, then
// each folder of $XDG_DATA_DIRS in order. An entry's id is its path below that folder with "/"
// turned into "-" (kde/foo.desktop is "kde-foo.desktop"); of several files with one id, the one in
// the earlier folder is the entry. An entry marked Hidden, or of another Type than Application,
// still holds its id (that is how a user removes a system entry) but names no application. A file
// that cannot be read as an entry is passed over, so a later folder's file of the id counts.
//
// The walk follows symbolic links to folders, visits each folder at most once per data folder (a
// link loop ends there) and skips folders it cannot open. Nothing is executed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vossa::platform {

// $XDG_DATA_HOME/applications (default ~/.local/share), then <folder>/applications for each
// absolute folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share); relative ones are
// ignored, as the XDG rules say.
std::vector<std::string> applicationFolders();

// One application as the system names it.
struct InstalledApplication {
  std::string id;       // the identifier it goes by: the entry id without ".desktop", aliased (AppAliases.h)
  std::string entryID;  // "kde-foo.desktop"
  std::string path;     // the entry file
  std::string name;     // the entry's Name for the locale, else `id`
  bool hasName = false; // the entry gives a Name (the key is required; an entry without one is malformed)
  std::optional<std::string> category;  // from Categories (AppCategories.h)
  std::string startupWMClass;           // "" when the entry names none
  bool noDisplay = false;               // the entry asks not to be shown in menus
  std::string tryExec;                  // the program that must exist for the entry to count; "" for none

  bool operator==(const InstalledApplication&) const = default;
};

// The messages locale of the process as entries' localised keys name locales ("de_DE"; "C" when
// the process runs in the C or POSIX locale).
std::string entryLocale();

// A desktop-entry id without its ".desktop" ("kde-foo.desktop" gives "kde-foo").
std::string withoutDesktopSuffix(std::string_view id);

// The entry id a file path has: its place below one of the folders, else its file name.
std::string entryIDForPath(std::string_view path, const std::vector<std::string>& folders);
// The application described by the entry file at `path`, its id taken from its place below one of
// `folders`; none when it cannot be read, is hidden or is not an application. Reads that one file
// only, so a caller with a single path need not walk every folder first.
std::optional<InstalledApplication> applicationAt(const std::string& path, const std::vector<std::string>& folders,
                                                  const std::string& locale);

class ApplicationDirectory {
 public:
  // Walks the folders and reads every entry now; `locale` chooses the localised names.
  ApplicationDirectory(std::vector<std::string> folders, std::string locale);
  // applicationFolders() and the messages locale of the process.
  static ApplicationDirectory current();

  const std::vector<std::string>& folders() const { return folders_; }
  const std::string& locale() const { return locale_; }

  // Every installed application, in folder order and, within a folder, in the order of the walk
  // (names sorted). Two entries may alias to one identifier (firefox and firefox-esr).
  const std::vector<InstalledApplication>& applications() const { return applications_; }

  // The application of a desktop-entry id, with or without ".desktop": the exact id, else the id
  // ignoring letter case (a Flatpak app id as a window reports it). None when not installed.
  const InstalledApplication* entry(std::string_view linuxID) const;
  // The application an identifier names: the table's Linux ids of the identifier in their order,
  // then the identifier itself, each looked up with entry().
  const InstalledApplication* installed(std::string_view identifier) const;
  // The application whose StartupWMClass is the window class (exactly, else ignoring case).
  const InstalledApplication* withStartupWMClass(std::string_view windowClass) const;

  // The entry id a file path has: its place below one of the folders, else its file name.
  std::string entryIDForPath(std::string_view path) const;
  // The application described by the entry file at `path` (a dropped or linked entry); none when it
  // cannot be read, is hidden or is not an application.
  std::optional<InstalledApplication> applicationAt(const std::string& path) const;

 private:
  std::vector<std::string> folders_;
  std::string locale_;
  std::vector<InstalledApplication> applications_;
  // Positions in applications_: by entry id, and by StartupWMClass; exact and lower-cased, the
  // first application holding a key keeps it.
  using Index = std::unordered_map<std::string, std::size_t>;
  Index byEntryID_, byFoldedEntryID_, byWMClass_, byFoldedWMClass_;

  const InstalledApplication* find(const Index& exact, const Index& folded, const std::string& key) const;
};

}  // namespace vossa::platform
