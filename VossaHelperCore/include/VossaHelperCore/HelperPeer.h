#pragma once
// Who sent a request to the helper: the connected process's effective user and the application
// bundle that holds its executable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vossa::helper {

struct HelperPeer {
  std::uint32_t uid = 0;                  // effective user identifier of the connected process
  std::optional<std::string> bundlePath;  // the bundle holding its executable; absent when none

  HelperPeer() = default;
  HelperPeer(std::uint32_t uid, std::optional<std::string> bundlePath)
      : uid(uid), bundlePath(std::move(bundlePath)) {}

  bool operator==(const HelperPeer&) const = default;
};

}  // namespace vossa::helper

template <>
struct std::hash<vossa::helper::HelperPeer> {
  std::size_t operator()(const vossa::helper::HelperPeer& p) const noexcept;
};
