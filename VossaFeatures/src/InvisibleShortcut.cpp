/*
 * Gives a screen widget key shortcuts that need no visible control. Each key becomes a QShortcut
 * parented to the screen, which Qt matches only while focus is on the screen or one of its
 * children. For that reason an event filter watches the screen being shown or activated and, once
 * Qt has settled, claims focus if nothing holds it.
 */
#include <VossaFeatures/InvisibleShortcut.h>

#include <VossaFeatures/MenuBuilder.h>

#include <Foundation/Fatal.h>

#include <QApplication>
#include <QEvent>
#include <QShortcut>
#include <QThread>
#include <QWidget>

#include <utility>

namespace vossa::features {

QList<QKeySequence> keySequences(const KeyEquivalent& key, blocking::ModifierFlags modifiers) {
  const Qt::KeyboardModifiers held = MenuBuilder::qtModifiers(modifiers);
  const auto sequence = [held](Qt::Key qtKey) { return QKeySequence(QKeyCombination(held, qtKey)); };
  if (const auto* named = std::get_if<NamedKey>(&key)) {
    switch (*named) {
      case NamedKey::leftArrow: return {sequence(Qt::Key_Left)};
      case NamedKey::rightArrow: return {sequence(Qt::Key_Right)};
      case NamedKey::upArrow: return {sequence(Qt::Key_Up)};
      case NamedKey::downArrow: return {sequence(Qt::Key_Down)};
      case NamedKey::space: return {sequence(Qt::Key_Space)};
      // Qt reports the main Return key and the keypad Enter as different keys, so both are bound
      // to the one action.
      case NamedKey::return_: return {sequence(Qt::Key_Return), sequence(Qt::Key_Enter)};
      case NamedKey::escape: return {sequence(Qt::Key_Escape)};
    }
    fatal("InvisibleShortcut: an unknown named key");
  }
  const QKeySequence character = MenuBuilder::shortcut(MenuKey{std::get<std::string>(key), modifiers});
  if (character.isEmpty()) fatal("InvisibleShortcut: a key Qt cannot name: " + std::get<std::string>(key));
  return {character};
}

InvisibleShortcuts* InvisibleShortcuts::attach(QWidget& screen, std::vector<InvisibleShortcut> shortcuts) {
  if (QThread::currentThread() != screen.thread()) fatal("InvisibleShortcuts: attached off the main thread");
  // The screen owns the result as a child object, so the caller must not keep it past the screen's
  // life.
  return new InvisibleShortcuts(screen, std::move(shortcuts));
}

InvisibleShortcuts::InvisibleShortcuts(QWidget& screen, std::vector<InvisibleShortcut> shortcuts)
    : QObject(&screen), screen_(screen) {
  for (InvisibleShortcut& shortcut : shortcuts) {
    // The shortcut's parent is the screen: Qt matches a widget context against its parent.
    auto* made = new QShortcut(&screen);
    made->setKeys(keySequences(shortcut.key, shortcut.modifiers));
    made->setContext(Qt::WidgetWithChildrenShortcut);
    // One press runs the action once: a held Space must not toggle a breath back and forth.
    made->setAutoRepeat(false);
    // An empty action still claims its key but does nothing.
    QObject::connect(made, &QShortcut::activated, this, [action = std::move(shortcut.action)] {
      if (action) action();
    });
    made_.emplace_back(made);
  }
  screen.installEventFilter(this);
  // An already visible screen has had its Show event, so the filter alone would miss this case.
  if (screen.isVisible()) QMetaObject::invokeMethod(this, [this] { takeFocusIfNone(); }, Qt::QueuedConnection);
}

InvisibleShortcuts::~InvisibleShortcuts() {
  // A QPointer turns null if its shortcut was destroyed first, which makes the delete harmless.
  for (const QPointer<QShortcut>& made : made_) delete made.data();
}

bool InvisibleShortcuts::eventFilter(QObject* watched, QEvent* event) {
  // Qt gives the focus out when a window becomes active, after these events: look afterwards.
  if (watched == &screen_ && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
    QMetaObject::invokeMethod(this, [this] { takeFocusIfNone(); }, Qt::QueuedConnection);
  // Events are only observed here; returning true would keep them from the screen.
  return false;
}

void InvisibleShortcuts::takeFocusIfNone() {
  if (!screen_.isVisible() || !screen_.isEnabled() || !screen_.window()->isActiveWindow()) return;
  // Focus held elsewhere, say in a text field, is left alone.
  if (QApplication::focusWidget() != nullptr) return;
  screen_.setFocus(Qt::OtherFocusReason);
}

}  // namespace vossa::features
