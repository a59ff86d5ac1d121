#pragma once
// The main menu bar as plain data: the menus, their entries, the command each item stands for and
// its key equivalent. MenuLayout lays out the seven menus; MenuBuilder (MenuBuilder.h) makes Qt
// menus of them. Nothing here runs a command: what a command does is the shell's.
//
// Names: MenuKey.key(for:) is MenuKey::keyFor.

#include <DomainModel/Breathing.h>
#include <VossaAppCore/Router.h>
#include <VossaBlocking/HotKey.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::features {

// Every command of the menu bar. `show` carries a main-window section and `breathe` a breathing
// session; the other 39 carry nothing. Equal when the same case carries an equal value.
class MenuCommand {
 public:
  enum class Case {
    about, settings, checkForUpdates, services, hide, hideOthers, showAll, quit,
    newBlock, newList, edit, duplicate, closeWindow,
    undo, redo, cut, copy, paste, delete_, selectAll, find,
    show, toggleSidebar, biggerText, smallerText, actualSize, toggleFullScreen,
    breatheNow, breathe, focusNow, endEarly, floatingOrb,
    minimize, zoom, mainWindow, breatheWindow, bringAllToFront,
    help, differences, keyboardShortcuts, feedback,
  };
  static constexpr std::size_t caseCount = 41;

  // A command without a value; `show` and `breathe` need theirs (a programming error otherwise).
  MenuCommand(Case c);  // NOLINT(google-explicit-constructor): the plain cases read as values
  static MenuCommand show(appcore::Router::Section section);
  static MenuCommand breathe(domain::SessionKey session);

  Case kind() const { return case_; }
  // The value of `show` and of `breathe`; none for the other cases.
  std::optional<appcore::Router::Section> section() const;
  std::optional<domain::SessionKey> session() const;

  bool operator==(const MenuCommand&) const = default;

 private:
  MenuCommand(Case c, std::variant<std::monostate, appcore::Router::Section, domain::SessionKey> value)
      : case_(c), value_(value) {}

  Case case_;
  std::variant<std::monostate, appcore::Router::Section, domain::SessionKey> value_;
};

// A key equivalent: the character as a menu takes it (a lower-case letter, a digit, punctuation,
// a single space or the backspace character U+0008) and the modifier flags.
struct MenuKey {
  // The function-key flag of a key event.
  static constexpr blocking::ModifierFlags functionKey = static_cast<blocking::ModifierFlags>(0x800000);

  std::string key;
  blocking::ModifierFlags modifiers = blocking::ModifierFlags::none;

  // The Mac form (KeyText::glyphs): "fn " with the function-key flag, then "⌃", "⌥", "⇧", "⌘"
  // for the flags held, in this order, then the key: backspace as "⌫", "-" as "−" (the minus
  // sign), a space as "Space", anything else in upper case. Screens show KeyText::names instead.
  std::string display() const;

  // The key equivalent that makes a menu item answer to a global hot key: none without a hot key
  // or for a key without a name (a function or arrow key).
  static std::optional<MenuKey> global(const std::optional<blocking::HotKey>& hotKey);
  // The hot key's key-equivalent character: its text without the modifier glyphs, "Space" as a
  // space, a letter or digit in lower case; none when nothing is left.
  static std::optional<std::string> keyFor(const blocking::HotKey& hotKey);

  bool operator==(const MenuKey&) const = default;
};

// One entry of a menu: an item, a submenu or a separator.
class MenuEntry {
 public:
  struct Item {
    std::string title;
    MenuCommand command;
    std::optional<MenuKey> key;
    bool operator==(const Item&) const = default;
  };
  struct Submenu {
    std::string title;
    std::vector<MenuEntry> entries;
    bool operator==(const Submenu&) const;
  };
  struct Separator {
    bool operator==(const Separator&) const = default;
  };

  static MenuEntry item(std::string title, MenuCommand command, std::optional<MenuKey> key = std::nullopt);
  static MenuEntry submenu(std::string title, std::vector<MenuEntry> entries);
  static MenuEntry separator();

  const std::variant<Item, Submenu, Separator>& value() const { return value_; }
  template <class C>
  const C* as() const { return std::get_if<C>(&value_); }
  // The item's or submenu's title; none for a separator.
  std::optional<std::string> title() const;

  bool operator==(const MenuEntry&) const = default;

 private:
  explicit MenuEntry(std::variant<Item, Submenu, Separator> value) : value_(std::move(value)) {}
  std::variant<Item, Submenu, Separator> value_;
};

// One top-level menu.
struct MenuSpec {
  std::string title;
  std::vector<MenuEntry> entries;
  bool operator==(const MenuSpec&) const = default;
};

namespace MenuLayout {

// The seven menus of the bar, in order: the application menu, File, Edit, View, Breathe, Window,
// Help. The Breathe menu is made from the two hot keys on every call; the others are made once,
// with the texts of the catalogue at that moment, and kept.
std::vector<MenuSpec> menus(const std::optional<blocking::HotKey>& breatheShortcut,
                            const std::optional<blocking::HotKey>& focusShortcut);
// The key equivalent of the command's item as the bar is laid out without hot keys; none for a
// command without an item or without a key.
std::optional<MenuKey> key(const MenuCommand& command);
// The View menu's title of a section.
const std::string& sectionTitle(appcore::Router::Section section);
// The Breathe menu's title of a style.
const std::string& styleTitle(domain::BreathStyle style);

}  // namespace MenuLayout

}  // namespace vossa::features

template <>
struct std::hash<vossa::features::MenuCommand> {
  std::size_t operator()(const vossa::features::MenuCommand& command) const noexcept;
};
