#pragma once
// What a fuzz target (a file defining LLVMFuzzerTestOneInput) may call besides its reader.

#include <cstddef>
#include <cstdint>
#include <string_view>

// Stops the run: the reader broke a rule it must keep for every input (what). The input is kept
// as a crash file, as for a sanitizer report.
[[noreturn]] void vossaFuzzFail(const char* what);

inline std::string_view fuzzText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
