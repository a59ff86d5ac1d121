// Invisible shortcuts add nothing a person or an assistive technology can see or touch: a screen
// with its group lays out, looks and reads as it does without, and a click on the group's spot
// reaches the widget beneath. Their keys are Qt's keys for the named keys and characters.

#include <VossaFeatures/InvisibleShortcut.h>

#include <ComponentTesting.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vossa::features;
namespace design = vossa::design;
using vossa::blocking::ModifierFlags;

namespace {
namespace VOSSA_FILE {

// A small screen: a title and a button, in a host window.
struct Screen {
  std::unique_ptr<QWidget> host = design::testing_support::host();
  QWidget* screen = new QWidget(host.get());
  QPushButton* button = nullptr;

  Screen() {
    auto* column = new QVBoxLayout(screen);
    column->addWidget(new QLabel(QStringLiteral("Pick a length"), screen));
    button = new QPushButton(QStringLiteral("Start"), screen);
    column->addWidget(button);
    screen->adjustSize();
    screen->show();
    QApplication::processEvents();
  }
};

std::vector<InvisibleShortcut> pickerKeys(int& runs) {
  const auto run = [&runs] { ++runs; };
  return {{std::string("1"), ModifierFlags::none, run},      {std::string("2"), ModifierFlags::none, run},
          {NamedKey::leftArrow, ModifierFlags::none, run},   {NamedKey::space, ModifierFlags::none, run},
          {NamedKey::escape, ModifierFlags::none, run}};
}

TEST(InvisibleShortcut, AScreenWithItsGroupLaysOutLooksAndReadsAsWithout) {
  Screen plain, withKeys;
  int runs = 0;
  InvisibleShortcuts* group = InvisibleShortcuts::attach(*withKeys.screen, pickerKeys(runs));
  ASSERT_EQ(group->shortcuts().size(), 5u);
  withKeys.screen->adjustSize();
  QApplication::processEvents();

  EXPECT_EQ(withKeys.screen->sizeHint(), plain.screen->sizeHint());
  EXPECT_EQ(withKeys.screen->size(), plain.screen->size());
  EXPECT_EQ(design::testing_support::picture(*withKeys.screen), design::testing_support::picture(*plain.screen));
  EXPECT_EQ(design::testing_support::readElements(*withKeys.screen), design::testing_support::readElements(*plain.screen));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(withKeys.screen)->childCount(),
            QAccessible::queryAccessibleInterface(plain.screen)->childCount());
  EXPECT_EQ(withKeys.screen->findChildren<QWidget*>().size(), plain.screen->findChildren<QWidget*>().size());

  // The button lies where a shortcut would sit (the screen's centre): a click there is its.
  const QPoint spot = withKeys.button->geometry().center();
  EXPECT_EQ(withKeys.screen->childAt(spot), withKeys.button);
  EXPECT_EQ(runs, 0);
}

TEST(InvisibleShortcut, NamedKeysAndCharactersAreQtsKeys) {
  struct Row {
    KeyEquivalent key;
    ModifierFlags modifiers;
    QList<QKeySequence> sequences;
  };
  const Row rows[] = {
      {std::string("1"), ModifierFlags::none, {QKeySequence(Qt::Key_1)}},
      {std::string("b"), ModifierFlags::command | ModifierFlags::option, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B)}},
      {NamedKey::rightArrow, ModifierFlags::none, {QKeySequence(Qt::Key_Right)}},
      {NamedKey::downArrow, ModifierFlags::none, {QKeySequence(Qt::Key_Down)}},
      {NamedKey::space, ModifierFlags::none, {QKeySequence(Qt::Key_Space)}},
      {NamedKey::return_, ModifierFlags::none, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}},
      {NamedKey::escape, ModifierFlags::shift, {QKeySequence(Qt::SHIFT | Qt::Key_Escape)}},
  };
  for (const Row& row : rows) EXPECT_EQ(keySequences(row.key, row.modifiers), row.sequences);

  // Each key is a shortcut of the screen itself, answering only while the focus is in it.
  Screen s;
  int runs = 0;
  const InvisibleShortcuts* group = InvisibleShortcuts::attach(*s.screen, pickerKeys(runs));
  for (const auto& shortcut : group->shortcuts()) {
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->parent(), s.screen);
    EXPECT_EQ(shortcut->context(), Qt::WidgetWithChildrenShortcut);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
