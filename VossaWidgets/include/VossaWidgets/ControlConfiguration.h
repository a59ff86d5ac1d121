#pragma once
// The two controls as the host places them: the breathe button and the focus toggle, each with its
// kind, template, names, value provider, the face it shows for a value and the intent it runs.
// The actions are descriptions of the intents; the host performs them through the intents' route.
//
// Names: BreatheNowControl and FocusNowControl are breatheNowControl() and focusNowControl();
// the template is `controlTemplate` (a keyword in C++); controlConfiguration(kind) finds one by
// its kind string.

#include <VossaWidgets/ControlValues.h>

#include <VossaWidgetsUI/ControlContent.h>

#include <VossaDesign/Palette.h>

#include <Foundation/MainExecutor.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vossa::widgets {

enum class ControlTemplate { button, toggle };

// What a control shows for one value: its label (the title part, `title` over `value`, and the
// symbol) and, for a toggle, its state and its value label.
struct ControlFace {
  struct ValueLabel {
    std::string text;
    std::string symbol;
    friend bool operator==(const ValueLabel&, const ValueLabel&) = default;
  };

  std::string title;
  std::string value;
  std::string symbol;
  bool isOn = false;                     // a button is never on
  std::optional<ValueLabel> valueLabel;  // toggles only: the short text, else the value

  friend bool operator==(const ControlFace&, const ControlFace&) = default;
};

// The intent a control runs, with its parameters.
struct ControlAction {
  // "Breathe Now": a breath of the style and minutes given; none given means the user's default.
  struct OpenBreathe {
    std::optional<std::string> style;
    std::optional<std::int64_t> minutes;
    friend bool operator==(const OpenBreathe&, const OpenBreathe&) = default;
  };
  // "Focus Now": the toggle's new state.
  struct FocusNow {
    bool value = false;
    friend bool operator==(const FocusNow&, const FocusNow&) = default;
  };

  std::variant<OpenBreathe, FocusNow> intent;
  friend bool operator==(const ControlAction&, const ControlAction&) = default;
};

struct ControlConfiguration {
  enum class Control { breatheNow, focusNow };

  Control control;
  std::string_view kind;  // WidgetSnapshot::Kind::breatheControl or focusControl
  ControlTemplate controlTemplate;
  std::optional<design::DynamicColor> tint;  // the focus toggle's: ControlContent::tint()
  std::string displayName;
  std::string description;

  // The control's value provider, reading where `source` says.
  std::unique_ptr<ControlValueProvider> valueProvider(MainExecutor& executor, ControlValueSource source = {}) const;
  // What the control shows for a value.
  ControlFace face(const ControlContent& content) const;
  // The intent run when the control is used; a toggle's `newValue` is the state it is switched to
  // (a button ignores it).
  ControlAction action(bool newValue) const;
};

// "Breathe now": a button running the breathe intent without parameters.
ControlConfiguration breatheNowControl();
// "Focus now": a toggle, tinted, running the focus intent with its new state.
ControlConfiguration focusNowControl();
// Both, in the order the host registers them.
std::array<ControlConfiguration, 2> controlConfigurations();
// The control of a kind string; none for any other text.
std::optional<ControlConfiguration> controlConfiguration(std::string_view kind);

}  // namespace vossa::widgets
