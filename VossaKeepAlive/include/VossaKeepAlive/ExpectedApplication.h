#pragma once
// Which application the agent keeps alive: the bundle identifier of its own bundle without the
// ".keepalive" ending.

#include <Foundation/InfoDictionary.h>

#include <string>

namespace vossa::keepalive {

// The agent's "CFBundleIdentifier" (else its built-in one, the application's followed by
// ".keepalive") with a final ".keepalive" removed; an
// identifier without that ending is kept whole.
std::string expectedApplicationIdentifier(const InfoDictionary& agentInfo);

}  // namespace vossa::keepalive
