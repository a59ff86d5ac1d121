#pragma once
// Browser coverage as the user defaults keep it: one text per browser, under "vossa.browser."
// followed by the browser's bundle identifier, naming a BrowserCoverage::State case.
//
// Names: BrowserCoverage.State.init(stored:) is coverageState(stored).

#include <VossaBlocking/BlockingHealth.h>

#include <optional>
#include <string>
#include <string_view>

namespace vossa::blocking {

// The defaults key of a browser's stored coverage.
std::string coverageKey(std::string_view bundleID);

// The stored name of a state: "covered", "needsPermission", "denied" or "notCoveredYet".
std::string_view storedName(BrowserCoverage::State state);

// The state a stored text names; none for any other text, other letter case included.
std::optional<BrowserCoverage::State> coverageState(std::string_view stored);

}  // namespace vossa::blocking
