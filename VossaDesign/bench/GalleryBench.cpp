// The component gallery: one read of its groups (every sample's view made anew), and one offscreen
// picture of the whole unfiltered column at 2 device pixels per point, as `vossa-gallery --capture`
// makes it. No goal: the figures are reported.
// Measured on two cores: taskset -c 0,1 build-release/bench/VossaDesignBench --benchmark_filter=Gallery

#include <VossaDesign/ComponentGallery.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <cstdlib>

namespace {
namespace VOSSA_FILE {

using namespace vossa::design;

using bench::ensureApplication;

void BM_GalleryGroupsRead(benchmark::State& state) {
  ensureApplication();
  for (auto _ : state) {
    auto groups = ComponentSamples::groups();
    benchmark::DoNotOptimize(groups.data());
  }
}
BENCHMARK(BM_GalleryGroupsRead)->Unit(benchmark::kMillisecond);

// A new gallery in a window of its first size, shown offscreen.
void showOffscreen(ComponentGallery& gallery) {
  gallery.setAttribute(Qt::WA_DontShowOnScreen);
  gallery.resize(gallery.sizeHint());
  gallery.show();
}

void BM_GalleryCaptureWholeColumnAt2x(benchmark::State& state) {
  ensureApplication();
  for (auto _ : state) {
    ComponentGallery gallery;
    showOffscreen(gallery);
    const QImage picture = gallery.captureContent(2);
    benchmark::DoNotOptimize(picture.constBits());
    state.counters["heightPt"] = picture.height() / 2.0;
  }
}
BENCHMARK(BM_GalleryCaptureWholeColumnAt2x)->Unit(benchmark::kMillisecond);

// The first frame of a new gallery window whose sections are all built (every group's samples
// made, measured and laid out), painted at 2 device pixels per point. Goal: under 150 ms, so
// scrolling the gallery stays smooth.
void BM_GalleryFirstPaintWithEveryGroupAt2x(benchmark::State& state) {
  ensureApplication();
  for (auto _ : state) {
    ComponentGallery gallery;
    showOffscreen(gallery);
    gallery.buildAllSections();
    QImage frame(gallery.size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    gallery.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_GalleryFirstPaintWithEveryGroupAt2x)->Unit(benchmark::kMillisecond);

}  // namespace VOSSA_FILE
}  // namespace
