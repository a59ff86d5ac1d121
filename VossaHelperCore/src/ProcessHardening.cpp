/*
 * Clears the process's dumpable flag, then reads it back to confirm.
 */
#include <VossaHelperCore/ProcessHardening.h>

#include <sys/prctl.h>

namespace vossa::helper {

bool makeProcessUndumpable() { return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && ::prctl(PR_GET_DUMPABLE) == 0; }

}  // namespace vossa::helper
