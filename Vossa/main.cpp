// The application program.

#include "src/Program.h"
#include "src/QuitSignals.h"

#include <Platform/XkbSanitizerSuppression.h>

namespace vossa {
// The program's own information dictionary, embedded at build time.
std::string_view embeddedInfoJSON();
}  // namespace vossa

int main(int argc, char** argv) {
  // Before the QApplication or any thread exists, so that every thread inherits the block and the
  // quit signals reach only the application's signalfd.
  vossa::app::blockQuitSignals();
  return vossa::app::runApplication(argc, argv, vossa::embeddedInfoJSON());
}
