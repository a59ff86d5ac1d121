/*
 * Runs a paint callback as a single task on Qt's global thread pool when the painter draws on a
 * raster QImage, and directly on the calling thread otherwise. The task uses a second painter on
 * the same pixels, set up with the first one's state, while the caller waits.
 */
#include <VossaDesign/OneTaskPainting.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace vossa::design {

void paintInOneTask(QPainter& painter, const std::function<void(QPainter&)>& content) {
  QPaintEngine* engine = painter.isActive() ? painter.paintEngine() : nullptr;
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  QThreadPool* pool = QThreadPool::globalInstance();
  // Clipping and other composition modes are not carried over, so they take the direct path. So
  // does a pool thread, which could otherwise wait for a task that has no free thread to run on.
  if (!device || device->devType() != QInternal::Image || engine->type() != QPaintEngine::Raster ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.hasClipping() || !pool ||
      pool->contains(QThread::currentThread())) {
    content(painter);
    return;
  }
  const auto* image = static_cast<const QImage*>(device);
  // The same pixels (read through the image's constant bits, which never detach them).
  QImage pixels(const_cast<uchar*>(image->constBits()), image->width(), image->height(), image->bytesPerLine(),
                image->format());
  const QRegion systemClip = engine->systemClip();  // device pixels; empty when there is none
  const QTransform transform = painter.deviceTransform();
  const QPainter::RenderHints hints = painter.renderHints();
  const double opacity = painter.opacity();
  const QPen pen = painter.pen();
  const QBrush brush = painter.brush();
  QSemaphore done;
  pool->start([&] {
    {
      // The inner scope ends this painter before the semaphore is released, so drawing is complete
      // when the caller resumes.
      QPainter p(&pixels);
      // Set before the transform, because the region is in device pixels.
      if (!systemClip.isEmpty()) p.setClipRegion(systemClip);
      p.setTransform(transform);
      p.setRenderHints(hints);
      p.setOpacity(opacity);
      p.setPen(pen);
      p.setBrush(brush);
      content(p);
    }
    done.release();
  });
  // The task captures locals by reference; this wait keeps them alive until it is done.
  done.acquire();
}

}  // namespace vossa::design
