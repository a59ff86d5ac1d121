// keepalive.json as the agent and the application read it: any process of the user can write it.

#include "Fuzz.h"

#include <SharedState/KeepAliveState.h>

using namespace vossa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto state = fuzzReadAndWriteBack<shared::KeepAliveState>(fuzzText(data, size), json::DateStrategy::iso8601);
  if (!state) return 0;
  (void)state->shouldRelaunch(Date(0));
  (void)state->wasBypassed(false, Date(0));
  (void)state->mayOpen("/home/user/.Trash/Vossa.app");
  return 0;
}
