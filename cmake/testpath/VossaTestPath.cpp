/*
 * Resolves relative paths against the executable's folder, found through /proc/self/exe, and
 * caches each result under its input text. Returned pointers refer into that cache. One mutex
 * covers both lookup and first resolution.
 */
#include "VossaTestPath.h"

#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {
namespace VOSSA_FILE {

std::string resolved(const char* path) {
  if (path[0] == '/') return path;
  char self[PATH_MAX];
  // readlink writes no terminating null, so the string is built from the length.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return path;
  std::string folder(self, static_cast<std::size_t>(length));
  folder.erase(folder.rfind('/'));
  std::string rest = path;
  // From /b/t/bin, "../../src/a" climbs to /b and gives /b/src/a.
  while (rest.rfind("../", 0) == 0 || rest == "..") {
    folder.erase(folder.rfind('/'));
    rest.erase(0, rest.size() > 2 ? 3 : 2);
  }
  return rest.empty() || rest == "." ? folder : folder + "/" + rest;
}

}  // namespace VOSSA_FILE
}  // namespace

const char* vossa_test_path(const char* path) {
  static std::mutex mutex;
  static std::map<std::string, std::string> paths;  // nodes never move, so their texts stay put
  std::lock_guard lock(mutex);
  auto [it, added] = paths.try_emplace(path);
  if (added) it->second = VOSSA_FILE::resolved(path);
  return it->second.c_str();
}
