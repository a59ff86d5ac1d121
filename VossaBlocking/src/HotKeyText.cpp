#include <VossaBlocking/HotKey.h>

#include <array>
#include <utility>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// The stored key codes (ANSI layout positions) of the keys that have a name.
constexpr std::array<std::pair<std::uint32_t, const char*>, 37> names = {{
    {0, "A"},  {11, "B"}, {8, "C"},  {2, "D"},  {14, "E"}, {3, "F"},  {5, "G"},  {4, "H"},  {34, "I"}, {38, "J"},
    {40, "K"}, {37, "L"}, {46, "M"}, {45, "N"}, {31, "O"}, {35, "P"}, {12, "Q"}, {15, "R"}, {1, "S"},  {17, "T"},
    {32, "U"}, {9, "V"},  {13, "W"}, {7, "X"},  {16, "Y"}, {6, "Z"},  {29, "0"}, {18, "1"}, {19, "2"}, {20, "3"},
    {21, "4"}, {23, "5"}, {22, "6"}, {26, "7"}, {28, "8"}, {25, "9"}, {49, "Space"},
}};

// Modifier glyphs in the order they are always written.
constexpr std::array<std::pair<ModifierFlags, const char*>, 4> glyphs = {{
    {ModifierFlags::control, "\u2303"},
    {ModifierFlags::option, "\u2325"},
    {ModifierFlags::shift, "\u21E7"},
    {ModifierFlags::command, "\u2318"},
}};

}  // namespace VOSSA_FILE
}  // namespace

const std::unordered_map<std::uint32_t, std::string>& HotKey::keyNames() {
  // A function-local static: built once, thread-safe.
  static const std::unordered_map<std::uint32_t, std::string> table(VOSSA_FILE::names.begin(),
                                                                     VOSSA_FILE::names.end());
  return table;
}

std::string modifierGlyphs(ModifierFlags flags) {
  std::string text;
  for (const auto& [flag, glyph] : VOSSA_FILE::glyphs)
    if (contains(flags, flag)) text += glyph;
  return text;
}

std::string HotKey::displayText() const {
  std::string text = modifierGlyphs(modifierFlags());
  const auto& table = keyNames();
  if (auto it = table.find(keyCode); it != table.end()) text += it->second;
  return text;
}

}  // namespace vossa::blocking
