#pragma once
// The application's menu bar. For now it holds the Quit rule that the main menu's Quit item and
// the status item's context menu share.
//
// updateQuitItem(_:model:) is updateQuitItem(item, model). Main thread only.

#include <VossaAppCore/AppModel.h>

class QAction;

namespace vossa::app {

class MainMenuController {
 public:
  // While the model refuses to quit (it gives a refusal text), the item is disabled, does nothing
  // when triggered and shows the refusal as its status tip and tooltip; otherwise it is enabled,
  // shows neither, and triggers the application's quit action (QCoreApplication::quit, which the
  // quit path answers). Applying it again only brings the item up to date.
  static void updateQuitItem(QAction& item, const appcore::AppModel& model);
};

}  // namespace vossa::app
