/*
 * Builds the breathing section of the main window: one column with the orb, the style, the length
 * tiles and the begin button, another with the options, the break switch and the recent breaths.
 * The controls write to the model's settings, and changes of settings, events or the current time
 * lead to redraw(), which brings the widgets back in line with the model. Layout takes a separate
 * path: an environment or parent change posts one applyLayout(), which picks the margins, the orb
 * size and one or two columns. The recent rows are derived from the model's events and rebuilt
 * when they differ.
 */
#include <VossaFeatures/Breathe/BreatheSection.h>

#include <VossaFeatures/InvisibleShortcut.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/Pause/PauseSteps.h>
#include <VossaFeatures/Settings/SettingsState.h>

#include "CardParts.h"
#include "HeaderText.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Switch.h>
#include <VossaDesign/Typography.h>
#include <VossaDesign/VeilSteps.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>
#include <Foundation/Calendar.h>
#include <Foundation/DateText.h>
#include <Foundation/Fatal.h>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QShortcut>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace BV = copy::Copy::BreatheView;
namespace Palette = design::Palette;
using design::MacTypeRole;
using design::RoleText;
using domain::ActivityEvent;
using domain::BreathEntry;
using domain::BreathLength;
using domain::BreathStyle;

constexpr double optionsSide = 14;
constexpr double optionRowHeight = 40;
constexpr double flexibleMinimum = 8;
constexpr double captionsBelow = 12;
constexpr double breakPadding = 14;
constexpr double breakSpacing = 4;
constexpr double recentTop = 12, recentBottom = 4, recentSide = 14;
constexpr double recentTitleBelow = 4;
constexpr double emptyAround = 8;
constexpr double entrySpacing = 10;
constexpr double entryHeight = 34;
constexpr double whenWidth = 56;
constexpr double headingSpacing = 8;

QString qt(const std::string& text) { return QString::fromStdString(text); }
int points(double value) { return static_cast<int>(std::ceil(value)); }

// Needs an existing application object, because its thread is what counts as the main thread.
void assertMainThread(const char* who) {
  if (QThread::currentThread() != QCoreApplication::instance()->thread())
    fatal(std::string(who) + ": used off the main thread");
}

// A value outside the enumerators reads as calm. The switch has no default, so a compiler can warn
// when a new style is left out here.
std::string styleName(BreathStyle style) {
  switch (style) {
    case BreathStyle::calm: return BV::calm();
    case BreathStyle::reset: return BV::reset();
    case BreathStyle::ground: return BV::ground();
  }
  return BV::calm();
}

std::string styleDetail(BreathStyle style) {
  switch (style) {
    case BreathStyle::calm: return BV::calmDetail();
    case BreathStyle::reset: return BV::resetDetail();
    case BreathStyle::ground: return BV::groundDetail();
  }
  return BV::calmDetail();
}

// Where a breath was started, for every entry but the pause.
std::string sourceOf(BreathEntry entry) {
  switch (entry) {
    case BreathEntry::breathe: return BV::fromBreatheNow();
    case BreathEntry::firstRun: return BV::fromFirstRun();
    case BreathEntry::arrive: return BV::fromArrive();
    case BreathEntry::endEarly: return BV::fromEndEarly();
    case BreathEntry::emergencyExit: return BV::fromEmergency();
    case BreathEntry::widget: return BV::fromWidget();
    // rows() sends the pause to pauseSource() instead; this case ends in the same text that
    // function falls back to.
    case BreathEntry::pause: break;
  }
  return BV::fromBlocked();
}

// The name of what was reached for just before a breath of the pause began: the newest reach
// with a target at or before `startedAt` and less than the reach window before it.
std::string pauseSource(const appcore::AppModel& model, Date startedAt) {
  // Walks from the back of the list, so "newest" rests on the events being kept in the order they
  // happened.
  const std::vector<ActivityEvent>& events = *model.events;
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    const auto* reach = it->as<ActivityEvent::ReachedFor>();
    if (!reach || !reach->target) continue;
    const double before = startedAt - reach->at;
    // A reach at the very moment of the start counts (0), one exactly the whole window earlier
    // does not, and one after the start gives a negative difference and is passed over.
    if (before >= 0 && before < RecentBreaths::reachWindow) return BV::from(model.name(*reach->target));
  }
  return BV::fromBlocked();
}

// When a breath started, seen from `now`: the time of day today, "Yesterday", else the short
// weekday; nothing for a start the calendar cannot place.
std::string whenText(Date startedAt, Date now, const Calendar& calendar, const Locale& locale) {
  if (!startedAt.isFinite()) return {};
  if (calendar.isDate(startedAt, now)) return copy::Format::time(startedAt, locale, calendar.timeZone());
  // Yesterday is found by calendar arithmetic and not by taking off 24 hours, because a day on
  // which the clocks change is 23 or 25 hours long. If the calendar gives no date, the weekday is
  // used.
  if (const std::optional<Date> yesterday = calendar.date(Calendar::Component::day, -1, now);
      yesterday && calendar.isDate(startedAt, *yesterday))
    return BV::yesterday();
  // Weekdays count from 1 and the table from 0, so 1 picks entry 0 and 7 picks entry 6; the range
  // test keeps the index inside the table. A breath from weeks ago also gets its weekday alone,
  // without a date.
  const std::optional<int> weekday = calendar.component(Calendar::Component::weekday, startedAt);
  if (!weekday || *weekday < 1 || *weekday > 7) return {};
  return weekdaySymbols(locale, WeekdayWidth::abbreviated)[static_cast<std::size_t>(*weekday - 1)];
}

// A start to sort by: no number counts as the earliest of all.
double sortKey(Date date) {
  // A NaN key would compare false with everything and break the ordering that sorting requires;
  // minus infinity keeps the order valid and puts such records last.
  return date.isFinite() ? date.timeIntervalSinceReferenceDate() : -std::numeric_limits<double>::infinity();
}

// A new Qt layout starts with the style's own margins and spacing, so both are replaced here and
// callers set the margins they need.
QVBoxLayout* column(QWidget* owner, double spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(points(spacing));
  return layout;
}

// The text is made without a parent. Adding it to a widget's layout gives it to that widget, which
// then deletes it.
RoleText* text(MacTypeRole role, const design::VossaColor& color, RoleText::Wrap wrap = RoleText::Wrap::lines) {
  return new RoleText(role, std::nullopt, color, wrap);
}

// A horizontal row: a label or text on the leading side, a flexible space at least 8 long, and a
// control on the trailing side, vertically centred.
QHBoxLayout* labelledRow(QWidget* owner, QWidget* label, QWidget* control) {
  auto* row = new QHBoxLayout(owner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(label, 0, Qt::AlignLeading | Qt::AlignVCenter);
  row->addStretch(1);
  row->addSpacing(points(flexibleMinimum));
  row->addWidget(control, 0, Qt::AlignTrailing | Qt::AlignVCenter);
  return row;
}

template <class T>
VossaPopUp<T>* popUp(const std::string& label, design::Binding<T> selection, std::vector<VossaOption<T>> options,
                     const char* identifier) {
  auto* picker = new VossaPopUp<T>(PopUpValue<T>{qt(label), std::move(selection), std::move(options), std::nullopt});
  picker->setObjectName(QString::fromLatin1(identifier));
  return picker;
}

std::vector<VossaOption<std::optional<domain::Voice>>> voiceOptions() {
  // "Off" is not a voice of its own but the empty optional, the same unset setting that
  // makeSession() turns into setVoice(false).
  return {{std::nullopt, qt(BV::voiceOff())},
          {domain::Voice::lower, qt(BV::voiceLower())},
          {domain::Voice::higher, qt(BV::voiceHigher())}};
}

std::vector<VossaOption<domain::Ambience>> soundOptions() {
  return {{domain::Ambience::none, qt(BV::soundNone())},
          {domain::Ambience::rain, qt(BV::soundRain())},
          {domain::Ambience::ocean, qt(BV::soundOcean())},
          {domain::Ambience::roomTone, qt(BV::soundRoom())}};
}

// The length tiles of the section: one, three and five minutes, without key hints.
std::vector<design::LengthOption> tileOptions() {
  std::vector<design::LengthOption> options;
  for (const BreathLength length : domain::allCases<BreathLength>()) {
    // The minutes double as the tile's id. The section selects a tile by the minutes of the stored
    // length, and chooseTile() turns the id back into a length, so both depend on this choice.
    const int minutes = domain::minutes(length);
    std::string name;
    switch (length) {
      case BreathLength::one: name = BV::lengthOne(); break;
      case BreathLength::three: name = BV::lengthThree(); break;
      case BreathLength::five: name = BV::lengthFive(); break;
    }
    options.push_back({minutes, qt(BV::minutes(minutes)), qt(name), std::nullopt, qt(BV::minutesSpoken(minutes, name))});
  }
  return options;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Rows

std::vector<RecentBreaths::Row> RecentBreaths::rows(const appcore::AppModel& model, int limit) {
  using namespace VOSSA_FILE;
  // This must come before the conversion below: a limit of -1 turned into an unsigned size would
  // be huge and let every record through.
  if (limit < 1) return {};
  // These point into the model's own event list, so the events must not change until the rows are
  // built.
  std::vector<const domain::BreathRecord*> records;
  for (const ActivityEvent& event : *model.events)
    if (const auto* breath = event.as<ActivityEvent::Breath>()) records.push_back(&breath->record);
  const auto kept = std::min(records.size(), static_cast<std::size_t>(limit));
  // Latest first; equal starts keep the order of the events.
  std::partial_sort(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(kept), records.end(),
                    [](const domain::BreathRecord* a, const domain::BreathRecord* b) {
                      const double ka = sortKey(a->startedAt), kb = sortKey(b->startedAt);
                      return ka > kb;
                    });
  records.resize(kept);

  // One moment, calendar and locale serve the whole list, so two rows cannot disagree about which
  // day is today.
  const Date now = model.now->wall;
  const Calendar calendar = model.env().calendar();
  const Locale locale = model.env().locale();
  std::vector<Row> rows;
  rows.reserve(kept);
  for (const domain::BreathRecord* record : records) {
    // A pause is named after what was reached for before it, which takes a search through the
    // events; the other entries have a fixed text.
    rows.push_back({whenText(record->startedAt, now, calendar, locale),
                    BV::session(domain::minutes(record->session.length), styleName(record->session.style)),
                    record->entry == BreathEntry::pause ? pauseSource(model, record->startedAt) : sourceOf(record->entry)});
  }
  return rows;
}

// ---- Layout

BreatheSectionLayout BreatheSectionLayout::of(double windowWidth, design::BiggerText bigger) {
  // A window exactly at the limit is already wide. Two columns also need a text size at most one
  // step up: at two steps a wide window keeps its wide margins and large orb but stacks the
  // columns.
  const bool wide = windowWidth >= wideWindow;
  return BreatheSectionLayout{.wide = wide,
                              .twoColumns = wide && bigger.steps <= 1,
                              .side = wide ? 32.0 : 24.0,
                              .top = wide ? 8.0 : 4.0,
                              .bottom = wide ? 32.0 : 24.0,
                              .orbSize = wide ? 200.0 : 120.0,
                              .orbTop = wide ? 40.0 : 8.0};
}

// ---- Options card

BreatheOptionsCard::BreatheOptionsCard(appcore::AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  using namespace VOSSA_FILE;
  assertMainThread("BreatheOptionsCard");
  const SettingsState state(model_);
  QVBoxLayout* items = column(this, 0);
  items->setContentsMargins(points(optionsSide), 0, points(optionsSide), 0);

  voice_ = popUp(BV::voice(), state.binding(&appcore::MacSettings::voice), voiceOptions(), "breatheSection.voice");
  sound_ = popUp(BV::sound(), state.binding(&appcore::MacSettings::ambience), soundOptions(), "breatheSection.sound");
  // The switch reads as on for any captions setting but off, so "always" shows as on too. Writing
  // goes through setCaptions() because a bool cannot name the three-way setting.
  captions_ = new design::VossaSwitch(
      {design::Binding<bool>([this] { return model_.settings->captions != appcore::CaptionsSetting::off; },
                             [this](const bool& on) { setCaptions(on); }),
       qt(BV::captions()), design::SwitchSize::regular});
  captions_->setObjectName(QStringLiteral("breatheSection.captions"));

  const auto addRow = [&](const std::string& label, QWidget* control) {
    auto* row = new QWidget;
    // A minimum and not a fixed height, so larger text can make the row taller.
    row->setMinimumHeight(points(optionRowHeight));
    RoleText* name = text(MacTypeRole::body, Palette::textPrimary, RoleText::Wrap::single);
    name->setText(qt(label));
    labelledRow(row, name, control);
    items->addWidget(row);
  };
  addRow(BV::voice(), voice_);
  items->addWidget(new cards::Hairline(this));
  addRow(BV::sound(), sound_);
  items->addWidget(new cards::Hairline(this));
  addRow(BV::captions(), captions_);
  RoleText* detail = text(MacTypeRole::callout, Palette::textSecondary);
  detail->setText(qt(BV::captionsDetail()));
  items->addWidget(detail);
  items->addSpacing(points(captionsBelow));
  design::vossaCard(this, Palette::surface1, BreatheSectionLayout::cardRadius, design::LitEdge::resting);
}

BreatheOptionsCard::~BreatheOptionsCard() = default;

// Switching off and on again therefore turns a stored "always" into whenNoHeadphones.
void BreatheOptionsCard::setCaptions(bool on) {
  // The switch never stores "always": on means captions whenever no headphones are connected.
  const appcore::CaptionsSetting value = on ? appcore::CaptionsSetting::whenNoHeadphones : appcore::CaptionsSetting::off;
  model_.update([value](appcore::MacSettings& s) { s.captions = value; });
}

// Gives the controls their own values back and does not touch the settings itself; the link to the
// settings lies in the bindings they were made with.
void BreatheOptionsCard::refresh() {
  // The cast is right because the constructor made this control from voiceOptions(), whose value
  // type is an optional voice. If that type changes, the cast must change with it, as the compiler
  // cannot check it.
  auto* voice = static_cast<VossaPopUp<std::optional<domain::Voice>>*>(voice_);
  voice->set(voice->value());
  auto* sound = static_cast<VossaPopUp<domain::Ambience>*>(sound_);
  sound->set(sound->value());
  captions_->set(captions_->value());
}

// ---- Recent card

RecentBreathsCard::RecentBreathsCard(const appcore::AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  using namespace VOSSA_FILE;
  assertMainThread("RecentBreathsCard");
  QVBoxLayout* items = column(this, 0);
  items->setContentsMargins(points(recentSide), points(recentTop), points(recentSide), points(recentBottom));
  RoleText* title = text(MacTypeRole::headline, Palette::textPrimary);
  setHeaderText(title, qt(BV::recent()));
  items->addWidget(title);
  items->addSpacing(points(recentTitleBelow));
  // The empty text has a box of its own so that its padding disappears together with it when there
  // are rows.
  emptyBox_ = new QWidget;
  QVBoxLayout* emptyItems = column(emptyBox_, 0);
  emptyItems->setContentsMargins(0, points(emptyAround), 0, points(emptyAround));
  empty_ = text(MacTypeRole::callout, Palette::textSecondary);
  empty_->setText(qt(BV::noRecent()));
  emptyItems->addWidget(empty_);
  items->addWidget(emptyBox_);
  list_ = new QWidget;
  column(list_, 0);
  items->addWidget(list_);
  design::vossaCard(this, Palette::surface1, BreatheSectionLayout::cardRadius, design::LitEdge::resting);
  // Fills the card once at construction; later calls come from the section's redraw().
  refresh();
}

RecentBreathsCard::~RecentBreathsCard() = default;

void RecentBreathsCard::refresh() {
  using namespace VOSSA_FILE;
  std::vector<RecentBreaths::Row> rows = RecentBreaths::rows(model_, RecentBreaths::cardLimit);
  // The section redraws whenever the current time changes, so equal rows end here and the widgets
  // stay. The flag forces the first pass: with no breaths, both lists are empty and equal, and the
  // visibility of the empty text would not be set.
  if (made_ && rows == rows_) return;
  made_ = true;
  rows_ = std::move(rows);
  // Deleting a widget at once also takes it out of its parent and layout, so old and new entries
  // do not stand together. The pointers dangle from here until the lists are cleared just below.
  for (QWidget* entry : entries_) delete entry;
  for (QWidget* line : separators_) delete line;
  entries_.clear();
  separators_.clear();
  emptyBox_->setVisible(rows_.empty());
  auto* items = static_cast<QVBoxLayout*>(list_->layout());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const RecentBreaths::Row& row = rows_[i];
    auto* entry = new QWidget(list_);
    // Numbered by position, not by breath: the latest is 0, and a new breath moves the others up
    // by one.
    entry->setObjectName(QStringLiteral("breatheSection.recent.%1").arg(i));
    entry->setMinimumHeight(points(entryHeight));
    auto* line = new QHBoxLayout(entry);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(points(entrySpacing));
    RoleText* when = text(MacTypeRole::body, Palette::textSecondary, RoleText::Wrap::single);
    when->setText(qt(row.when));
    // A shared minimum width lines up the second texts of the rows, as long as the time text fits
    // in it.
    when->setMinimumWidth(points(whenWidth));
    RoleText* what = text(MacTypeRole::body, Palette::textPrimary, RoleText::Wrap::single);
    what->setText(qt(row.what));
    RoleText* source = text(MacTypeRole::callout, Palette::textSecondary, RoleText::Wrap::single);
    source->setText(qt(row.source));
    line->addWidget(when, 0, Qt::AlignVCenter);
    line->addWidget(what, 0, Qt::AlignVCenter);
    line->addStretch(1);  // at least the spacing, more than the 8 the row asks
    line->addWidget(source, 0, Qt::AlignVCenter);
    // One element for assistive technologies, its texts read together.
    design::AccessibleElement element = design::AccessibleElement::ignoringChildren(
        qt(row.when) + QStringLiteral(", ") + qt(row.what) + QStringLiteral(", ") + qt(row.source));
    element.traits.isStaticText = true;
    design::setAccessibleElement(entry, element);
    items->addWidget(entry);
    entries_.push_back(entry);
    // Lines go between entries and not after the last: three rows get two lines, a single row gets
    // none.
    if (i + 1 < rows_.size()) {
      auto* hairline = new cards::Hairline(list_);
      items->addWidget(hairline);
      separators_.push_back(hairline);
    }
  }
  // A child made under a parent that is already visible stays hidden until it is shown, which
  // matters when a later refresh replaces the entries.
  for (QWidget* entry : entries_) entry->show();
  for (QWidget* separator : separators_) separator->show();
  // The fresh entries were not there for earlier environment notices, so the list is sent one now.
  design::notifyEnvironmentChanged(list_);
  updateGeometry();
}

// ---- The section

BreatheSectionView::BreatheSectionView(appcore::AppModel& model, appcore::Router& router, QWidget* parent)
    : QWidget(parent), model_(model), router_(router) {
  using namespace VOSSA_FILE;
  assertMainThread("BreatheSectionView");
  setObjectName(QStringLiteral("section.breathe"));
  // Read before the children are made because the orb needs its size at construction;
  // applyLayout() works it out again at the end.
  layout_ = BreatheSectionLayout::of(design::environmentEntry(this, mainWindowMetrics).size.width,
                                     design::environment(this).vossaBiggerText);

  // The begin column.
  beginColumn_ = new QWidget;
  QVBoxLayout* begin = column(beginColumn_, BreatheSectionLayout::beginSpacing);
  orbSpace_ = new QWidget;
  QVBoxLayout* orbHolder = column(orbSpace_, 0);
  orb_ = new design::Orb(layout_.orbSize, design::OrbPose::rest, true);
  // The orb is decoration here, and the style is given by the texts below it, so assistive
  // technologies pass over it.
  design::setAccessibilityHidden(orb_);
  orbHolder->addWidget(orb_, 0, Qt::AlignHCenter);
  begin->addWidget(orbSpace_);

  auto* heading = new QWidget;
  QVBoxLayout* headingItems = column(heading, headingSpacing);
  title_ = text(MacTypeRole::hero, Palette::textPrimary);
  title_->setCentred(true);
  detail_ = text(MacTypeRole::body, Palette::textSecondary);
  detail_->setCentred(true);
  headingItems->addWidget(title_);
  headingItems->addWidget(detail_);
  begin->addWidget(heading);

  // Callbacks that use this section are tied to alive_, which the destructor ends. The picker
  // reports an id and chooseTile() stores the length; the selection is then set again by redraw().
  tiles_ = new design::LengthTilePicker({tileOptions(), domain::minutes(model_.settings->length),
                                         design::LengthTileSize::breatheWindow, qt(BV::length()),
                                         guarded(alive_, [this](int id) { chooseTile(id); })});
  begin->addWidget(tiles_, 0, Qt::AlignHCenter);
  // The tiles are identified by their minutes ("breatheSection.length.3"); the picker keeps them
  // across redraws, as the options never change.
  {
    // Buttons and options are paired by position, so the names are right as long as the picker
    // makes its buttons in the order of the options. The loop stops at the end of the shorter
    // list.
    const std::vector<design::LengthOption> options = tileOptions();
    const QList<QAbstractButton*> made = tiles_->findChildren<QAbstractButton*>();
    for (qsizetype i = 0; i < made.size() && i < static_cast<qsizetype>(options.size()); ++i)
      made[i]->setObjectName(QStringLiteral("breatheSection.length.%1").arg(options[static_cast<std::size_t>(i)].id));
  }

  begin_ = new design::CapsuleButton(
      qt(BV::begin()), design::ButtonStyle::vossaCapsule(design::CapsuleSize::extraLarge, design::VeilCheckIn::returnKey));
  begin_->setObjectName(QStringLiteral("breatheSection.begin"));
  begin_->setAccessibleDescription(qt(BV::beginHint()));
  // The shortcuts below click this same button, so mouse and keyboard both arrive at
  // beginBreath().
  connect(begin_, &QAbstractButton::clicked, this, guarded(alive_, [this] { beginBreath(); }));
  begin->addWidget(begin_, 0, Qt::AlignHCenter);

  RoleText* note = text(MacTypeRole::callout, Palette::textSecondary);
  note->setCentred(true);
  note->setText(qt(BV::opensInWindow()));
  begin->addWidget(note);

  // The options column.
  optionsColumn_ = new QWidget;
  QVBoxLayout* options = column(optionsColumn_, BreatheSectionLayout::cardSpacing);
  options_ = new BreatheOptionsCard(model_);
  options->addWidget(options_);

  breakCard_ = new QWidget;
  QVBoxLayout* breakItems = column(breakCard_, breakSpacing);
  breakItems->setContentsMargins(points(breakPadding), points(breakPadding), points(breakPadding), points(breakPadding));
  auto* breakRow = new QWidget;
  RoleText* breakTitle = text(MacTypeRole::headline, Palette::textPrimary, RoleText::Wrap::single);
  breakTitle->setText(qt(BV::breatheBreak()));
  breakSwitch_ = new design::VossaSwitch(
      {SettingsState(model_).binding(&appcore::MacSettings::breatheBreak), qt(BV::breatheBreak()),
       design::SwitchSize::regular});
  breakSwitch_->setObjectName(QStringLiteral("breatheSection.breatheBreak"));
  labelledRow(breakRow, breakTitle, breakSwitch_);
  breakItems->addWidget(breakRow);
  RoleText* breakDetail = text(MacTypeRole::callout, Palette::textSecondary);
  breakDetail->setText(qt(BV::breatheBreakDetail()));
  breakItems->addWidget(breakDetail);
  design::vossaCard(breakCard_, Palette::surface1, BreatheSectionLayout::cardRadius, design::LitEdge::resting);
  options->addWidget(breakCard_);

  recent_ = new RecentBreathsCard(model_);
  options->addWidget(recent_);

  // The page.
  page_ = new QWidget;
  auto* pageLayout = new QVBoxLayout(page_);
  pageLayout->setSpacing(0);
  // A plain box layout, because applyLayout() switches its direction between stacked and side by
  // side.
  columns_ = new QBoxLayout(QBoxLayout::TopToBottom);
  pageLayout->addLayout(columns_);
  // Takes up the spare height, so the columns stay at the top of a tall window.
  pageLayout->addStretch(1);
  columns_->addWidget(beginColumn_, 1, Qt::AlignTop);
  columns_->addWidget(optionsColumn_, 0, Qt::AlignTop);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The scroll area receives ownership of the page; page_ remains a plain pointer for the layout
  // code.
  outer->addWidget(new ContentScroll(false, std::unique_ptr<QWidget>(page_)));

  // Return (and Enter) presses Begin, the window's default button, wherever the focus is in the
  // main window while the section shows; a hidden section's shortcut does not answer. While a sheet
  // is presented the keys are the sheet's, so the shortcuts stand aside.
  std::vector<QShortcut*> shortcuts;
  for (const QKeySequence& keys : keySequences(NamedKey::return_, blocking::ModifierFlags::none)) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    // The signal connected below reports later changes, so a sheet that is already open has to be
    // taken into account here.
    shortcut->setEnabled(!router_.sheet.get().has_value());
    connect(shortcut, &QShortcut::activated, this, guarded(alive_, [this] {
              if (begin_->isVisible() && begin_->isEnabled()) begin_->click();
            }));
    shortcuts.push_back(shortcut);
  }
  // The list of shortcuts is captured by value, since the local one ends with the constructor. The
  // shortcuts themselves are children of this section.
  connections_.push_back(router_.sheet.changed.connect(
      guarded(alive_, [shortcuts](const std::optional<appcore::Router::Sheet>& sheet) {
        for (QShortcut* shortcut : shortcuts) shortcut->setEnabled(!sheet.has_value());
      })));

  connections_.push_back(model_.settings.changed().connect(guarded(alive_, [this](const appcore::MacSettings&) { redraw(); })));
  connections_.push_back(
      model_.events.changed().connect(guarded(alive_, [this](const std::vector<ActivityEvent>&) { redraw(); })));
  // Time alone can change what is shown: after midnight, a row that gave a time of day has to say
  // "Yesterday".
  connections_.push_back(model_.now.changed().connect(guarded(alive_, [this](const domain::Moment&) { redraw(); })));
  // The connections above react to later changes, so the first layout and the first contents are
  // applied by hand.
  applyLayout();
  redraw();
  design::notifyEnvironmentChanged(page_);
}

// The token ends before the members and child widgets are destroyed, so a posted layout pass or a
// late signal does not run on a half-destroyed section.
BreatheSectionView::~BreatheSectionView() { alive_.end(); }

// An id that matches no length leaves the settings as they are.
void BreatheSectionView::chooseTile(int id) {
  const std::optional<domain::BreathLength> length = breathLengthOfTile(id);
  if (!length) return;
  model_.update([length](appcore::MacSettings& s) { s.length = *length; });
}

// The style and length are read at the moment of the click, so the window opens with the latest
// choice.
void BreatheSectionView::beginBreath() {
  router_.show(appcore::Router::Window::breathe(model_.settings->session()));
}

bool BreatheSectionView::event(QEvent* event) {
  // The window's size and the text-size steps come from the environment.
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange)
    scheduleRedraw();
  return QWidget::event(event);
}

void BreatheSectionView::scheduleRedraw() {
  // Several notices before the posted call runs lead to one layout pass: dragging a window edge
  // may send three, and the second and third return here. Despite the name, the pass covers the
  // layout and not the contents.
  if (pending_) return;
  pending_ = true;
  model_.executor().post(alive_, [this] {
    // Cleared before the layout runs, so a change reported during applyLayout() can schedule
    // another pass and is not lost.
    pending_ = false;
    applyLayout();
  });
}

void BreatheSectionView::applyLayout() {
  using namespace VOSSA_FILE;
  const BreatheSectionLayout next = BreatheSectionLayout::of(design::environmentEntry(this, mainWindowMetrics).size.width,
                                                             design::environment(this).vossaBiggerText);
  layout_ = next;
  page_->layout()->setContentsMargins(points(next.side), points(next.top), points(next.side), points(next.bottom));
  orbSpace_->layout()->setContentsMargins(0, points(next.orbTop), 0, 0);
  orb_->setOrbSize(next.orbSize);
  // Side by side, the begin column takes the width that the fixed options column leaves over.
  if (next.twoColumns) {
    columns_->setDirection(QBoxLayout::LeftToRight);
    columns_->setSpacing(points(BreatheSectionLayout::rowSpacing));
    columns_->setStretchFactor(beginColumn_, 1);
    optionsColumn_->setFixedWidth(points(BreatheSectionLayout::optionsWidth));
  } else {
    columns_->setDirection(QBoxLayout::TopToBottom);
    columns_->setSpacing(points(BreatheSectionLayout::stackSpacing));
    // A fixed width sets both the minimum and the maximum, so both have to be undone here.
    // Otherwise the options column would keep its two-column width after the window becomes
    // narrow.
    optionsColumn_->setMinimumWidth(0);
    optionsColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  page_->updateGeometry();
}

void BreatheSectionView::redraw() {
  using namespace VOSSA_FILE;
  const appcore::MacSettings& settings = *model_.settings;
  setHeaderText(title_, qt(styleName(settings.style)));
  detail_->setText(qt(styleDetail(settings.style)));
  // Starts from the picker's present value and changes the selection alone, so its options and its
  // callback stay as they were built.
  design::LengthTilePicker::Value tiles = tiles_->value();
  tiles.selection = domain::minutes(settings.length);
  tiles_->set(std::move(tiles));
  options_->refresh();
  breakSwitch_->set(breakSwitch_->value());
  // Costs little when nothing changed, because the card compares its rows before it rebuilds them.
  recent_->refresh();
}

}  // namespace vossa::features
