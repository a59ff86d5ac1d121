#pragma once
// Paints shapes as one task of Qt's global thread pool, where Qt's raster engine fills on the
// task's own thread.
//
// Qt's raster engine splits every fill of more than about a hundred spans (an antialiased shape
// some thirty device pixels tall) into segments, hands them to its global thread pool and waits
// for them, a chunk of spans at a time. Thirty tall bars of a chart at two device pixels per point
// make some two hundred such rounds a paint, and on a busy machine the wake-ups cost far more than
// the filling. Painted by one task of that pool, the engine does not split: one hand-off a paint.
// The task paints straight into the painter's image with the painter's device transform, clip,
// opacity and render hints while the calling thread waits, so the pixels come out exactly as
// painted directly.
//
// `content` may only draw shapes and images with the painter it is given (no text: fonts belong to
// the thread of the interface), and must not touch widgets. Where the painter does not paint an
// image with Qt's raster engine in the source-over mode, or carries a clip of its own, or the
// caller already is a task of the pool, `content` paints with the painter directly.

#include <functional>

class QPainter;

namespace vossa::design {

void paintInOneTask(QPainter& painter, const std::function<void(QPainter&)>& content);

}  // namespace vossa::design
