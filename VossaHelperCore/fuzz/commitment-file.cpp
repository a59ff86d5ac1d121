// The helper's commitment file, read by root at every start through the store's own load.

#include "Fuzz.h"

#include <VossaHelperCore/FileCommitmentStore.h>

#include <Foundation/JSON.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

using namespace vossa;
using namespace vossa::helper;

namespace {

// A folder of this process for the file, removed at exit.
const char* folder() {
  static char path[] = "/tmp/vossa-fuzz-commitment-XXXXXX";
  static const bool made = [] {
    if (!mkdtemp(path)) vossaFuzzFail("no temporary folder");
    std::atexit([] {
      unlink((std::string(path) + "/" + FileCommitmentStore::fileName).c_str());
      rmdir(path);
    });
    return true;
  }();
  (void)made;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FileCommitmentStore store(folder());
  std::ofstream(store.file(), std::ios::binary | std::ios::trunc) << fuzzText(data, size);
  auto loaded = store.load();
  // What loads as a commitment is saved again whole.
  if (const auto* record = loaded.asCommitment())
    if (!json::encode(record->commitment, json::DateStrategy::secondsSince1970))
      vossaFuzzFail("a loaded commitment cannot be saved");
  return 0;
}
