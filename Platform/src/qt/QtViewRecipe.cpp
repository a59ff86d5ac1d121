/*
 * Wraps a widget-making function in an AnyView and builds widgets from such views; other views,
 * and recipes that return null, give a plain QWidget.
 */
#include <Platform/QtViewRecipe.h>

#include <QWidget>

namespace vossa::platform {

AnyView QtViewRecipe::view(Make make) {
  return AnyView(std::make_shared<const QtViewRecipe>(std::move(make)));
}

QWidget* makeWidget(const AnyView& view, QWidget* parent) {
  if (const auto* recipe = view.as<QtViewRecipe>())
    if (QWidget* widget = recipe->makeWidget(parent)) return widget;
  return new QWidget(parent);
}

}  // namespace vossa::platform
