/*
 * Keeps boxed values for widgets under integer keys and finds them through the widget tree. A
 * store writes to the widget's own list, while a find walks from a widget up through its parents,
 * so the nearest holder of the key wins. Both share one function-local map.
 */
#include <VossaDesign/EnvironmentEntry.h>

#include <QObject>
#include <QWidget>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace vossa::design::environment_entry_detail {

namespace {
namespace VOSSA_FILE {

using Entries = std::vector<std::pair<int, std::unique_ptr<Box>>>;

// Each widget's own entries; main thread only. A widget's list goes when the widget is destroyed.
std::unordered_map<const QWidget*, Entries>& entriesByWidget() {
  static std::unordered_map<const QWidget*, Entries> map;
  return map;
}

}  // namespace VOSSA_FILE
}  // namespace

int nextKey() {
  static int next = 0;
  return ++next;
}

const Box* find(const QWidget* widget, int key) {
  const auto& map = VOSSA_FILE::entriesByWidget();
  if (map.empty()) return nullptr;
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const auto it = map.find(w);
    // A widget that has no list, or has one without this key, does not end the walk; its parent is
    // asked next.
    if (it == map.end()) continue;
    for (const auto& [k, box] : it->second)
      if (k == key) return box.get();
  }
  return nullptr;
}

void store(QWidget* widget, int key, std::unique_ptr<Box> box) {
  auto& map = VOSSA_FILE::entriesByWidget();
  auto it = map.find(widget);
  if (it == map.end()) {
    if (!box) return;
    it = map.emplace(widget, VOSSA_FILE::Entries{}).first;
    QObject::connect(widget, &QObject::destroyed, [widget] { VOSSA_FILE::entriesByWidget().erase(widget); });
  }
  auto& entries = it->second;
  const auto own = std::find_if(entries.begin(), entries.end(), [key](const auto& e) { return e.first == key; });
  if (!box) {
    // The list stays in the map even when this empties it, so a later store finds it and does not
    // connect to destroyed again.
    if (own != entries.end()) entries.erase(own);
  } else if (own != entries.end()) {
    own->second = std::move(box);
  } else {
    entries.emplace_back(key, std::move(box));
  }
}

}  // namespace vossa::design::environment_entry_detail
