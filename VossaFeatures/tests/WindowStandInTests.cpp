#include <VossaFeatures/WindowStandIn.h>

#include <ComponentTesting.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vossa::features;
namespace design = vossa::design;
namespace ts = vossa::design::testing_support;

namespace {
namespace VOSSA_FILE {

class WindowStandIns : public ts::DesignTest {};

// A toolbar's button: an icon-only "plus" or a text beside an icon, with its tool tip, name and
// action.
QToolButton* toolbarButton(bool withText, int& clicks) {
  auto* button = new QToolButton;
  QPixmap plus(13, 13);
  plus.fill(Qt::transparent);
  {
    QPainter painter(&plus);
    painter.fillRect(5, 0, 3, 13, Qt::red);
    painter.fillRect(0, 5, 13, 3, Qt::red);
  }
  button->setIcon(QIcon(plus));
  button->setIconSize(QSize(13, 13));
  button->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
  button->setText(withText ? QStringLiteral("Focus now…") : QStringLiteral("New Block"));
  button->setToolTip(QStringLiteral("New Block"));
  button->setAccessibleName(QStringLiteral("New Block"));
  QObject::connect(button, &QToolButton::clicked, [&clicks] { ++clicks; });
  return button;
}

// A window in native or drawn controls with the buttons in a row.
std::unique_ptr<QWidget> rowOf(const std::vector<QWidget*>& buttons, bool native) {
  auto window = ts::host();
  design::setVossaRendersNativeControls(window.get(), native);
  auto* row = new QHBoxLayout(window.get());
  for (QWidget* button : buttons) row->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
  row->addStretch();
  window->resize(400, 80);
  QApplication::processEvents();
  return window;
}

TEST_F(WindowStandIns, WithNativeControlsTheToolbarLooksLeaveTheButtonAsItIs) {
  for (const bool withText : {false, true}) {
    SCOPED_TRACE(withText ? "capsule" : "circle");
    int clicks = 0;
    QToolButton* plain = toolbarButton(withText, clicks);
    QToolButton* decorated = toolbarButton(withText, clicks);
    ToolbarStandIn* look = withText ? static_cast<ToolbarStandIn*>(new ToolbarCapsuleStandIn(decorated))
                                    : new ToolbarCircleStandIn(decorated);
    auto window = rowOf({plain, decorated}, true);
    EXPECT_TRUE(look->native());
    ASSERT_EQ(decorated->size(), plain->size());
    EXPECT_EQ(ts::picture(*decorated), ts::picture(*plain));
  }
}

TEST_F(WindowStandIns, WithoutNativeControlsTheButtonsAreDrawnAndStillWork) {
  int clicks = 0;
  QToolButton* circleButton = toolbarButton(false, clicks);
  QToolButton* capsuleButton = toolbarButton(true, clicks);
  const QSize ownSize = circleButton->sizeHint();
  auto* circle = new ToolbarCircleStandIn(circleButton);
  auto* capsule = new ToolbarCapsuleStandIn(capsuleButton);
  auto window = rowOf({circleButton, capsuleButton}, false);
  ASSERT_FALSE(circle->native());
  ASSERT_FALSE(capsule->native());

  EXPECT_EQ(circleButton->size(), QSize(32, 32));
  EXPECT_EQ(capsuleButton->height(), 32);
  EXPECT_EQ(capsuleButton->width(), capsule->drawnSize().width());
  EXPECT_GT(capsuleButton->width(), 24 + 13 + 6);  // 12 pt each side, the icon, the text
  circleButton->click();
  capsuleButton->click();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(circleButton->toolTip(), QStringLiteral("New Block"));
  EXPECT_EQ(circleButton->accessibleName(), QStringLiteral("New Block"));

  // Drawn: the circle's surface in its middle's corner-free band, its icon tinted, the outside clear.
  const design::EnvironmentValues e = design::environment(circleButton);
  const QImage image = ts::picture(*circleButton);
  EXPECT_TRUE(ts::near(image.pixel(6 * ts::scale, 16 * ts::scale), ts::premultiplied(design::Palette::surface2.resolve(e)), 3));
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);  // outside the circle
  const QRgb mark = image.pixel(16 * ts::scale, 16 * ts::scale);
  EXPECT_TRUE(ts::near(mark, ts::premultiplied(design::Palette::textPrimary.resolve(e)), 6)) << QColor(mark).name().toStdString();

  // Back in native controls: the button's own sizes again.
  design::setVossaRendersNativeControls(window.get(), true);
  QApplication::processEvents();
  EXPECT_TRUE(circle->native());
  EXPECT_EQ(circleButton->minimumSize(), QSize(0, 0));
  EXPECT_EQ(circleButton->size(), ownSize);
}

TEST_F(WindowStandIns, SearchShowsThePlaceholderWhileEmptyElseTheTextAsItStands) {
  const design::EnvironmentValues e;
  struct Case {
    QString text;
    QString shown;
    bool placeholder;
  };
  for (const Case& c : {Case{QString(), QStringLiteral("Search"), true},
                        Case{QStringLiteral("<i>read</i> & play"), QStringLiteral("<i>read</i> & play"), false}}) {
    SCOPED_TRACE(c.shown.toStdString());
    const SearchStandIn::Look look = SearchStandIn::Look::make(c.text, e);
    EXPECT_EQ(look.text, c.shown);
    EXPECT_EQ(look.textColor(e), (c.placeholder ? design::Palette::textSecondary : design::Palette::textPrimary).resolve(e));
    EXPECT_DOUBLE_EQ(look.textRect.left(), look.symbolRect.right() + SearchStandIn::spacing);
  }

  auto window = ts::host();
  auto* search = new SearchStandIn({QStringLiteral("news")}, window.get());
  search->adjustSize();
  EXPECT_EQ(search->size(), QSize(220, 32));
  EXPECT_EQ(search->focusPolicy(), Qt::NoFocus);
  const std::optional<design::AccessibleElement> element = design::accessibleElement(search);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->label, QStringLiteral("Search"));
  EXPECT_EQ(element->value, std::optional<QString>(QStringLiteral("news")));
}

}  // namespace VOSSA_FILE
}  // namespace
