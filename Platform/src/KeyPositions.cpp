#include <Platform/KeyPositions.h>

#include <algorithm>
#include <array>
#include <utility>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// Stored key code -> evdev scancode (linux/input-event-codes.h), by physical position.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 110> positions = {{
    {0x00, 30},  {0x01, 31},  {0x02, 32},  {0x03, 33},  {0x04, 35},  {0x05, 34},  // A S D F H G
    {0x06, 44},  {0x07, 45},  {0x08, 46},  {0x09, 47},  {0x0A, 86},  {0x0B, 48},  // Z X C V <> B
    {0x0C, 16},  {0x0D, 17},  {0x0E, 18},  {0x0F, 19},  {0x10, 21},  {0x11, 20},  // Q W E R Y T
    {0x12, 2},   {0x13, 3},   {0x14, 4},   {0x15, 5},   {0x16, 7},   {0x17, 6},   // 1 2 3 4 6 5
    {0x18, 13},  {0x19, 10},  {0x1A, 8},   {0x1B, 12},  {0x1C, 9},   {0x1D, 11},  // = 9 7 - 8 0
    {0x1E, 27},  {0x1F, 24},  {0x20, 22},  {0x21, 26},  {0x22, 23},  {0x23, 25},  // ] O U [ I P
    {0x24, 28},  {0x25, 38},  {0x26, 36},  {0x27, 40},  {0x28, 37},  {0x29, 39},  // Return L J ' K ;
    {0x2A, 43},  {0x2B, 51},  {0x2C, 53},  {0x2D, 49},  {0x2E, 50},  {0x2F, 52},  // \ , / N M .
    {0x30, 15},  {0x31, 57},  {0x32, 41},  {0x33, 14},  {0x35, 1},                // Tab Space ` Backspace Esc
    {0x40, 187}, {0x41, 83},  {0x43, 55},  {0x45, 78},  {0x47, 69},               // F17 KP. KP* KP+ Clear
    {0x48, 115}, {0x49, 114}, {0x4A, 113}, {0x4B, 98},  {0x4C, 96},  {0x4E, 74},  // Vol+ Vol- Mute KP/ KPEnter KP-
    {0x4F, 188}, {0x50, 189}, {0x51, 117}, {0x52, 82},  {0x53, 79},  {0x54, 80},  // F18 F19 KP= KP0 KP1 KP2
    {0x55, 81},  {0x56, 75},  {0x57, 76},  {0x58, 77},  {0x59, 71},  {0x5A, 190}, // KP3 KP4 KP5 KP6 KP7 F20
    {0x5B, 72},  {0x5C, 73},  {0x5D, 124}, {0x5E, 89},  {0x5F, 95},               // KP8 KP9 Yen Ro KP,
    {0x60, 63},  {0x61, 64},  {0x62, 65},  {0x63, 61},  {0x64, 66},  {0x65, 67},  // F5 F6 F7 F3 F8 F9
    {0x66, 123}, {0x67, 87},  {0x68, 122}, {0x69, 183}, {0x6A, 186}, {0x6B, 184}, // Eisu F11 Kana F13 F16 F14
    {0x6D, 68},  {0x6E, 127}, {0x6F, 88},  {0x71, 185}, {0x72, 110}, {0x73, 102}, // F10 Menu F12 F15 Help/Ins Home
    {0x74, 104}, {0x75, 111}, {0x76, 62},  {0x77, 107}, {0x78, 60},  {0x79, 109}, // PgUp Del F4 End F2 PgDn
    {0x7A, 59},  {0x7B, 105}, {0x7C, 106}, {0x7D, 108}, {0x7E, 103},             // F1 Left Right Down Up
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// GTK's modifier names (compared without regard to case) and the stored bit of each.
std::optional<std::uint32_t> modifierNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, std::uint32_t> names[] = {
      {"primary", key_modifiers::command}, {"control", key_modifiers::command}, {"ctrl", key_modifiers::command},
      {"ctl", key_modifiers::command},     {"shift", key_modifiers::shift},     {"shft", key_modifiers::shift},
      {"alt", key_modifiers::option},      {"mod1", key_modifiers::option},     {"super", key_modifiers::control},
      {"mod4", key_modifiers::control},
  };
  for (const auto& [n, bit] : names)
    if (equalsIgnoringCase(n, name)) return bit;
  return std::nullopt;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<std::uint32_t> scancodeForKeyCode(std::uint32_t keyCode) {
  for (const auto& [code, scancode] : VOSSA_FILE::positions)
    if (code == keyCode) return scancode;
  return std::nullopt;
}

std::optional<std::uint32_t> keyCodeForScancode(std::uint32_t scancode) {
  for (const auto& [code, s] : VOSSA_FILE::positions)
    if (s == scancode) return code;
  return std::nullopt;
}

std::optional<std::uint32_t> x11KeycodeForKeyCode(std::uint32_t keyCode) {
  auto scancode = scancodeForKeyCode(keyCode);
  if (!scancode) return std::nullopt;
  return *scancode + x11KeycodeOffset;
}

std::optional<std::uint32_t> keyCodeForX11Keycode(std::uint32_t x11Keycode) {
  if (x11Keycode < x11KeycodeOffset) return std::nullopt;
  return keyCodeForScancode(x11Keycode - x11KeycodeOffset);
}

std::optional<Accelerator> parseAccelerator(std::string_view text) {
  Accelerator out;
  while (!text.empty() && text.front() == '<') {
    auto close = text.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    auto bit = VOSSA_FILE::modifierNamed(text.substr(1, close - 1));
    if (!bit) return std::nullopt;
    out.modifiers |= *bit;
    text.remove_prefix(close + 1);
  }
  if (text.empty() || text == "disabled" || text.find_first_of("<> ") != std::string_view::npos) return std::nullopt;
  out.keyName = std::string(text);
  return out;
}

}  // namespace vossa::platform
