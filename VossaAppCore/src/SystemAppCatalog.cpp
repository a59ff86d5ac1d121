/*
 * Finds installed applications of two kinds, ".app" bundles in fixed folders and ".desktop"
 * entries in the platform's application folders, and answers by identifier, by path or as one
 * sorted list. Lookups by identifier ask the workspace first and fall back to a scan of the
 * bundles. Results are kept in three caches (single answers, the bundles, the full list), which
 * are dropped together whenever an application launches. The public queries must run on the main
 * thread, which is what guards the caches.
 */
#include <Foundation/Bundle.h>
#include <Foundation/Files.h>
#include <Foundation/InfoDictionary.h>
#include <Foundation/Text.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/DesktopEntry.h>
#include <VossaAppCore/SystemAppCatalog.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

constexpr std::string_view kAppSuffix = ".app";
constexpr std::string_view kEntrySuffix = ".desktop";
// An information dictionary is a few KiB; anything far larger is not one.
constexpr std::size_t kMaxInfoSize = 1024 * 1024;

// The length test refuses a file called just ".app", which has an extension but no name.
bool hasAppExtension(std::string_view name) { return name.size() > kAppSuffix.size() && name.ends_with(kAppSuffix); }

// The names in a folder, sorted so that a scan's order does not depend on the file system; empty
// when the folder cannot be listed.
std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  // A plain file also ends up here, which lets the bundle scan pass any name it finds without
  // first testing for a folder.
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    // The two dot names must go, or a scan one level down would list the folder itself and its
    // parent.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string lastComponent(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  // Trailing slashes are gone by now, so "/Applications/Foo.app/" gives "Foo.app"; a path without
  // a slash is returned whole.
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The shown name: every ".app" taken out, wherever it stands ("My.app Tool.app" is "My Tool").
std::string withoutAppText(std::string name) {
  // The search resumes where the text was removed, because the remainder has moved up to that
  // position.
  for (auto at = name.find(kAppSuffix); at != std::string::npos; at = name.find(kAppSuffix, at))
    name.erase(at, kAppSuffix.size());
  return name;
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a program counts. The regular-file test is needed
  // because folders usually pass the X_OK check too.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<InfoDictionary> bundleInfo(const std::string& bundle) {
  auto text = readFile(joinPath(bundle, "Contents/Info.json"), kMaxInfoSize);
  if (!text) return std::nullopt;
  return InfoDictionary::parse(*text);
}

// The bundle at `path`: none unless it is a folder with an information dictionary that names an
// identifier.
std::optional<InstalledApp> readBundle(const std::string& path) {
  std::string name = lastComponent(path);
  // A file name can hold arbitrary bytes; one that is not valid UTF-8 is refused before it can
  // become a shown name.
  if (!text::isValidUTF8(name)) return std::nullopt;
  auto info = bundleInfo(path);
  if (!info) return std::nullopt;
  auto identifier = info->string("CFBundleIdentifier");
  if (!identifier || identifier->empty()) return std::nullopt;
  std::optional<domain::AppCategory> category;
  if (auto declared = info->string("LSApplicationCategoryType")) category = domain::AppCategory(*declared);
  name = withoutAppText(std::move(name));
  // A name that was nothing but ".app" is empty by now, and the identifier is shown in its place.
  return InstalledApp{domain::AppID(*identifier), name.empty() ? *identifier : name, path, std::move(category)};
}

bool isEntryPath(std::string_view path) { return path.size() > kEntrySuffix.size() && path.ends_with(kEntrySuffix); }

// An icon file inside a bundle's resources, named by its dictionary with or without an extension.
std::optional<AppIcon> bundleIcon(const std::string& bundle) {
  auto info = bundleInfo(bundle);
  if (!info) return std::nullopt;
  auto file = bundleIconFile(bundle, info->string("CFBundleIconFile"));
  if (!file) return std::nullopt;
  return AppIcon{AppIcon::Kind::file, *file};
}

// An entry's Icon: an absolute path to an existing file, or a theme name (which holds no "/").
std::optional<AppIcon> entryIcon(const std::string& path) {
  auto entry = platform::DesktopEntry::read(path);
  if (!entry) return std::nullopt;
  auto icon = entry->string("Icon");
  if (!icon || icon->empty()) return std::nullopt;
  if (icon->starts_with('/')) {
    struct stat st {};
    if (::stat(icon->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return AppIcon{AppIcon::Kind::file, *icon};
  }
  if (icon->find('/') != std::string::npos) return std::nullopt;
  return AppIcon{AppIcon::Kind::themeName, *icon};
}

}  // namespace VOSSA_FILE
}  // namespace

// The root option puts another folder in front of the paths that are scanned. The locale option,
// when given, governs both the entries' names and the sort order; otherwise each falls back to its
// own default.
SystemAppCatalog::SystemAppCatalog(platform::Workspace& workspace, MainExecutor& executor,
                                   SystemAppCatalogOptions options)
    : workspace_(workspace),
      executor_(executor),
      root_(std::move(options.root)),
      entryLocale_(options.locale ? options.locale->identifier() : platform::entryLocale()),
      collator_(options.locale.value_or(Locale::current())) {
  while (root_.size() > 1 && root_.ends_with('/')) root_.pop_back();
  // Whatever launched may have been installed or removed just before: answer afresh from now on.
  launchObserver_ = workspace_.didLaunch.connect([this](const platform::RunningApp&) { forget(); });
}

// Clears the three caches together, since the full list is built from the bundles and single
// answers may come from them too. References returned by bundles() end here.
void SystemAppCatalog::forget() {
  executor_.assertMainThread();
  cache_.clear();
  scanned_.reset();
  bundles_.reset();
}

std::string SystemAppCatalog::rooted(const std::string& path) const {
  // With root "/mnt/test", "/Applications" becomes "/mnt/test/Applications". An empty root or "/"
  // leaves the path as it is.
  if (root_.empty() || root_ == "/") return path;
  return root_ + (path.starts_with('/') ? "" : "/") + path;
}

// The order is a priority: when two folders hold bundles with the same identifier, the one scanned
// first is kept.
std::vector<std::string> SystemAppCatalog::bundleRoots() const {
  return {rooted("/Applications"), rooted("/System/Applications"), rooted(joinPath(homeDirectory(), "Applications"))};
}

std::vector<std::string> SystemAppCatalog::entryFolders() const {
  std::vector<std::string> out;
  for (const auto& folder : platform::applicationFolders()) out.push_back(rooted(folder));
  return out;
}

bool SystemAppCatalog::tryExecFound(const std::string& program) const {
  // An entry that names no program to test for counts as installed.
  if (program.empty()) return true;
  if (program.starts_with('/')) return VOSSA_FILE::isExecutableFile(rooted(program));
  // A relative path with a slash is neither absolute nor a bare name to look up in PATH, so it is
  // refused.
  if (program.find('/') != std::string::npos) return false;
  const char* path = std::getenv("PATH");
  // An unset PATH and an empty one both get the usual folders.
  std::string_view rest = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = rest.find(':');
    const auto folder = rest.substr(0, colon);
    // Empty and relative PATH members are skipped: "/usr/bin::bin" tests /usr/bin alone. The root
    // applies here too, so that programs are looked for in the same tree as the entries.
    if (folder.starts_with('/') && VOSSA_FILE::isExecutableFile(rooted(joinPath(folder, program)))) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

std::optional<InstalledApp> SystemAppCatalog::fromEntry(const platform::InstalledApplication& entry,
                                                        bool forMenus) const {
  if (!entry.hasName || !tryExecFound(entry.tryExec)) return std::nullopt;
  // Hidden entries are left out of the list of applications but can still be resolved by path, for
  // which appAt passes false.
  if (forMenus && entry.noDisplay) return std::nullopt;
  std::optional<domain::AppCategory> category;
  if (entry.category) category = domain::AppCategory(*entry.category);
  std::string name = VOSSA_FILE::withoutAppText(entry.name);
  return InstalledApp{domain::AppID(entry.id), name.empty() ? entry.id : name, entry.path, std::move(category)};
}

std::optional<InstalledApp> SystemAppCatalog::appAt(const std::string& url) {
  executor_.assertMainThread();
  if (VOSSA_FILE::isEntryPath(url)) {
    // Shown in menus or not, an entry of an installed program names an installed application.
    auto entry = platform::applicationAt(url, entryFolders(), entryLocale_);
    return entry ? fromEntry(*entry, false) : std::nullopt;
  }
  return VOSSA_FILE::readBundle(url);
}

std::optional<InstalledApp> SystemAppCatalog::app(const domain::AppID& id) {
  executor_.assertMainThread();
  // A stored answer may be "not installed"; it is returned as such without another search.
  if (auto it = cache_.find(id); it != cache_.end()) return it->second;
  std::optional<InstalledApp> answer;
  if (auto path = workspace_.installedPath(id.bundleIdentifier())) answer = appAt(*path);
  // Reached when the workspace knows no path, or when nothing readable is at that path.
  if (!answer) {
    const auto& all = bundles();
    auto it = std::find_if(all.begin(), all.end(), [&](const InstalledApp& a) { return a.id == id; });
    if (it != all.end()) answer = *it;
  }
  // Failures are stored too, so repeated questions about an unknown identifier cost one search
  // until forget() runs.
  cache_.emplace(id, answer);
  return answer;
}

std::optional<AppIcon> SystemAppCatalog::icon(const domain::AppID& id) {
  executor_.assertMainThread();
  auto found = app(id);
  if (!found || !found->url) return std::nullopt;
  // The path's suffix tells the two kinds apart, as in appAt.
  return VOSSA_FILE::isEntryPath(*found->url) ? VOSSA_FILE::entryIcon(*found->url) : VOSSA_FILE::bundleIcon(*found->url);
}

const std::vector<InstalledApp>& SystemAppCatalog::bundles() {
  if (bundles_) return *bundles_;
  std::vector<InstalledApp> out;
  std::unordered_set<domain::AppID> seen;
  auto take = [&](const std::string& path) {
    auto bundle = VOSSA_FILE::readBundle(path);
    // insert reports whether the identifier is new, so a later duplicate is dropped.
    if (bundle && seen.insert(bundle->id).second) out.push_back(std::move(*bundle));
  };
  for (const auto& root : bundleRoots()) {
    for (const auto& name : VOSSA_FILE::listFolder(root)) {
      const std::string path = joinPath(root, name);
      if (VOSSA_FILE::hasAppExtension(name)) {
        take(path);
        // A bundle is never searched for further bundles inside it.
        continue;
      }
      // One level down (a "Utilities" folder), never deeper.
      for (const auto& child : VOSSA_FILE::listFolder(path)) {
        if (VOSSA_FILE::hasAppExtension(child)) take(joinPath(path, child));
      }
    }
  }
  bundles_ = std::move(out);
  return *bundles_;
}

std::vector<InstalledApp> SystemAppCatalog::installedApps() {
  executor_.assertMainThread();
  if (scanned_) return *scanned_;
  // Works on a copy, because the entries are added and later moved out, while app() still needs
  // bundles_ intact.
  std::vector<InstalledApp> found = bundles();
  std::unordered_set<domain::AppID> seen;
  for (const auto& app : found) seen.insert(app.id);
  const platform::ApplicationDirectory directory(entryFolders(), entryLocale_);
  for (const auto& entry : directory.applications()) {
    auto app = fromEntry(entry, true);
    // Bundles were marked as seen first, so they win over an entry with the same identifier.
    if (app && seen.insert(app->id).second) found.push_back(std::move(*app));
  }
  // Sorted by name as people read it; equal names keep the scan's order.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(found.size());
  // Sort keys are computed once per application rather than at each comparison; the index leads
  // back to the record.
  for (std::size_t i = 0; i < found.size(); ++i) keys.emplace_back(collator_.sortKey(found[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<InstalledApp> sorted;
  sorted.reserve(found.size());
  // Moving out is sound because each index occurs exactly once in keys.
  for (const auto& [key, index] : keys) sorted.push_back(std::move(found[index]));
  scanned_ = std::move(sorted);
  return *scanned_;
}

}  // namespace vossa::appcore
