#pragma once
// The helper program's entry: the reopen-as-user mode when the first argument is exactly
// "--open-as-user", the daemon otherwise.

namespace vossa::helper {

// The process's exit code.
int runHelperProgram(int argc, char** argv);

// The daemon: exit 77 when the real user is not root, 78 without a valid identity in the
// program's embedded information dictionary; otherwise serves until the idle exit (0) or SIGTERM
// (the engine's code).
int runDaemon(int argc, char** argv);

}  // namespace vossa::helper
