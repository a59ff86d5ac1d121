/*
 * Describes the application's menus as plain values: commands, keys, entries and the complete
 * layout, with no GUI toolkit involved. MenuLayout::menus joins a set of menus built once with a
 * breathe menu built anew on each call, because two of its items show hot keys passed in by the
 * caller. MenuLayout::key searches the same layout for a command's key, so a key is written down
 * only where its item is laid out. Commands compare by value, which the search relies on, and the
 * hash at the end covers the kind and the value they carry.
 */
#include <VossaFeatures/MenuModel.h>

#include <Foundation/Fatal.h>
#include <Foundation/Hash.h>
#include <VossaCopy/Copy.h>
#include <VossaFeatures/KeyText.h>

#include <array>
#include <utility>

namespace vossa::features {

namespace Menus = copy::Copy::Menus;
using blocking::HotKey;
using blocking::ModifierFlags;
using Case = MenuCommand::Case;
using Section = appcore::Router::Section;

// ---- MenuCommand -------------------------------------------------------------------------------

MenuCommand::MenuCommand(Case c) : case_(c) {
  // Commands of these two cases come from the factories below, which pass the Section or
  // SessionKey along. The other cases convert straight from Case, which lets the layout write
  // Case::about where a MenuCommand is expected.
  if (c == Case::show || c == Case::breathe) fatal("MenuCommand: show and breathe carry a value");
}

MenuCommand MenuCommand::show(Section section) { return MenuCommand(Case::show, section); }

MenuCommand MenuCommand::breathe(domain::SessionKey session) { return MenuCommand(Case::breathe, session); }

std::optional<Section> MenuCommand::section() const {
  if (auto* s = std::get_if<Section>(&value_)) return *s;
  return std::nullopt;
}

std::optional<domain::SessionKey> MenuCommand::session() const {
  if (auto* s = std::get_if<domain::SessionKey>(&value_)) return *s;
  return std::nullopt;
}

// ---- MenuKey -----------------------------------------------------------------------------------

std::string MenuKey::display() const { return KeyText::glyphs(*this); }

std::optional<std::string> MenuKey::keyFor(const HotKey& hotKey) {
  // The text begins with exactly the glyphs of its modifiers; the key's name follows.
  std::string rest = hotKey.displayText().substr(blocking::modifierGlyphs(hotKey.modifierFlags()).size());
  // Both sizes above count bytes: with six bytes of modifier glyphs before "F", substr(6) leaves
  // "F", which is returned as "f". A text holding nothing beyond the modifiers has no key.
  if (rest.empty()) return std::nullopt;
  // Tested before the lower-casing below, which would turn the name into "space". The single
  // character is a form that MenuBuilder::shortcut can map.
  if (rest == "Space") return std::string(" ");
  // Only ASCII letters change, so the bytes of a multi-byte glyph pass through untouched. Lower
  // case matches how the fixed menus spell their keys.
  for (char& c : rest)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return rest;
}

// Keeps the hot key's own modifiers and adds none, unlike the command() helper below. Without a
// hot key, or without a key in its text, the result is empty and the menu item simply shows no
// shortcut.
std::optional<MenuKey> MenuKey::global(const std::optional<HotKey>& hotKey) {
  if (!hotKey) return std::nullopt;
  auto key = keyFor(*hotKey);
  if (!key) return std::nullopt;
  return MenuKey{*key, hotKey->modifierFlags()};
}

// ---- MenuEntry ---------------------------------------------------------------------------------

bool MenuEntry::Submenu::operator==(const Submenu& other) const {
  // Comparing the vectors reaches into nested submenus, so equality covers the whole tree and
  // depends on the order of entries.
  return title == other.title && entries == other.entries;
}

MenuEntry MenuEntry::item(std::string title, MenuCommand command, std::optional<MenuKey> key) {
  return MenuEntry(Item{std::move(title), command, std::move(key)});
}

MenuEntry MenuEntry::submenu(std::string title, std::vector<MenuEntry> entries) {
  return MenuEntry(Submenu{std::move(title), std::move(entries)});
}

MenuEntry MenuEntry::separator() { return MenuEntry(Separator{}); }

// A separator has no title and gives nullopt, which differs from an item whose title is an empty
// string.
std::optional<std::string> MenuEntry::title() const {
  if (auto* i = as<Item>()) return i->title;
  if (auto* s = as<Submenu>()) return s->title;
  return std::nullopt;
}

// ---- MenuLayout --------------------------------------------------------------------------------

namespace {
namespace VOSSA_FILE {

// The command modifier is always included and `more` is added to it: command("h", option) stands
// for command, option and h together.
MenuKey command(const char* key, ModifierFlags more = ModifierFlags::none) {
  return MenuKey{key, ModifierFlags::command | more};
}

MenuEntry item(const std::string& title, MenuCommand c, std::optional<MenuKey> key = std::nullopt) {
  return MenuEntry::item(title, c, std::move(key));
}

MenuEntry separator() { return MenuEntry::separator(); }

std::vector<MenuSpec> fixedMenus() {
  const auto shift = ModifierFlags::shift;
  const auto option = ModifierFlags::option;
  const auto control = ModifierFlags::control;
  MenuSpec app{Menus::vossa(),
               {item(Menus::about(), Case::about), separator(),
                item(Menus::settings(), Case::settings, command(",")),
                item(Menus::checkForUpdates(), Case::checkForUpdates), separator(),
                item(Menus::services(), Case::services), separator(),
                item(Menus::hide(), Case::hide, command("h")),
                item(Menus::hideOthers(), Case::hideOthers, command("h", option)),
                item(Menus::showAll(), Case::showAll), separator(),
                item(Menus::quit(), Case::quit, command("q"))}};
  MenuSpec file{Menus::file(),
                {item(Menus::newBlock(), Case::newBlock, command("n")),
                 item(Menus::newList(), Case::newList, command("n", shift)), separator(),
                 item(Menus::editBlock(), Case::edit, command("e")),
                 item(Menus::duplicate(), Case::duplicate, command("d")), separator(),
                 item(Menus::closeWindow(), Case::closeWindow, command("w"))}};
  MenuSpec edit{Menus::edit(),
                {item(Menus::undo(), Case::undo, command("z")),
                 item(Menus::redo(), Case::redo, command("z", shift)), separator(),
                 item(Menus::cut(), Case::cut, command("x")), item(Menus::copy(), Case::copy, command("c")),
                 item(Menus::paste(), Case::paste, command("v")),
                 item(Menus::delete_(), Case::delete_, command("\b")),
                 item(Menus::selectAll(), Case::selectAll, command("a")), separator(),
                 item(Menus::find(), Case::find, command("f"))}};
  MenuSpec view{Menus::view(), {}};
  int position = 1;
  // Sections are numbered in the order of allCases, so the first gets command 1 and the second
  // command 2. Reordering the enumeration's cases moves the shortcuts too. Numbers must stay below
  // 10, since MenuBuilder::shortcut yields no sequence for a two-character key such as "10".
  for (Section section : domain::allCases<Section>())
    view.entries.push_back(item(MenuLayout::sectionTitle(section), MenuCommand::show(section),
                                command(std::to_string(position++).c_str())));
  for (auto e : {separator(), item(Menus::hideSidebar(), Case::toggleSidebar, command("s", control)), separator(),
                 item(Menus::biggerText(), Case::biggerText, command("+")),
                 item(Menus::smallerText(), Case::smallerText, command("-")),
                 item(Menus::actualSize(), Case::actualSize, command("0")), separator(),
                 item(Menus::enterFullScreen(), Case::toggleFullScreen, command("f", control))})
    view.entries.push_back(e);
  MenuSpec window{Menus::window(),
                  {item(Menus::minimize(), Case::minimize, command("m")), item(Menus::zoom(), Case::zoom), separator(),
                   item(Menus::mainWindow(), Case::mainWindow, command("o")),
                   item(Menus::breatheWindow(), Case::breatheWindow), separator(),
                   item(Menus::bringAllToFront(), Case::bringAllToFront)}};
  MenuSpec help{Menus::help(),
                {item(Menus::vossaHelp(), Case::help, command("?")), item(Menus::differences(), Case::differences),
                 item(Menus::keyboardShortcuts(), Case::keyboardShortcuts, command("/")), separator(),
                 item(Menus::sendFeedback(), Case::feedback)}};
  // menus() depends on this order: it places the breathe menu after the first four, between view
  // and window.
  return {app, file, edit, view, window, help};
}

MenuSpec breatheMenu(const std::optional<HotKey>& breatheShortcut, const std::optional<HotKey>& focusShortcut) {
  MenuSpec menu{Menus::breathe(), {item(Menus::breatheNow(), Case::breatheNow, MenuKey::global(breatheShortcut)),
                                   separator()}};
  // Each style becomes a submenu with one item per length. The item's title names only the
  // minutes, while its command carries both style and length, so equal titles in different
  // submenus still start different sessions.
  for (auto style : domain::allCases<domain::BreathStyle>()) {
    std::vector<MenuEntry> lengths;
    for (auto length : domain::allCases<domain::BreathLength>())
      lengths.push_back(item(Menus::minutes(domain::minutes(length)), MenuCommand::breathe({style, length})));
    menu.entries.push_back(MenuEntry::submenu(MenuLayout::styleTitle(style), std::move(lengths)));
  }
  for (auto e : {separator(), item(Menus::focusNow(), Case::focusNow, MenuKey::global(focusShortcut)),
                 item(Menus::endEarly(), Case::endEarly), separator(),
                 item(Menus::showFloatingOrb(), Case::floatingOrb, command("m", ModifierFlags::shift))})
    menu.entries.push_back(e);
  return menu;
}

// The command's item among the entries, submenus included; null when none stands for it.
const MenuEntry::Item* findItem(const std::vector<MenuEntry>& entries, const MenuCommand& command) {
  // Searches depth first in display order, so the first item wins if a command appears twice. The
  // pointer refers into `entries` and is valid only while that vector lives unchanged.
  for (const auto& entry : entries) {
    if (const auto* item = entry.as<MenuEntry::Item>(); item && item->command == command) return item;
    if (const auto* submenu = entry.as<MenuEntry::Submenu>())
      if (const MenuEntry::Item* found = findItem(submenu->entries, command)) return found;
  }
  return nullptr;
}

}  // namespace VOSSA_FILE
}  // namespace

namespace MenuLayout {

std::vector<MenuSpec> menus(const std::optional<HotKey>& breatheShortcut, const std::optional<HotKey>& focusShortcut) {
  // Made once, thread-safe, with the catalogue's texts of that moment.
  static const std::vector<MenuSpec> fixed = VOSSA_FILE::fixedMenus();
  // Copies app, file, edit and view; the breathe menu follows, then window and help. The breathe
  // menu reads its texts and hot keys on every call, while the copied menus keep those of the
  // first call. The 4 must change if a menu is added or removed ahead of window.
  std::vector<MenuSpec> out(fixed.begin(), fixed.begin() + 4);
  out.push_back(VOSSA_FILE::breatheMenu(breatheShortcut, focusShortcut));
  out.insert(out.end(), fixed.begin() + 4, fixed.end());
  return out;
}

std::optional<MenuKey> key(const MenuCommand& command) {
  // Laid out without hot keys and kept for later calls, so breatheNow and focusNow give nullopt
  // whatever hot keys are in use. The same answer comes back for an item without a key and for a
  // command that no item stands for. For Case::find the result is command with "f".
  static const std::vector<MenuSpec> laidOut = menus(std::nullopt, std::nullopt);
  for (const auto& menu : laidOut)
    if (const MenuEntry::Item* item = VOSSA_FILE::findItem(menu.entries, command)) return item->key;
  return std::nullopt;
}

const std::string& sectionTitle(Section section) {
  switch (section) {
    case Section::today: return Menus::today();
    case Section::blocks: return Menus::blocks();
    case Section::lists: return Menus::lists();
    // The section has a text of its own; Menus::breathe() is the title of the breathe menu.
    case Section::breathe: return Menus::breatheView();
    case Section::insights: return Menus::insights();
  }
  // The switch has no default, so a compiler that warns about unhandled enumerators can point out
  // a new section without a title. Only a value outside the listed cases gets here.
  fatal("sectionTitle: a section outside its enumeration");
}

const std::string& styleTitle(domain::BreathStyle style) {
  switch (style) {
    case domain::BreathStyle::calm: return Menus::calm();
    case domain::BreathStyle::reset: return Menus::reset();
    case domain::BreathStyle::ground: return Menus::ground();
  }
  fatal("styleTitle: a style outside its enumeration");
}

}  // namespace MenuLayout

}  // namespace vossa::features

std::size_t std::hash<vossa::features::MenuCommand>::operator()(const vossa::features::MenuCommand& command) const noexcept {
  using vossa::features::MenuCommand;
  // The kind goes in first, so commands that carry no value still hash apart by case. At most one
  // of the two blocks below applies, as a command holds either a section or a session.
  std::size_t seed = vossa::hashValues(static_cast<int>(command.kind()));
  if (auto section = command.section()) vossa::hashCombine(seed, std::string(vossa::domain::rawValue(*section)));
  if (auto session = command.session()) {
    // Style and length are both mixed in, because sessions of one style differ only in their
    // minutes. The function is noexcept, so a failed allocation for one of these strings would end
    // the program.
    vossa::hashCombine(seed, std::string(vossa::domain::rawValue(session->style)));
    vossa::hashCombine(seed, vossa::domain::minutes(session->length));
  }
  return seed;
}
