#pragma once
// The Qt side of AnyView: a recipe that makes a widget each time a panel needs one.

#include <Platform/AnyView.h>

#include <functional>

class QWidget;

namespace vossa::platform {

class QtViewRecipe final : public ViewRecipe {
 public:
  using Make = std::function<QWidget*(QWidget* parent)>;
  explicit QtViewRecipe(Make make) : make_(std::move(make)) {}

  // A view whose widgets `make` builds.
  static AnyView view(Make make);

  // A new widget with the given parent (owned by it), or null when `make` gives none.
  QWidget* makeWidget(QWidget* parent) const { return make_ ? make_(parent) : nullptr; }

 private:
  Make make_;
};

// The widget of any view: the recipe's for a Qt recipe; an empty widget for the empty view and
// for a recipe that Qt cannot make, so a panel always has something to show.
QWidget* makeWidget(const AnyView& view, QWidget* parent);

}  // namespace vossa::platform
