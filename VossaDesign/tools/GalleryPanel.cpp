// The design sheet's picture of the component gallery: the window as it opens (header bar and the
// top of the column), then its whole scrolled column, unfiltered, each in the light appearance
// beside the dark one (<output>-gallery.png).

#include <VossaDesign/ComponentGallery.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

struct Pictures {
  QImage window;
  QImage column;
};

Pictures gallery(bool dark) {
  ComponentGallery gallery;
  gallery.setAttribute(Qt::WA_DontShowOnScreen);
  setColorScheme(&gallery, dark ? ColorScheme::dark : ColorScheme::light);
  setVossaSystemTextScale(&gallery, 1.0);
  gallery.resize(gallery.sizeHint());
  gallery.show();
  QApplication::processEvents();
  Pictures out;
  out.window = gallery.grab().toImage();
  out.column = gallery.captureContent(1);
  return out;
}

}  // namespace VOSSA_FILE
}  // namespace

QImage gallerySheet() {
  const auto light = VOSSA_FILE::gallery(false);
  const auto dark = VOSSA_FILE::gallery(true);
  const int gap = 16;
  const int width = std::max(light.window.width() + dark.window.width(), light.column.width() + dark.column.width());
  const int top = std::max(light.window.height(), dark.window.height()) + gap;
  QImage image(width, top + std::max(light.column.height(), dark.column.height()), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawImage(0, 0, light.window);
  p.drawImage(light.window.width(), 0, dark.window);
  p.drawImage(0, top, light.column);
  p.drawImage(light.column.width(), top, dark.column);
  return image;
}
