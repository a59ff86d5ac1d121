/*
 * Finds the application's own runtime folder under XDG_RUNTIME_DIR, or in /tmp with the user's id
 * in its name, and makes it when missing; privateFolder returns the path once its checks pass,
 * else an error text.
 */
#include <Platform/RuntimeFolder.h>

#include <VossaIdentity.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vossa::platform {

Expected<std::string, std::string> privateFolder(const std::string& path) {
  // An existing entry is accepted here, so its type, owner and mode are checked below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return unexpected(path + ": cannot be made: " + std::strerror(errno));
  struct stat st {};
  // lstat does not follow a link, so the link itself is seen and refused.
  if (::lstat(path.c_str(), &st) != 0) return unexpected(path + ": " + std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return unexpected(path + ": is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return unexpected(path + ": is not a folder");
  if (st.st_uid != ::geteuid()) return unexpected(path + ": belongs to another user");
  if ((st.st_mode & 077) != 0) return unexpected(path + ": is open to other users");
  return path;
}

Expected<std::string, std::string> runtimeFolder() {
  const std::string name(identity::appBundleID);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    std::string base(runtime);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return privateFolder(base + "/" + name);
  }
  return privateFolder("/tmp/" + name + "-" + std::to_string(::geteuid()));
}

}  // namespace vossa::platform
