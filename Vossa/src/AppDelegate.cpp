#include "AppDelegate.h"

namespace vossa::app {

AppDelegate::AppDelegate(MainExecutor& executor, const UserDefaults& defaults)
    : executor_(executor), defaults_(defaults) {}

void AppDelegate::launchingFinished(const std::vector<std::string>& ownLinks) {
  executor_.assertMainThread();
  if (launchOptions_) return;
  launchOptions_ = LaunchOptions::atLaunch(defaults_);
  if (startUp) startUp(*this);
  openURLs(ownLinks);
  for (const auto& arguments : std::exchange(earlyHandOvers_, {})) handOver(arguments);
}

void AppDelegate::openURLs(const std::vector<std::string>& urls) {
  executor_.assertMainThread();
  for (const auto& url : urls) open(shared::VossaLink(url));
}

void AppDelegate::open(const shared::VossaLink& link) {
  using Router = appcore::Router;
  std::visit(
      [&](const auto& value) {
        using Case = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Case, shared::VossaLink::Focus>) {
          router.show(Router::Section::today, Router::Sheet::focus());
        } else if constexpr (std::is_same_v<Case, shared::VossaLink::Today>) {
          router.show(Router::Section::today);
        } else if constexpr (std::is_same_v<Case, shared::VossaLink::Settings>) {
          router.show(Router::Window::settings());
        } else if constexpr (std::is_same_v<Case, shared::VossaLink::Main>) {
          router.show(Router::Window::main());
        } else {
          router.show(Router::Window::breathe(breatheSession ? breatheSession(value) : std::nullopt));
        }
      },
      link.value());
}

bool AppDelegate::shouldHandleReopen(bool visibleWindows) {
  executor_.assertMainThread();
  if (!visibleWindows) router.show(appcore::Router::Window::main());
  return true;
}

void AppDelegate::handOver(const std::vector<std::string>& arguments) {
  executor_.assertMainThread();
  if (!launchOptions_) {
    earlyHandOvers_.push_back(arguments);  // taken in order once the start-up has run
    return;
  }
  auto launch = LaunchArguments::parse(arguments);
  if (!launch.links.empty()) {
    openURLs(launch.links);
  } else if (!launch.relaunchedAfterQuit) {
    shouldHandleReopen(hasVisibleWindows && hasVisibleWindows());
  }
}

}  // namespace vossa::app
