#pragma once
// The Block sheet's form: the four rows in which the person gives a Block its name, its colour and
// symbol, its days and its hours, and under them a notice when its schedule overlaps another
// Block's.
//
// BlockEditorForm edits the working Block of a BlockEditorDraft through bindings and stores
// nothing itself (the sheet saves). It is a leading-aligned column, 14 pt apart, of a grid and the
// overlap notice, kept 5 pt from the form's top and trailing edges so the name field's focus ring
// is drawn whole. The grid (12 pt between its columns, 14 pt between its rows) has a FormLabel in
// its first column and each row's controls in the second:
// - Name: a text field bound to the draft's name (whose writer keeps 24 characters), drawn focused
//   while `focusesName`, Return doing nothing; under it, 4 pt apart, "Give it a name." once the
//   draft shows problems and the trimmed name is empty.
// - Colour: the swatches, then at the trailing edge the symbol pop-up over the Block symbols,
//   titled by their names and showing the chosen symbol's image.
// - Days: the day toggles; under them "Pick at least one day." once the draft shows problems and
//   no day is on.
// - Time: unless the Block runs all day, the From and Until fields, "to" between them and the
//   window's length after them; then the All day checkbox (alone, at the leading edge, while it is
//   ticked). A field reads the draft's time of day placed on today in the environment's calendar
//   and writes back only the hour and minute it shows in that calendar.
// It redraws on every change of the draft and of the model's Blocks and clock; today and the
// calendar are read at each redraw. Names (the edited Block's and the other Block's in the notice)
// are shown as they stand. No part carries an object name.
//
// The draft and its model must outlive the form. Main thread only.

#include <VossaFeatures/Blocks/BlockEditorDraft.h>
#include <VossaFeatures/NativeControls.h>

#include <DomainModel/Block.h>
#include <DomainModel/Look.h>
#include <DomainModel/TimeOfDay.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <Foundation/Signal.h>

#include <QSize>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QLayout;

namespace vossa::design {
class NoticeBanner;
class RoleText;
}  // namespace vossa::design

namespace vossa::features {

class ColourSwatches;
class DayToggles;
class ProblemLine;

// What the form writes, worked out without widgets.
namespace BlockEditorFormText {
// The length of a window from `start` to `end`: "8 hours", "2 h 30 min", "40 minutes". A window
// whose end is not after its start runs into the next day (equal times are a whole day).
std::string windowLength(domain::TimeOfDay start, domain::TimeOfDay end);
// The clock time of `time` placed on the day that holds `today`, as the locale writes it in the
// calendar's zone.
std::string clockTime(domain::TimeOfDay time, Date today, const Calendar& calendar, const Locale& locale);
// The overlap notice's sentence for the working Block among the model's Blocks: the first enabled
// Block in their order, other than the working one, whose schedule overlaps the working Block's,
// named with where they first overlap and the days both run on ("on Tue", "every day", none when
// they share no day). None when no such Block exists.
std::optional<std::string> overlap(const domain::Block& working, const std::vector<domain::Block>& blocks, Date today,
                                   const Calendar& calendar, const Locale& locale);
}  // namespace BlockEditorFormText

class BlockEditorForm final : public QWidget {
 public:
  static constexpr double spacing = 14;
  static constexpr double columnSpacing = 12;
  static constexpr double rowSpacing = 14;
  // Between a field and its problem line.
  static constexpr double problemSpacing = 4;
  // Between the controls of one row, and the least room a row's spacer keeps.
  static constexpr double controlSpacing = 8;
  static constexpr const char* overlapSymbol = "square.on.square";

  BlockEditorForm(BlockEditorDraft& draft, bool focusesName, QWidget* parent = nullptr);
  ~BlockEditorForm() override;
  BlockEditorForm(const BlockEditorForm&) = delete;
  BlockEditorForm& operator=(const BlockEditorForm&) = delete;

  bool focusesName() const { return focusesName_; }
  void setFocusesName(bool focusesName);

  // The parts, for the sheet and its checks. The problem lines, the time row's fields and texts
  // and the notice are always there, hidden while they do not apply.
  VossaTextField* nameField() const { return name_; }
  ProblemLine* nameProblem() const { return nameProblem_; }
  ColourSwatches* swatches() const { return swatches_; }
  VossaPopUp<domain::IdentitySymbol>* symbolPopUp() const { return symbol_; }
  DayToggles* dayToggles() const { return days_; }
  ProblemLine* daysProblem() const { return daysProblem_; }
  VossaTimeField* startField() const { return start_; }
  design::RoleText* toText() const { return to_; }
  VossaTimeField* endField() const { return end_; }
  design::RoleText* lengthText() const { return length_; }
  VossaCheckbox* allDayBox() const { return allDay_; }
  design::NoticeBanner* overlapNotice() const { return notice_; }

  // Shows what the draft and the model say now.
  void refresh();

  // As narrow as its rows allow, and as tall as it is at that width: its wrapping texts (the
  // notice, the problem lines) are laid out at the form's width, never at their own narrowest.
  QSize minimumSizeHint() const override;

 private:
  // A time field's binding: the draft's start or end placed on `today`, written back as the hour
  // and minute it shows in `calendar`.
  Binding<Date> timeBinding(bool isStart, Date today, const Calendar& calendar);

  BlockEditorDraft& draft_;
  bool focusesName_;

  QGridLayout* grid_ = nullptr;
  QLayout* timeRow_ = nullptr;
  VossaTextField* name_ = nullptr;
  ProblemLine* nameProblem_ = nullptr;
  ColourSwatches* swatches_ = nullptr;
  VossaPopUp<domain::IdentitySymbol>* symbol_ = nullptr;
  DayToggles* days_ = nullptr;
  ProblemLine* daysProblem_ = nullptr;
  VossaTimeField* start_ = nullptr;
  design::RoleText* to_ = nullptr;
  VossaTimeField* end_ = nullptr;
  design::RoleText* length_ = nullptr;
  QWidget* timeSpacer_ = nullptr;
  VossaCheckbox* allDay_ = nullptr;
  design::NoticeBanner* notice_ = nullptr;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
