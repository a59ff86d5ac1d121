#pragma once
// The sheet that sets up and starts a focus session: how long (25, 50 or 90 minutes), which lists
// to keep quiet, how firm (gentle, or firm with an optional Ultra Hard mode), and whether to arrive
// with a 1-minute breath first.
//
// What it edits is its own copy of a FocusSetup, given once when the sheet is made (the host
// passes the main window state's focusPrefill when one is set, else AppModel::focusSetup). Later
// changes of the model never replace it.
//
// Two variants, chosen on every change:
//   form     - `arriving` is null: a SheetScaffold titled `Copy.Sheets.focusTitle` whose content,
//              16 pt apart, is the length section (a row of three tiles, 10 pt apart, sharing the
//              width, each at least 56 pt tall, read as one group labelled `Copy.Sheets.length`,
//              then "Ends at"), the lists section (`Copy.Sheets.keepQuiet` over a ListChipsField),
//              the firmness section (`Copy.Sheets.howFirm`, the gentle/firm segmented picker, the
//              mode's explanation and, only in firm mode, the Ultra Hard row with its switch) and
//              the arrival check box. Footer: the `Copy.Sheets.pickAList` reason while canStart is
//              false, a flexible space, Cancel (Escape) and "Start Focus" (Return), disabled while
//              canStart is false.
//   arriving - after Start with the arrival option: a SheetScaffold titled `Copy.Sheets.arriveTitle`
//              with `Copy.Sheets.arriveDetail`, the SheetBreath of the arrival player and one
//              "Start Now" button (Return) that ends the breath early. There is no way back to the
//              form.
//
// "Ends at" follows the model: it is worked out again after every pass of the model (its `now`
// moves with the heartbeat), as are canStart (the lists may change under the sheet) and the Ultra
// Hard detail (the helper's state).
//
// The Ultra Hard switch reads the setup's flag. Switching it on changes nothing yet: it presents
// SafetyCheckSheet for a focus with the current setup over this sheet (SheetPresentation, 520 pt
// wide); its confirm sets `ultraHard`, its cancel or any other dismissal leaves it off. Switching
// it off clears the flag at once. Choosing gentle also clears it (withMode).
//
// Start: nothing while canStart is false (whatever pressed it). With the arrival option it makes
// the player for FocusSetup::arriveBreath with the entry `arrive`, shows the arriving variant and
// starts the breath. Without it, AppModel::startFocus with the setup, then `close`.
// When the arrival breath finishes (by itself or by Start Now) the focus starts with the setup as
// it is then, but only while canStart still holds: lists emptied during the minute start nothing,
// and the sheet closes either way. When the sheet goes away while the breath runs (hidden by its
// presenter, or destroyed, as when the router moves to another sheet), the breath's finish is let
// go and the breath ends early: it is recorded as not completed and no focus starts. The window
// system's own hiding (a minimised window) is no going away.
//
// Main thread only. The model must outlive the sheet; a player still running after the sheet is
// gone calls nothing on it.

#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>

#include <DomainModel/FocusSession.h>
#include <DomainModel/Strictness.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

namespace vossa::appcore {
class AppModel;
}

namespace vossa::design {
class DisabledReason;
class RoleText;
class VossaSwitch;
}  // namespace vossa::design

namespace vossa::features {

class BreathPlayerModel;
class ListChipsField;
class SheetDefaultButton;
class SheetPresentation;
class SheetScaffold;

class FocusSheet : public QWidget {
 public:
  enum class Variant { form, arriving };

  static constexpr int width = 520;
  static constexpr double contentSpacing = 16;   // between the sections
  static constexpr double sectionSpacing = 8;    // inside a section
  static constexpr double tileSpacing = 10;
  static constexpr double tileMinHeight = 56;
  static constexpr double tileRadius = 16;
  // How far the focus ring reaches outside a tile: the row keeps that much room around its tiles.
  static constexpr double ringReach = 5;
  static constexpr double ultraHardSpacing = 8;  // between the Ultra Hard texts and the switch
  static constexpr double ultraHardLineSpacing = 2;
  // The arrival breath's length, counted into the end time when the option is on.
  static constexpr double arrivalSeconds = 60;

  // The end time shown under the tiles: the wall date of the model's now, plus the arrival breath
  // when the setup has it, plus the setup's duration, as a time of day in the environment's locale
  // and the time zone of its calendar ("22:16" in en_GB).
  static std::string endsAt(const domain::FocusSetup& setup, const appcore::AppModel& model);
  // The setup with the mode chosen: gentle also clears Ultra Hard mode.
  static domain::FocusSetup withMode(domain::FocusSetup setup, domain::Mode mode);

  // The sheet for the router's focus sheet, as the main window's sheet host makes it (the state's
  // focusPrefill, else the model's focusSetup); null for any other sheet.
  static FocusSheet* make(const appcore::Router::Sheet& sheet, appcore::AppModel& model, std::function<void()> close,
                          const MainWindowState& state);

  FocusSheet(appcore::AppModel& model, std::function<void()> close, domain::FocusSetup setup,
             QWidget* parent = nullptr);
  ~FocusSheet() override;
  FocusSheet(const FocusSheet&) = delete;
  FocusSheet& operator=(const FocusSheet&) = delete;

  const domain::FocusSetup& setup() const { return setup_; }
  // The arrival player once Start was pressed with the arrival option; null before.
  const std::shared_ptr<BreathPlayerModel>& arriving() const { return arriving_; }
  // Whether the safety check shows over the sheet.
  bool safetyCheck() const { return safetyCheck_; }
  Variant shownVariant() const { return arriving_ ? Variant::arriving : Variant::form; }
  // FocusSetup::canStart with the model's lists.
  bool canStart() const;

  // The variant's scaffold.
  SheetScaffold* scaffold() const { return scaffold_; }
  // The form's parts; null in the arriving variant.
  QWidget* lengthRow() const { return lengthRow_; }
  const std::vector<QAbstractButton*>& tiles() const { return tiles_; }
  design::RoleText* endsAtText() const { return endsAt_; }
  ListChipsField* listsField() const { return lists_; }
  VossaSegmented<domain::Mode>* modePicker() const { return mode_; }
  design::RoleText* modeText() const { return modeText_; }
  QWidget* ultraHardRow() const { return ultraHardRow_; }
  design::VossaSwitch* ultraHardSwitch() const { return switch_; }
  VossaCheckbox* arriveBox() const { return arrive_; }
  design::DisabledReason* reason() const { return reason_; }
  // "Start Focus" in the form, "Start Now" while arriving.
  SheetDefaultButton* startButton() const;
  // The safety check over the sheet while it shows; null otherwise.
  SheetPresentation* safetySheet() const;

  // Start, as the button and Return run it.
  void start();
  // Start Now: ends the arrival breath early.
  void startNow();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void edit(const std::function<void(domain::FocusSetup&)>& change);
  void setUltraHard(bool on);
  void showSafetyCheck();
  void sync();
  QWidget* makeForm();
  QWidget* makeArriving();
  void show(QWidget* body);
  void arrivalFinished();
  // Lets the arrival breath go: its finish no longer reaches the sheet and a running breath ends.
  void stopArrival();
  void runClose();

  appcore::AppModel& model_;
  std::function<void()> close_;
  domain::FocusSetup setup_;
  std::shared_ptr<BreathPlayerModel> arriving_;
  bool safetyCheck_ = false;

  QWidget* body_ = nullptr;
  SheetScaffold* scaffold_ = nullptr;
  QWidget* lengthRow_ = nullptr;
  std::vector<QAbstractButton*> tiles_;
  design::RoleText* endsAt_ = nullptr;
  ListChipsField* lists_ = nullptr;
  VossaSegmented<domain::Mode>* mode_ = nullptr;
  design::RoleText* modeText_ = nullptr;
  QWidget* ultraHardRow_ = nullptr;
  design::RoleText* ultraHardDetail_ = nullptr;
  design::VossaSwitch* switch_ = nullptr;
  VossaCheckbox* arrive_ = nullptr;
  design::DisabledReason* reason_ = nullptr;
  QPointer<SheetPresentation> safetySheet_;
  Connection modelChanged_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
