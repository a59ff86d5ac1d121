/*
 * Holds a key code with a Carbon modifier mask and translates the mask to and from modifier flags
 * through one table, so both directions agree. JSON and hashing use the raw numbers.
 */
#include <VossaBlocking/HotKey.h>

#include <Foundation/Hash.h>

#include <array>
#include <utility>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// Each Carbon modifier bit and the flag it stands for.
constexpr std::array<std::pair<std::uint32_t, ModifierFlags>, 4> modifiers = {{
    {HotKey::commandKey, ModifierFlags::command},
    {HotKey::shiftKey, ModifierFlags::shift},
    {HotKey::optionKey, ModifierFlags::option},
    {HotKey::controlKey, ModifierFlags::control},
}};

}  // namespace VOSSA_FILE
}  // namespace

// Flags missing from the table are dropped; command with shift sets exactly those two Carbon bits.
HotKey::HotKey(std::uint32_t keyCode, ModifierFlags flags) : keyCode(keyCode) {
  for (const auto& [carbon, flag] : VOSSA_FILE::modifiers)
    if (contains(flags, flag)) carbonModifiers |= carbon;
}

ModifierFlags HotKey::modifierFlags() const {
  ModifierFlags flags = ModifierFlags::none;
  // Bits outside the table are skipped, so a trip through the flags can lose them.
  for (const auto& [carbon, flag] : VOSSA_FILE::modifiers)
    if (carbonModifiers & carbon) flags = flags | flag;
  return flags;
}

HotKey HotKey::fromJSON(const json::Decoder& d) {
  // The mask is read as stored, which keeps bits the flags cannot express.
  return {d["keyCode"].integer<std::uint32_t>(), d["carbonModifiers"].integer<std::uint32_t>()};
}

void HotKey::toJSON(json::Encoder& e) const {
  e.encode("keyCode", keyCode);
  e.encode("carbonModifiers", carbonModifiers);
}

}  // namespace vossa::blocking

std::size_t std::hash<vossa::blocking::HotKey>::operator()(const vossa::blocking::HotKey& k) const {
  return vossa::hashValues(k.keyCode, k.carbonModifiers);
}
