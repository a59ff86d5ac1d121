// The design sheet's picture of the component gallery: its whole scrolled column, unfiltered, in
// the light appearance beside the dark one (<output>-gallery.png).

#include <VossaDesign/ComponentGallery.h>
#include <VossaDesign/Environment.h>

#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

QImage galleryColumn(bool dark) {
  ComponentGallery gallery;
  gallery.setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(&gallery, dark ? ColorScheme::dark : ColorScheme::light);
  setVossaSystemTextScale(&gallery, 1.0);
  gallery.resize(1000, 700);
  gallery.show();
  return gallery.captureContent(1);
}

}  // namespace VOSSA_FILE
}  // namespace

QImage gallerySheet() {
  const QImage light = VOSSA_FILE::galleryColumn(false);
  const QImage dark = VOSSA_FILE::galleryColumn(true);
  QImage image(light.width() + dark.width(), std::max(light.height(), dark.height()), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(0, 0, light);
  p.drawImage(light.width(), 0, dark);
  return image;
}
