#pragma once
// The size of the main window's content area, carried down the widget tree as the design
// environment's entry `mainWindowMetrics`: the main window's root view sets it to the size it
// measures, and the sheet hosts pass the same value on to the sheets they show, so every view of
// the main window and of its sheets sees the window's size (not its own). A widget that no
// ancestor gives a value reads 1100 × 740.
//
// Readers read it where they lay out or draw (`environmentEntry(this, mainWindowMetrics)`) and
// follow `EnvironmentChangeEvent`; setting a size equal to the one a widget reads notifies
// nothing, so readers hear only of real changes (a change of the height alone is one).
// Main thread only.

#include <VossaDesign/EnvironmentEntry.h>

namespace vossa::features {

struct MainWindowMetrics {
  // A size in points; two sizes are equal only when both the width and the height are.
  struct Size {
    double width;
    double height;
    friend bool operator==(const Size&, const Size&) = default;
  };

  Size size;

  friend bool operator==(const MainWindowMetrics&, const MainWindowMetrics&) = default;
};

inline const design::EnvironmentEntry<MainWindowMetrics> mainWindowMetrics{"mainWindowMetrics",
                                                                          MainWindowMetrics{{1100, 740}}};

}  // namespace vossa::features
