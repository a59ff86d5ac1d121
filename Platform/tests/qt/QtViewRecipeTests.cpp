#include <Platform/QtViewRecipe.h>

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using vossa::platform::AnyView;
using vossa::platform::makeWidget;
using vossa::platform::QtViewRecipe;
using vossa::platform::ViewRecipe;

TEST(QtViewRecipeTests, EveryViewMakesAWidgetOwnedByItsParent) {
  QWidget parent;
  int made = 0;
  AnyView label = QtViewRecipe::view([&](QWidget* p) {
    ++made;
    return new QLabel("Take a breath", p);
  });
  // Each panel gets its own widget from the one recipe.
  auto* first = qobject_cast<QLabel*>(makeWidget(label, &parent));
  auto* second = qobject_cast<QLabel*>(makeWidget(label, &parent));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->text(), "Take a breath");
  EXPECT_EQ(first->parent(), &parent);
  EXPECT_EQ(made, 2);

  // The empty view, a recipe that gives nothing and a recipe of another toolkit still give an
  // (empty) widget, so a panel always has content to host.
  struct Foreign : ViewRecipe {};
  for (const AnyView& view : {AnyView(), QtViewRecipe::view([](QWidget*) { return nullptr; }),
                              AnyView(std::make_shared<Foreign>())}) {
    QWidget* widget = makeWidget(view, &parent);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parent(), &parent);
    EXPECT_TRUE(widget->children().isEmpty());
  }
  EXPECT_TRUE(AnyView().isEmpty());
  EXPECT_EQ(AnyView(), AnyView());
  EXPECT_NE(label, QtViewRecipe::view([](QWidget*) { return nullptr; }));
}
