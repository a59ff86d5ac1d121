// widgets.json as the widget host reads it: any process of the user can write it.

#include "Fuzz.h"

#include <SharedState/WidgetSnapshot.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)fuzzReadAndWriteBack<vossa::shared::WidgetSnapshot>(fuzzText(data, size), vossa::json::DateStrategy::iso8601);
  return 0;
}
