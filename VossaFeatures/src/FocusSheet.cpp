/*
 * Builds the sheet that sets up a focus session, optionally runs an arrival breath, and then asks
 * the model to start the session. The controls write to one shared copy, setup_, through edit(),
 * and sync() then brings the form back in line with it; the model's change signal triggers the
 * same sync(). Turning on Ultra Hard goes through a nested safety check before setup_ changes.
 * Starting either calls the model directly or swaps the form for the breath, whose finish leads to
 * the model call. Once arriving_ is set, the form's pointers are cleared, so edits and syncs
 * return early from then on. Callbacks are tied to alive_, because starting or closing may destroy
 * the sheet.
 */
#include <VossaFeatures/FocusSheet.h>

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/EndingSheet.h>
#include <VossaFeatures/SafetyCheckSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <VossaAppCore/AppModel.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Switch.h>
#include <VossaDesign/Typography.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

using design::MacTypeRole;
using design::RoleText;
namespace Palette = design::Palette;
namespace Copy = copy::Copy;
namespace Sheets = copy::Copy::Sheets;
using Duration = domain::FocusSession::Duration;

namespace {
namespace VOSSA_FILE {

int points(double v) { return static_cast<int>(std::lround(v)); }

QString qs(const std::string& text) { return QString::fromStdString(text); }

// One length tile: the minutes in `title3` centred on the tile. Chosen, it lies on the lit
// `surface2` card (drawn under it in its parent, where the card's shadows have room); otherwise on
// a `hoverFill` rounded rectangle with a 1 pt `line` border. The whole rectangle takes the click.
class FocusLengthTile final : public design::PlainPressButton {
 public:
  FocusLengthTile(const QString& label, std::function<void()> action)
      : PlainPressButton(label,
                         [this](QPainter& p, const QRect& r, const QString& words, bool, bool) {
                           paintTile(p, QRectF(r), words);
                         }),
        action_(std::move(action)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The local copy keeps the callable alive while it runs, even if the click leads to this tile
    // and its action_ being destroyed.
    connect(this, &QAbstractButton::clicked, this, [this] {
      const std::function<void()> act = action_;  // the action may rebuild the sheet
      if (act) act();
    });
    // Publishes the label and the unselected state for accessibility straight away;
    // setSelected(false) on a new tile returns early and would never do it.
    sync();
  }

  bool isSelected() const { return selected_; }
  // The sheet calls this for each tile on every sync, so an unchanged value returns before the
  // accessibility data and the card are touched.
  void setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    sync();
  }

  // Leaves 12 on each side of the centred words and 8 above and below the line, but never goes
  // under tileMinHeight. Words 50 wide with a leading of 20 ask for a width of 74 and a height of
  // 36 or tileMinHeight, whichever is larger.
  QSize sizeHint() const override {
    const design::TypeMetrics m = design::metrics(MacTypeRole::title3, this);
    const double words = QFontMetricsF(m.font()).horizontalAdvance(text());
    return QSize(points(words + 24), std::max(points(FocusSheet::tileMinHeight), points(m.leading() + 16)));
  }
  // A minimum width of zero lets the row squeeze the tiles evenly in a narrow sheet, while the
  // height still has to fit the text.
  QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::Show:
      case QEvent::Hide: updateFocusRing(); break;
      // The card is a child of the tile's parent, not of the tile, so a move to another parent
      // needs a new card there as well as a fresh focus ring.
      case QEvent::ParentChange:
        updateCard();
        updateFocusRing();
        break;
      default:
        if (e->type() == design::EnvironmentChangeEvent::eventType()) {
          updateGeometry();
          updateFocusRing();
        }
        break;
    }
    return PlainPressButton::event(e);
  }
  bool hitButton(const QPoint&) const override { return true; }

 private:
  void sync() {
    design::AccessibleElement element;
    element.label = text();
    element.traits.isSelected = selected_;
    design::setAccessibleElement(this, element);
    updateCard();
    update();
  }
  // Keeps the card matched to both the selection and the current parent: a card left over from a
  // deselection or an old parent is dropped first, then a selected tile with a parent asks for
  // one. card_ is a QPointer, so it becomes null by itself if the parent deletes the card.
  void updateCard() {
    if (card_ && (!selected_ || card_->parentWidget() != parentWidget())) {
      card_->hide();
      card_->deleteLater();
      card_ = nullptr;
    }
    if (selected_ && parentWidget())
      card_ = design::vossaCard(this, Palette::surface2, FocusSheet::tileRadius, design::LitEdge::active);
  }
  void updateFocusRing() {
    design::vossaFocusRing(this, design::CardShape(FocusSheet::tileRadius),
                           isVisible() && design::focusAwareFocused(this));
  }
  // Centres one line of text by its leading: in a tile 44 high with a leading of 20, the line
  // starts 12 below the top.
  void paintTile(QPainter& p, const QRectF& r, const QString& words) {
    const design::EnvironmentValues e = design::environment(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A chosen tile's card lies under it; without a parent to hold the card it draws its own.
    if (!(selected_ && card_)) design::LengthTile::paintGround(p, r, selected_, false, e);
    const design::TypeMetrics m = design::metrics(MacTypeRole::title3, this);
    const double line = m.leading();
    p.setPen(Palette::textPrimary.resolve(e));
    design::drawText(p, QRectF(r.left(), r.top() + (r.height() - line) / 2, r.width(), line), words, m.font(), line,
                     Qt::AlignHCenter);
  }

  std::function<void()> action_;
  bool selected_ = false;
  QPointer<QWidget> card_;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- The pure rules

std::string FocusSheet::endsAt(const domain::FocusSetup& setup, const appcore::AppModel& model) {
  // Counts from the model's now rather than reading the clock, so the label moves when sync()
  // runs. With a now of 14:00:00, a 25 minute length and the arrival breath on, the result is
  // 14:25:00 plus arrivalSeconds, formatted in the model's locale and time zone.
  const Date end = model.now->wall + (setup.arrive ? arrivalSeconds : 0.0) + domain::interval(setup.duration);
  return copy::Format::time(end, model.env().locale(), model.env().calendar().timeZone());
}

// Keeps the rule that a gentle setup is never Ultra Hard. Going firm does not bring the flag back,
// so firm with Ultra Hard, then gentle, then firm again ends with it off and the safety check has
// to be passed again.
domain::FocusSetup FocusSheet::withMode(domain::FocusSetup setup, domain::Mode mode) {
  setup.mode = mode;
  if (mode == domain::Mode::gentle) setup.ultraHard = false;
  return setup;
}

// Returns null for any sheet other than the focus one. A prefill in the window state wins over the
// model's own setup; either way the sheet edits its own copy, and the model sees it when a focus
// starts.
FocusSheet* FocusSheet::make(const appcore::Router::Sheet& sheet, appcore::AppModel& model,
                             std::function<void()> close, const MainWindowState& state) {
  if (!sheet.as<appcore::Router::Sheet::Focus>()) return nullptr;
  const std::optional<domain::FocusSetup>& prefill = state.focusPrefill.get();
  return new FocusSheet(model, std::move(close), prefill ? *prefill : model.focusSetup());
}

// ---- The sheet

FocusSheet::FocusSheet(appcore::AppModel& model, std::function<void()> close, domain::FocusSetup setup,
                       QWidget* parent)
    : QWidget(parent), model_(model), close_(std::move(close)), setup_(std::move(setup)) {
  model_.executor().assertMainThread();
  setObjectName(QStringLiteral("focus.sheet"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  // The form must exist before sync(), which writes into its labels and tiles, and the model's
  // signal is connected last so that no pass can reach a half-built sheet.
  show(makeForm());
  sync();
  // Every pass may move the model's now, change the lists or the helper's state.
  modelChanged_ = model_.changed.connect(guarded(alive_, [this] { sync(); }));
}

FocusSheet::~FocusSheet() {
  // Ends the token first, so that guarded callbacks set off by the teardown below no longer reach
  // a sheet that is being destroyed.
  alive_.end();
  modelChanged_.disconnect();
  stopArrival();
  // A safety check still showing goes with the sheet, without a dismissal.
  delete safetySheet_.data();
}

// Depends on the model's lists as well as on setup_, so the answer can change without any edit
// here.
bool FocusSheet::canStart() const { return setup_.canStart(model_.listsByID()); }

// Gives the default button of whichever body is up: the one that starts from the form, or the one
// that cuts the breath short during arrival.
SheetDefaultButton* FocusSheet::startButton() const { return scaffold_ ? scaffold_->defaultButton() : nullptr; }

// A dismissed presentation may still exist for a while; it counts as absent here, so callers do
// not dismiss it twice.
SheetPresentation* FocusSheet::safetySheet() const {
  return safetySheet_ && !safetySheet_->dismissed() ? safetySheet_.data() : nullptr;
}

void FocusSheet::show(QWidget* body) {
  if (body_) {
    // Later: the old body may be running the click that led here.
    body_->hide();
    body_->deleteLater();
  }
  body_ = body;
  layout()->addWidget(body_);
  updateGeometry();
  // A child added to a visible parent is not visible at once. Showing it here has the new body up
  // before start() moves the keyboard focus to its button.
  if (isVisible()) body_->show();
}

// Creates the controls and keeps raw pointers to those that sync() updates. Texts that depend on
// the setup are created empty, so sync() has to run before the form is seen.
QWidget* FocusSheet::makeForm() {
  using namespace VOSSA_FILE;
  auto content = std::make_unique<QWidget>();
  auto* stack = sheetColumn(content.get(), contentSpacing);

  // Length: the tiles, read as one group, then the end time.
  auto* length = new QWidget;
  auto* lengthColumn = sheetColumn(length, sectionSpacing);
  lengthRow_ = new QWidget;
  lengthRow_->setObjectName(QStringLiteral("focus.length"));
  design::setAccessibleElement(lengthRow_, design::AccessibleElement::container(qs(Sheets::length())));
  auto* row = new QHBoxLayout(lengthRow_);
  // Room around the tiles for the focus ring and the chosen card's edge, which are drawn in the row
  // beside the tiles and would be cut at its edges.
  const int ringRoom = points(ringReach);
  row->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
  row->setSpacing(points(tileSpacing));
  // tiles_ is filled in the order of allCases, and sync() matches tile i with case i, so the two
  // loops must keep the same order. The equal stretch of 1 shares the row's width between the
  // tiles.
  for (const Duration duration : domain::allCases<Duration>()) {
    auto* tile = new FocusLengthTile(qs(Sheets::minutes(domain::minutes(duration))), [this, duration] {
      edit([duration](domain::FocusSetup& s) { s.duration = duration; });
    });
    tile->setObjectName(QStringLiteral("focus.length.%1").arg(domain::minutes(duration)));
    row->addWidget(tile, 1, Qt::AlignVCenter);
    tiles_.push_back(tile);
  }
  lengthColumn->addWidget(lengthRow_);
  endsAt_ = sheetText(MacTypeRole::callout, Palette::textSecondary, QString());
  endsAt_->setObjectName(QStringLiteral("focus.endsAt"));
  lengthColumn->addWidget(endsAt_);
  stack->addWidget(length);

  // The lists to keep quiet.
  auto* listsSection = new QWidget;
  auto* listsColumn = sheetColumn(listsSection, sectionSpacing);
  listsColumn->addWidget(new SheetSectionTitle(qs(Sheets::keepQuiet())));
  lists_ = new ListChipsField(ListChipsField::Value{
      &model_,
      design::Binding<std::vector<UUID>>([this] { return setup_.listIDs; },
                                         [this](const std::vector<UUID>& ids) {
                                           // Capturing ids by reference works because edit() runs
                                           // the change before it returns; a change stored for
                                           // later would need its own copy.
                                           edit([&ids](domain::FocusSetup& s) { s.listIDs = ids; });
                                         }),
      false, nullptr});
  lists_->setObjectName(QStringLiteral("focus.lists"));
  listsColumn->addWidget(lists_);
  stack->addWidget(listsSection);

  // How firm.
  auto* firmness = new QWidget;
  auto* firmColumn = sheetColumn(firmness, sectionSpacing);
  firmColumn->addWidget(new SheetSectionTitle(qs(Sheets::howFirm())));
  mode_ = new VossaSegmented<domain::Mode>(SegmentedValue<domain::Mode>{
      qs(Sheets::howFirm()),
      design::Binding<domain::Mode>([this] { return setup_.mode; },
                                    [this](const domain::Mode& mode) {
                                      edit([mode](domain::FocusSetup& s) { s = withMode(s, mode); });
                                    }),
      {{domain::Mode::gentle, qs(Sheets::gentle())}, {domain::Mode::firm, qs(Sheets::firm())}},
      ControlSize::regular});
  mode_->setObjectName(QStringLiteral("focus.mode"));
  firmColumn->addWidget(mode_, 0, Qt::AlignLeft);
  modeText_ = sheetText(MacTypeRole::callout, Palette::textSecondary, QString());
  firmColumn->addWidget(modeText_);
  ultraHardRow_ = new QWidget;
  ultraHardRow_->setObjectName(QStringLiteral("focus.ultraHardRow"));
  auto* ultraLine = new QHBoxLayout(ultraHardRow_);
  ultraLine->setContentsMargins(0, 0, 0, 0);
  ultraLine->setSpacing(points(ultraHardSpacing));
  auto* ultraTexts = new QWidget;
  auto* ultraColumn = sheetColumn(ultraTexts, ultraHardLineSpacing);
  ultraColumn->addWidget(sheetText(MacTypeRole::headline, Palette::textPrimary, qs(Copy::Blocks::ultraHardTitle())));
  ultraHardDetail_ = sheetText(MacTypeRole::callout, Palette::textSecondary, QString());
  ultraColumn->addWidget(ultraHardDetail_);
  ultraLine->addWidget(ultraTexts, 1, Qt::AlignTop);
  // Reads as on only when the mode is firm too, and writes through setUltraHard() instead of
  // edit(), because turning it on needs a confirmation first.
  switch_ = new design::VossaSwitch(design::VossaSwitch::Value{
      design::Binding<bool>([this] { return setup_.mode == domain::Mode::firm && setup_.ultraHard; },
                            [this](const bool& on) { setUltraHard(on); }),
      qs(Copy::Blocks::ultraHardTitle()), design::SwitchSize::small});
  switch_->setObjectName(QStringLiteral("focus.ultraHard"));
  ultraLine->addWidget(switch_, 0, Qt::AlignTop);
  firmColumn->addWidget(ultraHardRow_);
  stack->addWidget(firmness);

  // The arrival breath.
  arrive_ = new VossaCheckbox(CheckboxValue{
      design::Binding<bool>([this] { return setup_.arrive; },
                            [this](const bool& on) { edit([on](domain::FocusSetup& s) { s.arrive = on; }); }),
      qs(Sheets::arrive())});
  arrive_->setObjectName(QStringLiteral("focus.arrive"));
  stack->addWidget(arrive_, 0, Qt::AlignLeft);

  reason_ = new design::DisabledReason(qs(Sheets::pickAList()));
  reason_->setObjectName(QStringLiteral("focus.reason"));
  auto* cancel = new SheetCancelButton(qs(Sheets::cancel()), guarded(alive_, [this] { runClose(); }));
  cancel->setObjectName(QStringLiteral("focus.cancel"));
  auto* startFocus = new SheetDefaultButton(qs(Sheets::startFocus()), guarded(alive_, [this] { start(); }));
  startFocus->setObjectName(QStringLiteral("focus.start"));
  // The flexible space keeps the reason at the leading end and pushes the two buttons to the
  // trailing end.
  scaffold_ = new SheetScaffold(qs(Sheets::focusTitle()), std::nullopt, false, false, std::move(content),
                                {reason_, new SheetFlexibleSpace, cancel, startFocus});
  return scaffold_;
}

// Needs arriving_ to be set, since the breath view is built on it. Replacing scaffold_ also makes
// startButton() return the new button.
QWidget* FocusSheet::makeArriving() {
  using namespace VOSSA_FILE;
  auto breath = std::make_unique<SheetBreath>(arriving_, std::nullopt);
  breath->setObjectName(QStringLiteral("focus.breath"));
  auto* startNowButton = new SheetDefaultButton(qs(Sheets::startNow()), guarded(alive_, [this] { startNow(); }));
  startNowButton->setObjectName(QStringLiteral("focus.startNow"));
  scaffold_ = new SheetScaffold(qs(Sheets::arriveTitle()), qs(Sheets::arriveDetail()), false, false, std::move(breath),
                                {new SheetFlexibleSpace, startNowButton});
  return scaffold_;
}

// The form's changes to setup_ pass through here, so each is followed by a sync. During the
// arrival breath changes are ignored: the setup that was accepted is the one that will start, and
// the form is gone.
void FocusSheet::edit(const std::function<void(domain::FocusSetup&)>& change) {
  if (arriving_) return;
  change(setup_);
  sync();
}

// Turning off takes effect immediately; turning on only opens the safety check, whose confirmation
// sets the flag.
void FocusSheet::setUltraHard(bool on) {
  if (arriving_) return;
  if (!on) return edit([](domain::FocusSetup& s) { s.ultraHard = false; });
  // Nothing changes before the safety check is confirmed.
  showSafetyCheck();
  // Reads the switch again from setup_, so a click that merely opened the check does not leave it
  // showing on.
  sync();
}

// safetyCheck_ stays true from here until the presentation reports its dismissal, so repeated
// clicks cannot stack a second check.
void FocusSheet::showSafetyCheck() {
  if (safetyCheck_ || setup_.mode != domain::Mode::firm) return;
  safetyCheck_ = true;
  if (safetySheet_) safetySheet_->deleteLater();
  // Looks the presentation up when called, not when captured, because safetySheet_ is assigned
  // only after the check that receives this callback has been built.
  const auto dismiss = [this] {
    if (SheetPresentation* shown = safetySheet()) shown->dismiss();
  };
  auto* check = new SafetyCheckSheet(model_, SafetyCheckSheet::Subject::focus(setup_), guarded(alive_, dismiss),
                                     guarded(alive_,
                                             [this, dismiss] {
                                               // Tests the mode again at the moment of confirming,
                                               // so a setup that has become gentle stays without
                                               // Ultra Hard.
                                               edit([](domain::FocusSetup& s) {
                                                 s.ultraHard = s.mode == domain::Mode::firm;
                                               });
                                               dismiss();
                                             }),
                                     false);
  safetySheet_ = new SheetPresentation(check, this, SafetyCheckSheet::sheetWidth, std::nullopt,
                                       guarded(alive_, [this] {
                                         // Confirming and cancelling both end in a dismissal, so
                                         // this one place clears the flag and refreshes the switch
                                         // for either outcome.
                                         safetyCheck_ = false;
                                         sync();
                                       }));
  safetySheet_->setObjectName(QStringLiteral("focus.safetyCheck"));
  safetySheet_->present();
}

// Rewrites the form from setup_ and the model. It must not run once the breath has begun, because
// start() has nulled the pointers used below. Texts are set only when they differ, which spares
// needless layout work on each model change.
void FocusSheet::sync() {
  if (arriving_) return;
  const bool firm = setup_.mode == domain::Mode::firm;
  // The cast holds because makeForm() puts nothing but FocusLengthTile objects into tiles_.
  for (std::size_t i = 0; i < tiles_.size(); ++i)
    static_cast<VOSSA_FILE::FocusLengthTile*>(tiles_[i])
        ->setSelected(domain::allCases<Duration>()[i] == setup_.duration);
  const QString ends = VOSSA_FILE::qs(Sheets::endsAt(endsAt(setup_, model_)));
  if (endsAt_->text() != ends) endsAt_->setText(ends);
  // The lists field and the mode picker show what they wrote themselves, and the field follows the
  // model's lists; the switch and the box are read again, since a confirm or gentle changes them.
  const QString explanation = VOSSA_FILE::qs(firm ? Sheets::focusFirm() : Sheets::focusGentle());
  if (modeText_->text() != explanation) modeText_->setText(explanation);
  ultraHardRow_->setVisible(firm);
  if (firm) {
    const QString detail = VOSSA_FILE::qs(Copy::Blocks::ultraHardDetail(model_.guardsItself(), model_.isAdministrator()));
    if (ultraHardDetail_->text() != detail) ultraHardDetail_->setText(detail);
  }
  switch_->set(switch_->value());
  arrive_->set(arrive_->value());
  const bool startable = canStart();
  reason_->setVisible(!startable);
  if (SheetDefaultButton* button = startButton()) button->setEnabled(startable);
}

// Takes one of two routes: with the arrival breath it swaps the body and returns, leaving the
// model call to arrivalFinished(); without it, it starts the focus and closes. A second press
// during the breath does nothing.
void FocusSheet::start() {
  if (arriving_ || !canStart()) return;
  if (setup_.arrive) {
    // Set before the safety check is dismissed and the pointers are cleared: the dismissal
    // callback calls sync(), which then returns early instead of touching the outgoing form.
    arriving_ = BreathPlayerModel::make(domain::FocusSetup::arriveBreath, domain::BreathEntry::arrive, model_);
    arriving_->onFinish = guarded(alive_, [this](const domain::BreathRecord&) { arrivalFinished(); });
    if (SheetPresentation* check = safetySheet()) check->dismiss();
    // The form goes; its parts are no longer there to read.
    lengthRow_ = nullptr;
    endsAt_ = modeText_ = ultraHardDetail_ = nullptr;
    lists_ = nullptr;
    mode_ = nullptr;
    ultraHardRow_ = nullptr;
    switch_ = nullptr;
    arrive_ = nullptr;
    reason_ = nullptr;
    tiles_.clear();
    show(makeArriving());
    // The keys stay with the sheet: Return now ends the breath early.
    if (isVisible()) startButton()->setFocus(Qt::OtherFocusReason);
    // Comes last, so the finish handler is attached and the breath view is in place before the
    // session can report anything.
    arriving_->start();
    return;
  }
  // startFocus() may lead to the sheet being destroyed. The weak token tells whether it survived,
  // and the local copy of the setup keeps the argument valid even if setup_ is gone.
  const std::weak_ptr<const void> alive = alive_.weak();
  const domain::FocusSetup setup = setup_;
  model_.startFocus(setup);
  if (!alive.expired()) runClose();
}

// Does not start the focus itself: ending the session triggers onFinish, so an early end and a
// full breath both go through arrivalFinished(). A press after the breath has finished is ignored.
void FocusSheet::startNow() {
  if (arriving_ && !arriving_->isFinished()) arriving_->session().end();
}

// The sheet closes whether or not a focus starts; if the setup no longer qualifies, it goes away
// without one.
void FocusSheet::arrivalFinished() {
  // Checked again: the lists may have been emptied during the breath, and a firm or Ultra Hard
  // commitment over nothing is no focus.
  const std::weak_ptr<const void> alive = alive_.weak();
  const domain::FocusSetup setup = setup_;
  if (setup.canStart(model_.listsByID())) model_.startFocus(setup);
  if (!alive.expired()) runClose();
}

void FocusSheet::stopArrival() {
  if (!arriving_ || arriving_->isFinished()) return;
  // Cleared before end(), because ending the session would otherwise run arrivalFinished() and
  // start a focus from a sheet that is going away.
  arriving_->onFinish = nullptr;
  arriving_->session().end();
}

void FocusSheet::runClose() {
  // Closing may destroy the sheet along with close_, so the call runs from a copy on the stack.
  const std::function<void()> close = close_;
  if (close) close();
}

// ---- Size and events

int FocusSheet::heightForWidth(int w) const {
  // The layout has no margins or spacing, so the body's height at this width is the sheet's whole
  // height; without a body it is 0.
  if (!body_) return 0;
  return design::heightAtWidth(*body_, w);
}

QSize FocusSheet::sizeHint() const { return QSize(width, heightForWidth(width)); }

// Equal to the size hint, so a layout that respects minimum sizes cannot shrink the sheet and cut
// off its content.
QSize FocusSheet::minimumSizeHint() const { return QSize(width, heightForWidth(width)); }

void FocusSheet::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Palette::surface1.resolve(this)); }

// When the program hides the sheet during the breath, the breath ends and no focus starts.
void FocusSheet::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // The window system's own hiding (a minimised window) is no closing of the sheet.
  if (!e->spontaneous()) stopArrival();
}

}  // namespace vossa::features
