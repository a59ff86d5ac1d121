#pragma once
// What a fuzz target (a file defining LLVMFuzzerTestOneInput) may call besides its reader.

#include <Foundation/JSON.h>
#include <Foundation/PlainJSON.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Stops the run: the reader broke a rule it must keep for every input (what). The input is kept
// as a crash file, as for a sanitizer report.
[[noreturn]] void vossaFuzzFail(const char* what);

inline std::string_view fuzzText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Decodes the text as T. Whatever decodes must encode again and, where T has equality, read
// back as the same value; the decoded value, when there is one.
template <class T>
std::optional<T> fuzzReadAndWriteBack(std::string_view text, vossa::json::DateStrategy strategy) {
  auto value = vossa::json::decode<T>(text, strategy);
  if (!value) return std::nullopt;
  auto written = vossa::json::encode(*value, strategy);
  if (!written) vossaFuzzFail("a value that reads cannot be written back");
  if constexpr (std::equality_comparable<T>) {
    auto again = vossa::json::decode<T>(*written, strategy);
    if (!again || !(*again == *value)) vossaFuzzFail("a value written back reads differently");
  }
  return std::move(*value);
}

// Where T reads the plain form straight from its bytes: whatever that reader takes, the strict
// decoder must read as the same value, written back to the same text.
template <vossa::json::PlainReadable T>
void fuzzPlainAgreesWithStrict(std::string_view text, vossa::json::DateStrategy strategy) {
  auto plain = vossa::json::readPlain<T>(text, strategy);
  if (!plain) return;
  auto strict = vossa::json::decode<T>(text, strategy);
  if (!strict) vossaFuzzFail("the plain reader took a text the strict decoder refuses");
  auto plainText = vossa::json::encode(*plain, strategy);
  auto strictText = vossa::json::encode(*strict, strategy);
  if (!plainText || !strictText || *plainText != *strictText)
    vossaFuzzFail("the plain reader read a text otherwise than the strict decoder");
}
