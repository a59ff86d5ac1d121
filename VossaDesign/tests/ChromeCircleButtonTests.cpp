// The round symbol button: where a press lands, the pressed look, the focus ring from the keyboard
// only, what assistive technologies read, and pictures of its sizes in both appearances.
#include <VossaDesign/ChromeCircleButton.h>

#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// at() multiplies by this constant, so it reads correctly just those pictures taken at the default
// ratio.
constexpr int scale = 4;  // device pixels per point in the pictures

// Renders into an image of size times ratio pixels: a 32-point button at ratio 4 gives 128 by 128.
// DrawChildren without DrawWindowBackground leaves unpainted areas transparent, so a probe there
// sees alpha 0 instead of the window's background.
QImage picture(QWidget& widget, int ratio = scale) {
  QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The pixel at a point (in points) of a picture.
QRgb at(const QImage& image, QPointF point) {
  return image.pixel(static_cast<int>(std::floor(point.x() * scale)), static_cast<int>(std::floor(point.y() * scale)));
}

// Whether a pixel of a picture (premultiplied, over a clear ground) shows a colour.
bool near(QRgb a, const QColor& color, int tolerance = 3) {
  // Filling a one-pixel image puts the colour through the picture's own premultiplied format, so
  // translucent colours compare like with like. The tolerance holds for each of the four channels
  // on its own.
  QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
  one.fill(color);
  const QRgb b = one.pixel(0, 0);
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

void mouse(QWidget& widget, QEvent::Type type, QPointF at) {
  QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

void turn() {
  QCoreApplication::processEvents();
  // Outside a running event loop processEvents() does not carry out deleteLater() requests, so
  // widgets waiting for deletion are cleared explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window with a push button that has focus first, and a 32-point circle button after it.
struct Window {
  Window() {
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(20);
    grid->addWidget(before, 0, 0);
    grid->addWidget(button, 0, 1);
    window.show();
    // hasFocus() holds only in the active window, so activate first. Focus then starts on the push
    // button, which puts the circle button one Tab away.
    window.activateWindow();
    before->setFocus();
    turn();
  }
  QWidget window;
  QPushButton* before = new QPushButton(QStringLiteral("Before"), &window);
  int presses = 0;
  // The action captures this, so it counts in the Window that made the button; set() can later
  // replace it.
  ChromeCircleButton* button = new ChromeCircleButton(
      {"pause.fill", 32, QStringLiteral("Pause the breath"), [this] { ++presses; }}, &window);
};

// The circle has radius 16 about (16, 16). Point (2, 2) lies about 19.8 from that centre, inside
// the square widget but outside the circle, while (16, 16) is a hit.
TEST(ChromeCircleButton, OnlyPointsOnTheCirclePressItAndAPressDimsTheWholeFace) {
  Window w;
  ChromeCircleButton& button = *w.button;
  EXPECT_EQ(button.size(), QSize(32, 32));

  // A corner of the square is outside the circle.
  mouse(button, QEvent::MouseButtonPress, QPointF(2, 2));
  EXPECT_FALSE(button.isDown());
  mouse(button, QEvent::MouseButtonRelease, QPointF(2, 2));
  EXPECT_EQ(w.presses, 0);

  const QColor fill = Palette::surface2.resolve(&button);
  mouse(button, QEvent::MouseButtonPress, QPointF(16, 16));
  ASSERT_TRUE(button.isDown());
  EXPECT_DOUBLE_EQ(button.face().opacity, 0.7);
  // Between the border and the symbol the fill shows at the face's opacity.
  const QRgb pressed = at(picture(button), QPointF(16, 4));
  // The picture starts clear, so the face's opacity shows directly as alpha: an opaque fill of 255
  // becomes about 178.5, and 176 to 181 pass.
  EXPECT_NEAR(qAlpha(pressed), 0.7 * fill.alpha(), 3);
  mouse(button, QEvent::MouseButtonRelease, QPointF(16, 16));
  EXPECT_EQ(w.presses, 1);
  EXPECT_FALSE(button.isDown());
  EXPECT_DOUBLE_EQ(button.face().opacity, 1);
  EXPECT_TRUE(near(at(picture(button), QPointF(16, 4)), fill));
}

TEST(ChromeCircleButton, TheFocusRingComesFromTheKeyboardAndNeverFromAClick) {
  Window w;
  ChromeCircleButton& button = *w.button;
  const QColor ring = FocusRingStyle::resolve(environment(&button));
  // geometry() is in the window's coordinates, as the picture of the whole window needs; the ring
  // lies outside the button's own 32-point square. QRectF gives the exact middle, where
  // QRect::center() rounds down: 15, not 16, for a side of 32.
  const QPointF centre = QRectF(button.geometry()).center();
  // Points 2.5, 3.5 and 4.5 pt outside the circle, to the left and above.
  const auto ringShows = [&] {
    turn();
    const QImage image = picture(w.window);
    // Counts 0 to 6 matches: three distances on two sides. At 2.5 the left probe is 18.5 points
    // from the centre.
    int hits = 0;
    for (double out : {2.5, 3.5, 4.5}) {
      hits += near(at(image, centre - QPointF(16 + out, 0)), ring, 40) ? 1 : 0;
      hits += near(at(image, centre - QPointF(0, 16 + out)), ring, 40) ? 1 : 0;
    }
    return hits;
  };

  mouse(button, QEvent::MouseButtonPress, QPointF(16, 16));
  mouse(button, QEvent::MouseButtonRelease, QPointF(16, 16));
  EXPECT_EQ(w.presses, 1);
  EXPECT_FALSE(button.hasFocus());
  EXPECT_EQ(ringShows(), 0);

  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(w.before, &tab);
  ASSERT_TRUE(button.hasFocus());
  EXPECT_TRUE(button.face().focusRing);
  EXPECT_EQ(ringShows(), 6);
  // Just outside the circle, inside the gap, the window shows through.
  EXPECT_FALSE(near(at(picture(w.window), centre - QPointF(17, 0)), ring, 40));

  // The count goes from 1 to 2 across the pair; Qt's buttons act when Space is released, so the
  // press alone would not do.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(&button, &space);
  QApplication::sendEvent(&button, &spaceUp);
  EXPECT_EQ(w.presses, 2);

  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  QApplication::sendEvent(&button, &back);
  ASSERT_FALSE(button.hasFocus());
  EXPECT_EQ(ringShows(), 0);
}

TEST(ChromeCircleButton, AssistiveTechnologiesReadTheLabelAndARedrawKeepsTheWidget) {
  Window w;
  // This pointer is kept across the set() call below, so reading the new label from it also shows
  // that the accessible object survived.
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(w.button);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->role(), QAccessible::Button);
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Pause the breath"));

  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(w.before, &tab);
  ASSERT_TRUE(w.button->hasFocus());
  int resumes = 0;
  // Replaces symbol, label and action on the same widget. The tags and the ampersand must come
  // back unchanged; in Qt button text an ampersand otherwise marks a shortcut letter.
  w.button->set({"play.fill", 32, QStringLiteral("Resume <b>the</b> breath & more"), [&] { ++resumes; }});
  EXPECT_TRUE(w.button->hasFocus());
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Resume <b>the</b> breath & more"));
  w.button->click();
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(w.presses, 0);
}

TEST(ChromeCircleButton, PicturesOfTheThreeSizesInBothAppearances) {
  struct Use {
    const char* symbol;
    double size;
  };
  const Use uses[] = {{"arrow.up.left.and.arrow.down.right", 24}, {"xmark", 24},
                      {"arrow.down.right.and.arrow.up.left", 28}, {"pause.fill", 32}, {"play.fill", 32}};
  const InteractionPreview looks[] = {InteractionPreview::none, InteractionPreview::pressed,
                                      InteractionPreview::focused};
  constexpr int ratio = 2;
  QImage sheet;
  QPainter onSheet;
  int row = 0;
  for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
    QWidget panel;
    setColorScheme(&panel, scheme);
    // picture() asks for no window background, so the panel has to fill itself for its ground to
    // show.
    panel.setAutoFillBackground(true);
    QPalette background = panel.palette();
    background.setColor(QPalette::Window, Palette::bg.resolve(environment(&panel)));
    panel.setPalette(background);
    auto* grid = new QGridLayout(&panel);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(16);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < static_cast<int>(std::size(uses)); ++c) {
        auto* button = new ChromeCircleButton({uses[c].symbol, uses[c].size, QString::fromLatin1(uses[c].symbol), {}},
                                              &panel);
        setVossaInteractionPreview(button, looks[r]);
        grid->addWidget(button, r, c, Qt::AlignCenter);
      }
    }
    // The panel keeps the focus a window gives its first button when it shows: only the third
    // row looks focused.
    panel.setFocusPolicy(Qt::StrongFocus);
    panel.show();
    turn();
    panel.setFocus();
    turn();
    const QImage image = picture(panel, ratio);
    if (sheet.isNull()) {
      // Twice the height of the first picture, one half per scheme. The second panel is drawn at y
      // = panel.height(), in points, because the sheet carries the same ratio.
      sheet = QImage(image.width(), 2 * image.height(), QImage::Format_ARGB32_Premultiplied);
      sheet.setDevicePixelRatio(ratio);
      sheet.fill(Qt::transparent);
      onSheet.begin(&sheet);
    }
    onSheet.drawImage(QPoint(0, row * panel.height()), image);
    ++row;
  }
  onSheet.end();
  QDir().mkpath("review");
  EXPECT_TRUE(sheet.save("review/chrome-circle-buttons.png"));
}

}  // namespace VOSSA_FILE
}  // namespace
