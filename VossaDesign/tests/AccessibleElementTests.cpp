/*
 * Checks how an accessibility description attached to a QWidget appears through Qt's QAccessible
 * interfaces, the route a screen reader takes. The tests build real widgets, so a QApplication
 * must already exist. They attach or change a description with setAccessibleElement, then read
 * name, value, role, state and children back from the queried interface. Some interfaces are
 * deliberately obtained before a change, because Qt caches one per object and the order of query
 * and change is part of what is tested.
 */
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/PlainText.h>

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// Qt's accessibility cache owns the returned interface, so callers must not delete it, and it must
// not be used after the widget is gone.
QAccessibleInterface* element(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

// The parent must already have a layout, since it is dereferenced here without a check. The parent
// owns the label, so the returned pointer lives only as long as the parent.
QLabel* addLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(parent);
  PlainText::setLabel(label, text);
  parent->layout()->addWidget(label);
  return label;
}

// A row: a name, a decoration hidden from readers, a note the row hides, and a nested box whose
// own label carries the schedule.
struct Row {
  QWidget row;
  QLabel* name;
  QLabel* schedule;

  Row() {
    new QHBoxLayout(&row);
    name = addLabel(&row, QStringLiteral("Reading"));
    auto* decoration = new QLabel(QStringLiteral("●"), &row);
    setAccessibilityHidden(decoration);
    row.layout()->addWidget(decoration);
    // An explicit hide matters because the row itself is never shown. The combined name must leave
    // out "Paused" yet keep "Reading", which is not on screen either.
    addLabel(&row, QStringLiteral("Paused"))->hide();
    auto* box = new QWidget(&row);
    new QHBoxLayout(box);
    schedule = addLabel(box, QStringLiteral("Mon–Fri"));
    row.layout()->addWidget(box);
  }
};

TEST(AccessibleElement, CombinedAndIgnoringElementsHideTheirChildrenAndAContainerKeepsThem) {
  Row combined;
  // Asked before the element is set, so Qt's own interface is made first and must give way.
  ASSERT_NE(element(&combined.row), nullptr);
  setAccessibleElement(&combined.row, AccessibleElement::combining());
  QAccessibleInterface* c = element(&combined.row);
  // Of the four labels only two count: the bullet is marked hidden and "Paused" is hidden, leaving
  // "Reading" and the nested "Mon–Fri", joined by a comma and a space in layout order.
  EXPECT_EQ(c->text(QAccessible::Name), QStringLiteral("Reading, Mon–Fri"));
  EXPECT_EQ(c->childCount(), 0);
  EXPECT_EQ(c->child(0), nullptr);
  EXPECT_EQ(c->role(), QAccessible::StaticText);
  // The interface is not queried again, so the new text can only appear if the name is worked out
  // from the labels at each read, not stored when the element was set.
  PlainText::setLabel(combined.schedule, QStringLiteral("Weekends"));
  EXPECT_EQ(c->text(QAccessible::Name), QStringLiteral("Reading, Weekends"));

  Row ignoring;
  // No label contains "every day", so this name can only come from the text passed in.
  setAccessibleElement(&ignoring.row, AccessibleElement::ignoringChildren(QStringLiteral("Reading, every day")));
  EXPECT_EQ(element(&ignoring.row)->text(QAccessible::Name), QStringLiteral("Reading, every day"));
  EXPECT_EQ(element(&ignoring.row)->childCount(), 0);

  QWidget group;
  new QHBoxLayout(&group);
  for (const char* length : {"25 min", "50 min", "90 min"}) group.layout()->addWidget(new QPushButton(length, &group));
  setAccessibleElement(&group, AccessibleElement::container(QStringLiteral("Length")));
  QAccessibleInterface* g = element(&group);
  EXPECT_EQ(g->text(QAccessible::Name), QStringLiteral("Length"));
  EXPECT_EQ(g->role(), QAccessible::Grouping);
  ASSERT_EQ(g->childCount(), 3);
  // Children follow the order in which the buttons were added, so index 1 is the second, "50 min".
  EXPECT_EQ(g->child(1)->text(QAccessible::Name), QStringLiteral("50 min"));
}

TEST(AccessibleElement, TraitsGiveRoleAndStateAndAButtonKeepsItsPress) {
  struct Case {
    const char* name;
    // The toggle trait has three states: unset leaves a plain button, while false still gives a
    // checkable CheckBox that is merely unchecked.
    AccessibleTraits traits;
    QAccessible::Role role;
    bool selected, checkable, checked, linked;
  };
  const Case cases[] = {
      {"none", {}, QAccessible::Button, false, false, false, false},
      {"selected", {.isSelected = true}, QAccessible::Button, true, false, false, false},
      {"toggle on", {.toggle = true}, QAccessible::CheckBox, false, true, true, false},
      {"toggle off", {.toggle = false}, QAccessible::CheckBox, false, true, false, false},
      {"header", {.isHeader = true}, QAccessible::Heading, false, false, false, false},
      {"link", {.isLink = true}, QAccessible::Link, false, false, false, true},
      {"static text", {.isStaticText = true}, QAccessible::StaticText, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ampersand must survive in the reported name, although Qt button text also uses it to
    // mark a shortcut key. A new button for each case keeps the click count at exactly one.
    QPushButton button(QStringLiteral("Gentle & calm"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    AccessibleElement e;
    e.traits = c.traits;
    e.value = QStringLiteral("Chosen");
    setAccessibleElement(&button, e);
    QAccessibleInterface* iface = element(&button);
    EXPECT_EQ(iface->role(), c.role);
    EXPECT_EQ(iface->state().selected, c.selected);
    EXPECT_EQ(iface->state().checkable, c.checkable);
    EXPECT_EQ(iface->state().checked, c.checked);
    EXPECT_EQ(iface->state().linked, c.linked);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Gentle & calm"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Chosen"));
    // The press must reach the real button whatever role is reported, even for Heading or
    // StaticText.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
  }
}

TEST(AccessibleElement, ChangesReachAnInterfaceAlreadyMadeAndHiddenWidgetsReportInvisible) {
  QWidget picture;
  setAccessibleElement(&picture, AccessibleElement::ignoringChildren(QStringLiteral("Wind Down")));
  QAccessibleInterface* iface = element(&picture);
  AccessibleElement on = AccessibleElement::ignoringChildren(QStringLiteral("Wind Down"));
  on.traits.toggle = true;
  on.value = QStringLiteral("1");
  setAccessibleElement(&picture, on);
  // The second call has to update the existing interface in place. A client may still hold the old
  // pointer, and the checks below read through it.
  EXPECT_EQ(element(&picture), iface);
  EXPECT_TRUE(iface->state().checked);
  EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("1"));

  QLabel glyph(QStringLiteral("⌘B"));
  // Without this the label would report invisible from the start, and the later check could not
  // show that hiding it made the difference.
  glyph.show();
  ASSERT_FALSE(element(&glyph)->state().invisible);
  setAccessibilityHidden(&glyph);
  EXPECT_TRUE(element(&glyph)->state().invisible);
  EXPECT_TRUE(isAccessibilityHidden(&glyph));
}

}  // namespace VOSSA_FILE
}  // namespace
