/*
 * Keeps one host for the whole process and lets callers wait for it to be registered. Outside the
 * app process a wait completes with null without looking; inside, a Looking polls on the executor
 * until the host is set or the deadline passes. Nothing here locks the stored host, so set it on
 * the thread that runs the looks.
 */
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

bool storedHostIsSet() { return storedHost() != nullptr; }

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
  // readlink adds no terminator, so the string is built from the returned length. A failure gives
  // an empty path, which isAppProcess then answers with false.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace VOSSA_FILE
}  // namespace

std::shared_ptr<VossaIntentHost> host() { return VOSSA_FILE::storedHost(); }

void setHost(std::shared_ptr<VossaIntentHost> host) { VOSSA_FILE::storedHost() = std::move(host); }

void registerHost(std::shared_ptr<VossaIntentHost> host) { setHost(std::move(host)); }

// "/Apps/Vossa.app/Contents/MacOS/Vossa" gives "/Apps/Vossa.app"; "/usr/bin/vossa" lacks that
// layout and gives its folder, "/usr/bin".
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
  // The dot must follow at least one character: "Vossa.app" passes, a bare ".app" does not.
  return dot != std::string_view::npos && dot > 0 && name.substr(dot + 1) == "app";
}

bool isAppProcess() { return isAppProcess(mainBundlePath(VOSSA_FILE::executablePath())); }

void Looking::start(double seconds) {
  if (ended_) return;
  // NaN counts as no wait. Zero and negative waits still get one look, because look() tests found_
  // before the deadline.
  deadline_ = executor_.now() + (std::isnan(seconds) ? 0 : seconds);
  look();
}

void Looking::look() {
  if (ended_) return;
  if (found_()) {
    finish(LookOutcome::found);
  } else if (executor_.now() < deadline_) {
    // Nobody cancels a look: the timer keeps the wait until it fires, and a cancelled wait's last
    // look does nothing.
    executor_.oneShot(lookInterval, 0, [self = shared_from_this()] { self->look(); }).detach();
  } else {
    finish(LookOutcome::timedOut);
  }
}

void Looking::finish(LookOutcome outcome) {
  if (ended_) return;
  // The state is closed and done moved out before the call, so a callback that comes back into
  // this object finds it ended and done cannot run twice.
  ended_ = true;
  found_ = nullptr;
  Done done = std::move(done_);
  done(outcome);
}

std::shared_ptr<Looking> lookFor(MainExecutor& executor, double seconds, Looking::Found found, Looking::Done done) {
  auto looking = std::make_shared<Looking>(executor, std::move(found), std::move(done));
  // The posted task shares ownership, so the wait goes on even if the caller drops the returned
  // pointer.
  executor.post([looking, seconds] { looking->start(seconds); });
  return looking;
}

void current(MainExecutor& executor, double seconds, bool inAppProcess, Completion completion) {
  if (!inAppProcess) {
    executor.post([completion = std::move(completion)] { completion(nullptr); });
    return;
  }
  // The outcome can be ignored: after a timeout host() is still null, which is what the caller
  // should receive.
  lookFor(executor, seconds, [] { return VOSSA_FILE::storedHostIsSet(); },
          [completion = std::move(completion)](LookOutcome) { completion(host()); });
}

void current(MainExecutor& executor, double seconds, Completion completion) {
  current(executor, seconds, isAppProcess(), std::move(completion));
}

}  // namespace vossa::shared::IntentHosting
