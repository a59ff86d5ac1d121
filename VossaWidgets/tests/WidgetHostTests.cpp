// The widget host's windows offscreen, on virtual time: where a first start places them and where
// stored places are clamped, the looks a window without a compositing manager offers, what a key
// or a click does on each kind, and the timeline's redraws and reloads.

#include <VossaWidgets/WidgetHost.h>

#include <VossaWidgetsUI/WidgetFixtures.h>

#include <SharedState/WidgetSnapshot.h>

#include <Foundation/CalendarSource.h>
#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <Foundation/Logger.h>
#include <Foundation/ManualExecutor.h>
#include <support/Calendars.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vossa::widgets {
namespace {
namespace VOSSA_FILE {

// The only work area the host is told about. All the positions expected below are worked out from
// its 1600 by 900.
const QRect area(0, 0, 1600, 900);

// Runs a WidgetHost on files in a temporary folder, with virtual time and callbacks that record
// what it asks for. Call place() and publish() before make() for files the host should find at its
// start. The host is declared last so that it is destroyed first, while the executor, calendar and
// lists its callbacks use still exist. Those callbacks capture this, so a Host must not be moved.
struct Host {
  testsupport::TempFolder folder;
  ManualExecutor executor;
  Date start = testsupport::isoDate("2026-01-05T09:30:00Z");
  std::shared_ptr<const CalendarSource> calendar =
      std::make_shared<FixedCalendarSource>(testsupport::zonedCalendar("UTC"), Locale("en_GB"));
  std::vector<std::string> opened;
  std::vector<shared::ControlIntent> performed;
  std::unique_ptr<WidgetHost> host;

  std::string placements() const { return folder / "widget-host.json"; }
  void place(const std::string& text) { ASSERT_FALSE(writeFileAtomically(placements(), text)); }
  // Dates are written as ISO 8601 text. Publishing again replaces the file, but a running host
  // shows it only after its next reload.
  void publish(const shared::WidgetSnapshot& snapshot) {
    ASSERT_FALSE(writeFileAtomically(folder / "widgets.json", *json::encode(snapshot, json::DateStrategy::iso8601)));
  }
  WidgetHost& make(bool compositing) {
    WidgetHostOptions options;
    options.placementsPath = placements();
    options.snapshotPath = folder / "widgets.json";
    // Given by the test instead of asked of the window system, so both cases can run on any
    // machine.
    options.compositing = compositing;
    options.workAreas = [] { return std::vector<QRect>{area}; };
    // The host's clock is tied to the executor, so advance() moves the time it reads together with
    // the timers it has set.
    options.now = [this] { return start + executor.now(); };
    host = std::make_unique<WidgetHost>(
        executor, calendar,
        [this](const shared::ControlIntent& intent, std::function<void()> done) {
          // Records the intent and reports it done at once, without carrying it out. The snapshot
          // therefore stays as it was, and a toggle that was off is still off for the next press.
          performed.push_back(intent);
          done();
        },
        [this](const std::string& url) {
          opened.push_back(url);
          return true;
        },
        options);
    host->start();
    // Runs what is already due without moving the time, so the delays in the tests still count
    // from the start date.
    executor.advance(0);  // the controls' values
    return *host;
  }
  HostWindow& window(HostedKind kind) {
    auto& all = host->windows();
    auto found = std::find_if(all.begin(), all.end(), [&](const auto& w) { return w->placement().kind == kind; });
    EXPECT_NE(found, all.end());
    return **found;
  }
};

// The look actions of a window's menu: title, enabled, checked.
std::vector<std::tuple<std::string, bool, bool>> looks(HostWindow& window) {
  // The menu is made new for each call and destroyed with this pointer, so titles and flags are
  // copied out instead of returning the actions.
  std::unique_ptr<QMenu> menu(window.makeMenu());
  std::vector<std::tuple<std::string, bool, bool>> out;
  for (QAction* action : menu->actions())
    if (action->menu() && action->text() == "Look")
      for (QAction* look : action->menu()->actions())
        out.emplace_back(look->text().toStdString(), look->isEnabled(), look->isChecked());
  return out;
}

// sendEvent delivers straight to the widget before it returns, so the window needs neither focus
// nor activation, and the event can live on the stack.
void press(QWidget& window, Qt::Key key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &event);
}

}  // namespace VOSSA_FILE

using VOSSA_FILE::Host;

TEST(WidgetHost, AFirstStartPlacesTopRightAndStoredPlacesAreClampedIntoTheWorkArea) {
  Host first;
  first.make(false);
  const auto& status = first.window(HostedKind::status);
  const auto& controls = first.window(HostedKind::controls);
  // With no placements file, the status widget starts at medium size.
  EXPECT_EQ(status.size(), QSize(364, 170));
  // A margin of 16 from the top and right edges: x is 1600 - 16 - 364 = 1220, the number looked
  // for in the written file below.
  EXPECT_EQ(status.pos(), QPoint(1600 - 16 - 364, 16));
  EXPECT_EQ(controls.pos().x() + controls.width(), 1600 - 16);
  // One margin, the status widget's height and another margin: y is 202.
  EXPECT_EQ(controls.pos().y(), 16 + 170 + 16);  // under the status widget
  // The places given are written back.
  EXPECT_NE(readFile(first.placements())->find("\"x\": 1220"), std::string::npos);

  Host stored;
  // The first place lies outside the area to the right and above. The second fits, since 40 + 364
  // and 60 + 382 stay within 1600 and 900.
  stored.place(R"({"placements": [{"kind": "breathe", "size": "small", "x": 5000, "y": -300},
                                  {"kind": "status", "size": "large", "x": 40, "y": 60}]})");
  stored.make(false);
  // Clamping moves the window just far enough to fit, with no margin: x goes from 5000 to 1430 and
  // y from -300 to 0.
  EXPECT_EQ(stored.window(HostedKind::breathe).pos(), QPoint(1600 - 170, 0));
  EXPECT_EQ(stored.window(HostedKind::status).pos(), QPoint(40, 60));
  EXPECT_EQ(stored.window(HostedKind::status).size(), QSize(364, 382));
}

TEST(WidgetHost, TintedLooksNeedACompositingManager) {
  for (const bool compositing : {false, true}) {
    Host h;
    // The stored look is one of the tinted ones, so the run without a compositing manager has
    // something to fall back from.
    h.place(R"({"placements": [{"kind": "status", "size": "small", "look": "mono"}]})");
    h.make(compositing);
    HostWindow& window = h.window(HostedKind::status);
    EXPECT_EQ(window.placement().look, HostLook::mono);  // kept as stored
    EXPECT_EQ(window.effectiveLook(), compositing ? HostLook::mono : HostLook::automatic);
    // Without a compositing manager the tinted looks stay listed but disabled, and the tick is on
    // Automatic: it follows the look in effect, not the stored one.
    const std::vector<std::tuple<std::string, bool, bool>> expected =
        compositing ? std::vector<std::tuple<std::string, bool, bool>>{{"Automatic", true, false},
                                                                       {"Mono", true, true},
                                                                       {"Clear", true, false}}
                    : std::vector<std::tuple<std::string, bool, bool>>{{"Automatic", true, true},
                                                                       {"Mono", false, false},
                                                                       {"Clear", false, false}};
    EXPECT_EQ(VOSSA_FILE::looks(window), expected) << compositing;
  }
}

TEST(WidgetHost, KeysAndClicksDoWhatEachWidgetShows) {
  Host h;
  // Both files must be in place before make(), which starts the host.
  h.publish(WidgetFixtures::snapshot(h.calendar->calendar()));
  h.place(R"({"placements": [{"kind": "status", "size": "medium"}, {"kind": "breathe", "size": "small"},
                             {"kind": "controls", "size": "medium"}]})");
  h.make(false);
  VOSSA_FILE::press(h.window(HostedKind::status), Qt::Key_Return);
  VOSSA_FILE::press(h.window(HostedKind::breathe), Qt::Key_Space);
  ASSERT_EQ(h.opened.size(), 2u);
  EXPECT_EQ(h.opened[0], "vossa://today");
  // Only the beginning is compared, because the rest depends on the breath in the fixture's
  // snapshot.
  EXPECT_TRUE(h.opened[1].starts_with("vossa://breathe")) << h.opened[1];

  HostWindow& controls = h.window(HostedKind::controls);
  // Three quarters across falls on the focus toggle, in the right half, and one quarter on the
  // breathe button. Tapping the right one first shows that the position, not the order, picks the
  // control.
  controls.tap(QPoint(controls.width() * 3 / 4, controls.height() / 2));
  controls.tap(QPoint(controls.width() / 4, controls.height() / 2));
  ASSERT_EQ(h.performed.size(), 2u);
  // The toggle is off, so a tap asks for the opposite state, true.
  EXPECT_EQ(h.performed[0], shared::ControlIntent(shared::FocusNowControlIntent{true}));
  EXPECT_EQ(h.performed[1], shared::ControlIntent(shared::OpenBreatheIntent{}));
  // By keys: Enter on the first control, Right moves to the focus toggle (and wraps back).
  VOSSA_FILE::press(controls, Qt::Key_Return);
  VOSSA_FILE::press(controls, Qt::Key_Right);
  VOSSA_FILE::press(controls, Qt::Key_Space);
  // The toggle is the second of two controls, so Right goes back to the first and Enter acts on
  // breathe again.
  VOSSA_FILE::press(controls, Qt::Key_Right);
  VOSSA_FILE::press(controls, Qt::Key_Enter);
  ASSERT_EQ(h.performed.size(), 5u);
  EXPECT_EQ(h.performed[2], shared::ControlIntent(shared::OpenBreatheIntent{}));
  // True once more: the earlier tap was only recorded, so the toggle still shows off.
  EXPECT_EQ(h.performed[3], shared::ControlIntent(shared::FocusNowControlIntent{true}));
  EXPECT_EQ(h.performed[4], shared::ControlIntent(shared::OpenBreatheIntent{}));
  // Controls act through intents alone; the two links are still those of the status and breathe
  // widgets.
  EXPECT_EQ(h.opened.size(), 2u);

  // The control the keys act on is ringed while the window has the focus.
  auto ringed = [&] {
    // Collects one flag for each ring found by its object name. An empty list means that no ring
    // exists, which is different from a hidden one.
    std::vector<bool> out;
    for (QWidget* child : controls.findChildren<QWidget*>("vossaFocusRing")) out.push_back(child->isVisible());
    return out;
  };
  controls.show();
  // Keyboard focus takes effect only in an active window, so the window is shown and activated
  // before it is given the focus.
  QApplication::setActiveWindow(&controls);
  controls.setFocus();
  EXPECT_EQ(ringed(), std::vector<bool>{true});
  controls.clearFocus();
  // A widget released with deleteLater() is still found as a child until its deferred delete is
  // handled, and no event loop runs here to do that.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ringed(), std::vector<bool>{});
}

TEST(WidgetHost, WidgetsRedrawAtTheirEntriesAndAskAgainAtTheReloadDate) {
  Host h;
  h.place(R"({"placements": [{"kind": "status", "size": "small"}]})");
  // Capturing starts before the host does, so the first request for a timeline is counted too.
  LogCapture log;
  h.make(false);
  // Counts over the whole log so far, so the number only grows and each step below expects the
  // running total.
  auto asked = [&] {
    const auto messages = log.messages();
    return std::count_if(messages.begin(), messages.end(), [](const auto& m) { return m.starts_with("timeline status"); });
  };
  ASSERT_EQ(asked(), 1);
  // Without a snapshot: one entry, asked again an hour later.
  EXPECT_EQ(h.window(HostedKind::status).timeline().entries.size(), 1u);
  // One second short of the hour nothing may be asked; the next two seconds pass 3600 and bring
  // exactly one more request.
  h.executor.advance(3599);
  EXPECT_EQ(asked(), 1);
  h.executor.advance(2);
  EXPECT_EQ(asked(), 2);

  // The application's reload reads the new snapshot at once; its entries are shown as they come.
  h.publish(WidgetFixtures::snapshot(h.calendar->calendar()));
  // The count rises without the executor being advanced, so the reload does not wait for the hour
  // that is still running.
  h.host->reloadAllTimelines();
  EXPECT_EQ(asked(), 3);
  // Taken after the reload, so it is the timeline made from the newly published snapshot.
  const VossaTimeline& timeline = h.window(HostedKind::status).timeline();
  EXPECT_TRUE(timeline.fromSnapshot);
  const auto messages = log.messages();
  EXPECT_NE(messages.back().find("from the snapshot"), std::string::npos) << messages.back();
  h.host->reloadAllControls();  // no controls here: nothing asks
  EXPECT_EQ(asked(), 3);
}

}  // namespace
}  // namespace vossa::widgets
