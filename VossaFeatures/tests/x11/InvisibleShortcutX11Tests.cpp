// Invisible shortcuts on the private X server, pressed by xdotool: with two shown windows that
// both bind Escape, Escape runs only the action of the window it is pressed in; and a digit runs a
// screen's action although the screen has nothing that takes the focus or shows the key.

#include <VossaFeatures/InvisibleShortcut.h>

#include <x11/X11Testing.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace vossa::features;
using vossa::blocking::ModifierFlags;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

// A shown top-level window holding one line of text and nothing that takes the focus.
std::unique_ptr<QWidget> window(const QString& title, int x) {
  auto w = std::make_unique<QWidget>();
  w->setWindowTitle(title);
  auto* column = new QVBoxLayout(w.get());
  column->addWidget(new QLabel(title, w.get()));
  w->setGeometry(x, 80, 320, 160);
  return w;
}

bool showAndActivate(QWidget& w) {
  w.show();
  return eventually([&] { return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed(); }) &&
         activate(w);
}

TEST(InvisibleShortcutX11, EscapeRunsOnlyTheActionOfTheWindowItIsPressedIn) {
  auto first = window(QStringLiteral("First veil"), 40);
  auto second = window(QStringLiteral("Second veil"), 420);
  int firstRuns = 0, secondRuns = 0;
  InvisibleShortcuts::attach(*first, {{NamedKey::escape, ModifierFlags::none, [&] { ++firstRuns; }}});
  InvisibleShortcuts::attach(*second, {{NamedKey::escape, ModifierFlags::none, [&] { ++secondRuns; }}});
  second->show();
  ASSERT_TRUE(showAndActivate(*first));

  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(eventually([&] { return firstRuns == 1; }));
  EXPECT_EQ(secondRuns, 0);

  ASSERT_TRUE(activate(*second));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(eventually([&] { return secondRuns == 1; }));
  EXPECT_EQ(firstRuns, 1);
}

TEST(InvisibleShortcutX11, ADigitRunsTheActionOfAShownScreenThatShowsNoKey) {
  // The screen gets its keys before it goes into its window, as a window's steps are made.
  auto* screen = new QWidget;
  auto* lines = new QVBoxLayout(screen);
  lines->addWidget(new QLabel(QStringLiteral("Choose a length"), screen));
  int chosen = 0;
  InvisibleShortcuts::attach(*screen, {{std::string("1"), ModifierFlags::none, [&] { chosen = 1; }},
                                       {std::string("3"), ModifierFlags::none, [&] { chosen = 3; }}});
  auto host = window(QStringLiteral("Breathe"), 40);
  host->layout()->addWidget(screen);
  ASSERT_TRUE(showAndActivate(*host));

  ASSERT_TRUE(xdotool({"key", "3"}));
  EXPECT_TRUE(eventually([&] { return chosen == 3; }));
  ASSERT_TRUE(xdotool({"key", "1"}));
  EXPECT_TRUE(eventually([&] { return chosen == 1; }));

  // Hidden, the screen answers no more.
  screen->hide();
  QApplication::processEvents();
  ASSERT_TRUE(xdotool({"key", "3"}));
  eventually([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(chosen, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
