// The main window's spoken phone card: its title and line, each in the interface language, as one
// sentence of the catalogue.
#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Copy.h>

namespace vossa::copy::Copy::Window {

std::string phoneSpoken() {
  return lookupFormat("%@. %@", "%@. %@",
                      {Argument(std::string_view{phoneTitle()}), Argument(std::string_view{phoneLine()})});
}

}  // namespace vossa::copy::Copy::Window
