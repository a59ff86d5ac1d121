/*
 * Drives the paired controls through both of their forms. Native forms are live Qt widgets that
 * write through a Binding, custom forms are pictures that take no input, and changing a flag on a
 * surrounding widget swaps one for the other while the caller's content widget lives on. A typical
 * test places a control in a window, sets the flag, lets events run and then reads geometry, state
 * or pixels. The order matters: layout changes arrive as posted events, so a check made before
 * processEvents or settle may still see the old state.
 */
#include <VossaFeatures/NativeControls.h>

#include <DomainModel/Insights.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace vossa::features;
using vossa::domain::InsightsRange;
namespace design = vossa::design;

namespace {
namespace VOSSA_FILE {

// The caller's side of a chooser: its value and how often the control wrote it.
template <class T>
struct Caller {
  T value;
  // Counts calls and not changes: writing the value already held adds one as well, so a needless
  // write shows up.
  int writes = 0;
  // Both functions work on this very object through the captured pointer, so the binding must not
  // be used once the Caller is gone.
  Binding<T> binding() {
    return Binding<T>([this] { return value; }, [this](const T& v) {
      ++writes;
      value = v;
    });
  }
};

// A content whose ideal height the test sets.
class Block final : public QWidget {
 public:
  explicit Block(int height) : height_(height) {}
  void setIdealHeight(int height) {
    height_ = height;
    // Tells the parent's layout that the hint has changed. Without it the new height would go
    // unnoticed until something else caused a new layout.
    updateGeometry();
  }
  QSize sizeHint() const override { return QSize(120, height_); }
  // Far smaller than the ideal heights the tests use, so a container could squeeze the block. A
  // check that it has its full height therefore proves something about the container.
  QSize minimumSizeHint() const override { return QSize(60, 10); }

 private:
  int height_;
};

// A shown and active top-level window holding one control that fills it.
std::unique_ptr<QWidget> windowAround(QWidget* control, QSize size) {
  auto window = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(window.get());
  // Without margins the control is exactly as large as the window, so a test can set its height to
  // the point by resizing the window.
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(control);
  window->resize(size);
  window->show();
  window->activateWindow();
  // activateWindow is a mere request to the window system. Qt hands out keyboard focus within the
  // active window, so the window is also made active directly, or the focus checks would depend on
  // the desktop.
  QApplication::setActiveWindow(window.get());
  QApplication::processEvents();
  return window;
}

// Lets a change of size hints travel up the widget tree: each step is a posted event.
void settle() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// A null ancestor gives false, so the result of scrollArea() can be passed in without testing it
// first.
bool inside(const QWidget* widget, const QWidget* ancestor) { return ancestor && ancestor->isAncestorOf(widget); }

// Every kind of input a person could give a control: clicks, keys and the wheel.
void poke(QWidget* target) {
  const QPointF centre = QRectF(target->rect()).center();
  const QPointF global = target->mapToGlobal(centre);
  // Press, release, double click, release is the sequence Qt delivers for a real double click.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
    // The last but one argument names the buttons still held, and after a release the left one no
    // longer is.
    QMouseEvent event(type, centre, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent goes straight to the target and returns once it has been handled, so neither hit
    // testing nor window focus plays a part. A mouse or key event the target ignores is passed on
    // to its parents.
    QApplication::sendEvent(target, &event);
  }
  for (const int key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }
  // One wheel notch is 120, so this asks for one notch down, one up and four down. The sum is not
  // zero, which means a container that did scroll would be left in a different place and be
  // noticed.
  for (const int delta : {-120, 120, -480}) {
    QWheelEvent wheel(centre, global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &wheel);
  }
  // Gives anything the input put off, such as a queued write, the chance to happen before the
  // caller looks.
  QApplication::processEvents();
}

// ---- Scroll containers

TEST(FitScroll, ShowsTheContentDirectlyWhileItFitsAndMovesItIntoAScrollAreaWhenNot) {
  auto content = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(content.get());
  column->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit(content.get());
  column->addWidget(edit);
  auto* block = new Block(200);
  column->addWidget(block);
  // Taken before the unique_ptr is moved away. The pointer stays usable because FitScroll has to
  // keep this same widget, which the loop goes on to check.
  QWidget* shown = content.get();
  // The height at which the content just fits, and so the boundary the steps below test from both
  // sides.
  const int tall = content->sizeHint().height();

  auto* fit = new FitScroll(std::move(content));
  auto window = windowAround(fit, QSize(300, tall));
  edit->setFocus();
  edit->setText(QStringLiteral("Deep work"));
  // Text, selection and focus are what a rebuilt field would lose, so together they show that the
  // content was moved and not made anew.
  edit->setSelection(0, 4);
  // A line edit can emit editingFinished when it loses focus. A count still at 0 after the moves
  // shows that the content's owner was not told of an edit that never ended.
  int finished = 0;
  QObject::connect(edit, &QLineEdit::editingFinished, [&finished] { ++finished; });
  ASSERT_TRUE(edit->hasFocus());

  struct Step {
    int height;
    bool scrolls;
  };
  // Exactly as tall as the space; one point short of it; then 10 points taller again.
  for (const Step step : {Step{tall, false}, Step{tall - 1, true}, Step{tall + 9, false}}) {
    SCOPED_TRACE(step.height);
    window->resize(300, step.height);
    settle();
    // Fatal, because the steps differ by a single point and mean nothing unless the container
    // really has the height asked for.
    ASSERT_EQ(fit->height(), step.height);
    QScrollArea* area = fit->scrollArea();
    EXPECT_EQ(area != nullptr, step.scrolls);
    EXPECT_EQ(inside(shown, area), step.scrolls);
    // Looks at the areas found under the container and not just the one it reports. When the
    // content fits, none may be visible with the content in it; when it scrolls, an idle second
    // area would fail the check.
    for (const QScrollArea* any : fit->findChildren<QScrollArea*>())
      EXPECT_EQ(any->isVisible() && inside(shown, any), step.scrolls);
    if (area) {
      EXPECT_TRUE(area->verticalScrollBar()->isVisible());
      EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    } else {
      // Shown directly, the content gets the full 300 points of width, with no strip kept free for
      // a bar.
      EXPECT_EQ(shown->geometry().size(), QSize(300, step.height));
    }
    // The same content, its state whole.
    EXPECT_EQ(fit->content(), shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("Deep work"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Deep"));
  }
  EXPECT_EQ(finished, 0);

  // The content's own growth is tested again too.
  block->setIdealHeight(400);
  settle();
  EXPECT_NE(fit->scrollArea(), nullptr);
}

TEST(FitScroll, CustomFormHoldsTheContentAtItsFullHeight) {
  auto content = std::make_unique<Block>(240);
  Block* shown = content.get();
  auto* fit = new FitScroll(std::move(content));
  auto window = windowAround(fit, QSize(300, 400));
  // Set after the window is shown, so a live native control has to change its form.
  design::setVossaRendersNativeControls(window.get(), false);
  QApplication::processEvents();
  ASSERT_FALSE(fit->native());

  window->resize(300, 100);  // less than the content needs: the layout keeps the container's minimum
  QApplication::processEvents();
  EXPECT_EQ(fit->scrollArea(), nullptr);
  // The custom form has no way to scroll, so content it shrank or cut could not be reached; it
  // keeps all 240 points although the window was asked to be 100 high.
  EXPECT_EQ(shown->height(), 240);
  EXPECT_GE(fit->height(), 240);
  EXPECT_EQ(shown->mapTo(fit, QPoint(0, 0)), QPoint(0, 0));
}

TEST(ContentScroll, OpensAtItsAnchorAndPlacesShortContentAgainstItInBothForms) {
  struct Case {
    bool native;
    bool atEnd;
  };
  constexpr int viewHeight = 200;
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << (c.native ? "native" : "custom") << (c.atEnd ? " at end" : " at start"));
    for (const int contentHeight : {50, 600}) {
      SCOPED_TRACE(contentHeight);
      auto content = std::make_unique<Block>(contentHeight);
      Block* shown = content.get();
      auto* scroll = new ContentScroll(c.atEnd, std::move(content));
      auto window = std::make_unique<QWidget>();
      // Chosen before the window is first shown, so the opening position checked below belongs to
      // the form under test and is not left over from a switch.
      design::setVossaRendersNativeControls(window.get(), c.native);
      auto* column = new QVBoxLayout(window.get());
      column->setContentsMargins(0, 0, 0, 0);
      column->addWidget(scroll);
      window->resize(300, viewHeight);
      window->show();
      QApplication::processEvents();
      ASSERT_EQ(scroll->native(), c.native);
      EXPECT_EQ(shown->height(), contentHeight);

      // Where the content's top sits in the visible area.
      const int top = shown->mapTo(scroll, QPoint(0, 0)).y();
      // In a view of 200, content of 50 at the end begins at 150 and touches the bottom edge.
      // Content of 600 begins at -400, which leaves 400 points above the view and its last 200 in
      // sight.
      if (contentHeight < viewHeight) {
        EXPECT_EQ(top, c.atEnd ? viewHeight - contentHeight : 0);
      } else if (c.atEnd) {
        EXPECT_EQ(top, viewHeight - contentHeight);  // its last part shows
      } else {
        EXPECT_EQ(top, 0);
      }
      if (QScrollArea* area = scroll->scrollArea()) {
        // A container that filled its ground would hide what the window paints behind it.
        // QScrollArea::setWidget turns this filling on for the widget it receives, so it has to be
        // turned off after that call.
        EXPECT_FALSE(area->viewport()->autoFillBackground());
        EXPECT_FALSE(area->widget()->autoFillBackground());
        const QScrollBar* bar = area->verticalScrollBar();
        if (contentHeight > viewHeight) {
          EXPECT_EQ(bar->value(), c.atEnd ? bar->maximum() : 0);
        }
      } else {
        // The custom form never scrolls: the wheel leaves the content where it is.
        poke(scroll->formWidget());
        EXPECT_EQ(shown->mapTo(scroll, QPoint(0, 0)).y(), top);
      }
    }
  }
}

TEST(ContentScroll, AtTheEndStaysAtTheEndWhileTheContentGrowsAndStaysPutWhenScrolledUp) {
  auto content = std::make_unique<Block>(600);
  Block* shown = content.get();
  auto* scroll = new ContentScroll(true, std::move(content));
  auto window = windowAround(scroll, QSize(300, 200));
  QScrollBar* bar = scroll->scrollArea()->verticalScrollBar();
  // Fatal, since the rest is about a bar that begins at its end.
  ASSERT_EQ(bar->value(), bar->maximum());
  const int before = bar->maximum();

  // Growing from 600 to 700 lengthens the range by 100. The bar stood at the old end and has to
  // follow to the new one.
  shown->setIdealHeight(700);
  settle();
  EXPECT_EQ(bar->maximum(), before + 100);
  EXPECT_EQ(bar->value(), bar->maximum());

  // Away from the end the bar is no longer tied to it: the next growth raises the maximum by 100
  // and leaves the value at 100, so someone reading further up is not pulled down.
  bar->setValue(100);
  shown->setIdealHeight(800);
  settle();
  EXPECT_EQ(bar->maximum(), before + 200);
  EXPECT_EQ(bar->value(), 100);
}

// The bar keeps a picture of its resting look: at every value, range and appearance, and painted
// again from what it kept, it shows the very pixels the style draws for a plain bar in its state.
TEST(ContentScroll, TheBarShowsWhatTheStyleDrawsAtEveryValueAndAppearance) {
  // The bar over a ground of `ground`, as a window paints it.
  const auto picture = [](QWidget& bar, const QColor& ground) {
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    // The flags leave out DrawWindowBackground, which render would otherwise include; the widget's
    // own background would then cover the ground the image was filled with.
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  };
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    auto content = std::make_unique<Block>(900);
    Block* shown = content.get();
    auto* scroll = new ContentScroll(false, std::move(content));
    auto window = std::make_unique<QWidget>();
    design::setVossaRendersNativeControls(window.get(), true);
    design::setColorScheme(window.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    window->resize(300, 240);
    window->show();
    settle();
    QScrollBar* bar = scroll->scrollArea()->verticalScrollBar();
    auto* plain = new QScrollBar(Qt::Vertical, window.get());  // never shown: only rendered
    // Taller content lengthens the range and shortens the slider, so a picture kept for the first
    // height would be wrong for the second.
    for (const int contentHeight : {900, 2400}) {
      shown->setIdealHeight(contentHeight);
      settle();
      // Comes back to the minimum at the end, which checks a value already seen once after others
      // have come between.
      for (const int value : {bar->minimum(), bar->maximum() / 2, bar->maximum(), bar->minimum()}) {
        SCOPED_TRACE(testing::Message() << "content " << contentHeight << ", value " << value);
        bar->setValue(value);
        // Copies the state the style draws from. The range goes in before the value, because a
        // scroll bar clamps its value to the range in force.
        plain->setPalette(bar->palette());
        plain->setRange(bar->minimum(), bar->maximum());
        plain->setPageStep(bar->pageStep());
        plain->setSingleStep(bar->singleStep());
        plain->setValue(bar->value());
        plain->resize(bar->size());
        // A kept picture that had caught the ground behind it would match over one colour and fail
        // over the other.
        for (const QColor ground : {QColor(Qt::magenta), QColor(20, 30, 40)}) {
          const QImage drawn = picture(*plain, ground);
          EXPECT_EQ(picture(*bar, ground), drawn);
          EXPECT_EQ(picture(*bar, ground), drawn);  // again, from what it kept
        }
      }
    }
  }
}

// ---- Choosers: custom forms

TEST(NativeControlsCustomForms, TakeNoInputAndRunNothing) {
  auto window = std::make_unique<QWidget>();
  design::setVossaRendersNativeControls(window.get(), false);
  auto* column = new QVBoxLayout(window.get());
  Caller<InsightsRange> range{InsightsRange::week};
  auto* segmented = new VossaSegmented<InsightsRange>(
      {QStringLiteral("Range"), range.binding(),
       {{InsightsRange::week, QStringLiteral("Week")}, {InsightsRange::thirtyDays, QStringLiteral("30 days")}},
       ControlSize::regular},
      window.get());
  Caller<int> voice{1};
  auto* popUp = new VossaPopUp<int>(
      {QStringLiteral("Voice"), voice.binding(), {{1, QStringLiteral("Ava")}, {2, QStringLiteral("Noah")}}, "leaf"},
      window.get());
  int runs = 0;
  auto* menu = new VossaMenuButton(
      {QStringLiteral("Add to list"), {MenuButtonItem::command(QStringLiteral("Reading"), [&runs] { ++runs; })}},
      window.get());
  for (QWidget* control : std::initializer_list<QWidget*>{segmented, popUp, menu}) column->addWidget(control);
  window->show();
  QApplication::processEvents();

  for (PairedControl* control : std::initializer_list<PairedControl*>{segmented, popUp, menu}) {
    ASSERT_FALSE(control->native());
    // With no focus policy, neither the Tab key nor a click can bring the keyboard to the picture.
    EXPECT_EQ(control->formWidget()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(control->formWidget()->findChildren<QWidget*>().isEmpty());  // a picture, nothing inside
    // The picture and the control around it are both poked, since input ignored by the one travels
    // on to the other.
    poke(control->formWidget());
    poke(control);
  }
  EXPECT_EQ(range.writes, 0);
  EXPECT_EQ(voice.writes, 0);
  EXPECT_EQ(runs, 0);
  // Catches a click that opened a list or a menu without choosing from it, which the counters
  // above would not show.
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(NativeControlsCustomForms, SegmentedPictureMarksEveryMatchingSegment) {
  const design::EnvironmentValues light;
  struct Case {
    const char* name;
    int selection;
    std::vector<VossaOption<int>> options;
    std::vector<bool> selected;
  };
  // Segments are matched by value and not by position, so two options of value 2 are both marked.
  // No match and no options are valid states, and neither falls back to the first segment.
  const Case cases[] = {
      {"two options of one value", 2, {{1, "Calm"}, {2, "Reset"}, {2, "Ground"}}, {false, true, true}},
      {"no match", 9, {{1, "Calm"}, {2, "Reset"}}, {false, false}},
      {"no options", 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SegmentedLook look = SegmentedLook::make(chooserState(QStringLiteral("Style"), c.selection, c.options), light);
    ASSERT_EQ(look.segments.size(), c.selected.size());
    // Starts one spacing short of the padding, so the loop's rule of previous right edge plus
    // spacing yields exactly the padding for the first segment too.
    double right = SegmentedLook::padding - SegmentedLook::spacing;
    for (std::size_t i = 0; i < look.segments.size(); ++i) {
      const SegmentedLook::Segment& segment = look.segments[i];
      EXPECT_EQ(segment.selected, c.selected[i]) << i;
      EXPECT_EQ(segment.title, c.options[i].title);
      EXPECT_DOUBLE_EQ(segment.rect.left(), right + SegmentedLook::spacing);
      EXPECT_GE(segment.rect.height(), SegmentedLook::segmentMinHeight);
      EXPECT_DOUBLE_EQ(segment.rect.top(), SegmentedLook::padding);
      right = segment.rect.right();
    }
    if (c.options.empty()) {
      EXPECT_EQ(look.size, QSizeF(4, 4));  // the empty row, padded 2 pt on every side
    } else {
      EXPECT_DOUBLE_EQ(look.size.width(), right + SegmentedLook::padding);
      EXPECT_DOUBLE_EQ(look.size.height(), look.segments[0].rect.height() + 2 * SegmentedLook::padding);
    }
  }

  // Painted: a selected segment lies on the selection fill over the capsule's fill, another on
  // the capsule's fill alone.
  const SegmentedLook look = SegmentedLook::make(chooserState(QStringLiteral("Style"), 2, cases[0].options), light);
  // toSize rounds to the nearest whole number and can lose up to half a point, so one more is
  // added in each direction.
  QImage image(look.size.toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    look.paint(painter, QPointF(0, 0), light);
  }
  const auto sample = [&](const SegmentedLook::Segment& segment) {
    // Six points in from the left edge at half height, where the test expects plain fill and not
    // the title.
    return image.pixelColor(static_cast<int>(segment.rect.left() + 6), static_cast<int>(segment.rect.center().y()));
  };
  // In the light look the selection fill darkens what lies below it. The two selected segments
  // must match exactly, so neither is drawn as a lesser choice.
  EXPECT_LT(sample(look.segments[1]).lightness(), sample(look.segments[0]).lightness());
  EXPECT_EQ(sample(look.segments[1]), sample(look.segments[2]));
}

TEST(NativeControlsCustomForms, PopUpShowsTheChosenTitleOrTheLabelBeforeTheChevron) {
  const design::EnvironmentValues light;
  const std::vector<VossaOption<int>> options{{1, "Ava"}, {2, "Noah"}, {2, "Noah again"}};
  struct Case {
    int selection;
    std::optional<std::string> symbol;
    const char* title;
  };
  // Without a match the label takes the title's place, with or without a symbol. The value 2 fits
  // two options and the first of them, Noah, is shown.
  for (const Case& c : {Case{9, std::nullopt, "Voice"}, Case{9, "leaf", "Voice"}, Case{2, std::nullopt, "Noah"}}) {
    SCOPED_TRACE(c.title);
    const PopUpLook look = PopUpLook::make(chooserState(QStringLiteral("Voice"), c.selection, options), c.symbol, light);
    EXPECT_EQ(look.title, QString::fromUtf8(c.title));
    EXPECT_EQ(look.symbolRect.has_value(), c.symbol.has_value());
    // Moves along the row from the padding past the symbol and its spacing, when there is one.
    // Without a symbol the title begins at the padding itself, so no gap is left for it.
    double left = PopUpLook::padding;
    if (look.symbolRect) {
      EXPECT_DOUBLE_EQ(look.symbolRect->left(), left);
      left = look.symbolRect->right() + PopUpLook::spacing;
    }
    EXPECT_DOUBLE_EQ(look.titleRect.left(), left);
    EXPECT_DOUBLE_EQ(look.chevronRect.left(), look.titleRect.right() + PopUpLook::spacing);
    EXPECT_DOUBLE_EQ(look.size.width(), look.chevronRect.right() + PopUpLook::padding);
    EXPECT_GE(look.size.height(), PopUpLook::minHeight);
  }
}

TEST(NativeControlsCustomForms, MenuButtonLabelTurnsSecondaryInADisabledParent) {
  QWidget window;
  design::setVossaRendersNativeControls(&window, false);
  auto* button = new VossaMenuButton({QStringLiteral("Add to list"), {}}, &window);
  // Read once, while the button is enabled, and used for both colours. As e does not change in
  // between, the look must get the disabled state from the button.
  const design::EnvironmentValues e = design::environment(button);
  EXPECT_EQ(button->look().labelColor(e), design::Palette::accentText.resolve(e));
  // Qt disables children along with their parent, so the button changes without a call of its own.
  window.setEnabled(false);
  EXPECT_EQ(button->look().labelColor(e), design::Palette::textSecondary.resolve(e));
  EXPECT_GE(button->look().size.height(), MenuButtonLook::minHeight);
  EXPECT_DOUBLE_EQ(button->look().labelRect.left(), MenuButtonLook::padding);
}

// ---- Choosers: native forms

TEST(NativeControlsNativeForms, SegmentedPickerWritesTheChosenValueOnceAndChecksWhatTheBindingReads) {
  QWidget window;
  Caller<InsightsRange> range{InsightsRange::week};
  VossaSegmented<InsightsRange> picker(
      {QStringLiteral("Range"), range.binding(),
       {{InsightsRange::week, QStringLiteral("Week")}, {InsightsRange::thirtyDays, QStringLiteral("30 days")}},
       ControlSize::regular},
      &window);
  ASSERT_TRUE(picker.native());
  const auto buttons = picker.formWidget()->findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 2);
  // findChildren lists children in the order they were added, which is taken to be the order of
  // the options. The accessible name checked below confirms it.
  QAbstractButton* week = buttons[0];
  QAbstractButton* thirty = buttons[1];
  EXPECT_EQ(thirty->accessibleName(), QStringLiteral("30 days"));
  EXPECT_TRUE(week->isChecked());

  thirty->click();
  EXPECT_EQ(range.writes, 1);
  EXPECT_EQ(range.value, InsightsRange::thirtyDays);
  EXPECT_TRUE(thirty->isChecked());
  EXPECT_FALSE(week->isChecked());
  // Clicking the segment that is already chosen must not write again, so the count stays at 1.
  thirty->click();  // already chosen
  EXPECT_EQ(range.writes, 1);

  // A caller whose value matches no option: nothing is checked, and a click still writes.
  picker.set({QStringLiteral("Range"), Binding<InsightsRange>([] { return InsightsRange(7); }, [&](const InsightsRange& v) {
                ++range.writes;
                range.value = v;
              }),
              picker.value().options, ControlSize::small});
  EXPECT_FALSE(week->isChecked());
  EXPECT_FALSE(thirty->isChecked());
  // The click writes week to the caller, yet this binding goes on reading its own constant. What
  // is checked follows the binding after the write and not the click, so week stays unchecked.
  week->click();
  EXPECT_EQ(range.writes, 2);
  EXPECT_EQ(range.value, InsightsRange::week);
  EXPECT_FALSE(week->isChecked());  // the caller kept its own value
  EXPECT_EQ(picker.formWidget()->findChildren<QAbstractButton*>().size(), 2);  // redrawn in place
}

TEST(NativeControlsNativeForms, PopUpWritesTheChosenEntryAndShowsNoneWithoutAMatch) {
  QWidget window;
  Caller<int> voice{1};
  // Made on the heap because the end of the test deletes it from inside its own write.
  auto* popUp = new VossaPopUp<int>(
      {QStringLiteral("Voice"), voice.binding(), {{1, QStringLiteral("Ava")}, {2, QStringLiteral("Noah & Mia")}}, "leaf"},
      &window);
  auto* combo = dynamic_cast<QComboBox*>(popUp->formWidget());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->accessibleName(), QStringLiteral("Voice"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("Ava"));

  // Qt emits activated when a person picks an entry, not when code sets the index, so the pick is
  // imitated in two steps. A single write afterwards shows that the index change did not write as
  // well.
  combo->setCurrentIndex(1);
  Q_EMIT combo->activated(1);
  QApplication::processEvents();
  EXPECT_EQ(voice.writes, 1);
  EXPECT_EQ(voice.value, 2);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Noah & Mia"));

  // The list of entries is drawn in the appearance around the control, as the control is.
  design::setColorScheme(&window, design::ColorScheme::dark);
  combo->showPopup();
  const QImage list = combo->view()->grab().toImage();
  combo->hidePopup();
  const QColor ground = list.pixelColor(2, 3);  // beside the first entry, not the chosen one
  EXPECT_LT(ground.lightness(), 100) << ground.name().toStdString();

  // The value changes without the control being told, and set with the same description makes it
  // read the binding again. Neither option has the value 5, so no entry is current, and the combo
  // box is updated and not replaced.
  voice.value = 5;
  popUp->set(popUp->value());
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(popUp->formWidget(), combo);

  // A caller that removes the pop-up as it takes the value.
  popUp->set({QStringLiteral("Voice"), Binding<int>([] { return 1; }, [&](const int&) { delete popUp; }),
              popUp->value().options, std::nullopt});
  // The write now deletes the control while its combo box is still emitting this signal, so
  // nothing in the control may touch its own members once the write has been made.
  Q_EMIT combo->activated(1);
  QApplication::processEvents();
  EXPECT_TRUE(window.findChildren<QComboBox*>().isEmpty());
}

TEST(NativeControlsNativeForms, MenuButtonRunsAnItemOnceAndShowsTitlesAsTheyStand) {
  QWidget window;
  int reading = 0, work = 0;
  VossaMenuButton button({QStringLiteral("Add to list"),
                          {MenuButtonItem::command(QStringLiteral("Reading"), [&reading] { ++reading; }),
                           MenuButtonItem::divider(),
                           MenuButtonItem::command(QStringLiteral("Work & Play"), [&work] { ++work; })}},
                         &window);
  auto* tool = dynamic_cast<QToolButton*>(button.formWidget());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->popupMode(), QToolButton::InstantPopup);
  // Actions and items correspond one to one with the divider included, so Work & Play is at index
  // 2 here and among the accessible children below.
  const QList<QAction*> actions = tool->menu()->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_TRUE(actions[1]->isSeparator());
  // "&" is shown, and makes no mnemonic.
  EXPECT_TRUE(QKeySequence::mnemonic(actions[2]->text()).isEmpty());
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(tool->menu());
  ASSERT_NE(menu, nullptr);
  // Assistive tools must be given the title as it stands, with one plain ampersand and no trace of
  // how the action's text avoids a mnemonic.
  EXPECT_EQ(menu->child(2)->text(QAccessible::Name), QStringLiteral("Work & Play"));

  design::setColorScheme(&window, design::ColorScheme::dark);
  const QImage menuPicture = tool->menu()->grab().toImage();
  // Samples the middle of the menu just above its lower edge, where the bare ground is expected.
  // Lightness runs from 0 to 255, so a value below 100 means a dark ground.
  EXPECT_LT(menuPicture.pixelColor(menuPicture.width() / 2, menuPicture.height() - 3).lightness(), 100);

  actions[2]->trigger();
  // Events run before the counters are read, so a command started later from the event loop, or
  // started twice, is counted too.
  QApplication::processEvents();
  EXPECT_EQ(work, 1);
  EXPECT_EQ(reading, 0);

  window.setEnabled(false);
  EXPECT_FALSE(tool->isEnabled());
}

TEST(NativeControlsNativeForms, MenuButtonGreysOutTextAndDisabledCommandsAndNeverRunsThem) {
  QWidget window;
  int made = 0;
  VossaMenuButton button({QStringLiteral("Add List"),
                          {MenuButtonItem::text(QStringLiteral("Every List is already here.")),
                           MenuButtonItem::divider(),
                           MenuButtonItem::command(QStringLiteral("New List"), [&made] { ++made; }, false)}},
                         &window);
  auto* tool = dynamic_cast<QToolButton*>(button.formWidget());
  ASSERT_NE(tool, nullptr);
  const QList<QAction*> actions = tool->menu()->actions();
  ASSERT_EQ(actions.size(), 3);
  // Plain text is an action as well, disabled so that it can be read but not chosen.
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_FALSE(actions[2]->isEnabled());
  // Qt ignores trigger on an action that was explicitly disabled, so the disabled state is itself
  // what keeps the command from running.
  actions[2]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(made, 0);
}

// ---- The form rule

TEST(NativeControlsFormRule, AnEnvironmentChangeSwitchesEveryFormAndKeepsTheContent) {
  auto window = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(window.get());
  Caller<int> style{1};
  auto* segmented = new VossaSegmented<int>(
      {QStringLiteral("Style"), style.binding(), {{1, QStringLiteral("Calm")}}, ControlSize::regular});
  auto* popUp = new VossaPopUp<int>({QStringLiteral("Style"), style.binding(), {{1, QStringLiteral("Calm")}}, {}});
  auto* menu = new VossaMenuButton({QStringLiteral("Lists"), {}});
  auto fitContent = std::make_unique<QLineEdit>();
  QLineEdit* edit = fitContent.get();
  auto* fit = new FitScroll(std::move(fitContent));
  auto scrollContent = std::make_unique<Block>(30);
  Block* block = scrollContent.get();
  auto* scroll = new ContentScroll(true, std::move(scrollContent));
  const std::vector<PairedControl*> controls{segmented, popUp, menu, fit, scroll};
  for (PairedControl* control : controls) {
    // The name is given to the control and looked for on its form widget later, so each new form
    // has to take it over from the control.
    control->setObjectName(QStringLiteral("control"));
    column->addWidget(control);  // given a parent after being made: the form is read again
  }
  design::setColorScheme(window.get(), design::ColorScheme::dark);
  window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  // Comes after the window was made active, so the field really holds the focus before the first
  // switch.
  edit->setFocus();
  edit->setText(QStringLiteral("kept"));
  QApplication::processEvents();

  // Custom, native, custom: both directions are taken, and the custom form is reached a second
  // time after having been replaced.
  for (const bool native : {false, true, false}) {
    design::setVossaRendersNativeControls(window.get(), native);
    settle();
    for (PairedControl* control : controls) {
      EXPECT_EQ(control->native(), native);
      EXPECT_EQ(control->formWidget()->objectName(), QStringLiteral("control"));
    }
    EXPECT_EQ(fit->content(), edit);
    // Keeping the pointer is not enough: the field must sit inside the form now in force and not
    // stay behind in the former one.
    EXPECT_TRUE(inside(edit, fit->formWidget()));
    EXPECT_EQ(edit->text(), QStringLiteral("kept"));
    // Qt hides a widget when it changes parents, and a hidden widget gives up its focus, so a move
    // between forms has to take care to keep it.
    EXPECT_TRUE(edit->hasFocus());
    // The containers' appearance is their own: the caller's content keeps its palette.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette(edit).color(QPalette::Base));
    // Laid out by the new form alone: still against the bottom edge.
    EXPECT_EQ(block->mapTo(scroll, QPoint(0, block->height())).y(), scroll->height());
  }
}

}  // namespace VOSSA_FILE
}  // namespace
