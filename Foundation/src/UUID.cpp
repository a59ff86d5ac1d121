/*
 * Makes random UUIDs, reads them from their 36-character text and writes them back. All three work
 * on the same 16 bytes in text order, so parse and uuidString mirror each other, except that parse
 * takes digits of either case and uuidString writes capitals.
 */
#include <Foundation/UUID.h>

#include <Foundation/Random.h>

#include <array>
#include <cstdint>

namespace vossa {

UUID::UUID() {
  randomBytes(bytes_.data(), bytes_.size());
  bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
  bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

namespace {
namespace VOSSA_FILE {

// The value of each byte as a hexadecimal digit, -1 for every other byte.
constexpr std::array<std::int8_t, 256> hexDigits = [] {
  std::array<std::int8_t, 256> t{};
  // Without this, characters that are not digits would read as 0 and parse would accept them.
  t.fill(-1);
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
  return t;
}();

// Where each byte's two digits start in "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
constexpr std::array<std::uint8_t, 16> byteOffsets = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

}  // namespace VOSSA_FILE
}  // namespace

std::optional<UUID> UUID::parse(std::string_view text) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    return std::nullopt;
  Bytes bytes{};
  for (std::size_t b = 0; b < bytes.size(); ++b) {
    // The cast keeps the index within 0 to 255 where char is signed.
    const int hi = VOSSA_FILE::hexDigits[static_cast<unsigned char>(text[VOSSA_FILE::byteOffsets[b]])];
    const int lo = VOSSA_FILE::hexDigits[static_cast<unsigned char>(text[VOSSA_FILE::byteOffsets[b] + 1])];
    // A -1 has its sign bit set, so the OR is negative if either digit is bad.
    if ((hi | lo) < 0) return std::nullopt;
    bytes[b] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return UUID(bytes);
}

std::string UUID::uuidString() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 land at positions 8, 13, 18 and 23, where parse expects
    // them.
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(digits[bytes_[i] >> 4]);
    s.push_back(digits[bytes_[i] & 0x0F]);
  }
  return s;
}

}  // namespace vossa
