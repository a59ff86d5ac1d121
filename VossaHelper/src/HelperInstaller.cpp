/*
 * Installs and removes a program and its systemd units, working only in folders first checked to
 * be root's alone. install() opens the source, walks both target folders, places the program
 * before the units, and only then calls systemctl; it stops at the first failure and leaves what
 * was already placed. uninstall() removes the units before the program and carries on after a
 * failure, reporting the first one. Both ask systemdIsRunningHere() whether a live systemd has to
 * be told.
 */
#include "HelperInstaller.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

InstallOutcome failure(std::string what, int error = 0) {
  if (error != 0) what += ": " + std::string(std::strerror(error));
  return {false, std::move(what)};
}

// A real directory owned by root that only root may write to.
InstallOutcome checkRootFolder(const std::string& path) {
  struct stat st {};
  // lstat does not follow a link, so a symlink to a proper folder is refused as not a directory.
  if (::lstat(path.c_str(), &st) != 0) return failure(path, errno);
  if (!S_ISDIR(st.st_mode)) return failure(path + " is not a directory");
  if (st.st_uid != 0) return failure(path + " is not owned by root");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return failure(path + " may be written by others than root");
  return {};
}

// Checks `root` and every folder below it on the way to `relative` (absolute, below the root),
// making the missing ones (root, 755) when `create` is set. `missing` tells the caller that a
// folder was missing and not made.
InstallOutcome walkFolders(const std::string& root, std::string_view relative, bool create, bool& missing) {
  missing = false;
  if (auto checked = checkRootFolder(root); !checked.ok) return checked;
  // With root "/" the prefix starts empty, so the first folder becomes "/etc" and not "//etc".
  std::string path = root == "/" ? "" : root;
  std::size_t pos = 0;
  while (pos < relative.size()) {
    while (pos < relative.size() && relative[pos] == '/') ++pos;
    if (pos >= relative.size()) break;
    std::size_t end = relative.find('/', pos);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view part = relative.substr(pos, end - pos);
    // With ".." the path could climb back out of the root, past the folders checked so far.
    if (part == "." || part == "..") return failure("bad folder " + std::string(relative));
    path += "/";
    path += part;
    pos = end;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return failure(path, errno);
      if (!create) {
        missing = true;
        return {};
      }
      // Created closed to others and opened to 755 only once root owns it; the explicit chmod also
      // makes the mode independent of the umask.
      if (::mkdir(path.c_str(), 0700) != 0) return failure(path, errno);
      if (::chown(path.c_str(), 0, 0) != 0 || ::chmod(path.c_str(), 0755) != 0) return failure(path, errno);
    }
    if (auto checked = checkRootFolder(path); !checked.ok) return checked;
  }
  return {};
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes a root-owned file with `mode` at `path`: first to a temporary name in the same folder,
// then renamed over it. `fill` writes the contents to the open descriptor.
template <typename Fill>
InstallOutcome placeFile(const std::string& path, mode_t mode, Fill fill) {
  std::string temporary = folderOf(path) + "/." + nameOf(path) + ".XXXXXX";
  // The temporary file sits in the target's folder because rename cannot cross file systems.
  // mkostemp fills in the X's in the string itself and creates the file with mode 600.
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return failure(folderOf(path), errno);
  auto fail = [&](std::string what, int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return failure(std::move(what), error);
  };
  if (!fill(fd)) return fail(path, errno);
  // Synced before the rename, so that after a crash the final name does not stand for contents
  // that never reached the disk. The wider mode is given only when the contents are complete.
  if (::fchown(fd, 0, 0) != 0 || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail(path, errno);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return failure(path, error);
  }
  // Replaces the name in one step: a reader sees the old file or the new one, and a process still
  // running the old program keeps its file.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return failure(path, error);
  }
  return {};
}

InstallOutcome removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure(path, errno);
  return {};
}

}  // namespace VOSSA_FILE
}  // namespace

HelperInstaller::HelperInstaller(Options options) : options_(std::move(options)) {
  while (options_.root.size() > 1 && options_.root.back() == '/') options_.root.pop_back();
  if (options_.root.empty()) options_.root = "/";
}

std::string HelperInstaller::placed(const std::string& path) const {
  return options_.root == "/" ? path : options_.root + path;
}

bool HelperInstaller::systemdIsRunningHere() const {
  struct stat st {};
  return options_.root == "/" && ::lstat("/run/systemd/system", &st) == 0 && S_ISDIR(st.st_mode);
}

InstallOutcome HelperInstaller::runSystemctl(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {options_.systemctl};
  // Also used for root "/" when no systemd is running, so that systemctl works on the files there
  // itself.
  if (!systemdIsRunningHere()) argv.push_back("--root=" + options_.root);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  // The pointers lead into argv's strings, so argv must not change from here until the spawn.
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
  char* environment[] = {path, nullptr};
  pid_t pid = -1;
  int error = ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, cargs.data(), environment);
  if (error != 0) return VOSSA_FILE::failure(options_.systemctl, error);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return VOSSA_FILE::failure(options_.systemctl, errno);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string command = "systemctl";
    for (const auto& a : args) command += " " + a;
    return VOSSA_FILE::failure(command + " failed");
  }
  return {};
}

InstallOutcome HelperInstaller::install(const std::string& helperProgram) {
  using namespace VOSSA_FILE;
  // Asked before anything is written, so a missing systemctl leaves the system as it was.
  if (options_.manageSystemd && ::access(options_.systemctl.c_str(), X_OK) != 0)
    return failure(options_.systemctl + " is not available");

  // The source: a regular file (not a link to one) in the bundle.
  int source = ::open(helperProgram.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (source < 0) return failure(helperProgram, errno);
  struct stat st {};
  // The check is made on the open descriptor that the copy below reads, so replacing the path
  // afterwards changes nothing. O_NONBLOCK keeps the open from hanging on a named pipe, which is
  // refused here.
  if (::fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(source);
    return failure(helperProgram + " is not a regular file");
  }

  bool missing = false;
  const std::string program = installedHelperProgram();
  for (const std::string& folder : {folderOf(program), std::string(unitFolder)}) {
    if (auto walked = walkFolders(options_.root, folder, true, missing); !walked.ok) {
      ::close(source);
      return walked;
    }
  }

  auto copied = placeFile(placed(program), 0755, [&](int fd) {
    char buffer[1 << 16];
    for (;;) {
      ssize_t n = ::read(source, buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!writeAll(fd, buffer, static_cast<std::size_t>(n))) return false;
    }
  });
  ::close(source);
  if (!copied.ok) return copied;

  const auto units = helperUnits();
  for (const auto& unit : units) {
    auto written = placeFile(placed(std::string(unitFolder) + "/" + unit.name), 0644,
                             [&](int fd) { return writeAll(fd, unit.text.data(), unit.text.size()); });
    if (!written.ok) return written;
  }

  if (!options_.manageSystemd) return {};
  // helperUnits() must give the socket first: it is the only unit enabled here, and uninstall()
  // relies on the same order.
  const std::string& socket = units.front().name;
  if (systemdIsRunningHere()) {
    // Makes systemd read the units just written, before the socket is started from them.
    if (auto reloaded = runSystemctl({"daemon-reload"}); !reloaded.ok) return reloaded;
    return runSystemctl({"enable", "--now", socket});
  }
  return runSystemctl({"enable", socket});
}

InstallOutcome HelperInstaller::uninstall() {
  using namespace VOSSA_FILE;
  const auto units = helperUnits();
  bool live = systemdIsRunningHere();
  bool haveSystemctl = options_.manageSystemd && ::access(options_.systemctl.c_str(), X_OK) == 0;
  bool missing = false;
  InstallOutcome outcome;
  // Keeps the first failure and drops later ones, so the remaining steps still run.
  auto note = [&](InstallOutcome step) {
    if (!step.ok && outcome.ok) outcome = std::move(step);
  };

  // Stopping and disabling fails for units that are already gone; removing the files is what counts.
  if (haveSystemctl) {
    struct stat st {};
    if (::lstat(placed(std::string(unitFolder) + "/" + units.front().name).c_str(), &st) == 0) {
      if (live) {
        // The socket goes first: while it listens, a new connection could start the service again.
        runSystemctl({"disable", "--now", units.front().name});
        runSystemctl({"stop", units.back().name});
      } else {
        runSystemctl({"disable", units.front().name});
      }
    }
  }

  // Walked before deleting too, since unlink would follow a link among the folders on the way. A
  // missing folder is not made and means there is nothing to remove.
  if (auto walked = walkFolders(options_.root, unitFolder, false, missing); !walked.ok) {
    note(walked);
  } else if (!missing) {
    for (const auto& unit : units) note(removeFile(placed(std::string(unitFolder) + "/" + unit.name)));
  }

  const std::string program = installedHelperProgram();
  if (auto walked = walkFolders(options_.root, folderOf(program), false, missing); !walked.ok) {
    note(walked);
  } else if (!missing) {
    note(removeFile(placed(program)));
    std::string folder = placed(folderOf(program));
    // rmdir removes only an empty folder, so other files in it keep it in place without an error.
    if (::rmdir(folder.c_str()) != 0 && errno != ENOENT && errno != ENOTEMPTY)
      note(failure(folder, errno));
  }

  // Done last, so that systemd drops the units whose files are gone.
  if (haveSystemctl && live) note(runSystemctl({"daemon-reload"}));
  return outcome;
}

}  // namespace vossa::helper
