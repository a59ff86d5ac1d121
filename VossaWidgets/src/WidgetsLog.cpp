/*
 * Builds one logger on first use and returns that same instance from then on.
 */
#include <VossaWidgets/WidgetsLog.h>

#include <VossaIdentity.h>

#include <string>

namespace vossa::widgets {

const Logger& widgetsLog() {
  static const Logger logger(std::string(identity::identifierPrefix), "Widgets");
  return logger;
}

}  // namespace vossa::widgets
