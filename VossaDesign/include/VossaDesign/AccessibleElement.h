#pragma once
// What a widget is for assistive technologies (QAccessible, which Qt bridges to AT-SPI on Linux):
// the few element shapes the components use, each set by one call on the widget.
//
// - Hidden: `setAccessibilityHidden(widget)`: the widget (a picture, a decoration, a glyph next
//   to a label) reports itself invisible, and readers skip it.
// - One element that combines its children: `AccessibleElement::combining()`. Its name joins the
//   names of its visible, not hidden descendants in the order they were added, separated by ", "
//   (a child without a name of its own contributes its children's names); the children are not
//   elements of their own.
// - One element that ignores its children and carries a given label:
//   `AccessibleElement::ignoringChildren(label)`; the children are not elements of their own.
// - A labelled container that keeps its children as elements of their own (the single-choice
//   groups): `AccessibleElement::container(label)`, role Grouping.
// - Traits on any of these or on a single control: selected, toggle (with whether it is on),
//   header, link and static text, as the element's role and state; and a value text.
// - Actions of its own on an element (`setAccessibleActions`): each a name an assistive technology
//   lists and runs (the press action's name makes it the element's default action), listed before
//   a button's own press.
//
// The element's name is its `label`; when that is empty, the widget's accessible name, else the
// text of a label or button (read as it stands). Its role, first that applies: the `role` given,
// the toggle trait (CheckBox), link (Link), header (Heading), static text (StaticText), a button's
// own role (Button, or CheckBox when checkable), StaticText for a label or an element that combines
// or ignores its children, else Client. A button keeps its press (and toggle) action.
//
// Set the element before the widget is first shown; calling it again changes what the element
// reports at once, and an assistive technology listening is told of a changed name, value or
// state. Main thread only.

#include <QAccessible>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vossa::design {

struct AccessibleTraits {
  bool isSelected = false;     // chosen now (selectable and selected)
  std::optional<bool> toggle;  // a two-state control, and whether it is on (checkable and checked)
  bool isHeader = false;       // the heading of a section
  bool isLink = false;         // opens something elsewhere (linked)
  bool isStaticText = false;   // text that is read, not acted on

  friend bool operator==(const AccessibleTraits&, const AccessibleTraits&) = default;
};

struct AccessibleElement {
  enum class Children { separate, combine, ignore };

  Children children = Children::separate;
  QString label;                          // the name read; empty: see above
  std::optional<QString> value;           // the value text read after the name
  AccessibleTraits traits;
  std::optional<QAccessible::Role> role;  // a role of its own, before any the traits give

  static AccessibleElement combining() { return AccessibleElement{Children::combine, {}, {}, {}, {}}; }
  static AccessibleElement ignoringChildren(QString label) {
    return AccessibleElement{Children::ignore, std::move(label), {}, {}, {}};
  }
  static AccessibleElement container(QString label) {
    return AccessibleElement{Children::separate, std::move(label), {}, {}, QAccessible::Grouping};
  }

  friend bool operator==(const AccessibleElement&, const AccessibleElement&) = default;
};

// Makes the widget this element (see above). Nothing happens for a null widget.
void setAccessibleElement(QWidget* widget, AccessibleElement element);
// The element set on the widget, if any.
std::optional<AccessibleElement> accessibleElement(const QWidget* widget);

// An action an assistive technology may run on an element: its name and what it does.
struct AccessibleAction {
  QString name;
  std::function<void()> perform;
};

// Gives an element (a widget with setAccessibleElement) these actions, in order, in place of any
// given before. Nothing happens for a null widget.
void setAccessibleActions(QWidget* widget, std::vector<AccessibleAction> actions);

// Hides a widget from assistive technologies: it reports itself invisible.
void setAccessibilityHidden(QWidget* widget);
// Whether the widget was hidden with setAccessibilityHidden.
bool isAccessibilityHidden(const QWidget* widget);

}  // namespace vossa::design

// Left out, since Qt 6.4's accessibility has no way to say them: heading levels (a header is a
// Heading without a level) and the hint that an element's value updates frequently.
