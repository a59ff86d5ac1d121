#pragma once
// Which drop target an application drag is over, and the name of the application being dragged
// once it is known, so that the target can highlight itself and invite the drop by name.
//
// Starts with no target and no name. Each field is written through its Observed, which tells its
// observers only about a real change: the key it holds, the name it holds, or none over none
// notifies nobody. The main window holds one for all the rows of the Lists section
// (MainWindowState::appDrop); the list editor sheet makes its own for its single target.
// Main thread only.

#include <Foundation/Observed.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string>

namespace vossa::features {

class AppDropState {
 public:
  AppDropState() = default;
  AppDropState(const AppDropState&) = delete;
  AppDropState& operator=(const AppDropState&) = delete;

  // The key of the drop target the pointer is over; none when it is over none.
  Observed<std::optional<UUID>> target;
  // The name of the application being dragged, once it is known.
  Observed<std::optional<std::string>> name;
};

}  // namespace vossa::features
