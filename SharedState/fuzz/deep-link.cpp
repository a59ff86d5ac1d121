// A deep link handed to the application by any program.

#include "Fuzz.h"

#include <SharedState/VossaLink.h>

#include <string>

using namespace vossa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  shared::VossaLink link{std::string(fuzzText(data, size))};
  // Whatever it reads as, its own link reads back as the same.
  if (!(shared::VossaLink(link.url("vossa")) == link)) vossaFuzzFail("a link's own URL reads as another link");
  return 0;
}
