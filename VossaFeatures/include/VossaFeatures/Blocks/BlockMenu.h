#pragma once
// The context menu of a Block's row: Start Now as Focus, Edit…, Duplicate (disabled at eight
// Blocks), then End Early… (running firm), Emergency Exit… (running Ultra Hard; disabled with no
// exit left) or Turn Off / Turn On (by the Block's on/off value), a separator and Delete….
//
// The items are worked out from the model each time the menu is built. While the Block is guarded
// Delete is disabled, and while it also runs the item carries a second line naming when its
// occurrence ends ("Deep Work is Firm until 18:00."): the item is then a QWidgetAction of two
// labels, drawn disabled with it. Delete only asks the window state for the confirmation. Turn On
// and Turn Off take the model's current copy of the Block, set it to the opposite of the value the
// menu was built with and save it (what the model says of that save is its own); a Block the model
// no longer has makes them do nothing. Names are shown as they stand.
//
// The model, the router and the state must outlive the actions of a built menu. Main thread only.

#include <VossaFeatures/MainWindowView.h>

#include <DomainModel/Block.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace vossa::features {

class BlockMenu {
 public:
  // One item as the menu shows it.
  struct Item {
    enum class Kind { startAsFocus, edit, duplicate, endEarly, emergencyExit, turnOff, turnOn, delete_ };
    Kind kind;
    std::string title;
    bool enabled;
    std::optional<std::string> secondLine;  // under the title (Delete of a guarded running Block)
  };

  BlockMenu(appcore::AppModel& model, appcore::Router& router, MainWindowState& state, domain::Block block);

  // The items now, in order (the separator before Delete is not an item).
  std::vector<Item> items() const;
  // Runs an item's action, as choosing it in the menu does (whether or not it is enabled).
  void run(Item::Kind kind) const;
  // Fills `menu` with the items now, after clearing it.
  void build(QMenu& menu) const;

 private:
  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;
  domain::Block block_;
};

}  // namespace vossa::features
