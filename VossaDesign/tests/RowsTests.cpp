/*
 * Builds icons, rows and cards from plain values and checks what a user would meet: geometry in
 * points, colours in a rendered picture, parts that come and go, clicks, and the names a screen
 * reader gets. The tests make a window with host(), fill in a value from block() or list(), and
 * lay the row out before measuring it. Hover is imitated by sending events with enter() and
 * leave(), or by a preview set on a parent. Caller holds the state that a Block row's switch and
 * edit button write to, so it has to outlive the row.
 */
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Rows.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Switch.h>

#include <VossaDesign/RoleText.h>
#include "ComponentTesting.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::testing_support;

QPixmap solid(const QColor& color, int side = 40) {
  QPixmap pixmap(side, side);
  pixmap.fill(color);
  return pixmap;
}

// Takes points and returns the pixel holding that point: the product with scale is cut off, not
// rounded. The point must lie inside the picture, as QImage::pixel has no colour to give outside
// it.
QRgb at(const QImage& image, double x, double y) {
  return image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

// The caller's side of a Block row: the switch's value and the edit button's presses.
struct Caller {
  bool isOn = true;
  int edits = 0;
  // Both lambdas hold `this`, so a Caller must stay where it is and live as long as any row using
  // the binding. The tests declare it before the row, which is then destroyed first.
  Binding<bool> binding() {
    return Binding<bool>([this] { return isOn; }, [this](const bool& v) { isOn = v; });
  }
};

// A row with everything ordinary filled in and no drop line or drop target; tests change single
// fields of the returned value. The edit action refers to `caller`, with the same lifetime rule as
// its binding.
BlockRow::Value block(Caller& caller) {
  return {"briefcase",
          IdentityTone::lavender,
          QStringLiteral("Deep Work"),
          QStringLiteral("Weekdays 9:00–12:00"),
          QStringLiteral("On now"),
          QStringLiteral("Firm"),
          caller.binding(),
          false,
          RowState{false, false},
          std::nullopt,
          NowAction{QStringLiteral("Edit"), [&caller] { ++caller.edits; }},
          QStringLiteral("Deep Work, weekdays 9 to 12")};
}

ListRow::Value list(std::vector<AppIcon> icons, std::optional<QString> more) {
  return {std::move(icons), std::move(more), QStringLiteral("Social"), QStringLiteral("8 apps"), RowState{false, false},
          std::nullopt};
}

// The event goes straight to this widget and is handled before the call returns, so a check may
// follow at once. The real pointer does not move.
void enter(QWidget& widget) {
  QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(&widget, &event);
}
void leave(QWidget& widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(&widget, &event);
}

// The text part under `root` that holds `text`, if any.
RoleText* textShowing(const QWidget& root, const QString& text) {
  // Hidden parts are found too, which lets a test ask whether a part that exists is visible. The
  // text must match exactly, and the first match wins.
  for (RoleText* part : descendants<RoleText>(root))
    if (part->text() == text) return part;
  return nullptr;
}

// A widget's rectangle in the coordinates of `root`.
QRect placeIn(const QWidget& root, const QWidget* widget) {
  // QRect::right() is the last column inside the rectangle, left + width - 1, so the tests add 1
  // to it when they measure a gap to the next part.
  return QRect(widget->mapTo(&root, QPoint(0, 0)), widget->size());
}

// What a screen reader reads under `widget`, in order: each shown element with a name, and the
// elements inside those without one.
QStringList readInOrder(QAccessibleInterface* iface) {
  // A missing interface gives an empty list. A child with a name hides whatever lies inside it,
  // and an invisible child is passed over together with its contents.
  QStringList names;
  for (int i = 0; iface && i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    if (!child || child->state().invisible) continue;
    const QString name = child->text(QAccessible::Name);
    if (!name.isEmpty())
      names << name;
    else
      names << readInOrder(child);
  }
  return names;
}
QStringList readInOrder(QWidget& widget) { return readInOrder(QAccessible::queryAccessibleInterface(&widget)); }

// ---- Icons

TEST(AppIconStack, KeepsTheFirstFiveIconsInOrderOnOverlappingPlatesAndShowsMoreAsGiven) {
  const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, Qt::black, Qt::gray};
  std::vector<AppIcon> eight;
  std::vector<qint64> keys;
  for (const QColor& c : colors) {
    eight.push_back(AppIcon::image(solid(c)));
    // Copies of a pixmap share its cache key, so comparing keys later shows that the stack holds
    // the very images given, in their order, and not redrawn ones.
    keys.push_back(eight.back().as<AppIcon::Image>()->image.cacheKey());
  }
  auto window = host();
  // Above, at and below the limit of five: 8 icons keep 5, 5 keep 5, and 2 keep 2. The text about
  // more is the same each time, whether or not icons were dropped.
  for (std::size_t given : {std::size_t{8}, std::size_t{5}, std::size_t{2}}) {
    SCOPED_TRACE(testing::Message() << given << " icons");
    AppIconStack stack({std::vector<AppIcon>(eight.begin(), eight.begin() + static_cast<long>(given)),
                        QStringLiteral("and 3 more")},
                       window.get());
    const std::size_t kept = std::min<std::size_t>(given, 5);
    ASSERT_EQ(stack.value().icons.size(), kept);
    for (std::size_t i = 0; i < kept; ++i)
      EXPECT_EQ(stack.value().icons[i].as<AppIcon::Image>()->image.cacheKey(), keys[i]);
    auto* more = descendant<RoleText>(stack);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("and 3 more"));  // never a count of its own
    EXPECT_TRUE(isAccessibilityHidden(&stack));

    stack.show();
    stack.adjustSize();
    QApplication::processEvents();
    // Plates of 23 pt, each 4 pt over the one before, then 4 pt to the text.
    const int strip = 23 + static_cast<int>(kept - 1) * 19;
    EXPECT_EQ(placeIn(stack, more).left(), strip + 4);
    const QImage image = picture(stack);
    const double middle = stack.height() / 2.0;
    const QRgb card = premultiplied(Palette::surface1.resolve(environment(window.get())));
    for (std::size_t i = 0; i < kept; ++i) {
      const double left = i * 19.0;
      // Ten points in is clear of the next plate, which begins 19 pt after this one.
      EXPECT_TRUE(near(at(image, left + 10, middle), premultiplied(colors[i]))) << "icon " << i;
      if (i > 0) {
        // The later plate lies over the earlier icon: a ring of card colour parts them.
        EXPECT_TRUE(near(at(image, left + 0.8, middle), card)) << "plate " << i;
        // The earlier plate reaches 4 pt into this one, so at 2 pt both cover the spot, and this
        // icon's colour there shows that the later one is on top.
        EXPECT_TRUE(near(at(image, left + 2, middle), premultiplied(colors[i]))) << "overlap " << i;
      }
    }
  }
}

// The smallest x + y (in points) of a pixel drawn in the top-left quarter of a picture, over its
// four corners (each mirrored onto the top-left one): how far the outline keeps from the corners.
double cornerReach(const QImage& image) {
  // Stays at this huge value if no pixel is more than half opaque, so an empty picture cannot pass
  // for a sharp corner. A pixel's centre lies half a pixel in on both axes, hence x + y + 1 before
  // the division into points. Taking the least over four corners lets one corner make up for a gap
  // between dashes at another.
  double least = 1e9;
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x)
      for (const QPoint& p : {QPoint(x, y), QPoint(w - 1 - x, y), QPoint(x, h - 1 - y), QPoint(w - 1 - x, h - 1 - y)})
        if (qAlpha(image.pixel(p)) > 128) least = std::min(least, (x + y + 1.0) / scale);
  return least;
}

QImage blank(double side) {
  QImage image(static_cast<int>(side * scale), static_cast<int>(side * scale), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  return image;
}

TEST(AppIconView, NotInstalledIsADashedOutlineWithQuarterSideCornersAndNothingFilled) {
  auto window = host();
  const EnvironmentValues e = environment(window.get());
  const QRgb line = premultiplied(Palette::textSecondary.resolve(e));
  for (double side : {24.0, 20.0}) {
    SCOPED_TRACE(testing::Message() << "side " << side);
    AppIconView view({AppIcon::notInstalled(), side}, window.get());
    EXPECT_EQ(view.size(), QSize(int(side), int(side)));
    const QImage image = picture(view);

    // The corners are those of a card shape of radius side / 4 (6 pt at 24, 5 pt at 20), not of
    // a radius a point away.
    const auto reference = [side](double radius) {
      // Filled rather than dashed, but drawn at the same size and scale and measured by the same
      // cornerReach(), so the two outlines can be compared directly.
      QImage shape = blank(side);
      QPainter p(&shape);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.fillPath(CardShape(radius).path(QRectF(0, 0, side, side)), Qt::black);
      p.end();
      return cornerReach(shape);
    };
    const double drawn = cornerReach(image);
    const double expected = reference(side / 4);
    // Nearness is compared instead of an exact figure, since antialiasing and dashes shift the
    // reach a little. At side 24 the drawn corner has to be closer to radius 6 than to 5 or 7; at
    // side 20, closer to 5 than to 4 or 6.
    EXPECT_LT(std::abs(drawn - expected), std::abs(drawn - reference(side / 4 - 1)));
    EXPECT_LT(std::abs(drawn - expected), std::abs(drawn - reference(side / 4 + 1)));

    // Nothing filled inside the 1 pt line.
    const QPainterPath inside = CardShape(side / 4).inset(1.5).path(QRectF(0, 0, side, side));
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (inside.contains(QPointF((x + 0.5) / scale, (y + 0.5) / scale))) {
          // An assertion, so the first stray pixel ends the test instead of reporting each one in
          // a filled square.
          ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
        }

    // Along the line, 2 pt dashes and 2 pt gaps in the secondary text colour.
    QPainterPath middle = CardShape(side / 4).inset(0.5).path(QRectF(0, 0, side, side));
    int drawnSteps = 0, steps = 0, run = 0, longest = 0;
    bool lined = false;
    // Steps of about a quarter point along the path; Qt's percentages are not quite even along
    // curves, which the loose limits below allow for. A dash that crosses the path's start is
    // counted as two runs, so it cannot lengthen `longest`.
    for (double t = 0; t < 1; t += 0.25 / middle.length(), ++steps) {
      const QPointF p = middle.pointAtPercent(t);
      const QRgb pixel = at(image, p.x(), p.y());
      const bool on = qAlpha(pixel) > 128;
      // One pixel of the right colour is enough, with a wide tolerance, because many samples fall
      // on pixels the line only partly covers.
      if (on && near(pixel, line, 40)) lined = true;
      drawnSteps += on;
      run = on ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    EXPECT_TRUE(lined);
    // Equal dashes and gaps put half the samples on the line. A solid outline would give about 1
    // and a missing one 0.
    EXPECT_NEAR(static_cast<double>(drawnSteps) / steps, 0.5, 0.15);
    // Twelve quarter-point steps at most: a 2 pt dash is about eight, and the rest is room for its
    // soft ends.
    EXPECT_LE(longest * 0.25, 3.0);  // no dash much longer than 2 pt
  }
}

TEST(AppIconView, AnImageIsStretchedToTheWholeSquare) {
  auto window = host();
  QPixmap wide(120, 30);  // of another shape and size
  wide.fill(Qt::blue);
  AppIconView view({AppIcon::image(wide), 24}, window.get());
  const QImage image = picture(view);
  // Fitted with its shape kept, a 120 by 30 image would be 24 by 6 and leave the top and bottom
  // empty. Colour at 0.3 and 23.7 shows that it fills the height, right into the corners.
  for (const QPointF& p : {QPointF(0.3, 0.3), QPointF(23.7, 23.7), QPointF(12, 12)})
    EXPECT_TRUE(near(at(image, p.x(), p.y()), premultiplied(Qt::blue))) << p.x() << "," << p.y();
}

// ---- Block rows

TEST(BlockRow, EditButtonDropLineAndStatusFollowHoverEditActionAndDropTarget) {
  enum class Hover { none, pointer, preview };
  struct Case {
    const char* name;
    Hover hover;
    bool edit, dropTarget, dropLine, status;
    // What the row must show for the inputs above. Edit needs hover, an action and no drop target;
    // the drop line needs both its text and a drop target; the status shows whenever it is given,
    // unless the drop line takes its place. So a drop target without a drop line still loses Edit
    // but keeps its status.
    bool showsEdit, showsDropLine, showsStatus;
  };
  const Case cases[] = {
      {"pointer over a row with an edit action", Hover::pointer, true, false, false, true, true, false, true},
      {"preview hover", Hover::preview, true, false, false, true, true, false, true},
      {"not hovered", Hover::none, true, false, false, true, false, false, true},
      {"no edit action", Hover::pointer, false, false, false, true, false, false, true},
      {"a drop line only while a drop target", Hover::none, false, false, true, true, false, false, true},
      {"drop target with a drop line", Hover::pointer, true, true, true, true, false, true, false},
      {"drop target without a drop line keeps the status", Hover::preview, true, true, false, true, false, false, true},
      {"drop target without a status", Hover::none, false, true, true, false, false, true, false},
      {"nothing trailing", Hover::none, false, false, false, false, false, false, false},
  };
  auto window = host();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Caller caller;
    BlockRow::Value v = block(caller);
    if (!c.edit) v.edit.reset();
    if (!c.status) v.status.reset();
    v.state.isDropTarget = c.dropTarget;
    if (c.dropLine) v.dropLine = QStringLiteral("Add Social here");
    // Declared after `caller`, so at the end of each case the holder and the row in it go first,
    // while the row's binding and edit action still point at a live Caller.
    auto holder = std::make_unique<QWidget>(window.get());
    BlockRow* row = nullptr;
    if (c.hover == Hover::preview) {
      // Made on its own and then put under the preview, as a card's rows are.
      setVossaInteractionPreview(holder.get(), InteractionPreview::hover);
      row = new BlockRow(v);
      // Until this call the row has no parent to learn the preview from, so it must pick it up on
      // being moved and not only when it is made.
      row->setParent(holder.get());
    } else {
      row = new BlockRow(v, holder.get());
    }
    lay(*holder, 560);
    lay(*row, 560);
    if (c.hover == Hover::pointer) enter(*row);
    QApplication::processEvents();

    auto* edit = descendant<BorderedButton>(*row);
    auto* dropLine = descendant<DropLine>(*row);
    auto* mode = descendant<VossaChip>(*row);
    RoleText* status = textShowing(*row, QStringLiteral("On now"));
    // The button, drop line and chip must exist even when they are not shown. Only the status may
    // be missing, and only when the value has none.
    ASSERT_TRUE(edit && dropLine && mode && (status || !c.status));
    EXPECT_EQ(edit->isVisible(), c.showsEdit);
    EXPECT_EQ(dropLine->isVisible(), c.showsDropLine);
    if (status) {
      EXPECT_EQ(status->isVisible(), c.showsStatus);
    }
    if (c.showsEdit) {
      EXPECT_EQ(edit->label(), QStringLiteral("Edit"));
      // Just before the mode chip, 10 pt from it.
      EXPECT_EQ(placeIn(*row, edit).right() + 1 + 10, placeIn(*row, mode).left());
      edit->click();
      // The Caller is new for each case, so exactly one press is expected here.
      EXPECT_EQ(caller.edits, 1);
    }
    if (c.showsDropLine) {
      EXPECT_EQ(dropLine->value().text, QStringLiteral("Add Social here"));
    }
    if (c.hover == Hover::pointer) {
      // Leaving hides the button at once; the rest stays.
      leave(*row);
      // Checked without running the event loop, so the button has to be hidden within the Leave
      // event itself.
      EXPECT_FALSE(edit->isVisible());
      EXPECT_EQ(dropLine->isVisible(), c.showsDropLine);
    }
  }
}

TEST(BlockRow, UnavailableSwitchIsDisabledAndTurnsTheStatusSecondaryWhileADisabledParentDisablesEither) {
  struct Case {
    bool unavailable;
    bool parentEnabled;
    bool switchEnabled;
  };
  // The switch works only when it is available and its parent is enabled: one case out of four.
  const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
  auto window = host();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unavailable " << c.unavailable << ", parent enabled " << c.parentEnabled);
    Caller caller;
    BlockRow::Value v = block(caller);
    v.switchUnavailable = c.unavailable;
    QWidget parent(window.get());
    auto* row = new BlockRow(v, &parent);
    // Disabled after the row is made, so the state has to reach the switch through the widget tree
    // and cannot be read once in the constructor.
    parent.setEnabled(c.parentEnabled);
    lay(parent, 560);
    lay(*row, 560);
    auto* toggle = descendant<VossaSwitch>(*row);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->isEnabled(), c.switchEnabled);
    EXPECT_EQ(toggle->formWidget()->isEnabled(), c.switchEnabled);
    RoleText* status = textShowing(*row, QStringLiteral("On now"));
    ASSERT_NE(status, nullptr);
    // The colour follows `unavailable` alone; a disabled parent by itself leaves the accent
    // colour.
    EXPECT_EQ(status->color(), c.unavailable ? Palette::textSecondary : Palette::accentText);
    // The switch is the caller's: a click writes the binding only when it can be used.
    static_cast<QAbstractButton*>(toggle->formWidget())->click();
    // The value starts as true. A click on a working switch writes false, while a disabled button
    // ignores click() and leaves it true, so the value ends as the opposite of switchEnabled.
    EXPECT_EQ(caller.isOn, !c.switchEnabled);
  }
}

TEST(BlockRow, ALongStatusKeepsOneLineAtItsFullWidthAndTheTitlesWrap) {
  auto window = host();
  Caller caller;
  BlockRow::Value v = block(caller);
  v.status = QStringLiteral("Ultra Hard until Friday at noon, then gentle again");
  BlockRow row(v, window.get());
  lay(row, 500);
  RoleText* status = textShowing(row, *v.status);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->height(), static_cast<int>(std::ceil(status->lineHeight())));
  // With one line's height checked above, the full natural width shows that the text is neither
  // wrapped nor cut short. The titles have to give way instead.
  EXPECT_GE(status->width(), static_cast<int>(std::ceil(status->naturalWidth())));
  auto* titles = descendant<RowTitles>(row);
  EXPECT_GT(titles->height(), 32);  // wrapped past headline + callout on one line each
  EXPECT_GT(row.height(), BlockRow::minimumHeight);
  // The wrapped titles must end before the status begins and not run beneath it.
  EXPECT_LE(placeIn(row, titles).right(), placeIn(row, status).left());
}

// ---- The row frame

TEST(SelectableRow, ADropTargetShowsTheSelectionFillUnderTheActiveEdgeAndStillTakesClicks) {
  auto window = host();
  const EnvironmentValues e = environment(window.get());
  const auto make = [&](RowState state) {
    auto row = std::make_unique<ListRow>(list({}, std::nullopt), window.get());
    ListRow::Value v = row->value();
    v.state = state;
    // The state arrives through set() on an existing row, so this also covers a row that changes
    // state after it has been made.
    row->set(v);
    lay(*row, 400, 20, 20);
    return row;
  };
  auto target = make(RowState{false, true});
  auto selected = make(RowState{true, false});
  auto resting = make(RowState{false, false});
  const QImage targetImage = picture(*target);
  const QImage selectedImage = picture(*selected);
  const QImage restingImage = picture(*resting);
  // Half the height keeps the samples away from the rounded corners. At x = 5 they also fall in
  // the margin before the titles, which start at 10 pt, so only the row's own fill is read.
  const double middle = target->height() / 2.0;

  const QRgb selection = premultiplied(Palette::selectionFill.resolve(e));
  EXPECT_TRUE(near(at(targetImage, 5, middle), selection));
  EXPECT_TRUE(near(at(selectedImage, 5, middle), selection));
  EXPECT_EQ(qAlpha(at(restingImage, 5, middle)), 0);  // no fill until the pointer comes
  // The lit edge lies over the fill along the edge, only on the drop target.
  EXPECT_FALSE(near(at(targetImage, 0.3, middle), at(selectedImage, 0.3, middle)));
  EXPECT_TRUE(target->dropOutline()->isVisible());
  EXPECT_FALSE(selected->dropOutline()->isVisible());
  // Corners of radius 10: clear 2.5 pt in along the diagonal (a radius of 6 would fill it),
  // filled 4.5 pt in.
  for (const QImage* image : {&targetImage, &selectedImage}) {
    // The corner's centre is at (10, 10). The point (2.5, 2.5) is 7.5 * 1.41 = 10.6 pt from it,
    // just outside the radius, and (4.5, 4.5) is 7.8 pt away, inside. With a radius of 6 the first
    // point would be 4.9 pt from (6, 6) and filled.
    EXPECT_LT(qAlpha(at(*image, 2.5, 2.5)), 16);
    EXPECT_GT(qAlpha(at(*image, 4.5, 4.5)), 16);
  }

  // A press over the outline and between the items reaches the row through the window.
  int presses = 0;
  struct Counter : QObject {
    int* count;
    explicit Counter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MouseButtonPress) ++*count;
      // False lets the event go on to the row; the filter only counts.
      return false;
    }
  } counter(&presses);
  target->installEventFilter(&counter);
  // The three rows lie at the same place in the window, and later siblings are on top. Without
  // this the resting row, made last, would be found at these points.
  target->raise();
  for (const QPoint& point : {QPoint(2, int(middle)), QPoint(target->width() - 3, int(middle))}) {
    const QPoint inWindow = target->mapTo(window.get(), point);
    // childAt() gives the innermost widget at a point, so getting the row itself means that
    // neither the outline nor a part of the row takes the pointer there.
    EXPECT_EQ(window->childAt(inWindow), target.get());
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(inWindow), QPointF(inWindow), window->mapToGlobal(QPointF(inWindow)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent to the window and not to the row, so that Qt itself picks the receiver. An event sent
    // straight to the row would arrive whatever lay over it.
    QApplication::sendEvent(handle, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(inWindow), QPointF(inWindow),
                        window->mapToGlobal(QPointF(inWindow)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Qt keeps sending mouse events to the pressed widget until the button is released, so without
    // this the second press would not be a fresh choice of receiver.
    QApplication::sendEvent(handle, &release);
  }
  EXPECT_EQ(presses, 2);
}

TEST(Rows, MinimumHeightsAndWhatMakesARowTaller) {
  auto window = host();
  Caller caller;
  BlockRow blockRow(block(caller), window.get());
  ListRow listRow(list({AppIcon::notInstalled()}, std::nullopt), window.get());
  AppRow appRow({AppIcon::notInstalled(), QStringLiteral("Slack"), std::nullopt, std::nullopt}, window.get());
  WebsiteRow websiteRow({QStringLiteral("youtube.com"), QStringLiteral("and its subdomains")}, window.get());
  const std::pair<QWidget*, int> rows[] = {{&blockRow, 52}, {&listRow, 48}, {&appRow, 40}, {&websiteRow, 40}};
  for (const auto& [row, height] : rows) {
    lay(*row, 560);
    EXPECT_EQ(row->height(), height);
    // The hint must agree with the height laid out, since a layout around the row goes by the
    // hint.
    EXPECT_EQ(row->sizeHint().height(), height);
  }
  // The app row's lone name sits in the middle of its 40 pt.
  auto* name = descendant<RoleText>(appRow);
  EXPECT_NEAR(placeIn(appRow, name).center().y(), 20, 1);

  BlockRow::Value twoLines = blockRow.value();
  twoLines.schedule = QStringLiteral("Weekdays 9:00–12:00\nWeekends 10:00–11:00");
  blockRow.set(twoLines);
  lay(blockRow, 560);
  // Padding, the name's line, two schedule lines, padding: 64 pt. With one schedule line the same
  // sum is 48, below the minimum, which is why the row stood at 52 before.
  EXPECT_EQ(blockRow.height(), 8 + 16 + 2 * 16 + 8);
  // A long line wraps the same way, in a card as on its own.
  RowsCard card([] {
    Caller unused;
    BlockRow::Value v = block(unused);
    // `unused` is gone when this lambda returns, but the row lives on in the card. The constant
    // binding and the dropped edit action remove both references to it.
    v.isOn = Binding<bool>::constant(true);
    v.edit.reset();
    v.schedule = QStringLiteral("Monday, Tuesday, Wednesday, Thursday and Friday from 6:00 to 9:30, and Saturday");
    return std::vector<QWidget*>{new BlockRow(v)};
  }, window.get());
  lay(card, 400);
  ASSERT_EQ(card.rows().size(), 1u);
  QWidget* only = card.rows().front();
  EXPECT_GT(only->height(), 52);
  // The card must ask the row for its height at the width it really gets; the plain size hint
  // would not account for the wrapping.
  EXPECT_EQ(only->height(), only->heightForWidth(only->width()));
}

TEST(RowsCard, RowsStandTwoPointsApartSixPointsInFromTheCardsEdges) {
  auto window = host();
  QWidget holder(window.get());
  holder.setGeometry(0, 0, 440, 240);
  holder.show();
  RowsCard card([] {
    std::vector<QWidget*> rows;
    for (const char* name : {"Social", "Games", "News"})
      rows.push_back(new ListRow({{}, std::nullopt, QString::fromLatin1(name), QStringLiteral("2 apps"),
                                  RowState{false, false}, std::nullopt}));
    return rows;
  }, &holder);
  lay(card, 400, 20, 20);
  const std::vector<QWidget*> rows = card.rows();
  ASSERT_EQ(rows.size(), 3u);
  // The card is 400 wide, so a row gets 400 - 2 * 6 = 388.
  EXPECT_EQ(rows[0]->geometry(), QRect(6, 6, 388, 48));
  EXPECT_EQ(rows[1]->y(), 6 + 48 + 2);
  EXPECT_EQ(rows[2]->y(), 6 + 2 * (48 + 2));
  // 6 + 144 + 4 + 6 = 160: the gaps lie only between rows, two for three rows.
  EXPECT_EQ(card.height(), 6 + 3 * 48 + 2 * 2 + 6);
  // The card behind: surface 1 in the margin, nothing between the rows but the card itself.
  const QImage behind = picture(holder);
  const QRgb surface = premultiplied(Palette::surface1.resolve(environment(window.get())));
  EXPECT_TRUE(near(at(behind, 20 + 200, 20 + 3), surface));
  // The card starts at 20 in the holder and its first row ends 6 + 48 = 54 pt below that, so one
  // point further is the middle of the 2 pt gap.
  EXPECT_TRUE(near(at(behind, 20 + 200, 20 + 6 + 48 + 1), surface));
}

// ---- List, app and website rows

TEST(ListRow, WithoutIconsShowsNoStackNorMoreAndItsTitlesStartAtTheMargin) {
  auto window = host();
  ListRow row(list({}, QStringLiteral("and 3 more")), window.get());
  lay(row, 400);
  auto* stack = descendant<AppIconStack>(row);
  ASSERT_NE(stack, nullptr);
  // With no icons the whole stack is hidden, and the text about more goes with it although it was
  // given. The titles then move to the 10 pt margin as if there were no stack.
  EXPECT_FALSE(stack->isVisible());
  EXPECT_EQ(placeIn(row, descendant<RowTitles>(row)).left(), 10);

  row.set(list({AppIcon::notInstalled(), AppIcon::notInstalled(), AppIcon::notInstalled()}, QStringLiteral("and 3 more")));
  lay(row, 400);
  EXPECT_TRUE(stack->isVisible());
  // The stack made at the start is shown again and not replaced, so a pointer to it stays good
  // across set().
  EXPECT_EQ(descendant<AppIconStack>(row), stack);
  EXPECT_EQ(placeIn(row, stack).left(), 10);
  EXPECT_EQ(placeIn(row, descendant<RowTitles>(row)).left(), placeIn(row, stack).right() + 1 + 10);
}

TEST(AppRow, RemoveLinkOnlyWhileHoveredAndANameGreyedWhenNotInstalled) {
  auto window = host();
  int removes = 0;
  const NowAction remove{QStringLiteral("Remove"), [&removes] { ++removes; }};
  struct Case {
    bool installed;
    bool hasRemove;
    bool previewHover;
  };
  // `removes` runs on through the cases, and only the first one clicks. Another case that clicks
  // would need its own count for the check against 1 to hold.
  for (const Case& c : {Case{true, true, false}, Case{false, true, true}, Case{true, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.installed << c.hasRemove << c.previewHover);
    QWidget holder(window.get());
    if (c.previewHover) setVossaInteractionPreview(&holder, InteractionPreview::hover);
    auto* row = new AppRow({c.installed ? AppIcon::image(solid(Qt::red)) : AppIcon::notInstalled(),
                            QStringLiteral("Slack"), QStringLiteral("Opened 3 times"),
                            c.hasRemove ? std::optional<NowAction>(remove) : std::nullopt},
                           &holder);
    lay(holder, 400);
    lay(*row, 400);
    auto* link = descendant<LinkButton>(*row);
    ASSERT_NE(link, nullptr);
    // Before any event, only the preview can show the link, and only where there is something to
    // remove.
    EXPECT_EQ(link->isVisible(), c.previewHover && c.hasRemove);
    if (!c.previewHover) {
      enter(*row);
      EXPECT_EQ(link->isVisible(), c.hasRemove);
      // The link ends at 396 in a row 400 wide, a 4 pt margin.
      EXPECT_EQ(placeIn(*row, link).right() + 1, 400 - 4);  // against the trailing edge
      link->click();
      EXPECT_EQ(removes, 1);
      leave(*row);
      EXPECT_FALSE(link->isVisible());
    }
    RoleText* name = textShowing(*row, QStringLiteral("Slack"));
    ASSERT_NE(name, nullptr);
    // Nothing but the icon tells the row that the app is not installed; the value has no separate
    // flag for it.
    EXPECT_EQ(name->color(), c.installed ? Palette::textPrimary : Palette::textSecondary);
    EXPECT_EQ(descendant<AppIconView>(*row)->size(), QSize(24, 24));
  }
}

TEST(WebsiteRow, DomainsStartAtOneXWhateverTheDetail) {
  auto window = host();
  std::optional<int> x;
  for (const auto& [domain, detail] : {std::pair{"x.com", "and its subdomains"}, std::pair{"news.ycombinator.com", "this address only"},
                                       std::pair{"a-much-longer-name.example.org", "3"}}) {
    WebsiteRow row({QString::fromLatin1(domain), QString::fromLatin1(detail)}, window.get());
    lay(row, 380);
    RoleText* text = textShowing(row, QString::fromLatin1(domain));
    ASSERT_NE(text, nullptr);
    // The first row sets the position that the others have to match, so a start that moved with
    // the length of the domain or detail would show.
    if (!x) x = placeIn(row, text).left();
    EXPECT_EQ(placeIn(row, text).left(), *x) << domain;
  }
  // Equal positions alone could all be wrong, so the position itself is checked too: 38 pt.
  EXPECT_EQ(x, 4 + 24 + 10);
}

// ---- Accessibility

TEST(RowsAccessibility, EachRowReadsAsItsPartsSay) {
  auto window = host();
  Caller caller;
  BlockRow::Value v = block(caller);
  // Markup in a name has to be read out as typed, tags included, and not taken as rich text.
  v.name = QStringLiteral("<b>Deep</b> & Work");
  BlockRow blockRow(v, window.get());
  lay(blockRow, 560);
  enter(blockRow);
  // The row's own description comes first, then its parts. Edit is in the list because the pointer
  // entered the row above.
  EXPECT_EQ(readInOrder(blockRow), (QStringList{QStringLiteral("Deep Work, weekdays 9 to 12"), QStringLiteral("On now"),
                                                QStringLiteral("Edit"), QStringLiteral("Firm"),
                                                QStringLiteral("<b>Deep</b> & Work")}));
  v.state.isDropTarget = true;
  v.dropLine = QStringLiteral("Add Social");
  blockRow.set(v);
  // No leave() was sent, so the pointer still counts as over the row, yet Edit is gone: the drop
  // line replaces both it and the status for the reader as it does on screen.
  EXPECT_EQ(readInOrder(blockRow), (QStringList{QStringLiteral("Deep Work, weekdays 9 to 12"), QStringLiteral("Add Social"),
                                                QStringLiteral("Firm"), QStringLiteral("<b>Deep</b> & Work")}));

  ListRow listRow(list({AppIcon::notInstalled()}, QStringLiteral("and 1 more")), window.get());
  lay(listRow, 400);
  // The icons and the text about more add nothing here; the title and detail are read as one
  // element.
  EXPECT_EQ(readInOrder(listRow), QStringList{QStringLiteral("Social, 8 apps")});

  AppRow appRow({AppIcon::notInstalled(), QStringLiteral("Slack"), QStringLiteral("Not installed"),
                 NowAction{QStringLiteral("Remove"), [] {}}},
                window.get());
  WebsiteRow websiteRow({QStringLiteral("youtube.com"), QStringLiteral("and its subdomains")}, window.get());
  lay(appRow, 400);
  lay(websiteRow, 400);
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(&appRow);
  QAccessibleInterface* website = QAccessible::queryAccessibleInterface(&websiteRow);
  EXPECT_EQ(app->text(QAccessible::Name), QStringLiteral("Slack, Not installed"));
  enter(appRow);
  // The row is a single element, so its name has to take in the link while it is shown. The same
  // interface is asked again, which means the name is worked out afresh and not kept from before.
  EXPECT_EQ(app->text(QAccessible::Name), QStringLiteral("Slack, Not installed, Remove"));
  EXPECT_EQ(website->text(QAccessible::Name), QStringLiteral("youtube.com, and its subdomains"));
  // No children, or the name, detail and link would be read a second time after the row's joined
  // name.
  EXPECT_EQ(app->childCount(), 0);
  EXPECT_EQ(website->childCount(), 0);  // never the globe on its own
}

}  // namespace VOSSA_FILE
}  // namespace
