/*
 * Gives the ease-in-out curve by which breath poses are blended.
 */
#include <VossaBreathing/OrbPose.h>

#include <Foundation/CubicBezier.h>

namespace vossa::breathing {

double EaseBreath::value(double progress) { return CubicBezier::ease(progress, {0.37, 0}, {0.63, 1}); }

}  // namespace vossa::breathing
