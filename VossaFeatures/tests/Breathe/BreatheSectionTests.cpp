// The main window's Breathe section: its layout over window widths and text sizes, what its
// controls store (and never store), what Begin asks for, the recent breaths' rows (when, what,
// where from, the reach before a pause breath, bad input), the page following the model, and
// offscreen pictures in both appearances (review/breathe-section-*.png).
#include <VossaFeatures/Breathe/BreatheSection.h>

#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/UnlockGrant.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Switch.h>

#include <support/BreathKit.h>
#include <support/Calendars.h>

#include <ComponentTesting.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QShortcut>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vossa::features::RecentBreaths {
// Rows in test messages: {when | what | source}.
inline void PrintTo(const Row& row, std::ostream* out) {
  *out << '{' << row.when << " | " << row.what << " | " << row.source << '}';
}
}  // namespace vossa::features::RecentBreaths

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
using appcore::CaptionsSetting;
using appcore::Router;
using domain::ActivityEvent;
using domain::BreathEntry;
using domain::BreathLength;
using domain::BreathStyle;
using domain::SessionKey;
using domain::UnlockTarget;
using Row = RecentBreaths::Row;

// Wednesday 12 March 2025, 12:00 in Berlin (11:00 UTC).
const Date now = testsupport::isoDate("2025-03-12T11:00:00Z");

// A Berlin wall time on 12 March 2025, or that many days before.
Date berlin(int hour, int minute, int daysBefore = 0) {
  return now + (hour - 12) * 3600.0 + minute * 60.0 - daysBefore * 86'400.0;
}

ActivityEvent breath(Date at, BreathEntry entry = BreathEntry::breathe,
                     SessionKey key = SessionKey{BreathStyle::calm, BreathLength::one}, double seconds = 60) {
  return ActivityEvent::breath(domain::BreathRecord(UUID(), key, entry, at, seconds, true, std::nullopt));
}

ActivityEvent reach(std::optional<std::string> app, Date at) {
  return ActivityEvent::reachedFor(app ? std::optional<UnlockTarget>(UnlockTarget::app(domain::AppID(*app))) : std::nullopt,
                                   at);
}

// A started model (Berlin, en_GB, Mailbox installed) with its clock at `now` and these events.
struct Model {
  explicit Model(std::vector<ActivityEvent> events = {},
                 const std::function<void(appcore::MacSettings&)>& settings = nullptr) {
    if (settings) k.settings(settings);
    k.start();
    setEvents(std::move(events));
    setWall(now);
  }
  void setEvents(std::vector<ActivityEvent> events) {
    appcore::AppModelTestAccess::assign(k.model->events, std::move(events));
  }
  void setWall(Date wall) { appcore::AppModelTestAccess::assign(k.model->now, domain::Moment{wall, k.model->now->trusted}); }
  appcore::AppModel& model() { return *k.model; }
  std::vector<Row> rows(int limit = RecentBreaths::cardLimit) { return RecentBreaths::rows(*k.model, limit); }

  breathtest::BreathKit k;
};

// The section in a window of a width, at a text size, with a router that records the windows asked for.
struct Section {
  Section(Model& m, double windowWidth = 1100, int steps = 0, bool dark = false) : window(ts::host(dark)) {
    router.openWindow = [this](const Router::Window& w) { opened.push_back(w); };
    design::setEnvironmentEntry(window.get(), mainWindowMetrics, MainWindowMetrics{{windowWidth, 800}});
    design::setVossaBiggerText(window.get(), design::BiggerText(steps));
    auto* ground = new design::VossaBackground(design::Palette::bg, window.get());
    view = new BreatheSectionView(m.model(), router, ground);
    auto* layers = new QVBoxLayout(window.get());
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    window->resize(static_cast<int>(windowWidth) - 220, 1400);
    window->show();
    m.k.kit.exec.runUntilIdle();
    QApplication::processEvents();
  }
  // The switch's value as a click would write it.
  static void flip(design::VossaSwitch& s, bool on) { s.value().isOn.set(on); }

  Router router;
  std::vector<Router::Window> opened;
  std::unique_ptr<QWidget> window;
  BreatheSectionView* view;
};

TEST(BreatheSectionLayout, WidthAndTextSizeDecidePaddingsOrbAndColumns) {
  const struct {
    double width;
    int steps;
    bool twoColumns;
    double side, top, bottom, orb, orbTop;
  } cases[] = {
      {1279, 0, false, 24, 4, 24, 120, 8},
      {1280, 0, true, 32, 8, 32, 200, 40},
      {1280, 1, true, 32, 8, 32, 200, 40},
      {1280, 2, false, 32, 8, 32, 200, 40},  // stacks, but keeps the wide sizes
      {std::numeric_limits<double>::quiet_NaN(), 0, false, 24, 4, 24, 120, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.steps << " steps");
    const BreatheSectionLayout l = BreatheSectionLayout::of(c.width, design::BiggerText(c.steps));
    EXPECT_EQ(l.twoColumns, c.twoColumns);
    EXPECT_EQ(l.side, c.side);
    EXPECT_EQ(l.top, c.top);
    EXPECT_EQ(l.bottom, c.bottom);
    EXPECT_EQ(l.orbSize, c.orb);
    EXPECT_EQ(l.orbTop, c.orbTop);
  }

  // Laid out: side by side with the options column exactly 380 wide, or stacked.
  Model m;
  Section wide(m, 1280);
  EXPECT_EQ(wide.view->optionsColumn()->width(), 380);
  EXPECT_GT(wide.view->optionsColumn()->x(), wide.view->beginColumn()->x() + wide.view->beginColumn()->width());
  EXPECT_EQ(wide.view->orb()->width(), 200);
  Section stacked(m, 1280, 2);
  EXPECT_GE(stacked.view->optionsColumn()->y(), stacked.view->beginColumn()->y() + stacked.view->beginColumn()->height());
  EXPECT_EQ(stacked.view->orb()->width(), 200);
  Section narrow(m, 1279);
  EXPECT_GE(narrow.view->optionsColumn()->y(), narrow.view->beginColumn()->y() + narrow.view->beginColumn()->height());
  EXPECT_EQ(narrow.view->orb()->width(), 120);

  // The window widening moves the columns side by side.
  design::setEnvironmentEntry(narrow.window.get(), mainWindowMetrics, MainWindowMetrics{{1400, 800}});
  m.k.kit.exec.runUntilIdle();
  QApplication::processEvents();
  EXPECT_TRUE(narrow.view->currentLayout().twoColumns);
  EXPECT_EQ(narrow.view->orb()->width(), 200);
}

TEST(BreatheSection, ControlsStoreTheirSettingsAndBeginAsksForTheStoredBreath) {
  Model m({}, [](appcore::MacSettings& s) {
    s.captions = CaptionsSetting::always;
    s.style = BreathStyle::reset;
  });
  Section section(m);
  BreatheSectionView& view = *section.view;
  const appcore::MacSettings& settings = *m.model().settings;

  // Captions "always" shows on; off and on again is "when no headphones", never "always".
  design::VossaSwitch& captions = *view.options()->captions();
  EXPECT_TRUE(captions.value().isOn.get());
  Section::flip(captions, false);
  EXPECT_EQ(settings.captions, CaptionsSetting::off);
  EXPECT_FALSE(captions.value().isOn.get());
  Section::flip(captions, true);
  EXPECT_EQ(settings.captions, CaptionsSetting::whenNoHeadphones);

  // The 3-minute tile stores three; a tile id that is no length changes nothing.
  view.tiles()->value().onSelect(3);
  EXPECT_EQ(settings.length, BreathLength::three);
  EXPECT_EQ(view.tiles()->value().selection, 3);
  const int writes = m.k.kit.store->saves("settings");
  view.tiles()->value().onSelect(2);
  EXPECT_EQ(settings.length, BreathLength::three);
  EXPECT_EQ(m.k.kit.store->saves("settings"), writes);

  // Begin asks for the breathe window on the stored style and length.
  view.begin()->click();
  ASSERT_EQ(section.opened.size(), 1u);
  EXPECT_EQ(section.opened[0], Router::Window::breathe(SessionKey{BreathStyle::reset, BreathLength::three}));
  // Return is the window's while the section shows, and a presented sheet's while one is.
  const auto returnTaken = [&] {
    int enabled = 0;
    for (QShortcut* shortcut : view.findChildren<QShortcut*>())
      if (shortcut->key() == QKeySequence(Qt::Key_Return) || shortcut->key() == QKeySequence(Qt::Key_Enter))
        enabled += shortcut->isEnabled() ? 1 : 0;
    return enabled;
  };
  EXPECT_EQ(returnTaken(), 2);  // Return and the keypad's Enter
  section.router.sheet.set(Router::Sheet::newBlock());
  EXPECT_EQ(returnTaken(), 0);
  section.router.sheet.set(std::nullopt);
  EXPECT_EQ(returnTaken(), 2);

  // The pop-ups and the break switch store at once; the title follows the style stored elsewhere.
  auto* voice = static_cast<VossaPopUp<std::optional<domain::Voice>>*>(view.options()->voice());
  voice->value().selection.set(domain::Voice::higher);
  EXPECT_EQ(settings.voice, domain::Voice::higher);
  auto* sound = static_cast<VossaPopUp<domain::Ambience>*>(view.options()->sound());
  sound->value().selection.set(domain::Ambience::ocean);
  EXPECT_EQ(settings.ambience, domain::Ambience::ocean);
  Section::flip(*view.breakSwitch(), true);
  EXPECT_TRUE(settings.breatheBreak);
  EXPECT_EQ(view.title()->text().toStdString(), "Reset");
  m.model().update([](appcore::MacSettings& s) { s.style = BreathStyle::ground; });
  EXPECT_EQ(view.title()->text().toStdString(), "Ground");
  EXPECT_EQ(view.detail()->text().toStdString(), copy::Copy::BreatheView::groundDetail());

  // Begin is named for assistive technologies, with its hint; so is every focusable control.
  EXPECT_EQ(view.begin()->objectName(), QStringLiteral("breatheSection.begin"));
  EXPECT_EQ(view.begin()->accessibleDescription(), QStringLiteral("Opens the breath in its own window."));
  int controls = 0;
  for (QWidget* widget : view.findChildren<QWidget*>()) {
    // The page's scroller is no control of its own.
    if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&view) || qobject_cast<QAbstractScrollArea*>(widget))
      continue;
    ++controls;
    EXPECT_FALSE(widget->objectName().isEmpty()) << widget->metaObject()->className();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
        << widget->objectName().toStdString();
  }
  EXPECT_GE(controls, 6);  // three tiles, Begin, two pop-ups, two switches
}

TEST(RecentBreaths, RowsNewestFirstWithWhenWhatAndSource) {
  const SessionKey resetThree{BreathStyle::reset, BreathLength::three};
  Model m({breath(berlin(9, 0, 3)),                                  // Sunday: dropped, a fifth
           breath(berlin(7, 40), BreathEntry::firstRun, resetThree),  // today
           breath(berlin(23, 10, 1), BreathEntry::widget),            // Tuesday
           breath(berlin(8, 0, 2), BreathEntry::arrive),              // Monday
           breath(berlin(8, 0, 10), BreathEntry::endEarly),           // the Sunday before: dropped
           breath(berlin(11, 59), BreathEntry::emergencyExit)});     // newest
  EXPECT_EQ(m.rows(), (std::vector<Row>{{"11:59", "1\u00A0min · Calm", "Emergency exit"},
                                        {"07:40", "3\u00A0min · Reset", "First run"},
                                        {"Yesterday", "1\u00A0min · Calm", "Widget"},
                                        {"Mon", "1\u00A0min · Calm", "Before a Focus"}}));
  EXPECT_EQ(m.rows(1).size(), 1u);
  EXPECT_TRUE(m.rows(0).empty());
  EXPECT_TRUE(m.rows(-3).empty());
  EXPECT_EQ(m.rows(100).size(), 6u);
  EXPECT_EQ(m.rows(100)[5], (Row{"Sun", "1\u00A0min · Calm", "Before ending early"}));

  // The card: four entries with a line between two, then after midnight today's read "Yesterday".
  Section section(m);
  RecentBreathsCard& card = *section.view->recent();
  EXPECT_EQ(card.entries().size(), 4u);
  EXPECT_EQ(card.separators().size(), 3u);
  EXPECT_FALSE(card.emptyLine()->isVisibleTo(&card));
  const std::optional<design::AccessibleElement> first = design::accessibleElement(card.entries()[0]);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->label.toStdString(), "11:59, 1\u00A0min · Calm, Emergency exit");
  m.setWall(berlin(0, 30) + 86'400);
  EXPECT_EQ(card.shownRows()[1].when, "Yesterday");
  // A breath recorded now comes first.
  m.model().recordBreath(domain::BreathRecord(UUID(), resetThree, BreathEntry::breathe, berlin(0, 20) + 86'400, 180,
                                              true, std::nullopt));
  EXPECT_EQ(card.shownRows()[0], (Row{"00:20", "3\u00A0min · Reset", "Breathe now"}));

  // None: the line saying where breaths show, and no entries or lines.
  Model none;
  EXPECT_TRUE(none.rows().empty());
  Section empty(none);
  EXPECT_TRUE(empty.view->recent()->emptyLine()->isVisibleTo(empty.view->recent()));
  EXPECT_EQ(empty.view->recent()->emptyLine()->text().toStdString(), "Your breaths show up here, wherever you start them.");
  EXPECT_TRUE(empty.view->recent()->entries().empty());
  EXPECT_TRUE(empty.view->recent()->separators().empty());
  // One: a single entry, no line.
  none.model().recordBreath(domain::BreathRecord(UUID(), resetThree, BreathEntry::widget, berlin(10, 0), 180, true, std::nullopt));
  EXPECT_EQ(empty.view->recent()->entries().size(), 1u);
  EXPECT_TRUE(empty.view->recent()->separators().empty());
  EXPECT_FALSE(empty.view->recent()->emptyLine()->isVisibleTo(empty.view->recent()));
}

TEST(RecentBreaths, APauseBreathNamesTheReachJustBeforeIt) {
  const Date start = berlin(10, 0);
  const std::optional<std::string> mailbox = "com.example.mailbox";
  const struct {
    const char* name;
    std::vector<ActivityEvent> events;
    std::string source;
  } cases[] = {
      {"60 s after a reach", {reach(mailbox, start - 60), breath(start, BreathEntry::pause)}, "From Mailbox"},
      {"119 s after", {reach(mailbox, start - 119), breath(start, BreathEntry::pause)}, "From Mailbox"},
      {"at the same moment", {breath(start, BreathEntry::pause), reach(mailbox, start)}, "From Mailbox"},
      {"120 s after", {reach(mailbox, start - 120), breath(start, BreathEntry::pause)}, "After a reach"},
      {"a reach after it began", {breath(start, BreathEntry::pause), reach(mailbox, start + 5)}, "After a reach"},
      {"a reach without a target", {reach(std::nullopt, start - 10), breath(start, BreathEntry::pause)}, "After a reach"},
      {"the newest fitting reach",
       {reach("com.example.news", start - 90), reach(mailbox, start - 30), reach(std::nullopt, start - 5),
        breath(start, BreathEntry::pause), reach("com.example.late", start + 1)},
       "From Mailbox"},
      {"a website", {reach(std::nullopt, start - 1), breath(start, BreathEntry::pause)}, "After a reach"},
      {"no reach at all", {breath(start, BreathEntry::pause)}, "After a reach"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Model m(c.events);
    const std::vector<Row> rows = m.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].source, c.source);
  }
  Model site({ActivityEvent::reachedFor(UnlockTarget::website("news.example.com"), start - 30),
              breath(start, BreathEntry::pause)});
  EXPECT_EQ(site.rows()[0].source, "From news.example.com");
}

TEST(RecentBreaths, BadInputGivesRowsWithinTheRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A Block since deleted, an app the model no longer knows, breaths of no or negative seconds,
  // and one whose start is no number: rows for all, the unplaceable one last and without a time.
  Model m({ActivityEvent::endedEarly("Deleted Block", berlin(9, 0)),
           reach("com.example.gone", berlin(9, 59)),
           breath(berlin(10, 0), BreathEntry::pause),
           breath(berlin(9, 0), BreathEntry::breathe, SessionKey{BreathStyle::ground, BreathLength::five}, nan),
           breath(Date(nan), BreathEntry::widget),
           breath(berlin(8, 0), BreathEntry::breathe, SessionKey{BreathStyle::calm, BreathLength::one}, -30)});
  const std::vector<Row> rows = m.rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (Row{"10:00", "1\u00A0min · Calm", "From com.example.gone"}));
  EXPECT_EQ(rows[1], (Row{"09:00", "5\u00A0min · Ground", "Breathe now"}));
  EXPECT_EQ(rows[2], (Row{"08:00", "1\u00A0min · Calm", "Breathe now"}));
  EXPECT_EQ(rows[3], (Row{"", "1\u00A0min · Calm", "Widget"}));
  // A clock that cannot be placed: every breath reads by the rules left (no "today", no "yesterday").
  m.setWall(Date(nan));
  EXPECT_EQ(m.rows().size(), 4u);

  // A stored captions value the program does not know reads as the setting's default: on.
  breathtest::BreathKit k;
  k.kit.store->plant("settings", R"({"captions":"sometimes"})");
  k.start();
  EXPECT_EQ(k.model->settings->captions, CaptionsSetting::whenNoHeadphones);
  Model shown;
  appcore::AppModelTestAccess::assign(shown.model().settings, *k.model->settings);
  Section section(shown);
  EXPECT_TRUE(section.view->options()->captions()->value().isOn.get());
}

TEST(BreatheSection, TheMainWindowShowsItForTheBreatheSection) {
  Model m;
  Router router;
  MainWindowState state;
  router.section.set(Router::Section::breathe);
  SectionContent content(m.model(), router, state);
  EXPECT_NE(dynamic_cast<BreatheSectionView*>(content.view()), nullptr);
}

TEST(BreatheSectionPictures, NarrowAndWideInBothAppearances) {
  const SessionKey resetThree{BreathStyle::reset, BreathLength::three};
  Model m({reach("com.example.mailbox", berlin(11, 0)), breath(berlin(11, 1), BreathEntry::pause),
           breath(berlin(7, 40), BreathEntry::breathe, resetThree), breath(berlin(23, 10, 1), BreathEntry::widget),
           breath(berlin(8, 0, 2), BreathEntry::firstRun)},
          [](appcore::MacSettings& s) { s.length = BreathLength::three; });
  Model none;
  const struct {
    const char* file;
    Model* model;
    double width;
    int steps;
  } pages[] = {
      {"breathe-section-narrow.png", &m, 1100, 0},
      {"breathe-section-wide.png", &m, 1400, 0},
      {"breathe-section-wide-bigger.png", &none, 1400, 2},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.file);
    std::vector<QImage> pictures;
    for (const bool dark : {false, true}) {
      Section section(*page.model, page.width, page.steps, dark);
      QWidget* content = section.view->findChild<ContentScroll*>()->content();
      section.window->resize(section.window->width(), content->heightForWidth(section.window->width()) + 20);
      QApplication::processEvents();
      // Nothing is cut: every card is as tall as its width asks.
      for (QWidget* card : {static_cast<QWidget*>(section.view->options()), section.view->breakCard(),
                            static_cast<QWidget*>(section.view->recent())})
        EXPECT_GE(card->height(), card->heightForWidth(card->width()) - 1);
      pictures.push_back(ts::picture(*section.window, 2));
    }
    EXPECT_TRUE(ts::saveReview(pictures, QString::fromLatin1(page.file)));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
