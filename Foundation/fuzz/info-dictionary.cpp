// A bundle's information dictionary, which root reads from the user's files.

#include "Fuzz.h"

#include <Foundation/InfoDictionary.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto info = vossa::InfoDictionary::parse(fuzzText(data, size));
  if (!info) return 0;
  for (const auto& key : info->keys()) {
    (void)info->string(key);
    (void)info->boolean(key);
    (void)info->integer(key);
    (void)info->strings(key);
  }
  (void)info->jsonText();
  return 0;
}
