/*
 * Turns menu descriptions made of MenuEntry values into Qt menus, submenus and actions. Entries
 * are walked recursively; an item gets its title and shortcut from setItem and then goes, with its
 * command, to the caller's configure hook. setItem also works on an action that already exists, so
 * a new title or key needs no rebuilt menu. The caller owns the returned root object, and what is
 * built beneath it is deleted along with it.
 */
#include <VossaFeatures/MenuBuilder.h>

#include <VossaFeatures/KeyText.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace vossa::features::MenuBuilder {

namespace {
namespace VOSSA_FILE {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Fills `action` from an item entry and hands it to the caller.
void makeItem(QAction& action, const MenuEntry::Item& item, const Configure& configure) {
  setItem(action, item.title, item.key);
  // Runs after setItem, so the hook finds the title and shortcut in place and may still change
  // them.
  if (configure) configure(action, item.command);
}

void addEntries(QMenu& menu, const std::vector<MenuEntry>& entries, const Configure& configure) {
  for (const auto& entry : entries) {
    if (const auto* i = entry.as<MenuEntry::Item>()) {
      // QMenu::addAction and addMenu take no ownership of what they are given, so the parent
      // passed here is what deletes the action, and likewise the submenu below.
      auto* action = new QAction(&menu);
      makeItem(*action, *i, configure);
      menu.addAction(action);
    } else if (const auto* s = entry.as<MenuEntry::Submenu>()) {
      auto* sub = new QMenu(text(s->title), &menu);
      addEntries(*sub, s->entries, configure);
      menu.addMenu(sub);
    } else {
      menu.addSeparator();
    }
  }
}

}  // namespace VOSSA_FILE
}  // namespace

QKeySequence shortcut(const MenuKey& key) {
  // The size counts bytes, so a longer name such as "f5" or a non-ASCII character gives an empty
  // sequence, and setItem then shows the title alone.
  if (key.key.size() != 1) return {};
  const unsigned char c = static_cast<unsigned char>(key.key[0]);
  int qtKey = 0;
  if (c == '\b')
    qtKey = Qt::Key_Backspace;
  else if (c >= 'a' && c <= 'z')
    qtKey = Qt::Key_A + (c - 'a');
  else if (c >= 0x20 && c < 0x7f)
    qtKey = c;  // Qt names printable ASCII keys by their code ('0' is Key_0, ',' is Key_Comma)
  else
    return {};
  return QKeySequence(QKeyCombination(qtModifiers(key.modifiers), static_cast<Qt::Key>(qtKey)));
}

Qt::KeyboardModifiers qtModifiers(blocking::ModifierFlags flags) {
  using blocking::ModifierFlags;
  Qt::KeyboardModifiers modifiers;
  // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
  // hence the crossed names in these two lines.
  if (blocking::contains(flags, ModifierFlags::command)) modifiers |= Qt::ControlModifier;
  if (blocking::contains(flags, ModifierFlags::control)) modifiers |= Qt::MetaModifier;
  if (blocking::contains(flags, ModifierFlags::option)) modifiers |= Qt::AltModifier;
  if (blocking::contains(flags, ModifierFlags::shift)) modifiers |= Qt::ShiftModifier;
  return modifiers;
}

void setItem(QAction& action, const std::string& title, const std::optional<MenuKey>& key) {
  const QKeySequence sequence = key ? shortcut(*key) : QKeySequence();
  QString text = VOSSA_FILE::text(title);
  // A non-empty sequence implies that key holds a value, so it can be dereferenced here. Qt shows
  // the part after the tab in the menu's shortcut column, and title() cuts the text at that same
  // tab.
  if (!sequence.isEmpty()) text += u'\t' + VOSSA_FILE::text(KeyText::names(*key));
  if (action.text() != text) action.setText(text);
  if (action.shortcut() != sequence) action.setShortcut(sequence);
}

std::string title(const QAction& action) { return action.text().section(u'\t', 0, 0).toStdString(); }

std::unique_ptr<QMenuBar> menuBar(const std::vector<MenuSpec>& menuSpecs, const Configure& configure) {
  auto bar = std::make_unique<QMenuBar>();
  for (const auto& menuSpec : menuSpecs) {
    auto* menu = new QMenu(VOSSA_FILE::text(menuSpec.title), bar.get());
    VOSSA_FILE::addEntries(*menu, menuSpec.entries, configure);
    bar->addMenu(menu);
  }
  return bar;
}

std::unique_ptr<QMenu> menu(const std::string& title, const std::vector<MenuEntry>& entries, const Configure& configure) {
  auto menu = std::make_unique<QMenu>(VOSSA_FILE::text(title));
  VOSSA_FILE::addEntries(*menu, entries, configure);
  return menu;
}

std::unique_ptr<QAction> item(const MenuEntry& entry, const Configure& configure) {
  auto action = std::make_unique<QAction>();
  if (const auto* i = entry.as<MenuEntry::Item>()) {
    VOSSA_FILE::makeItem(*action, *i, configure);
  } else if (const auto* s = entry.as<MenuEntry::Submenu>()) {
    action->setText(VOSSA_FILE::text(s->title));
    // The submenu ends with the action that carries it.
    auto* sub = menu(s->title, s->entries, configure).release();
    // QAction::setMenu takes no ownership and this submenu has no parent, so its lifetime is tied
    // to the action's destroyed signal.
    QObject::connect(action.get(), &QObject::destroyed, [sub] { delete sub; });
    action->setMenu(sub);
  } else {
    action->setSeparator(true);
  }
  return action;
}

}  // namespace vossa::features::MenuBuilder
