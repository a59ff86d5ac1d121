// A row of the user's database and the secure store's item, read as every stored kind: the
// database is a file of the user's that anything running as the user can change.

#include "Fuzz.h"

#include <VossaData/StoreCoding.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/EmergencyExit.h>

using namespace vossa;
using namespace vossa::data;

namespace {

template <class T>
void readAndWriteBack(std::string_view bytes) {
  (void)fuzzReadAndWriteBack<T>(bytes, StoreCoding::dateStrategy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = fuzzText(data, size);
  readAndWriteBack<domain::Block>(bytes);
  readAndWriteBack<domain::AppList>(bytes);
  readAndWriteBack<domain::ActivityEvent>(bytes);
  fuzzPlainAgreesWithStrict<domain::ActivityEvent>(bytes, StoreCoding::dateStrategy);
  readAndWriteBack<domain::EmergencyExitLedger>(bytes);
  readAndWriteBack<Date>(bytes);
  return 0;
}
