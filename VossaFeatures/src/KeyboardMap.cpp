/*
 * Builds the rows of the keyboard map: titled groups, each pairing an action with the text of its
 * keys. Only the two hot keys come from the caller; the other keys are fixed here or, for full
 * screen in the names style, read from the menu layout. The style picks between spelled-out names
 * and glyphs, and KeyText does the actual writing.
 */
#include <VossaFeatures/KeyboardMap.h>

#include <VossaCopy/Copy.h>
#include <VossaFeatures/MenuModel.h>

namespace vossa::features::KeyboardMap {

namespace {
namespace VOSSA_FILE {

using blocking::ModifierFlags;
using KeyText::Style;
namespace Map = copy::Copy::KeyboardMap;

constexpr auto command = ModifierFlags::command;
constexpr auto shift = ModifierFlags::shift;

// These texts are the same in both styles; the style changes only what goes through text(),
// hotKeyText(), fullScreenKeys() and switcherKeys().
const std::string returnKey = "\u21A9";
const std::string tabKey = "\u21E5";
const std::string leftRight = "\u2190 \u2192";
const std::string upDown = "\u2191 \u2193";
const std::string lengthDigits = "1 \u00B7 2 \u00B7 3";

std::string text(const MenuKey& key, Style style) {
  return style == Style::names ? KeyText::names(key) : KeyText::glyphs(key);
}

// A hot key's text: "none" without one, else the menu key it stands for (so the space bar reads
// "Space"), else the hot key's own text, which is then its modifiers alone.
std::string hotKeyText(const std::optional<blocking::HotKey>& hotKey, Style style) {
  if (!hotKey) return Map::none();
  if (const std::optional<MenuKey> key = MenuKey::global(hotKey)) return text(*key, style);
  return KeyText::text(*hotKey, style);
}

// The full-screen rows' keys, made once per style: the fn-F of the Mac form, and on PC keyboards,
// which have no fn key, the View menu's own full-screen key.
const std::string& fullScreenKeys(Style style) {
  static const std::string glyphs = KeyText::glyphs(MenuKey{"f", MenuKey::functionKey});
  static const std::string names = [] {
    const std::optional<MenuKey> key = MenuLayout::key(MenuCommand::Case::toggleFullScreen);
    // A menu command without a key gives an empty text, not a failure.
    return key ? KeyText::names(*key) : std::string();
  }();
  return style == Style::names ? names : glyphs;
}

// Leaving for another app: the system's application switcher.
std::string switcherKeys(Style style) {
  // The tab glyph is appended by hand because KeyText::glyphs has no case for "\t" and would put a
  // raw tab character in the text.
  if (style == Style::glyphs) return blocking::modifierGlyphs(command) + tabKey;
  return KeyText::names(MenuKey{"\t", ModifierFlags::option});
}

}  // namespace VOSSA_FILE
}  // namespace

// Groups and rows come out in display order, which the view keeps when it lays out cards. Without
// a hot key its row stays, reading Map::none(), so the number of rows doesn't depend on the
// settings.
std::vector<Group> groups(const std::optional<blocking::HotKey>& breatheShortcut,
                          const std::optional<blocking::HotKey>& focusShortcut, KeyText::Style style) {
  using namespace VOSSA_FILE;
  // Writes a menu key in the chosen style, with Command unless told otherwise. For example
  // key("n", shift | command) in the names style gives the Ctrl name, the Shift name and "N"
  // joined by "+"; the order comes from KeyText, not from the order of the flags here. key("-")
  // ends in a true minus sign, and key("\b") in the Backspace name or its glyph.
  const auto key = [style](const char* character, ModifierFlags modifiers = command) {
    return text(MenuKey{character, modifiers}, style);
  };
  // Refers to a function-level static, so it stays valid for both groups that use it.
  const std::string& fullScreen = fullScreenKeys(style);
  return {
      {Map::anywhere(),
       {{Map::breatheNow(), hotKeyText(breatheShortcut, style)},
        {Map::focusNow(), hotKeyText(focusShortcut, style)},
        {Map::openPopover(), Map::clickTheOrb()},
        {Map::changeThese(), Map::settingsGeneral()}}},
      {Map::mainWindow(),
       {{Map::views(), key("1") + " \u2013 " + key("5")},
        {Map::newBlock(), key("n")},
        {Map::newList(), key("n", shift | command)},
        {Map::editSelected(), Map::either(returnKey, key("e"))},
        {Map::duplicate(), key("d")},
        {Map::delete_(), key("\b")},
        {Map::findInLists(), key("f")},
        {Map::sidebar(), key("s", ModifierFlags::control | command)}}},
      {Map::textAndWindows(),
       {{Map::biggerText(), key("+")},
        {Map::smallerText(), key("-")},
        {Map::actualSize(), key("0")},
        {Map::settings(), key(",")},
        {Map::mainWindowItem(), key("o")},
        {Map::closeWindow(), key("w")},
        {Map::fullScreen(), fullScreen}}},
      {Map::veil(),
       {{Map::length(), lengthDigits},
        {Map::moveLengths(), leftRight},
        {Map::begin(), returnKey},
        {Map::stayOff(), Map::esc()},
        {Map::endEarly(), Map::esc()},
        {Map::pauseBreath(), Map::space()},
        {Map::leave(), switcherKeys(style)}}},
      {Map::checkIn(),
       {{Map::stayOff(), returnKey},
        {Map::mood(), leftRight},
        {Map::openOptions(), tabKey},
        {Map::openFor(), Map::space()}}},
      {Map::breatheWindow(),
       {{Map::begin(), returnKey},
        {Map::pauseOrResume(), Map::space()},
        {Map::endBreath(), Map::esc()},
        {Map::shrink(), key("m", shift | command)},
        {Map::fullScreen(), fullScreen}}},
      {Map::popover(),
       {{Map::moveRows(), upDown},
        {Map::activate(), returnKey},
        {Map::close(), Map::esc()}}},
      {Map::sheets(),
       {{Map::defaultButton(), returnKey},
        {Map::cancel(), Map::either(Map::esc(), key("."))},
        {Map::nextField(), tabKey}}},
      {Map::voiceOver(),
       {{Map::phasesSpoken(), Map::breatheInOut()},
        {Map::veilAnnounces(), Map::onArrival()},
        {Map::numbersSentence(), Map::todayGroup()}}},
  };
}

}  // namespace vossa::features::KeyboardMap
