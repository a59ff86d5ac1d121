#pragma once
// The icon shown for an installed application that has no icon of its own (an `AppIcon` image
// made from it, Rows.h), in every view that shows applications and in the gallery's samples.
//
// - `genericAppIcon()`: the desktop icon theme's "application-x-executable", else (no theme holds
//   it, as in offscreen runs) `drawnAppIcon`; always `genericAppIconSide` pixels square, never
//   null. Made once, on first use, by a thread-safe one-time initialisation, and kept for the run:
//   every call gives the same pixmap (one cache key). Call it where pixmaps may be made: the GUI
//   thread.
// - `drawnAppIcon(side)`: the drawn stand-in, an application window on a rounded slate tile, the
//   same in both appearances; `side` pixels square (at least 1).

#include <QImage>
#include <QPixmap>

namespace vossa::design {

inline constexpr int genericAppIconSide = 64;  // pixels

const QPixmap& genericAppIcon();

QImage drawnAppIcon(int side);

}  // namespace vossa::design
