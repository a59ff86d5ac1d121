/*
 * Gives session keys, each a style paired with a length, their file stem, full listing and JSON
 * forms.
 */
#include <DomainModel/Breathing.h>

#include <string>

namespace vossa::domain {

std::string SessionKey::fileStem() const {
  return std::string(rawValue(style)) + "-" + std::to_string(minutes(length));
}

const std::array<SessionKey, 9>& SessionKey::all() {
  // Built once, on the first call, then shared by reference. Styles times lengths must equal 9,
  // since out[i++] has no bounds check.
  static const std::array<SessionKey, 9> keys = [] {
    std::array<SessionKey, 9> out{};
    std::size_t i = 0;
    for (BreathStyle style : allCases<BreathStyle>())
      for (BreathLength length : allCases<BreathLength>()) out[i++] = SessionKey{style, length};
    return out;
  }();
  return keys;
}

SessionKey SessionKey::fromJSON(const json::Decoder& d) {
  // Braced initialisers run left to right, so a bad style is reported before a bad length.
  return SessionKey{d.decode<BreathStyle>("style"), d.decode<BreathLength>("length")};
}

// The plain form has the keys in ascending order.
SessionKey SessionKey::fromPlainJSON(json::PlainCursor& c) {
  c.open();
  auto length = c.read<BreathLength>("length");
  auto style = c.read<BreathStyle>("style");
  c.close();
  return SessionKey{style, length};
}

void SessionKey::toJSON(json::Encoder& e) const {
  e.encode("style", style);
  e.encode("length", length);
}

}  // namespace vossa::domain
