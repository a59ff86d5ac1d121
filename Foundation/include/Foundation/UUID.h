#pragma once
// Universally unique identifiers: random version-4 values, written as canonical upper-case text.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vossa {

class UUID {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // A new random (version 4) identifier from the kernel's random source.
  UUID();
  explicit constexpr UUID(const Bytes& bytes) : bytes_(bytes) {}

  // Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either case; anything else is absent.
  static std::optional<UUID> parse(std::string_view text);

  // Canonical upper-case text, e.g. "3F2504E0-4F89-11D3-9A0C-0305E82C3301".
  std::string uuidString() const;
  const Bytes& bytes() const { return bytes_; }

  auto operator<=>(const UUID&) const = default;
  bool operator==(const UUID&) const = default;

 private:
  Bytes bytes_{};
};

}  // namespace vossa

template <>
struct std::hash<vossa::UUID> {
  size_t operator()(const vossa::UUID& u) const noexcept {
    std::uint64_t a = 0, b = 0;
    for (int i = 0; i < 8; ++i) a = (a << 8) | u.bytes()[i];
    for (int i = 8; i < 16; ++i) b = (b << 8) | u.bytes()[i];
    return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};
