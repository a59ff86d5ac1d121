/*
 * Stores and hashes the record that one occurrence of a Block was ended early. The Block's id and
 * the occurrence's start identify which occurrence is meant, and endedAt tells when it was ended;
 * all three are required when decoding.
 */
#include <DomainModel/EndedOccurrence.h>

namespace vossa::domain {

EndedOccurrence EndedOccurrence::fromJSON(const json::Decoder& d) {
  auto blockID = d.decode<UUID>("blockID");
  auto occurrenceStart = d.decode<Date>("occurrenceStart");
  auto endedAt = d.decode<Date>("endedAt");
  return EndedOccurrence{blockID, occurrenceStart, endedAt};
}

void EndedOccurrence::toJSON(json::Encoder& e) const {
  e.encode("blockID", blockID);
  e.encode("occurrenceStart", occurrenceStart);
  e.encode("endedAt", endedAt);
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::EndedOccurrence>::operator()(
    const vossa::domain::EndedOccurrence& e) const noexcept {
  std::size_t h = std::hash<vossa::UUID>{}(e.blockID);
  h = h * 1000003u ^ std::hash<vossa::Date>{}(e.occurrenceStart);
  return h * 1000003u ^ std::hash<vossa::Date>{}(e.endedAt);
}
