// The byte stream of one connection to the root helper, and the replies the application reads:
// frames cut from it and decoded as requests and as responses.

#include "Fuzz.h"

#include <VossaHelperCore/VossaHelperXPC.h>

using namespace vossa::helper;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = fuzzText(data, size);
  frames::FrameReader reader;
  // In two pieces, as a socket may deliver them.
  const std::size_t half = bytes.size() / 2;
  bool open = reader.append(bytes.substr(0, half));
  while (open) {
    auto body = reader.next();
    if (!body) break;
    if (auto request = HelperRequest::parse(*body)) {
      auto again = request->body();
      if (!again || HelperRequest::parse(*again) != request) vossaFuzzFail("a request reads differently written back");
    }
    (void)HelperResponse::parse(*body);
  }
  if (open) reader.append(bytes.substr(half));
  while (auto body = reader.next()) (void)HelperRequest::parse(*body);
  // The whole input as one body too.
  (void)HelperRequest::parse(bytes);
  (void)HelperResponse::parse(bytes);
  return 0;
}
