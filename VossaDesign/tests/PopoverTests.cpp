/*
 * Checks the popover's parts as laid-out widgets: their sizes, drawn colours, accessible names and
 * reactions to keys and the pointer. Most tests put a part into a Holder, lay it out, and then
 * read geometry or sample a picture of the window. Input is sent straight to the widget as
 * synthetic events, and actions count their runs so that a double or missing click shows. Rows
 * fade their highlight over time, so a picture may be taken only after the fade has settled.
 */
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Popover.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ComponentTesting.h"

#include <memory>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::testing_support;

constexpr int scale = 2;  // device pixels per point in the pictures

// Takes a position in points and reads the device pixel there: at scale 2, the point (20, 10.5) is
// pixel (40, 21). The point must lie inside the picture.
QRgb pixelAt(const QImage& image, QPointF point) {
  return image.pixel(static_cast<int>(point.x() * scale), static_cast<int>(point.y() * scale));
}

// A window at the base text size, its parts in a column with room around them for focus rings.
struct Holder {
  QWidget window;
  // Owned by the window, which it is installed on as the layout.
  QVBoxLayout* column;

  // The width is that of the parts, not of the window: 288 gives a window of 308 with the two 10
  // pt margins. Zero leaves the width to the contents.
  explicit Holder(int width = 0) {
    // Fixing the text scale keeps the expected heights independent of the desktop the tests run
    // on.
    setVossaSystemTextScale(&window, 1.0);
    column = new QVBoxLayout(&window);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    if (width > 0) window.setFixedWidth(width + 20);
  }
  template <class T>
  T* add(T* widget) {
    // Adding to the layout makes the widget a child of the window, which then deletes it. The
    // pointer is valid as long as the Holder lives.
    column->addWidget(widget);
    return widget;
  }
  // Shown (offscreen), so that companions such as the focus ring show as well.
  void lay() {
    // The layout is activated last so that geometry can be read right after this call, without
    // waiting for events.
    window.show();
    window.adjustSize();
    window.layout()->activate();
  }
};

// Shared by all buttons made with the helper below, so a test that counts must set it to 0 first.
int clicks = 0;
BreatheNowButton::Value breathe(BreatheNowPlacement placement, std::optional<QString> detail,
                                std::optional<QString> shortcut) {
  return {QStringLiteral("Breathe now"), std::move(detail), std::move(shortcut), placement, [] { ++clicks; }};
}

// Waits for a row's highlight to finish fading to `color`.
bool settlesOn(RowHighlight* highlight, const QColor& color) {
  QElapsedTimer clock;
  clock.start();
  // Compares at 8 bits per channel, as a fade may end a rounding step away from the exact colour.
  // The loop runs events in slices of up to 20 ms because the animation needs the event loop to
  // advance.
  const auto settled = [&] { return highlight->currentFill().rgba() == color.rgba(); };
  while (!settled() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Checks once more after the loop, so running out of the 5 s gives false instead of hanging the
  // test.
  return settled();
}

// Sends both halves of a keystroke, since a button may act on the press or on the release.
// Delivery is immediate, so the events can live on the stack.
void sendKey(QWidget* target, Qt::Key key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &down);
  QApplication::sendEvent(target, &up);
}

// The last argument is what is still held after the event: the left button for a press or a drag,
// and nothing for a release.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// One part asks for less than the column and one for more than the whole popover. The width must
// stay 320 in both cases, which leaves 320 - 2 × 16 = 288 for the column.
TEST(PopoverContent, IsExactly320WideWhateverItsContentAsks) {
  for (const int asked : {40, 600}) {
    SCOPED_TRACE(asked);
    auto* part = new QWidget;
    part->setMinimumSize(asked, 20);
    auto* row = new PopoverRow({QStringLiteral("Open Vossa"), std::nullopt, [] {}});
    auto* breathe = new BreatheNowButton(
        {QStringLiteral("Breathe now"), QStringLiteral("three calm minutes before your Evening Block starts"),
         QStringLiteral("⌃⌥⌘B"), BreatheNowPlacement::popover, [] {}});
    PopoverContent content({part, breathe, row});
    setVossaSystemTextScale(&content, 1.0);
    content.show();
    content.adjustSize();
    content.layout()->activate();
    EXPECT_EQ(content.width(), PopoverContent::fixedWidth);
    EXPECT_EQ(content.sizeHint().width(), PopoverContent::fixedWidth);
    // A row spans the column inside the 16 pt insets; a part that does not grow sits at the leading edge.
    EXPECT_EQ(row->geometry(), QRect(16, row->y(), 288, row->height()));
    EXPECT_EQ(part->x(), 16);
    // A text that wraps makes the capsule taller; nothing is cut.
    EXPECT_EQ(breathe->width(), 288);
    // 40 is the height with one line of text at the base size, so a greater height proves that the
    // long detail wrapped.
    EXPECT_GT(breathe->height(), 40);
    EXPECT_EQ(breathe->height(), breathe->heightForWidth(288));
    EXPECT_EQ(content.height(), content.heightForWidth(320));
  }
}

// The minimum height grows by 2 pt per text step, from 40 to 46 at step 3. Detail and shortcut are
// each present and absent in both placements' rows, as they change the text and its right-hand
// limit.
TEST(BreatheNowButton, SizesTextAndGlyphAtTheBaseTextScale) {
  struct Case {
    BreatheNowPlacement placement;
    int steps;
    std::optional<QString> detail;
    std::optional<QString> shortcut;
    double minimumHeight;
  };
  const Case cases[] = {
      {BreatheNowPlacement::popover, 0, std::nullopt, std::nullopt, 40},
      {BreatheNowPlacement::popover, 3, std::nullopt, QStringLiteral("⌃⌥⌘B"), 46},
      {BreatheNowPlacement::window, 0, QStringLiteral("1 min"), QStringLiteral("⌃⌥⌘B"), 40},
      {BreatheNowPlacement::window, 3, QStringLiteral("1 min"), std::nullopt, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "placement " << int(c.placement) << ", steps " << c.steps
                                    << (c.detail ? ", detail" : "") << (c.shortcut ? ", shortcut" : ""));
    Holder holder(288);
    setVossaBiggerText(&holder.window, BiggerText(c.steps));
    auto* button = holder.add(new BreatheNowButton(breathe(c.placement, c.detail, c.shortcut)));
    holder.lay();

    EXPECT_EQ(button->body().minimumHeight(), c.minimumHeight);
    EXPECT_EQ(button->height(), int(c.minimumHeight));  // one line of text

    const QString text = BreatheNowButton::composedText(button->value().title, button->value().detail);
    // Title and detail are joined by a no-break space, so a line cannot break between "now" and "1
    // min".
    EXPECT_EQ(text, c.detail ? QStringLiteral("Breathe now") + QChar(0x00A0) + *c.detail : QStringLiteral("Breathe now"));
    EXPECT_EQ(text.count(QChar(0x00A0)), c.detail ? 1 : 0);
    // The accessible name is the composed text without the shortcut.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), text);

    const BreatheNowButton::Parts g = button->parts(button->width());
    // The orb is centred vertically: at a height of 40 it starts at (40 - 26) / 2 = 7. The text
    // follows after the 8 pt inset, the 26 pt orb and a 10 pt gap, at 44.
    EXPECT_EQ(g.orb, QRectF(8, (button->height() - 26) / 2.0, 26, 26));
    EXPECT_EQ(g.text.left(), 8 + 26 + 10);
    const double trailing = c.placement == BreatheNowPlacement::popover ? 14 : 18;
    if (c.shortcut) {
      ASSERT_TRUE(g.glyph);
      EXPECT_EQ(g.glyph->left(), g.text.right() + 10);
      // Text and glyph widths are fractional while the widget's width is whole, so the trailing
      // inset may be off by up to 1 pt.
      EXPECT_NEAR(g.glyph->right() + trailing, button->width(), 1.0);
    } else {
      EXPECT_FALSE(g.glyph);
      EXPECT_NEAR(g.text.right() + trailing, button->width(), 1.0);
    }
    // In the popover the capsule fills the column; in a window it takes the width its contents
    // need and stays narrower.
    if (c.placement == BreatheNowPlacement::popover) {
      EXPECT_EQ(button->width(), 288);
    } else {
      EXPECT_EQ(button->width(), button->sizeHint().width());
      EXPECT_LT(button->width(), 288);
    }
  }
}

// A forced look has to match the real one, so the pressed preview and a button that is truly down
// are compared with the same colour.
TEST(BreatheNowButton, PreviewsForceTheirLooksAndHoverChangesNothing) {
  const auto look = [](InteractionPreview preview, bool down) {
    Holder holder;
    // Set on the window and not on the button, so this also relies on the button picking it up
    // from its parent.
    setVossaInteractionPreview(&holder.window, preview);
    auto* button = holder.add(new BreatheNowButton(breathe(BreatheNowPlacement::window, std::nullopt, std::nullopt)));
    holder.lay();
    button->setDown(down);
    const EnvironmentValues e = environment(button);
    const QImage image = picture(holder.window, scale);
    const QRect r = button->geometry();
    // Sampled 8 pt inside the right edge, within the 18 pt trailing inset, where no text can
    // disturb the fill. The ring is sampled 3.5 pt above the button, in the window's margin.
    const QRgb fill = pixelAt(image, QPointF(r.right() - 8, r.center().y()));
    const QRgb ring = pixelAt(image, QPointF(r.center().x(), r.top() - 3.5));
    // The environment is returned by value because the window and the button are gone once the
    // lambda ends.
    return std::tuple{image, fill, ring, e};
  };

  const auto [resting, restingFill, restingRing, e] = look(InteractionPreview::none, false);
  EXPECT_TRUE(near(restingFill, premultiplied(Palette::accentFill.resolve(e))));
  EXPECT_EQ(qAlpha(restingRing), 0);

  const QRgb pressedFill = premultiplied(PressedCapsuleFill::resolve(e));
  // If the two fills were this close, the pressed checks below would pass without proving
  // anything, so the test stops here.
  ASSERT_FALSE(near(pressedFill, restingFill));
  EXPECT_TRUE(near(std::get<1>(look(InteractionPreview::pressed, false)), pressedFill));
  EXPECT_TRUE(near(std::get<1>(look(InteractionPreview::none, true)), pressedFill));

  const auto [focused, focusedFill, focusedRing, fe] = look(InteractionPreview::focused, false);
  EXPECT_TRUE(near(focusedFill, restingFill));
  EXPECT_TRUE(near(focusedRing, premultiplied(FocusRingStyle::resolve(fe)), 3));

  // Compares the whole picture, not just the two samples.
  EXPECT_EQ(std::get<0>(look(InteractionPreview::hover, false)), resting);
}

TEST(BreatheNowButton, AClickInsideTheCapsuleReturnAndSpaceRunTheActionOnceACornerDoesNot) {
  Holder holder;
  auto* button = holder.add(new BreatheNowButton(breathe(BreatheNowPlacement::window, std::nullopt, std::nullopt)));
  holder.lay();
  clicks = 0;
  const QPointF middle = QRectF(button->rect()).center();
  sendMouse(button, QEvent::MouseButtonPress, middle, Qt::LeftButton);
  sendMouse(button, QEvent::MouseButtonRelease, middle, Qt::NoButton);
  EXPECT_EQ(clicks, 1);
  // The point (1, 1) is inside the widget's rectangle but outside the rounded end: in a 40 pt tall
  // capsule it lies about 27 pt from the centre of the end's curve, whose radius is 20.
  sendMouse(button, QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton);
  sendMouse(button, QEvent::MouseButtonRelease, QPointF(1, 1), Qt::NoButton);
  EXPECT_EQ(clicks, 1);
  sendKey(button, Qt::Key_Return);
  sendKey(button, Qt::Key_Space);
  // One more run for Return and one for Space, on top of the single click.
  EXPECT_EQ(clicks, 3);
}

TEST(PopoverRow, FocusShowsTheHoverHighlightAndNoOtherFrameAndPressFollowsThePointer) {
  Holder focusedHolder(288);
  // Declared after the Holder, so it is destroyed first and leaves the window before the window
  // deletes its children.
  QWidget before;  // takes the first focus, so the row gets it by Tab
  before.setFocusPolicy(Qt::TabFocus);
  focusedHolder.add(&before);
  int runs = 0;
  auto* row = focusedHolder.add(new PopoverRow({QStringLiteral("Pause & resume"), QStringLiteral("⌘P"), [&] { ++runs; }}));
  Holder hoveredHolder(288);
  // Stands in for the focusable widget of the other window, so both rows end up at the same place
  // and the pictures can be compared.
  QWidget spacer;
  hoveredHolder.add(&spacer);
  auto* hovered = hoveredHolder.add(new PopoverRow({QStringLiteral("Pause & resume"), QStringLiteral("⌘P"), [] {}}));
  setVossaInteractionPreview(hovered, InteractionPreview::hover);
  hoveredHolder.lay();
  focusedHolder.lay();
  ASSERT_EQ(hovered->geometry(), row->geometry());

  // A widget has keyboard focus only in the active window, so without this line hasFocus would be
  // false.
  QApplication::setActiveWindow(&focusedHolder.window);
  row->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(row->hasFocus());
  EXPECT_EQ(row->highlight()->state().look(), RowLook::hover);
  const QColor hoverFill = Palette::hoverFill.resolve(row);
  ASSERT_TRUE(settlesOn(row->highlight(), hoverFill));
  ASSERT_TRUE(settlesOn(hovered->highlight(), hoverFill));
  // Equal pictures show that focus adds no ring or frame beyond the hover highlight.
  EXPECT_EQ(picture(focusedHolder.window, scale), picture(hoveredHolder.window, scale));
  EXPECT_GE(row->height(), 28);

  const auto drawnColor = [](QLabel* label) { return label->palette().color(label->foregroundRole()); };
  EXPECT_EQ(drawnColor(row->titleLabel()), Palette::textPrimary.resolve(row));
  EXPECT_EQ(drawnColor(row->shortcutLabel()), Palette::textSecondary.resolve(row));

  // Announced by its title alone: the shortcut is hidden.
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Pause & resume"));
  EXPECT_TRUE(isAccessibilityHidden(row->shortcutLabel()));
  EXPECT_EQ(row->shortcutLabel()->text(), QStringLiteral("⌘P"));
  // Replaces title, shortcut and action together. With no shortcut the label is hidden, and the
  // Return below must run the new action.
  row->set({QStringLiteral("Pause"), std::nullopt, [&] { ++runs; }});
  EXPECT_FALSE(row->shortcutLabel()->isVisibleTo(row));

  sendKey(row, Qt::Key_Return);
  EXPECT_EQ(runs, 1);

  // Pressed while the button is down; a press dragged off the row lifts the look without a click.
  row->clearFocus();
  const QPointF middle = QRectF(row->rect()).center();
  sendMouse(row, QEvent::MouseButtonPress, middle, Qt::LeftButton);
  EXPECT_EQ(row->highlight()->state().look(), RowLook::pressed);
  // The pointer is 40 pt below the row with the button still held, so the press is no longer armed
  // and the release that follows must not run the action.
  sendMouse(row, QEvent::MouseMove, QPointF(middle.x(), row->height() + 40), Qt::LeftButton);
  EXPECT_NE(row->highlight()->state().look(), RowLook::pressed);
  sendMouse(row, QEvent::MouseButtonRelease, QPointF(middle.x(), row->height() + 40), Qt::NoButton);
  EXPECT_EQ(runs, 1);
}

TEST(PopoverFooter, AHairlineOverWrappingSecondaryText) {
  Holder holder(288);
  auto* footer = holder.add(new PopoverFooter({QStringLiteral(
      "Vossa keeps blocking while this popover is closed, and while the main window is closed too.")}));
  holder.lay();
  QLabel* text = footer->textLabel();
  EXPECT_EQ(text->palette().color(QPalette::WindowText), Palette::textSecondary.resolve(text));
  // The text starts below the 1 pt hairline and 12 pt of padding.
  EXPECT_EQ(text->y(), 1 + 12);
  // At least two line heights prove that the sentence wrapped within the 288 pt and was not cut.
  EXPECT_GE(text->height(), 2 * QFontMetrics(text->font()).lineSpacing());
  EXPECT_EQ(footer->width(), 288);
}

}  // namespace VOSSA_FILE
}  // namespace
