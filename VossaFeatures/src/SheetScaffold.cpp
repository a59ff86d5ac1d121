/*
 * Builds the frame that sheets share, and paints a breathing session as a ring, cue, caption and
 * countdown. The scaffold stacks a body, a rule and a footer row, picks the cancel and default
 * buttons out of the footer by type and binds Escape and Return to them, so a key and a click run
 * the same action. The breath view turns the session into a Look value and repaints when it
 * differs from the last one; measuring and painting share one row calculation. Its timer runs
 * while the view is live, visible and unfinished.
 */
#include <VossaFeatures/SheetScaffold.h>

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/InvisibleShortcut.h>
#include <VossaFeatures/NativeControls.h>

#include <VossaBreathing/BreathSession.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Typography.h>

#include <DomainModel/Breathing.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

using design::MacTypeRole;
using design::RoleText;
namespace Palette = design::Palette;

namespace {
namespace VOSSA_FILE {

// Rounds to the nearest whole point, halves away from zero: 12.5 gives 13, where a plain cast
// would give 12.
int points(double v) { return static_cast<int>(std::lround(v)); }

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Runs an action from a copy: the action may delete the button that runs it.
void run(const std::function<void()>& action) {
  const std::function<void()> copy = action;
  // Calling an empty std::function throws, so a button made without an action does nothing
  // instead.
  if (copy) copy();
}

void markHeading(QWidget* widget, const QString& text) {
  design::AccessibleElement heading;
  heading.label = text;
  heading.traits.isHeader = true;
  design::setAccessibleElement(widget, heading);
}

// Searches in list order, testing a widget itself before its descendants, so a button wrapped in a
// container of the footer is found too. Null entries are passed over, and the result is null when
// nothing matches.
template <class T>
T* firstOf(const std::vector<QWidget*>& widgets) {
  for (QWidget* widget : widgets) {
    if (!widget) continue;
    if (auto* found = dynamic_cast<T*>(widget)) return found;
    for (QWidget* inner : widget->findChildren<QWidget*>())
      if (auto* found = dynamic_cast<T*>(inner)) return found;
  }
  return nullptr;
}

// The height of `text` wrapped to `width` at `lineHeight` a line, as design::drawText lays it.
double wrappedHeight(const QString& text, const QFont& font, double lineHeight, double width) {
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(1.0, width));
    ++lines;
  }
  layout.endLayout();
  // Empty text still counts as one line; text that wraps to three lines at a line height of 20
  // gives 60.
  return std::max(1, lines) * lineHeight;
}

// The time line's type: `callout` with digits of equal width, so the countdown does not shift.
design::TypeMetrics timeLineMetrics(const QWidget* widget) {
  design::TypeMetrics metrics = design::metrics(MacTypeRole::callout, widget);
  metrics.tabularDigits = true;
  return metrics;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Columns and text

QVBoxLayout* sheetColumn(QWidget* widget, double spacing) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(std::lround(spacing)));
  return layout;
}

design::RoleText* sheetText(MacTypeRole role, const design::VossaColor& color, const QString& text,
                            std::optional<design::FontWeight> weight) {
  auto* t = new design::RoleText(role, weight, color, design::RoleText::Wrap::lines);
  t->setText(text);
  return t;
}

// ---- Buttons, heading, rule, space

SheetCancelButton::SheetCancelButton(const QString& title, std::function<void()> action, QWidget* parent)
    : design::BorderedButton(ControlSize::large, MacTypeRole::body, design::FontWeight::regular, parent),
      action_(std::move(action)) {
  setLabel(title);
  // Inside a QDialog a push button is auto-default unless told otherwise, and Return would then
  // press Cancel while it has the focus.
  setAutoDefault(false);
  setDefault(false);
  connect(this, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(action_); });
}

// The Escape key's way in. It runs the action without emitting clicked(), so it has to make the
// enabled check that Qt makes for a real click.
void SheetCancelButton::trigger() {
  if (isEnabled()) VOSSA_FILE::run(action_);
}

SheetDefaultButton::SheetDefaultButton(const QString& title, std::function<void()> action, QWidget* parent)
    : design::CapsuleButton(title, design::ButtonStyle::vossaCapsule(design::CapsuleSize::large, QString::fromUtf8(returnHint)),
                            parent),
      action_(std::move(action)) {
  connect(this, &QAbstractButton::clicked, this, [this] { VOSSA_FILE::run(action_); });
}

void SheetDefaultButton::trigger() {
  if (isEnabled()) VOSSA_FILE::run(action_);
}

SheetSectionTitle::SheetSectionTitle(const QString& text, QWidget* parent)
    : RoleText(MacTypeRole::headline, std::nullopt, Palette::textPrimary, Wrap::lines, parent) {
  setText(text);
  VOSSA_FILE::markHeading(this, text);
}

SheetRule::SheetRule(QWidget* parent) : QWidget(parent) {
  setFixedHeight(static_cast<int>(SheetScaffold::ruleHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  design::setAccessibilityHidden(this);
}

void SheetRule::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Palette::line.resolve(this)); }

bool SheetRule::event(QEvent* e) {
  if (e->type() == design::EnvironmentChangeEvent::eventType()) update();
  // A scaffold made before its sheet was placed reads the environment it lands in.
  if (e->type() == QEvent::ParentChange && parentWidget()) design::notifyEnvironmentChanged(this);
  return QWidget::event(e);
}

SheetFlexibleSpace::SheetFlexibleSpace(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  setMinimumWidth(0);
  design::setAccessibilityHidden(this);
}

// A null button leaves its key unbound. The key handlers hold QPointers because a button can be
// deleted while the sheet and its keys live on; the key then does nothing.
InvisibleShortcuts* attachSheetKeys(QWidget& sheet, SheetCancelButton* cancel, SheetDefaultButton* defaultButton) {
  std::vector<InvisibleShortcut> keys;
  if (cancel) {
    keys.push_back({NamedKey::escape, blocking::ModifierFlags::none, [button = QPointer<SheetCancelButton>(cancel)] {
                      if (button) button->trigger();
                    }});
  }
  if (defaultButton) {
    keys.push_back({NamedKey::return_, blocking::ModifierFlags::none,
                    [button = QPointer<SheetDefaultButton>(defaultButton)] {
                      if (button) button->trigger();
                    }});
  }
  return InvisibleShortcuts::attach(sheet, std::move(keys));
}

// ---- Scaffold

SheetScaffold::SheetScaffold(const QString& title, const std::optional<QString>& subtitle, bool scrolls,
                             bool scrolledToEnd, std::unique_ptr<QWidget> content, std::vector<QWidget*> footer,
                             QWidget* parent)
    : QWidget(parent), scrolls_(scrolls) {
  using namespace VOSSA_FILE;

  // The body's column: the title block, then the content.
  auto column = std::make_unique<QWidget>();
  auto* columnLayout = new QVBoxLayout(column.get());
  columnLayout->setContentsMargins(points(padding), points(padding), points(padding), points(padding));
  columnLayout->setSpacing(points(bodySpacing));

  auto* titleBlock = new QWidget;
  auto* titleLayout = new QVBoxLayout(titleBlock);
  titleLayout->setContentsMargins(0, 0, 0, 0);
  titleLayout->setSpacing(points(titleSpacing));
  title_ = new RoleText(MacTypeRole::titleSerif, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines);
  title_->setText(title);
  markHeading(title_, title);
  titleLayout->addWidget(title_);
  if (subtitle) {
    subtitle_ = new RoleText(MacTypeRole::body, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines);
    subtitle_->setText(*subtitle);
    titleLayout->addWidget(subtitle_);
  }
  columnLayout->addWidget(titleBlock);
  if (content) {
    // Adding the widget to the layout hands it to the column as its child, so Qt's parent
    // ownership replaces the unique_ptr released here.
    content_ = content.release();
    columnLayout->addWidget(content_);
  }
  // Offered more height than it asks for, the column keeps its parts at the top.
  columnLayout->addStretch(1);

  // Taken before the move below empties `column`; heightForWidth() and sizeHint() measure through
  // this pointer.
  column_ = column.get();
  if (scrolls) {
    body_ = new ContentScroll(scrolledToEnd, std::move(column));
  } else {
    body_ = new FitScroll(std::move(column));
  }

  rule_ = new SheetRule;

  footer_ = new QWidget;
  footer_->setMinimumHeight(points(footerMinHeight));
  auto* row = new QHBoxLayout(footer_);
  row->setContentsMargins(points(padding), 0, points(padding), 0);
  row->setSpacing(points(footerSpacing));
  // Without a flexible space, equal stretches on both sides centre the footer's widgets. With one,
  // it takes the spare width itself: Cancel, space, Done puts Cancel at the leading end and Done
  // at the trailing one.
  const bool flexible = firstOf<SheetFlexibleSpace>(footer) != nullptr;
  if (!flexible) row->addStretch(1);
  for (QWidget* widget : footer) {
    if (!widget) continue;
    const bool space = dynamic_cast<SheetFlexibleSpace*>(widget) != nullptr;
    row->addWidget(widget, space ? 1 : 0, Qt::AlignVCenter);
  }
  if (!flexible) row->addStretch(1);

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  // With `scrolls` the body takes every point the sheet offers; without, a FitScroll shows it at
  // its natural height and takes what is left, scrolling only when that is too little.
  stack->addWidget(body_, 1);
  stack->addWidget(rule_);
  stack->addWidget(footer_);

  cancel_ = firstOf<SheetCancelButton>(footer);
  default_ = firstOf<SheetDefaultButton>(footer);
  attachSheetKeys(*this, cancel_, default_);
  // The content and footer were made before they were placed: they measure themselves again in
  // the environment they landed in (a larger text size, another appearance).
  if (parentWidget()) design::notifyEnvironmentChanged(this);
}

// Measures the column rather than the scroll view around it, so the answer is the height at which
// nothing needs to scroll. A column of 300, a rule of 1 and a footer with minimum 52 and hint 40
// give 300 + 1 + 52 = 353.
int SheetScaffold::heightForWidth(int width) const {
  const int body = design::heightAtWidth(*column_, width);
  const int footer = std::max(footer_->minimumHeight(), footer_->sizeHint().height());
  return body + rule_->height() + footer;
}

QSize SheetScaffold::sizeHint() const {
  const int width = std::max(column_->sizeHint().width(), footer_->sizeHint().width());
  return QSize(width, heightForWidth(width));
}

void SheetScaffold::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), Palette::surface1.resolve(this));
}

bool SheetScaffold::event(QEvent* e) {
  // Done at every show rather than once in the constructor, so that buttons the content has gained
  // since are covered too.
  if (e->type() == QEvent::Show) {
    // Return belongs to the default button's shortcut: no push button of the sheet may take it as
    // a dialog's default.
    for (QPushButton* button : findChildren<QPushButton*>()) {
      button->setAutoDefault(false);
      button->setDefault(false);
    }
  }
  if (e->type() == design::EnvironmentChangeEvent::eventType()) update();
  // A scaffold made before its sheet was placed reads the environment it lands in.
  if (e->type() == QEvent::ParentChange && parentWidget()) design::notifyEnvironmentChanged(this);
  return QWidget::event(e);
}

// ---- Breath

struct SheetBreath::Rows {
  // Rectangles in the widget's own coordinates, stacked from the top. rows() fills them for one
  // width, and both heightForWidth() and paintEvent() rely on it, so what is measured is what is
  // painted.
  QRectF ring;
  QRectF cue;
  // Empty when the frame has no caption; the time line then moves up into its place.
  std::optional<QRectF> caption;
  QRectF time;
  double height = 0;
};

SheetBreath::Look SheetBreath::look(const BreathFrame& frame, int minutes, bool captionsOn) {
  namespace Sheets = copy::Copy::Sheets;
  Look look;
  look.frame = frame;
  look.timeLine = VOSSA_FILE::qt(Sheets::timeLeft(copy::Format::countdown(frame.remaining), captionsOn));
  look.spokenLabel = VOSSA_FILE::qt(Sheets::breathSpoken(minutes, percentDone(frame.progress)));
  return look;
}

// Rounds down so that the spoken label reaches 100 no sooner than the session does: 0.999 gives
// 99. Binary fractions can fall just short, so 0.29 * 100 comes out under 29 and gives 28.
int SheetBreath::percentDone(double progress) {
  const double percent = progress * 100;
  if (!(percent > 0)) return 0;  // also NaN
  // Also keeps infinity and huge values away from the cast below, whose result is undefined when
  // the value does not fit an int.
  if (percent >= 100) return 100;
  return static_cast<int>(percent);  // truncated toward zero
}

SheetBreath::SheetBreath(std::shared_ptr<BreathPlayerModel> player, std::optional<double> previewElapsed,
                         QWidget* parent)
    : QWidget(parent), player_(std::move(player)), previewElapsed_(previewElapsed) {
  // At least as tall as its width asks for; a size hint taken at another width never caps it.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A live view follows the session's own changes too (a state change between frames, the finish).
  if (!previewElapsed_ && player_) {
    // With a preview time the view stands still at that time, so it neither listens here nor
    // starts the timer. Listening also stops the timer at the finish, since updateRedraws() looks
    // at isFinished().
    stateChanged_ = player_->session().changed.connect(guarded(alive_, [this] {
      refresh();
      updateRedraws();
    }));
  }
  refresh();
}

SheetBreath::~SheetBreath() = default;

void SheetBreath::refresh() {
  if (!player_) return;
  player_->executor().assertMainThread();
  const breathing::BreathSession& session = player_->session();
  const BreathFrame frame = BreathFrame::make(session, previewElapsed_);
  Look next = look(frame, domain::minutes(player_->key().length), session.captionsOn());
  // Nothing to do when the look is unchanged. An empty spoken label means no look has been taken
  // yet, so the first one goes through even if it equals the default.
  if (next == look_ && !look_.spokenLabel.isEmpty()) return;
  // Compared before look_ is replaced. A new cue alone asks for no layout, since its row has a
  // fixed height.
  const bool rowsChange = next.frame.caption != look_.frame.caption || next.timeLine != look_.timeLine;
  if (next.spokenLabel != look_.spokenLabel)
    design::setAccessibleElement(this, design::AccessibleElement::ignoringChildren(next.spokenLabel));
  look_ = std::move(next);
  if (rowsChange) updateGeometry();
  update();
}

// Brings the timer in line with the present state; calling it again changes nothing, so session
// changes, showing and hiding can all call it.
void SheetBreath::updateRedraws() {
  const bool live = !previewElapsed_ && player_ && !player_->session().isFinished() && isVisible();
  if (!live) {
    redraw_.cancel();
  } else if (!redraw_.isActive()) {
    redraw_ = player_->executor().repeating(redrawInterval, 0, guarded(alive_, [this] { refresh(); }));
  }
}

void SheetBreath::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The timer stood still while the view was hidden, so the look may be out of date.
  refresh();
  updateRedraws();
}

void SheetBreath::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // isVisible() is already false here, so this cancels the timer.
  updateRedraws();
}

bool SheetBreath::event(QEvent* e) {
  // The type sizes come from the environment, which a change of any ancestor's parent may change
  // unannounced: the layouts ask for the height again whenever it may differ.
  if (e->type() == design::EnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange ||
      e->type() == QEvent::Show) {
    updateGeometry();
    update();
  }
  return QWidget::event(e);
}

// Walks down with y: each row starts where the last ended plus the spacing. With a ring of 200,
// spacing 12 and a cue line of 30, the cue starts at 212 and the next row at 254. In a width of
// 300 the ring's left edge is at 50.
SheetBreath::Rows SheetBreath::rows(double width) const {
  Rows rows;
  double y = 0;
  rows.ring = QRectF((width - ringDiameter) / 2, y, ringDiameter, ringDiameter);
  y += ringDiameter + spacing;
  const double cueHeight = design::metrics(MacTypeRole::veilTitle, this).leading();
  rows.cue = QRectF(0, y, width, cueHeight);
  y += cueHeight + spacing;
  if (look_.frame.caption) {
    const design::TypeMetrics caption = design::metrics(MacTypeRole::captionSerif, this);
    const double height =
        VOSSA_FILE::wrappedHeight(VOSSA_FILE::qt(*look_.frame.caption), caption.font(), caption.leading(), width);
    rows.caption = QRectF(0, y, width, height);
    y += height + spacing;
  }
  const double timeHeight = VOSSA_FILE::timeLineMetrics(this).leading();
  rows.time = QRectF(0, y, width, timeHeight);
  rows.height = y + timeHeight;
  return rows;
}

QSize SheetBreath::sizeHint() const {
  const int width = static_cast<int>(std::ceil(ringDiameter));
  return QSize(width, heightForWidth(width));
}

QSize SheetBreath::minimumSizeHint() const { return sizeHint(); }

int SheetBreath::heightForWidth(int width) const {
  // Widths below the ring's are measured as the ring's, and fractions are rounded up so that the
  // last line is not clipped.
  return static_cast<int>(std::ceil(rows(std::max<double>(width, ringDiameter)).height));
}

void SheetBreath::paintEvent(QPaintEvent*) {
  using namespace VOSSA_FILE;
  const design::EnvironmentValues environment = design::environment(this);
  const Rows at = rows(width());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  design::ProgressRing::paint(painter, at.ring, look_.frame.progress, ringLineWidth, environment);
  design::Orb::paint(painter, at.ring.center(), orbSize, look_.frame.pose, false, design::OrbLook::from(environment));

  // The cue line is always one line tall; with no cue it stays empty, so nothing below it moves.
  if (look_.frame.cue) {
    const design::TypeMetrics cue = design::metrics(MacTypeRole::veilTitle, this);
    QColor color = Palette::textPrimary.resolve(environment);
    // A NaN would pass through clamp unchanged, so anything not finite counts as invisible. The
    // result scales the colour's own alpha: 0.8 at opacity 0.5 gives 0.4.
    const double opacity = std::isfinite(look_.frame.cueOpacity) ? std::clamp(look_.frame.cueOpacity, 0.0, 1.0) : 0.0;
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    painter.setPen(color);
    design::drawText(painter, at.cue, qt(*look_.frame.cue), cue.font(), cue.leading(), Qt::AlignHCenter);
  }
  const QColor secondary = Palette::textSecondary.resolve(environment);
  painter.setPen(secondary);
  // rows() set this rectangle from the same look_, so the frame's caption is present whenever the
  // rectangle is.
  if (at.caption) {
    const design::TypeMetrics caption = design::metrics(MacTypeRole::captionSerif, this);
    design::drawText(painter, *at.caption, qt(*look_.frame.caption), caption.font(), caption.leading(),
                     Qt::AlignHCenter);
  }
  const design::TypeMetrics time = timeLineMetrics(this);
  design::drawText(painter, at.time, look_.timeLine, time.font(), time.leading(), Qt::AlignHCenter);
}

}  // namespace vossa::features
