#include "LaunchOptions.h"

#include <Foundation/URLComponents.h>
#include <SharedState/LaunchReason.h>
#include <SharedState/VossaLink.h>

namespace vossa::app {

namespace launch_detail {

bool equalIgnoringASCIICase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace launch_detail

LaunchOptions LaunchOptions::atLaunch(const UserDefaults& defaults) {
  LaunchOptions options;
  options.relaunchedAfterQuit = shared::LaunchReason::wasRelaunched(defaults);
  return options;
}

bool isOwnLink(const std::string& text) {
  auto url = URLComponents::parse(text);
  return url && url->scheme && launch_detail::equalIgnoringASCIICase(*url->scheme, shared::VossaLink::scheme());
}

LaunchArguments LaunchArguments::parse(const std::vector<std::string>& arguments) {
  LaunchArguments parsed;
  for (const auto& argument : UserDefaults::splitArguments(arguments).others)
    if (isOwnLink(argument)) parsed.links.push_back(argument);
  // The arguments' own domain, without the user's file: a hand-over carries its flag alone.
  parsed.relaunchedAfterQuit = shared::LaunchReason::wasRelaunched(UserDefaults("", arguments));
  return parsed;
}

}  // namespace vossa::app
