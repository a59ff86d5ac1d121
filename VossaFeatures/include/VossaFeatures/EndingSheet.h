#pragma once
// The sheet between the user and ending a running Block or focus before its time, and the day on
// which the month's emergency exits refill.
//
// Two kinds. End early (a source in force as Firm): a 3-minute calm breath, then the question.
// Emergency exit (a source held in Ultra Hard mode): a 1-minute calm breath, then the question with
// the exits this spends. What shows is one of four variants, chosen in this order on every build:
//   1. ended      - the sheet has no source (nothing ran for its identifiers when it was made);
//   2. none left  - an emergency exit with no exit left while still at the breath step, or one the
//                   ledger refused at the End button because none was left;
//   3. confirm    - the step is `confirm`;
//   4. breath     - otherwise.
// The breath variant is drawn on its own: title and detail centred, the SheetBreath, a rule and
// the Keep button (with an "esc" key cap) that Escape presses too. The other three are framed by
// SheetScaffold. On the question, Return is "Keep going" (it closes and ends nothing); ending takes
// the plain End button, which has no key of its own and comes after "Keep going" in the Tab order.
//
// Lifetime of a breath. The source is captured once, when the sheet is made, and kept for the
// sheet's life: a source that stops running meanwhile changes neither the variant nor what End
// hands to the model. Each time the breath variant is shown the sheet sets the player's `onFinish`
// (a completed breath moves to `confirm`) and starts the player if it was never started. Keep (the
// button or Escape) clears `onFinish`, ends a breath still running and closes; hiding the sheet
// (not the window system's own hiding, as when the window is minimised) or destroying it ends a
// breath still running. A preview (`previewElapsed` set) draws the breath frozen and never starts,
// observes or ends the player.
//
// The End button calls AppModel::endEarly or AppModel::useEmergencyExit with the captured source,
// then closes. When the emergency exit is refused and no exit is left, the sheet stays open on the
// none-left variant instead, so the user is told why nothing ended; refused for another reason
// (the source no longer Ultra Hard) it closes. Should the sheet be destroyed during that call, the
// answer is dropped.
//
// The sheet follows the model (AppModel::changed) to read the exits left again, but no more once
// the End button was pressed (unless the exit was refused), so a sheet closing after the last exit
// was spent never shows a count that already counts it.
//
// Main thread only. The model must outlive the sheet; the player may outlive it (a running breath
// holds its player) and then calls nothing on it.

#include <VossaFeatures/MainWindowView.h>

#include <DomainModel/BlockPlan.h>
#include <DomainModel/BreathRecord.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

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

namespace vossa::features {

class BreathPlayerModel;

// The day on which the emergency exits refill: AppModel::emergencyExitsReset written as a day and
// a full month name in the order of the interface's locale ("1 November" in en_GB, "November 1" in
// en_US), no year, in the time zone of the environment's calendar, whatever the process's TZ.
std::string emergencyExitsResetDay(const appcore::AppModel& model);

class EndingSheet : public QWidget {
 public:
  enum class Kind { endEarly, emergencyExit };
  enum class Step { breath, confirm };
  enum class Variant { ended, noneLeft, confirm, breath };

  // The width the sheet asks for; it is as tall as its variant.
  static constexpr int width = 520;
  // The breath variant: spacing of its column, of its title block, and the Keep row's height.
  static constexpr double breathSpacing = 14;
  static constexpr double titleSpacing = 6;
  static constexpr double keepRowHeight = 64;
  static constexpr double keepLabelSpacing = 8;

  // The variant for these inputs, in the order above (without the refused-exit case).
  static Variant variant(bool hasSource, Kind kind, int exitsLeft, Step step);

  // What a variant's texts are made of.
  struct Facts {
    std::string name;                      // the source's name
    int exitsLeft = 0;                     // AppModel::emergencyExitsLeft, before one is spent
    std::optional<std::string> nextStart;  // AppModel::nextStartPhrase of the source
    std::string resetDay;                  // emergencyExitsResetDay
    bool guarded = false;                  // AppModel::guardsItself
    bool admin = false;                    // the system setup's isAdministrator
    friend bool operator==(const Facts&, const Facts&) = default;
  };
  // A variant's texts: the title; the subtitle (the breath variant's detail); the buttons from
  // left to right (the breath variant's one is Keep).
  struct Texts {
    std::string title;
    std::optional<std::string> subtitle;
    std::vector<std::string> buttons;
    friend bool operator==(const Texts&, const Texts&) = default;
  };
  static Texts texts(Variant variant, Kind kind, const Facts& facts);

  // The kind of a router sheet, none for the other sheets.
  static std::optional<Kind> kindOf(const appcore::Router::Sheet& sheet);
  // The sheet for the router's end-early or emergency-exit sheet, as the main window's sheet host
  // makes it: the source running now for its identifiers, a new player (EndEarly.breath with the
  // entry endEarly, or EmergencyExit.breath with emergencyExit), the breath frozen at a `breathAt`
  // preview and the first step `confirm` for a `confirm` one. Null for any other sheet.
  static EndingSheet* make(const appcore::Router::Sheet& sheet, appcore::AppModel& model, std::function<void()> close,
                           const std::optional<SheetPreview>& preview = std::nullopt);

  EndingSheet(appcore::AppModel& model, Kind kind, std::function<void()> close, std::optional<double> previewElapsed,
              Step step, std::optional<domain::ActiveSource> source, std::shared_ptr<BreathPlayerModel> player,
              QWidget* parent = nullptr);
  ~EndingSheet() override;
  EndingSheet(const EndingSheet&) = delete;
  EndingSheet& operator=(const EndingSheet&) = delete;

  Kind kind() const { return kind_; }
  Step step() const { return step_; }
  const std::optional<domain::ActiveSource>& source() const { return source_; }
  const std::shared_ptr<BreathPlayerModel>& player() const { return player_; }
  const std::optional<double>& previewElapsed() const { return previewElapsed_; }
  // What shows now.
  Variant shownVariant() const { return shown_; }
  const Texts& shownTexts() const { return texts_; }
  // The variant's widget: the breath column or a SheetScaffold.
  QWidget* body() const { return body_; }
  // The buttons of the variant shown; null where it has none.
  QAbstractButton* keepButton() const;     // breath
  QAbstractButton* endButton() const;      // confirm
  QAbstractButton* defaultButton() const;  // confirm, ended, none left

  // Keep: ends a breath still running (never reaching the question), then closes.
  void keep();
  // The End button.
  void end();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  Variant currentVariant() const;
  Facts facts(Variant variant) const;
  void rebuild();
  QWidget* makeBreath();
  QWidget* makeScaffold();
  void breathShown();
  void breathFinished(const domain::BreathRecord& record);
  // Ends a breath still running (not in a preview).
  void stopBreath();
  void runClose();

  appcore::AppModel& model_;
  Kind kind_;
  std::function<void()> close_;
  std::optional<double> previewElapsed_;
  Step step_;
  std::optional<domain::ActiveSource> source_;
  std::shared_ptr<BreathPlayerModel> player_;
  // The ledger refused the exit at the End button because none was left.
  bool refused_ = false;
  // The End button was pressed (and the sheet is closing, unless the exit was refused).
  bool ending_ = false;

  Variant shown_ = Variant::ended;
  Texts texts_;
  QWidget* body_ = nullptr;
  QAbstractButton* keep_ = nullptr;
  QAbstractButton* end_ = nullptr;
  QAbstractButton* default_ = nullptr;
  Connection modelChanged_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
