// The widgets' configurations and entry views: the size a family gets, the look and background of
// the rendering mode and scheme, the breathe button's intent and the tap URL; and pictures of the
// entry views in the light and dark schemes for a person to look at.

#include <VossaWidgets/WidgetEntryViews.h>

#include <VossaWidgetsUI/WidgetBackground.h>
#include <VossaWidgetsUI/WidgetFixtures.h>

#include <SharedState/WidgetSnapshot.h>

#include <VossaDesign/AccessibleElement.h>
#include <ComponentTesting.h>

#include <Foundation/CalendarSource.h>
#include <Foundation/Logger.h>
#include <support/Calendars.h>
#include <support/Scoped.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <optional>
#include <string>
#include <vector>

namespace vossa::widgets {
namespace {
namespace VOSSA_FILE {

using design::ColorScheme;
using shared::OpenBreatheIntent;

// Zone and locale are fixed so that the views' times and texts do not follow the machine's
// settings.
FixedCalendarSource berlin() { return FixedCalendarSource(testsupport::zonedCalendar("Europe/Berlin"), Locale("en_GB")); }

// The fixture moment's breath is replaced before the entry is built, and the entry takes its date
// from that same moment, so the two always agree.
VossaEntry entry(WidgetContent::State state, shared::WidgetSnapshot::Breath breathe = {"calm", 1}) {
  shared::WidgetMoment moment = WidgetFixtures::moment(state, testsupport::zonedCalendar("Europe/Berlin"));
  moment.breathe = std::move(breathe);
  return {moment.date, moment};
}

// The descendants of a type (the views declare no meta-object of their own, so findChildren cannot
// tell them apart).
template <class T>
std::vector<T*> all(QWidget& root) {
  // Qt's search is recursive, so widgets at any depth are found, but not the root itself. The cast
  // also accepts subclasses, which is how a search for QAbstractButton finds a concrete button.
  std::vector<T*> out;
  for (QWidget* child : root.findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<T*>(child)) out.push_back(typed);
  return out;
}

TEST(WidgetEntryViews, FamiliesAndConfigurations) {
  // Several families share a size: extra large is drawn as large, and the accessory families fall
  // back to small.
  const std::pair<WidgetFamily, WidgetSize> sizes[] = {
      {WidgetFamily::systemSmall, WidgetSize::small},       {WidgetFamily::systemMedium, WidgetSize::medium},
      {WidgetFamily::systemLarge, WidgetSize::large},       {WidgetFamily::systemExtraLarge, WidgetSize::large},
      {WidgetFamily::accessoryCircular, WidgetSize::small}, {WidgetFamily::accessoryInline, WidgetSize::small},
  };
  for (const auto& [family, size] : sizes) EXPECT_EQ(widgetSize(family), size) << static_cast<int>(family);

  const auto configurations = widgetConfigurations();
  EXPECT_EQ(configurations[0].kind, shared::WidgetSnapshot::Kind::status);
  // Compared as vectors, so the order of the families counts as well as which ones are offered.
  EXPECT_EQ(configurations[0].families, (std::vector<WidgetFamily>{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                                                    WidgetFamily::systemLarge}));
  EXPECT_EQ(configurations[0].displayName, "Vossa");
  EXPECT_EQ(configurations[1].kind, shared::WidgetSnapshot::Kind::breathe);
  EXPECT_EQ(configurations[1].families, std::vector<WidgetFamily>{WidgetFamily::systemSmall});
  EXPECT_EQ(configurations[1].displayName, "Breathe Now");
  EXPECT_EQ(configurations[1].description, "A breath, one click away.");
}

TEST(WidgetEntryViews, TheStatusWidgetStandsOnItsBackgroundAndItsButtonRunsTheMomentsBreath) {
  const FixedCalendarSource calendar = berlin();
  std::vector<OpenBreatheIntent> ran;
  // Each argument steers a check below: the extra large family gives the large size, full colour
  // in the dark scheme gives the dusk look, and the callback records the intents the button runs.
  StatusWidgetView view(entry(WidgetContent::State::now, {"reset", 3}), WidgetFamily::systemExtraLarge,
                        WidgetRenderingMode::fullColor, ColorScheme::dark, calendar,
                        [&](const OpenBreatheIntent& intent) { ran.push_back(intent); });
  EXPECT_EQ(view.size(), WidgetSize::large);
  EXPECT_EQ(view.look(), WidgetLook::dusk);
  // Expected content is built from a second entry made with the same arguments, which works
  // because entry() depends on nothing but its arguments.
  EXPECT_EQ(view.content(), WidgetContent(entry(WidgetContent::State::now, {"reset", 3}).moment, calendar.locale(),
                                          calendar.calendar()));
  const auto backgrounds = all<WidgetBackground>(view);
  ASSERT_EQ(backgrounds.size(), 1u);
  EXPECT_EQ(backgrounds[0]->look(), WidgetLook::dusk);
  // The one background must cover the whole view, with no margin left around it.
  EXPECT_EQ(backgrounds[0]->geometry(), view.rect());

  const auto buttons = all<QAbstractButton>(view);
  // Checked with ASSERT because the button is indexed next. Exactly one also means that the click
  // below cannot hit some other control.
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_FALSE(design::accessibleElement(buttons[0])->label.isEmpty());
  // click() runs the connected handlers before it returns, so the intent can be checked on the
  // next line without an event loop.
  buttons[0]->click();
  // The breath is the one given to the entry, ("reset", 3), not the helper's default of ("calm",
  // 1).
  EXPECT_EQ(ran, (std::vector<OpenBreatheIntent>{OpenBreatheIntent{"reset", 3}}));
  EXPECT_EQ(view.url(), view.content().link.url("vossa"));

  // Vibrant rendering gives the mono look. The intent callback can stay empty because nothing here
  // clicks the button.
  StatusWidgetView tinted(entry(WidgetContent::State::focus), WidgetFamily::accessoryRectangular,
                          WidgetRenderingMode::vibrant, ColorScheme::light, calendar, {});
  EXPECT_EQ(tinted.size(), WidgetSize::small);
  EXPECT_EQ(tinted.look(), WidgetLook::mono);
}

TEST(WidgetEntryViews, TheBreatheWidgetOpensTheDefaultBreathAndALinkThatDoesNotFormOpensNothing) {
  // Accented rendering gives the clear look even though the scheme is dark; in full colour a dark
  // scheme gives dusk.
  BreatheWidgetView view(entry(WidgetContent::State::breathe, {"ground", 5}), WidgetRenderingMode::accented,
                         ColorScheme::dark);
  EXPECT_EQ(view.look(), WidgetLook::clear);
  EXPECT_EQ(view.content(), WidgetContent::breathe({"ground", 5}));
  EXPECT_EQ(view.url(), "vossa://breathe?style=ground&minutes=5");

  // A space is not allowed in a URL scheme, so no link can be formed. The view was built before
  // this change, which shows that url() reads the scheme on each call.
  testsupport::ScopedInfo info(R"({"VossaURLScheme": "vos sa"})");
  LogCapture log;
  EXPECT_EQ(view.url(), std::nullopt);
  // One failed link leaves one line in the log, besides the empty result.
  EXPECT_EQ(log.messages().size(), 1u);
}

TEST(WidgetEntryViews, Pictures) {
  using State = WidgetContent::State;
  const FixedCalendarSource calendar = berlin();
  std::vector<QImage> pages;
  for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
    constexpr int gap = 12, ratio = 2;
    // The widths are those of the small, medium and large status widgets and the small breathe
    // widget, with a gap before, between and after: 1068 + 5 * 12 = 1128 by 382 + 24 = 406. Times
    // the ratio of 2, the page has 2256 by 812 pixels.
    QImage page(QSize(170 + 364 + 364 + 170 + 5 * gap, 382 + 2 * gap) * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is made, so positions below are in logical units and need no
    // doubling.
    page.setDevicePixelRatio(ratio);
    page.fill(scheme == ColorScheme::dark ? QColor(40, 44, 52) : QColor(220, 222, 226));
    QPainter painter(&page);
    int x = gap;
    const std::pair<WidgetFamily, State> shown[] = {
        {WidgetFamily::systemSmall, State::focus}, {WidgetFamily::systemMedium, State::next},
        {WidgetFamily::systemLarge, State::now}};
    for (const auto& [family, state] : shown) {
      StatusWidgetView view(entry(state), family, WidgetRenderingMode::fullColor, scheme, calendar, {});
      // Lets show() lay out and polish the view as a shown widget without a window appearing on
      // the screen.
      view.setAttribute(Qt::WA_DontShowOnScreen);
      view.show();
      // Handles the pending show and layout events first; a picture taken earlier could miss their
      // effect.
      QApplication::processEvents();
      EXPECT_EQ(view.size(), widgetSize(family));
      painter.drawImage(QPointF(x, gap), design::testing_support::picture(view, ratio));
      // Moves on by the view's own width, so x stands at 946 for the breathe widget: 898 for the
      // three status views and 4 gaps of 12.
      x += view.width() + gap;
    }
    BreatheWidgetView breathe(entry(State::breathe, {"calm", 3}), WidgetRenderingMode::fullColor, scheme);
    breathe.setAttribute(Qt::WA_DontShowOnScreen);
    breathe.show();
    QApplication::processEvents();
    painter.drawImage(QPointF(x, gap), design::testing_support::picture(breathe, ratio));
    // Ended before the page is copied into the list, since copies of a QImage share its data and
    // nothing should still be drawing on it.
    painter.end();
    pages.push_back(page);
  }
  EXPECT_TRUE(design::testing_support::saveReview(pages, "widget-entry-views.png"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::widgets
