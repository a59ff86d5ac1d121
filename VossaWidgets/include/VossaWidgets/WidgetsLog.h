#pragma once
// The widget host's log: subsystem "app.vossa", category "Widgets", for every part of the host.

#include <Foundation/Logger.h>

namespace vossa::widgets {

const Logger& widgetsLog();

}  // namespace vossa::widgets
