#include <VossaBreathing/AudioRoute.h>

#include <mutex>
#include <utility>

namespace vossa::breathing::AudioRoute {

namespace {
namespace VOSSA_FILE {

std::mutex& readerLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<const AudioRouteReader>& installedReader() {
  static std::shared_ptr<const AudioRouteReader> reader;
  return reader;
}

}  // namespace VOSSA_FILE
}  // namespace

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

bool headphonesConnected() {
  std::shared_ptr<const AudioRouteReader> reader;
  {
    std::lock_guard guard(VOSSA_FILE::readerLock());
    reader = VOSSA_FILE::installedReader();
  }
  return reader && isPrivateListening(reader->defaultOutputDevice());
}

void installReader(std::shared_ptr<const AudioRouteReader> reader) {
  std::lock_guard guard(VOSSA_FILE::readerLock());
  VOSSA_FILE::installedReader() = std::move(reader);
}

}  // namespace vossa::breathing::AudioRoute
