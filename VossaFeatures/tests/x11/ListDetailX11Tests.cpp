// The list page in a real top-level window on the private X server: the real pointer over a
// website line of the editor's card shows its Remove link, and a real click runs it.

#include <VossaFeatures/Lists/ListDetailView.h>

#include <x11/X11Testing.h>

#include <VossaDesign/Buttons.h>

#include <QApplication>
#include <QPoint>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;

bool moveTo(QPoint global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
}

TEST(ListDetailX11, TheRealPointerShowsAWebsitesRemoveLinkAndAClickRunsIt) {
  std::vector<std::string> removed;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Websites"));
  auto* card = new ListWebsitesCard({"a.com", "b.com"}, [&](const std::string& domain) { removed.push_back(domain); },
                                    &window);
  window.resize(420, 200);
  card->setGeometry(0, 0, 420, card->heightForWidth(420));
  window.show();
  ASSERT_TRUE(activate(window));

  WebsiteLine* second = card->lines()[1];
  ASSERT_TRUE(moveTo(second->mapToGlobal(second->rect().center())));
  ASSERT_TRUE(eventually([&] { return second->removeButton()->isVisible(); }));
  EXPECT_FALSE(card->lines()[0]->removeButton()->isVisible());
  ASSERT_TRUE(moveTo(second->removeButton()->mapToGlobal(second->removeButton()->rect().center())));
  ASSERT_TRUE(xdotool({"click", "1"}));
  EXPECT_TRUE(eventually([&] { return removed == std::vector<std::string>{"b.com"}; }));
  ASSERT_TRUE(moveTo(window.mapToGlobal(QPoint(210, 190))));
  EXPECT_TRUE(eventually([&] { return !second->removeButton()->isVisible(); }));
}

}  // namespace VOSSA_FILE
}  // namespace
