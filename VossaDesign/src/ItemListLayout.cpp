/*
 * Stores a layout's items in the order they were added and owns them until takeAt hands one to the
 * caller. Adding or taking an item invalidates the layout.
 */
#include <VossaDesign/ItemListLayout.h>

namespace vossa::design {

ItemListLayout::~ItemListLayout() {
  for (QLayoutItem* item : items_) delete item;
}

void ItemListLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
  invalidate();
}

int ItemListLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* ItemListLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  invalidate();
  return item;
}

std::vector<QLayoutItem*> ItemListLayout::shownItems() const {
  std::vector<QLayoutItem*> shown;
  // Qt reports a widget item as empty when its widget is hidden, so positions in this result can
  // differ from the indexes itemAt uses.
  for (QLayoutItem* item : items_)
    if (!item->isEmpty()) shown.push_back(item);
  return shown;
}

}  // namespace vossa::design
