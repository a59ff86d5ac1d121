#include <VossaHelperCore/FileCommitmentStore.h>

#include "HelperLog.h"

#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <Foundation/Random.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

constexpr json::DateStrategy dateStrategy = json::DateStrategy::secondsSince1970;
// The record holds a path and a few numbers; anything larger is not one.
constexpr std::size_t maxFileBytes = 1024 * 1024;

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// An open state folder, or why it may not be used.
struct OpenedFolder {
  int fd = -1;
  std::string problem;  // empty when fd is open
  bool missing = false;
};

// Opens the folder without following a final symbolic link and accepts it only when it is a
// directory owned by root that neither group nor others may write to, so that nobody but root
// can have placed or swapped what root is about to write or delete in it.
OpenedFolder openStateFolder(const std::string& folder) {
  OpenedFolder out;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    out.missing = error == ENOENT;
    if (error == ELOOP || error == ENOTDIR)
      out.problem = "The state folder " + folder + " is not a folder (it may be a symbolic link)";
    else
      out.problem = errnoText(error);
    return out;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    out.problem = errnoText(errno);
    close(fd);
    return out;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    out.problem = "The state folder " + folder + " must be a folder owned by root that only root may write to";
    close(fd);
    return out;
  }
  out.fd = fd;
  return out;
}

// A fresh name for the temporary file next to the commitment file.
std::string temporaryName() {
  unsigned char bytes[8] = {};
  freshNameBytes(bytes, sizeof bytes);  // O_EXCL still refuses an existing name
  static const char hex[] = "0123456789abcdef";
  std::string name = std::string(".") + FileCommitmentStore::fileName + ".";
  for (unsigned char b : bytes) {
    name += hex[b >> 4];
    name += hex[b & 15];
  }
  return name;
}

// Writes the bytes to a new file in the folder (mode 600 from its creation), then renames it
// over the commitment file and sets mode 600 again. Gives the error text of the failing step.
std::string writeReplacing(int folderFD, const std::string& bytes) {
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    tmp = temporaryName();
    fd = openat(folderFD, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return errnoText(errno);
  auto fail = [&](int error) {
    close(fd);
    unlinkat(folderFD, tmp.c_str(), 0);
    return errnoText(error);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) return fail(errno);
  if (renameat(folderFD, tmp.c_str(), folderFD, FileCommitmentStore::fileName) != 0) return fail(errno);
  // The new file is in place from here on, even when the last steps fail. Flushing the folder
  // makes the rename itself survive a power loss.
  int error = fchmod(fd, 0600) == 0 ? 0 : errno;
  close(fd);
  if (fsync(folderFD) != 0 && error == 0) error = errno;
  return error == 0 ? std::string() : errnoText(error);
}

// Deletes everything inside the folder, without following symbolic links; failures are ignored.
void removeContents(int folderFD) {
  int listFD = dup(folderFD);
  if (listFD < 0) return;
  DIR* dir = fdopendir(listFD);
  if (!dir) {
    close(listFD);
    return;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(dir);
  for (const auto& name : names) {
    struct stat st {};
    if (fstatat(folderFD, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      int child = openat(folderFD, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        removeContents(child);
        close(child);
      }
      unlinkat(folderFD, name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(folderFD, name.c_str(), 0);
    }
  }
}

}  // namespace VOSSA_FILE
}  // namespace

FileCommitmentStore::FileCommitmentStore(std::string folder) : folder_(std::move(folder)) {
  // Without trailing slashes, so that opening or removing the folder never follows a final
  // symbolic link.
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string FileCommitmentStore::file() const { return joinPath(folder_, fileName); }

StoredCommitment FileCommitmentStore::load() {
  auto bytes = readFile(file(), VOSSA_FILE::maxFileBytes);
  if (!bytes) return StoredCommitment::none();
  auto record = json::decode<HelperCommitment>(*bytes, VOSSA_FILE::dateStrategy);
  if (record) return StoredCommitment::commitment(std::move(*record));

  // Salvage the path and the lock flag, so that start-up can clear a flag it may have set.
  std::optional<std::string> appPath;
  bool locked = false;
  (void)json::decodeWith(*bytes, VOSSA_FILE::dateStrategy, [&](const json::Decoder& d) {
    if (!d.isObject()) return;
    if (auto path = d.ifPresent("appPath"); path && path->isString()) appPath = path->string();
    if (auto flag = d.ifPresent("locked"); flag && flag->isBoolean()) locked = flag->boolean();
  });
  return StoredCommitment::unreadable(std::move(appPath), locked);
}

void FileCommitmentStore::save(const HelperCommitment& commitment) {
  const auto& log = detail::helperLog();
  if (auto ec = createDirectories(folder_, 0700)) {
    log.error("Couldn't save the state: %{public}s", ec.message());
    return;
  }
  auto folder = VOSSA_FILE::openStateFolder(folder_);
  if (folder.fd < 0) {
    log.error("Couldn't save the state: %{public}s", folder.problem);
    return;
  }
  auto bytes = json::encode(commitment, VOSSA_FILE::dateStrategy, json::Formatting::pretty);
  if (!bytes) {
    log.error("Couldn't save the state: %{public}s", bytes.error().description());
    close(folder.fd);
    return;
  }
  auto problem = VOSSA_FILE::writeReplacing(folder.fd, *bytes);
  close(folder.fd);
  if (!problem.empty()) log.error("Couldn't save the state: %{public}s", problem);
}

void FileCommitmentStore::remove() {
  // A folder that root may not trust is left alone.
  auto folder = VOSSA_FILE::openStateFolder(folder_);
  if (folder.fd < 0) return;
  unlinkat(folder.fd, fileName, 0);
  VOSSA_FILE::removeContents(folder.fd);
  close(folder.fd);
  // rmdir never follows a symbolic link, so a folder swapped since the check is not touched.
  rmdir(folder_.c_str());
}

}  // namespace vossa::helper
