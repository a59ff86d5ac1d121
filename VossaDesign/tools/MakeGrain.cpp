// vossa-make-grain: writes the film-grain texture of the design bundle, a 256 x 256 grey noise
// tile. The noise comes from a fixed-seed generator, so every build writes the same pixels.
//
//   vossa-make-grain <output.png>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// xorshift64*: small, fast and the same on every machine.
struct NoiseSource {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  double uniform() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<double>((state * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
  }
  // Approximately normal (mean 0, deviation 1): the sum of four uniforms, centred and scaled.
  double normal() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vossa-make-grain <output.png>\n");
    return 2;
  }
  constexpr int side = 256;
  constexpr double deviation = 34;  // grey levels
  QImage image(side, side, QImage::Format_Grayscale8);
  NoiseSource noise;
  for (int y = 0; y < side; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < side; ++x) line[x] = static_cast<uchar>(std::clamp(128.0 + noise.normal() * deviation, 0.0, 255.0));
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  const QString partial = output + ".partial.png";
  if (!image.save(partial, "PNG") || std::rename(partial.toLocal8Bit().constData(), argv[1]) != 0) {
    std::fprintf(stderr, "vossa-make-grain: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
