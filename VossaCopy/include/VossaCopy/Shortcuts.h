#pragma once
// The replies of App Intents and App Shortcuts, with where a request came from.
//
// The refusals name the surface that asked: `controlCenter` names the Controls window (the widget
// host's Focus control), `shortcut` names a shortcut. The catalogue's members take the choice as a
// flag (`from` true for the Controls window); these overloads take the surface itself.

#include <VossaCopy/Copy.h>

#include <string>
#include <string_view>

namespace vossa::copy::Copy::Shortcuts {

// Where a request came from.
enum class Surface {
  shortcut,       // an App Intent or App Shortcut
  controlCenter,  // the Focus control in the Controls window
};

inline std::string firmRefusal(std::string_view name, std::string_view time, Surface from) {
  return firmRefusal(name, time, from == Surface::controlCenter);
}

inline std::string ultraHardRefusal(std::string_view name, std::string_view time, Surface from) {
  return ultraHardRefusal(name, time, from == Surface::controlCenter);
}

}  // namespace vossa::copy::Copy::Shortcuts
