/*
 * Ends the process when main-thread code runs on another thread.
 */
#include <Foundation/Fatal.h>
#include <Foundation/MainExecutor.h>

namespace vossa {

void MainExecutor::assertMainThread() const {
  if (!isMainThread()) fatal("Main-thread code called off the main thread");
}

}  // namespace vossa
