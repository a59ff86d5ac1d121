#pragma once
// The pause page's three files as compiled in by the build (TabPageResources.cpp is generated from
// VossaFeatures/Resources/TabPage/).

#include <string_view>

namespace vossa::features::tab_page_resources {

extern const std::string_view html;
extern const std::string_view style;
extern const std::string_view script;

}  // namespace vossa::features::tab_page_resources
