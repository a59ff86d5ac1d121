#pragma once
// Pages of views drawn for a person to look at (written under review/): a caption in a colour of
// the design palette and a page rendered at its own size (ComponentTesting.h's saveReview stacks
// the pages of both appearances into one picture).

#include <VossaDesign/Palette.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRect>
#include <QPalette>
#include <QPoint>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace vossa::features::featuretest {

inline QLabel* caption(const QString& text, const design::VossaColor& color, bool dark, design::MacTypeRole role) {
  auto* label = new QLabel;
  design::PlainText::setLabel(label, text);
  design::vossaFont(label, role);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color.color(dark, false, false));
  label->setPalette(palette);
  return label;
}

// A page of one appearance, to fill from row 1 of `grid`: its top row names the appearance and
// the two forms compared in columns 1 and 2.
struct ReviewPage {
  std::unique_ptr<QWidget> root;
  QGridLayout* grid;
};
inline ReviewPage reviewPage(bool dark, const QString& firstForm, const QString& secondForm) {
  auto root = std::make_unique<design::VossaBackground>();
  root->setAttribute(Qt::WA_DontShowOnScreen);
  design::setColorScheme(root.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
  design::setVossaSystemTextScale(root.get(), 1.0);
  auto* grid = new QGridLayout(root.get());
  grid->setContentsMargins(20, 16, 20, 20);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(12);
  grid->addWidget(caption(dark ? "Dark" : "Light", design::Palette::textPrimary, dark, design::MacTypeRole::headline), 0, 0);
  grid->addWidget(caption(firstForm, design::Palette::textSecondary, dark, design::MacTypeRole::subheadline), 0, 1);
  grid->addWidget(caption(secondForm, design::Palette::textSecondary, dark, design::MacTypeRole::subheadline), 0, 2);
  return ReviewPage{std::move(root), grid};
}

// The page shown, laid out at the size it asks for, at `scale` device pixels per point.
inline QImage renderPage(QWidget& root, int scale) {
  root.show();
  QApplication::processEvents();
  root.adjustSize();
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  QImage image(root.size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Every part of a sheet's body shown in it ends inside the sheet's width: the body scrolls only
// down, so a part asking for more would be cut at the sheet's edge.
inline void expectEveryPartWithinWidth(const QWidget& sheet) {
  for (QWidget* part : sheet.findChildren<QWidget*>()) {
    if (!part->isVisibleTo(&sheet)) continue;
    const QRect place(part->mapTo(&sheet, QPoint(0, 0)), part->size());
    EXPECT_LT(place.right(), sheet.width()) << part->metaObject()->className() << " asks for "
                                            << part->minimumSizeHint().width();
  }
}

}  // namespace vossa::features::featuretest
