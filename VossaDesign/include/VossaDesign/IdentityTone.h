#pragma once
// The eight identity tones of Blocks and lists, without their colours (Palette.h has those), so
// that plain values can name a tone without the widget libraries.

namespace vossa::design {

enum class IdentityTone { lavender, periwinkle, sky, teal, sage, sand, rose, mauve };

}  // namespace vossa::design
