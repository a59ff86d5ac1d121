/*
 * Counts requested update checks without performing one, and calls fatal at the largest int, since
 * one more increment would overflow.
 */
#include <VossaFeatures/Settings/FakeUpdates.h>

#include <Foundation/Fatal.h>

#include <limits>

namespace vossa::features {

FakeUpdates::FakeUpdates(bool isAvailable, std::optional<Date> lastCheck)
    : isAvailable_(isAvailable), lastCheck_(lastCheck) {}

void FakeUpdates::checkForUpdates() {
  if (checks_ == std::numeric_limits<int>::max()) fatal("FakeUpdates: the check count overflows");
  ++checks_;
}

}  // namespace vossa::features
