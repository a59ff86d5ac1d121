// The real application's About, Breathing and Notifications tabs on a private X server with
// openbox and a private session bus, on vossa-fixture's data with its Block gentle, so nothing
// locks the settings (labels "x11", "dbus"). After the first start's first-run window is closed,
// vossa://settings opens the settings window. A click on its About tab shows the pane, whose
// header shows the version of the bundle's own information dictionary; a click on Reset… asks,
// Return chooses Reset, the fixture's Block is erased and the first-run window opens. On
// Breathing a click turns the breathe break on, and Notifications shows its pane. The tabs' and
// the first-run window's pictures are kept in review/.

#include "DemoFixture.h"
#include "SettingsTabsController.h"

#include <Foundation/InfoDictionary.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>
#include <support/OtherXClient.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QPoint>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using demotest::Process;
namespace Copy = vossa::copy::Copy;
namespace design = vossa::design;

class SettingsPanesEndToEnd : public demotest::RealProgramTest {
 protected:
  SettingsPanesEndToEnd()
      : RealProgramTest(VOSSA_APP_PROGRAM,
                        {VOSSA_FIXTURE_PROGRAM, "--website", "example.com", "--gentle"}) {}

  static QImage picture(const std::string& window) {
    return QApplication::primaryScreen()->grabWindow(std::stoul(window)).toImage();
  }
  // What vossa-intent lists of the Blocks; none when it fails.
  std::optional<std::string> blocks() {
    Process run(session.root, {VOSSA_INTENT_CLIENT, "blocks"}, env);
    if (run.wait() != 0) return std::nullopt;
    return run.standardOutput();
  }
  // The visible windows of Vossa.
  std::vector<std::string> windows() {
    return xdotool({"search", "--onlyvisible", "--pid", std::to_string(vossa->pid())});
  }

  // The first start's first-run window closed as a person closes a window, then vossa://settings:
  // the settings window on General, active.
  std::string openSettings() {
    std::vector<std::string> firstRun;
    EXPECT_TRUE(eventually([&] { return (firstRun = titled(Copy::FirstRun::windowLabel())).size() == 1; }))
        << "no first-run window at the first start";
    if (firstRun.empty()) return "";
    // The window may not be closed during the first breath: Escape skips it first.
    if (!activate(firstRun.front()) || !key("Escape")) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(eventually([&] { return (firstRun = titled(Copy::FirstRun::windowLabel())).size() == 1; }));
    if (firstRun.empty()) return "";
    vossa::testsupport::OtherXClient other;
    other.closeThroughWindowManager(static_cast<std::uint32_t>(std::stoul(firstRun.front())));
    EXPECT_TRUE(eventually([&] { return titled(Copy::FirstRun::windowLabel()).empty(); })) << "the window stayed";

    Process link(session.root, {VOSSA_APP_PROGRAM, "vossa://settings"}, env);
    EXPECT_EQ(link.wait(), 0) << link.standardError();
    std::vector<std::string> found;
    EXPECT_TRUE(eventually([&] { return (found = titled(Copy::Settings::general())).size() == 1; }))
        << "no settings window on General\n" << vossa->standardError();
    if (found.size() != 1 || !activate(found.front())) return "";
    return found.front();
  }

  // A click on the pane's tab, found where Qt lays out the same tab bar (the settings window's
  // labels in document mode, with the platform's style and font, as here); whether the window then
  // shows the pane.
  bool showTab(const std::string& window, vossa::appcore::Router::SettingsPane pane) {
    QTabWidget tabs;
    tabs.setDocumentMode(true);
    std::string label;
    int index = -1;
    for (const auto& tab : vossa::app::SettingsTabsController::tabs()) {
      QPixmap symbol(32, 32);
      symbol.fill(Qt::black);
      const int added = tabs.addTab(new QWidget, QIcon(symbol), QString::fromStdString(tab.label));
      if (tab.pane == pane) std::tie(index, label) = std::pair(added, tab.label);
    }
    tabs.setAttribute(Qt::WA_DontShowOnScreen);
    tabs.resize(600, 200);
    tabs.show();
    QApplication::processEvents();
    const QPoint centre = tabs.tabBar()->mapTo(&tabs, tabs.tabBar()->tabRect(index).center());
    if (!demotest::xdotool(session, env,
                           {"mousemove", "--sync", "--window", window, std::to_string(centre.x()),
                            std::to_string(centre.y()), "click", "1"}))
      return false;
    return eventually([&] { return titled(label) == std::vector<std::string>{window}; });
  }
};

// The version line the About header should show: the bundle's own dictionary, read as the
// application reads it.
std::string expectedVersion() {
  const std::filesystem::path info =
      std::filesystem::path(VOSSA_APP_PROGRAM).parent_path().parent_path() / "Info.json";
  const std::string text = apptest::readText(info.string());
  const auto dictionary = vossa::InfoDictionary::parse(text);
  if (!dictionary) return "";
  return Copy::Settings::version(dictionary->string("CFBundleShortVersionString").value_or("1.0"),
                                 dictionary->string("CFBundleVersion").value_or("1"));
}

// The ink of a line of text in the version line's role and colour on the window's background,
// drawn here with the application's fonts, cropped to the pixels that differ from the background.
QImage ink(const std::string& text) {
  const std::filesystem::path resources =
      std::filesystem::path(VOSSA_APP_PROGRAM).parent_path().parent_path() / "Resources";
  for (const auto& entry : std::filesystem::directory_iterator(resources / "SystemFonts"))
    if (entry.path().extension() == ".ttf") QFontDatabase::addApplicationFont(QString::fromStdString(entry.path()));
  design::RoleText line(design::MacTypeRole::callout, std::nullopt, design::Palette::textSecondary,
                        design::RoleText::Wrap::single);
  line.setText(QString::fromStdString(text));
  line.resize(line.sizeHint());
  const QRgb ground = design::Palette::bg.color(false, false, false).rgb();
  QImage image(line.size(), QImage::Format_RGB32);
  image.fill(ground);
  line.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != ground) box |= QRect(x, y, 1, 1);
  return image.copy(box);
}

// Whether the glyphs of `part` appear in `whole`: at one place every pixel of `part` that is far
// from `ground` (the glyphs' cores, not their soft edges, which the window's grained background
// changes) is matched within `tolerance` in each channel.
bool contains(const QImage& whole, const QImage& part, QRgb ground, int tolerance = 40) {
  const QImage w = whole.convertToFormat(QImage::Format_RGB32);
  const QImage p = part.convertToFormat(QImage::Format_RGB32);
  const auto distance = [](QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
  };
  std::vector<QPoint> cores;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (distance(p.pixel(x, y), ground) > 80) cores.emplace_back(x, y);
  if (cores.size() < 20 || p.width() > w.width() || p.height() > w.height()) return false;
  for (int y = 0; y + p.height() <= w.height(); ++y)
    for (int x = 0; x + p.width() <= w.width(); ++x) {
      bool same = true;
      for (std::size_t i = 0; i < cores.size() && same; ++i) {
        const QPoint at = cores[i];
        same = distance(w.pixel(x + at.x(), y + at.y()), p.pixel(at.x(), at.y())) <= tolerance;
      }
      if (same) return true;
    }
  return false;
}

TEST_F(SettingsPanesEndToEnd, TheAboutTabShowsTheBuildsVersionAndResetErasesTheBlockAndOpensTheFirstRun) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  ASSERT_NE(blocks().value_or("").find("Try blocking"), std::string::npos) << "the fixture's Block";
  QDir().mkpath("review");
  const std::string settings = openSettings();
  ASSERT_FALSE(settings.empty());
  ASSERT_TRUE(showTab(settings, vossa::appcore::Router::SettingsPane::about)) << "no About tab";
  const std::string version = expectedVersion();
  ASSERT_FALSE(version.empty());
  const QImage line = ink(version);
  EXPECT_TRUE(line.save("review/settings-about-real-version.png"));
  QImage about;
  const QRgb ground = design::Palette::bg.color(false, false, false).rgb();
  EXPECT_TRUE(eventually([&] { return contains(about = picture(settings), line, ground); }))
      << "no \"" << version << "\" in the About tab";
  EXPECT_TRUE(about.save("review/settings-about-real.png"));

  // Reset… stands at the trailing end of the last row: 24 pt of the pane's padding and 14 of the
  // card's inset from the right edge, the row 40 pt tall above 24 pt of padding at the bottom.
  const std::vector<std::string> before = windows();
  const int x = about.width() - 24 - 14 - 30;
  const int y = about.height() - 24 - 20;
  ASSERT_TRUE(demotest::xdotool(
      session, env, {"mousemove", "--sync", "--window", settings, std::to_string(x), std::to_string(y), "click", "1"}));
  std::vector<std::string> alert;
  ASSERT_TRUE(eventually([&] {
    alert.clear();
    for (const std::string& window : windows())
      if (std::find(before.begin(), before.end(), window) == before.end()) alert.push_back(window);
    return !alert.empty();
  })) << "no confirmation after the click at " << x << "," << y;
  ASSERT_TRUE(activate(alert.front()));
  ASSERT_TRUE(key("Return"));

  std::vector<std::string> firstRun;
  EXPECT_TRUE(eventually([&] { return (firstRun = titled(Copy::FirstRun::windowLabel())).size() == 1; }))
      << "no first-run window after Reset\n" << vossa->standardError();
  EXPECT_TRUE(eventually([&] {
    const std::optional<std::string> listed = blocks();
    return listed && listed->find("Try blocking") == std::string::npos;
  })) << "the Block is still there: " << blocks().value_or("(vossa-intent failed)");
  if (!firstRun.empty()) {
    EXPECT_TRUE(picture(firstRun.front()).save("review/settings-about-real-first-run.png"));
  }
}

// The Breathing tab: a click on the breathe break's switch turns it on (the switch shows only what
// the model holds, so its colour says the setting was stored); the Notifications tab shows its
// pane. Both tabs' pictures are kept in review/.
TEST_F(SettingsPanesEndToEnd, TheBreathingTabTakesAClickOnTheBreakAndTheNotificationsTabShows) {
  ASSERT_TRUE(demotest::answersIntents(session, env, *vossa, VOSSA_INTENT_CLIENT)) << vossa->standardError();
  QDir().mkpath("review");
  const std::string settings = openSettings();
  ASSERT_FALSE(settings.empty());
  ASSERT_TRUE(showTab(settings, vossa::appcore::Router::SettingsPane::breathing)) << "no Breathing tab";

  // The cards down a column inside their trailing inset, clear of every control: the second is the
  // breathe break's, whose switch is centred in it, 38 pt wide, 14 pt in from the card's edge.
  const QRgb card = design::Palette::surface1.color(false, false, false).rgb();
  const QRgb on = design::Palette::toggleOn.color(false, false, false).rgb();
  QImage before;
  std::vector<std::pair<int, int>> cards;
  ASSERT_TRUE(eventually([&] {
    before = picture(settings);
    cards.clear();
    const int x = before.width() - 24 - 6;
    for (int y = 0; y < before.height(); ++y) {
      if (before.pixel(x, y) != card) continue;
      int end = y;
      while (end + 1 < before.height() && before.pixel(x, end + 1) == card) ++end;
      if (end - y >= 20) cards.emplace_back(y, end);
      y = end;
    }
    return cards.size() == 3;
  })) << "not the three cards of the Breathing pane";
  EXPECT_TRUE(before.save("review/settings-breathing-real.png"));
  const QPoint knob(before.width() - 24 - 14 - 19, (cards[1].first + cards[1].second) / 2);
  const auto lit = [&](const QImage& image) {
    int count = 0;
    for (int x = knob.x() - 19; x <= knob.x() + 19; ++x)
      for (int y = knob.y() - 11; y <= knob.y() + 11; ++y)
        if (image.valid(x, y) && image.pixel(x, y) == on) ++count;
    return count;
  };
  ASSERT_LT(lit(before), 20) << "the break is on before the click";
  ASSERT_TRUE(activate(settings));
  ASSERT_TRUE(demotest::xdotool(session, env,
                                {"mousemove", "--sync", "--window", settings, std::to_string(knob.x()),
                                 std::to_string(knob.y()), "click", "1"}));
  QImage after;
  EXPECT_TRUE(eventually([&] { return lit(after = picture(settings)) > 100; }))
      << "the switch at " << knob.x() << "," << knob.y() << " did not turn on";
  EXPECT_TRUE(after.save("review/settings-breathing-real-break-on.png"));

  ASSERT_TRUE(showTab(settings, vossa::appcore::Router::SettingsPane::notifications)) << "no Notifications tab";
  QImage notifications;
  EXPECT_TRUE(eventually([&] { return (notifications = picture(settings)).height() != after.height(); }))
      << "the window kept the Breathing pane's size";
  EXPECT_TRUE(notifications.save("review/settings-notifications-real.png"));
}

}  // namespace VOSSA_FILE
}  // namespace
