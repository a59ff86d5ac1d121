#pragma once
// Whether the default output device is private listening: headphones of any kind. A guided breath
// started on headphones never goes on out loud, and captions can be set to show only without them.
//
// The question is answered by a route reader that the program makes once at start and hands to
// whatever asks (the live one reads the sound server's default sink); the classification of what
// it reads is one pure rule here. Nothing is cached: every read asks the reader again. A route
// that cannot be read, or no reader at all, counts as speakers.
//
// Names: AudioRoute.headphonesConnected is AudioRoute::headphonesConnected(reader).

#include <memory>
#include <optional>
#include <string>

namespace vossa::breathing {

// The kind of the port a sink plays through.
enum class OutputPortKind { unknown, speaker, headphones, headset, hdmi, lineOut, other };

// The default output device as the sound server describes it.
struct OutputDevice {
  // The sink's "device.bus" property: "pci" or "platform" for the built-in card, "usb",
  // "bluetooth", ...; absent for null and virtual sinks.
  std::optional<std::string> bus;
  OutputPortKind activePort = OutputPortKind::unknown;

  bool operator==(const OutputDevice&) const = default;
};

// Reads the default output device: nothing when there is none or the read failed. Called from
// any thread.
class AudioRouteReader {
 public:
  virtual ~AudioRouteReader() = default;
  virtual std::optional<OutputDevice> defaultOutputDevice() const = 0;
};

namespace AudioRoute {

// True when the default output device is headphones: Bluetooth or USB, or the built-in card
// playing through a headphones or headset port. False for no device, a failed read, any other bus
// (HDMI and DisplayPort cards, network and virtual sinks), no bus at all, or a built-in speaker,
// HDMI or line-out port.
bool isPrivateListening(const std::optional<OutputDevice>& device);

// Asks `reader` (from any thread); false without one.
bool headphonesConnected(const AudioRouteReader* reader);

}  // namespace AudioRoute

}  // namespace vossa::breathing
