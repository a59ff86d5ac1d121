#pragma once
// What the two controls show: the breathe button's and the focus toggle's name line, second line,
// symbol, on/off state, the short text of the bar item and the state in words, settled from the
// snapshot's default breath or from one widget moment before anything is drawn.
//
// Pure: "now" is the moment's date, nothing reads a clock or a file, and a content may be built on
// any thread. Minutes are bounded as the widget contents bound them (WidgetContent.h): seconds
// left in 0...600,000,000 and minutes in 0...10,000,000, so a damaged snapshot never reaches a
// text format with a figure out of range.
//
// Names: breathe(_:) and focus(_:) are ControlContent::breathe and ControlContent::focus; tint is
// ControlContent::tint(), the token as a colour that follows the desktop's appearance.

#include <SharedState/WidgetSnapshot.h>

#include <VossaDesign/Palette.h>

#include <optional>
#include <string>
#include <string_view>

namespace vossa::widgets {

struct ControlContent {
  enum class Kind { breathe, focus };

  static constexpr std::string_view breatheSymbol = "circle.circle";
  static constexpr std::string_view focusSymbol = "timer";

  Kind kind = Kind::breathe;
  std::string title;                       // the control's name line
  std::string value;                       // its second line
  std::string symbol;                      // a symbol name
  bool isOn = false;                       // the toggle's state; always false for breathe
  std::optional<std::string> barText;      // beside the symbol in the bar, and the toggle's value label
  std::optional<std::string> spokenState;  // the state in words

  // The breathe button for the default breath: "Breathe now" over the session text ("3 min ·
  // Calm"); a style key other than "reset" and "ground" reads as calm. Never fails.
  static ControlContent breathe(const shared::WidgetSnapshot::Breath& breath);

  // The focus toggle at the moment's date: on with the minutes left (rounded up) while a focus
  // session with an end after the date runs and the application runs; otherwise off with the
  // default focus length ("Off · 50 min"). Never fails.
  static ControlContent focus(const shared::WidgetMoment& moment);

  // The focus control's tint: the toggle-on colour, dark or light with the desktop's appearance.
  static design::DynamicColor tint();

  friend bool operator==(const ControlContent&, const ControlContent&) = default;
};

}  // namespace vossa::widgets
