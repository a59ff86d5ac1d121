/*
 * Builds one shared logger on first use; C++ makes that initialisation thread-safe.
 */
#include "HelperLog.h"

#include <VossaIdentity.h>

#include <string>

namespace vossa::helper::detail {

const Logger& helperLog() {
  static const Logger log(std::string(identity::identifierPrefix), "Helper");
  return log;
}

}  // namespace vossa::helper::detail
