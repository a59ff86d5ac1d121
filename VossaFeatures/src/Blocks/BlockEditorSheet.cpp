#include <VossaFeatures/Blocks/BlockEditorSheet.h>

#include "EditorControls/EditorRows.h"

#include <VossaFeatures/EditorControls/ColourSwatches.h>
#include <VossaFeatures/EditorControls/DayToggles.h>
#include <VossaFeatures/EditorControls/FormText.h>
#include <VossaFeatures/Phrasing.h>

#include <DomainModel/RawValue.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/Weekday.h>
#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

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
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(common, common.end()));
  using Description = domain::DaySetDescription;
  const Description description(common);
  if (description.is<Description::None>()) return std::nullopt;
  if (description.is<Description::EveryDay>()) return Copy::Blocks::everyDayLower();
  if (description.is<Description::Weekdays>()) return Copy::Blocks::onWeekdays();
  if (description.is<Description::Weekends>()) return Copy::Blocks::onWeekends();
  return Copy::Blocks::onDays(Phrasing::days(common, locale));
}

bool has(const std::vector<BlockProblem>& problems, const BlockProblem& problem) {
  return std::find(problems.begin(), problems.end(), problem) != problems.end();
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- The texts --------------------------------------------------------------------------------

namespace BlockEditorFormText {

std::string windowLength(domain::TimeOfDay start, domain::TimeOfDay end) {
  const domain::Schedule schedule{{}, domain::Schedule::Window::range(start, end)};
  return copy::Copy::Blocks::hours(static_cast<std::int64_t>(schedule.nominalMinutes()));
}

std::string clockTime(domain::TimeOfDay time, Date today, const Calendar& calendar, const Locale& locale) {
  return copy::Format::time(time.on(today, calendar).value_or(today), locale, calendar.timeZone());
}

std::optional<std::string> overlap(const domain::Block& working, const std::vector<domain::Block>& blocks, Date today,
                                   const Calendar& calendar, const Locale& locale) {
  for (const domain::Block& other : blocks) {
    if (other.id == working.id || !other.isEnabled) continue;
    const std::optional<domain::ScheduleOverlap> found = working.schedule.overlap(other.schedule);
    if (!found) continue;
    const std::optional<std::string> days =
        VOSSA_FILE::commonDaysText(working.schedule.days, other.schedule.days, locale);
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
  name_ = new VossaTextField(
      TextFieldValue{qs(Copy::Blocks::name()), qs(Copy::Blocks::namePlaceholder()),
                     Binding<QString>([this] { return qs(draft_.name()); },
                                      [this](const QString& text) { draft_.setName(text.toStdString()); }),
                     focusesName_, [] {}},
      this);
  nameProblem_ = new ProblemLine(qs(Copy::Blocks::problemName()), this);
  nameStack->addWidget(name_);
  nameStack->addWidget(nameProblem_);

  // Colour and symbol.
  auto* colourStack = new QHBoxLayout;
  addRow(1, Copy::Blocks::colour(), colourStack, controlSpacing);
  swatches_ = new ColourSwatches(
      ColourSwatches::Value{Binding<domain::IdentityColor>(
          [this] { return draft_.block->look.color; },
          [this](const domain::IdentityColor& colour) { draft_.block.modify([&](Block& b) { b.look.color = colour; }); })},
      this);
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
  daysStack->addWidget(days_, 0, Qt::AlignLeading);
  daysStack->addWidget(daysProblem_);

  // Time.
  auto* timeStack = new QHBoxLayout;
  timeRow_ = timeStack;
  addRow(3, Copy::Blocks::time(), timeStack, controlSpacing);
  const Date today = model.now->wall;
  const Calendar calendar = model.env().calendar();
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
  allDay_ = new VossaCheckbox(
      CheckboxValue{Binding<bool>([this] { return draft_.isAllDay(); }, [this](const bool& on) { draft_.setIsAllDay(on); }),
                    qs(Copy::Blocks::allDayToggle())},
      this);
  for (QWidget* part : {static_cast<QWidget*>(start_), static_cast<QWidget*>(to_), static_cast<QWidget*>(end_),
                        static_cast<QWidget*>(length_), timeSpacer_, static_cast<QWidget*>(allDay_)})
    timeStack->addWidget(part);

  // The overlap notice.
  notice_ = new design::NoticeBanner(
      design::NoticeBanner::Value{overlapSymbol, QString(), std::nullopt, design::NoticeStyle::window}, this);
  column->addWidget(notice_);

  const auto redraw = [this](const auto&) { refresh(); };
  connections_.push_back(draft_.changed.connect([this] { refresh(); }));
  connections_.push_back(model.blocks.changed().connect(redraw));
  connections_.push_back(model.now.changed().connect(redraw));
  refresh();
}

BlockEditorForm::~BlockEditorForm() = default;

void BlockEditorForm::setFocusesName(bool focusesName) {
  if (focusesName == focusesName_) return;
  focusesName_ = focusesName;
  refresh();
}

QSize BlockEditorForm::minimumSizeHint() const {
  const int width = QWidget::minimumSizeHint().width();
  return {width, heightForWidth(width)};
}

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

void BlockEditorForm::refresh() {
  using namespace VOSSA_FILE;
  appcore::AppModel& model = draft_.model();
  const Block& working = *draft_.block;
  // Today and the calendar as they are now, for the texts and the time fields' bindings.
  const Date today = model.now->wall;
  const Calendar calendar = model.env().calendar();
  const Locale locale = model.env().locale();

  TextFieldValue name = name_->value();
  name.showsFocus = focusesName_;
  name_->set(std::move(name));

  std::vector<BlockProblem> problems;
  if (*draft_.showsProblems)
    problems = draft_.finalBlock().problems(model.listsByID(), model.blocks->size(), draft_.isNew());
  nameProblem_->setVisible(has(problems, BlockProblem::emptyName()));
  daysProblem_->setVisible(has(problems, BlockProblem::schedule(domain::ScheduleProblem::noDays)));

  swatches_->set(swatches_->value());
  PopUpValue<domain::IdentitySymbol> symbol = symbol_->value();
  symbol.symbol = std::string(domain::rawValue(working.look.symbol));
  symbol_->set(std::move(symbol));
  days_->set(days_->value());

  const bool allDay = draft_.isAllDay();
  for (QWidget* part : {static_cast<QWidget*>(start_), static_cast<QWidget*>(to_), static_cast<QWidget*>(end_),
                        static_cast<QWidget*>(length_), timeSpacer_})
    part->setVisible(!allDay);
  // All day, the checkbox sits alone at the leading edge; else the spacer pushes it to the end.
  grid_->setAlignment(timeRow_, allDay ? Qt::AlignLeading | Qt::AlignVCenter : Qt::Alignment());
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
  if (overlap) {
    design::NoticeBanner::Value notice = notice_->value();
    notice.text = qs(*overlap);
    notice_->set(std::move(notice));
  }
  notice_->setVisible(overlap.has_value());
}

}  // namespace vossa::features
