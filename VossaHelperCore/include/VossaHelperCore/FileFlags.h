#pragma once
// Port: one file flag on a path, never through a final symbolic link.

#include <VossaHelperCore/LockState.h>

#include <string>

namespace vossa::helper {

class FileFlags {
 public:
  virtual ~FileFlags() = default;
  // Whether the path carries the flag.
  virtual LockState state(const std::string& path) = 0;
  // Sets (locked true) or clears the flag; true when the path now carries the flag as wanted.
  virtual bool setLocked(bool locked, const std::string& path) = 0;
};

}  // namespace vossa::helper
