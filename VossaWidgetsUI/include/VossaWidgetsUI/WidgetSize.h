#pragma once
// The three widget sizes and their extent in points (logical pixels).
//
// Names: the raw values are rawValue / fromRawValue<WidgetSize> and the cases in order
// domain::allCases<WidgetSize>() (DomainModel/RawValue.h);
// WidgetSize.points is WidgetSizes::points.

#include <DomainModel/RawValue.h>

#include <QSizeF>

#include <array>
#include <string_view>
#include <utility>

namespace vossa::widgets {

enum class WidgetSize { small, medium, large };

namespace WidgetSizes {

// Width by height: small 170 x 170, medium 364 x 170, large 364 x 382.
QSizeF points(WidgetSize size);

// The radius of a widget's rounded corners, in points, as the desktop's widgets have them.
inline constexpr double cornerRadius = 22;

}  // namespace WidgetSizes

}  // namespace vossa::widgets

template <>
struct vossa::domain::RawValues<vossa::widgets::WidgetSize> {
  static constexpr std::string_view typeName = "WidgetSize";
  static constexpr std::array<std::pair<vossa::widgets::WidgetSize, std::string_view>, 3> table{{
      {vossa::widgets::WidgetSize::small, "small"},
      {vossa::widgets::WidgetSize::medium, "medium"},
      {vossa::widgets::WidgetSize::large, "large"},
  }};
};
