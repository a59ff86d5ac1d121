#pragma once
// The application executables this helper program trusts: those built together with it. Each
// program defines the list in a source generated at build time from the executables' contents
// (the helper: the application target; its test build: the tests' fake application). An empty
// list admits no peer.

#include "ExecutableDigest.h"

#include <vector>

namespace vossa::helper {

std::vector<TrustedExecutable> trustedApplications();

}  // namespace vossa::helper
