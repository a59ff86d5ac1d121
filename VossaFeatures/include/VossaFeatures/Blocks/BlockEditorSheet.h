#pragma once
// The Block sheet, and the form inside it.
//
// BlockEditorSheet is the main window's sheet for a new Block or a stored one. It edits the working
// Block of the BlockEditorDraft it owns and stores nothing itself: the draft's save() and the app
// model's deleteBlock do. Three conditions steer it, worked out afresh on every redraw from the
// draft and the model (nothing is cached): new (the draft has no stored Block), guarded (the stored
// Block is guarded now: edits may only make it stricter) and read-only (the stored Block's Ultra
// Hard commitment holds: nothing of it may change; always guarded too).
//
// It is a SheetScaffold titled "New Block" or "Edit <stored name>", scrolling, over a column 20 pt
// apart, every part at the leading edge:
// - the read-only line (a DisabledReason), only while read-only;
// - the form (BlockEditorForm), disabled while read-only;
// - What to block, 8 pt apart, disabled while read-only: its title, the list chips (bound to the
//   working Block's lists, locked while guarded, whose new-list action opens the list sheet), the
//   summary of what the Block covers (`callout`, secondary, wrapping), the guarded line while
//   guarded, and one ProblemLine per problem text, kept by its text, once the draft shows problems:
//   nothing to block, too many websites, the Block limit (the name and days problems stand by their
//   fields in the form), then the weakens text when the edit would loosen a guarded Block;
// - How firm, 8 pt apart, disabled while read-only: its title, the ModeCards (Gentle unavailable
//   while guarded, or while the stored Block is Ultra Hard now), and the Ultra Hard note, the first
//   that applies of: the window is too long for Ultra Hard mode; the app model refused the turn-off
//   while the Block runs; a pending turn-off shows while the switch is off; unticking will turn it
//   off a day after the save;
// - the refusal line for the app model's last refusal (weakens or read-only);
// - the deletion's refusal, after a confirmed deletion the app model refused because the Block had
//   become guarded meanwhile, while the Block as the model stores it stays guarded (Delete waits
//   as long).
// The texts name the working Block as edited, until the time the stored Block stops blocking now.
// Footer: "Delete Block…" for a stored Block (plain, secondary, disabled while guarded), a flexible
// space, then Cancel (Escape; runs `close`) and "Save Block" or "Save" (Return; closes only after a
// save that returned true), or, while read-only, "Close" alone (Return; runs `close`).
//
// Switching Ultra Hard mode on asks first: when the working Block's window allows Ultra Hard mode
// the safety check shows over the sheet (SheetPresentation, 520 pt, no dismissal of its own); its
// confirm ticks the draft's choice and closes the check, its Cancel closes it and leaves the switch
// off. Switching it off unticks the choice at once. The new-list action shows the list sheet over
// this one with a fresh new-list draft, 560 pt wide and min(max(H - 50, 320), 720) tall for a main
// window H tall (the environment's `mainWindowMetrics`, which it passes on); a list saved there
// joins the working Block's lists, last. Delete asks through the AlertPresenter ("Delete <name>?");
// its confirm deletes the stored Block and closes the sheet only when the deletion happened.
//
// The keyboard and the object names are left to the parts: the sheet moves no focus and names
// nothing. Names are shown as plain text. Main thread only; the model must outlive the sheet.
//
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

#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/Blocks/BlockEditorDraft.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SheetPresentation.h>

#include <DomainModel/Block.h>
#include <DomainModel/Look.h>
#include <DomainModel/TimeOfDay.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <Foundation/Signal.h>

#include <Foundation/MainExecutor.h>

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QGridLayout;
class QLayout;
class QVBoxLayout;

namespace vossa::design {
class DisabledReason;
class ModeCards;
class NoticeBanner;
class RoleText;
}  // namespace vossa::design

namespace vossa::features {

class ColourSwatches;
class DayToggles;
class ListChipsField;
class ProblemLine;
class SheetScaffold;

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

// What the sheet writes, worked out without widgets from the draft and its model.
namespace BlockEditorSheetText {
// "New Block", or "Edit " and the stored Block's name.
std::string title(const BlockEditorDraft& draft);
// What the working Block covers: its apps, its websites and whether a ready-made list is among them.
std::string summary(const BlockEditorDraft& draft);
// The problem lines under What to block, in order; empty until the draft shows problems.
std::vector<std::string> problems(const BlockEditorDraft& draft);
// Why Gentle cannot be picked; none when it can.
std::optional<std::string> gentleUnavailable(const BlockEditorDraft& draft, bool guarded);
// The line under the mode cards; none when nothing applies.
std::optional<std::string> ultraHardNote(const BlockEditorDraft& draft);
// The app model's last refusal as the sheet shows it (weakens and read-only only).
std::optional<std::string> refusal(const BlockEditorDraft& draft);
}  // namespace BlockEditorSheetText

class BlockEditorSheet final : public QWidget {
 public:
  static constexpr double spacing = 20;
  static constexpr double sectionSpacing = 8;
  static constexpr double safetyCheckWidth = 520;
  static constexpr double listSheetWidth = 560;

  // What steers the sheet, read from the draft and its model now.
  struct Conditions {
    bool isNew = false;
    bool guarded = false;
    bool readOnly = false;
    friend bool operator==(const Conditions&, const Conditions&) = default;
  };
  static Conditions conditions(const BlockEditorDraft& draft);
  // The list sheet's height for a main window `mainWindowHeight` tall.
  static double listSheetHeight(double mainWindowHeight);

  // Without a presenter of its own the sheet asks through a MessageBoxAlertPresenter.
  BlockEditorSheet(appcore::AppModel& model, std::function<void()> close, std::unique_ptr<BlockEditorDraft> draft,
                   bool focusesName, AlertPresenter* alerts = nullptr, QWidget* parent = nullptr);
  ~BlockEditorSheet() override;
  BlockEditorSheet(const BlockEditorSheet&) = delete;
  BlockEditorSheet& operator=(const BlockEditorSheet&) = delete;

  BlockEditorDraft& draft() const { return *draft_; }
  bool focusesName() const { return focusesName_; }
  Conditions conditions() const { return conditions(*draft_); }
  // The safety check, the list sheet and the delete alert show now.
  bool safetyCheck() const { return safetyCheck_ != nullptr; }
  bool makingList() const { return listSheet_ != nullptr; }
  bool confirmingDelete() const { return confirmingDelete_; }

  // The Ultra Hard switch's writer.
  void setUltraHard(bool on);
  // The list chips' new-list action.
  void makeList();
  // The Delete button's action.
  void askToDelete();

  SheetScaffold* scaffold() const { return scaffold_; }
  design::DisabledReason* readOnlyLine() const { return readOnlyLine_; }
  BlockEditorForm* form() const { return form_; }
  QWidget* whatToBlock() const { return whatToBlock_; }
  ListChipsField* listChips() const { return chips_; }
  design::RoleText* summaryText() const { return summary_; }
  design::DisabledReason* guardedLine() const { return guardedLine_; }
  // The problem lines shown now, in order.
  const std::vector<ProblemLine*>& problemLines() const { return problemLines_; }
  QWidget* howFirm() const { return howFirm_; }
  design::ModeCards* modeCards() const { return modeCards_; }
  design::DisabledReason* ultraHardNote() const { return ultraHardNote_; }
  design::DisabledReason* refusalLine() const { return refusalLine_; }
  design::DisabledReason* deleteRefusalLine() const { return deleteRefusal_; }
  // Null for a new Block.
  QAbstractButton* deleteButton() const { return delete_; }
  // Hidden while read-only.
  QAbstractButton* cancelButton() const;
  QAbstractButton* defaultButton() const;
  SheetPresentation* safetyCheckSheet() const { return safetyCheck_; }
  SheetPresentation* listSheet() const { return listSheet_; }

  // A size the presenter frames the sheet at; none: the scaffold's own.
  void setFrame(std::optional<QSize> frame);
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return !frame_; }
  int heightForWidth(int width) const override;

 private:
  void refresh();
  // A deletion was refused and the Block the model stores is still guarded.
  bool deleteStillRefused() const;
  void showProblems(const std::vector<std::string>& texts);
  void confirm();
  void runClose();

  appcore::AppModel& model_;
  std::function<void()> close_;
  std::unique_ptr<BlockEditorDraft> draft_;
  bool focusesName_;
  std::unique_ptr<AlertPresenter> ownAlerts_;
  AlertPresenter& alerts_;
  std::optional<QSize> frame_;
  bool confirmingDelete_ = false;
  bool deleteRefused_ = false;
  std::optional<std::vector<UUID>> chipsShown_;
  std::optional<bool> chipsLocked_;

  SheetScaffold* scaffold_ = nullptr;
  design::DisabledReason* readOnlyLine_ = nullptr;
  BlockEditorForm* form_ = nullptr;
  QWidget* whatToBlock_ = nullptr;
  ListChipsField* chips_ = nullptr;
  design::RoleText* summary_ = nullptr;
  design::DisabledReason* guardedLine_ = nullptr;
  QWidget* problems_ = nullptr;
  std::vector<ProblemLine*> problemLines_;
  QWidget* howFirm_ = nullptr;
  design::ModeCards* modeCards_ = nullptr;
  design::DisabledReason* ultraHardNote_ = nullptr;
  design::DisabledReason* refusalLine_ = nullptr;
  design::DisabledReason* deleteRefusal_ = nullptr;
  QAbstractButton* delete_ = nullptr;
  QPointer<SheetPresentation> safetyCheck_;
  QPointer<SheetPresentation> listSheet_;
  std::vector<Connection> connections_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
