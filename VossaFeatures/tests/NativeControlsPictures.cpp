// A page of every paired control in its native and its custom form, in the light and the dark
// appearance, written to review/native-controls.png for a person to look at.

#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/WindowStandIn.h>

#include <DomainModel/Insights.h>
#include <Foundation/Calendar.h>
#include <Foundation/Locale.h>
#include <VossaAppCore/CalendarSource.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <ComponentTesting.h>

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <support/Calendars.h>
#include <support/ReviewPictures.h>

using namespace vossa::features;
namespace design = vossa::design;
using vossa::domain::InsightsRange;

namespace {
namespace VOSSA_FILE {

using featuretest::caption;

// Handed to renderPage for both appearances, so the two panels come out at one size.
constexpr int scale = 2;

// Lines of text for the scroll containers to hold.
std::unique_ptr<QWidget> lines(int count, bool dark) {
  // Has no parent yet: the caller owns it until a scroll container takes it over. The captions
  // become its children through the layout.
  auto content = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(content.get());
  column->setContentsMargins(10, 6, 10, 6);
  column->setSpacing(2);
  for (int i = 1; i <= count; ++i)
    column->addWidget(caption(QStringLiteral("Line %1 of %2").arg(i).arg(count), design::Palette::textPrimary, dark,
                              design::MacTypeRole::callout));
  // Takes up spare height when the widget is made taller than its lines, which would otherwise be
  // spread apart.
  column->addStretch();
  return content;
}

// A box of a given size (taller only when what it holds needs more), outlined in the palette's
// line colour, so a container's edges show.
class Box final : public QWidget {
 public:
  Box(QSize size, QWidget* inside) : size_(size) {
    // A fixed policy makes a layout use sizeHint as it stands, so the hint below alone decides how
    // large the box is. Adding inside to the column also hands its ownership to the box.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 3);  // inside the outline's rounded corners
    column->addWidget(inside);
  }
  // Takes the larger value in each direction: a box of 200 by 90 whose content needs 120 points of
  // height becomes 200 by 120. That matters for the custom FitScroll, which holds its content at
  // full height and would be cut off in a box that insisted on 90.
  QSize sizeHint() const override { return size_.expandedTo(minimumSizeHint()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The colour is resolved for this widget at each paint, so the outline suits the appearance
    // the box ends up in and not the one it was built in.
    design::paintHairline(painter, QRectF(rect()), 6, design::Palette::line.resolve(this));
  }

 private:
  // The outer size asked for, with the margins counted in.
  QSize size_;
};

// A widget with room around it, for a focus ring to show.
QWidget* padded(QWidget* inside, int width = 0) {
  // Made without a parent; the layout that takes the room in owns it from then on, together with
  // the control inside.
  auto* room = new QWidget;
  auto* column = new QVBoxLayout(room);
  column->setContentsMargins(6, 6, 6, 6);
  // The width applies to the control and not to the room around it: 200 makes the room 212 wide
  // with its two margins of 6. Zero leaves the control its own width.
  if (width > 0) inside->setFixedWidth(width);
  column->addWidget(inside);
  return room;
}

// A toolbar button as the section toolbar makes one: the "plus" drawn as its icon, or a ring
// beside its text.
QToolButton* toolbarButton(bool withText) {
  auto* button = new QToolButton;
  // 26 device pixels at a ratio of 2 make an icon of 13 points. The painter then works in points
  // from 0 to 13, which is why the lines of the plus cross at 6.5.
  QPixmap icon(26, 26);
  icon.setDevicePixelRatio(2);
  // A pixmap created from a size starts with undefined pixels, so it has to be cleared before a
  // drawing that covers part of it.
  icon.fill(Qt::transparent);
  {
    // The enclosing block ends this painter before the pixmap is copied into the QIcon.
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap));
    if (withText) {
      // Qt measures arcs in sixteenths of a degree, counter-clockwise when positive. This one
      // starts at the top, at 90 degrees, and runs 288 degrees clockwise, which leaves a gap of 72
      // degrees at the upper left.
      painter.drawArc(QRectF(1, 1, 11, 11), 90 * 16, -288 * 16);
    } else {
      painter.drawLine(QPointF(6.5, 1.5), QPointF(6.5, 11.5));
      painter.drawLine(QPointF(1.5, 6.5), QPointF(11.5, 6.5));
    }
  }
  button->setIcon(QIcon(icon));
  button->setIconSize(QSize(13, 13));
  button->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
  button->setText(withText ? "Focus now…" : "New Block");
  return button;
}

// A row holds a recipe and not a widget, because a widget can have one parent only and each row is
// needed four times: native and custom, in light and in dark. What make returns has no parent and
// must be placed in a layout.
struct Row {
  const char* name;
  std::function<QWidget*(bool dark)> make;
};

std::vector<Row> rows() {
  // Makes a binding that reads one constant and drops what is written, so a control stays in the
  // state its row is named after. T follows from the argument, which is why text is passed as an
  // explicit QString.
  const auto noWrites = [](auto value) {
    using T = decltype(value);
    return Binding<T>([value] { return value; }, [](const T&) {});
  };
  // The rows without a match bind 9, a value none of these options has.
  const std::vector<VossaOption<int>> styles{{1, "Calm"}, {2, "Reset"}, {3, "Ground"}};
  // The lambdas run after this function has returned, so they copy noWrites and styles; a captured
  // reference to either would dangle.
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
      {"checkbox, on", [=](bool) { return new VossaCheckbox({noWrites(true), "Arrive with a breath"}); }},
      {"checkbox, off", [=](bool) { return new VossaCheckbox({noWrites(false), "Arrive with a breath"}); }},
      {"text field",
       [=](bool) { return padded(new VossaTextField({"Name", "Name", noWrites(QString("Evenings")), false, [] {}}), 200); }},
      {"text field, empty",
       [=](bool) { return padded(new VossaTextField({"Name", "Block name", noWrites(QString()), false, [] {}}), 200); }},
      {"text field, long, focus",
       [=](bool) {
         return padded(new VossaTextField(
                           {"Name", "Name", noWrites(QString("Reading, writing & every site of the long afternoon")),
                            true, [] {}}),
                       200);
       }},
      {"capsule button", [](bool) { return new VossaCapsuleButton({"Add apps", [] {}}); }},
      {"capsule button, disabled",
       [](bool) {
         auto* button = new VossaCapsuleButton({"Add apps", [] {}});
         button->setEnabled(false);
         return button;
       }},
      {"time field",
       [=](bool) {
         const vossa::Calendar berlin = vossa::testsupport::zonedCalendar("Europe/Berlin");
         // Built with the same calendar the field receives in its source, so the start and the
         // text 21:15 agree whatever time zone the machine is set to.
         const vossa::Date start = *berlin.date(vossa::DateComponents{2026, 3, std::nullopt, 28, 21, 15, 0, std::nullopt});
         return new VossaTimeField(
             {"Starts", noWrites(start), "21:15"},
             std::make_shared<vossa::appcore::FixedCalendarSource>(berlin, vossa::Locale("en_GB")));
       }},
      {"search stand-in, empty", [](bool) { return new SearchStandIn({""}); }},
      {"search stand-in, text", [](bool) { return new SearchStandIn({"news & <b>mail</b>"}); }},
      {"toolbar circle",
       [](bool) {
         QToolButton* button = toolbarButton(false);
         new ToolbarCircleStandIn(button);
         return padded(button);
       }},
      {"toolbar capsule",
       [](bool) {
         QToolButton* button = toolbarButton(true);
         new ToolbarCapsuleStandIn(button);
         return padded(button);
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
  // The pointers put into controls belong to the returned tree and are valid while the caller
  // keeps that tree alive.
  auto [root, grid] = featuretest::reviewPage(dark, "native", "custom");
  int r = 1;
  for (const Row& row : rows()) {
    grid->addWidget(caption(row.name, design::Palette::textSecondary, dark, design::MacTypeRole::callout), r, 0,
                    Qt::AlignVCenter);
    for (const bool native : {true, false}) {
      // The form is chosen by a flag on a surrounding widget, so the two forms need a cell each;
      // one flag on the whole page would give both columns the same form. The control is made
      // without a parent and comes under the flag when the layout places it in the cell.
      auto* cell = new QWidget;
      design::setVossaRendersNativeControls(cell, native);
      auto* line = new QVBoxLayout(cell);
      line->setContentsMargins(0, 0, 0, 0);
      QWidget* made = row.make(dark);
      line->addWidget(made, 0, Qt::AlignLeft | Qt::AlignVCenter);
      grid->addWidget(cell, r, native ? 1 : 2);
      // (PairedControl has no meta-object of its own, so findChildren cannot tell it from a widget.)
      if (auto* control = dynamic_cast<PairedControl*>(made)) controls.push_back(control);
      // A control may be wrapped, as padded and Box do, so the widgets below the made one are
      // searched at any depth too.
      for (QWidget* inner : made->findChildren<QWidget*>())
        if (auto* control = dynamic_cast<PairedControl*>(inner)) controls.push_back(control);
    }
    ++r;
  }
  // Column 3 holds nothing and absorbs the spare width, which keeps the name and the two forms
  // close together.
  grid->setColumnStretch(3, 1);
  // root is a structured binding, which C++ does not move implicitly on return, and a unique_ptr
  // cannot be copied.
  return std::move(root);
}

TEST(NativeControlsPictures, EveryControlInBothFormsAndAppearancesAtItsFullSize) {
  std::vector<QImage> panels;
  for (const bool dark : {false, true}) {
    std::vector<PairedControl*> controls;
    auto root = page(dark, controls);
    // Rendered first, so that the sizes and forms checked below are those the page was drawn with.
    panels.push_back(featuretest::renderPage(*root, scale));
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(controls.empty());
    for (const PairedControl* control : controls) {
      // Nothing is cut: every control has at least the room it asks for.
      const QSize wanted = control->minimumSizeHint();
      EXPECT_GE(control->width(), wanted.width()) << control->formWidget()->metaObject()->className();
      EXPECT_GE(control->height(), wanted.height()) << control->formWidget()->metaObject()->className();
      // The list mixes both columns, so each control is compared with the flag in its own
      // surroundings and not with one fixed value.
      EXPECT_EQ(control->native(), design::environment(control).vossaRendersNativeControls);
    }
  }
  EXPECT_TRUE(design::testing_support::saveReview(panels, QStringLiteral("native-controls.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
