/*
 * Shows what is happening now, as a large card or a compact row, from one set of shared parts.
 * NowCard and NowRow each describe their differences in a NowLook and let NowParts build the
 * widgets once. Later values pass through set() and apply() to NowParts::set(), which fills the
 * parts and hides those whose value is absent. ProgressLine and FocusGauge paint through functions
 * that take a painter, a rectangle and the environment, so the drawing does not depend on a
 * widget.
 */
#include <VossaDesign/NowCard.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Surfaces.h>

#include <VossaDesign/RoleText.h>

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// Non-finite and negative sizes become 0 and large ones stop at 4096, so the cast stays within
// int.
int ceilInt(double v) { return static_cast<int>(std::ceil(std::isfinite(v) ? std::clamp(v, 0.0, 4096.0) : 0.0)); }

// Runs an action's closure; a copy, since the closure may hand the component a new value.
void run(const std::optional<NowAction>& action) {
  if (!action) return;
  const std::function<void()> closure = action->action;
  if (closure) closure();
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Progress line

double ProgressLine::clampedFraction(double progress) {
  if (!(progress > 0)) return 0;  // also not a number
  return std::min(progress, 1.0);
}

void ProgressLine::paint(QPainter& painter, const QRectF& rect, double progress, const EnvironmentValues& e) {
  // The negated comparisons also turn away NaN sizes, along with empty and negative ones.
  if (!(rect.width() > 0) || !(rect.height() > 0)) return;
  const QPainterPath capsule = CardShape::capsule().path(rect);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The filled part is a plain rectangle. Clipping it to the capsule rounds its outer end and
  // keeps a very short fill inside the track.
  painter.setClipPath(capsule);
  painter.fillPath(capsule, Palette::ringTrack.resolve(e));
  const double filled = clampedFraction(progress) * rect.width();
  if (filled > 0) {
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    const QRectF part(rtl ? rect.right() - filled : rect.left(), rect.top(), filled, rect.height());
    painter.fillRect(part, Palette::ringProgress.resolve(e));
  }
  // Undoes the clip and the render hint, so the caller's later drawing is unaffected.
  painter.restore();
}

ProgressLine::ProgressLine(Value value, QWidget* parent) : QWidget(parent), value_(value) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Clicks on the line reach the widget beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibilityHidden(this);
}

void ProgressLine::set(Value value) {
  if (value == value_) return;
  value_ = value;
  update();
}

// Asks for no width of its own; the expanding policy takes whatever the layout offers.
QSize ProgressLine::sizeHint() const { return QSize(0, VOSSA_FILE::ceilInt(thickness)); }
QSize ProgressLine::minimumSizeHint() const { return sizeHint(); }

void ProgressLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // paint() has no widget to ask and takes the direction from the painter, so it has to be set
  // first.
  p.setLayoutDirection(layoutDirection());
  paint(p, QRectF(0, 0, width(), thickness), value_.progress, environment(this));
}

// ---- Focus gauge

void FocusGauge::paint(QPainter& painter, const QRectF& square, double remaining, const EnvironmentValues& e) {
  // The progress ring strokes inside its square; the gauge's line is centred on a circle inset
  // 3 pt from the frame, which is the ring's line in a square inset by half the line's width.
  const double half = lineWidth / 2;
  // The smaller side is used, and the gauge is centred in whatever is left over.
  const double side = std::min(square.width(), square.height());
  // At or below this size the shrunken square would have no area left; a NaN side fails the
  // comparison too.
  if (!(side > 2 * (inset - half))) return;
  const QRectF frame(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
  const double shrink = inset - half;
  ProgressRing::paint(painter, frame.adjusted(shrink, shrink, -shrink, -shrink),
                      ProgressLine::clampedFraction(remaining), lineWidth, e);
}

FocusGauge::FocusGauge(Value value, QWidget* parent) : QWidget(parent), value_(value) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibilityHidden(this);
  setFixedSize(sizeHint());
}

void FocusGauge::set(Value value) {
  if (value == value_) return;
  const bool resized = value.diameter != value_.diameter;
  value_ = value;
  // The fixed size follows the diameter alone; a change in the remaining share only needs a
  // repaint.
  if (resized) setFixedSize(sizeHint());
  update();
}

QSize FocusGauge::sizeHint() const {
  const int side = VOSSA_FILE::ceilInt(value_.diameter);
  return QSize(side, side);
}

void FocusGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The same limits as ceilInt() but without rounding: a diameter of 30.5 is drawn at 30.5 inside
  // a widget of 31.
  const double d = std::isfinite(value_.diameter) ? std::clamp(value_.diameter, 0.0, 4096.0) : 0.0;
  paint(p, QRectF(0, 0, d, d), value_.remaining, environment(this));
}

// ---- Unlock line

UnlockLine::UnlockLine(Value value, QWidget* parent)
    : QWidget(parent),
      text_(new RoleText(MacTypeRole::callout, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, this)),
      // Semibold; every face of the rounded design sets its digits at one width.
      timeLeft_(new RoleText(MacTypeRole::callout, FontWeight::semibold, Palette::textPrimary, RoleText::Wrap::single,
                             this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(VOSSA_FILE::ceilInt(horizontalMargin), VOSSA_FILE::ceilInt(verticalMargin),
                          VOSSA_FILE::ceilInt(horizontalMargin), VOSSA_FILE::ceilInt(verticalMargin));
  row->setSpacing(VOSSA_FILE::ceilInt(gap));
  // Both in one role and size, so their first lines share a baseline when their tops meet.
  row->addWidget(text_, 1, Qt::AlignTop);
  // No stretch, so the time keeps its own width and the sentence, which has stretch 1, takes the
  // rest and wraps.
  row->addWidget(timeLeft_, 0, Qt::AlignTop);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Lets the sentence and the time be presented to assistive technology as one element.
  setAccessibleElement(this, AccessibleElement::combining());
  set(std::move(value));
}

void UnlockLine::set(Value value) {
  value_ = std::move(value);
  text_->setText(value_.text);
  timeLeft_->setText(value_.timeLeft);
}

void UnlockLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillPath(CardShape(radius).path(QRectF(rect())), Palette::selectionFill.resolve(environment(this)));
}

// ---- The parts both now views share

namespace now_detail {

// The lead badge: a symbol chip for a Block or a quiet lead, the focus gauge for a focus lead.
// Both are made once; the lead's case shows one of them.
class NowLeadView : public QWidget {
 public:
  explicit NowLeadView(QWidget* parent)
      : QWidget(parent),
        chip_(new BlockSymbolChip(std::string(), std::nullopt, BlockSymbolChip::nowCard, this)),
        gauge_(new FocusGauge({0, FocusGauge::card}, this)) {
    setAccessibilityHidden(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  // `size` is the chip's diameter, `gauge` the gauge's.
  void set(const NowLead& lead, double size, double gauge) {
    // The chip is the default; only a focus lead switches to the gauge.
    QWidget* shown = chip_;
    if (const auto* focus = lead.as<NowLead::Focus>()) {
      gauge_->set({focus->remaining, gauge});
      shown = gauge_;
    } else if (const auto* block = lead.as<NowLead::BlockCase>()) {
      chip_->set(block->symbol, block->tone, size);
    } else if (const auto* quiet = lead.as<NowLead::Quiet>()) {
      chip_->set(quiet->symbol, std::nullopt, size);
    }
    // Both are set each time, because the previous lead may have shown the other one.
    chip_->setVisible(shown == chip_);
    gauge_->setVisible(shown == gauge_);
    shown->move(0, 0);
    // There is no layout here, so the badge takes its size from the shown child. This has to
    // follow the child's set(), which can change that size.
    setFixedSize(shown->sizeHint());
  }

 private:
  BlockSymbolChip* chip_;
  FocusGauge* gauge_;
};

// How the card and the row differ.
struct NowLook {
  MacTypeRole title;
  MacTypeRole detail;
  MacTypeRole closing;  // the card's note, the row's next line
  double chip;
  double gauge;
  double rowSpacing;
  double itemSpacing;
  double verticalMargin;
  double horizontalMargin;
  bool unlockFirst;  // the card shows the unlock line above the progress line, the row below
};

// The lead badge, the titles, the mode chip and the lines under them, made once in reading order
// into the owner's column.
class NowParts {
 public:
  // `endOfFirstRow` adds what follows the mode chip in the first row (the card's action).
  NowParts(QWidget* owner, const NowLook& look, const std::function<void(QHBoxLayout*)>& endOfFirstRow) : look_(look) {
    using VOSSA_FILE::ceilInt;
    // Constructed with the owner, so it becomes the owner's own layout and the rows added below
    // are placed in it.
    auto* column = new QVBoxLayout(owner);
    const int v = ceilInt(look.verticalMargin), h = ceilInt(look.horizontalMargin);
    column->setContentsMargins(h, v, h, v);
    column->setSpacing(ceilInt(look.rowSpacing));
    auto* first = new QHBoxLayout;
    first->setSpacing(ceilInt(look.itemSpacing));
    column->addLayout(first);

    lead = new NowLeadView(owner);
    first->addWidget(lead, 0, Qt::AlignVCenter);

    // A container of their own lets the two lines count as one accessible element and be centred
    // together beside the badge.
    titles = new QWidget(owner);
    auto* stack = new QVBoxLayout(titles);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    title = new RoleText(look.title, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, titles);
    detail = new RoleText(look.detail, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, titles);
    stack->addWidget(title);
    stack->addWidget(detail);
    titles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleElement(titles, AccessibleElement::combining());
    // The only stretch in the row so far, so the titles take the width left by the badge and the
    // chip.
    first->addWidget(titles, 1, Qt::AlignVCenter);

    mode = new VossaChip(QString(), VossaChip::Style::mode, std::nullopt, owner);
    first->addWidget(mode, 0, Qt::AlignVCenter);
    // Called during construction, once the chip is in place, so whatever it adds ends up after the
    // chip.
    if (endOfFirstRow) endOfFirstRow(first);

    // Built with placeholder values; set() fills in or hides each of these parts.
    unlock = new UnlockLine({QString(), QString()}, owner);
    progress = new ProgressLine({0}, owner);
    closing = new RoleText(look.closing, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, owner);
    if (look.unlockFirst) {
      column->addWidget(unlock);
      column->addWidget(progress);
    } else {
      column->addWidget(progress);
      column->addWidget(unlock);
    }
    column->addWidget(closing);
  }

  void set(const NowLead& leadValue, const QString& titleText, const QString& detailText,
           const std::optional<QString>& modeText, const std::optional<double>& progressValue,
           const std::optional<UnlockLine::Value>& unlockValue, const std::optional<QString>& closingText) {
    // The diameters come from the stored look, which is how one set() serves both the card and the
    // row.
    lead->set(leadValue, look_.chip, look_.gauge);
    title->setText(titleText);
    detail->setText(detailText);
    if (modeText) mode->setText(*modeText);
    // An absent value hides the part and leaves its old content alone. Qt's box layouts give
    // hidden widgets no space, so the row closes up.
    mode->setVisible(modeText.has_value());
    if (progressValue) progress->set({*progressValue});
    progress->setVisible(progressValue.has_value());
    if (unlockValue) unlock->set(*unlockValue);
    unlock->setVisible(unlockValue.has_value());
    if (closingText) closing->setText(*closingText);
    closing->setVisible(closingText.has_value());
  }

  // Plain pointers, because the widgets belong to the owner through Qt's parent links. They are
  // valid only while the owner lives.
  NowLeadView* lead;
  QWidget* titles;
  RoleText* title;
  RoleText* detail;
  VossaChip* mode;
  UnlockLine* unlock;
  ProgressLine* progress;
  RoleText* closing;

 private:
  NowLook look_;
};

}  // namespace now_detail

// ---- Now card

NowCard::NowCard(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)), action_(nullptr) {
  const now_detail::NowLook look{.title = MacTypeRole::title2,
                                 .detail = MacTypeRole::body,
                                 .closing = MacTypeRole::callout,
                                 .chip = BlockSymbolChip::nowCard,
                                 .gauge = FocusGauge::card,
                                 .rowSpacing = rowSpacing,
                                 .itemSpacing = itemSpacing,
                                 .verticalMargin = verticalMargin,
                                 .horizontalMargin = horizontalMargin,
                                 .unlockFirst = true};
  // The callback runs inside the NowParts constructor, before parts_ is assigned, so it must not
  // use parts_. It does set action_, which apply() needs below.
  parts_ = std::make_unique<now_detail::NowParts>(this, look, [this](QHBoxLayout* row) {
    action_ = new LinkButton(QString(), ButtonStyle::vossaLink(MacTypeRole::body), this);
    // Looks the action up at the click, so the button follows later values without a new
    // connection.
    connect(action_, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(value_.action); });
    row->addWidget(action_, 0, Qt::AlignVCenter);
  });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  apply();
}

// Defined here, where NowParts is a complete type, as the unique_ptr needs in order to delete it.
NowCard::~NowCard() = default;

void NowCard::set(Value value) {
  value_ = std::move(value);
  apply();
}

void NowCard::apply() {
  const Value& v = value_;
  parts_->set(v.lead, v.title, v.detail, v.mode, v.progress, v.unlock, v.note);
  // Without an action the old label stays on the hidden button.
  if (v.action) action_->setLabel(v.action->label);
  action_->setVisible(v.action.has_value());
  // Applied again with each value, because the lit edge depends on whether the card is active.
  vossaCard(this, Palette::surface1, radius, v.isActive ? LitEdge::active : LitEdge::resting);
}

// ---- Now row

NowRow::NowRow(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  const now_detail::NowLook look{.title = MacTypeRole::title3,
                                 .detail = MacTypeRole::subheadline,
                                 .closing = MacTypeRole::subheadline,
                                 .chip = BlockSymbolChip::popover,
                                 .gauge = FocusGauge::popover,
                                 .rowSpacing = rowSpacing,
                                 .itemSpacing = itemSpacing,
                                 .verticalMargin = 0,  // the popover places and surrounds the row
                                 .horizontalMargin = 0,
                                 .unlockFirst = false};
  // No callback: the row ends with the mode chip and has no action button.
  parts_ = std::make_unique<now_detail::NowParts>(this, look, nullptr);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  apply();
}

NowRow::~NowRow() = default;

void NowRow::set(Value value) {
  value_ = std::move(value);
  apply();
}

void NowRow::apply() {
  const Value& v = value_;
  // The row's next line goes where the card puts its note.
  parts_->set(v.lead, v.title, v.detail, v.mode, v.progress, v.unlock, v.next);
  // The row is described by one text in place of its parts. That text belongs to the value, so it
  // is renewed on each change.
  setAccessibleElement(this, AccessibleElement::ignoringChildren(v.accessibilityText));
}

}  // namespace vossa::design
