#pragma once
// How veils look in the live run, evaluated each time the blocking service makes veils, so new
// veils follow the desktop's appearance and accessibility settings without a restart.
//
// fill(): the palette's veil colour for the current appearance; under reduce transparency its
// solid variant. blurred(): whether veils are blurred, true unless reduce transparency is on.

#include <Foundation/RGBA.h>

namespace vossa::app::VeilAppearance {

RGBA fill();
bool blurred();

}  // namespace vossa::app::VeilAppearance
