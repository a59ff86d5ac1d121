// Converting an ambience loop to WAV for the pause page, as every ambience request does: a 60 s
// stereo loop at 48 kHz (written here as 16-bit PCM, as the loops are stored), and the bundle's own
// ocean loop. Reports the time and the peak of heap memory in use beyond what was in use before,
// against the size of the loop's float samples. The program counts every allocation (its own
// malloc family over glibc's), FFmpeg's included.

#include <VossaFeatures/Pause/TabPageController.h>

#include <DomainModel/Breathing.h>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
namespace VOSSA_FILE {

std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};

void added(void* p) {
  if (!p) return;
  const long long now = inUse += static_cast<long long>(malloc_usable_size(p));
  long long seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}
void removed(void* p) {
  if (p) inUse -= static_cast<long long>(malloc_usable_size(p));
}

}  // namespace VOSSA_FILE
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
  void* p = __libc_malloc(size);
  VOSSA_FILE::added(p);
  return p;
}
void* calloc(std::size_t n, std::size_t size) {
  void* p = __libc_calloc(n, size);
  VOSSA_FILE::added(p);
  return p;
}
void* realloc(void* old, std::size_t size) {
  VOSSA_FILE::removed(old);
  void* p = __libc_realloc(old, size);
  VOSSA_FILE::added(p ? p : (size ? old : nullptr));
  return p;
}
void free(void* p) {
  VOSSA_FILE::removed(p);
  __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) {
  void* p = __libc_memalign(alignment, size);
  VOSSA_FILE::added(p);
  return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = __libc_memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  VOSSA_FILE::added(p);
  *out = p;
  return 0;
}
}

namespace {
namespace VOSSA_FILE {

using vossa::features::TabPageController;

constexpr int rate = 48000;
constexpr int channels = 2;
constexpr int seconds = 60;

// A 60 s stereo loop of soft noise and a slow swell, as 16-bit PCM in a WAV file of our own.
const std::string& loopFile() {
  static const std::string path = [] {
    const std::string file = "/tmp/vossa-ambience-bench-" + std::to_string(::getpid()) + ".wav";
    const std::uint64_t frames = static_cast<std::uint64_t>(rate) * seconds;
    std::vector<float> samples(frames * channels);
    std::uint32_t noise = 12345;
    for (std::uint64_t f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c) {
        noise = noise * 1664525u + 1013904223u;
        const float swell = 0.3f * std::sin(static_cast<float>(f) * 0.0005f + static_cast<float>(c));
        samples[f * channels + c] = swell + 0.2f * (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f);
      }
    std::string wav = *TabPageController::wavHeader(frames, channels, rate);
    TabPageController::appendWAVSamples(samples, wav);
    std::ofstream(file, std::ios::binary) << wav;
    std::atexit([] { ::unlink(loopFile().c_str()); });
    return file;
  }();
  return path;
}

void convert(benchmark::State& state, const std::string& path, double floatBytes) {
  long long peakExtra = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    const long long before = inUse.load();
    peak = before;
    auto wav = TabPageController::wavFile(path);
    if (!wav) {
      state.SkipWithError("the loop could not be converted");
      return;
    }
    size = wav->size();
    peakExtra = std::max(peakExtra, peak.load() - before);
    benchmark::DoNotOptimize(wav->data());
  }
  state.counters["wav_MB"] = static_cast<double>(size) / 1e6;
  state.counters["float_MB"] = floatBytes / 1e6;
  state.counters["peak_extra_MB"] = static_cast<double>(peakExtra) / 1e6;
  state.counters["peak_per_float"] = static_cast<double>(peakExtra) / floatBytes;
}

void BM_AmbienceWAV_60sStereo48k(benchmark::State& state) {
  convert(state, loopFile(), 4.0 * rate * seconds * channels);
}
BENCHMARK(BM_AmbienceWAV_60sStereo48k)->Unit(benchmark::kMillisecond);

void BM_AmbienceWAV_BundleOcean(benchmark::State& state) {
  const auto& places = TabPageController::ResourcePlaces::process();
  auto path = places.sessions.ambienceURL(vossa::domain::Ambience::ocean);
  if (!path) {
    state.SkipWithError("no ocean loop in the breathing bundle");
    return;
  }
  // The bundle's loops: 60 s of stereo at 44.1 kHz.
  convert(state, *path, 4.0 * 44100 * 60 * 2);
}
BENCHMARK(BM_AmbienceWAV_BundleOcean)->Unit(benchmark::kMillisecond);

}  // namespace VOSSA_FILE
}  // namespace
