#pragma once
// The browsers the product knows: their identifiers, names and how they are scripted.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::blocking {

struct KnownBrowser {
  // How a browser is scripted. An `uncovered` browser is recognised and listed but never
  // scripted or watched.
  enum class Family { safari, chromium, uncovered };

  std::string bundleID;
  std::string name;
  Family family = Family::uncovered;

  // Identified by its bundle identifier.
  const std::string& id() const { return bundleID; }

  // The thirteen known browsers, in the order every lookup and every list of browsers follows.
  static const std::vector<KnownBrowser>& all();
  // The first row whose identifier equals `bundleID` without regard to case, carrying the
  // identifier as the table writes it; none when no row matches.
  static std::optional<KnownBrowser> named(std::string_view bundleID);

  bool operator==(const KnownBrowser&) const = default;
};

}  // namespace vossa::blocking

template <>
struct std::hash<vossa::blocking::KnownBrowser> {
  std::size_t operator()(const vossa::blocking::KnownBrowser& b) const;
};
