#pragma once
// What the application does first thing in main(), before any other code of it runs.

namespace vossa::helper {

// Marks the process as not dumpable: no core dump, and a debugger of the same user can neither
// attach to it nor read or write its memory (/proc/<pid>/mem, process_vm_writev). Its /proc files
// then belong to root. False when the kernel refused.
bool makeProcessUndumpable();

}  // namespace vossa::helper
