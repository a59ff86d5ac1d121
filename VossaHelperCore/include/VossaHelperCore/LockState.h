#pragma once
// What the file-flag port reports about a path.

namespace vossa::helper {

enum class LockState {
  locked,    // the path exists and carries the flag
  unlocked,  // the path exists without it
  missing,   // the path cannot be examined, normally because nothing is there
};

}  // namespace vossa::helper
