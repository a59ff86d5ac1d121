#pragma once
// The paths a test or benchmark names through vossa_test_paths (cmake/VossaModule.cmake). Each name
// is a macro given on the command line that expands to vossa_test_path("<path>"), where a path
// inside the source or build tree is written relative to the folder of the running executable, so
// nothing compiled holds the build's own location. Precompiled into every test executable.

// The path made absolute against the folder of the running executable, with leading ".." steps
// taken; an absolute path as it is. The text lives as long as the process. Any thread.
const char* vossa_test_path(const char* path);
