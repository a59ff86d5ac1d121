#include <Platform/ApplicationFolderWatcher.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// An entry written, moved in or out, removed, or made unreadable; a folder made or removed.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// At the parent of a missing folder: the folder (or a folder on the way to it) appearing.
constexpr std::uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO;
// Folders below an application folder deeper than this are not entries' folders but a loop.
constexpr int kMaxDepth = 8;

}  // namespace VOSSA_FILE
}  // namespace

ApplicationFolderWatcher::ApplicationFolderWatcher(MainExecutor& executor, std::vector<std::string> folders,
                                                   std::function<void()> changed, TimeInterval delay)
    : executor_(executor), folders_(std::move(folders)), changed_(std::move(changed)), delay_(delay) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  arm();
  readable_ = executor_.watchReadable(fd_, [this] { drain(); });
}

ApplicationFolderWatcher::~ApplicationFolderWatcher() {
  readable_.cancel();
  pending_.cancel();
  if (fd_ >= 0) ::close(fd_);
}

void ApplicationFolderWatcher::arm() {
  namespace fs = std::filesystem;
  for (const auto& folder : folders_) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
      watchTree(folder);
      continue;
    }
    // The nearest parent that exists, told to report the name on the way down to the folder.
    fs::path missing(folder);
    while (missing.has_parent_path() && missing.parent_path() != missing) {
      const fs::path parent = missing.parent_path();
      if (fs::is_directory(parent, ec)) {
        watch(parent.string(), missing.filename().string());
        break;
      }
      missing = parent;
    }
  }
}

void ApplicationFolderWatcher::watchTree(const std::string& root) {
  namespace fs = std::filesystem;
  struct Pending {
    fs::path folder;
    int depth;
  };
  std::vector<Pending> stack{{root, 0}};
  std::set<std::pair<dev_t, ino_t>> visited;
  while (!stack.empty()) {
    auto [folder, depth] = std::move(stack.back());
    stack.pop_back();
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    if (!visited.insert({info.st_dev, info.st_ino}).second) continue;  // a link back up
    watch(folder.string(), std::nullopt);
    if (depth >= VOSSA_FILE::kMaxDepth) continue;
    std::error_code ec;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec))
      if (std::error_code kind; it->is_directory(kind)) stack.push_back({it->path(), depth + 1});
  }
}

void ApplicationFolderWatcher::watch(const std::string& path, const std::optional<std::string>& onlyName) {
  // inotify keeps one mask per folder: IN_MASK_ADD widens it when a folder is watched both ways.
  const std::uint32_t mask = (onlyName ? VOSSA_FILE::kParentEvents : VOSSA_FILE::kFolderEvents) | IN_MASK_ADD;
  const int wd = ::inotify_add_watch(fd_, path.c_str(), mask);
  if (wd < 0) return;
  Watch& watch = watches_[wd];
  if (onlyName)
    watch.names.insert(*onlyName);
  else
    watch.everything = true;
}

void ApplicationFolderWatcher::drain() {
  alignas(inotify_event) char buffer[4096];
  bool counts = false;
  for (;;) {
    const ssize_t length = ::read(fd_, buffer, sizeof buffer);
    if (length <= 0) {
      if (length < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        counts = true;  // events were lost: anything may have changed
        continue;
      }
      auto found = watches_.find(event->wd);
      if (found == watches_.end()) continue;
      if (event->mask & IN_IGNORED) {
        watches_.erase(found);  // the folder went; a parent's watch sees it come back
        continue;
      }
      const std::string_view name = event->len ? std::string_view(event->name) : std::string_view();
      if (found->second.everything || found->second.names.contains(std::string(name))) counts = true;
    }
  }
  if (!counts) return;
  pending_.cancel();
  pending_ = executor_.oneShot(delay_, 0, [this] {
    // A folder that appeared, or one that went and came back, is watched from now on.
    arm();
    if (changed_) changed_();
  });
}

}  // namespace vossa::platform
