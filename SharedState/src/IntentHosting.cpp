#include <SharedState/IntentHosting.h>

#include <unistd.h>

#include <cmath>
#include <utility>

namespace vossa::shared::IntentHosting {

namespace {
namespace VOSSA_FILE {

std::shared_ptr<VossaIntentHost>& storedHost() {
  static std::shared_ptr<VossaIntentHost> h;
  return h;
}

std::string_view parentOf(std::string_view path) {
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string_view lastComponent(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string executablePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

// One look at the host; arms the next look while the deadline lies ahead.
void look(MainExecutor& executor, double deadline, Completion completion) {
  if (auto h = storedHost()) {
    completion(std::move(h));
    return;
  }
  if (executor.now() < deadline) {
    // Nobody cancels a look: the timer owns the completion until it fires.
    executor
        .oneShot(lookInterval, 0,
                 [&executor, deadline, completion = std::move(completion)]() mutable {
                   look(executor, deadline, std::move(completion));
                 })
        .detach();
    return;
  }
  completion(storedHost());
}

}  // namespace VOSSA_FILE
}  // namespace

std::shared_ptr<VossaIntentHost> host() { return VOSSA_FILE::storedHost(); }

void setHost(std::shared_ptr<VossaIntentHost> host) { VOSSA_FILE::storedHost() = std::move(host); }

void registerHost(std::shared_ptr<VossaIntentHost> host) { setHost(std::move(host)); }

std::string mainBundlePath(std::string_view executablePath) {
  using namespace VOSSA_FILE;
  std::string_view folder = parentOf(executablePath);
  if (lastComponent(folder) == "MacOS") {
    std::string_view contents = parentOf(folder);
    if (lastComponent(contents) == "Contents") {
      std::string_view bundle = parentOf(contents);
      if (!bundle.empty()) return std::string(bundle);
    }
  }
  return std::string(folder);
}

bool isAppProcess(std::string_view mainBundlePath) {
  std::string_view name = VOSSA_FILE::lastComponent(mainBundlePath);
  auto dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 && name.substr(dot + 1) == "app";
}

bool isAppProcess() { return isAppProcess(mainBundlePath(VOSSA_FILE::executablePath())); }

void current(MainExecutor& executor, double seconds, bool inAppProcess, Completion completion) {
  executor.post([&executor, seconds, inAppProcess, completion = std::move(completion)]() mutable {
    if (!inAppProcess) {
      completion(nullptr);
      return;
    }
    double wait = std::isnan(seconds) ? 0 : seconds;
    VOSSA_FILE::look(executor, executor.now() + wait, std::move(completion));
  });
}

void current(MainExecutor& executor, double seconds, Completion completion) {
  current(executor, seconds, isAppProcess(), std::move(completion));
}

}  // namespace vossa::shared::IntentHosting
