#pragma once
// The look a preview or the component gallery forces on interactive primitives. With `none` they
// show the real pointer, press and focus state.

#include <array>

namespace vossa::design {

enum class InteractionPreview { none, hover, pressed, focused };

namespace InteractionPreviews {
inline constexpr std::array<InteractionPreview, 4> allCases{InteractionPreview::none, InteractionPreview::hover,
                                                            InteractionPreview::pressed, InteractionPreview::focused};
}  // namespace InteractionPreviews

}  // namespace vossa::design
