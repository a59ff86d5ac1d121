// A page of every paired control in its native and its custom form, in the light and the dark
// appearance, written to review/native-controls.png for a person to look at.

#include <VossaFeatures/NativeControls.h>

#include <DomainModel/Insights.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vossa::features;
namespace design = vossa::design;
using vossa::domain::InsightsRange;

namespace {
namespace VOSSA_FILE {

constexpr int scale = 2;

QLabel* caption(const QString& text, const design::VossaColor& color, bool dark, design::MacTypeRole role) {
  auto* label = new QLabel;
  design::PlainText::setLabel(label, text);
  design::vossaFont(label, role);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color.color(dark, false, false));
  label->setPalette(palette);
  return label;
}

// Lines of text for the scroll containers to hold.
std::unique_ptr<QWidget> lines(int count, bool dark) {
  auto content = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(content.get());
  column->setContentsMargins(10, 6, 10, 6);
  column->setSpacing(2);
  for (int i = 1; i <= count; ++i)
    column->addWidget(caption(QStringLiteral("Line %1 of %2").arg(i).arg(count), design::Palette::textPrimary, dark,
                              design::MacTypeRole::callout));
  column->addStretch();
  return content;
}

// A box of a given size (taller only when what it holds needs more), outlined in the palette's
// line colour, so a container's edges show.
class Box final : public QWidget {
 public:
  Box(QSize size, QWidget* inside) : size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 3);  // inside the outline's rounded corners
    column->addWidget(inside);
  }
  QSize sizeHint() const override { return size_.expandedTo(minimumSizeHint()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    design::paintHairline(painter, QRectF(rect()), 6, design::Palette::line.resolve(this));
  }

 private:
  QSize size_;
};

struct Row {
  const char* name;
  std::function<QWidget*(bool dark)> make;
};

std::vector<Row> rows() {
  const auto noWrites = [](auto value) {
    using T = decltype(value);
    return Binding<T>([value] { return value; }, [](const T&) {});
  };
  const std::vector<VossaOption<int>> styles{{1, "Calm"}, {2, "Reset"}, {3, "Ground"}};
  return {
      {"segmented",
       [=](bool) {
         return new VossaSegmented<InsightsRange>({"Range",
                                                   noWrites(InsightsRange::thirtyDays),
                                                   {{InsightsRange::week, "Week"}, {InsightsRange::thirtyDays, "30 days"}},
                                                   ControlSize::regular});
       }},
      {"segmented, no match",
       [=](bool) { return new VossaSegmented<int>({"Style", noWrites(9), styles, ControlSize::regular}); }},
      {"segmented, no options",
       [=](bool) { return new VossaSegmented<int>({"Style", noWrites(1), {}, ControlSize::regular}); }},
      {"pop-up", [=](bool) { return new VossaPopUp<int>({"Style", noWrites(2), styles, std::nullopt}); }},
      {"pop-up, symbol",
       [=](bool) {
         return new VossaPopUp<int>({"Symbol", noWrites(1), {{1, "Leaf"}, {2, "Book & Pen"}}, std::string("leaf")});
       }},
      {"pop-up, no match", [=](bool) { return new VossaPopUp<int>({"Voice", noWrites(9), styles, std::nullopt}); }},
      {"menu button",
       [](bool) {
         return new VossaMenuButton(
             {"Add to list", {MenuButtonItem::command("Reading", [] {}), MenuButtonItem::command("Work & Play", [] {})}});
       }},
      {"menu button, disabled",
       [](bool) {
         auto* button = new VossaMenuButton({"Add to list", {}});
         button->setEnabled(false);
         return button;
       }},
      {"fit scroll, 8 lines",
       [](bool dark) { return new Box(QSize(200, 90), new FitScroll(lines(8, dark))); }},
      {"fit scroll, 2 lines",
       [](bool dark) { return new Box(QSize(200, 90), new FitScroll(lines(2, dark))); }},
      {"content scroll at end, 8 lines",
       [](bool dark) { return new Box(QSize(200, 90), new ContentScroll(true, lines(8, dark))); }},
      {"content scroll at end, 2 lines",
       [](bool dark) { return new Box(QSize(200, 90), new ContentScroll(true, lines(2, dark))); }},
      {"content scroll, 8 lines",
       [](bool dark) { return new Box(QSize(200, 90), new ContentScroll(false, lines(8, dark))); }},
  };
}

// One appearance: a row per control, its native form beside its custom form.
std::unique_ptr<QWidget> page(bool dark, std::vector<PairedControl*>& controls) {
  auto root = std::make_unique<design::VossaBackground>();
  root->setAttribute(Qt::WA_DontShowOnScreen);
  design::setColorScheme(root.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
  design::setVossaSystemTextScale(root.get(), 1.0);
  auto* grid = new QGridLayout(root.get());
  grid->setContentsMargins(20, 16, 20, 20);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(12);
  grid->addWidget(caption(dark ? "Dark" : "Light", design::Palette::textPrimary, dark, design::MacTypeRole::headline), 0, 0);
  grid->addWidget(caption("native", design::Palette::textSecondary, dark, design::MacTypeRole::subheadline), 0, 1);
  grid->addWidget(caption("custom", design::Palette::textSecondary, dark, design::MacTypeRole::subheadline), 0, 2);
  int r = 1;
  for (const Row& row : rows()) {
    grid->addWidget(caption(row.name, design::Palette::textSecondary, dark, design::MacTypeRole::callout), r, 0,
                    Qt::AlignVCenter);
    for (const bool native : {true, false}) {
      auto* cell = new QWidget;
      design::setVossaRendersNativeControls(cell, native);
      auto* line = new QVBoxLayout(cell);
      line->setContentsMargins(0, 0, 0, 0);
      QWidget* made = row.make(dark);
      line->addWidget(made, 0, Qt::AlignLeft | Qt::AlignVCenter);
      grid->addWidget(cell, r, native ? 1 : 2);
      // (PairedControl has no meta-object of its own, so findChildren cannot tell it from a widget.)
      if (auto* control = dynamic_cast<PairedControl*>(made)) controls.push_back(control);
      for (QWidget* inner : made->findChildren<QWidget*>())
        if (auto* control = dynamic_cast<PairedControl*>(inner)) controls.push_back(control);
    }
    ++r;
  }
  grid->setColumnStretch(3, 1);
  return root;
}

QImage render(QWidget& root) {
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

TEST(NativeControlsPictures, EveryControlInBothFormsAndAppearancesAtItsFullSize) {
  std::vector<QImage> panels;
  for (const bool dark : {false, true}) {
    std::vector<PairedControl*> controls;
    auto root = page(dark, controls);
    panels.push_back(render(*root));
    ASSERT_FALSE(controls.empty());
    for (const PairedControl* control : controls) {
      // Nothing is cut: every control has at least the room it asks for.
      const QSize wanted = control->minimumSizeHint();
      EXPECT_GE(control->width(), wanted.width()) << control->formWidget()->metaObject()->className();
      EXPECT_GE(control->height(), wanted.height()) << control->formWidget()->metaObject()->className();
      EXPECT_EQ(control->native(), design::environment(control).vossaRendersNativeControls);
    }
  }
  QImage sheet(std::max(panels[0].width(), panels[1].width()), panels[0].height() + panels[1].height(),
               QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(scale);
  sheet.fill(Qt::white);
  {
    QPainter painter(&sheet);
    painter.drawImage(QPointF(0, 0), panels[0]);
    painter.drawImage(QPointF(0, double(panels[0].height()) / scale), panels[1]);
  }
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  EXPECT_TRUE(sheet.save(QStringLiteral("review/native-controls.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
