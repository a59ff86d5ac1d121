/*
 * Builds a searchable list of the installed applications from the desktop entry files below a list
 * of folders. Construction walks the folders in order, reads each file whose id is still free, and
 * then indexes the results by entry id and by window class, both exactly and in lower case.
 * Earlier folders take precedence throughout, so the order of the folder list is significant. The
 * lookups return pointers into the directory's own list, which must outlive their use. A single
 * file can also be described by its path, without a scan.
 */
#include <Foundation/Files.h>
#include <Foundation/Locale.h>
#include <Foundation/Text.h>
#include <Platform/AppAliases.h>
#include <Platform/AppCategories.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/DesktopEntry.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_set>
#include <utility>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

constexpr std::string_view kSuffix = ".desktop";
// Deeper than any real menu layout; a bound on the walk even where folder identities repeat.
constexpr int kMaxDepth = 16;

struct FoundFile {
  std::string id;
  std::string path;
};

// Appends the entry files below `folder` (ids prefixed with `prefix`), in name order.
void walk(const std::string& folder, const std::string& prefix, int depth, std::set<std::pair<dev_t, ino_t>>& visited,
          std::vector<FoundFile>& out) {
  struct stat st {};
  if (depth > kMaxDepth || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  // Marked before descending, so a link back to this folder from further down ends here.
  if (!visited.emplace(st.st_dev, st.st_ino).second) return;  // seen already: a link loop or a second link
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes it repeatable which of two files with one id comes
  // first. The folder "kde" sorts before the file "kde-foo.desktop", so kde/foo.desktop gets the
  // id kde-foo.desktop ahead of the top-level file.
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    const std::string path = joinPath(folder, name);
    struct stat child {};
    if (::stat(path.c_str(), &child) != 0) continue;  // a dangling link
    if (S_ISDIR(child.st_mode)) {
      walk(path, prefix + name + "-", depth + 1, visited, out);
    } else if (S_ISREG(child.st_mode) && name.size() > kSuffix.size() && name.ends_with(kSuffix)) {
      std::string id = prefix + name;
      // An id becomes an application identifier, which must be text.
      if (text::isValidUTF8(id)) out.push_back({std::move(id), path});
    }
  }
}

// Yields nothing for an entry that is Hidden or not an application. NoDisplay is merely recorded,
// so such an application is still listed and found, and callers decide whether to show it.
std::optional<InstalledApplication> describe(const DesktopEntry& entry, std::string entryID,
                                             const std::string& locale) {
  if (!entry.isApplication() || entry.boolean("Hidden")) return std::nullopt;
  InstalledApplication app;
  // Must come before the next line, which moves entryID away.
  app.id = appIdentifierForLinuxID(withoutDesktopSuffix(entryID));
  app.entryID = std::move(entryID);
  app.path = entry.path();
  auto name = entry.localizedString("Name", locale);
  app.hasName = name && !name->empty();
  app.name = app.hasName ? *name : app.id;
  app.category = appCategoryFor(entry.strings("Categories"));
  app.startupWMClass = entry.string("StartupWMClass").value_or("");
  app.noDisplay = entry.boolean("NoDisplay");
  app.tryExec = entry.string("TryExec").value_or("");
  return app;
}

}  // namespace VOSSA_FILE
}  // namespace

std::string withoutDesktopSuffix(std::string_view id) {
  if (id.ends_with(VOSSA_FILE::kSuffix)) id.remove_suffix(VOSSA_FILE::kSuffix.size());
  return std::string(id);
}

// The user's own folder comes first, which lets a file there override a system one with the same
// id.
std::vector<std::string> applicationFolders() {
  std::vector<std::string> out{joinPath(applicationSupportDirectory(), "applications")};
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // An empty variable counts as unset; both give the default pair of folders.
  std::string_view rest = dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/";
  while (true) {
    const auto colon = rest.find(':');
    const auto folder = rest.substr(0, colon);
    // Relative and empty items are skipped: "/a::b:/c" keeps /a and /c.
    if (folder.starts_with('/')) out.push_back(joinPath(folder, "applications"));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return out;
}

ApplicationDirectory::ApplicationDirectory(std::vector<std::string> folders, std::string locale)
    : folders_(std::move(folders)), locale_(std::move(locale)) {
  std::unordered_set<std::string> claimed;
  for (const auto& folder : folders_) {
    std::set<std::pair<dev_t, ino_t>> visited;  // per data folder: a link into another one is walked
    std::vector<VOSSA_FILE::FoundFile> files;
    VOSSA_FILE::walk(folder, "", 0, visited, files);
    for (auto& file : files) {
      if (claimed.contains(file.id)) continue;
      auto entry = DesktopEntry::read(file.path);
      if (!entry) continue;  // unreadable or refused: a later file of the id may serve
      // The id is claimed before describe can turn the entry down. A Hidden entry in the user's
      // folder thus removes the application altogether, rather than letting the system's file of
      // that id show through.
      claimed.insert(file.id);
      if (auto app = VOSSA_FILE::describe(*entry, std::move(file.id), locale_)) applications_.push_back(std::move(*app));
    }
  }
  // The indexes hold positions in applications_, so they are filled once the list is complete.
  // emplace leaves an existing key alone: when two applications share a window class or a
  // lower-cased id, the one from the earlier folder keeps it.
  for (std::size_t i = 0; i < applications_.size(); ++i) {
    const auto& app = applications_[i];
    byEntryID_.emplace(app.entryID, i);
    byFoldedEntryID_.emplace(text::lowercased(app.entryID), i);
    if (app.startupWMClass.empty()) continue;
    byWMClass_.emplace(app.startupWMClass, i);
    byFoldedWMClass_.emplace(text::lowercased(app.startupWMClass), i);
  }
}

const InstalledApplication* ApplicationDirectory::find(const Index& exact, const Index& folded,
                                                       const std::string& key) const {
  if (key.empty()) return nullptr;
  // The exact index goes first, so that "Foo" and "foo" stay distinct where both exist; the folded
  // index then catches differences in case.
  if (auto it = exact.find(key); it != exact.end()) return &applications_[it->second];
  if (auto it = folded.find(text::lowercased(key)); it != folded.end()) return &applications_[it->second];
  return nullptr;
}

std::string entryLocale() {
  // ICU names the C and POSIX locales "en_US_POSIX"; entries then show their untranslated names.
  auto locale = Locale::current().identifier();
  if (locale == "en_US_POSIX") locale = "C";
  return locale;
}

ApplicationDirectory ApplicationDirectory::current() { return ApplicationDirectory(applicationFolders(), entryLocale()); }

const InstalledApplication* ApplicationDirectory::entry(std::string_view linuxID) const {
  if (linuxID.empty()) return nullptr;
  // Takes the id with or without its suffix: "foo" and "foo.desktop" both look up "foo.desktop".
  return find(byEntryID_, byFoldedEntryID_, withoutDesktopSuffix(linuxID) + std::string(VOSSA_FILE::kSuffix));
}

const InstalledApplication* ApplicationDirectory::installed(std::string_view identifier) const {
  // One identifier may stand for several Linux ids; the first that is installed is returned.
  for (const auto& linuxID : linuxIDsForAppIdentifier(identifier)) {
    if (const auto* app = entry(linuxID)) return app;
  }
  return nullptr;
}

const InstalledApplication* ApplicationDirectory::withStartupWMClass(std::string_view windowClass) const {
  return find(byWMClass_, byFoldedWMClass_, std::string(windowClass));
}

std::string entryIDForPath(std::string_view path, const std::vector<std::string>& folders) {
  for (const auto& folder : folders) {
    std::string_view base = folder;
    while (base.size() > 1 && base.ends_with('/')) base.remove_suffix(1);
    // The character after the base has to be a slash, or /usr/share/applications2 would pass as
    // lying below /usr/share/applications. With that base, the path
    // /usr/share/applications/kde/foo.desktop gives kde-foo.desktop, the same id that walk builds.
    // The comparison is purely textual: links and ".." are not resolved.
    if (path.size() > base.size() + 1 && path.starts_with(base) && path[base.size()] == '/') {
      std::string id(path.substr(base.size() + 1));
      std::replace(id.begin(), id.end(), '/', '-');
      return id;
    }
  }
  // Outside the known folders the file name alone serves as the id.
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Reads the file afresh and ignores which file holds the id in a directory, so the result may
// describe an entry that a scan would have passed over.
std::optional<InstalledApplication> applicationAt(const std::string& path, const std::vector<std::string>& folders,
                                                  const std::string& locale) {
  std::string id = entryIDForPath(path, folders);
  if (!text::isValidUTF8(id)) return std::nullopt;
  auto entry = DesktopEntry::read(path);
  if (!entry) return std::nullopt;
  return VOSSA_FILE::describe(*entry, std::move(id), locale);
}

std::string ApplicationDirectory::entryIDForPath(std::string_view path) const {
  return platform::entryIDForPath(path, folders_);
}

std::optional<InstalledApplication> ApplicationDirectory::applicationAt(const std::string& path) const {
  return platform::applicationAt(path, folders_, locale_);
}

}  // namespace vossa::platform
