/*
 * Describes the two controls, breathe and focus, as plain values and derives from each its value
 * provider, its visible face and the action a press causes. The control field picks provider and
 * action, while the template decides whether the face has an on state. Lookup by kind builds the
 * list afresh and hands back a copy of its own.
 */
#include <VossaWidgets/ControlConfiguration.h>

#include <SharedState/WidgetSnapshot.h>

#include <VossaCopy/Copy.h>

namespace vossa::widgets {

std::unique_ptr<ControlValueProvider> ControlConfiguration::valueProvider(MainExecutor& executor,
                                                                          ControlValueSource source) const {
  if (control == Control::focusNow) return std::make_unique<FocusValue>(executor, std::move(source));
  return std::make_unique<BreatheValue>(executor, std::move(source));
}

// A button keeps isOn false and has no value label, whatever the content says. For a toggle the
// label prefers barText: with value "On" and no barText it reads "On".
ControlFace ControlConfiguration::face(const ControlContent& content) const {
  ControlFace face{content.title, content.value, content.symbol, false, std::nullopt};
  if (controlTemplate == ControlTemplate::toggle) {
    face.isOn = content.isOn;
    face.valueLabel = ControlFace::ValueLabel{content.barText.value_or(content.value), content.symbol};
  }
  return face;
}

// Only the focus toggle uses newValue; breathe opens the same way for true and false.
ControlAction ControlConfiguration::action(bool newValue) const {
  if (control == Control::focusNow) return {ControlAction::FocusNow{newValue}};
  return {ControlAction::OpenBreathe{}};
}

ControlConfiguration breatheNowControl() {
  namespace Controls = copy::Copy::Controls;
  return {ControlConfiguration::Control::breatheNow, shared::WidgetSnapshot::Kind::breatheControl,
          ControlTemplate::button, std::nullopt, Controls::breatheNow(), Controls::breatheDescription()};
}

ControlConfiguration focusNowControl() {
  namespace Controls = copy::Copy::Controls;
  return {ControlConfiguration::Control::focusNow, shared::WidgetSnapshot::Kind::focusControl,
          ControlTemplate::toggle, ControlContent::tint(), Controls::focusNow(), Controls::focusDescription()};
}

std::array<ControlConfiguration, 2> controlConfigurations() { return {breatheNowControl(), focusNowControl()}; }

// Moving out of the element is fine because the array is a temporary that the loop keeps alive. An
// unknown kind gives nullopt.
std::optional<ControlConfiguration> controlConfiguration(std::string_view kind) {
  for (ControlConfiguration& configuration : controlConfigurations())
    if (configuration.kind == kind) return std::move(configuration);
  return std::nullopt;
}

}  // namespace vossa::widgets
