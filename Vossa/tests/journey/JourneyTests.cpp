// A new user's first day with the real programs, end to end: a fresh account on a private X server
// with openbox and trayer's tray, a private session bus and a session's own folders; Vossa started
// directly, the keep-alive agent beside it, vossa-testapp as the apps "slack" and "spotify", and
// Chromium with the extension. Everything the user does goes to the X server as keys and clicks
// (xdotool), the clicks on controls found by the names a screen reader reads (the program's
// accessibility tree over AT-SPI); what the test reads back comes from the screen, the windows,
// that tree, the store, the keep-alive record and what vossa-intent prints. Breaths run at their real length (the shortest each step
// offers). The day is split over two processes that run side by side: the apps' side and the
// browser's side each start from a fresh account and make their Blocks as the user would.
//
// Every step saves a picture under review/journey/ and logs how long it took; a step that fails
// names itself, saves the screen as it stood and carries what Vossa wrote to its log. With
// VOSSA_JOURNEY_DOCS set to a folder, the pictures the README shows are written there too.

#include "Accessibility.h"
#include "DemoFixture.h"
#include "RealSession.h"

#include <support/Chromium.h>

#include <VossaAppCore/AppModelState.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Palette.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::Process;
using apptest::Session;
using apptest::XTree;
using e2e::Clock;
using e2e::secondsSince;
using e2e::within;
namespace Copy = vossa::copy::Copy;
using vossa::domain::ActivityEvent;

const std::string bundleMacOS = std::filesystem::path(VOSSA_APP_PROGRAM).parent_path().string();

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The breaths, stay-offs and unlocks in a list of activity events.
template <typename Kind>
std::vector<const Kind*> eventsOf(const std::vector<ActivityEvent>& events) {
  std::vector<const Kind*> out;
  for (const auto& e : events)
    if (const auto* kind = e.as<Kind>()) out.push_back(kind);
  return out;
}

// One fresh account's day: the session, the tray, Vossa and its agent, and the user's hands.
class Day {
 public:
  explicit Day(std::string name) : name_(std::move(name)) {
    std::filesystem::create_directories(session.root / "home");
    e2e::installDesktopEntry(session, "slack", "Slack");
    e2e::installDesktopEntry(session, "spotify", "Spotify");
    env = demotest::onDisplay(session, {"VOSSA_LOG_DEBUG=1"});
    trayer = std::make_unique<Process>(
        session.root,
        std::vector<std::string>{"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                 "--height", "24"},
        env);
    tray = within(30, [&] { return x.selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE; });
    // The session's accessibility on, as a desktop's setting turns it on, so that the user's hands
    // find the controls by the names a screen reader reads.
    accessible = e2e::enableAccessibility(session.runtime);
  }
  ~Day() {
    // The agent first, so that it brings nothing back; then whichever Vossa runs.
    if (agent) agent->terminate();
    if (vossa) vossa->terminate();
    if (relaunched > 0) ::kill(relaunched, SIGKILL);
  }

  // ---- Pictures, times and steps

  // The whole screen as `name`.png under review/journey/.
  void picture(const std::string& name) {
    const std::string folder = "review/journey/" + name_;
    QDir().mkpath(QString::fromStdString(folder));
    const QPixmap shot = QApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(QString::fromStdString(folder + "/" + name + ".png"))) << name;
  }
  // One of the README's pictures: the screen as `picture` saves it, and what `window` shows (or the
  // part `area` of it) as journey-`name`.png beside it and, when VOSSA_JOURNEY_DOCS names a folder,
  // there. Only the window, so that nothing else on the screen (another side's window, an address
  // with a port in it) changes the picture from one run to the next.
  void docsPicture(const std::string& name, xcb_window_t window, std::optional<QRect> area = std::nullopt) {
    picture(name);
    QImage shot = QApplication::primaryScreen()->grabWindow(window).toImage();
    if (area) shot = shot.copy(*area);
    EXPECT_TRUE(shot.save(QString::fromStdString("review/journey/" + name_ + "/journey-" + name + ".png"))) << name;
    if (const char* docs = std::getenv("VOSSA_JOURNEY_DOCS"); docs && *docs) {
      EXPECT_TRUE(shot.save(QString::fromStdString(std::string(docs) + "/journey-" + name + ".png"))) << name;
    }
  }
  // The README's pictures that both sides take come from the apps' side.
  bool takesSharedPictures() const { return name_ == "apps"; }
  // A figure for the benchmark, in the log: "[ journey ] figure NAME SECONDS"; also appended to
  // review/journey/figures.log as "SIDE NAME SECONDS", one line per figure of every run, since a
  // passing test's output is not kept.
  void figure(const std::string& what, double seconds) {
    std::printf("[ journey ] figure %s %.3f\n", what.c_str(), seconds);
    std::fflush(stdout);
    QDir().mkpath(QStringLiteral("review/journey"));
    std::ofstream(std::string("review/journey/figures.log"), std::ios::app)
        << name_ << ' ' << what << ' ' << seconds << '\n';
  }
  std::string log() const {
    std::string out;
    if (vossa) out += "Vossa " + std::to_string(vossa->pid()) + " wrote:\n" + vossa->standardError();
    if (agent) out += "\nthe agent (and a Vossa it started) wrote:\n" + agent->standardError();
    if (vossa) out += "\nwhat Vossa shows, by name:\n" + e2e::dump(current());
    return out;
  }

  // ---- The programs

  void launch() {
    launched = Clock::now();
    vossa = std::make_unique<Process>(session.root, std::vector<std::string>{VOSSA_APP_PROGRAM}, env);
    // The agent ends before Vossa on every way out of the test, so that it brings nothing back.
    agent = std::make_unique<Process>(session.root, std::vector<std::string>{bundleMacOS + "/VossaKeepAlive"}, env);
  }
  // The Vossa that runs now: the one started, or the one the agent started after it.
  pid_t current() const { return relaunched > 0 ? relaunched : vossa->pid(); }

  // ---- The user's hands: xdotool on the display

  std::vector<std::string> xdotool(std::vector<std::string> arguments) {
    return demotest::xdotoolLines(session, env, std::move(arguments));
  }
  bool key(const std::string& keys) { return demotest::xdotool(session, env, {"key", keys}); }
  bool type(const std::string& text) { return demotest::xdotool(session, env, {"type", "--delay", "40", text}); }
  bool activate(const std::string& window) { return demotest::activate(session, env, window); }

  // A control of Vossa's that shows, found by what a screen reader reads for it (once it shows).
  std::optional<e2e::Element> seek(const std::function<bool(const e2e::Element&)>& matches) {
    return e2e::findIfWithin(60, current(), matches);
  }
  std::optional<e2e::Element> seek(const std::string& name, const std::string& role) {
    return seek([&](const e2e::Element& e) { return e.name == name && e.role == role; });
  }
  // One whose name starts with `start` (a row or card reads its name, then what it holds).
  std::optional<e2e::Element> seekStarting(const std::string& start, const std::string& role) {
    return seek([&](const e2e::Element& e) { return e.name.starts_with(start) && e.role == role; });
  }
  // A click (or two) at the middle of a control, through XTEST as a person's mouse.
  bool click(const std::optional<e2e::Element>& control, int clicks = 1) {
    if (!control) return false;
    const auto [px, py] = control->centre();
    if (!demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(px), std::to_string(py)})) return false;
    pause(200);
    const bool clicked =
        demotest::xdotool(session, env, {"click", "--repeat", std::to_string(clicks), "--delay", "80", "1"});
    pause(300);
    return clicked;
  }
  // The mouse wheel turned down over a control, as a person scrolls a sheet to what lies below.
  bool scrollDownOver(const std::optional<e2e::Element>& control) {
    if (!control) return false;
    const auto [px, py] = control->centre();
    return demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(px), std::to_string(py)}) &&
           demotest::xdotool(session, env, {"click", "--repeat", "10", "--delay", "50", "5"}) && (pause(500), true);
  }
  std::pair<int, int> size(const std::string& window) { return demotest::windowSize(session, env, window); }
  std::vector<std::string> windows() {
    return xdotool({"search", "--onlyvisible", "--pid", std::to_string(current())});
  }
  std::vector<std::string> titled(const std::string& title) {
    return xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(current()), "--name", "^" + title + "$"});
  }
  // The one window of Vossa's that shows now and did not in `before`, once it came; "" otherwise.
  // Tooltips, which come and go with the pointer, are no such window.
  std::string newWindow(const std::vector<std::string>& before) {
    std::string found;
    within(30, [&] {
      for (const std::string& w : windows())
        if (std::find(before.begin(), before.end(), w) == before.end() &&
            !x.has(static_cast<xcb_window_t>(std::stoul(w)), "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_TOOLTIP"))
          found = w;
      return !found.empty();
    });
    return found;
  }
  bool gone(const std::string& window) {
    return within(30, [&] {
      const auto now = windows();
      return std::find(now.begin(), now.end(), window) == now.end();
    });
  }

  // What vossa-intent prints for these arguments; "" when it fails.
  std::string intent(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VOSSA_INTENT_CLIENT);
    Process run(session.root, arguments, env);
    return run.wait() == 0 ? run.standardOutput() : std::string();
  }

  // The activity log once `done` holds for it (or after `seconds`).
  std::vector<ActivityEvent> events(const std::function<bool(const std::vector<ActivityEvent>&)>& done,
                                    int seconds = 30) {
    return e2e::storedEventsOnce(session, done, seconds);
  }

  XTree x;
  Session session;
  std::vector<std::string> env;
  std::unique_ptr<Process> trayer, vossa, agent;
  bool tray = false, accessible = false;
  pid_t relaunched = 0;
  Clock::time_point launched;
  std::string main;  // the main window, once open

 private:
  std::string name_;
};

// One step of the day: its name in every failure's message, its time in the log, and on a failure
// the screen as it stood and Vossa's log.
class Step {
 public:
  Step(Day& day, std::string name) : day_(day), name_(std::move(name)), trace_(__FILE__, __LINE__, name_) {
    std::printf("[ journey ] %s\n", name_.c_str());
    std::fflush(stdout);
  }
  ~Step() {
    std::printf("[ journey ] %s took %.1f s\n", name_.c_str(), secondsSince(start_));
    std::fflush(stdout);
    if (::testing::Test::HasFailure() && !reported_) {
      reported_ = true;
      std::string file = name_;
      std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '-');
      day_.picture("failed-" + file);
      ADD_FAILURE() << "the journey failed in " << name_ << "; the screen is in review/journey/, and\n" << day_.log();
    }
  }

 private:
  Day& day_;
  std::string name_;
  ::testing::ScopedTrace trace_;
  Clock::time_point start_ = Clock::now();
  static inline bool reported_ = false;
};

// The first Block the first run makes: its template's name.
const std::string firstBlock = Copy::Blocks::deepWork();

// The stored mode of the Block named `name`; none while the store has no such Block.
std::optional<vossa::domain::Mode> modeOf(Day& day, const std::string& name) {
  auto store = e2e::openStore(day.session);
  if (!store) return std::nullopt;
  for (const auto& block : store->loadBlocks())
    if (block.name == name) return block.mode;
  return std::nullopt;
}

// The stored websites of the list named `name`.
std::vector<std::string> websitesOf(Day& day, const std::string& name) {
  if (auto store = e2e::openStore(day.session))
    for (const auto& list : store->loadLists())
      if (list.name == name) return list.websites;
  return {};
}

// ---- Step 1: the first run and the first Block -----------------------------------------------

// The popover, from a click on the status item in the tray.
void openPopover(Day& day, std::string& popover) {
  const xcb_window_t icon = day.x.embedded(day.trayer->pid(), day.current());
  ASSERT_NE(icon, static_cast<xcb_window_t>(XCB_WINDOW_NONE)) << "no status item in the tray";
  const auto where = day.x.geometry(icon);
  const auto before = day.windows();
  day.xdotool({"mousemove", "--sync", std::to_string(where.x + where.width / 2), std::to_string(where.y + where.height / 2)});
  pause(200);
  day.xdotool({"click", "1"});
  popover = day.newWindow(before);
  ASSERT_FALSE(popover.empty()) << "no popover after a click on the status item";
}

// The main window from the tray: a click on the status item, then one on the popover's Open Vossa.
void openMainWindowFromTheTray(Day& day) {
  std::string popover;
  ASSERT_NO_FATAL_FAILURE(openPopover(day, popover));
  const auto openVossa = day.seek(Copy::Popover::openVossa(), "push button");
  ASSERT_TRUE(openVossa) << "no Open Vossa in the popover";
  const auto asked = Clock::now();
  ASSERT_TRUE(day.click(openVossa));
  std::string main;
  ASSERT_TRUE(within(60, [&] {
    for (const std::string& w : day.windows())
      if (w != popover && day.size(w).first >= 900) main = w;
    return !main.empty();
  })) << "no main window after a click on the popover's Open Vossa";
  day.figure("main-window-shown", secondsSince(asked));
  day.main = main;
  ASSERT_TRUE(day.activate(main));
  pause(500);
}

// The day toggle of the weekday `day` (1 Monday, 7 Sunday), as the Block sheet names it.
std::string weekday(int day) { return QLocale().dayName(day).toStdString(); }

// The website field of the list sheet, scrolled into view: it stands below the list's apps, and
// the wheel turned over the sheet's scroll bar (the nearest to the field's right) brings it up.
std::optional<e2e::Element> websiteField(Day& day) {
  const auto field = day.seek(Copy::Lists::addWebsiteLabel(), "text");
  if (!field) return field;
  std::optional<e2e::Element> bar;
  for (const e2e::Element& e : e2e::elements(day.current()))
    if (e.role == "scroll bar" && e.extents.x > field->extents.x && (!bar || e.extents.x < bar->extents.x)) bar = e;
  if (bar) day.scrollDownOver(bar);
  return day.seek(Copy::Lists::addWebsiteLabel(), "text");
}

// A website added in the list sheet: its field, the address, Return.
void addWebsite(Day& day, const std::string& website) {
  ASSERT_TRUE(day.click(websiteField(day))) << "no website field in the list sheet";
  ASSERT_TRUE(day.type(website));
  ASSERT_TRUE(day.key("Return"));
  ASSERT_TRUE(day.seekStarting(website + ",", "label")) << "the list does not show " << website;
}

// A new list made in the list sheet that `open` brings up: its name, one app chosen by name and one
// website, made with Make List.
void makeList(Day& day, const std::function<bool()>& open, const std::string& name, const std::string& app,
              const std::string& website) {
  auto before = day.windows();
  ASSERT_TRUE(open());
  const std::string list = day.newWindow(before);
  ASSERT_FALSE(list.empty()) << "no list sheet";
  ASSERT_TRUE(day.activate(list));
  pause(300);
  ASSERT_TRUE(day.type(name));  // the name field has the keyboard
  ASSERT_TRUE(day.click(day.seek(Copy::Lists::chooseApp(), "push button"))) << "no choose an app… in the list sheet";
  ASSERT_TRUE(day.seek(Copy::Lists::filterApps(), "text")) << "no app chooser";
  ASSERT_TRUE(day.type(app));
  pause(300);
  ASSERT_TRUE(day.key("Return"));
  ASSERT_TRUE(day.seek(app, "label")) << "the list does not show " << app;
  ASSERT_NO_FATAL_FAILURE(addWebsite(day, website));
  day.picture("new-list-" + name);
  ASSERT_TRUE(day.click(day.seek(Copy::Lists::createList(), "push button")));
  ASSERT_TRUE(day.gone(list)) << "the list sheet stayed after Make List";
}

// The mode card of the Block sheet: its name, then what the mode does.
std::optional<e2e::Element> modeCard(Day& day, bool firm) {
  return day.seekStarting((firm ? Copy::Blocks::firm() : Copy::Blocks::gentle()) + ",", "push button");
}

// A Block's hours widened in its sheet to every day, all day: the weekend's day toggles and All
// day, for those still off.
void everyDayAllDay(Day& day) {
  for (const std::string& name : {weekday(6), weekday(7), Copy::Blocks::allDayToggle()}) {
    const auto toggle = day.seek(name, "check box");
    ASSERT_TRUE(toggle) << "no " << name << " in the Block sheet";
    if (!toggle->has(e2e::Element::checked)) {
      ASSERT_TRUE(day.click(toggle));
    }
  }
}

// A new Block from the main window's Ctrl+N: a name, a new list of one app and one website (Add
// List…'s menu ends with New List…), every day, all day, gentle, saved with Return; once
// vossa-intent lists it.
void makeBlock(Day& day, const std::string& name, const std::string& list, const std::string& app,
               const std::string& website) {
  ASSERT_TRUE(day.activate(day.main));
  const auto before = day.windows();
  ASSERT_TRUE(day.key("ctrl+n"));
  const std::string sheet = day.newWindow(before);
  ASSERT_FALSE(sheet.empty()) << "no New Block sheet after Ctrl+N";
  ASSERT_TRUE(day.activate(sheet));
  ASSERT_TRUE(day.click(modeCard(day, false)));
  ASSERT_NO_FATAL_FAILURE(makeList(
      day,
      [&] {
        if (!day.click(day.seek(Copy::Blocks::addList(), "button menu"))) return false;
        pause(500);
        return day.key("Up") && day.key("Return");
      },
      list, app, website));
  ASSERT_TRUE(day.activate(sheet));
  ASSERT_TRUE(day.click(day.seek(Copy::Blocks::name(), "text")));
  ASSERT_TRUE(day.type(name));
  ASSERT_NO_FATAL_FAILURE(everyDayAllDay(day));
  day.picture("new-block-" + list);
  ASSERT_TRUE(day.key("Return"));
  ASSERT_TRUE(day.gone(sheet)) << "the New Block sheet stayed after Return";
  ASSERT_TRUE(within(30, [&] { return day.intent({"blocks"}).find(name) != std::string::npos; }))
      << "vossa-intent does not list " << name << ":\n" << day.intent({"blocks"});
  EXPECT_EQ(modeOf(day, name), vossa::domain::Mode::gentle);
}

// The first Block opened in its editor sheet from its row in the Blocks section (a double click).
std::string openTheFirstBlock(Day& day) {
  if (!day.activate(day.main) || !day.key("ctrl+2")) return "";
  const auto before = day.windows();
  if (!day.click(day.seekStarting(firstBlock + ",", "push button"), 2)) return "";
  const std::string sheet = day.newWindow(before);
  if (!sheet.empty()) day.activate(sheet);
  return sheet;
}

// Whether a native-messaging host manifest stands in Chromium's folder of the session.
bool hostManifestWritten(Day& day) {
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(day.session.config + "/chromium/NativeMessagingHosts", ec))
    if (entry.path().extension() == ".json") return true;
  return false;
}

// The first-run window's picture once it holds still: the breath pages' orb moves, the other
// pages stand still.
QImage stillFirstRun(const std::string& window) {
  return demotest::steadyPicture(
      [&] { return QApplication::primaryScreen()->grabWindow(std::stoul(window)).toImage(); });
}

// The heading of the first-run window's page: its top, where each page has its own title and
// nothing else changes while a page shows (a page's rows below may still fill in).
QImage headingOf(const QImage& page) { return page.isNull() ? page : page.copy(0, 0, page.width(), 130); }
// The footer of the first-run window's page: its phase and its buttons.
QImage footerOf(const QImage& page) { return page.isNull() ? page : page.copy(0, page.height() - 70, page.width(), 70); }

// Presses `keys` on the first-run window and waits (generously) for its page to change.
bool pressMovesOn(Day& day, const std::string& window, const std::string& keys) {
  if (!day.activate(window)) return false;
  const QImage before = headingOf(stillFirstRun(window));
  if (!day.key(keys)) return false;
  return within(30, [&] {
    if (day.titled(Copy::FirstRun::windowLabel()).empty()) return true;
    const QImage now = headingOf(stillFirstRun(window));
    return !now.isNull() && now != before;
  });
}

// Step 1: a fresh account. Vossa starts and shows its first-run window; the user breathes the first
// breath to its end, continues through setting up this computer, does what `onBrowsers` does on
// the browsers page and continues, says "Not now" to the login item, keeps the first Block's
// suggested Lists (Social, and Chat, which holds Slack), picks Gentle, saves it and closes the
// window with Done. The main window then opens from the tray.
void firstRun(Day& day, const std::function<void(const std::string& window)>& onBrowsers = {}) {
  Step step(day, "step 1: a fresh account's first run and first Block");
  day.launch();
  std::vector<std::string> firstRun;
  ASSERT_TRUE(within(120, [&] { return (firstRun = day.titled(Copy::FirstRun::windowLabel())).size() == 1; }))
      << "no first-run window";
  day.figure("first-run-window-shown", secondsSince(day.launched));
  const std::string window = firstRun.front();
  pause(1000);
  day.picture("1-first-run");
  // The first breath at its length: Begin, then the page stands still once the breath has ended.
  ASSERT_TRUE(day.activate(window));
  ASSERT_TRUE(day.key("Return"));
  const auto begun = Clock::now();
  pause(3000);
  day.picture("1-first-breath");
  // The breath has ended once the footer changes: while it runs it says how to end it early; the
  // orb above stands still for a moment at each turn of the breath, so stillness tells nothing.
  const auto footer = [&] {
    return footerOf(QApplication::primaryScreen()->grabWindow(std::stoul(window)).toImage());
  };
  const QImage breathing = footer();
  ASSERT_FALSE(breathing.isNull());
  ASSERT_TRUE(within(300, [&] {
    const QImage now = footer();
    return !now.isNull() && now != breathing;
  })) << "the first breath never ended";
  std::printf("[ journey ] the first breath ended after %.1f s\n", secondsSince(begun));
  day.picture("1-first-run-setup");
  ASSERT_TRUE(pressMovesOn(day, window, "Return")) << "Continue did nothing on setting up";
  day.picture("1-first-run-browsers");
  if (onBrowsers) {
    ASSERT_NO_FATAL_FAILURE(onBrowsers(window));
  }
  ASSERT_TRUE(pressMovesOn(day, window, "Return")) << "Continue did nothing on the browsers";
  ASSERT_TRUE(pressMovesOn(day, window, "Escape")) << "Not now did nothing on the login item";
  day.picture("1-first-run-block");
  // Tab reaches Add List…, then the mode control's Gentle, which Space picks; Return is Save Block.
  ASSERT_TRUE(day.activate(window));
  ASSERT_TRUE(day.key("Tab"));
  ASSERT_TRUE(day.key("Tab"));
  ASSERT_TRUE(day.key("space"));
  pause(500);
  if (day.takesSharedPictures()) {
    day.docsPicture("1-first-run", std::stoul(window));
  } else {
    day.picture("1-first-run-block-gentle");
  }
  ASSERT_TRUE(pressMovesOn(day, window, "Return")) << "Save Block did nothing on the first Block";
  EXPECT_TRUE(within(30, [&] { return modeOf(day, firstBlock) == vossa::domain::Mode::gentle; }))
      << "the store holds no gentle Block " << firstBlock;
  day.picture("1-first-run-done");
  ASSERT_TRUE(day.activate(window));
  ASSERT_TRUE(day.key("Return"));
  ASSERT_TRUE(day.gone(window)) << "Done did not close the first-run window";
  ASSERT_TRUE(within(60, [&] { return day.x.embeds(day.trayer->pid(), day.current()); })) << "no status item";
  ASSERT_NO_FATAL_FAILURE(openMainWindowFromTheTray(day));
}

// ---- Step 2: the Blocks section, the Block editor, the list editor and a second Block ----------

// The first run's Block keeps its template's hours (weekdays, 9 to 12): the user opens it in the
// editor and widens them to every day, all day, so that it runs now. The list editor adds
// example.com to its Chat list, and Ctrl+N makes a second, gentle Block over a new list.
void blocksAndLists(Day& day) {
  Step step(day, "step 2: the first Block every day, all day; a website added to its list; a second, gentle Block");
  std::string sheet = openTheFirstBlock(day);
  ASSERT_FALSE(sheet.empty()) << "no editor sheet after a double click on the first Block's row";
  ASSERT_NO_FATAL_FAILURE(everyDayAllDay(day));
  day.picture("2-editor-hours");
  ASSERT_TRUE(day.key("Return"));
  ASSERT_TRUE(day.gone(sheet)) << "the editor sheet stayed after Return";
  ASSERT_TRUE(within(30, [&] { return !day.titled(Copy::Window::blocks()).empty(); })) << "the window is not on Blocks";
  EXPECT_TRUE(within(60, [&] { return day.intent({"is-block-running"}).starts_with("true"); }))
      << "vossa-intent says: " << day.intent({"is-block-running"});
  // The picture once the toast that tells of the save has gone.
  within(30, [&] {
    return !e2e::findIf(day.current(), [](const e2e::Element& e) { return e.name.starts_with(firstBlock + " updated"); });
  });
  pause(1000);
  if (day.takesSharedPictures()) {
    day.docsPicture("2-main-window", std::stoul(day.main));
  } else {
    day.picture("2-main-window");
  }

  // The list editor adds a website to the Block's Chat list.
  const std::string chat = vossa::appcore::displayName(vossa::domain::ReadyMadeListID::chat);
  ASSERT_TRUE(day.activate(day.main));
  ASSERT_TRUE(day.key("ctrl+3"));
  ASSERT_TRUE(within(30, [&] { return !day.titled(Copy::Window::lists()).empty(); })) << "the window is not on Lists";
  auto before = day.windows();
  ASSERT_TRUE(day.click(day.seekStarting(chat + ",", "label"))) << "no " << chat << " in the Lists section";
  ASSERT_TRUE(day.key("Return"));
  sheet = day.newWindow(before);
  ASSERT_FALSE(sheet.empty()) << "no list editor after the list's row was chosen and Return pressed";
  ASSERT_TRUE(day.activate(sheet));
  ASSERT_NO_FATAL_FAILURE(addWebsite(day, "example.com"));
  day.picture("2-list-editor");
  ASSERT_TRUE(day.click(day.seek(Copy::Lists::save(), "push button")));
  ASSERT_TRUE(day.gone(sheet)) << "the list editor stayed after Save";
  EXPECT_TRUE(within(30, [&] {
    const auto websites = websitesOf(day, chat);
    return std::find(websites.begin(), websites.end(), "example.com") != websites.end();
  })) << "the stored list does not hold example.com";

  // Ctrl+N: a second, gentle Block over a new list.
  ASSERT_NO_FATAL_FAILURE(makeBlock(day, "Evenings", "Later", "Spotify", "example.net"));
  ASSERT_TRUE(day.key("ctrl+2"));
  pause(1000);
  day.picture("2-two-blocks");
}

// The first Block opened in the editor sheet from its row, made firm, saved. A firm Block makes
// the whole moment firm: from then on no veil or page offers a way in, whichever Block blocks it.
void makeTheFirstBlockFirm(Day& day) {
  Step step(day, "step 2b: the first Block opened in the editor, made firm, saved");
  EXPECT_EQ(modeOf(day, firstBlock), vossa::domain::Mode::gentle);
  const std::string sheet = openTheFirstBlock(day);
  ASSERT_FALSE(sheet.empty()) << "no editor sheet after a double click on the first Block's row";
  ASSERT_TRUE(day.click(modeCard(day, true)));
  day.picture("2-editor-firm");
  ASSERT_TRUE(day.key("Return"));
  ASSERT_TRUE(day.gone(sheet)) << "the editor sheet stayed after Return";
  EXPECT_TRUE(within(30, [&] { return modeOf(day, firstBlock) == vossa::domain::Mode::firm; }))
      << "the Block in the store is not firm";
  ASSERT_TRUE(day.activate(day.main));
  ASSERT_TRUE(day.key("ctrl+2"));
  pause(1000);
  day.picture("2-firm");
}

// ---- Step 3: the veils over the apps -----------------------------------------------------------

// The app `id` started with one window titled `title`, and the veil over it once one shows; the
// time from its window's mapping to the veil goes to the log.
std::optional<xcb_window_t> startVeiledApp(Day& day, vossa::testsupport::TestAppProcess& app, const std::string& what) {
  if (!app.ready()) return std::nullopt;
  const auto window = e2e::windowOf(day.x, app.pid());
  if (!window) return std::nullopt;
  const auto mapped = Clock::now();
  const bool veiled = within(60, [&] { return day.x.veilOver(*window, day.current()).has_value(); });
  if (!veiled) return std::nullopt;
  day.figure("veil-after-map-" + what, secondsSince(mapped));
  return window;
}

// Brings `window` to the front as a person clicks it, again every few seconds while Vossa's own
// windows come up, until the veil over it has the keyboard.
bool reachFor(Day& day, xcb_window_t window) {
  std::optional<Clock::time_point> activated;
  return within(60, [&] {
    if (!activated || secondsSince(*activated) > 5) {
      day.xdotool({"windowactivate", "--sync", std::to_string(window)});
      activated = Clock::now();
    }
    const auto veil = day.x.veilOver(window, day.current());
    return veil && day.x.active() == *veil;
  });
}

// A one-minute breath from the pause picker ("1", then Return), breathed to its end: once the log
// holds `breaths` completed ones from a pause.
bool breatheOneMinute(Day& day, std::size_t breaths) {
  day.key("1");
  day.key("Return");
  const auto begun = Clock::now();
  const bool done = !day.events([&](const auto& events) {
                          std::size_t completed = 0;
                          for (const auto* b : eventsOf<ActivityEvent::Breath>(events))
                            completed += b->record.completed && b->record.entry == vossa::domain::BreathEntry::pause;
                          return completed >= breaths;
                        }, 180)
                         .empty();
  std::printf("[ journey ] the one-minute breath ended after %.1f s\n", secondsSince(begun));
  pause(2000);  // the check-in comes in
  return done;
}

void gentleVeilOverSpotify(Day& day) {
  Step step(day, "step 3a: Spotify veiled by the gentle Block: a breath, then open for 5 minutes");
  vossa::testsupport::TestAppProcess spotify(VOSSA_TESTAPP, {"--id", "spotify", "--window", "640x480:Player"});
  const auto player = startVeiledApp(day, spotify, "spotify");
  ASSERT_TRUE(player) << "Spotify's window was not veiled";
  ASSERT_TRUE(reachFor(day, *player)) << "the veil over Spotify's window never took the keyboard";
  ASSERT_TRUE(breatheOneMinute(day, 1)) << "no completed breath in the log";
  day.picture("3-gentle-check-in");
  // Past the three moods and staying off, the first length: 5 minutes.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(day.key("Tab"));
  ASSERT_TRUE(day.key("space"));
  const auto events = day.events([](const auto& e) { return !eventsOf<ActivityEvent::Unlock>(e).empty(); });
  const auto unlocks = eventsOf<ActivityEvent::Unlock>(events);
  ASSERT_EQ(unlocks.size(), 1u);
  EXPECT_EQ(unlocks[0]->grant.window, vossa::domain::UnlockWindow::five);
  EXPECT_TRUE(within(30, [&] { return !day.x.veilOver(*player, day.current()).has_value(); }))
      << "the veil over Spotify stayed";
  day.xdotool({"windowactivate", "--sync", std::to_string(*player)});
  EXPECT_TRUE(within(30, [&] { return day.x.active() == *player; })) << "Spotify's window does not take the keys";
  day.picture("3-spotify-open");
}

void firmVeilOverSlack(Day& day, vossa::testsupport::TestAppProcess& slack) {
  Step step(day, "step 3b: Slack veiled by the firm Block: a breath, a mood, stay off");
  const auto work = startVeiledApp(day, slack, "slack");
  ASSERT_TRUE(work) << "Slack's window was not veiled";
  ASSERT_TRUE(reachFor(day, *work)) << "the veil over Slack's window never took the keyboard";
  pause(1000);
  const auto veil = day.x.veilOver(*work, day.current());
  ASSERT_TRUE(veil);
  day.docsPicture("3-veil-pause", *veil);
  ASSERT_TRUE(breatheOneMinute(day, 2)) << "no second completed breath in the log";
  day.picture("3-veil-check-in");
  // A mood (the first, from the keyboard's right arrow), then Return: stay off.
  ASSERT_TRUE(day.key("Right"));
  pause(500);
  day.picture("3-veil-mood");
  ASSERT_TRUE(day.key("Return"));
  const auto events = day.events([](const auto& e) { return !eventsOf<ActivityEvent::StayedOff>(e).empty(); });
  const auto stayed = eventsOf<ActivityEvent::StayedOff>(events);
  ASSERT_EQ(stayed.size(), 1u);
  EXPECT_EQ(stayed[0]->source, vossa::domain::StayedOffSource::checkIn);
  // The first run's breath, Spotify's, then Slack's: completed, from the pause, with the mood.
  const auto breaths = eventsOf<ActivityEvent::Breath>(events);
  ASSERT_EQ(breaths.size(), 3u);
  EXPECT_TRUE(breaths[2]->record.completed);
  EXPECT_EQ(breaths[2]->record.entry, vossa::domain::BreathEntry::pause);
  EXPECT_TRUE(within(30, [&] {
    const auto all = day.events([](const auto&) { return true; });
    const auto now = eventsOf<ActivityEvent::Breath>(all);
    return now.size() == 3 && now[2]->record.mood.has_value();
  })) << "the mood chosen at the check-in is not in the log";
  EXPECT_TRUE(within(30, [&] { return !day.x.isViewable(*work); })) << "Slack's window still shows";
  day.picture("3-slack-hidden");
}

// ---- Step 4: the pause page in Chromium --------------------------------------------------------

// Chromium with the extension on the session's profile, websites served by `pages`.
struct Browser {
  // With `extension`, the extension is loaded unpacked from the folder in the application's
  // bundle that the extension prompt names.
  Browser(Day& day, const e2e::PageServer& pages, bool extension) : day_(day) {
    std::filesystem::remove(day.session.config + "/chromium/DevToolsActivePort");
    std::vector<std::string> argv =
        extension ? vossa::testsupport::chromiumArguments(bundleMacOS + "/../Resources/BrowserExtension")
                  : vossa::testsupport::chromiumPlainArguments();
    argv.insert(argv.begin(), "/usr/bin/setsid");  // a process group of its own
    argv.push_back("--host-resolver-rules=MAP example.* 127.0.0.1:" + std::to_string(pages.port()));
    argv.push_back("--remote-debugging-port=0");
    argv.push_back("--autoplay-policy=no-user-gesture-required");
    argv.push_back("about:blank");
    process = std::make_unique<Process>(day.session.root, argv, day.env);
    group.leader = process->pid();
  }
  bool started() {
    const bool shown = within(120, [&] {
      for (xcb_window_t w : day_.x.stacking())
        if (const pid_t owner = day_.x.pidOf(w); owner > 0 && ::getpgid(owner) == process->pid()) window = w;
      return window != XCB_WINDOW_NONE;
    });
    return shown && within(60, [&] {
             std::ifstream in(day_.session.config + "/chromium/DevToolsActivePort");
             std::string port;
             if (!std::getline(in, port) || port.empty()) return false;
             devtools = "http://127.0.0.1:" + port;
             return true;
           });
  }
  // The rows of the window's picture that belong to the page: those down which the page's own
  // background runs along the left edge. Above them stand the tabs, the address and any bar the
  // browser shows; below them the window's frame.
  QRect pageArea() const {
    const QImage shot = QApplication::primaryScreen()->grabWindow(window).toImage();
    if (shot.height() < 40 || shot.width() < 20) return shot.rect();
    constexpr int edge = 8;
    const QRgb page = shot.pixel(edge, shot.height() - 20);
    int bottom = shot.height() - 1;
    while (bottom > 0 && shot.pixel(edge, bottom) != page) --bottom;
    int top = bottom;
    while (top > 0 && shot.pixel(edge, top - 1) == page) --top;
    return QRect(0, top, shot.width(), bottom - top + 1);
  }
  // Quits as a person closes it, and waits until it has.
  void quit() {
    ::kill(-group.leader, SIGTERM);
    process->wait();
    group.leader = 0;
  }
  e2e::Page page() const { return e2e::firstPage(devtools); }
  // Goes to `url` as a person does (Ctrl+L, the address, Return) and waits for the pause page;
  // its address, or "" when it never came. The time from Return to the pause page goes to the log.
  std::string reach(const std::string& url, const std::string& what) {
    day_.xdotool({"windowactivate", "--sync", std::to_string(window)});
    day_.key("ctrl+l");
    pause(300);
    day_.type(url);
    const auto asked = Clock::now();
    day_.key("Return");
    std::string now;
    const bool paused = within(60, [&] { return std::regex_match(now = page().url, pausePage); });
    if (!paused) return "";
    day_.figure("pause-page-after-navigation-" + what, secondsSince(asked));
    // The page takes the keys: a click on its empty bottom corner, as a person would.
    const auto frame = day_.x.geometry(window);
    within(30, [&] { return !page().title.empty() && page().title.find("://") == std::string::npos; });
    pause(1000);
    day_.xdotool({"mousemove", std::to_string(frame.x + 20), std::to_string(frame.y + frame.height - 20)});
    pause(200);
    day_.xdotool({"click", "1"});
    return now;
  }

  std::unique_ptr<Process> process;
  e2e::Group group;
  xcb_window_t window = XCB_WINDOW_NONE;
  std::string devtools;
  const std::regex pausePage{"http://127\\.0\\.0\\.1:[0-9]+/[^/]+/pause\\?r=[0-9A-Fa-f-]{36}"};

 private:
  Day& day_;
};

// Step 1b, on the first run's browsers page: the user allows Chromium, which runs already, as a
// person's browser does. Allow… (the page's first control) brings up the extension prompt, before
// which the program has written Chromium's native-messaging host manifest. The user follows the
// prompt: Chromium again, with the extension loaded unpacked from the folder the prompt names (on
// the command line, as a person can start it), and the prompt closes on its own once the
// extension connects.
void allowChromium(Day& day, const std::string& firstRun, const e2e::PageServer& pages,
                   std::unique_ptr<Browser>& browser) {
  Step step(day, "step 1b: Chromium allowed on the first run's browsers page, its extension connected");
  browser = std::make_unique<Browser>(day, pages, false);
  ASSERT_TRUE(browser->started()) << "Chromium showed no window or wrote no DevToolsActivePort";
  ASSERT_TRUE(day.activate(firstRun));
  pause(500);
  ASSERT_TRUE(day.key("Tab"));
  ASSERT_TRUE(day.key("space"));
  const std::string title = Copy::ExtensionPrompt::title("Chromium");
  ASSERT_TRUE(within(60, [&] { return day.titled(title).size() == 1; })) << "Allow… brought up no extension prompt";
  EXPECT_TRUE(within(30, [&] { return hostManifestWritten(day); })) << "the program wrote no host manifest for Chromium";
  pause(500);
  day.picture("1-extension-prompt");
  browser->quit();
  browser = std::make_unique<Browser>(day, pages, true);
  ASSERT_TRUE(browser->started()) << "Chromium with the extension showed no window or wrote no DevToolsActivePort";
  EXPECT_TRUE(within(120, [&] { return day.titled(title).empty(); }))
      << "the extension prompt stayed after Chromium started with the extension";
  ASSERT_TRUE(day.activate(firstRun));
  pause(1000);
  day.picture("1-first-run-browser-allowed");
}

void gentlePausePage(Day& day, Browser& browser) {
  Step step(day, "step 4a: Chromium's pause page on the gentle site; a breath, then the site opens");
  // The gentle site: a breath to its end, then "5 min" loads the site.
  const std::string gentle = browser.reach("example.net", "gentle");
  ASSERT_FALSE(gentle.empty()) << "example.net never showed the pause page; the tab shows " << browser.page().url;
  EXPECT_NE(browser.page().title.find("Breathe first"), std::string::npos) << browser.page().title;
  day.docsPicture("4-pause-page", browser.window, browser.pageArea());
  ASSERT_TRUE(day.key("1"));
  ASSERT_TRUE(day.key("Return"));
  const auto begun = Clock::now();
  const auto fromThePage = [](const auto* b) { return b->record.entry == vossa::domain::BreathEntry::pause; };
  auto events = day.events([&](const auto& e) {
    const auto breaths = eventsOf<ActivityEvent::Breath>(e);
    return std::any_of(breaths.begin(), breaths.end(), [&](const auto* b) { return fromThePage(b) && b->record.completed; });
  }, 180);
  std::printf("[ journey ] the one-minute breath on the page ended after %.1f s\n", secondsSince(begun));
  const auto breaths = eventsOf<ActivityEvent::Breath>(events);
  ASSERT_EQ(std::count_if(breaths.begin(), breaths.end(), fromThePage), 1);
  pause(2000);
  day.picture("4-pause-page-check-in");
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(day.key("Tab"));
  ASSERT_TRUE(day.key("Return"));
  EXPECT_TRUE(within(30, [&] { return browser.page().url.find("example.net") != std::string::npos; }))
      << "the tab shows " << browser.page().url;
  events = day.events([](const auto& e) { return !eventsOf<ActivityEvent::Unlock>(e).empty(); });
  const auto unlocks = eventsOf<ActivityEvent::Unlock>(events);
  ASSERT_EQ(unlocks.size(), 1u);
  EXPECT_EQ(unlocks[0]->grant.window, vossa::domain::UnlockWindow::five);
  day.picture("4-gentle-site-open");
}

void firmPausePage(Day& day, Browser& browser) {
  Step step(day, "step 4b: Chromium's pause page on the firm site offers no way in");
  const std::string firm = browser.reach("example.com", "firm");
  ASSERT_FALSE(firm.empty()) << "example.com never showed the pause page; the tab shows " << browser.page().url;
  // The page's settings hold the firm mode, under which it offers no way in after a breath.
  const auto [status, body] = e2e::get(firm);
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(std::regex_search(body, std::regex("\"mode\"\\s*:\\s*\"firm\""))) << body;
  pause(1000);
  day.picture("4-pause-page-firm");
}

// ---- Step 5: today's numbers in the popover, the Today view and Insights ------------------------

void todaysNumbers(Day& day, int breaths) {
  Step step(day, "step 5: today's numbers in the popover, the Today view and Insights");
  const std::string numbers = day.intent({"todays-numbers"});
  std::printf("[ journey ] vossa-intent todays-numbers: %s\n", numbers.c_str());
  EXPECT_NE(numbers.find("Breaths: " + std::to_string(breaths) + "\n"), std::string::npos) << numbers;
  std::string popover;
  ASSERT_NO_FATAL_FAILURE(openPopover(day, popover));
  pause(1500);
  day.docsPicture("5-popover", std::stoul(popover));
  ASSERT_TRUE(day.key("Escape"));
  ASSERT_TRUE(day.gone(popover)) << "the popover stayed after Escape";
  ASSERT_TRUE(day.activate(day.main));
  ASSERT_TRUE(day.key("ctrl+1"));
  pause(1500);
  day.picture("5-today");
  ASSERT_TRUE(day.key("ctrl+5"));
  pause(1500);
  day.picture("5-insights");
}

// ---- Step 6: no quitting during the firm Block; back after a kill -------------------------------

// The Quit item of the menu bar's Vossa menu stands disabled while the firm Block runs. A quit
// asked from a veil (Ctrl+Q there, as a person presses it over the blocked app) is refused with the
// refusal alert. After kill -TERM the keep-alive agent starts Vossa again, which veils Slack's
// window again; staying off hides it.
void quitRefusedAndBackAfterAKill(Day& day, vossa::testsupport::TestAppProcess& slack) {
  Step step(day, "step 6: quitting refused during the firm Block; kill -TERM, and the agent brings Vossa back");
  ASSERT_TRUE(day.activate(day.main));
  const auto menu = day.seek(Copy::Menus::vossa(), "menu item");
  ASSERT_TRUE(day.click(menu)) << "no Vossa menu in the menu bar";
  const auto quitItem = day.seek([&](const e2e::Element& e) {
    return e.role == "menu item" && e.name.starts_with(Copy::Menus::quit()) && e.window == menu->window;
  });
  ASSERT_TRUE(quitItem) << "no Quit item in the Vossa menu";
  EXPECT_FALSE(quitItem->isEnabled()) << "Quit is enabled during the firm Block";
  pause(500);
  day.picture("6-quit-disabled");
  ASSERT_TRUE(day.key("Escape"));

  slack.send("window 640x480 Again");
  std::optional<xcb_window_t> again;
  ASSERT_TRUE(within(30, [&] {
    for (xcb_window_t w : day.x.stacking())
      if (day.x.pidOf(w) == slack.pid() && day.x.isViewable(w)) again = w;
    return again.has_value();
  })) << "Slack's new window never came";
  ASSERT_TRUE(reachFor(day, *again)) << "the veil over Slack's new window never took the keyboard";
  ASSERT_TRUE(day.key("ctrl+q"));
  const auto refusal = day.seek(Copy::Shell::quitRefusalTitle(), "label");
  ASSERT_TRUE(refusal) << "Ctrl+Q on the veil brought no refusal alert";
  pause(500);
  day.picture("6-quit-refused");
  ASSERT_TRUE(day.key("Return"));
  EXPECT_TRUE(within(30, [&] { return !e2e::find(day.current(), Copy::Shell::quitRefusalTitle(), "label"); }))
      << "the refusal alert stayed after OK";
  ASSERT_FALSE(day.vossa->status()) << "Vossa quit during a firm Block";

  ASSERT_TRUE(within(30, [&] {
    auto record = e2e::keepAliveRecord(day.session);
    return record && record->pid == day.vossa->pid() && record->commitmentUntil;
  })) << "Vossa wrote no keep-alive record with the commitment";
  const pid_t first = day.vossa->pid();
  const auto killed = Clock::now();
  ::kill(first, SIGTERM);
  EXPECT_EQ(day.vossa->wait(), -SIGTERM);
  ASSERT_TRUE(within(60, [&] {
    auto record = e2e::keepAliveRecord(day.session);
    if (!record || record->pid == first || record->pid <= 0) return false;
    day.relaunched = static_cast<pid_t>(record->pid);
    return true;
  })) << "no new Vossa within 60 s";
  day.figure("relaunch-after-kill", secondsSince(killed));
  const auto argv = e2e::commandLine(day.relaunched);
  EXPECT_NE(std::find(argv.begin(), argv.end(), "-vossaRelaunchedAfterQuit"), argv.end());

  // A later launch of a bundle outside an Applications folder offers to move it there: not now.
  const auto notNow = day.seek(Copy::Shell::notNow(), "push button");
  ASSERT_TRUE(notNow) << "the relaunched Vossa offered no move to Applications";
  pause(500);
  day.picture("6-move-offer");
  ASSERT_TRUE(day.click(notNow));
  EXPECT_TRUE(within(30, [&] { return !e2e::find(day.current(), Copy::Shell::notNow(), "push button"); }))
      << "the move offer stayed after Not Now";

  // Brought to the front as a person clicks it, again every few seconds while the new Vossa starts.
  std::optional<Clock::time_point> activated;
  EXPECT_TRUE(within(60, [&] {
    if (!activated || secondsSince(*activated) > 5) {
      day.xdotool({"windowactivate", "--sync", std::to_string(*again)});
      activated = Clock::now();
    }
    return day.x.veilOver(*again, day.relaunched).has_value();
  })) << "the new Vossa veiled nothing";
  pause(1000);
  day.picture("6-relaunched-veil");
  // Staying off from the picker (Escape) hides Slack again.
  ASSERT_TRUE(reachFor(day, *again)) << "the veil over Slack's new window never took the keyboard";
  ASSERT_TRUE(day.key("Escape"));
  EXPECT_TRUE(within(30, [&] { return !day.x.isViewable(*again); })) << "Slack's new window still shows";
}

// ---- Step 7: the breathe hot key, changed in Settings -------------------------------------------

void breatheHotKeyFromSettings(Day& day) {
  Step step(day, "step 7: a new breathe hot key from Settings › General opens the breathe window");
  // Vossa started again from the desktop's launcher: the running one shows its main window.
  Process reopen(day.session.root, {VOSSA_APP_PROGRAM}, day.env);
  ASSERT_EQ(reopen.wait(), 0) << reopen.standardError();
  std::string main;
  ASSERT_TRUE(within(60, [&] {
    for (const std::string& w : day.windows())
      if (day.size(w).first >= 900) main = w;
    return !main.empty();
  })) << "no main window after Vossa was started again";
  day.main = main;
  ASSERT_TRUE(day.activate(day.main));
  pause(500);
  ASSERT_TRUE(day.key("ctrl+comma"));
  std::vector<std::string> found;
  ASSERT_TRUE(within(30, [&] { return (found = day.titled(Copy::Settings::general())).size() == 1; }))
      << "no settings window on General";
  const std::string settings = found.front();
  ASSERT_TRUE(day.activate(settings));
  const auto picture = [&] { return QApplication::primaryScreen()->grabWindow(std::stoul(settings)).toImage(); };
  QImage before;
  std::optional<std::pair<int, int>> field;
  const QRgb fill = vossa::design::Palette::surface2.color(false, false, false).rgb();
  ASSERT_TRUE(within(30, [&] {
    before = picture();
    return (field = demotest::firstFill(before, before.width() - 43 - 60, fill)).has_value();
  })) << "no shortcut field in the General tab";
  // The point is read from the window's own picture, so the pointer goes there in the window's
  // own coordinates.
  ASSERT_TRUE(demotest::xdotool(day.session, day.env,
                                {"mousemove", "--sync", "--window", settings, std::to_string(before.width() - 43 - 60),
                                 std::to_string((field->first + field->second) / 2)}));
  pause(200);
  ASSERT_TRUE(demotest::xdotool(day.session, day.env, {"click", "1"}));
  QImage recording;
  ASSERT_TRUE(within(30, [&] { return (recording = picture()) != before; })) << "the click on the field changed nothing";
  ASSERT_TRUE(day.key("ctrl+alt+super+k"));
  ASSERT_TRUE(within(30, [&] { return picture() != recording; })) << "the key changed nothing";
  pause(500);
  day.picture("7-settings-general");
  ASSERT_TRUE(day.key("ctrl+alt+super+k"));
  EXPECT_TRUE(within(30, [&] { return day.titled(Copy::BreatheWindow::windowTitle()).size() == 1; }))
      << "the new key opened no breathe window";
  pause(1000);
  day.picture("7-breathe-window");
}

// ---- The day, in two processes ----------------------------------------------------------------

// The apps' side: the first Block, the editors, the veils, today's numbers, no quitting and back
// after a kill, and the breathe hot key.
TEST(Journey, AFreshAccountsFirstDayWithItsApps) {
  Day day("apps");
  ASSERT_TRUE(day.tray) << "trayer never took the tray";
  ASSERT_NO_FATAL_FAILURE(firstRun(day));
  ASSERT_NO_FATAL_FAILURE(blocksAndLists(day));
  ASSERT_NO_FATAL_FAILURE(gentleVeilOverSpotify(day));
  ASSERT_NO_FATAL_FAILURE(makeTheFirstBlockFirm(day));
  vossa::testsupport::TestAppProcess slack(VOSSA_TESTAPP, {"--id", "slack", "--window", "640x480:Work"});
  ASSERT_NO_FATAL_FAILURE(firmVeilOverSlack(day, slack));
  ASSERT_NO_FATAL_FAILURE(todaysNumbers(day, 3));  // the first run's breath and the two pauses'
  ASSERT_NO_FATAL_FAILURE(quitRefusedAndBackAfterAKill(day, slack));
  ASSERT_NO_FATAL_FAILURE(breatheHotKeyFromSettings(day));
}

// The browser's side: the same first Block and editors, Chromium connected, then its pause page
// on the gentle site and, once the first Block is firm, on the firm one.
TEST(Journey, AFreshAccountsFirstDayInChromium) {
  Day day("browser");
  ASSERT_TRUE(day.tray) << "trayer never took the tray";
  e2e::PageServer pages;
  ASSERT_GT(pages.port(), 0);
  std::unique_ptr<Browser> browser;
  ASSERT_NO_FATAL_FAILURE(
      firstRun(day, [&](const std::string& window) { allowChromium(day, window, pages, browser); }));
  ASSERT_TRUE(browser);
  ASSERT_NO_FATAL_FAILURE(blocksAndLists(day));
  ASSERT_NO_FATAL_FAILURE(gentlePausePage(day, *browser));
  ASSERT_NO_FATAL_FAILURE(makeTheFirstBlockFirm(day));
  ASSERT_NO_FATAL_FAILURE(firmPausePage(day, *browser));
}

}  // namespace VOSSA_FILE
}  // namespace
