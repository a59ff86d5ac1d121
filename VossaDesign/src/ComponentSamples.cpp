// The gallery's sample model and the samples of its control groups: the orb, the card surfaces,
// the buttons, keycaps, chips, switches, length tiles, today's numbers and the type scale. Every
// text is fixed English shown as written; every action does nothing and every binding is constant.

#include <VossaDesign/ComponentGallery.h>

#include <VossaDesign/Buttons.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Motion.h>
#include <VossaDesign/Numbers.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Switch.h>

#include "RoleLabel.h"
#include "SampleParts.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace vossa::design {

using role_label_detail::RoleLabel;

// ---- The builders the sample lists share

namespace sample_parts {

// Lays the items out from left to right in a new holder that has no parent. A null item is allowed
// and becomes a stretch, so {nullptr, a, b} pushes a and b to the right edge. Adding an item to
// the layout makes it a child of the holder, so the caller has just the holder to place or delete,
// and the same item must not be put into a second row.
QWidget* row(std::vector<QWidget*> items, int spacing, int padding) {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setSpacing(spacing);
  for (QWidget* item : items) {
    // Alignment keeps each item at its own height, centred on the row, so a 26 point orb sits
    // level with the middle of a 112 point one instead of being stretched to match it.
    if (item)
      layout->addWidget(item, 0, Qt::AlignVCenter);
    else
      layout->addStretch(1);
  }
  return holder;
}

// Stacks the items from top to bottom in a new holder without a parent. Unlike row(), it calls a
// method on each item before adding it, so null has no meaning as a stretch here and must not be
// passed.
QWidget* column(std::vector<QWidget*> items, int spacing, int padding) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setSpacing(spacing);
  // An item whose height depends on its width, such as a wrapping label, gets no alignment and so
  // may fill the column; with an alignment it would be held to its size hint and could wrap too
  // early. Other items keep their own width at the left edge. For an item that is itself a holder,
  // Qt asks the holder's layout, so one wrapping child makes the whole holder fill the width.
  for (QWidget* item : items) layout->addWidget(item, 0, item->hasHeightForWidth() ? Qt::Alignment() : Qt::AlignLeft);
  return holder;
}

// Follows the same width rule as column(), but centres the items that keep their own width and has
// no outer margin. Null items are not allowed here either.
QWidget* centredColumn(std::vector<QWidget*> items, int spacing) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* item : items) layout->addWidget(item, 0, item->hasHeightForWidth() ? Qt::Alignment() : Qt::AlignHCenter);
  return holder;
}

// Returns the same pointer it was given, not a wrapper, so the call can stand inside an item list
// or be nested in padded().
QWidget* preview(QWidget* widget, InteractionPreview look) {
  setVossaInteractionPreview(widget, look);
  return widget;
}

// Disables the widget through a wrapper: Qt treats the children of a disabled parent as disabled,
// so the widget's own flag need not be touched. The result is the wrapper, and that is what the
// caller must place, since the widget is now its child.
QWidget* unavailable(QWidget* widget) {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(widget);
  holder->setEnabled(false);
  return holder;
}

// Adds the margin outside the widget, so the holder's size hint grows by twice the padding in each
// direction: 8 makes it 16 wider and 16 taller.
QWidget* padded(QWidget* widget, int padding) {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->addWidget(widget);
  return holder;
}

// The size is fixed whatever the content asks for, and the content is centred in it at its own
// size. Null content is allowed and gives an empty frame of that size, with no layout.
QWidget* framed(QWidget* content, int width, int height) {
  auto* frame = new QWidget;
  frame->setFixedSize(width, height);
  if (content) {
    auto* layout = new QGridLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 0, 0, Qt::AlignCenter);
  }
  return frame;
}

RoleLabel* text(const QString& words, MacTypeRole role, const VossaColor& color) {
  auto* label = new RoleLabel(role, std::nullopt, color);
  label->setPlainText(words);
  return label;
}

// The view builder has already run when this returns, because the ComponentSample constructor
// calls it and does not store it. Whatever the builder captures therefore needs to live just as
// long as this call.
ComponentSample sample(const char* id, std::optional<double> width, SampleGround ground, bool looks,
                       const std::function<QWidget*()>& view) {
  return ComponentSample(QString::fromUtf8(id), width, ground, looks, view);
}

// The sentence repeats in words the values that sampleTodayNumbers() returns, here 4, 9 and 6, so
// a change to one of them must be made in both places. Both sentences are static and built once,
// while the widget is new on each call.
TodayNumbers* numbers(bool firstDay, NumbersStyle style) {
  static const QString numbersText = QStringLiteral("Today: 4 breaths, 9 minutes breathed, stayed off 6 times");
  static const QString firstDayText = QStringLiteral("Today: nothing yet");
  return new TodayNumbers({ComponentSamples::sampleTodayNumbers(firstDay), style, firstDay ? firstDayText : numbersText});
}

}  // namespace sample_parts

namespace {
namespace VOSSA_FILE {

using namespace sample_parts;

CapsuleButton* capsule(const QString& label, CapsuleSize size, std::optional<QString> shortcut = std::nullopt,
                       std::optional<double> width = std::nullopt) {
  return new CapsuleButton(label, ButtonStyle::vossaCapsule(size, std::move(shortcut), width));
}

// Makes a new button on each call, which the samples rely on: a widget can have one parent, and
// this one appears at rest, pressed and focused in separate samples.
CapsuleButton* beginButton() { return capsule(QStringLiteral("Begin"), CapsuleSize::pause, returnShortcut, 260); }

Orb* orb(double size, const OrbPose& pose, bool showsPool) { return new Orb(size, pose, showsPool); }

// The selection is given as an option's number of minutes, not as its place in the list: the
// callers pass 1 and 3, which are the first fields of the first two options.
LengthTilePicker* picker(int selection, LengthTileSize size) {
  return new LengthTilePicker(
      {ComponentSamples::sampleLengthOptions(), selection, size, QStringLiteral("Length"), [](int) {}});
}

// A single-sample group whose view is a stack `groups()` builds around content made elsewhere.
SampleGroup single(const char* group, const char* id, std::optional<double> width, bool looks,
                   const std::function<QWidget*()>& view) {
  // Filled with push_back and not with a braced list, because ComponentSample can be moved but not
  // copied, and the elements of an initializer list can only be copied out.
  std::vector<ComponentSample> samples;
  samples.push_back(sample(id, width, SampleGround::content, looks, view));
  return SampleGroup(QString::fromUtf8(group), std::move(samples));
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- The model

ComponentSample::ComponentSample(QString id, std::optional<double> width, SampleGround ground, bool accessibilityLooks,
                                 const std::function<QWidget*()>& view)
    : id_(std::move(id)), width_(width), ground_(ground), accessibilityLooks_(accessibilityLooks) {
  // Widgets may be made just on the application's own thread, so a debug build stops here on any
  // other. With no application object the check passes, as there is no thread to compare with.
  assert(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
  // The builder runs once, now, and the sample takes over the widget it returns. An empty function
  // is allowed and leaves the sample without a view.
  if (view) view_.reset(view());
}

// Declaring the moves removes the implicit copies, so a view is never shared by two samples.
// Because they are noexcept, a vector of samples can grow by moving its elements without the risk
// of failing halfway.
ComponentSample::ComponentSample(ComponentSample&&) noexcept = default;
ComponentSample& ComponentSample::operator=(ComponentSample&&) noexcept = default;
ComponentSample::~ComponentSample() = default;

// Takes the samples by value and moves them in, so callers pass a temporary or use std::move;
// copying the vector would not compile.
SampleGroup::SampleGroup(QString id, std::vector<ComponentSample> samples)
    : id_(std::move(id)), samples_(std::move(samples)) {}

namespace ComponentSamples {

// The numbers in each option must be kept in step by hand: the minutes in the first field appear
// again in the short label and in the long text. The lone digit is the option's place and not its
// minutes, so the 5 minute option carries "3".
std::vector<LengthOption> sampleLengthOptions() {
  return {
      LengthOption{1, QStringLiteral("1 min"), QStringLiteral("Reset"), QStringLiteral("1"),
                   QStringLiteral("1 minute, Reset")},
      LengthOption{3, QStringLiteral("3 min"), QStringLiteral("Settle"), QStringLiteral("2"),
                   QStringLiteral("3 minutes, Settle")},
      LengthOption{5, QStringLiteral("5 min"), QStringLiteral("Deep"), QStringLiteral("3"),
                   QStringLiteral("5 minutes, Deep")},
  };
}

// The three labels are the same in both cases. On the first day each value is absent instead of
// "0", which lets the view tell nothing yet from a count of zero.
std::vector<TodayNumber> sampleTodayNumbers(bool firstDay) {
  const auto value = [firstDay](const char* v) {
    // The second branch names its type because nullopt and a plain QString have no common type for
    // the conditional operator.
    return firstDay ? std::nullopt : std::optional<QString>(QString::fromUtf8(v));
  };
  return {
      TodayNumber{QStringLiteral("breaths"), value("4"), QStringLiteral("breaths")},
      TodayNumber{QStringLiteral("minutes"), value("9"), QStringLiteral("min breathed")},
      TodayNumber{QStringLiteral("stayed"), value("6"), QStringLiteral("stayed off")},
  };
}

// Gathers the samples one at a time with push_back, as the other lists here do, since a sample
// cannot be copied. Each push_back builds its widgets straight away.
std::vector<ComponentSample> orbSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("sizes", std::nullopt, SampleGround::content, true, [] {
    return row({orb(26, OrbPose::rest, false), orb(56, OrbPose::rest, false), orb(84, OrbPose::rest, false),
                orb(112, OrbPose::rest, false)},
               24);
  }));
  out.push_back(sample("poses", std::nullopt, SampleGround::content, true, [] {
    // The second orb stands halfway through a breath in time, not in shape: the curve turns 0.5
    // into an eased share t for the mix. The clamp keeps t from 0 to 1, so a curve that overshoots
    // cannot push the pose past either end.
    const double t = std::clamp(VossaMotion::breathCurve.value(0.5), 0.0, 1.0);
    // The second 32 is padding around the row, equal to the gap between the orbs; the sizes
    // sample, whose orbs are made without a pool, has none.
    return row({orb(112, OrbPose::exhaled, true), orb(112, OrbPose::mix(OrbPose::exhaled, OrbPose::inhaled, t), true),
                orb(112, OrbPose::inhaled, true), orb(112, OrbPose::paused, true)},
               32, 32);
  }));
  out.push_back(sample("reduceMotion", std::nullopt, SampleGround::content, false, [] {
    QWidget* view = row({orb(112, OrbPose::exhaled, true), orb(112, OrbPose::inhaled, true)}, 32, 32);
    // Just the first of the four flags is on. It is set on the row after the orbs are in it, not
    // on each orb.
    setVossaAccessibility(view, VossaAccessibility{true, false, false, false});
    return view;
  }));
  out.push_back(sample("progressRing", std::nullopt, SampleGround::content, false, [] {
    auto* view = new QWidget;
    // Both widgets go into the same grid cell, which a grid layout allows, and so lie on top of
    // each other. The orb is added second and is therefore drawn above the ring. Centred alike,
    // 196 inside 232 leaves 18 on each side.
    auto* stack = new QGridLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(new ProgressRing(0.4, 232, 1), 0, 0, Qt::AlignCenter);
    stack->addWidget(orb(196, OrbPose::inhaled, false), 0, 0, Qt::AlignCenter);
    return view;
  }));
  return out;
}

// Returns labels without a parent, so the caller must put them into a layout or delete them.
// groups() passes them to row().
std::vector<QWidget*> surfaceCards() {
  struct Card {
    const char* name;
    VossaColor fill;
    double radius;
    LitEdge edge;
  };
  const Card cards[] = {{"lit-edge", Palette::surface1, 24, LitEdge::resting},
                        {"lit-edge-active", Palette::surface1, 24, LitEdge::active},
                        {"surface-2", Palette::surface2, 16, LitEdge::active}};
  std::vector<QWidget*> out;
  for (const Card& card : cards) {
    RoleLabel* label = sample_parts::text(QString::fromUtf8(card.name), MacTypeRole::callout, Palette::textSecondary);
    label->setAlignment(Qt::AlignCenter);
    // One fixed size makes the three cards equal however long their names are. With the 16 gap and
    // 24 padding that groups() uses, the row comes to 3 * 132 + 2 * 16 + 2 * 24 = 476 wide and 84
    // + 2 * 24 = 132 high.
    label->setFixedSize(132, 84);
    // The card is drawn behind the label by a companion, which follows the label into its row.
    vossaCard(label, card.fill, card.radius, card.edge);
    out.push_back(label);
  }
  return out;
}

std::vector<ComponentSample> buttonSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("capsuleSizes", std::nullopt, SampleGround::content, false, [] {
    return column({capsule(QStringLiteral("Keep going"), CapsuleSize::regular),
                   capsule(QStringLiteral("Save Block"), CapsuleSize::large, returnShortcut),
                   capsule(QStringLiteral("New Block\u2026"), CapsuleSize::extraLarge, QStringLiteral("\u2318N")),
                   beginButton()},
                  12);
  }));
  out.push_back(sample("capsulePressed", std::nullopt, SampleGround::content, false,
                       [] { return preview(beginButton(), InteractionPreview::pressed); }));
  out.push_back(sample("capsuleFocused", std::nullopt, SampleGround::content, false,
                       [] { return padded(preview(beginButton(), InteractionPreview::focused), 8); }));
  out.push_back(sample("capsuleDisabled", std::nullopt, SampleGround::content, false, [] {
    // Just the capsule is wrapped as unavailable; the reason below it stays an enabled item of the
    // column, so it is not dimmed along with the button.
    return column({unavailable(capsule(QStringLiteral("Delete Block\u2026"), CapsuleSize::large)),
                   new DisabledReason(QStringLiteral("Deep Work is Firm until 12:00. You can delete it after."))},
                  8);
  }));
  out.push_back(sample("sheetFooter", 512, SampleGround::content, false, [] {
    auto* cancel = new QPushButton;
    PlainText::setButtonText(cancel, QStringLiteral("Cancel"));
    cancel->setMinimumHeight(32);
    // The leading null becomes a stretch in row(), which takes up the spare part of the 512 width
    // and leaves Cancel and Save Block together at the right.
    return row({nullptr, cancel, capsule(QStringLiteral("Save Block"), CapsuleSize::large, returnShortcut)}, 12);
  }));
  out.push_back(sample("links", std::nullopt, SampleGround::content, false, [] {
    const QString turnOff = QStringLiteral("Turn off\u2026");
    // The first two links have the same text and style, so the hover look can be compared directly
    // with the resting one. They must be two objects, as a widget can stand in one place only.
    return column({new LinkButton(turnOff, ButtonStyle::vossaLink(MacTypeRole::body)),
                   preview(new LinkButton(turnOff, ButtonStyle::vossaLink(MacTypeRole::body)), InteractionPreview::hover),
                   new LinkButton(QStringLiteral("Stay off"),
                                  ButtonStyle::vossaLink(MacTypeRole::veilContext, QStringLiteral("esc"))),
                   new LinkButton(QStringLiteral("Learn more"), ButtonStyle::vossaLink(MacTypeRole::callout))},
                  12);
  }));
  out.push_back(sample("breatheNow", 288, SampleGround::popover, false, [] {
    const QString title = QStringLiteral("Breathe now");
    // Captures the title by reference, which is sound because the lambda is called just within
    // this builder and is not kept.
    const auto button = [&](std::optional<QString> detail, std::optional<QString> shortcut,
                            BreatheNowPlacement placement) {
      return new BreatheNowButton({title, std::move(detail), std::move(shortcut), placement, [] {}});
    };
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The buttons are added without an alignment so that they can stretch to the 288 width.
    // column() would hold them to their own width at the left unless their height depended on it.
    layout->addWidget(button(QStringLiteral("\u00B7 1 min"), globalShortcut, BreatheNowPlacement::popover));
    layout->addWidget(button(std::nullopt, std::nullopt, BreatheNowPlacement::window));
    layout->addWidget(
        preview(button(std::nullopt, std::nullopt, BreatheNowPlacement::window), InteractionPreview::pressed));
    return view;
  }));
  return out;
}

// Makes new, parentless keycaps on each call, for the caller to place. The "esc" key comes twice,
// once in each tone, so the two can be compared side by side.
std::vector<QWidget*> keysRow() {
  const auto quiet = [](const QString& key) { return new Keycap(key, Keycap::Tone::quiet); };
  return {quiet(QStringLiteral("1")),
          quiet(QStringLiteral("2")),
          quiet(QStringLiteral("3")),
          quiet(QStringLiteral("\u21A9")),
          quiet(QStringLiteral("esc")),
          new Keycap(QStringLiteral("esc"), Keycap::Tone::accent),
          new ShortcutGlyph(sample_parts::globalShortcut)};
}

std::vector<ComponentSample> chipSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("modesAndStatus", std::nullopt, SampleGround::content, true, [] {
    const auto chip = [](const char* words, VossaChip::Style style, std::optional<std::string> symbol = std::nullopt) {
      return new VossaChip(QString::fromUtf8(words), style, std::move(symbol));
    };
    return column({row({chip("Gentle", VossaChip::Style::mode), chip("Firm", VossaChip::Style::mode),
                        chip("Firm \u00B7 Ultra Hard", VossaChip::Style::mode)},
                       8),
                   row({chip("Covered", VossaChip::Style::status, "checkmark"),
                        chip("Needs permission", VossaChip::Style::notice),
                        chip("Not covered yet", VossaChip::Style::quiet)},
                       8)},
                  12);
  }));
  out.push_back(sample("blockSymbols", std::nullopt, SampleGround::content, false, [] {
    const std::pair<IdentityTone, const char*> tones[] = {
        {IdentityTone::lavender, "sun.max"}, {IdentityTone::periwinkle, "sunrise"},
        {IdentityTone::sky, "moon"},         {IdentityTone::teal, "moon.stars"},
        {IdentityTone::sage, "book"},        {IdentityTone::sand, "leaf"},
        {IdentityTone::rose, "cup.and.saucer"}, {IdentityTone::mauve, "house"}};
    std::vector<QWidget*> first;
    // Adds one chip for each of the eight tones; the chip after the loop has no tone, which brings
    // the row to nine.
    for (const auto& [tone, symbol] : tones) first.push_back(new BlockSymbolChip(symbol, tone, 28));
    first.push_back(new BlockSymbolChip("moon", std::nullopt, 28));
    std::vector<QWidget*> second;
    // The symbol and tone stay the same here, so size is the one thing that differs between these
    // four chips.
    for (double size : {28.0, 30.0, 32.0, 40.0}) second.push_back(new BlockSymbolChip("book", IdentityTone::lavender, size));
    return column({row(first, 8), row(second, 8)}, 12);
  }));
  out.push_back(sample("switches", std::nullopt, SampleGround::content, false, [] {
    const auto toggle = [](const char* label, bool on, SwitchSize size) {
      return new VossaSwitch({Binding<bool>::constant(on), QString::fromUtf8(label), size});
    };
    // The wrapper from unavailable() disables the last switch alone. Disabling the row instead
    // would disable all five.
    return row({toggle("On", true, SwitchSize::regular), toggle("Off", false, SwitchSize::regular),
                toggle("Small", true, SwitchSize::small), toggle("Mini", true, SwitchSize::mini),
                unavailable(toggle("Unavailable", true, SwitchSize::regular))},
               16);
  }));
  return out;
}

std::vector<ComponentSample> lengthTileSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("veil", std::nullopt, SampleGround::veil, true, [] { return picker(1, LengthTileSize::veil); }));
  out.push_back(sample("breatheWindow", std::nullopt, SampleGround::content, false,
                       [] { return picker(3, LengthTileSize::breatheWindow); }));
  out.push_back(sample("states", std::nullopt, SampleGround::veil, false, [] {
    const std::vector<LengthOption> options = sampleLengthOptions();
    // Uses single tiles instead of a picker, so that each can be given its own look. The tiles
    // shown are options[1] and options[2], the 3 and 5 minute ones, so the option list must keep
    // at least three entries.
    const auto tile = [](const LengthOption& option, InteractionPreview look) {
      return preview(new LengthTile({option, false, LengthTileSize::veil, [] {}}), look);
    };
    return row({tile(options[1], InteractionPreview::pressed), tile(options[2], InteractionPreview::focused)}, 10, 8);
  }));
  return out;
}

// Shows each of the two styles with numbers and on a first day. The pairs share a width, 288 for
// the popover and 476 for the window, so the missing values are the one difference within a pair.
std::vector<ComponentSample> numbersSamples() {
  using namespace VOSSA_FILE;
  std::vector<ComponentSample> out;
  out.push_back(sample("popover", 288, SampleGround::popover, false,
                       [] { return numbers(false, NumbersStyle::popover); }));
  out.push_back(sample("popoverFirstDay", 288, SampleGround::popover, false,
                       [] { return numbers(true, NumbersStyle::popover); }));
  out.push_back(sample("window", 476, SampleGround::content, true, [] { return numbers(false, NumbersStyle::window); }));
  out.push_back(sample("windowFirstDay", 476, SampleGround::content, false,
                       [] { return numbers(true, NumbersStyle::window); }));
  return out;
}

QString roleSampleText(MacTypeRole role) {
  using R = MacTypeRole;
  // There is no default case, so a compiler that checks switches over enums can report a role that
  // has no text. Roles that share a text are grouped by their use, not by their size.
  switch (role) {
    case R::cue:
    case R::veilCue:
    case R::roomCue:
      return QStringLiteral("In");
    case R::hero:
      return QStringLiteral("Good morning");
    case R::titleSerif:
      return QStringLiteral("How do you feel?");
    case R::captionSerif:
    case R::veilCaption:
    case R::roomCaption:
      return QStringLiteral("Let the breath come in slowly.");
    case R::numeral:
    case R::popoverNumeral:
      return QStringLiteral("2 h 14 m");
    case R::title1:
      return QStringLiteral("Today");
    case R::title2:
      return QStringLiteral("Deep Work");
    case R::title3:
    case R::veilContext:
    case R::roomContext:
      return QStringLiteral("Slack is blocked until 12:00");
    case R::headline:
    case R::controlXL:
    case R::veilButton:
    case R::roomButton:
      return QStringLiteral("Breathe now");
    case R::body:
      return QStringLiteral("Until 12:00 \u00B7 1 h 12 m left");
    case R::callout:
      return QStringLiteral("Measured by Vossa while it's running.");
    case R::subheadline:
      return QStringLiteral("\u2303\u2325\u2318B from anywhere");
    case R::veilTitle:
    case R::roomTitle:
      return QStringLiteral("Breathe first");
    case R::roomTile:
      return QStringLiteral("1 min");
  }
  // Reached when the role matches no case. The empty string gives a row without a sentence instead
  // of undefined behaviour at the end of the function.
  return {};
}

QWidget* typeRoleRow(MacTypeRole role) {
  auto* view = new QWidget;
  auto* grid = new QGridLayout(view);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  RoleLabel* sentence = sample_parts::text(roleSampleText(role), role, Palette::textPrimary);
  // Ignoring the width hint lets the grid make this column narrower than the sentence, so a long
  // sentence in a large role cannot force the row wider than its sample.
  sentence->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  const TypeSpecValue type = typeSpec(role);
  // The casts drop any fraction, so a size of 13.5 would be shown as 13.
  RoleLabel* sizes =
      sample_parts::text(QStringLiteral("%1 / %2").arg(static_cast<int>(type.size)).arg(static_cast<int>(type.lineHeight)),
                       MacTypeRole::subheadline, Palette::textSecondary);
  // Both labels are set on a common baseline, so the small figures line up with the foot of the
  // letters however large the sentence is.
  grid->addWidget(sentence, 0, 0, Qt::AlignLeft | Qt::AlignBaseline);
  grid->addWidget(sizes, 0, 1, Qt::AlignBaseline);
  // The sentence's column takes all the spare width, which puts the figures at the right edge, and
  // so in line with each other down the type scale.
  grid->setColumnStretch(0, 1);
  return view;
}

// Each call builds the samples' widgets anew and at once, so it must run on the application's
// thread while a QApplication exists. The groups are returned in the order in which they are added
// here.
std::vector<SampleGroup> groups() {
  using namespace VOSSA_FILE;
  std::vector<SampleGroup> out;
  // Moves the finished samples into a new group at the end of the list. Groups with one sample
  // made from loose widgets go through single() instead.
  const auto group = [&out](const char* id, std::vector<ComponentSample> samples) {
    out.emplace_back(QString::fromUtf8(id), std::move(samples));
  };
  group("Orb", orbSamples());
  out.push_back(single("Surfaces", "groundAndCards", std::nullopt, true, [] {
    auto* view = new QWidget;
    auto* stack = new QGridLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    // The background and the row of cards share one grid cell. The background has no alignment and
    // so may fill the cell, and it must be added first, or it would cover the cards.
    stack->addWidget(new VossaBackground(Palette::bg), 0, 0);
    stack->addWidget(row(surfaceCards(), 16, 24), 0, 0);
    return view;
  }));
  group("Button", buttonSamples());
  out.push_back(single("Keycap", "keys", std::nullopt, false, [] { return row(keysRow(), 8); }));
  group("Chip", chipSamples());
  group("LengthTile", lengthTileSamples());
  group("Numbers", numbersSamples());
  group("NowCard", nowCardSamples());
  group("NowRow", nowRowSamples());
  group("NoticeBanner", noticeSamples());
  group("Toast", toastSamples());
  group("ModeCards", modeCardsSamples());
  group("BlockRow", blockRowSamples());
  group("ListRow", listRowSamples());
  out.push_back(single("ListEditorRows", "apps", 512, false, [] { return listEditorRows(); }));
  group("Settings", settingsSamples());
  group("Popover", popoverSamples());
  group("VeilPicker", veilPickerSamples());
  group("VeilPlayer", veilPlayerSamples());
  group("VeilCheckIn", veilCheckInSamples());
  group("VeilOther", veilOtherSamples());
  group("Room", roomSamples());
  out.push_back(single("TypeScale", "roles", 560, false, [] {
    auto* view = new QWidget;
    auto* stack = new QVBoxLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // Goes through the role list itself, so a role added there gets a row without a change here.
    // It also needs a case in roleSampleText(), or its row shows the sizes beside an empty
    // sentence.
    for (MacTypeRole role : MacTypeRoles::allCases) stack->addWidget(typeRoleRow(role));
    return view;
  }));
  return out;
}

}  // namespace ComponentSamples

}  // namespace vossa::design
