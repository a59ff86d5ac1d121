#pragma once
// The part every list-shaped layout of the components shares: its items in the order they were
// added, owned by the layout (deleted with it), and the shown ones among them (a hidden widget's
// item is empty and takes no place). Subclasses measure and place them. Main thread only.

#include <QLayout>

#include <vector>

namespace vossa::design {

// How tall a widget or a layout item is at `width`: its height for that width where it has one,
// else its preferred height.
template <class Item>
int heightAtWidth(const Item& item, int width) {
  return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

class ItemListLayout : public QLayout {
 public:
  using QLayout::QLayout;
  ~ItemListLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;

 protected:
  // The items that are not empty, in order.
  std::vector<QLayoutItem*> shownItems() const;

  std::vector<QLayoutItem*> items_;
};

}  // namespace vossa::design
