#include <VossaFeatures/KeyboardMapView.h>

#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Seed.h>
#include <VossaBlocking/HotKey.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>

#include <ComponentTesting.h>
#include <support/SeededModel.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using blocking::HotKey;
using design::testing_support::DesignTest;
using featuretest::SeededModel;
namespace Map = copy::Copy::KeyboardMap;
namespace ts = design::testing_support;

constexpr int scale = 2;  // device pixels per point in the pictures

// Lets a change of size hints travel up the widget tree and the scroll container take the content
// in: each step is a posted event.
void settle() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// The map in a hidden window of an appearance, laid out at a size.
struct ShownMap {
  ShownMap(appcore::AppModel& model, int width, int height = 900, bool dark = false) : window(ts::host(dark)) {
    view = new KeyboardMapView(model, window.get());
    resize(width, height);
  }
  void resize(int width, int height = 900) {
    window->resize(width, height);
    view->setGeometry(0, 0, width, height);
    view->show();
    settle();
  }
  KeyboardMapCard* card(std::size_t run, std::size_t index) const {
    return dynamic_cast<KeyboardMapCard*>(view->runs().at(run).at(index));
  }

  std::unique_ptr<QWidget> window;
  KeyboardMapView* view = nullptr;
};

class KeyboardMapViewTest : public DesignTest {
 protected:
  SeededModel seeded{appcore::Seed::fresh, "Europe/London", 10, 0};
  appcore::AppModel& model = *seeded.model;
};

TEST(KeyboardMapColumns, FollowTheWidthAndTheTextSize) {
  const struct {
    double width;
    int steps;
    int columns;
  } cases[] = {{773, 0, 1}, {774, 0, 2}, {1121, 0, 2}, {1122, 0, 3}, {1180, 0, 3}, {2400, 0, 3},
               {1180, 4, 2}, {965, 4, 1}, {966, 4, 2}, {600, 0, 1},  {0, 0, 1},    {-50, 2, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(KeyboardMapView::columns(c.width, c.steps), c.columns) << c.width << " pt at " << c.steps << " steps";
}

TEST_F(KeyboardMapViewTest, ThreeRunsOfThreeCardsInTheFirstWindowWithCardsAndLinesForAssistiveTechnologies) {
  ShownMap map(model, 1180);
  ASSERT_EQ(map.view->columnCount(), 3);
  ASSERT_EQ(map.view->runs().size(), 3u);
  for (const auto& run : map.view->runs()) {
    ASSERT_EQ(run.size(), 3u);
    for (QWidget* item : run) EXPECT_NE(dynamic_cast<KeyboardMapCard*>(item), nullptr);
  }
  KeyboardMapCard* first = map.card(0, 0);
  EXPECT_EQ(first->group().title, Map::anywhere());
  EXPECT_GE(first->width(), 330);
  EXPECT_EQ(ts::readElements(*first),
            (QStringList{QString::fromStdString(Map::anywhere()), "Breathe now, Ctrl+Alt+Super+B",
                         "Focus now, Ctrl+Alt+Super+F", "Open the popover, click the orb",
                         "Change or clear these, Settings \u203A General"}));
  EXPECT_EQ(design::accessibleElement(first)->label, QString::fromStdString(Map::anywhere()));
  for (QWidget* line : first->lines()) EXPECT_GE(line->height(), 30);
}

TEST_F(KeyboardMapViewTest, ShortLastRunKeepsTheCardWidthAndOnlyInnerLinesHaveAHairline) {
  ShownMap map(model, 1000, 1400);  // tall enough for every run: nothing scrolls
  ASSERT_EQ(map.view->columnCount(), 2);
  const auto& runs = map.view->runs();
  ASSERT_EQ(runs.size(), 5u);
  ASSERT_EQ(runs.back().size(), 2u);
  EXPECT_NE(dynamic_cast<KeyboardMapCard*>(runs.back()[0]), nullptr);
  EXPECT_EQ(dynamic_cast<KeyboardMapCard*>(runs.back()[1]), nullptr) << "the second place is a filler";
  EXPECT_EQ(runs.back()[0]->width(), runs.front()[0]->width());
  EXPECT_LE(runs.back()[1]->height(), 1);

  // On the picture: the bottom row of every line but the last differs from the card's ground two
  // points above it (the hairline), and the last line's is that ground.
  const QImage image = ts::picture(*map.view, scale);
  for (const auto& run : runs)
    for (QWidget* item : run) {
      auto* card = dynamic_cast<KeyboardMapCard*>(item);
      if (!card) continue;
      for (std::size_t i = 0; i < card->lines().size(); ++i) {
        QWidget* line = card->lines()[i];
        // The right end: the keys are centred in the line and never reach its bottom.
        const QPoint bottomRight = line->mapTo(map.view, QPoint(line->width() - 2, line->height() - 1));
        const QRgb bottom = image.pixel(bottomRight.x() * scale, bottomRight.y() * scale + 1);
        const QRgb above = image.pixel(bottomRight.x() * scale, (bottomRight.y() - 2) * scale);
        if (i + 1 == card->lines().size()) {
          EXPECT_EQ(bottom, above) << card->group().title << ": the last line has no hairline";
        } else {
          EXPECT_NE(bottom, above) << card->group().title << ": line " << i << " has no hairline";
        }
      }
    }
}

TEST_F(KeyboardMapViewTest, FollowsTheHotKeysTheTextSizeAndTheWidthWhileShown) {
  ShownMap map(model, 1180);
  model.update([](appcore::MacSettings& s) { s.breatheShortcut = HotKey{96, HotKey::commandKey | HotKey::shiftKey}; });
  QWidget* firstLine = map.card(0, 0)->lines().front();
  EXPECT_EQ(map.view->groups()[0].rows[0].keys, "Ctrl+Shift");
  EXPECT_EQ(design::accessibleElement(firstLine)->label, "Breathe now, Ctrl+Shift");
  model.update([](appcore::MacSettings& s) { s.breatheShortcut.reset(); });
  EXPECT_EQ(design::accessibleElement(map.card(0, 0)->lines().front())->label, "Breathe now, none");

  design::setVossaBiggerText(map.window.get(), design::BiggerText(4));
  settle();
  EXPECT_EQ(map.view->columnCount(), 2);
  for (QWidget* line : map.card(0, 0)->lines()) EXPECT_GE(line->height(), 38);

  map.resize(900);
  EXPECT_EQ(map.view->columnCount(), 1);
  EXPECT_EQ(map.view->runs().size(), 9u);
}

// The window's first look in both appearances, and the larger text's two columns, written to
// review/ for a person to look at. Nothing is cut: every card has the height it asks for.
TEST_F(KeyboardMapViewTest, Pictures) {
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  const struct {
    const char* file;
    bool dark;
    int steps;
  } pictures[] = {{"review/keyboard-map-light.png", false, 0},
                  {"review/keyboard-map-dark.png", true, 0},
                  {"review/keyboard-map-bigger-text.png", false, 4}};
  for (const auto& p : pictures) {
    ShownMap map(model, 1180, 900, p.dark);
    design::setVossaBiggerText(map.window.get(), design::BiggerText(p.steps));
    settle();
    for (const auto& run : map.view->runs())
      for (QWidget* item : run)
        if (item->hasHeightForWidth()) {
          EXPECT_GE(item->height(), item->heightForWidth(item->width())) << p.file;
        }
    EXPECT_TRUE(ts::picture(*map.view, 1).save(QString::fromUtf8(p.file))) << p.file;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
