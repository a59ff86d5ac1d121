#pragma once
// Plain keys for keyboard-driven screens (digits, arrows, Space, Return, Escape) without a button
// on the screen for each: a screen attaches one group of invisible shortcuts, and pressing one of
// the keys while the screen is shown runs the matching action.
//
// The group is no widget: each key becomes a QShortcut of the screen with the context
// Qt::WidgetWithChildrenShortcut, so it answers only while the keyboard focus is in the screen
// (or the screen itself). Nothing is added to the screen's layout, nothing is painted, clicks go
// to whatever lies beneath, and assistive technologies see no element for it. Two shown screens
// that bind the same key (each veil's Escape) never make Qt's shortcut ambiguous: only the screen
// that holds the focus answers. So that a screen without a focusable control answers too, the
// group gives the screen the focus when its window is active (or it is shown) and nothing in
// that window has the focus; it never takes the focus from another widget.
//
// A character key is one printable ASCII character ("1", "a"); Return also answers the keypad's
// Enter. A key Qt cannot name is a programming error. Actions run on the main thread, from the
// event loop. Main thread only; the group goes with its screen.

#include <VossaBlocking/HotKey.h>

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <variant>
#include <vector>

class QShortcut;
class QWidget;

namespace vossa::features {

enum class NamedKey { leftArrow, rightArrow, upArrow, downArrow, space, return_, escape };

// A key equivalent: a character such as "1", or a named key.
using KeyEquivalent = std::variant<std::string, NamedKey>;

struct InvisibleShortcut {
  KeyEquivalent key;
  blocking::ModifierFlags modifiers;  // held with the key (none for every screen so far)
  std::function<void()> action;
};

// The key sequences a key equivalent with its modifiers answers (Return: Return and Enter).
QList<QKeySequence> keySequences(const KeyEquivalent& key, blocking::ModifierFlags modifiers);

class InvisibleShortcuts final : public QObject {
 public:
  // Attaches the shortcuts to `screen`; the group is the screen's child and goes with it.
  static InvisibleShortcuts* attach(QWidget& screen, std::vector<InvisibleShortcut> shortcuts);

  // The shortcuts made, in the order given.
  const std::vector<QPointer<QShortcut>>& shortcuts() const { return made_; }

  ~InvisibleShortcuts() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  InvisibleShortcuts(QWidget& screen, std::vector<InvisibleShortcut> shortcuts);
  void takeFocusIfNone();

  QWidget& screen_;
  std::vector<QPointer<QShortcut>> made_;
};

}  // namespace vossa::features
