/*
 * Shows the Today page and keeps it in step with the model, the router and the window's state. The
 * widgets are built once in the constructor; after that, signals and environment changes queue a
 * single rebuild, which reads a new TodayContent and pushes its values into the existing cards.
 * Just the notices and the numbers are made anew, when their contents or form change. Turning a
 * Block off runs beside this: the state's turningOff id leads to an alert, whose answer saves the
 * Block and clears the id. The view works on the main thread.
 */
#include <VossaFeatures/Today/TodayView.h>

#include "../LineSymbol.h"

#include <VossaFeatures/Blocks/BlockDetailView.h>
#include <VossaFeatures/Columns.h>
#include <VossaFeatures/KeyText.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/Phrasing.h>
#include <VossaFeatures/Today/TodayCards.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Today = copy::Copy::Today;
namespace Palette = design::Palette;
using design::MacTypeRole;
using design::RoleText;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A length in whole points, rounded up so nothing is cut.
int points(double value) { return static_cast<int>(std::ceil(value)); }

// A count as its digits, or no value for 0.
std::optional<QString> shown(std::int64_t count) {
  if (count == 0) return std::nullopt;
  return QString::number(static_cast<qlonglong>(count));
}

// A column of widgets, `spacing` apart, leading-aligned, taking the width it is offered.
QWidget* stack(double spacing, QWidget* parent = nullptr) {
  // Wrapped texts get taller as they get narrower, so the policy asks the layout to work out the
  // height from the width.
  auto* box = new QWidget(parent);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  box->setSizePolicy(policy);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(points(spacing));
  return box;
}

// The cast is unchecked, so pass only boxes made by stack(), whose layout is a QVBoxLayout.
QVBoxLayout* column(QWidget* box) { return static_cast<QVBoxLayout*>(box->layout()); }

}  // namespace VOSSA_FILE
}  // namespace

// ---- The numbers

TodayNumbersValue TodayNumbersValue::of(const domain::DayCounts& counts) {
  using namespace VOSSA_FILE;
  // Read once, so that the number and the spoken sentence give the same minutes.
  const std::int64_t minutes = counts.minutesBreathed();
  TodayNumbersValue value;
  // The entries and their ids are fixed, whatever the counts are. The tiles are matched to them by
  // position, and the ids become the tiles' object names.
  value.numbers = {
      design::TodayNumber{QStringLiteral("breaths"), shown(counts.breaths),
                          qt(counts.breaths == 1 ? Today::breath() : Today::breaths())},
      design::TodayNumber{QStringLiteral("minutes"), shown(minutes), qt(Today::minBreathed())},
      design::TodayNumber{QStringLiteral("stayed"), shown(counts.stayedOff), qt(Today::stayedOff())},
  };
  value.sentence = qt(counts.isEmpty() ? Today::numbersNothingYet()
                                       : Today::numbersSentence(counts.breaths, minutes, counts.stayedOff));
  return value;
}

// ---- Turning a Block off

std::optional<Alert> turnOffAlert(const appcore::AppModel& model, const MainWindowState& state) {
  using namespace VOSSA_FILE;
  const std::optional<UUID>& id = state.turningOff.get();
  if (!id) return std::nullopt;
  const std::optional<domain::Block> block = model.block(*id);
  // A Block that is gone still gets its question, with an empty name in the title.
  return Alert{Today::turnOffTitle(block ? block->name : std::string()), Today::turnOffDetail(),
               Today::turnOffConfirm(), Today::cancel()};
}

void answerTurnOff(appcore::AppModel& model, MainWindowState& state, AlertAnswer answer) {
  // The Block is looked up again: it may have gone or changed while the question showed.
  const std::optional<UUID> id = state.turningOff.get();
  std::optional<domain::Block> block = id ? model.block(*id) : std::nullopt;
  if (answer == AlertAnswer::confirm && block) {
    // The change is made on a copy. After a refused save, block still holds the enabled state that
    // the guard line is worked out from.
    domain::Block off = *block;
    off.isEnabled = false;
    if (!model.save(off)) {
      // Refused (the Block became guarded or read-only meanwhile): the page's own line says why.
      if (std::optional<std::string> why = BlockDetailContent::make(*block, model).guardLine)
        model.toast.set(appcore::Toast(std::move(*why)));
    }
  }
  // Cleared on every path, also on cancel or when the Block has gone; an id left here would make
  // followTurningOff ask the same question again.
  state.turningOff.set(std::nullopt);
}

// ---- The uncovered-browser card

UncoveredCard::UncoveredCard(std::string text, appcore::Router& router, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), router_(router) {
  using namespace VOSSA_FILE;
  setObjectName(QStringLiteral("today.uncovered"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(points(sideInset), points(verticalInset), points(sideInset), points(verticalInset));
  row->setSpacing(points(spacing));
  auto* symbol = new LineSymbol("info.circle", MacTypeRole::body, design::FontWeight::regular, Palette::textSecondary, this);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("today.uncovered.text"));
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::RichText);
  // Links are followed here, never by the system's opener.
  label_->setOpenExternalLinks(false);
  label_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  design::vossaFont(label_, MacTypeRole::body);
  row->addWidget(symbol, 0, Qt::AlignTop);
  row->addWidget(label_, 1, Qt::AlignTop);
  // The link's target is ignored, since the card has one link and it leads to the browsers pane of
  // the settings.
  connect(label_, &QLabel::linkActivated, this, [this](const QString&) {
    router_.show(appcore::Router::Window::settings(appcore::Router::SettingsPane::browsers));
  });
  design::vossaCard(this, Palette::surface1, radius, design::LitEdge::resting);
  // Comes last because it writes into label_, which has to exist by now.
  apply();
}

void UncoveredCard::setText(std::string text) {
  // An unchanged text skips the rebuilding of the markup, so this can be called at each refresh.
  if (text == text_) return;
  text_ = std::move(text);
  apply();
}

void UncoveredCard::apply() {
  using namespace VOSSA_FILE;
  const QString linkText = qt(Today::whichBrowsers());
  // The accent is written into the markup as a fixed value, so the text has to be made again when
  // the appearance changes.
  const QString accent = Palette::accentText.resolve(this).name(QColor::HexRgb);
  // The label reads rich text, so both texts are escaped: "A & B" would otherwise be taken as
  // markup. All four places are filled in one call, which leaves a "%2" inside the text as it is.
  label_->setText(QStringLiteral("%1 <a href=\"%2\" style=\"color:%3; text-decoration:none\"><b>%4</b></a>")
                      .arg(qt(text_).toHtmlEscaped(), QString::fromLatin1(link), accent, linkText.toHtmlEscaped()));
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, Palette::textPrimary.resolve(this));
  label_->setPalette(palette);
  // Assistive tools get the plain words, without the markup.
  label_->setAccessibleName(qt(text_) + QLatin1Char(' ') + linkText);
}

bool UncoveredCard::event(QEvent* event) {
  // The colours follow the appearance, also where the card was placed after it was made.
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange ||
      event->type() == QEvent::Show)
    apply();
  return QWidget::event(event);
}

// ---- The section

TodayView::Layout TodayView::layoutFor(const TodayContent& content, bool notices, double windowWidth,
                                       design::BiggerText bigger) {
  // Two columns need both a wide window and fewer than two steps of bigger text: at step 1 a
  // window of exactly wideWindow gets two, at step 2 any width gets one. Tiles wait for the
  // largest text step.
  return Layout{.columns = bigger.steps < 2 && windowWidth >= wideWindow ? 2 : 1,
                .tiles = bigger.steps >= design::BiggerText::maxSteps,
                .notices = notices,
                .dayTable = !content.day.empty(),
                .timeWent = !content.apps.empty()};
}

// Without a presenter from the caller, the view makes and owns a message-box one. A presenter that
// is passed in is only borrowed and must outlive the view.
TodayView::TodayView(appcore::AppModel& model, appcore::Router& router, MainWindowState& state, AlertPresenter* alerts,
                     QWidget* parent)
    : QWidget(parent), model_(model), router_(router), state_(state),
      ownAlerts_(alerts ? nullptr : std::make_unique<MessageBoxAlertPresenter>()),
      alerts_(alerts ? *alerts : *ownAlerts_) {
  using namespace VOSSA_FILE;
  model_.executor().assertMainThread();
  setObjectName(QStringLiteral("section.today"));
  // Gives the cards their first values; the rebuild at the end of the constructor reads the model
  // again.
  const TodayContent content(model_);

  // Made without a parent, like the two columns below; each is handed on later, the page to the
  // ReadingColumn and the columns to Columns.
  page_ = stack(spacing);
  auto* header = stack(headerSpacing, page_);
  greeting_ = new RoleText(MacTypeRole::hero, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, header);
  greeting_->setObjectName(QStringLiteral("today.greeting"));
  date_ = new RoleText(MacTypeRole::body, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, header);
  date_->setObjectName(QStringLiteral("today.date"));
  column(header)->addWidget(greeting_);
  column(header)->addWidget(date_);
  column(page_)->addWidget(header);

  leading_ = stack(cardSpacing);
  now_ = new TodayNowCard(model_, router_, content.now, leading_);
  numbersBox_ = stack(0, leading_);
  numbersBox_->setObjectName(QStringLiteral("today.numbers"));
  auto* breatheRow = new QWidget(leading_);
  auto* breatheLine = new QHBoxLayout(breatheRow);
  breatheLine->setContentsMargins(0, 0, 0, 0);
  breatheLine->setSpacing(points(breatheSpacing));
  breathe_ = new design::BreatheNowButton({qt(Today::breatheNow()), std::nullopt, std::nullopt,
                                           design::BreatheNowPlacement::window,
                                           [this] {
                                             // The settings of the moment of the press.
                                             router_.show(appcore::Router::Window::breathe(model_.settings->session()));
                                           }},
                                          breatheRow);
  breathe_->setObjectName(QStringLiteral("today.breatheNow"));
  breathe_->setAccessibleName(qt(Today::breatheNow()));
  caption_ = new RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, breatheRow);
  caption_->setObjectName(QStringLiteral("today.breatheShortcut"));
  breatheLine->addWidget(breathe_, 0, Qt::AlignVCenter);
  breatheLine->addWidget(caption_, 1, Qt::AlignVCenter);
  column(leading_)->addWidget(now_);
  column(leading_)->addWidget(numbersBox_);
  column(leading_)->addWidget(breatheRow);

  trailing_ = stack(cardSpacing);
  day_ = new DayTable(content.day, trailing_);
  screenTime_ = new ScreenTimeCard(model_, content, trailing_);
  timeWent_ = new TimeWentCard(model_, content.apps, trailing_);
  column(trailing_)->addWidget(day_);
  column(trailing_)->addWidget(screenTime_);
  column(trailing_)->addWidget(timeWent_);

  // One column is just a start: the first rebuild sets the real number, whatever layout_ holds.
  columns_ = new Columns({1, columnSpacing, leading_, trailing_}, page_);
  column(page_)->addWidget(columns_);

  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(new ContentScroll(false, std::make_unique<ReadingColumn>(ReadingColumn::Value{page_})));
  // The columns were put together before they were placed here: their texts take the window's
  // text size and appearance now.
  design::notifyEnvironmentChanged(page_);

  // These signals do not rebuild at once but go through scheduleRebuild, so several in a row cost
  // one rebuild.
  const auto rebuildOn = [this](Signal<>& signal) { connections_.push_back(signal.connect([this] { scheduleRebuild(); })); };
  rebuildOn(model_.changed);
  rebuildOn(router_.changed);
  rebuildOn(state_.changed);
  connections_.push_back(model_.settings.changed().connect([this](const auto&) { scheduleRebuild(); }));
  // A turn-off request is followed directly, without waiting for a rebuild. The general state
  // signal above does not ask the question.
  connections_.push_back(state_.turningOff.changed.connect([this](const auto&) { followTurningOff(); }));
  // Called directly rather than queued, so the page is complete when the constructor returns.
  rebuild();
}

TodayView::~TodayView() {
  // Posted tasks, the alert's answer and the signal handlers all capture this. Ending alive_ and
  // disconnecting come before the members are destroyed.
  alive_.end();
  for (Connection& c : connections_) c.disconnect();
}

// Asks for isHidden and not for isVisible, so the part is also returned while the window around it
// is not on screen.
QWidget* TodayView::notices() const { return notices_ && !notices_->isHidden() ? notices_ : nullptr; }

bool TodayView::native() const { return design::environment(this).vossaRendersNativeControls; }

bool TodayView::event(QEvent* event) {
  // The window's size and the text-size steps come from the environment, which may also change
  // when the view is placed into another parent.
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange)
    scheduleRebuild();
  return QWidget::event(event);
}

void TodayView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored; the page was already shown then.
  if (event->spontaneous()) return;
  // A turn-off asked for before the page was on screen is asked once it is in its window.
  model_.executor().post(alive_, [this] { followTurningOff(); });
}

void TodayView::scheduleRebuild() {
  // While a rebuild is queued, further calls do nothing: three signals before the executor gets to
  // run still give one rebuild.
  if (pending_) return;
  pending_ = true;
  model_.executor().post(alive_, [this] {
    // Cleared before rebuilding, so a change signalled during the rebuild queues another one
    // instead of being lost.
    pending_ = false;
    rebuild();
  });
}

void TodayView::rebuild() {
  using namespace VOSSA_FILE;
  // Counted first, so that 1 marks the first pass below, where the notices and the columns are set
  // without comparing them to earlier values.
  ++rebuilds_;
  const TodayContent content(model_);
  const std::vector<HealthIssue> issues = HealthIssue::list(*model_.health, *model_.switchedOff);
  const std::optional<std::string> uncovered = HealthIssue::uncoveredNotice(model_);
  const design::EnvironmentValues environment = design::environment(this);
  const Layout next = layoutFor(content, !issues.empty() || uncovered.has_value(),
                                design::environmentEntry(this, mainWindowMetrics).size.width,
                                environment.vossaBiggerText);

  greeting_->setText(qt(content.greeting));
  design::AccessibleElement heading;
  // Takes the label's text, so it has to follow setText, or the heading would speak the previous
  // greeting.
  heading.label = greeting_->text();
  heading.traits.isHeader = true;
  design::setAccessibleElement(greeting_, heading);
  date_->setText(qt(content.date));

  // Banners are replaced only when the issues or the uncovered text differ. Doing so at every
  // refresh would destroy a fix button that may hold the keyboard focus.
  if (rebuilds_ == 1 || issues != issues_ || uncovered != uncoveredText_) showNotices(issues, uncovered);

  now_->set(content.now);
  numbers_ = TodayNumbersValue::of(content.counts);
  showNumbers(next.tiles);

  const std::optional<blocking::HotKey>& key = model_.settings->breatheShortcut;
  // Without a shortcut the old caption text stays in place, but the next line hides it.
  if (key) caption_->setText(qt(Today::fromAnywhere(Phrasing(model_).shortcut(*key, KeyText::Style::names))));
  caption_->setVisible(key.has_value());

  day_->set(content.day);
  // An empty table is hidden as a whole; its contents are set all the same, so no old rows return
  // with it later.
  day_->setVisible(next.dayTable);
  screenTime_->set(content);
  timeWent_->set(content.apps);
  timeWent_->setVisible(next.timeWent);

  // Compares with the previous layout, so layout_ may be replaced only after this. The columns are
  // rearranged just when their number changes.
  if (next.columns != layout_.columns || rebuilds_ == 1) columns_->set({next.columns, columnSpacing, leading_, trailing_});
  layout_ = next;
}

void TodayView::showNotices(const std::vector<HealthIssue>& issues, const std::optional<std::string>& uncovered) {
  using namespace VOSSA_FILE;
  issues_ = issues;
  uncoveredText_ = uncovered;
  // The part is made anew when what it lists changes; it is absent, not empty, without notices.
  delete notices_;
  // The uncovered card was a child of the deleted part and went with it, so both pointers are
  // cleared before the early return below.
  notices_ = nullptr;
  uncovered_ = nullptr;
  if (issues.empty() && !uncovered) return;
  notices_ = stack(noticeSpacing, page_);
  notices_->setObjectName(QStringLiteral("today.notices"));
  for (std::size_t i = 0; i < issues.size(); ++i) {
    auto* banner = new design::NoticeBanner(issues[i].banner(model_), notices_);
    banner->setObjectName(QStringLiteral("today.notice.%1").arg(i));
    // The fix button is the banner's one control.
    if (auto* fix = banner->findChild<QAbstractButton*>()) fix->setObjectName(QStringLiteral("today.notice.%1.fix").arg(i));
    column(notices_)->addWidget(banner);
  }
  if (uncovered) {
    uncovered_ = new UncoveredCard(*uncovered, router_, notices_);
    column(notices_)->addWidget(uncovered_);
  }
  // Place 0 holds the header, so index 1 puts the notices below it and moves the columns down.
  column(page_)->insertWidget(1, notices_);
  // A child added to a parent that is already on screen stays hidden until it is shown explicitly.
  notices_->show();
}

void TodayView::showNumbers(bool tiles) {
  using namespace VOSSA_FILE;
  if (!tiles) {
    // The row and the tiles exclude each other: each branch deletes the other's widgets before it
    // makes or updates its own.
    for (design::StatTile* tile : tiles_) delete tile;
    tiles_.clear();
    if (!numbersRow_) {
      numbersRow_ = new design::TodayNumbers({numbers_.numbers, design::NumbersStyle::window, numbers_.sentence}, numbersBox_);
      column(numbersBox_)->setSpacing(0);
      column(numbersBox_)->addWidget(numbersRow_);
      numbersRow_->show();
    } else {
      // An existing row just takes the new values.
      numbersRow_->set({numbers_.numbers, design::NumbersStyle::window, numbers_.sentence});
    }
    // The setting is renewed on each pass, because the tile form below replaces it with one that
    // speaks the sentence and passes over the tiles.
    design::setAccessibleElement(numbersBox_, design::AccessibleElement::combining());
    return;
  }
  // Deleting a null pointer does nothing, so this also holds when the tiles were already in use.
  delete numbersRow_;
  numbersRow_ = nullptr;
  column(numbersBox_)->setSpacing(points(tileSpacing));
  // The stack keeps its tiles by number: the identities never change, only values and labels.
  if (tiles_.size() != numbers_.numbers.size()) {
    for (design::StatTile* tile : tiles_) delete tile;
    tiles_.clear();
    for (const design::TodayNumber& number : numbers_.numbers) {
      auto* tile = new design::StatTile({number, design::NumbersStyle::window}, numbersBox_);
      tile->setObjectName(number.id);
      column(numbersBox_)->addWidget(tile, 0, Qt::AlignHCenter);
      tile->show();
      tiles_.push_back(tile);
    }
  } else {
    for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->set({numbers_.numbers[i], design::NumbersStyle::window});
  }
  design::setAccessibleElement(numbersBox_, design::AccessibleElement::ignoringChildren(numbers_.sentence));
}

void TodayView::followTurningOff() {
  // At most one question is open at a time. A request that comes while the page is not visible is
  // kept in the state and taken up by showEvent.
  if (asking_ || !native() || !isVisible()) return;
  const std::optional<Alert> alert = turnOffAlert(model_, state_);
  if (!alert) return;
  // Set before presenting, so that an answer given while present is still running finds it set and
  // can clear it.
  asking_ = true;
  alerts_.present(*alert, this, guarded(alive_, [this](AlertAnswer answer) {
                    // Reset before the answer is handled, because clearing turningOff there can
                    // lead back into followTurningOff, which then finds no id and returns.
                    asking_ = false;
                    answerTurnOff(model_, state_, answer);
                  }));
}

}  // namespace vossa::features
