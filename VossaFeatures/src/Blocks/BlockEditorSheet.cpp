/*
 * Builds the sheet in which a Block is created or edited: a form of rows, a section for what is
 * blocked, a section for how firm it is, and a footer of buttons. The controls write into one
 * shared BlockEditorDraft through bindings, and the draft's changed signal then brings both the
 * form and the sheet back to their refresh(), which redraws them from the draft and the model.
 * Free functions in the two text namespaces work out the wording from the draft. The constructors
 * must create their widgets before the first refresh(), which uses nearly all of them without a
 * null check. Saving goes through the draft's save(), and the sheet closes when that returns true.
 */
#include <VossaFeatures/Blocks/BlockEditorSheet.h>

#include "EditorControls/EditorRows.h"

#include <VossaFeatures/EditorControls/ColourSwatches.h>
#include <VossaFeatures/EditorControls/DayToggles.h>
#include <VossaFeatures/EditorControls/FormText.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/Lists/ListEditorDraft.h>
#include <VossaFeatures/Lists/ListEditorSheet.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/Phrasing.h>
#include <VossaFeatures/SafetyCheckSheet.h>
#include <VossaFeatures/SheetScaffold.h>

#include <DomainModel/RawValue.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/UltraHardPolicy.h>
#include <DomainModel/Weekday.h>
#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/ModeCards.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <variant>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace Palette = design::Palette;
using domain::Block;
using domain::BlockProblem;
using domain::TimeOfDay;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The days both schedules start on, as the notice says them; none for no common day.
std::optional<std::string> commonDaysText(const domain::WeekdaySet& a, const domain::WeekdaySet& b,
                                          const Locale& locale) {
  domain::WeekdaySet common;
  // std::set_intersection needs both ranges sorted in the same order, so this relies on WeekdaySet
  // iterating in order. Monday to Friday against Saturday and Sunday leaves an empty set, which
  // ends as no text at all.
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(common, common.end()));
  using Description = domain::DaySetDescription;
  const Description description(common);
  // The caller still shows its notice when this is empty; it just leaves the days out of the
  // sentence.
  if (description.is<Description::None>()) return std::nullopt;
  if (description.is<Description::EveryDay>()) return Copy::Blocks::everyDayLower();
  if (description.is<Description::Weekdays>()) return Copy::Blocks::onWeekdays();
  if (description.is<Description::Weekends>()) return Copy::Blocks::onWeekends();
  // The fallback for a mix that is none of the named sets, and the one branch that needs the
  // locale.
  return Copy::Blocks::onDays(Phrasing::days(common, locale));
}

// Compares whole problems with ==, which suits the two the form looks for: neither is built with a
// count or other detail that could differ.
bool has(const std::vector<BlockProblem>& problems, const BlockProblem& problem) {
  return std::find(problems.begin(), problems.end(), problem) != problems.end();
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- The texts --------------------------------------------------------------------------------

namespace BlockEditorFormText {

// Measures the window by wrapping it in a throwaway Schedule, whose day set is left empty because
// the length depends on the window alone. The copy function takes minutes although it is called
// hours(): 9:00 to 17:00 is passed as 480.
std::string windowLength(domain::TimeOfDay start, domain::TimeOfDay end) {
  const domain::Schedule schedule{{}, domain::Schedule::Window::range(start, end)};
  return copy::Copy::Blocks::hours(static_cast<std::int64_t>(schedule.nominalMinutes()));
}

// The formatter takes a Date, so the time of day is first placed on today's date in the given
// calendar. If on() has no value for that day, the text falls back to the moment `today` itself.
// The calendar's time zone is passed along so that the text reads back the same hour that was put
// in.
std::string clockTime(domain::TimeOfDay time, Date today, const Calendar& calendar, const Locale& locale) {
  return copy::Format::time(time.on(today, calendar).value_or(today), locale, calendar.timeZone());
}

// Returns the notice for the first clash in the order of `blocks`, so one Block is named even when
// several overlap. The stored copy of the Block being edited is skipped by its id, or an edit
// would be reported as clashing with itself, and disabled Blocks are skipped too.
std::optional<std::string> overlap(const domain::Block& working, const std::vector<domain::Block>& blocks, Date today,
                                   const Calendar& calendar, const Locale& locale) {
  for (const domain::Block& other : blocks) {
    if (other.id == working.id || !other.isEnabled) continue;
    const std::optional<domain::ScheduleOverlap> found = working.schedule.overlap(other.schedule);
    if (!found) continue;
    const std::optional<std::string> days =
        VOSSA_FILE::commonDaysText(working.schedule.days, other.schedule.days, locale);
    // The optional view points into `days`, so that string has to stay alive until the call
    // returns.
    return copy::Copy::Blocks::overlap(other.name, clockTime(found->start, today, calendar, locale),
                                       clockTime(found->end, today, calendar, locale),
                                       days ? std::optional<std::string_view>(*days) : std::nullopt);
  }
  return std::nullopt;
}

}  // namespace BlockEditorFormText

// ---- The form ---------------------------------------------------------------------------------

BlockEditorForm::BlockEditorForm(BlockEditorDraft& draft, bool focusesName, QWidget* parent)
    : QWidget(parent), draft_(draft), focusesName_(focusesName) {
  using namespace VOSSA_FILE;
  appcore::AppModel& model = draft_.model();

  auto* column = new QVBoxLayout(this);
  // Room above and after the rows for the name field's focus ring, which reaches past the field.
  const int ring = static_cast<int>(design::FocusRing::width + design::FocusRing::outset);
  column->setContentsMargins(0, ring, ring, 0);
  column->setSpacing(static_cast<int>(spacing));
  grid_ = new QGridLayout;
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(static_cast<int>(columnSpacing));
  grid_->setVerticalSpacing(static_cast<int>(rowSpacing));
  // The second column takes the spare width, so the captions keep their natural width and the
  // controls get the rest.
  grid_->setColumnStretch(1, 1);
  column->addLayout(grid_);

  // A row: its caption, and its controls in a stack in the second column. The controls are the
  // form's own children, so nothing between them and the form clips what they draw around
  // themselves (the name field's focus ring).
  const auto addRow = [this](int row, const std::string& caption, QBoxLayout* stack, double stackSpacing) {
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(static_cast<int>(stackSpacing));
    grid_->addWidget(new FormLabel(qs(caption), this), row, 0);
    grid_->addLayout(stack, row, 1);
  };

  // Name.
  auto* nameStack = new QVBoxLayout;
  addRow(0, Copy::Blocks::name(), nameStack, problemSpacing);
  // Typed text goes through setName(), which clamps it, so the name read back from the draft can
  // differ from what was typed.
  name_ = new VossaTextField(
      TextFieldValue{qs(Copy::Blocks::name()), qs(Copy::Blocks::namePlaceholder()),
                     Binding<QString>([this] { return qs(draft_.name()); },
                                      [this](const QString& text) { draft_.setName(text.toStdString()); }),
                     focusesName_, [] {}},
      this);
  // The problem lines exist from the start and refresh() merely shows or hides them, so a failed
  // save does not have to build anything.
  nameProblem_ = new ProblemLine(qs(Copy::Blocks::problemName()), this);
  nameStack->addWidget(name_);
  nameStack->addWidget(nameProblem_);

  // Colour and symbol.
  auto* colourStack = new QHBoxLayout;
  addRow(1, Copy::Blocks::colour(), colourStack, controlSpacing);
  // The setters change the draft in place through block.modify(). The draft forwards that to its
  // `changed` signal, which is what makes this form and the sheet redraw; a setter that went round
  // modify() would leave them stale.
  swatches_ = new ColourSwatches(
      ColourSwatches::Value{Binding<domain::IdentityColor>(
          [this] { return draft_.block->look.color; },
          [this](const domain::IdentityColor& colour) { draft_.block.modify([&](Block& b) { b.look.color = colour; }); })},
      this);
  // Besides its binding, the value carries the raw name of the current symbol as a plain string.
  // That string does not follow the draft, so refresh() has to write it again.
  symbol_ = new VossaPopUp<domain::IdentitySymbol>(
      PopUpValue<domain::IdentitySymbol>{
          qs(Copy::Blocks::symbol()),
          Binding<domain::IdentitySymbol>([this] { return draft_.block->look.symbol; },
                                          [this](const domain::IdentitySymbol& symbol) {
                                            draft_.block.modify([&](Block& b) { b.look.symbol = symbol; });
                                          }),
          editor_rows::symbolOptions(domain::blockSymbols), std::string(domain::rawValue(draft_.block->look.symbol))},
      this);
  colourStack->addWidget(swatches_);
  colourStack->addWidget(editor_rows::spacer(controlSpacing, this));
  colourStack->addWidget(symbol_);

  // Days.
  auto* daysStack = new QVBoxLayout;
  addRow(2, Copy::Blocks::days(), daysStack, problemSpacing);
  days_ = new DayToggles(
      DayToggles::Value{Phrasing(model),
                        Binding<domain::WeekdaySet>(
                            [this] { return draft_.block->schedule.days; },
                            [this](const domain::WeekdaySet& days) {
                              draft_.block.modify([&](Block& b) { b.schedule.days = days; });
                            })},
      this);
  daysProblem_ = new ProblemLine(qs(Copy::Blocks::problemDays()), this);
  // The leading alignment keeps the toggles at their own width instead of stretching them across
  // the column.
  daysStack->addWidget(days_, 0, Qt::AlignLeading);
  daysStack->addWidget(daysProblem_);

  // Time.
  auto* timeStack = new QHBoxLayout;
  // Kept because refresh() changes how this layout is aligned in the grid as All day goes on and
  // off.
  timeRow_ = timeStack;
  addRow(3, Copy::Blocks::time(), timeStack, controlSpacing);
  const Date today = model.now->wall;
  const Calendar calendar = model.env().calendar();
  // Both time bindings hold today's date and the calendar by value, as they were at this moment.
  // refresh() replaces them, so that a form left open past midnight does not go on using the old
  // day.
  start_ = new VossaTimeField(TimeFieldValue{qs(Copy::Blocks::from()), timeBinding(true, today, calendar), {}},
                              model.env().calendarSource, this);
  to_ = new design::RoleText(design::MacTypeRole::body, std::nullopt, Palette::textSecondary,
                             design::RoleText::Wrap::single, this);
  to_->setText(qs(Copy::Blocks::to()));
  end_ = new VossaTimeField(TimeFieldValue{qs(Copy::Blocks::until()), timeBinding(false, today, calendar), {}},
                            model.env().calendarSource, this);
  length_ = new design::RoleText(design::MacTypeRole::callout, std::nullopt, Palette::textSecondary,
                                 design::RoleText::Wrap::single, this);
  timeSpacer_ = editor_rows::spacer(controlSpacing, this);
  // Unticking does not bring back the times from before the tick: setIsAllDay(false) sets the
  // window to 9:00 to 17:00.
  allDay_ = new VossaCheckbox(
      CheckboxValue{Binding<bool>([this] { return draft_.isAllDay(); }, [this](const bool& on) { draft_.setIsAllDay(on); }),
                    qs(Copy::Blocks::allDayToggle())},
      this);
  // The order here is the order along the row. The casts give the braced list a single element
  // type, which the loop needs.
  for (QWidget* part : {static_cast<QWidget*>(start_), static_cast<QWidget*>(to_), static_cast<QWidget*>(end_),
                        static_cast<QWidget*>(length_), timeSpacer_, static_cast<QWidget*>(allDay_)})
    timeStack->addWidget(part);

  // The overlap notice.
  notice_ = new design::NoticeBanner(
      design::NoticeBanner::Value{overlapSymbol, QString(), std::nullopt, design::NoticeStyle::window}, this);
  column->addWidget(notice_);

  // A generic lambda, so that it accepts whatever argument the two model signals pass and ignores
  // it.
  const auto redraw = [this](const auto&) { refresh(); };
  connections_.push_back(draft_.changed.connect([this] { refresh(); }));
  // Other Blocks decide the overlap notice, and the clock decides which day counts as today, so
  // both are watched besides the draft.
  connections_.push_back(model.blocks.changed().connect(redraw));
  connections_.push_back(model.now.changed().connect(redraw));
  // Comes last: it uses the widgets made above and fills in the texts that were left empty, such
  // as the length and the notice.
  refresh();
}

BlockEditorForm::~BlockEditorForm() = default;

// Returns early when nothing changes, which spares a full refresh().
void BlockEditorForm::setFocusesName(bool focusesName) {
  if (focusesName == focusesName_) return;
  focusesName_ = focusesName;
  refresh();
}

// Takes the minimum width from the base class but asks for the height at exactly that width, so
// rows that grow taller when they are narrow get the room they need there.
QSize BlockEditorForm::minimumSizeHint() const {
  const int width = QWidget::minimumSizeHint().width();
  return {width, heightForWidth(width)};
}

// Bridges the time field, which works in Dates, and the draft, which holds times of day. Reading
// places the draft's time on `today`; writing drops the date again. With a window of 9:00 to
// 17:00, a start field that hands back today at 10:15:42 leads to setStart(10:15), and the window
// becomes 10:15 to 17:00, since setStart() keeps the end. The closures hold the form by raw
// pointer, so the binding must not outlive it.
Binding<Date> BlockEditorForm::timeBinding(bool isStart, Date today, const Calendar& calendar) {
  return Binding<Date>(
      [this, isStart, today, calendar] {
        const domain::TimeOfDay time = isStart ? draft_.start() : draft_.end();
        return time.on(today, calendar).value_or(today);
      },
      [this, isStart, calendar](const Date& date) {
        // Only the hour and minute the calendar shows: the day and the seconds are the field's.
        const domain::TimeOfDay time = domain::TimeOfDay::of(date, calendar);
        if (isStart) {
          draft_.setStart(time);
        } else {
          draft_.setEnd(time);
        }
      });
}

// Redraws the rows from the draft and the model. It runs after each change to the draft, including
// those made by the form's own controls, so it must not write to the draft itself, or it could set
// itself off again.
void BlockEditorForm::refresh() {
  using namespace VOSSA_FILE;
  appcore::AppModel& model = draft_.model();
  const Block& working = *draft_.block;
  // Today and the calendar as they are now, for the texts and the time fields' bindings.
  const Date today = model.now->wall;
  const Calendar calendar = model.env().calendar();
  const Locale locale = model.env().locale();

  // The value is copied, changed in one field and handed back, which keeps the label, the
  // placeholder and the binding as they were.
  TextFieldValue name = name_->value();
  name.showsFocus = focusesName_;
  name_->set(std::move(name));

  // Stays empty until the first attempt to save sets showsProblems, so a new form does not open
  // with complaints. The check is made on finalBlock(), not on the working Block, because that is
  // what save() judges: a name of three spaces is trimmed to nothing there and brings up the name
  // line.
  std::vector<BlockProblem> problems;
  if (*draft_.showsProblems)
    problems = draft_.finalBlock().problems(model.listsByID(), model.blocks->size(), draft_.isNew());
  nameProblem_->setVisible(has(problems, BlockProblem::emptyName()));
  daysProblem_->setVisible(has(problems, BlockProblem::schedule(domain::ScheduleProblem::noDays)));

  // The value goes back unchanged; its binding is the same, and what the binding reads from the
  // draft may be new.
  swatches_->set(swatches_->value());
  PopUpValue<domain::IdentitySymbol> symbol = symbol_->value();
  symbol.symbol = std::string(domain::rawValue(working.look.symbol));
  symbol_->set(std::move(symbol));
  days_->set(days_->value());

  const bool allDay = draft_.isAllDay();
  // The checkbox is left out of this list because it has to stay visible for All day to be
  // unticked.
  for (QWidget* part : {static_cast<QWidget*>(start_), static_cast<QWidget*>(to_), static_cast<QWidget*>(end_),
                        static_cast<QWidget*>(length_), timeSpacer_})
    part->setVisible(!allDay);
  // All day, the checkbox sits alone at the leading edge; else the spacer pushes it to the end.
  grid_->setAlignment(timeRow_, allDay ? Qt::AlignLeading | Qt::AlignVCenter : Qt::Alignment());
  // An all-day window reads as midnight at both ends, so the hidden fields are left with their
  // earlier values instead of being filled with midnight.
  if (!allDay) {
    start_->set(TimeFieldValue{start_->value().label, timeBinding(true, today, calendar),
                               qs(BlockEditorFormText::clockTime(draft_.start(), today, calendar, locale))});
    end_->set(TimeFieldValue{end_->value().label, timeBinding(false, today, calendar),
                             qs(BlockEditorFormText::clockTime(draft_.end(), today, calendar, locale))});
    length_->setText(qs(BlockEditorFormText::windowLength(draft_.start(), draft_.end())));
  }
  allDay_->set(allDay_->value());

  const std::optional<std::string> overlap =
      BlockEditorFormText::overlap(working, *model.blocks, today, calendar, locale);
  // Without an overlap the banner keeps its last text, which nobody sees because it is hidden just
  // below.
  if (overlap) {
    design::NoticeBanner::Value notice = notice_->value();
    notice.text = qs(*overlap);
    notice_->set(std::move(notice));
  }
  notice_->setVisible(overlap.has_value());
}

// ---- The sheet's texts -------------------------------------------------------------------------

namespace BlockEditorSheetText {

// Uses the name of the Block as it was when the sheet opened, so the title stays still while the
// user types a new name. Without a stored original the Block is a new one.
std::string title(const BlockEditorDraft& draft) {
  namespace Copy = copy::Copy;
  return draft.original() ? Copy::Blocks::editTitle(draft.original()->name) : Copy::Blocks::newBlockTitle();
}

// Both counts come from the draft, so the line follows edits before they are saved. appCount()
// gathers the ids of installed apps in a set: an app found in two chosen lists and among the extra
// apps adds 1, not 3.
std::string summary(const BlockEditorDraft& draft) {
  const std::size_t sites = draft.block->content(draft.model().listsByID()).siteCount();
  return copy::Copy::Blocks::blocksSummary(draft.appCount(), static_cast<std::int64_t>(sites),
                                           draft.usesReadyMadeList());
}

// Gives the lines shown under the summary. There are none until the first attempt to save; after
// that they are worked out anew at each refresh, so a line goes as soon as its cause does. The
// checks on finalBlock() match those in save(), which keeps the reasons shown in step with the
// reasons it refuses.
std::vector<std::string> problems(const BlockEditorDraft& draft) {
  namespace Copy = copy::Copy;
  std::vector<std::string> texts;
  if (!*draft.showsProblems) return texts;
  appcore::AppModel& model = draft.model();
  for (const domain::BlockProblem& problem :
       draft.finalBlock().problems(model.listsByID(), model.blocks->size(), draft.isNew())) {
    const domain::BlockProblem::Value& value = problem.value();
    if (std::holds_alternative<domain::BlockProblem::NothingToBlock>(value)) {
      texts.push_back(Copy::Blocks::problemNothing());
    } else if (const auto* many = std::get_if<domain::BlockProblem::TooManyWebsites>(&value)) {
      texts.push_back(Copy::Blocks::problemWebsites(static_cast<std::int64_t>(many->count)));
    } else if (std::holds_alternative<domain::BlockProblem::LimitReached>(value)) {
      texts.push_back(Copy::Blocks::problemLimit());
    }
    // The name and the days have their lines by their fields in the form.
  }
  // Matches the second check in save(), which returns false without setting a refusal when the
  // edit weakens a guarded Block. It adds nothing for a new Block or an unguarded one, as
  // weakenings() is empty for both.
  if (!draft.weakenings().empty()) texts.push_back(Copy::Blocks::weakens(draft.name(), draft.activeUntil()));
  return texts;
}

// No value means that gentle may be chosen. The guard is tested first and wins when both reasons
// hold. The second test reads the stored Block, so unticking Ultra Hard in the draft does not free
// the gentle card.
std::optional<std::string> gentleUnavailable(const BlockEditorDraft& draft, bool guarded) {
  namespace Copy = copy::Copy;
  if (guarded) return Copy::Blocks::guardedLine(draft.name(), draft.activeUntil());
  if (draft.original() && draft.original()->isUltraHard(*draft.model().now)) return Copy::Blocks::gentleAfterUltraHard();
  return std::nullopt;
}

// At most one note is shown, so the order of the tests is their priority. A Block with a pending
// turn-off opens unticked and satisfies both of the last two tests while it is firm; the pending
// one comes first because it can say when. Ticking the box again makes both fail and the note
// goes.
std::optional<std::string> ultraHardNote(const BlockEditorDraft& draft) {
  namespace Copy = copy::Copy;
  if (draft.mode() == domain::Mode::firm && !domain::UltraHardPolicy::canRun(draft.block->schedule))
    return Copy::Blocks::ultraHardTooLong();
  // The Block was stored, but its turn-off was refused while it runs: the sheet stays open to say so.
  if (*draft.turnOffRefused) return Copy::Blocks::ultraHardNotWhileActive();
  if (const std::optional<std::string> when = draft.pendingTurnOffPhrase(); when && !*draft.wantsUltraHard)
    return Copy::Blocks::ultraHardOffPending(*when);
  if (draft.turnsUltraHardOffLater()) return Copy::Blocks::ultraHardTurnsOffLater();
  return std::nullopt;
}

// Words the answer of the last save that reached the model. Later edits do not clear it, nor does
// a save stopped by the draft's own checks; the next answer from the model replaces it.
std::optional<std::string> refusal(const BlockEditorDraft& draft) {
  namespace Copy = copy::Copy;
  const std::optional<appcore::EditRefusal>& refused = *draft.refusal;
  if (!refused) return std::nullopt;
  if (std::holds_alternative<appcore::EditRefusal::Weakens>(refused->value()))
    return Copy::Blocks::weakens(draft.name(), draft.activeUntil());
  if (std::holds_alternative<appcore::EditRefusal::ReadOnly>(refused->value()))
    return Copy::Blocks::readOnlyLine(draft.name(), draft.activeUntil());
  return std::nullopt;
}

}  // namespace BlockEditorSheetText

// ---- The sheet --------------------------------------------------------------------------------

namespace {
namespace VOSSA_FILE {

// Shows the line with the given text or hides it when there is none. The comparison avoids setting
// the same text again at each refresh, and a hidden line keeps its old text.
void showReason(design::DisabledReason* line, const std::optional<std::string>& text) {
  if (text && line->text() != qs(*text)) line->setText(qs(*text));
  line->setVisible(text.has_value());
}

// A plain text button: the label in `body` and `Palette.textSecondary`, fainter while pressed or
// disabled, no bezel.
class PlainTextButton final : public design::PlainPressButton {
 public:
  // This and the next value are factors on the colour's own alpha, not final values. A colour with
  // alpha 0.8 is drawn at 0.8 x 0.6 = 0.48 while pressed and at 0.8 x 0.5 = 0.4 while disabled.
  static constexpr double pressedOpacity = 0.6;
  static constexpr double disabledOpacity = 0.5;

  // The paint function captures `this` before this class is constructed, so it may run at paint
  // time but not from the base constructor. It looks up the colour and the font on each paint
  // instead of storing them, which lets a change of environment show at the next one.
  explicit PlainTextButton(const QString& label, QWidget* parent = nullptr)
      : design::PlainPressButton(
            label,
            [this](QPainter& painter, const QRect& rect, const QString& text, bool pressed, bool) {
              QColor colour = Palette::textSecondary.resolve(design::environment(this));
              if (!isEnabled()) {
                colour.setAlphaF(colour.alphaF() * disabledOpacity);
              } else if (pressed) {
                colour.setAlphaF(colour.alphaF() * pressedOpacity);
              }
              painter.setFont(labelFont());
              painter.setPen(colour);
              painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
            },
            parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab can reach the button, but a click does not take the keyboard focus away from the field
    // being edited.
    setFocusPolicy(Qt::TabFocus);
  }

  // Both sizes are rounded up, so the label does not lose a fraction of a pixel. The height is the
  // larger of the role's line height and the font's own: 16 and 17.3 give 18.
  QSize sizeHint() const override {
    const QFontMetricsF metrics(labelFont());
    const double line = design::metrics(design::MacTypeRole::body, this).leading();
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
            static_cast<int>(std::ceil(std::max(line, metrics.height())))};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // A change of environment can alter both the font and the colour, so the size is reported anew
  // and the button repainted. The event still goes on to the base class, which may have its own
  // use for it.
  bool event(QEvent* e) override {
    if (e->type() == design::EnvironmentChangeEvent::eventType()) {
      updateGeometry();
      update();
    }
    return design::PlainPressButton::event(e);
  }

 private:
  QFont labelFont() const { return design::metrics(design::MacTypeRole::body, this).font(); }
};

}  // namespace VOSSA_FILE
}  // namespace

// Works out the state from the Block the draft opened with and the model as it is now. It is asked
// again each time instead of being stored, since the answers can change while the sheet is open.
// Read-only implies guarded here, so code that tests `guarded` alone covers both. A new Block is
// neither.
BlockEditorSheet::Conditions BlockEditorSheet::conditions(const BlockEditorDraft& draft) {
  const std::optional<domain::Block>& original = draft.original();
  if (!original) return Conditions{true, false, false};
  const appcore::AppModel& model = draft.model();
  const bool readOnly = model.isReadOnly(*original);
  return Conditions{false, readOnly || model.isGuarded(*original), readOnly};
}

// Leaves 50 below the main window's height, held between 320 and 720. A window of 600 gives 550,
// one of 340 gives 320 instead of 290, and one of 900 gives 720 instead of 850.
double BlockEditorSheet::listSheetHeight(double mainWindowHeight) {
  return std::min(std::max(mainWindowHeight - 50, 320.0), 720.0);
}

// Takes over the draft. A null `alerts` makes the sheet create its own presenter; one passed in is
// used by reference and has to outlive the sheet. The initialiser of alerts_ reads ownAlerts_, so
// ownAlerts_ must be declared first in the class.
BlockEditorSheet::BlockEditorSheet(appcore::AppModel& model, std::function<void()> close,
                                   std::unique_ptr<BlockEditorDraft> draft, bool focusesName, AlertPresenter* alerts,
                                   QWidget* parent)
    : QWidget(parent),
      model_(model),
      close_(std::move(close)),
      draft_(std::move(draft)),
      focusesName_(focusesName),
      ownAlerts_(alerts ? nullptr : std::make_unique<MessageBoxAlertPresenter>()),
      alerts_(alerts ? *alerts : *ownAlerts_) {
  using namespace VOSSA_FILE;
  model_.executor().assertMainThread();
  BlockEditorDraft& d = *draft_;
  const Conditions now = conditions();

  auto content = std::make_unique<QWidget>();
  QVBoxLayout* parts = sheetColumn(content.get(), spacing);

  readOnlyLine_ = new design::DisabledReason(QString(), content.get());
  parts->addWidget(readOnlyLine_);
  form_ = new BlockEditorForm(d, focusesName_, content.get());
  parts->addWidget(form_);

  // What to block.
  whatToBlock_ = new QWidget(content.get());
  QVBoxLayout* what = sheetColumn(whatToBlock_, sectionSpacing);
  what->addWidget(new SheetSectionTitle(qs(Copy::Blocks::whatToBlock()), whatToBlock_));
  BlockEditorDraft* drafted = &d;
  // guarded() in this call is a function that ties a callback to alive_, which the destructor
  // ends; it is unrelated to the flag now.guarded, which locks the chips.
  chips_ = new ListChipsField(
      ListChipsField::Value{&model_,
                            design::Binding<std::vector<UUID>>(
                                [drafted] { return drafted->block->listIDs; },
                                [drafted](const std::vector<UUID>& ids) {
                                  drafted->block.modify([&](domain::Block& b) { b.listIDs = ids; });
                                }),
                            now.guarded, guarded(alive_, [this] { makeList(); })},
      whatToBlock_);
  // This and the next line record what the chips were just given. refresh() compares against them,
  // so they must be updated together with the chips, or a needed update would be skipped.
  chipsShown_ = d.block->listIDs;
  chipsLocked_ = now.guarded;
  what->addWidget(chips_);
  summary_ = new design::RoleText(design::MacTypeRole::callout, std::nullopt, Palette::textSecondary,
                                  design::RoleText::Wrap::lines, whatToBlock_);
  what->addWidget(summary_);
  guardedLine_ = new design::DisabledReason(QString(), whatToBlock_);
  what->addWidget(guardedLine_);
  problems_ = new QWidget(whatToBlock_);
  // Gives problems_ its column layout while it has no lines yet; showProblems() casts that layout
  // and uses it without a check.
  sheetColumn(problems_, sectionSpacing);
  what->addWidget(problems_);
  parts->addWidget(whatToBlock_);

  // How firm.
  howFirm_ = new QWidget(content.get());
  QVBoxLayout* firmness = sheetColumn(howFirm_, sectionSpacing);
  firmness->addWidget(new SheetSectionTitle(qs(Copy::Blocks::howFirm()), howFirm_));
  modeCards_ = new design::ModeCards(
      design::ModeCards::Value{design::BlockModeChoice::gentle,
                               {},
                               {},
                               design::UltraHardOption{QString(), QString(), design::Binding<bool>::constant(false)},
                               std::nullopt,
                               QString(),
                               nullptr},
      howFirm_);
  firmness->addWidget(modeCards_);
  ultraHardNote_ = new design::DisabledReason(QString(), howFirm_);
  firmness->addWidget(ultraHardNote_);
  parts->addWidget(howFirm_);

  refusalLine_ = new design::DisabledReason(QString(), content.get());
  parts->addWidget(refusalLine_);
  deleteRefusal_ = new design::DisabledReason(QString(), content.get());
  parts->addWidget(deleteRefusal_);

  // The footer. One default button: Save while the Block may change, Close while it is read-only.
  std::vector<QWidget*> footer;
  // A new Block has nothing stored to delete, so delete_ stays null for it, and refresh() tests
  // for that.
  if (!now.isNew) {
    delete_ = new PlainTextButton(qs(Copy::Blocks::deleteBlock()));
    connect(delete_, &QAbstractButton::clicked, this, [this] { askToDelete(); });
    footer.push_back(delete_);
  }
  footer.push_back(new SheetFlexibleSpace);
  footer.push_back(new SheetCancelButton(qs(Copy::Sheets::cancel()), guarded(alive_, [this] { runClose(); })));
  // The label is left empty because refresh() chooses it, and confirm() likewise decides at the
  // click whether to save or just close.
  footer.push_back(new SheetDefaultButton(QString(), guarded(alive_, [this] { confirm(); })));

  // Moves the content and the footer into the scaffold, so `content` is null from here on and
  // anything that needs it as a parent has to be made before.
  scaffold_ = new SheetScaffold(qs(BlockEditorSheetText::title(d)), std::nullopt, true, false, std::move(content),
                                std::move(footer), this);
  sheetColumn(this, 0)->addWidget(scaffold_);

  connections_.push_back(d.changed.connect([this] { refresh(); }));
  // The model is watched as well, because a Block can become guarded or read-only without any edit
  // to the draft.
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
  // Has to follow the scaffold, whose title and buttons it sets.
  refresh();
}

BlockEditorSheet::~BlockEditorSheet() {
  // Ended first, then the connections are dropped, so that taking down the sheets below cannot
  // lead back into refresh() on a half-destroyed object. Deleting a null pointer does nothing, so
  // neither sheet needs to be open.
  alive_.end();
  connections_.clear();
  // The sheets over this one go with it, without a dismissal.
  delete safetyCheck_.data();
  delete listSheet_.data();
}

QAbstractButton* BlockEditorSheet::cancelButton() const { return scaffold_->cancelButton(); }

QAbstractButton* BlockEditorSheet::defaultButton() const { return scaffold_->defaultButton(); }

// Brings the whole sheet in line with the draft and the model. The conditions are taken once at
// the top, so that all parts agree with each other within one pass.
void BlockEditorSheet::refresh() {
  using namespace VOSSA_FILE;
  BlockEditorDraft& d = *draft_;
  const domain::Block& working = *d.block;
  const Conditions now = conditions();
  namespace Text = BlockEditorSheetText;

  scaffold_->title()->setText(qs(Text::title(d)));
  showReason(readOnlyLine_,
             now.readOnly ? std::optional(Copy::Blocks::readOnlyLine(d.name(), d.activeUntil())) : std::nullopt);
  // Disabled parts stay in view; every control inside them is off.
  form_->setEnabled(!now.readOnly);
  whatToBlock_->setEnabled(!now.readOnly);
  howFirm_->setEnabled(!now.readOnly);

  // The chips re-read the binding only when something they show changed from outside: they keep
  // their own edits themselves.
  if (chipsShown_ != working.listIDs || chipsLocked_ != now.guarded) {
    ListChipsField::Value value = chips_->value();
    value.locked = now.guarded;
    chips_->set(std::move(value));
    chipsShown_ = working.listIDs;
    chipsLocked_ = now.guarded;
  }
  summary_->setText(qs(Text::summary(d)));
  // A read-only Block counts as guarded too, so it shows this line as well as the one at the top
  // of the sheet.
  showReason(guardedLine_,
             now.guarded ? std::optional(Copy::Blocks::weakens(d.name(), d.activeUntil())) : std::nullopt);
  showProblems(Text::problems(d));

  const std::optional<std::string> gentleReason = Text::gentleUnavailable(d, now.guarded);
  BlockEditorDraft* drafted = &d;
  // The value is built afresh because its texts and the reason against gentle depend on the
  // current state. The switch reads the draft but writes through setUltraHard(), which may hold
  // the tick back. The mode goes straight to the draft, whose setMode() also drops the Ultra Hard
  // tick when gentle is chosen.
  modeCards_->set(design::ModeCards::Value{
      working.mode == domain::Mode::firm ? design::BlockModeChoice::firm : design::BlockModeChoice::gentle,
      {qs(Copy::Blocks::gentle()), qs(Copy::Blocks::gentleCard())},
      {qs(Copy::Blocks::firm()), qs(Copy::Blocks::firmCard())},
      design::UltraHardOption{
          qs(Copy::Blocks::ultraHardTitle()),
          qs(Copy::Blocks::ultraHardDetail(model_.guardsItself(), model_.isAdministrator())),
          design::Binding<bool>([drafted] { return *drafted->wantsUltraHard; },
                                guarded(alive_, [this](const bool& on) { setUltraHard(on); }))},
      gentleReason ? std::optional(qs(*gentleReason)) : std::nullopt,
      qs(Copy::Blocks::mode()),
      guarded(alive_, [drafted](design::BlockModeChoice choice) {
        drafted->setMode(choice == design::BlockModeChoice::firm ? domain::Mode::firm : domain::Mode::gentle);
      })});
  showReason(ultraHardNote_, Text::ultraHardNote(d));

  showReason(refusalLine_, Text::refusal(d));
  // A refused deletion is told while its reason holds: the Block as the model stores it now is
  // guarded (the draft's stored Block is the one it opened with, from before the change). Delete
  // waits as long, since the model would refuse it again.
  const bool deleteRefused = deleteStillRefused();
  showReason(deleteRefusal_, deleteRefused
                                 ? std::optional(Copy::Blocks::deleteUnavailable(d.name(), d.activeUntil()))
                                 : std::nullopt);

  if (delete_) delete_->setEnabled(!now.guarded && !deleteRefused);
  auto* cancel = scaffold_->cancelButton();
  // On a read-only Block, Cancel and the default button would both just call runClose(), so one of
  // them is enough.
  cancel->setVisible(!now.readOnly);
  cancel->setEnabled(!now.readOnly);
  auto* confirmButton = scaffold_->defaultButton();
  confirmButton->setLabel(qs(now.readOnly ? Copy::Blocks::close()
                                          : (now.isNew ? Copy::Blocks::saveBlock() : Copy::Blocks::save())));
}

// deleteRefused_ remembers that a deletion was once refused and is not reset, so the answer rests
// on the model's current copy of the Block. When the guard ends, this turns false, the reason
// disappears and Delete can be used again. A Block that is no longer stored gives false as well.
bool BlockEditorSheet::deleteStillRefused() const {
  const std::optional<domain::Block>& original = draft_->original();
  if (!deleteRefused_ || !original) return false;
  const std::optional<domain::Block> stored = model_.block(original->id);
  return stored && model_.isGuarded(*stored);
}

// Matches the new texts against the lines already shown, then lays them out in the new order. With
// lines A and B and new texts B and C, B keeps its widget, C gets a new one and A is deleted.
void BlockEditorSheet::showProblems(const std::vector<std::string>& texts) {
  // Lines are kept by their text: a line whose text stays keeps its widget.
  std::vector<ProblemLine*> old = std::move(problemLines_);
  problemLines_.clear();
  auto* layout = static_cast<QVBoxLayout*>(problems_->layout());
  for (const std::string& text : texts) {
    const QString shown = VOSSA_FILE::qs(text);
    auto kept = std::find_if(old.begin(), old.end(), [&](ProblemLine* line) { return line && line->text() == shown; });
    ProblemLine* line = nullptr;
    if (kept != old.end()) {
      // Emptying the slot marks the widget as taken: a second equal text then gets a widget of its
      // own, and the deletion below passes over it.
      line = std::exchange(*kept, nullptr);
    } else {
      line = new ProblemLine(shown, problems_);
    }
    problemLines_.push_back(line);
  }
  // What is still in `old` matched no text. Deleting the layout items after that removes their
  // places in the layout but not the kept widgets, which are added again below.
  for (ProblemLine* gone : old) delete gone;
  while (QLayoutItem* item = layout->takeAt(0)) delete item;
  for (ProblemLine* line : problemLines_) {
    layout->addWidget(line);
    line->show();
  }
  problems_->setVisible(!problemLines_.empty());
}

// Asks for the conditions at the click, as they may have changed since the last refresh(). When
// save() returns false the sheet stays open, and the draft's state supplies the reason through
// refresh().
void BlockEditorSheet::confirm() {
  if (conditions().readOnly) {
    runClose();
    return;
  }
  if (draft_->save()) runClose();
}

// The sheet may be gone when this returns, so callers must make it their last step and not touch a
// member afterwards.
void BlockEditorSheet::runClose() {
  const std::function<void()> close = close_;  // a copy: `close` may delete the sheet
  if (close) close();
}

// Switching off takes effect in the draft at once; for a stored Block the turn-off itself is asked
// for in save(). Switching on changes nothing here but opens the safety check, whose confirmation
// sets the tick.
void BlockEditorSheet::setUltraHard(bool on) {
  if (!on) {
    draft_->wantsUltraHard.set(false);
    refresh();
    return;
  }
  // Nothing is ticked before the safety check is confirmed, and nothing at all for a window too
  // long for Ultra Hard mode: the switch goes back to off.
  if (!safetyCheck_ && domain::UltraHardPolicy::canRun(draft_->block->schedule)) {
    const auto dismiss = [this] {
      if (safetyCheck_) safetyCheck_->dismiss();
    };
    auto* check = new SafetyCheckSheet(model_, SafetyCheckSheet::Subject::block(*draft_->block),
                                       guarded(alive_, dismiss), guarded(alive_,
                                                                         [this, dismiss] {
                                                                           // Set before the dismissal, so that the refresh() at
                                                                           // its end already reads the new value. Cancelling
                                                                           // calls `dismiss` alone and leaves the draft as it
                                                                           // was.
                                                                           draft_->wantsUltraHard.set(true);
                                                                           dismiss();
                                                                         }),
                                       false);
    // The closing callback runs on behalf of the presentation itself, so it uses deleteLater()
    // instead of deleting it on the spot. Clearing the pointer lets a later tick open a new check.
    safetyCheck_ = new SheetPresentation(check, this, safetyCheckWidth, std::nullopt, guarded(alive_, [this] {
                                           if (safetyCheck_) safetyCheck_->deleteLater();
                                           safetyCheck_ = nullptr;
                                           refresh();
                                         }));
    safetyCheck_->present();
  }
  // Needed even when nothing was set: the draft still says off, and the redraw makes the switch
  // show that again.
  refresh();
}

// Opens the editor for a new list over this sheet, one at a time. Saving there adds the list to
// the draft, and addList() ignores an id the model does not know or the Block already has.
void BlockEditorSheet::makeList() {
  if (listSheet_) return;
  const MainWindowMetrics metrics = design::environmentEntry(this, mainWindowMetrics);
  const double height = listSheetHeight(metrics.size.height);
  auto* editor = new ListEditorSheet(
      model_,
      guarded(alive_,
              [this] {
                if (listSheet_) listSheet_->dismiss();
              }),
      ListEditorSheet::Saved(guarded(alive_,
                                     [this](UUID id) {
                                       draft_->addList(id);
                                       refresh();
                                     })),
      std::make_unique<ListEditorDraft>(model_, std::nullopt, std::nullopt), false);
  editor->setFrame(QSize(static_cast<int>(listSheetWidth), static_cast<int>(std::lround(height))));
  // No refresh() is needed on closing: a saved list has already caused one, and a cancelled one
  // leaves the draft unchanged.
  listSheet_ = new SheetPresentation(editor, this, listSheetWidth, height, guarded(alive_, [this] {
                                       if (listSheet_) listSheet_->deleteLater();
                                       listSheet_ = nullptr;
                                     }));
  // The list sheet sees the main window's size, as this one does.
  design::setEnvironmentEntry(listSheet_.data(), mainWindowMetrics, metrics);
  listSheet_->present();
}

void BlockEditorSheet::askToDelete() {
  // Does nothing while an alert is already up, for a Block that was never stored, or when the
  // model would refuse. The guard is checked both on the Block as opened and, after a refusal, on
  // the one stored now.
  if (confirmingDelete_ || !draft_->original() || conditions().guarded || deleteStillRefused()) return;
  namespace Copy = copy::Copy;
  // Set before present(), since the answer clears it; set afterwards, it would stay on if the
  // answer arrived during the call and block later attempts.
  confirmingDelete_ = true;
  const Alert alert{Copy::Blocks::deleteTitle(draft_->name()), Copy::Blocks::deleteDetail(), Copy::Blocks::delete_(),
                    Copy::Blocks::cancel()};
  alerts_.present(alert, window(), guarded(alive_, [this](AlertAnswer answer) {
                    confirmingDelete_ = false;
                    if (answer != AlertAnswer::confirm) return;
                    if (const std::optional<domain::Block>& original = draft_->original()) {
                      // Refused: the Block became guarded while the alert showed. The sheet stays
                      // and says why, rather than closing as if it had gone.
                      if (!model_.deleteBlock(original->id)) {
                        // Both are needed: the flag lets deleteStillRefused() look at the stored
                        // Block, and the explicit refresh() shows the reason even if no signal
                        // comes from the model.
                        deleteRefused_ = true;
                        refresh();
                        return;
                      }
                    }
                    runClose();
                  }));
}

// A frame fixes the size of the sheet, and no value returns it to the size its content asks for.
// updateGeometry() tells the parent layout to ask for the size again.
void BlockEditorSheet::setFrame(std::optional<QSize> frame) {
  frame_ = frame;
  updateGeometry();
}

QSize BlockEditorSheet::sizeHint() const { return frame_ ? *frame_ : scaffold_->sizeHint(); }

// With a frame the width is ignored, so the height stays fixed however the text inside wraps.
int BlockEditorSheet::heightForWidth(int width) const {
  return frame_ ? frame_->height() : scaffold_->heightForWidth(width);
}

}  // namespace vossa::features
