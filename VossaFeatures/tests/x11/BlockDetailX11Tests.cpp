// The Block page and the Block menu in a real top-level window on the private X server, used with
// the real pointer (xdotool) as a person would: a link found as a screen reader finds it, an item
// of the open menu, and a list row dragged onto a drop target that reads its text.

#include <VossaFeatures/Blocks/BlockDetailView.h>
#include <VossaFeatures/Blocks/BlockMenu.h>
#include <VossaFeatures/ListDrag.h>

#include <support/BlockKit.h>
#include <x11/X11Testing.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <VossaAppCore/Router.h>

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;
using featuretest::BlockKit;

bool pointAt(QPoint global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
}
bool clickAt(QPoint global) { return pointAt(global) && xdotool({"click", "1"}); }

// Takes dropped text and writes it down.
class DropTarget : public QWidget {
 public:
  explicit DropTarget(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setMinimumSize(160, 160);
  }
  std::vector<QString> dropped;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasText()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    dropped.push_back(event->mimeData()->text());
    event->acceptProposedAction();
  }
};

TEST(BlockDetailX11, ALinkClickedStartsAFocusAndAListRowDraggedOffersItsList) {
  BlockKit kit;
  const domain::AppList chat = domain::domaintest::testList({.id = UUID(), .name = "Chat", .websites = {"chat.example"}});
  const domain::Block block = BlockKit::work(domain::Mode::firm, false, true, {chat.id});
  kit.use({block}, {chat});

  QWidget window;
  window.setWindowTitle(QStringLiteral("Block"));
  auto* row = new QHBoxLayout(&window);
  row->setContentsMargins(20, 20, 20, 20);
  auto* page = new BlockDetailView(kit.model, kit.router, block, kit.state, &window);
  auto* target = new DropTarget(&window);
  row->addWidget(page, 1);
  row->addWidget(target);
  window.resize(900, 620);
  window.show();
  ASSERT_TRUE(activate(window));

  QAccessibleInterface* link = findByName(QAccessible::queryAccessibleInterface(&window), QStringLiteral("Start now as Focus"));
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(clickAt(link->rect().center()));
  ASSERT_TRUE(eventually([&] { return kit.router.sheet->has_value(); }));
  EXPECT_EQ(*kit.router.sheet, appcore::Router::Sheet::focus());
  ASSERT_TRUE(*kit.state.focusPrefill);
  EXPECT_EQ((*kit.state.focusPrefill)->listIDs, std::vector<UUID>{chat.id});

  // Pressed on the list row, moved in steps onto the target, released there. The drag runs an
  // event loop of its own until the drop, so the pointer is moved from another thread while this
  // one keeps the events flowing.
  ASSERT_EQ(page->listRows().size(), 1u);
  QWidget* listRow = page->listRows().front();
  const QPoint from = listRow->mapToGlobal(QPoint(listRow->width() / 3, listRow->height() / 2));
  const QPoint to = target->mapToGlobal(target->rect().center());
  std::atomic<bool> moved{false};
  std::thread person([&] {
    bool ok = pointAt(from) && xdotool({"mousedown", "1"});
    for (int step = 1; ok && step <= 10; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      ok = pointAt(from + (to - from) * step / 10);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    moved = xdotool({"mouseup", "1"}) && ok;
  });
  const bool dropped = eventually([&] { return !target->dropped.empty(); });
  person.join();
  ASSERT_TRUE(moved);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(target->dropped.front().toStdString(), listDragPayload(chat.id));
  EXPECT_EQ(*kit.state.draggedList, chat.id);
}

TEST(BlockDetailX11, AnItemOfTheOpenBlockMenuRunsOnARealClick) {
  BlockKit kit;
  const domain::Block block = BlockKit::work(domain::Mode::gentle);
  kit.use({block});

  QWidget window;
  window.setWindowTitle(QStringLiteral("Menu"));
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(activate(window));

  QMenu menu(&window);
  BlockMenu(kit.model, kit.router, kit.state, block).build(menu);
  menu.popup(window.mapToGlobal(QPoint(40, 40)));
  ASSERT_TRUE(eventually([&] { return menu.isVisible(); }));
  QAction* edit = nullptr;
  for (QAction* action : menu.actions())
    if (action->text() == QStringLiteral("Edit…")) edit = action;
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(clickAt(menu.mapToGlobal(menu.actionGeometry(edit).center())));
  ASSERT_TRUE(eventually([&] { return kit.router.sheet->has_value(); }));
  EXPECT_EQ(*kit.router.sheet, appcore::Router::Sheet::editBlock(block.id));
  EXPECT_TRUE(eventually([&] { return !menu.isVisible(); }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
