#pragma once
// The logger of the helper's core: the product's identifier prefix and the category "Helper".

#include <Foundation/Logger.h>

namespace vossa::helper::detail {

const Logger& helperLog();

}  // namespace vossa::helper::detail
