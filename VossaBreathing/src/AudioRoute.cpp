#include <VossaBreathing/AudioRoute.h>

namespace vossa::breathing::AudioRoute {

bool isPrivateListening(const std::optional<OutputDevice>& device) {
  if (!device || !device->bus) return false;
  const std::string& bus = *device->bus;
  if (bus == "bluetooth" || bus == "usb") return true;
  // The built-in card ("platform" on machines whose sound sits on the system chip) is private
  // only through a headphone jack or a headset.
  if (bus == "pci" || bus == "platform")
    return device->activePort == OutputPortKind::headphones || device->activePort == OutputPortKind::headset;
  return false;
}

bool headphonesConnected(const AudioRouteReader* reader) {
  return reader && isPrivateListening(reader->defaultOutputDevice());
}

}  // namespace vossa::breathing::AudioRoute
