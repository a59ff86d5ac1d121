#include <Platform/ScriptHost.h>

#include <mutex>

namespace vossa::platform {

namespace script_host {

std::mutex& installedLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<ScriptHost>& installed() {
  static std::shared_ptr<ScriptHost> host;
  return host;
}

}  // namespace script_host

std::shared_ptr<ScriptHost> installedScriptHost() {
  std::lock_guard guard(script_host::installedLock());
  return script_host::installed();
}

std::shared_ptr<ScriptHost> installScriptHost(std::shared_ptr<ScriptHost> host) {
  std::lock_guard guard(script_host::installedLock());
  std::swap(script_host::installed(), host);
  return host;
}

}  // namespace vossa::platform
