#include <VossaIntents/IntentOptions.h>

namespace vossa::app {

// The options share their stored values with what they stand for, so each converts through that
// value; a table that drifts apart stops the program at once instead of answering another case.
namespace {
namespace VOSSA_FILE {

template <class To, class From>
To sameRawValue(From option) {
  if (auto value = domain::fromRawValue<To>(domain::rawValue(option))) return *value;
  fatal("an intent option without its counterpart");
}

}  // namespace VOSSA_FILE
}  // namespace

domain::BreathStyle breathStyle(BreathStyleOption option) {
  return VOSSA_FILE::sameRawValue<domain::BreathStyle>(option);
}

domain::BreathLength breathLength(BreathLengthOption option) {
  return VOSSA_FILE::sameRawValue<domain::BreathLength>(option);
}

domain::FocusSession::Duration focusDuration(FocusLengthOption option) {
  return VOSSA_FILE::sameRawValue<domain::FocusSession::Duration>(option);
}

domain::Mode mode(FocusModeOption option) {
  return VOSSA_FILE::sameRawValue<domain::Mode>(option);
}

bool isOn(BlockSwitchOption option) { return option == BlockSwitchOption::on; }

appcore::Router::Section section(VossaSectionOption option) {
  return VOSSA_FILE::sameRawValue<appcore::Router::Section>(option);
}

}  // namespace vossa::app
