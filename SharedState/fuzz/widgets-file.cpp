// widgets.json as the widget host reads it: any process of the user can write it.

#include "Fuzz.h"

#include <SharedState/WidgetSnapshot.h>

using namespace vossa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto snapshot = json::decode<shared::WidgetSnapshot>(fuzzText(data, size), json::DateStrategy::iso8601);
  if (!snapshot) return 0;
  auto text = json::encode(*snapshot, json::DateStrategy::iso8601);
  if (!text) vossaFuzzFail("a snapshot read from the file cannot be written back");
  auto again = json::decode<shared::WidgetSnapshot>(*text, json::DateStrategy::iso8601);
  if (!again || !(*again == *snapshot)) vossaFuzzFail("a snapshot written back reads differently");
  return 0;
}
