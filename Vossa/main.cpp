// The application program.

#include "src/Program.h"

namespace vossa {
// The program's own information dictionary, embedded at build time.
std::string_view embeddedInfoJSON();
}  // namespace vossa

int main(int argc, char** argv) { return vossa::app::runApplication(argc, argv, vossa::embeddedInfoJSON()); }
