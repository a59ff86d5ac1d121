#pragma once
// Which icon an application shows, and the small view that shows it. Every view that shows an
// application's icon (the sheets, the Today and Insights cards, the editors, the first run) asks
// appIcon, so the rule below lives here only.
//
// - `appIcon(id, catalog)`: an image of the catalogue's icon when the catalogue knows the
//   application and has an icon for it; an image of design::genericAppIcon() when it knows the
//   application but has none, or when its icon gives no image; `notInstalled` when the catalogue
//   does not know it. The catalogue is asked on every call (it answers from its own memory); the
//   image of an icon reference is made once per run and kept, a reference that gives none too
//   (with one log line), so a reference is read once, not on every rebuild or paint.
//   An icon file must be a regular file of at most `maximumIconFileBytes`, opened without waiting
//   (a pipe never stalls) and decoded from memory; a theme name holding "/" or ".." is refused.
// - `AppIconImage(icon, side)`: the icon in a `side` x `side` square, painted as
//   design::AppIconView paints it (the image scaled smoothly; the dashed placeholder for
//   `notInstalled`), hidden from assistive technologies.
//
// Names: the catalogue is taken by reference, not const: its lookups remember their answers.
// Main thread only (pixmaps and the catalogue both are).

#include <DomainModel/AppID.h>
#include <VossaAppCore/AppCatalog.h>
#include <VossaDesign/Rows.h>

#include <cstdint>

class QWidget;

namespace vossa::features {

inline constexpr std::int64_t maximumIconFileBytes = 8 * 1024 * 1024;

design::AppIcon appIcon(const domain::AppID& id, appcore::AppCatalog& catalog);

// Forgets every image made from an icon reference: the next appIcon reads each one again.
void forgetAppIconImages();

class AppIconImage final : public design::AppIconView {
 public:
  AppIconImage(design::AppIcon icon, double side, QWidget* parent = nullptr);
};

}  // namespace vossa::features
