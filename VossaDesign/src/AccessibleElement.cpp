/*
 * Gives widgets the name, value, role, state and actions that assistive tools read through Qt.
 * Elements and actions are kept in two maps keyed by widget, while hiding is a property on the
 * widget itself. The installed factory looks at these when Qt asks for an interface and picks a
 * hidden one, an element one or none. Setting an element or hiding a widget therefore stores the
 * data first and then renews the interface. An element interface copies nothing: it looks up the
 * maps on each question, so later changes show without a new interface.
 */
#include <VossaDesign/AccessibleElement.h>

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <mutex>
#include <unordered_map>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// The mark lives on the widget as a dynamic property, so it needs no map entry and no clean-up.
constexpr const char* hiddenProperty = "vossaAccessibilityHidden";

// The elements set on widgets; main thread only. A widget's element goes with the widget.
std::unordered_map<const QWidget*, AccessibleElement>& elements() {
  static std::unordered_map<const QWidget*, AccessibleElement> map;
  return map;
}

// The actions given to elements; main thread only. A widget's actions go with the widget.
std::unordered_map<const QWidget*, std::vector<AccessibleAction>>& actions() {
  static std::unordered_map<const QWidget*, std::vector<AccessibleAction>> map;
  return map;
}

// Null means that no actions were ever set; an empty list gives a pointer to an empty vector. The
// pointer is into the map, so it must not be kept across a change to it.
const std::vector<AccessibleAction>* actionsOf(const QWidget* widget) {
  const auto& map = actions();
  const auto it = map.find(widget);
  return it == map.end() ? nullptr : &it->second;
}

const AccessibleElement* elementOf(const QWidget* widget) {
  const auto& map = elements();
  const auto it = map.find(widget);
  return it == map.end() ? nullptr : &it->second;
}

bool isHidden(const QWidget* widget) { return widget && widget->property(hiddenProperty).toBool(); }

// Keeps the widget's usual interface but reports it as invisible. It is also a type of its own,
// which currentInterface needs to tell it from Qt's interface.
class HiddenAccessible : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.invisible = true;
    return s;
  }
};

// The role the widget has by its kind.
QAccessible::Role ownRole(const QWidget* widget) {
  // A checkable button counts as a check box; Client is what is left for plain containers.
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
    return button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
  if (qobject_cast<const QLabel*>(widget)) return QAccessible::StaticText;
  return QAccessible::Client;
}

// The name a widget gives when no label is set: its accessible name, else its text as it stands.
QString ownName(const QWidget* widget) {
  if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  return QString();
}

// The names of the visible, not hidden widgets under `widget`, in the order they were added.
void collectNames(const QWidget* widget, QStringList& names) {
  // A child with a name stands for its whole subtree; a nameless one is searched for names further
  // down. Windows are skipped because a dialog may be a child object without being part of the
  // content.
  for (const QObject* object : widget->children()) {
    const auto* child = qobject_cast<const QWidget*>(object);
    if (!child || child->isWindow() || !child->isVisibleTo(widget) || isHidden(child)) continue;
    // Asking the interface first lets a child's own element label count, even where it differs
    // from the text drawn.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(child));
    const QString name = iface ? iface->text(QAccessible::Name) : ownName(child);
    if (!name.isEmpty())
      names.append(name);
    else
      collectNames(child, names);
  }
}

class ElementAccessible : public QAccessibleWidget {
 public:
  explicit ElementAccessible(QWidget* widget) : QAccessibleWidget(widget, ownRole(widget)) {}

  // The element now set on the widget (it may be cleared when the widget goes).
  AccessibleElement element() const {
    const AccessibleElement* e = elementOf(widget());
    return e ? *e : AccessibleElement{};
  }
  // Under any other children mode the overrides below report no children, so the widget is read as
  // a single thing. They must agree: a count of 0 beside a child found by childAt would contradict
  // itself.
  bool keepsChildren() const { return element().children == AccessibleElement::Children::separate; }

  int childCount() const override { return keepsChildren() ? QAccessibleWidget::childCount() : 0; }
  QAccessibleInterface* child(int index) const override {
    return keepsChildren() ? QAccessibleWidget::child(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return keepsChildren() ? QAccessibleWidget::indexOfChild(child) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    return keepsChildren() ? QAccessibleWidget::childAt(x, y) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    return keepsChildren() ? QAccessibleWidget::focusChild() : nullptr;
  }

  // A set label wins, then the joined child names for a combining element, then the widget's own
  // name. With combine, visible labels "Focus" and "25 min" give "Focus, 25 min", but an
  // accessible name on the widget stops the joining.
  QString text(QAccessible::Text t) const override {
    const AccessibleElement e = element();
    if (t == QAccessible::Value) return e.value.value_or(QString());
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    if (!e.label.isEmpty()) return e.label;
    if (e.children == AccessibleElement::Children::combine && widget()->accessibleName().isEmpty()) {
      QStringList names;
      collectNames(widget(), names);
      return names.join(QStringLiteral(", "));
    }
    return ownName(widget());
  }

  // The first match wins: an explicit role, then the traits in this order, then the widget's kind.
  // The toggle test asks whether a value is present, so a toggle that is off is still a check box.
  QAccessible::Role role() const override {
    const AccessibleElement e = element();
    if (e.role) return *e.role;
    if (e.traits.toggle) return QAccessible::CheckBox;
    if (e.traits.isLink) return QAccessible::Link;
    if (e.traits.isHeader) return QAccessible::Heading;
    if (e.traits.isStaticText) return QAccessible::StaticText;
    const QAccessible::Role own = ownRole(widget());
    // A plain container that hides its children would have nothing to read as a group, so it is
    // given as text.
    if (own == QAccessible::Client && !keepsChildren()) return QAccessible::StaticText;
    return own;
  }

  QAccessible::State state() const override {
    const AccessibleElement e = element();
    QAccessible::State s = QAccessibleWidget::state();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget()); button && button->isCheckable()) {
      s.checkable = true;
      s.checked = button->isChecked();
    }
    if (e.traits.isSelected) s.selectable = s.selected = true;
    // This comes after the button's own state on purpose: the toggle trait overrides isChecked().
    if (e.traits.toggle) {
      s.checkable = true;
      s.checked = *e.traits.toggle;
    }
    if (e.traits.isLink) s.linked = true;
    return s;
  }

  // A button is pressed (and toggled) through its click, as Qt's own button element does.
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (auto* button = qobject_cast<QAbstractButton*>(widget()); button && button->isEnabled()) {
      names.prepend(pressAction());
      if (button->isCheckable()) names.prepend(toggleAction());
    }
    // Walking backwards while prepending keeps the given order: "A", "B" before "Press" ends as
    // "A", "B", "Press". A name already in the list is not added again.
    if (const std::vector<AccessibleAction>* own = actionsOf(widget()))
      for (auto it = own->rbegin(); it != own->rend(); ++it)
        if (!names.contains(it->name)) names.prepend(it->name);
    return names;
  }
  // Given actions are tried before the button's click, so one named like the press action replaces
  // it. An action without a function is passed over and the search goes on.
  void doAction(const QString& name) override {
    if (const std::vector<AccessibleAction>* own = actionsOf(widget()))
      for (const AccessibleAction& action : *own)
        if (action.name == name && action.perform) {
          // The action may change or remove the element: run a copy.
          const std::function<void()> perform = action.perform;
          perform();
          return;
        }
    auto* button = qobject_cast<QAbstractButton*>(widget());
    if (button && button->isEnabled() && (name == pressAction() || name == toggleAction())) {
      button->click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

// Hidden is tested before the element, so a widget with both is hidden. Null leaves the object to
// Qt's other factories.
QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (isHidden(widget)) return new HiddenAccessible(widget);
  if (elementOf(widget)) return new ElementAccessible(widget);
  return nullptr;
}

void installFactory() {
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(factory); });
}

// Makes sure the widget's interface is the one the factory gives now: an interface made before
// (Qt's own) is dropped so that the next query asks the factory again.
template <class Wanted>
QAccessibleInterface* currentInterface(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  // Qt caches the interface per object, so without this deletion a widget queried earlier would
  // keep its old one. The pointer is dead after the deletion and must be fetched again.
  if (iface && !dynamic_cast<Wanted*>(iface)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    iface = QAccessible::queryAccessibleInterface(widget);
  }
  return iface;
}

}  // namespace VOSSA_FILE
}  // namespace

// Stores the element and tells assistive tools what changed. An equal element returns early, so
// repeated calls with the same data send no events. The first element set on a widget sends none
// either, since there is nothing to compare it with.
void setAccessibleElement(QWidget* widget, AccessibleElement element) {
  using namespace VOSSA_FILE;
  if (!widget) return;
  installFactory();
  auto& map = elements();
  auto it = map.find(widget);
  std::optional<AccessibleElement> before;
  if (it == map.end()) {
    it = map.emplace(widget, element).first;
    // Connected only when the entry is new, so there is one clean-up per entry. The pointer serves
    // just as a key there, as the widget is already being destroyed.
    QObject::connect(widget, &QObject::destroyed, [widget] { elements().erase(widget); });
  } else {
    if (it->second == element) return;
    before = it->second;
    it->second = element;
  }
  QAccessibleInterface* iface = currentInterface<ElementAccessible>(widget);
  if (!before || !iface || !QAccessible::isActive()) return;

  if (before->label != element.label) {
    QAccessibleEvent event(iface, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
  if (before->value != element.value) {
    QAccessibleValueChangeEvent event(iface, element.value.value_or(QString()));
    QAccessible::updateAccessibility(&event);
  }
  if (before->traits != element.traits) {
    // These bits say what differs, not the new values. Toggle false to true marks checked alone;
    // no toggle to false marks both checked and checkable.
    QAccessible::State changed;
    changed.checked = before->traits.toggle != element.traits.toggle;
    changed.checkable = before->traits.toggle.has_value() != element.traits.toggle.has_value();
    changed.selected = before->traits.isSelected != element.traits.isSelected;
    QAccessibleStateChangeEvent event(iface, changed);
    QAccessible::updateAccessibility(&event);
  }
}

// Replaces the whole list. The actions are offered by ElementAccessible, so they take effect on a
// widget that also has an element.
void setAccessibleActions(QWidget* widget, std::vector<AccessibleAction> given) {
  using namespace VOSSA_FILE;
  if (!widget) return;
  auto& map = actions();
  // Must be read before map[widget] creates the entry, or the clean-up would not be connected.
  const bool known = map.contains(widget);
  map[widget] = std::move(given);
  if (!known) QObject::connect(widget, &QObject::destroyed, [widget] { actions().erase(widget); });
}

std::optional<AccessibleElement> accessibleElement(const QWidget* widget) {
  const AccessibleElement* e = VOSSA_FILE::elementOf(widget);
  return e ? std::optional<AccessibleElement>(*e) : std::nullopt;
}

void setAccessibilityHidden(QWidget* widget) {
  using namespace VOSSA_FILE;
  installFactory();
  if (!widget) return;
  // The property has to be set before currentInterface runs, because the factory reads it to
  // choose the hidden interface.
  widget->setProperty(hiddenProperty, true);
  widget->setAccessibleName(QString());
  currentInterface<HiddenAccessible>(widget);
}

// Looks at this widget's own mark; a hidden parent does not make its children answer true.
bool isAccessibilityHidden(const QWidget* widget) { return VOSSA_FILE::isHidden(widget); }

}  // namespace vossa::design
