// The application program.

#include "src/Program.h"
#include "src/QuitSignals.h"

#include <Platform/XkbSanitizerSuppression.h>

#include <malloc.h>

namespace vossa {
// The program's own information dictionary, embedded at build time.
std::string_view embeddedInfoJSON();
}  // namespace vossa

int main(int argc, char** argv) {
  // Large blocks (window and pixmap images of a veil, a fade's copies of its content) come from the
  // system and go back to it when freed. By default glibc raises this threshold to the size of the
  // first such block freed, and the later ones are then carved from the heap, where their memory
  // stays resident after they are gone (some 8 MB with a full-screen veil).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Before the QApplication or any thread exists, so that every thread inherits the block and the
  // quit signals reach only the application's signalfd.
  vossa::app::blockQuitSignals();
  return vossa::app::runApplication(argc, argv, vossa::embeddedInfoJSON());
}
