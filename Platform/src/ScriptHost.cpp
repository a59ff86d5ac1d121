/*
 * Keeps one process-wide ScriptHost pointer behind a mutex; installing swaps in a new one and
 * returns the previous one, null at first.
 */
#include <Platform/ScriptHost.h>

#include <mutex>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

std::mutex& installedLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<ScriptHost>& installed() {
  static std::shared_ptr<ScriptHost> host;
  return host;
}

}  // namespace VOSSA_FILE
}  // namespace

std::shared_ptr<ScriptHost> installedScriptHost() {
  std::lock_guard guard(VOSSA_FILE::installedLock());
  return VOSSA_FILE::installed();
}

std::shared_ptr<ScriptHost> installScriptHost(std::shared_ptr<ScriptHost> host) {
  std::lock_guard guard(VOSSA_FILE::installedLock());
  // The previous host leaves through `host`, so this function does not destroy it under the lock.
  std::swap(VOSSA_FILE::installed(), host);
  return host;
}

}  // namespace vossa::platform
