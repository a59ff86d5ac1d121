/*
 * Derives the identifier the application must carry from the agent's own bundle identifier.
 */
#include <VossaKeepAlive/ExpectedApplication.h>

#include <VossaIdentity.h>

#include <string_view>

namespace vossa::keepalive {

std::string expectedApplicationIdentifier(const InfoDictionary& agentInfo) {
  constexpr std::string_view ending = ".keepalive";
  std::string identifier = agentInfo.string("CFBundleIdentifier").value_or(std::string(identity::keepAliveBundleID));
  // Only one ending is removed: "a.keepalive.keepalive" gives "a.keepalive".
  if (identifier.ends_with(ending)) identifier.resize(identifier.size() - ending.size());
  return identifier;
}

}  // namespace vossa::keepalive
