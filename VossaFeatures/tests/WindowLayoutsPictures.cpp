// A page of the main window's two layouts, in the light and the dark appearance, written to
// review/window-layouts.png for a person to look at: a reading column on a wide window (its frame
// dashed), with two cards side by side and two stacked inside it; and the delete alert as the
// live presenter shows it.

#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/Columns.h>
#include <VossaFeatures/MainWindowMetrics.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace vossa::features;
namespace design = vossa::design;

namespace {
namespace VOSSA_FILE {

constexpr int scale = 1;
constexpr int pageWidth = 1200;
// The page is laid out 1200 wide but reported as part of a 1300-wide window. Ground's dashed frame
// and the metrics entry in page() both read this constant, so the frame drawn and the width the
// content is told stay in step.
constexpr double windowWidth = 1300;

QLabel* text(const QString& words, design::MacTypeRole role, const design::VossaColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  design::PlainText::setLabel(label, words);
  design::vossaFont(label, role);
  label->setWordWrap(true);
  // The colour is resolved once, here, and stored in the label's palette. A change of appearance
  // after this call does not reach the label, so `parent` has to be in the right appearance
  // already.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color.resolve(parent));
  label->setPalette(palette);
  return label;
}

// A card of a given height on the first surface, with a title.
class Card final : public QWidget {
 public:
  Card(const QString& title, int height, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->addWidget(text(title, design::MacTypeRole::headline, design::Palette::textPrimary, this));
    // The stretch takes the spare height, which keeps the title at the top of a tall card.
    column->addStretch();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(design::Palette::surface1.resolve(this));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The hairline comes after the fill so that it lies over the fill's edge, which sits half a
    // point in.
    design::paintHairline(painter, QRectF(rect()), 12, design::Palette::line.resolve(this));
  }
};

// The window's ground with the reading column's frame dashed on it.
class Ground final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), design::Palette::bg.resolve(this));
    const ReadingColumn::Frame frame = ReadingColumn::frame(width(), windowWidth);
    painter.setPen(QPen(design::Palette::line.resolve(this), 1, Qt::DashLine));
    // A pen of width 1 is centred on its path, so the half-point offset and the size less 1 keep
    // the line on whole pixels inside the ground. At a height of 500 the path runs from 0.5 to
    // 499.5.
    painter.drawRect(QRectF(frame.columnX + 0.5, 0.5, frame.columnWidth - 1, height() - 1));
  }
};

// Builds the page under a ground that carries the environment, lays it out twice to find its
// height, then renders it. The unique_ptr owns the ground, and its child widgets go with it when
// the function returns.
QImage page(bool dark) {
  auto ground = std::make_unique<Ground>();
  // With this attribute show() still makes the widgets visible to Qt, so they are laid out and can
  // be rendered, but no window appears.
  ground->setAttribute(Qt::WA_DontShowOnScreen);
  design::setColorScheme(ground.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
  design::setVossaSystemTextScale(ground.get(), 1.0);
  design::setEnvironmentEntry(ground.get(), mainWindowMetrics, MainWindowMetrics{{windowWidth, 800}});
  auto* content = new QWidget;
  auto* lines = new QVBoxLayout(content);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(24);
  // The column receives `content` before any label or card is made, because text() resolves its
  // colours while the label is being built.
  auto* column = new ReadingColumn({content}, ground.get());
  lines->addWidget(text(QStringLiteral("Today"), design::MacTypeRole::title1, design::Palette::textPrimary, content));
  // The cards differ in height, 120 against 180, so the picture also shows how a row treats
  // unequal neighbours.
  lines->addWidget(new Columns({2, 24, new Card(QStringLiteral("Now"), 120, content),
                                new Card(QStringLiteral("This week"), 180, content)},
                               content));
  lines->addWidget(new Columns({1, 24, new Card(QStringLiteral("Breaths"), 90, content),
                                new Card(QStringLiteral("Moods"), 90, content)},
                               content));
  // The height of 10 is only a start: the real one is known once the column has been laid out and
  // asked for its height at this width. The second resize and event pass below then settle the
  // final geometry before rendering.
  ground->resize(pageWidth, 10);
  ground->show();
  QApplication::processEvents();
  const int height = column->heightForWidth(pageWidth);
  ground->resize(pageWidth, height);
  column->setGeometry(0, 0, pageWidth, height);
  QApplication::processEvents();
  QImage image(ground->size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  ground->render(&image);
  return image;
}

QImage alert() {
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  MessageBoxAlertPresenter presenter;
  presenter.present({"Delete “Social”?", "Deep Work and Wind Down use this list.", "Delete", "Cancel"}, &window,
                    nullptr);
  auto* box = window.findChild<QMessageBox*>(QString::fromLatin1(MessageBoxAlertPresenter::objectName));
  // An empty image stands for a missing box, and the test's ASSERT on `box` turns it into a
  // failure.
  if (!box) return {};
  QApplication::processEvents();
  QImage image = box->grab().toImage();
  // The box is closed and its events are handled while `window` and `presenter` still exist.
  box->close();
  QApplication::processEvents();
  return image;
}

TEST(WindowLayoutsPictures, TheReadingColumnWithColumnsInBothAppearancesAndTheAlert) {
  const QImage light = page(false), dark = page(true), box = alert();
  ASSERT_FALSE(light.isNull());
  ASSERT_FALSE(box.isNull());
  // The 40 extra leaves 20 above the alert and 20 below it. Pages 600 high and an alert 200 high
  // give a sheet of 1440 with the alert at 1220.
  QImage sheet(QSize(pageWidth * scale, light.height() + dark.height() + box.height() + 40),
               QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  painter.drawImage(0, 0, light);
  painter.drawImage(0, light.height(), dark);
  painter.drawImage(20, light.height() + dark.height() + 20, box);
  // Painting has to end before the image is saved.
  painter.end();
  // The path is relative to the working directory, and save() does not create folders, so the
  // folder is made first.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  EXPECT_TRUE(sheet.save(QStringLiteral("review/window-layouts.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
