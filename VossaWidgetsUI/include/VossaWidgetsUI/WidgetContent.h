#pragma once
// What the status widget and the breathe widget show: every word, symbol and tone name, the
// progress, today's numbers, the week's bars, the spoken sentence and the link a click opens,
// settled from one widget moment (or the breath preset) before anything is drawn.
//
// Pure: "now" is the moment's date, nothing reads a clock or a file, and a content may be built
// on any thread. The moment comes from "widgets.json", which any program of the user can write,
// so every number is checked before it is turned into an integer or handed to a text format:
// seconds left are taken in 0...600,000,000 (a value that is not finite as 0) and minutes in
// 0...10,000,000. Names, symbol and tone names are carried as plain text; the views look symbol
// and tone names up only in the design system's fixed tables.
//
// Names: init(moment:locale:calendar:) is the constructor; breathe(_:) is WidgetContent::breathe;
// the raw values of State are rawValue / fromRawValue<WidgetContent::State>, its cases in order
// domain::allCases<WidgetContent::State>().

#include <DomainModel/RawValue.h>

#include <SharedState/VossaLink.h>
#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Calendar.h>
#include <Foundation/Locale.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vossa::widgets {

struct WidgetContent {
  enum class State { now, next, focus, paused, none, breathe };

  // One of today's three numbers: the figure as shown ("—" for 0) and its label.
  struct Number {
    std::string value;
    std::string label;
    friend bool operator==(const Number&, const Number&) = default;
  };

  // One day of the week chart: its very short weekday symbol, its share of the week's highest
  // stayed-off count (0...1) and whether it is today (the last day).
  struct Bar {
    std::string label;
    double height = 0;
    bool isToday = false;
    friend bool operator==(const Bar&, const Bar&) = default;
  };

  // The highest counts a content passes on: seconds left and minutes of any kind.
  static constexpr double maxSeconds = 600'000'000;
  static constexpr std::int64_t maxMinutes = 10'000'000;

  State state = State::none;
  std::optional<std::string> kicker;  // absent for the empty states and the breathe content
  std::string smallTitle;
  std::string smallDetail;
  std::string title;
  std::string detail;
  std::string symbol;                 // a symbol name, as given
  std::string tone;                   // an identity tone name, as given
  std::optional<double> progress;     // share of the running interval left, 0...1
  bool showsRing = false;             // the small layout shows a ring (a focus session runs)
  std::vector<Number> numbers;
  std::vector<Bar> week;
  std::int64_t breatheMinutes = 0;
  std::string sentence;               // what assistive technologies read for the widget
  shared::VossaLink link;             // what a click on the widget opens

  // The status widget's content at the moment's date, phrased in the locale and the calendar's
  // time zone. Never fails.
  WidgetContent(const shared::WidgetMoment& moment, const Locale& locale, const Calendar& calendar);

  // The breathe widget's content for a breath preset. Never fails.
  static WidgetContent breathe(const shared::WidgetSnapshot::Breath& preset);

  // The medium layout shows the breathe button instead of a progress bar.
  bool showsMediumBreathe() const { return !progress.has_value(); }

  friend bool operator==(const WidgetContent&, const WidgetContent&) = default;

 private:
  explicit WidgetContent(shared::VossaLink link) : link(std::move(link)) {}
};

}  // namespace vossa::widgets

template <>
struct vossa::domain::RawValues<vossa::widgets::WidgetContent::State> {
  using State = vossa::widgets::WidgetContent::State;
  static constexpr std::string_view typeName = "WidgetContent.State";
  static constexpr std::array<std::pair<State, std::string_view>, 6> table{{
      {State::now, "now"},
      {State::next, "next"},
      {State::focus, "focus"},
      {State::paused, "paused"},
      {State::none, "none"},
      {State::breathe, "breathe"},
  }};
};
