#pragma once
// The keyboard-shortcuts window's content: the keyboard map (KeyboardMap.h) as cards in one to
// three columns under a header, in the keys' Linux names.
//
// KeyboardMapView fills its window: the window background, and in a FitScroll a column padded
// 48 pt left and right and 40 pt top and bottom, 22 pt apart: the header (the title in `veilTitle`
// as a heading, the subtitle in `body`, wrapping, 6 pt apart) and the grid. The grid cuts the
// groups into runs of `columns` cards, 18 pt apart both ways, top-aligned; a short last run is
// padded with empty fillers, so its cards keep the width of those above.
//
// The view reads the hot keys from the app model's settings and the bigger-text steps from its
// design environment, and rebuilds the grid when the groups or the steps change, and when its
// width crosses a column step; nothing else is kept.
//
// KeyboardMapCard shows one group on a card (`surface1`, radius 18, resting edge), padded 16 pt
// left and right and 14 pt top and bottom: the title in `headline`, `accentText`, as a heading,
// 6 pt above the lines; then one line per row, at least 30 + 2 x steps pt high: the action in
// `body`, wrapping, beside the keys in a quiet Keycap, with a 1 pt hairline in `line` along its
// bottom on every line but the last. For assistive technologies the card is a group named by its
// title, and each line one element read as Copy::KeyboardMap::spoken(action, keys).
//
// Main thread only. The model must outlive the view.

#include <VossaAppCore/AppModel.h>
#include <VossaFeatures/KeyboardMap.h>

#include <Foundation/Signal.h>

#include <QWidget>

#include <vector>

namespace vossa::features {

class FitScroll;

class KeyboardMapCard : public QWidget {
 public:
  explicit KeyboardMapCard(KeyboardMap::Group group, QWidget* parent = nullptr);

  const KeyboardMap::Group& group() const { return group_; }
  // One widget per row, in order.
  const std::vector<QWidget*>& lines() const { return lines_; }

 private:
  KeyboardMap::Group group_;
  std::vector<QWidget*> lines_;
};

class KeyboardMapView : public QWidget {
 public:
  static constexpr double horizontalPadding = 48;
  static constexpr double cardWidth = 330;
  static constexpr double gridSpacing = 18;

  explicit KeyboardMapView(appcore::AppModel& model, QWidget* parent = nullptr);

  // The columns for a window `width` points wide at `biggerSteps` text steps:
  // floor((width - 96 + 18) / (330 + 24 x steps + 18)), at least 1 and at most 3.
  static int columns(double width, int biggerSteps);

  // What the grid shows now (nothing until the view first gets its size or is shown).
  const std::vector<KeyboardMap::Group>& groups() const { return groups_; }
  int columnCount() const { return columns_; }
  // The grid's runs, in order: each run's cards, then its fillers.
  const std::vector<std::vector<QWidget*>>& runs() const { return runs_; }
  FitScroll* scroll() const { return scroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Reads the groups, the steps and the width, and rebuilds the grid when one changed.
  void refresh();
  void rebuildGrid();

  appcore::AppModel& model_;
  Connection settingsChanged_;
  FitScroll* scroll_ = nullptr;
  QWidget* grid_ = nullptr;
  std::vector<KeyboardMap::Group> groups_;
  int columns_ = 0;
  int steps_ = -1;
  std::vector<std::vector<QWidget*>> runs_;
};

}  // namespace vossa::features
