/*
 * Takes a person through turning on a helper, one step at a time, in a sheet over a host widget.
 * The presenter watches the router's step and puts up a sheet with a fresh model; the model asks
 * the app model to set the helper up and turns the answer into a step, and the sheet builds a page
 * for that step. While approval is awaited the model polls on a timer until the helper is enabled,
 * and the sheet starts and stops that polling as it is shown and hidden. Closing runs back through
 * the router: its step is cleared and the presenter dismisses the sheet.
 */
#include <VossaFeatures/GuardSetupSheet.h>

#include "ForwardChanges.h"

#include <VossaFeatures/IdleBreath.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <DomainModel/RawValue.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/OrbPose.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace vossa::features {

using helper::HelperState;
namespace Guard = copy::Copy::Guard;
namespace Palette = design::Palette;
using design::MacTypeRole;
using design::RoleText;

namespace {
namespace VOSSA_FILE {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A symbol centred in a fixed square, optionally on a circle filled with `surface2`; the symbol's
// side is that of a symbol beside `body` text at the given image scale. Hidden from assistive
// technologies.
class SymbolBadge final : public QWidget {
 public:
  SymbolBadge(const char* name, design::Symbols::ImageScale scale, bool disc, double side, QWidget* parent = nullptr)
      : QWidget(parent), name_(name), scale_(scale), disc_(disc) {
    // The fraction of `side` is dropped, and the square stays this size when the text size
    // changes; only the symbol inside it is measured again.
    setFixedSize(static_cast<int>(side), static_cast<int>(side));
    design::setAccessibilityHidden(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame = rect();
    if (disc_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(Palette::surface2.resolve(this));
      painter.drawEllipse(frame);
    }
    // Measured on every paint rather than kept, so the repaint that `event` asks for after an
    // environment change picks up the new body font as well as the new colours.
    const double side = design::Symbols::side(design::metrics(MacTypeRole::body, this).font(), scale_);
    const QRectF square(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    design::Symbols::paint(painter, square, name_, Palette::textSecondary.resolve(this));
  }
  bool event(QEvent* e) override {
    if (e->type() == design::EnvironmentChangeEvent::eventType()) update();
    return QWidget::event(e);
  }

 private:
  const char* name_;
  design::Symbols::ImageScale scale_;
  bool disc_;
};

// A column of content items the scaffold's way: leading-aligned, `spacing` apart.
std::unique_ptr<QWidget> column(double spacing) {
  auto body = std::make_unique<QWidget>();
  sheetColumn(body.get(), spacing);
  return body;
}

// The column must already have its layout, as one from `column` does. Adding the item makes it a
// child of the column, which then owns it.
void add(QWidget& columnWidget, QWidget* item) { columnWidget.layout()->addWidget(item); }

}  // namespace VOSSA_FILE
}  // namespace

// ---- GuardSetupModel ----

std::shared_ptr<GuardSetupModel> GuardSetupModel::make(appcore::AppModel& model, std::optional<GuardSetupStep> step,
                                                       TimeInterval pollInterval) {
  model.executor().assertMainThread();
  // Without a given step the sheet opens where the helper stands now. The model has to live in a
  // shared pointer, because `setUp` calls `shared_from_this`.
  const GuardSetupStep first = step ? *step : appcore::guardSetupStep(*model.helper);
  return std::make_shared<GuardSetupModel>(Private{}, model, first, pollInterval);
}

GuardSetupModel::GuardSetupModel(Private, appcore::AppModel& model, GuardSetupStep first, TimeInterval pollInterval)
    : step(first), model_(model), modelAlive_(model.lifetime()), pollInterval_(pollInterval) {
  // Connected once `step` holds its first value, so opening at a given step is not itself told as
  // a change.
  forwardChanges(step, changed, forwards_);
  forwardChanges(isWorking, changed, forwards_);
}

GuardSetupModel::~GuardSetupModel() {
  // The token ends before the timer is cancelled, so a poll that is already due finds it ended and
  // does not reach a half-destroyed model.
  alive_.end();
  pollTimer_.cancel();
}

void GuardSetupModel::setUp() {
  model_.executor().assertMainThread();
  // A request can start from the explanation or after a failure. While waiting or done there is
  // nothing to ask for, and the call does nothing.
  if (*step != GuardSetupStep::explain && *step != GuardSetupStep::failed) return;
  if (*isWorking) return;
  if (modelAlive_.expired()) return;
  // Raised before the request is made, so that even an answer given within the call leaves the
  // flag false in the end. It also turns away a second click meanwhile.
  isWorking.set(true);
  // The answer keeps this model alive: a sheet that went away meanwhile still sees its step move.
  model_.setUpHelper([self = shared_from_this()](HelperState state) { self->answered(state); });
}

// Turns the helper's state into the next step. The step moves before `isWorking` falls, so the
// sheet has left the explanation by then and does not enable its Continue button again for a
// request already answered.
void GuardSetupModel::answered(HelperState state) {
  model_.executor().assertMainThread();
  if (modelAlive_.expired()) return;
  switch (state) {
    case HelperState::enabled: step.set(GuardSetupStep::done); break;
    case HelperState::requiresApproval:
      // The step must be set first: `startPolling` returns at once unless the model is waiting.
      step.set(GuardSetupStep::waiting);
      startPolling();
      break;
    case HelperState::notRegistered: step.set(GuardSetupStep::failed); break;
  }
  isWorking.set(false);
}

// May be called repeatedly. Both the helper's answer and the sheet's show event call it, and
// `polling_` keeps them from starting two chains of timers. The first check comes one full
// interval after the start, not immediately.
void GuardSetupModel::startPolling() {
  model_.executor().assertMainThread();
  if (*step != GuardSetupStep::waiting || polling_) return;
  polling_ = true;
  armPoll();
}

// Clearing the flag as well as the timer lets a later `startPolling` begin again, and tells a poll
// in progress not to arm another.
void GuardSetupModel::stopPolling() {
  pollTimer_.cancel();
  polling_ = false;
}

// Each timer fires once and `pollFired` arms the next, so checks do not overlap and a stop takes
// effect between any two of them.
void GuardSetupModel::armPoll() {
  // The timer holds only this model's lifetime token: the loop ends when the model is let go.
  pollTimer_ = model_.executor().oneShot(pollInterval_, 0, guarded(alive_, [this] { pollFired(); }));
}

void GuardSetupModel::pollFired() {
  if (!polling_) return;
  if (modelAlive_.expired()) {
    polling_ = false;
    return;
  }
  // The chain ends when this check found the helper enabled, or when something stopped polling
  // during the check. Otherwise, say with approval still missing, one more timer is armed.
  if (pollOnce() || !polling_) return;
  armPoll();
}

// Returns true only when this call moved the step from waiting to done. Any state other than
// enabled, `notRegistered` included, leaves the step at waiting: polling never leads to the failed
// page.
bool GuardSetupModel::pollOnce() {
  model_.executor().assertMainThread();
  if (*step != GuardSetupStep::waiting) return false;
  if (model_.checkHelper() != HelperState::enabled) return false;
  step.set(GuardSetupStep::done);
  stopPolling();
  return true;
}

// ---- GuardRow ----

GuardRow::GuardRow(const char* symbol, const QString& words, QWidget* parent) : QWidget(parent), symbol_(symbol) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(spacing));
  // Held at the top so that the badge stays beside the first line when the words wrap; `textTop`
  // lowers the words to suit the disc.
  row->addWidget(new VOSSA_FILE::SymbolBadge(symbol, design::Symbols::ImageScale::small, true, discSide), 0,
                 Qt::AlignTop);
  auto* textColumn = new QVBoxLayout;
  textColumn->setContentsMargins(0, static_cast<int>(textTop), 0, 0);
  // Made without a parent: it becomes this row's child when `textColumn` is added to the row's
  // layout below.
  text_ = sheetText(MacTypeRole::body, Palette::textPrimary, words);
  textColumn->addWidget(text_);
  row->addLayout(textColumn, 1);
}

// ---- GuardCard ----

GuardCard::GuardCard(bool admin, std::function<void()> setUp, QWidget* parent)
    : QWidget(parent), admin_(admin), setUp_(std::move(setUp)) {
  setObjectName(QStringLiteral("guard.card"));
  auto* row = new QHBoxLayout(this);
  const int inset = static_cast<int>(padding);
  row->setContentsMargins(inset, inset, inset, inset);
  row->setSpacing(static_cast<int>(spacing));
  row->addWidget(new VOSSA_FILE::SymbolBadge("lock.shield", design::Symbols::ImageScale::medium, false, symbolSide), 0,
                 Qt::AlignVCenter);

  texts_ = new QWidget;
  auto* column = new QVBoxLayout(texts_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(textSpacing));
  auto* title = new RoleText(MacTypeRole::headline, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines);
  title->setText(VOSSA_FILE::qs(Guard::cardTitle()));
  column->addWidget(title);
  column->addWidget(sheetText(MacTypeRole::callout, Palette::textSecondary, VOSSA_FILE::qs(Guard::cardBody(admin))));
  // Title and body are read as one piece of static text. The button stays outside `texts_`, so it
  // remains an element of its own that can be pressed.
  design::AccessibleElement combined = design::AccessibleElement::combining();
  combined.traits.isStaticText = true;
  design::setAccessibleElement(texts_, combined);
  row->addWidget(texts_, 1, Qt::AlignVCenter);

  button_ = new design::BorderedButton(design::BorderedButton::ControlSize::small, MacTypeRole::callout,
                                       design::FontWeight::regular);
  button_->setLabel(VOSSA_FILE::qs(Guard::setItUp()));
  button_->setObjectName(QStringLiteral("guard.card.setUp"));
  connect(button_, &QPushButton::clicked, this, [this] {
    // Runs a copy, so the callable outlives the call even if the action takes this card, and
    // `setUp_` with it, away. An empty action does nothing.
    if (auto action = setUp_) action();
  });
  row->addWidget(button_, 0, Qt::AlignVCenter);
  design::setAccessibleElement(this, design::AccessibleElement::container(QString()));
}

void GuardCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The colour is resolved at paint time for this widget, so a repaint is enough to follow a
  // change of appearance.
  painter.fillPath(design::continuousRoundedRect(QRectF(rect()), radius), Palette::surface2.resolve(this));
}

// ---- GuardSetupSheet ----

std::vector<GuardSetupSheet::Row> GuardSetupSheet::explainRows(bool admin) {
  // Both lists have four rows and end with the same one. An administrator is told that the helper
  // can still be switched off where anybody else is told about the password, and the order
  // differs: the password row comes first, while the row on switching comes third.
  if (admin)
    return {{"trash.slash", Guard::explainBin()},
            {"arrow.clockwise", Guard::explainRelaunch()},
            {"switch.2", Guard::explainStillSwitchable()},
            {"clock", Guard::explainNothingElse()}};
  return {{"lock", Guard::explainPassword()},
          {"arrow.clockwise", Guard::explainRelaunch()},
          {"trash.slash", Guard::explainBin()},
          {"clock", Guard::explainNothingElse()}};
}

GuardSetupSheet::GuardSetupSheet(std::shared_ptr<GuardSetupModel> setup, std::function<void()> close, bool isLive,
                                 QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)), close_(std::move(close)), isLive_(isLive) {
  setObjectName(QStringLiteral("guardSetup"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Called directly because the connection below reports only later moves. `showPage` reads the
  // model's step itself, so the signal's argument is not needed.
  showPage();
  stepChanged_ = setup_->step.changed.connect([this](GuardSetupStep) { showPage(); });
  // Only the explanation's default button follows the request. On the other pages that button
  // opens the settings or closes the sheet and must stay enabled while `isWorking` changes.
  workingChanged_ = setup_->isWorking.changed.connect([this](bool working) {
    if (pageStep_ == GuardSetupStep::explain && page_ && page_->defaultButton()) page_->defaultButton()->setEnabled(!working);
  });
}

GuardSetupSheet::~GuardSetupSheet() {
  alive_.end();
  // Released while the orb still exists: the pages, and the orb in them, are deleted only later,
  // by the base class.
  orbBreath_.reset();
  // The model can outlive the sheet, since a pending helper request holds it. Without the
  // disconnects its answer would call `showPage` on a destroyed sheet.
  stepChanged_.disconnect();
  workingChanged_.disconnect();
  // A sheet that goes away without being hidden first stops polling all the same.
  setup_->stopPolling();
}

// Replaces the whole page when the step has moved and does nothing when the page for this step is
// already up, so the same step reported twice keeps its widgets and focus.
void GuardSetupSheet::showPage() {
  const GuardSetupStep step = *setup_->step;
  if (page_ && step == pageStep_) return;
  if (page_) {
    // The old page may be running the very click that moved the step: it leaves the screen now and
    // is deleted once that call has returned.
    layout()->removeWidget(page_);
    page_->hide();
    page_->deleteLater();
    page_ = nullptr;
  }
  // The orb belongs to the page just put away. The follower has to go with it, because
  // `followIdleBreathWhile` starts nothing while one is following, and the next orb would then
  // stay still.
  orb_ = nullptr;
  orbBreath_.reset();  // the next page brings its own orb
  pageStep_ = step;
  const bool admin = setup_->model().isAdministrator();
  auto closeAction = [this] { closeSheet(); };
  std::vector<QWidget*> footer{new SheetFlexibleSpace};
  std::optional<QString> subtitle;
  QString title;
  std::unique_ptr<QWidget> content;
  // Each button is named for assistive technologies by its label and identified as
  // "guardSetup.<step>.<button>".
  const QString prefix = QStringLiteral("guardSetup.") + QString::fromUtf8(domain::rawValue(step).data(),
                                                                            static_cast<qsizetype>(domain::rawValue(step).size()));
  const auto named = [&prefix](QWidget* button, const char* name) {
    button->setObjectName(prefix + QLatin1Char('.') + QLatin1String(name));
    return button;
  };
  switch (step) {
    case GuardSetupStep::explain: {
      title = VOSSA_FILE::qs(Guard::explainTitle());
      subtitle = VOSSA_FILE::qs(Guard::explainIntro(admin));
      content = explainContent(admin);
      footer.push_back(named(new SheetCancelButton(VOSSA_FILE::qs(Guard::notNow()), closeAction), "notNow"));
      // Holds the model itself rather than the sheet, so the model stays alive through a click
      // that ends up replacing this page.
      auto* proceed = new SheetDefaultButton(VOSSA_FILE::qs(Guard::continueSetup()), [setup = setup_] { setup->setUp(); });
      // Read once here for a page built while a request is running; later changes arrive through
      // `workingChanged_`.
      proceed->setEnabled(!*setup_->isWorking);
      footer.push_back(named(proceed, "continue"));
      break;
    }
    case GuardSetupStep::waiting: {
      title = VOSSA_FILE::qs(Guard::waitingTitle());
      subtitle = VOSSA_FILE::qs(Guard::waitingDetail());
      content = waitingContent(admin);
      footer.push_back(named(new SheetCancelButton(VOSSA_FILE::qs(Guard::notNow()), closeAction), "notNow"));
      // Opening the settings does not move the step. The approval given there is noticed by the
      // model's next poll, which brings the done page.
      footer.push_back(named(new SheetDefaultButton(VOSSA_FILE::qs(Guard::openLoginItems()),
                                                    [setup = setup_] {
                                                      setup->model().env().setup->open(appcore::SystemSettingsPane::loginItems);
                                                    }),
                             "openLoginItems"));
      break;
    }
    case GuardSetupStep::done:
      title = VOSSA_FILE::qs(Guard::doneTitle());
      subtitle = VOSSA_FILE::qs(Guard::doneDetail(admin));
      content = doneContent(admin);
      footer.push_back(named(new SheetDefaultButton(VOSSA_FILE::qs(Guard::done()), closeAction), "done"));
      break;
    case GuardSetupStep::failed:
      // This page has no body: `content` stays null and the scaffold gets only the title, the
      // subtitle and the Close button.
      title = VOSSA_FILE::qs(Guard::failedTitle());
      subtitle = VOSSA_FILE::qs(Guard::failedDetail());
      footer.push_back(named(new SheetDefaultButton(VOSSA_FILE::qs(copy::Copy::Sheets::close()), closeAction), "close"));
      break;
  }
  page_ = new SheetScaffold(title, subtitle, false, false, std::move(content), std::move(footer));
  page_->setObjectName(prefix);
  layout()->addWidget(page_);
  // Needs `orb_` as the new content left it: set on the waiting page, null on the others. The
  // geometry is announced afterwards because this sheet's size is its page's size.
  updateOrb();
  updateGeometry();
}

std::unique_ptr<QWidget> GuardSetupSheet::explainContent(bool admin) {
  auto body = VOSSA_FILE::column(SheetScaffold::bodySpacing);
  // The rows get a box of their own so that they stand `rowSpacing` apart, while the closing line
  // below keeps the body's wider rhythm from `bodySpacing`.
  auto* rows = new QWidget;
  auto* rowColumn = new QVBoxLayout(rows);
  rowColumn->setContentsMargins(0, 0, 0, 0);
  rowColumn->setSpacing(static_cast<int>(rowSpacing));
  for (const Row& row : explainRows(admin)) rowColumn->addWidget(new GuardRow(row.symbol, VOSSA_FILE::qs(row.text)));
  VOSSA_FILE::add(*body, rows);
  VOSSA_FILE::add(*body, sheetText(MacTypeRole::callout, Palette::textSecondary, VOSSA_FILE::qs(Guard::explainNext())));
  return body;
}

std::unique_ptr<QWidget> GuardSetupSheet::waitingContent(bool admin) {
  auto body = VOSSA_FILE::column(SheetScaffold::bodySpacing);
  auto* status = new QWidget;
  status->setObjectName(QStringLiteral("guardSetup.status"));
  auto* line = new QHBoxLayout(status);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(static_cast<int>(statusSpacing));
  // Besides returning the body, this sets `orb_`, which `showPage` has cleared just before. The
  // orb starts at rest and breathes only once `updateOrb` gives it a follower.
  orb_ = new design::Orb(orbSide, design::OrbPose::rest, false);
  orb_->setFixedSize(static_cast<int>(orbSide), static_cast<int>(orbSide));
  design::setAccessibilityHidden(orb_);
  line->addWidget(orb_, 0, Qt::AlignVCenter);
  line->addWidget(sheetText(MacTypeRole::callout, Palette::textSecondary, VOSSA_FILE::qs(Guard::waitingStatus())),
                  1, Qt::AlignVCenter);
  // The orb is hidden from assistive technologies, so the combined element reads only the status
  // words.
  design::AccessibleElement combined = design::AccessibleElement::combining();
  combined.traits.isStaticText = true;
  design::setAccessibleElement(status, combined);
  VOSSA_FILE::add(*body, status);
  if (!admin)
    VOSSA_FILE::add(*body, sheetText(MacTypeRole::callout, Palette::textSecondary, VOSSA_FILE::qs(Guard::notAdmin())));
  return body;
}

std::unique_ptr<QWidget> GuardSetupSheet::doneContent(bool admin) {
  auto body = VOSSA_FILE::column(SheetScaffold::bodySpacing);
  VOSSA_FILE::add(*body, new GuardRow("checkmark.shield", VOSSA_FILE::qs(Guard::doneLimit(admin))));
  return body;
}

void GuardSetupSheet::closeSheet() {
  // Closing may destroy this sheet, so a copy of the callback is run and no member is touched
  // after it.
  if (auto close = close_) close();
}

void GuardSetupSheet::updateOrb() {
  // Safe to repeat: showing, hiding and every page change end here, and a follower that already
  // runs is kept. Without an orb the follower is just released.
  followIdleBreathWhile(isLive_ && isVisible(), orbBreath_, setup_->model(), orb_);
}

int GuardSetupSheet::heightForWidth(int width) const { return page_ ? page_->heightForWidth(width) : 0; }

QSize GuardSetupSheet::sizeHint() const { return page_ ? page_->sizeHint() : QWidget::sizeHint(); }

void GuardSetupSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Takes polling up again after a hide, and begins it for a sheet opened at the waiting step. At
  // any other step the call does nothing.
  if (isLive_) setup_->startPolling();
  updateOrb();
}

void GuardSetupSheet::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  setup_->stopPolling();
  // On a real hide Qt has already cleared the visible state before this event, so the orb is sent
  // back to rest here.
  updateOrb();
}

// ---- GuardSetupPresenter ----

GuardSetupPresenter::GuardSetupPresenter(QWidget& host, appcore::AppModel& model, appcore::Router& router)
    : QObject(&host), host_(host), model_(model), router_(router) {
  // A step set while the host is hidden stays in the router; the host's next show event makes
  // `follow` present it.
  host_.installEventFilter(this);
  stepChanged_ = router_.guardSetup.changed.connect([this](const std::optional<GuardSetupStep>&) { follow(); });
}

GuardSetupPresenter::~GuardSetupPresenter() {
  stepChanged_.disconnect();
  // A sheet still showing goes with its host, without a dismissal.
  delete sheet_.data();
}

SheetPresentation* GuardSetupPresenter::sheet() const {
  // `sheet_` may still point to a presentation that has been dismissed but not yet deleted. That
  // one does not count as showing, so a new step can be presented.
  return sheet_ && !sheet_->dismissed() ? sheet_.data() : nullptr;
}

bool GuardSetupPresenter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &host_ && event->type() == QEvent::Show) follow();
  return QObject::eventFilter(watched, event);
}

// Brings the screen in line with the router. No step dismisses what is showing; a step presents a
// new sheet, provided none is showing and the host is visible.
void GuardSetupPresenter::follow() {
  const std::optional<GuardSetupStep> step = router_.guardSetup.get();
  if (!step) {
    if (SheetPresentation* shown = sheet()) shown->dismiss();
    return;
  }
  // A step set while one shows leaves it: its model moves on by itself.
  if (sheet() || !host_.isVisible()) return;
  // What is left here is a dismissed presentation. It is deleted later, not now, because this may
  // be running inside one of its own callbacks.
  if (sheet_) sheet_->deleteLater();
  appcore::Router& router = router_;
  // Both callbacks only clear the router's step. That change comes back to `follow`, which does
  // the dismissing, so the router and the screen cannot disagree. They capture the router and not
  // the presenter.
  auto* content = new GuardSetupSheet(GuardSetupModel::make(model_, step, GuardSetupModel::livePollInterval),
                                      [&router] { router.guardSetup.set(std::nullopt); }, true);
  sheet_ = new SheetPresentation(content, &host_, sheetWidth, std::nullopt,
                                 [&router] { router.guardSetup.set(std::nullopt); });
  sheet_->present();
}

}  // namespace vossa::features
