/*
 * Gives each kind of edit refusal a fixed name, chosen by its position in the variant.
 */
#include <VossaAppCore/EditRefusal.h>

namespace vossa::appcore {

std::string_view EditRefusal::caseName() const {
  switch (value_.index()) {
    case 0: return "weakens";
    case 1: return "problems";
    case 2: return "readOnly";
    default: return "listInUse";
  }
}

}  // namespace vossa::appcore
