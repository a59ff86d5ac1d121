/*
 * Gives a widget size its fixed width and height in points, the small square being the fallback.
 */
#include <VossaWidgetsUI/WidgetSize.h>

namespace vossa::widgets::WidgetSizes {

QSizeF points(WidgetSize size) {
  switch (size) {
    case WidgetSize::medium: return {364, 170};
    case WidgetSize::large: return {364, 382};
    case WidgetSize::small: break;
  }
  return {170, 170};
}

}  // namespace vossa::widgets::WidgetSizes
