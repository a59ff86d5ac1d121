#pragma once
// Qt menus from the menu model: a menu bar, a menu or a single item. Key equivalents become
// shortcuts with Command as Ctrl, Control as Meta, Option as Alt and Shift as Shift, and the item
// shows the key in KeyText's names ("Ctrl+Alt+Super+B") after its title: Qt would write Meta for
// Super and translate nothing.
//
// The configure callback is called during the build only, once for every item (never for a
// submenu or a separator), after the item's title and shortcut are set; the builder connects no
// action of its own. The caller owns what is returned.

#include <VossaFeatures/MenuModel.h>

#include <QKeySequence>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace vossa::features::MenuBuilder {

using Configure = std::function<void(QAction& item, const MenuCommand& command)>;

std::unique_ptr<QMenuBar> menuBar(const std::vector<MenuSpec>& menuSpecs, const Configure& configure);
std::unique_ptr<QMenu> menu(const std::string& title, const std::vector<MenuEntry>& entries, const Configure& configure);
// One entry as an action: an item, a separator, or an action carrying its submenu (which ends
// with the action).
std::unique_ptr<QAction> item(const MenuEntry& entry, const Configure& configure);

// The shortcut of a key equivalent; an empty sequence for a key Qt cannot name.
QKeySequence shortcut(const MenuKey& key);
// Qt's modifiers for the held modifier keys: Command is Ctrl, Control is Meta, Option is Alt.
Qt::KeyboardModifiers qtModifiers(blocking::ModifierFlags flags);

// Gives an item its title, its key's shortcut and the key's text together: the text is the title,
// a tab and the key in KeyText's names (a Qt menu shows what follows a tab in place of its own
// text of the shortcut). Without a key, or for a key Qt cannot name, the title alone and no
// shortcut. Sets only what changed.
void setItem(QAction& action, const std::string& title, const std::optional<MenuKey>& key);
// The item's title: its text without the key's.
std::string title(const QAction& action);

}  // namespace vossa::features::MenuBuilder
