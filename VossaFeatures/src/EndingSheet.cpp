/*
 * Asks the user to breathe and then to confirm before a running block or focus is ended, either
 * early or with an emergency exit. Pure functions choose one of four variants and its texts from
 * the source, the kind, the exits left and the step. The rebuild step compares them with what is
 * shown and replaces the body only when they differ. A completed breath moves the step to the
 * question, and confirming calls the model and closes the sheet. Model calls and the close
 * callback may destroy the sheet, so the code after them checks its lifetime or touches no member.
 */
#include <VossaFeatures/EndingSheet.h>

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/SheetScaffold.h>

#include <VossaAppCore/AppModel.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>

#include <DomainModel/EmergencyExit.h>
#include <DomainModel/UltraHardPolicy.h>
#include <Foundation/DateText.h>

#include <QApplication>
#include <QEvent>
#include <QShowEvent>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

using design::MacTypeRole;
using design::RoleText;
namespace Palette = design::Palette;
namespace Sheets = copy::Copy::Sheets;

namespace {
namespace VOSSA_FILE {

int points(double v) { return static_cast<int>(std::lround(v)); }

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The Keep button: the sheet's cancel button, its label followed by a quiet "esc" key cap.
class KeepButton final : public SheetCancelButton {
 public:
  static constexpr const char* key = "esc";

  KeepButton(const QString& title, std::function<void()> action) : SheetCancelButton(title, std::move(action)) {}

  QSize sizeHint() const override {
    const QSize label = SheetCancelButton::sizeHint();
    // Widths add up and heights take the larger, with the cap rounded up, so the whole row that
    // paintEvent draws fits inside.
    return QSize(label.width() + points(EndingSheet::keepLabelSpacing) + std::lround(std::ceil(cap().width())),
                 std::max(label.height(), static_cast<int>(std::ceil(cap().height()))));
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The bezel as the platform draws it, without its label; then the label and the key cap as one
    // centred row.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QFontMetricsF fm(font());
    const double textWidth = fm.horizontalAdvance(label());
    const QSizeF capSize = cap();
    const double rowWidth = textWidth + EndingSheet::keepLabelSpacing + capSize.width();
    // In a button 120 wide with a text of 50, a gap of 6 and a cap of 24, the row is 80 wide: the
    // text starts at 20 and the cap at 76.
    const double left = (width() - rowWidth) / 2;
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // The box is one point wider than the measured text; the cap is placed from the measured
    // width, so this extra point does not move it.
    painter.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label());
    const QRectF capRect(left + textWidth + EndingSheet::keepLabelSpacing, (height() - capSize.height()) / 2,
                         capSize.width(), capSize.height());
    painter.setRenderHint(QPainter::Antialiasing);
    design::Keycap::paint(painter, capRect, QString::fromLatin1(key), design::Keycap::Tone::quiet,
                          design::environment(this));
  }

 private:
  QSizeF cap() const {
    const design::EnvironmentValues e = design::environment(this);
    return design::Keycap::size(QString::fromLatin1(key), e.vossaBiggerText, e.vossaSystemTextScale);
  }
};

// The label is made without a parent; it gets one when it joins the layout of the body.
RoleText* centredText(MacTypeRole role, const design::VossaColor& color, const std::string& text) {
  auto* label = new RoleText(role, std::nullopt, color, RoleText::Wrap::lines);
  label->setCentred(true);
  label->setText(qt(text));
  return label;
}

}  // namespace VOSSA_FILE
}  // namespace

std::string emergencyExitsResetDay(const appcore::AppModel& model) {
  const Calendar calendar = model.env().calendar();
  // The skeleton names only the parts, day and full month, and the locale decides their order. The
  // calendar's time zone matters because the same instant can fall on different dates.
  return formatSkeleton(model.emergencyExitsReset(), "dMMMM", copy::Copy::interfaceLocale(model.env().locale()),
                        calendar.timeZone());
}

// ---- The pure rules

EndingSheet::Variant EndingSheet::variant(bool hasSource, Kind kind, int exitsLeft, Step step) {
  // The order of the checks is the rule. A missing source wins over everything, and running out of
  // exits counts only during the breath: an emergency exit with 0 left shows noneLeft at the
  // breath step but stays on the question at the confirm step. For an early end the number of
  // exits is ignored.
  if (!hasSource) return Variant::ended;
  if (kind == Kind::emergencyExit && exitsLeft <= 0 && step == Step::breath) return Variant::noneLeft;
  if (step == Step::confirm) return Variant::confirm;
  return Variant::breath;
}

// The order of the buttons is part of the contract: makeScaffold() takes the first as the End
// button and the last as the default one, and makeBreath() takes the first as Keep.
EndingSheet::Texts EndingSheet::texts(Variant variant, Kind kind, const Facts& facts) {
  const bool emergency = kind == Kind::emergencyExit;
  switch (variant) {
    case Variant::ended: return {Sheets::endedNotice(), std::nullopt, {Sheets::close()}};
    case Variant::noneLeft:
      return {Sheets::noneLeftTitle(facts.resetDay), Sheets::noneLeftDetail(facts.guarded, facts.admin),
              {Sheets::ok()}};
    case Variant::confirm: {
      if (emergency)
        return {Sheets::emergencyQuestion(facts.name), Sheets::emergencyUses(facts.exitsLeft),
                {Sheets::endIt(), Sheets::keepGoing()}};
      // With a next start the text can say when the block comes back; without one it uses the
      // wording for a focus.
      std::string subtitle =
          facts.nextStart ? Sheets::endingTurnsOff(facts.name, *facts.nextStart) : Sheets::endingFocus(facts.name);
      return {Sheets::stillWant(facts.name), std::move(subtitle), {Sheets::end(facts.name), Sheets::keepGoing()}};
    }
    case Variant::breath:
      if (emergency) return {Sheets::emergencyTitle(), Sheets::emergencyDetail(facts.name), {Sheets::keep(facts.name)}};
      return {Sheets::endingTitle(facts.name), Sheets::endingDetail(facts.name), {Sheets::keep(facts.name)}};
  }
  return {};
}

std::optional<EndingSheet::Kind> EndingSheet::kindOf(const appcore::Router::Sheet& sheet) {
  if (sheet.as<appcore::Router::Sheet::EndEarly>()) return Kind::endEarly;
  if (sheet.as<appcore::Router::Sheet::EmergencyExit>()) return Kind::emergencyExit;
  return std::nullopt;
}

EndingSheet* EndingSheet::make(const appcore::Router::Sheet& sheet, appcore::AppModel& model,
                               std::function<void()> close, const std::optional<SheetPreview>& preview) {
  const std::optional<Kind> kind = kindOf(sheet);
  // Sheets of other kinds give null, so the caller has to check the result.
  if (!kind) return nullptr;
  std::optional<UUID> block, focus;
  if (const auto* e = sheet.as<appcore::Router::Sheet::EndEarly>()) {
    block = e->block;
    focus = e->focus;
  } else if (const auto* x = sheet.as<appcore::Router::Sheet::EmergencyExit>()) {
    block = x->block;
    focus = x->focus;
  }
  std::optional<double> previewElapsed;
  if (preview)
    if (const auto* at = preview->as<SheetPreview::BreathAt>()) previewElapsed = at->position;
  // A preview can either hold the breath at a fixed position or open directly on the question;
  // otherwise the sheet starts with a live breath.
  const Step step = preview && preview->as<SheetPreview::Confirm>() ? Step::confirm : Step::breath;
  const bool emergency = *kind == Kind::emergencyExit;
  auto player = BreathPlayerModel::make(emergency ? domain::EmergencyExit::breath : domain::EndEarly::breath,
                                        emergency ? domain::BreathEntry::emergencyExit : domain::BreathEntry::endEarly,
                                        model);
  // The running source is looked up once, here, and kept for the life of the sheet. If nothing
  // matches, the sheet opens in the ended variant.
  return new EndingSheet(model, *kind, std::move(close), previewElapsed, step, model.runningSource(block, focus),
                         std::move(player));
}

// ---- The sheet

EndingSheet::EndingSheet(appcore::AppModel& model, Kind kind, std::function<void()> close,
                         std::optional<double> previewElapsed, Step step, std::optional<domain::ActiveSource> source,
                         std::shared_ptr<BreathPlayerModel> player, QWidget* parent)
    : QWidget(parent),
      model_(model),
      kind_(kind),
      close_(std::move(close)),
      previewElapsed_(previewElapsed),
      step_(step),
      source_(std::move(source)),
      player_(std::move(player)) {
  model_.executor().assertMainThread();
  setObjectName(QStringLiteral("ending.sheet"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  modelChanged_ = model_.changed.connect(guarded(alive_, [this] {
    // While end() is at work the model reports its own changes, and a rebuild then would show the
    // count after the exit was spent.
    if (!ending_) rebuild();
  }));
  rebuild();
}

EndingSheet::~EndingSheet() {
  // A breath still running ends with the sheet; its finish then reaches nothing here.
  alive_.end();
  modelChanged_.disconnect();
  stopBreath();
}

QAbstractButton* EndingSheet::keepButton() const { return keep_; }
QAbstractButton* EndingSheet::endButton() const { return end_; }
QAbstractButton* EndingSheet::defaultButton() const { return default_; }

EndingSheet::Variant EndingSheet::currentVariant() const {
  // A refusal has to override variant(), which at the confirm step would go on answering with the
  // question.
  if (source_ && refused_) return Variant::noneLeft;
  const int exitsLeft = kind_ == Kind::emergencyExit ? model_.emergencyExitsLeft() : 0;
  return variant(source_.has_value(), kind_, exitsLeft, step_);
}

// Looks up only what the variant's texts use and leaves the other fields at their defaults.
EndingSheet::Facts EndingSheet::facts(Variant variant) const {
  Facts f;
  if (source_) f.name = source_->name;
  switch (variant) {
    case Variant::ended: break;
    case Variant::noneLeft:
      f.resetDay = emergencyExitsResetDay(model_);
      f.guarded = model_.guardsItself();
      f.admin = model_.isAdministrator();
      break;
    case Variant::confirm:
      if (kind_ == Kind::emergencyExit) {
        f.exitsLeft = model_.emergencyExitsLeft();
      } else if (source_) {
        f.nextStart = model_.nextStartPhrase(*source_);
      }
      break;
    case Variant::breath: break;
  }
  return f;
}

void EndingSheet::rebuild() {
  const Variant next = currentVariant();
  Texts nextTexts = texts(next, kind_, facts(next));
  // Many model changes alter nothing that is shown here. Returning early keeps the body, and with
  // it the breath's view and the keyboard focus.
  if (body_ && next == shown_ && nextTexts == texts_) return;
  // Read before the old body is hidden, because hiding a widget takes the focus away from it.
  const bool focused = body_ && body_->isAncestorOf(QApplication::focusWidget());
  shown_ = next;
  texts_ = std::move(nextTexts);
  // Each builder sets only the buttons of its own variant. Without the reset the others would go
  // on pointing into the old body, which is about to be deleted.
  keep_ = end_ = default_ = nullptr;
  if (body_) {
    // Later: the old body may be running the click that led here.
    body_->hide();
    body_->deleteLater();
  }
  body_ = shown_ == Variant::breath ? makeBreath() : makeScaffold();
  layout()->addWidget(body_);
  updateGeometry();
  // Before the sheet is first shown there is nothing to start or focus; showEvent() starts the
  // breath then.
  if (isVisible()) {
    body_->show();
    if (shown_ == Variant::breath) breathShown();
    // The keys stay with the sheet: the new variant's first button takes the focus the old one had.
    QAbstractButton* first = keep_ ? keep_ : default_;
    if (focused && first) first->setFocus(Qt::OtherFocusReason);
  }
}

QWidget* EndingSheet::makeBreath() {
  using namespace VOSSA_FILE;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("ending.breath"));
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  // The title block and the breath.
  auto* column = new QVBoxLayout;
  const int pad = points(SheetScaffold::padding);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(points(breathSpacing));
  auto* titles = new QVBoxLayout;
  titles->setContentsMargins(0, 0, 0, 0);
  titles->setSpacing(points(titleSpacing));
  RoleText* title = centredText(MacTypeRole::titleSerif, Palette::textPrimary, texts_.title);
  design::AccessibleElement heading;
  heading.label = title->text();
  // Marked as a header so that screen readers present the title as the sheet's heading.
  heading.traits.isHeader = true;
  design::setAccessibleElement(title, heading);
  titles->addWidget(title);
  titles->addWidget(centredText(MacTypeRole::body, Palette::textSecondary, texts_.subtitle.value_or("")));
  column->addLayout(titles);
  column->addWidget(new SheetBreath(player_, previewElapsed_));
  stack->addLayout(column);

  stack->addWidget(new SheetRule);

  // The Keep row.
  auto* row = new QWidget;
  row->setMinimumHeight(points(keepRowHeight));
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(pad, 0, pad, 0);
  auto* button = new KeepButton(qt(texts_.buttons.front()), guarded(alive_, [this] { keep(); }));
  button->setObjectName(QStringLiteral("ending.keep"));
  rowLayout->addWidget(button, 0, Qt::AlignCenter);
  stack->addWidget(row);
  keep_ = button;
  attachSheetKeys(*body, button, nullptr);
  return body;
}

QWidget* EndingSheet::makeScaffold() {
  using namespace VOSSA_FILE;
  const auto closing = guarded(alive_, [this] { runClose(); });
  // The flexible space comes first, so the buttons after it are pushed to the trailing end.
  std::vector<QWidget*> footer{new SheetFlexibleSpace};
  SheetDefaultButton* last = nullptr;
  switch (shown_) {
    case Variant::confirm: {
      auto* end = new design::BorderedButton(design::BorderedButton::ControlSize::large, MacTypeRole::body,
                                             design::FontWeight::regular);
      end->setLabel(qt(texts_.buttons.front()));
      end->setObjectName(QStringLiteral("ending.end"));
      // The local variable `end` hides the method of that name, so the call needs `this->`.
      connect(end, &QAbstractButton::clicked, this, [this] { this->end(); });
      end_ = end;
      footer.push_back(end);
      last = new SheetDefaultButton(qt(texts_.buttons.back()), closing);
      last->setObjectName(QStringLiteral("ending.keepGoing"));
      break;
    }
    case Variant::ended:
      last = new SheetDefaultButton(qt(texts_.buttons.front()), closing);
      last->setObjectName(QStringLiteral("ending.close"));
      break;
    case Variant::noneLeft:
      last = new SheetDefaultButton(qt(texts_.buttons.front()), closing);
      last->setObjectName(QStringLiteral("ending.ok"));
      break;
    // rebuild() sends this variant to makeBreath(), so in the cases that reach this function
    // `last` is set.
    case Variant::breath: break;
  }
  footer.push_back(last);
  default_ = last;
  auto* scaffold = new SheetScaffold(qt(texts_.title),
                                     texts_.subtitle ? std::optional<QString>(qt(*texts_.subtitle)) : std::nullopt,
                                     false, false, nullptr, std::move(footer));
  // "Keep going" comes first in the Tab order, so a sheet opening on the question never puts the
  // keyboard on the End button.
  if (end_) QWidget::setTabOrder(default_, end_);
  return scaffold;
}

void EndingSheet::breathShown() {
  // A preview shows a fixed moment, so its player is neither started nor listened to.
  if (previewElapsed_ || !player_) return;
  player_->onFinish = guarded(alive_, [this](const domain::BreathRecord& record) { breathFinished(record); });
  // Both showEvent() and rebuild() come here, and the sheet may be shown more than once; only a
  // session that has not begun is started. The handler is attached first so that no finish is
  // missed.
  if (player_->session().state().isReady()) player_->start();
}

void EndingSheet::breathFinished(const domain::BreathRecord& record) {
  // A breath that was broken off does not earn the question. The step check makes a second finish
  // harmless, since the question is already up.
  if (!record.completed || step_ == Step::confirm) return;
  step_ = Step::confirm;
  rebuild();
}

void EndingSheet::stopBreath() {
  // A session that is already over is left alone, so keep(), hideEvent() and the destructor can
  // follow one another without ending it twice.
  if (previewElapsed_ || !player_ || player_->session().isFinished()) return;
  player_->session().end();
}

void EndingSheet::runClose() {
  // A copy, because the callback may delete the sheet, and close_ with it, while it is still
  // running.
  const std::function<void()> close = close_;
  if (close) close();
}

void EndingSheet::keep() {
  if (!previewElapsed_ && player_ && !player_->session().isFinished()) {
    // First, so the early end cannot reach the question.
    player_->onFinish = nullptr;
    player_->session().end();
  }
  runClose();
}

void EndingSheet::end() {
  // With no source there is nothing to end, so the sheet only closes.
  if (!source_) return runClose();
  // The model calls below may lead to the sheet being deleted. This handle and the copied source
  // live on the stack, so both can still be used when the members are gone.
  const std::weak_ptr<const void> alive = alive_.weak();
  const domain::ActiveSource source = *source_;
  // Set before the model is called, since its change signal can arrive during the call and would
  // rebuild the sheet.
  ending_ = true;
  if (kind_ == Kind::emergencyExit) {
    const bool spent = model_.useEmergencyExit(source);
    // No member may be touched after this point if the sheet is gone, and that includes close_.
    if (alive.expired()) return;
    // This happens when the last exit is used elsewhere while the question is open: the sheet
    // opened with 1 left, the call spends nothing and the count is now 0.
    if (!spent && model_.emergencyExitsLeft() == 0) {
      // Nothing was spent: say why and when the exits come back, instead of closing as if it had
      // worked.
      ending_ = false;
      // step_ is still at the question, so only this flag makes the rebuild below choose the
      // noneLeft variant. Clearing ending_ lets the sheet follow the model again, as it stays
      // open.
      refused_ = true;
      rebuild();
      return;
    }
  } else {
    model_.endEarly(source);
    if (alive.expired()) return;
  }
  // The sheet is closing: it follows the model no more, so it never shows a count that already
  // counts the exit just spent.
  runClose();
}

// ---- Size and events

int EndingSheet::heightForWidth(int w) const {
  if (!body_) return 0;
  // Only the current body is measured, so an old one still waiting for its deletion adds no
  // height.
  return design::heightAtWidth(*body_, w);
}

// `width` is the sheet's own fixed width and not the widget's current one, so the hint changes
// only in height as the variants change.
QSize EndingSheet::sizeHint() const { return QSize(width, heightForWidth(width)); }

QSize EndingSheet::minimumSizeHint() const { return QSize(width, heightForWidth(width)); }

void EndingSheet::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Palette::surface1.resolve(this)); }

void EndingSheet::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A show that comes from the window system, such as restoring a minimised window, needs no
  // start, because the matching hide did not stop the breath. A breath variant built before the
  // sheet was visible is started here.
  if (!e->spontaneous() && shown_ == Variant::breath) breathShown();
}

void EndingSheet::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // The window system's own hiding (a minimised window) is no closing of the sheet.
  if (!e->spontaneous()) stopBreath();
}

bool EndingSheet::event(QEvent* e) {
  // The sheet itself paints only its background colour, so a repaint is enough.
  if (e->type() == design::EnvironmentChangeEvent::eventType()) update();
  return QWidget::event(e);
}

}  // namespace vossa::features
