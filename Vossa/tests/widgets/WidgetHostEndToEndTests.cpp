// The widget host as a person meets it, on a private X server with openbox and a private session
// bus (labels "x11", "dbus"), each test on a session's own folders, with a recording xdg-open
// first on PATH and a double of the application owning app.vossa.Vossa: the first start's two
// windows (pictures kept in review/), the reload signals (from the application only), clicks on
// the controls and on the status widget, --add, a dragged widget that comes back at its place, a
// bad placement file, the test modes, and the real application starting the host through the bus.

#include "DemoFixture.h"

#include <VossaWidgets/VossaProvider.h>
#include <VossaWidgetsUI/WidgetFixtures.h>

#include <VossaIntentsBus/IntentsBusInterface.h>

#include <SharedState/WidgetSnapshot.h>

#include <Foundation/CalendarSource.h>
#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <Platform/WidgetCenter.h>
#include <support/Calendars.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using apptest::eventually;
using demotest::Process;
using demotest::Session;

namespace VOSSA_FILE {
namespace bus = vossa::app::intentsbus;

constexpr const char* appGroup = "Q3R7HX5K8N.app.vossa.Vossa";

// The application as the host meets it on the bus: owns app.vossa.Vossa, hears the two control
// methods (answering each at once) and sends the reload signals. Driven by pump().
class ApplicationDouble {
 public:
  explicit ApplicationDouble(const std::string& address) {
    if (sd_bus_new(&bus_) < 0) return;
    sd_bus_set_address(bus_, address.c_str());
    sd_bus_set_bus_client(bus_, 1);
    if (sd_bus_start(bus_) < 0) return;
    if (sd_bus_add_object_vtable(bus_, &slot_, bus::objectPath, bus::interfaceName, vtable, this) < 0) return;
    ready = sd_bus_request_name(bus_, bus::busName, 0) >= 0;
  }
  ~ApplicationDouble() {
    sd_bus_slot_unref(slot_);
    sd_bus_flush_close_unref(bus_);
  }
  void pump() {
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    sd_bus_wait(bus_, 20000);
  }
  void signal(const char* member) {
    sd_bus_emit_signal(bus_, vossa::platform::widget_center::objectPath, vossa::platform::widget_center::interfaceName,
                       member, nullptr);
    sd_bus_flush(bus_);
  }
  void releaseName() {
    sd_bus_release_name(bus_, bus::busName);
    sd_bus_flush(bus_);
  }

  bool ready = false;
  std::vector<std::string> heard;  // "FocusNow true", "OpenBreathe"

 private:
  static int onFocusNow(sd_bus_message* m, void* data, sd_bus_error*) {
    int value = 0;
    sd_bus_message_read(m, "b", &value);
    static_cast<ApplicationDouble*>(data)->heard.push_back(std::string("FocusNow ") + (value ? "true" : "false"));
    return sd_bus_reply_method_return(m, "");
  }
  static int onOpenBreathe(sd_bus_message* m, void* data, sd_bus_error*) {
    static_cast<ApplicationDouble*>(data)->heard.push_back("OpenBreathe");
    return sd_bus_reply_method_return(m, "");
  }
  static constexpr sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("FocusNow", "b", "", onFocusNow, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("OpenBreathe", "a{sv}", "", onOpenBreathe, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class WidgetHostEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(session.root / "home");
    std::filesystem::create_directories(session.root / "bin");
    const std::string stub = session.root / "bin/xdg-open";
    ASSERT_FALSE(vossa::writeFileAtomically(stub, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + opened + "\n", 0755));
    env = demotest::without(demotest::onDisplay(session), {"PATH", "TZ", "LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"});
    env.insert(env.end(), {"PATH=" + (session.root / "bin") + ":" + std::getenv("PATH"), "TZ=UTC", "LANG=C.UTF-8",
                           "LANGUAGE=en"});
  }
  void TearDown() override {
    if (host) host->terminate();
  }

  std::string placementsFile() const { return session.config + "/app.vossa.Vossa/widget-host.json"; }
  std::string snapshotFile() const { return session.data + "/" + appGroup + "/widgets.json"; }

  void startHost() {
    host = std::make_unique<Process>(session.root, std::vector<std::string>{VOSSA_WIDGETS_PROGRAM}, env);
  }
  // The host's visible windows, by title.
  std::map<std::string, std::string> windows() {
    std::map<std::string, std::string> out;
    if (!host) return out;
    for (const auto& window : xdotool({"search", "--onlyvisible", "--pid", std::to_string(host->pid())})) {
      const auto name = xdotool({"getwindowname", window});
      if (!name.empty()) out[name.front()] = window;
    }
    return out;
  }
  bool windowsAre(const std::vector<std::string>& titles) {
    return eventually([&] {
      const auto now = windows();
      if (now.size() != titles.size()) return false;
      return std::all_of(titles.begin(), titles.end(), [&](const auto& t) { return now.contains(t); });
    });
  }
  Geometry geometry(const std::string& window) {
    Geometry g;
    for (const auto& line : xdotool({"getwindowgeometry", "--shell", window})) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const int value = std::atoi(line.c_str() + eq + 1);
      const std::string key = line.substr(0, eq);
      if (key == "X") g.x = value;
      if (key == "Y") g.y = value;
      if (key == "WIDTH") g.width = value;
      if (key == "HEIGHT") g.height = value;
    }
    return g;
  }
  std::string properties(const std::string& window) {
    Process run(session.root, {"/usr/bin/xprop", "-id", window, "_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_FRAME_EXTENTS"},
                env);
    run.wait();
    return run.standardOutput();
  }
  bool click(int x, int y) {
    return demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(x), std::to_string(y)}) &&
           demotest::xdotool(session, env, {"click", "1"});
  }
  // The host's log lines holding `text`.
  std::size_t logLines(const std::string& text) {
    const auto lines = apptest::lines(host->standardError());
    return std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
  }
  std::vector<std::string> openedLinks() const { return apptest::lines(apptest::readText(opened)); }
  std::vector<std::string> xdotool(std::vector<std::string> arguments) {
    return demotest::xdotoolLines(session, env, std::move(arguments));
  }
  void writeSnapshot() {
    const auto snapshot = vossa::widgets::WidgetFixtures::snapshot(vossa::testsupport::zonedCalendar("UTC"));
    auto text = vossa::json::encode(snapshot, vossa::json::DateStrategy::iso8601);
    ASSERT_TRUE(text);
    vossa::createDirectories(session.data + "/" + appGroup, 0700);
    ASSERT_FALSE(vossa::writeFileAtomically(snapshotFile(), *text));
  }

  Session session;
  std::vector<std::string> env;
  std::string opened = session.root / "opened.txt";
  std::unique_ptr<Process> host;
};

void grab(const std::string& window, const std::string& name) {
  QDir().mkpath("review");
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(std::stoul(window)).save(QString::fromStdString("review/" + name)));
}

}  // namespace VOSSA_FILE

using VOSSA_FILE::WidgetHostEndToEnd;

TEST_F(WidgetHostEndToEnd, APersonPlacesUsesAndMovesTheWidgets) {
  using VOSSA_FILE::ApplicationDouble;
  ApplicationDouble application(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
  ASSERT_TRUE(application.ready);
  auto pumping = [&](const std::function<bool()>& done) {
    return eventually(done, 30, [&] { application.pump(); });
  };

  // First start: the medium status widget and the controls, pinned below the other windows, on
  // every desktop, out of the taskbar and pager, without a frame.
  startHost();
  ASSERT_TRUE(windowsAre({"Vossa", "Controls"})) << host->standardError();
  auto shown = windows();
  const auto status = VOSSA_FILE::Geometry(geometry(shown["Vossa"]));
  EXPECT_EQ(status.width, 364);
  EXPECT_EQ(status.height, 170);
  for (const auto& [title, window] : shown) {
    const std::string props = properties(window);
    EXPECT_NE(props.find("_NET_WM_STATE_BELOW"), std::string::npos) << title << props;
    EXPECT_NE(props.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << title << props;
    EXPECT_NE(props.find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos) << title << props;
    EXPECT_TRUE(props.find("_NET_WM_STATE_STICKY") != std::string::npos ||
                props.find("_NET_WM_DESKTOP(CARDINAL) = 4294967295") != std::string::npos)
        << title << props;
    EXPECT_NE(props.find("_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0"), std::string::npos) << title << props;
  }
  VOSSA_FILE::grab(shown["Vossa"], "widget-host-status.png");
  VOSSA_FILE::grab(shown["Controls"], "widget-host-controls.png");

  // A new snapshot and the application's signal: one new timeline line for the one widget; the
  // same signal from another connection gives none.
  ASSERT_TRUE(eventually([&] { return logLines("timeline status medium") == 1; })) << host->standardError();
  writeSnapshot();
  application.signal("ReloadAllTimelines");
  ASSERT_TRUE(pumping([&] { return logLines("timeline status medium") == 2; })) << host->standardError();
  EXPECT_EQ(logLines("from the snapshot"), 1u);
  {
    ApplicationDouble stranger(std::getenv("DBUS_SESSION_BUS_ADDRESS"));  // cannot own the name: another sender
    stranger.signal("ReloadAllTimelines");
    const std::size_t controls = logLines("controls medium");
    application.signal("ReloadAllControls");  // after the stranger's, so its line shows the stranger's passed
    ASSERT_TRUE(pumping([&] { return logLines("controls medium") == controls + 1; }));
  }
  EXPECT_EQ(logLines("timeline status medium"), 2u);

  // The focus control reaches the application with true; the status widget's body opens Today.
  const auto controls = geometry(shown["Controls"]);
  ASSERT_TRUE(click(controls.x + controls.width * 3 / 4, controls.y + controls.height / 2));
  ASSERT_TRUE(pumping([&] { return !application.heard.empty(); }));
  EXPECT_EQ(application.heard, std::vector<std::string>{"FocusNow true"});
  ASSERT_TRUE(click(status.x + status.width - 40, status.y + 20));
  ASSERT_TRUE(eventually([&] { return !openedLinks().empty(); }));
  EXPECT_EQ(openedLinks(), std::vector<std::string>{"vossa://today"});

  // Without the application on the bus the breathe control opens its deep link instead.
  application.releaseName();
  ASSERT_TRUE(click(controls.x + controls.width / 4, controls.y + controls.height / 2));
  ASSERT_TRUE(pumping([&] { return openedLinks().size() == 2; })) << host->standardError();
  EXPECT_TRUE(openedLinks().back().starts_with("vossa://breathe")) << openedLinks().back();
  EXPECT_EQ(application.heard.size(), 1u);

  // --add hands a breathe widget to the running host; a wrong kind is refused and changes nothing.
  Process add(session.root, {VOSSA_WIDGETS_PROGRAM, "--add", "breathe"}, env);
  EXPECT_EQ(add.wait(), 0) << add.standardError();
  ASSERT_TRUE(windowsAre({"Vossa", "Controls", "Breathe Now"}));
  const auto breathe = geometry(windows()["Breathe Now"]);
  EXPECT_EQ(breathe.width, 170);
  EXPECT_EQ(breathe.height, 170);
  ASSERT_TRUE(eventually([&] { return apptest::readText(placementsFile()).find("breathe") != std::string::npos; }));
  const std::string placed = apptest::readText(placementsFile());
  Process wrong(session.root, {VOSSA_WIDGETS_PROGRAM, "--add", "clock"}, env);
  EXPECT_EQ(wrong.wait(), 64);
  EXPECT_NE(wrong.standardError().find("accepted: status, breathe, controls"), std::string::npos);
  Process plain(session.root, {VOSSA_WIDGETS_PROGRAM}, env);
  EXPECT_EQ(plain.wait(), 0);
  EXPECT_EQ(windows().size(), 3u);
  EXPECT_EQ(apptest::readText(placementsFile()), placed);

  // Dragged down and left, the status widget keeps its new place across a restart.
  const int fromX = status.x + status.width - 40, fromY = status.y + 20;
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(fromX), std::to_string(fromY)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousedown", "1"}));
  for (int step = 1; step <= 10; ++step)
    ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(fromX - 40 * step),
                                                 std::to_string(fromY + 30 * step)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"mouseup", "1"}));
  ASSERT_TRUE(eventually([&] { return geometry(windows()["Vossa"]).x == status.x - 400; }));
  ASSERT_TRUE(eventually([&] { return apptest::readText(placementsFile()) != placed; }));
  EXPECT_EQ(openedLinks().size(), 2u);  // a drag is no click
  const auto moved = geometry(windows()["Vossa"]);
  host->terminate();
  startHost();
  ASSERT_TRUE(windowsAre({"Vossa", "Controls", "Breathe Now"})) << host->standardError();
  const auto back = geometry(windows()["Vossa"]);
  EXPECT_EQ(back.x, moved.x);
  EXPECT_EQ(back.y, moved.y);

  // The right-click menu adds a small status widget, then removes the widget it was opened on.
  auto placedKinds = [&] {
    const std::string text = apptest::readText(placementsFile());
    std::size_t count = 0;
    for (auto at = text.find("\"kind\""); at != std::string::npos; at = text.find("\"kind\"", at + 1)) ++count;
    return count;
  };
  auto visibleWindows = [&] {
    return xdotool({"search", "--onlyvisible", "--pid", std::to_string(host->pid())}).size();
  };
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(back.x + 300), std::to_string(back.y + 40)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "3"}));
  ASSERT_TRUE(eventually([&] { return visibleWindows() > 3; }));  // the menu
  ASSERT_TRUE(demotest::xdotool(session, env, {"key", "--delay", "150", "Down", "Right", "Return"}));
  ASSERT_TRUE(eventually([&] { return placedKinds() == 4; })) << apptest::readText(placementsFile());
  EXPECT_NE(apptest::readText(placementsFile()).find("\"small\""), std::string::npos);
  ASSERT_TRUE(eventually([&] { return visibleWindows() == 4; }));
  ASSERT_TRUE(demotest::xdotool(session, env, {"mousemove", "--sync", std::to_string(back.x + 300), std::to_string(back.y + 40)}));
  ASSERT_TRUE(demotest::xdotool(session, env, {"click", "3"}));
  ASSERT_TRUE(eventually([&] { return visibleWindows() > 4; }));
  ASSERT_TRUE(demotest::xdotool(session, env, {"key", "--delay", "150", "Down", "Down", "Return"}));
  ASSERT_TRUE(eventually([&] { return placedKinds() == 3; })) << apptest::readText(placementsFile());
  EXPECT_TRUE(eventually([&] { return visibleWindows() == 3; }));
  EXPECT_TRUE(windowsAre({"Vossa", "Controls", "Breathe Now"}));  // the small status widget stays
}

TEST_F(WidgetHostEndToEnd, APlacementFileThatDoesNotDecodeGivesTheDefaultLayout) {
  vossa::createDirectories(session.config + "/app.vossa.Vossa", 0700);
  ASSERT_FALSE(vossa::writeFileAtomically(placementsFile(), "{"));
  startHost();
  ASSERT_TRUE(windowsAre({"Vossa", "Controls"})) << host->standardError();
  EXPECT_EQ(geometry(windows()["Vossa"]).width, 364);
}

TEST_F(WidgetHostEndToEnd, TheTestModesDrawAndListWhatTheProviderGives) {
  writeSnapshot();
  const std::string out = session.root / "status.png";
  for (const auto& [ratio, width, height] : {std::tuple{"1", 364, 170}, std::tuple{"2", 728, 340}}) {
    Process render(session.root,
                   {VOSSA_WIDGETS_PROGRAM, "--render", "status", "--size", "medium", "--look", "mono", "--fixture",
                    "focus", "--at", "2026-01-05T09:30:00Z", "--ratio", ratio, "--out", out},
                   env);
    ASSERT_EQ(render.wait(), 0) << render.standardError();
    const QImage picture(QString::fromStdString(out));
    EXPECT_EQ(picture.size(), QSize(width, height));
    for (const QPoint corner : {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, height - 1), QPoint(width - 1, height - 1)})
      EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << corner.x() << "," << corner.y();
    int drawn = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) drawn += qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_GT(drawn, width * height / 50);  // the texts and the ring, in the desktop's text colour
  }
  Process wrong(session.root, {VOSSA_WIDGETS_PROGRAM, "--render", "status", "--size", "huge", "--at", "2026-01-05T09:30:00Z",
                               "--out", out},
                env);
  EXPECT_EQ(wrong.wait(), 64);

  // The dates and reload date of the provider over the same file, zone and time.
  Process timeline(session.root, {VOSSA_WIDGETS_PROGRAM, "--timeline", "status", "--at", "2026-01-05T09:30:00Z"}, env);
  ASSERT_EQ(timeline.wait(), 0) << timeline.standardError();
  const auto calendar = std::make_shared<vossa::FixedCalendarSource>(vossa::testsupport::zonedCalendar("UTC"),
                                                                     vossa::Locale("en_GB"));
  const vossa::Date at = *vossa::json::parseISO8601("2026-01-05T09:30:00Z");
  const auto expected = vossa::widgets::VossaProvider(calendar, snapshotFile(), [at] { return at; }).timeline(at);
  std::vector<std::string> dates;
  std::optional<std::string> reload;
  ASSERT_TRUE(vossa::json::decodeWith(timeline.standardOutput(), vossa::json::DateStrategy::iso8601, [&](const auto& root) {
    for (const auto& date : root["dates"].elements()) dates.push_back(*vossa::json::iso8601String(date.date()));
    reload = vossa::json::iso8601String(root["reloadAfter"].date());
  }));
  std::vector<std::string> expectedDates;
  for (const auto& entry : expected.entries) expectedDates.push_back(*vossa::json::iso8601String(entry.date));
  EXPECT_FALSE(expectedDates.empty());
  EXPECT_EQ(dates, expectedDates);
  EXPECT_EQ(reload, vossa::json::iso8601String(expected.reloadAfter));
}

// The real application, started on fresh folders with a bus of the session's own (whose log the
// test reads, and which reads the session's service files), starts the host through the bus, and
// its first published snapshot reaches the status widget's log line.
TEST_F(WidgetHostEndToEnd, TheApplicationStartsTheHostThroughTheBus) {
  Process daemon(session.root, {"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, env);
  ASSERT_TRUE(eventually([&] { return !daemon.standardOutput().empty(); }));
  const std::string address = apptest::lines(daemon.standardOutput()).front();
  auto onBus = demotest::without(env, {"DBUS_SESSION_BUS_ADDRESS"});
  onBus.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
  Process vossa(session.root, {VOSSA_APP_PROGRAM}, onBus);

  sd_bus* bus = nullptr;
  ASSERT_GE(sd_bus_new(&bus), 0);
  sd_bus_set_address(bus, address.c_str());
  sd_bus_set_bus_client(bus, 1);
  ASSERT_GE(sd_bus_start(bus), 0);
  std::uint32_t hostPid = 0;
  EXPECT_TRUE(eventually(
      [&] {
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetConnectionUnixProcessID", nullptr, &reply, "s", "app.vossa.Vossa.Widgets") >= 0)
          sd_bus_message_read(reply, "u", &hostPid);
        sd_bus_message_unref(reply);
        return hostPid != 0;
      },
      60))
      << vossa.standardError() << daemon.standardError();
  EXPECT_TRUE(eventually([&] { return daemon.standardError().find("from the snapshot") != std::string::npos; }, 60))
      << daemon.standardError();
  EXPECT_FALSE(vossa.status()) << vossa.standardError();
  sd_bus_flush_close_unref(bus);
  vossa.terminate();
  if (hostPid != 0) ::kill(static_cast<pid_t>(hostPid), SIGTERM);
}

}  // namespace
