#include "LaunchOptions.h"

#include <Foundation/Text.h>
#include <Foundation/URLComponents.h>
#include <SharedState/LaunchReason.h>
#include <SharedState/VossaLink.h>

namespace vossa::app {

LaunchOptions LaunchOptions::atLaunch(const UserDefaults& defaults) {
  LaunchOptions options;
  options.relaunchedAfterQuit = shared::LaunchReason::wasRelaunched(defaults);
  return options;
}

bool isOwnLink(const std::string& text) {
  auto url = URLComponents::parse(text);
  // Schemes compare without regard to letter case.
  return url && url->scheme && text::lowercased(*url->scheme) == text::lowercased(shared::VossaLink::scheme());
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
