// keepalive.json as the agent and the application read it: any process of the user can write it.

#include "Fuzz.h"

#include <SharedState/KeepAliveState.h>

using namespace vossa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto state = json::decode<shared::KeepAliveState>(fuzzText(data, size), json::DateStrategy::iso8601);
  if (!state) return 0;
  auto text = json::encode(*state, json::DateStrategy::iso8601);
  if (!text) vossaFuzzFail("a state read from the file cannot be written back");
  auto again = json::decode<shared::KeepAliveState>(*text, json::DateStrategy::iso8601);
  if (!again || !(*again == *state)) vossaFuzzFail("a state written back reads differently");
  (void)state->shouldRelaunch(Date(0));
  (void)state->wasBypassed(false, Date(0));
  return 0;
}
