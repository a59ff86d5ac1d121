/*
 * Reads and writes a look under the same two keys, so an encoded look can be decoded again.
 */
#include <DomainModel/Look.h>

namespace vossa::domain {

Look Look::fromJSON(const json::Decoder& d) {
  return Look{d.decode<IdentityColor>("color"), d.decode<IdentitySymbol>("symbol")};
}

void Look::toJSON(json::Encoder& e) const {
  e.encode("color", color);
  e.encode("symbol", symbol);
}

}  // namespace vossa::domain
