#pragma once
// Programming errors (an impossible state, a missing resource) stop the program with a message.
// Nothing read from outside may ever reach fatal().

#include <string_view>

namespace vossa {

[[noreturn]] void fatal(std::string_view message);

}  // namespace vossa
