/*
 * Checks which output devices count as private listening, and that the answer is the same for a
 * device given directly and for one obtained through a reader. Two small readers stand in for the
 * sound server: one returns a fixed device, the other counts how often it is asked. An empty
 * device or a null reader must count as speakers.
 */
#include <VossaBreathing/AudioRoute.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace vossa::breathing;

namespace {
namespace VOSSA_FILE {

class FixedRoute : public AudioRouteReader {
 public:
  explicit FixedRoute(std::optional<OutputDevice> device) : device_(std::move(device)) {}
  std::optional<OutputDevice> defaultOutputDevice() const override { return device_; }

 private:
  std::optional<OutputDevice> device_;
};

TEST(AudioRouteTests, ClassifiesTheDefaultOutputDevice) {
  using K = OutputPortKind;
  // The bus is weighed before the port. Bluetooth and usb count as worn even with an unknown port,
  // pci and platform need a headphones or headset port, and a network or missing bus is not
  // private even when the port says headphones.
  struct Case {
    const char* what;
    std::optional<OutputDevice> device;
    bool headphones;
  } cases[] = {
      {"bluetooth headset", OutputDevice{"bluetooth", K::unknown}, true},
      {"usb headset", OutputDevice{"usb", K::headset}, true},
      {"usb without a port", OutputDevice{"usb", K::unknown}, true},
      {"built-in headphones", OutputDevice{"pci", K::headphones}, true},
      {"built-in headset jack", OutputDevice{"pci", K::headset}, true},
      {"system-chip headphones", OutputDevice{"platform", K::headphones}, true},
      {"built-in speakers", OutputDevice{"pci", K::speaker}, false},
      {"built-in HDMI", OutputDevice{"pci", K::hdmi}, false},
      {"built-in line out", OutputDevice{"pci", K::lineOut}, false},
      {"built-in unknown port", OutputDevice{"pci", K::unknown}, false},
      {"system-chip speakers", OutputDevice{"platform", K::speaker}, false},
      {"network sink", OutputDevice{"network", K::headphones}, false},
      {"null sink without a bus", OutputDevice{std::nullopt, K::headphones}, false},
      {"bus in other letter case", OutputDevice{"Bluetooth", K::unknown}, false},
      {"no default sink or a read error", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AudioRoute::isPrivateListening(c.device), c.headphones) << c.what;
    const FixedRoute reader(c.device);
    // The same expectation through a reader shows that headphonesConnected adds no rule of its own
    // for these devices.
    EXPECT_EQ(AudioRoute::headphonesConnected(&reader), c.headphones) << c.what << " through the reader";
  }
}

TEST(AudioRouteTests, AsksTheReaderOnEveryReadAndNoReaderMeansSpeakers) {
  EXPECT_FALSE(AudioRoute::headphonesConnected(nullptr));

  class Counting : public AudioRouteReader {
   public:
    // Mutable because defaultOutputDevice is const but still has to count.
    mutable int reads = 0;
    std::optional<OutputDevice> defaultOutputDevice() const override {
      ++reads;
      return OutputDevice{"bluetooth", OutputPortKind::unknown};
    }
  };
  Counting reader;
  EXPECT_TRUE(AudioRoute::headphonesConnected(&reader));
  EXPECT_TRUE(AudioRoute::headphonesConnected(&reader));
  // Two questions must cost two reads: a cached first answer would miss headphones plugged in or
  // pulled out between them.
  EXPECT_EQ(reader.reads, 2);
}

}  // namespace VOSSA_FILE
}  // namespace
