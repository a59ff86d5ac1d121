#include <VossaWidgetsUI/ControlContent.h>

#include "WidgetFigures.h"

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

namespace vossa::widgets {

ControlContent ControlContent::breathe(const shared::WidgetSnapshot::Breath& breath) {
  namespace Widgets = copy::Copy::Widgets;
  ControlContent c;
  c.kind = Kind::breathe;
  c.title = copy::Copy::Controls::breatheNow();
  c.value = Widgets::session(figures::clampedMinutes(breath.minutes), Widgets::style(breath.style));
  c.symbol = breatheSymbol;
  return c;
}

ControlContent ControlContent::focus(const shared::WidgetMoment& moment) {
  namespace Controls = copy::Copy::Controls;
  ControlContent c;
  c.kind = Kind::focus;
  c.title = Controls::focusNow();
  c.symbol = focusSymbol;
  // Only a focus session that still has time to run counts: not the Focus filter, not a Block,
  // not one without an end or already over, and nothing while the application is not running.
  if (const auto running = moment.focus()) {
    const double seconds = figures::secondsLeft(*running->end, moment.date);
    const std::int64_t minutes = figures::minutesRoundedUp(seconds);
    c.value = copy::Copy::Widgets::minutesLeft(minutes);
    c.isOn = true;
    c.barText = copy::Format::shortMinutes(seconds);
    c.spokenState = Controls::focusOnSpoken(minutes);
  } else {
    c.value = Controls::focusOff(figures::clampedMinutes(moment.focusMinutes));
    c.spokenState = Controls::focusOffSpoken();
  }
  return c;
}

design::DynamicColor ControlContent::tint() { return design::Palette::toggleOn.nsColor(); }

}  // namespace vossa::widgets
