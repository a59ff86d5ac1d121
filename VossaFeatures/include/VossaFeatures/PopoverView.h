#pragma once
// The content of the status item's popup: what runs now, today's numbers, the Breathe now button,
// two or three action rows, and either the one setup problem with its fix or the phone row.
//
// `PopoverView` is the root: it sets the text-size steps of the user's settings (half the offset,
// 0 to 4) and the system accessibility reader around `PopoverScreen`, which caps the steps at 2 in
// English and 1 in any other language (the popup is narrow) and lays out a `PopoverState`.
//
// While the popup is shown, the screen rebuilds its state once a second from the app model at the
// environment's wall clock (a seeded run shows its own time), on the model's executor (virtual
// time in tests); while hidden nothing runs. The widgets are kept across rebuilds and redrawn with
// their new values, so the keyboard focus stays where it was.
//
// Keyboard: `focused` is the screen's own state over the focus order (Breathe now, the rows, then
// the phone row when no fix shows; the fix line is never in it). Down and Up move it without
// wrapping, Return runs the focused item (Breathe now when nothing has focus) and Escape only
// closes; the four keys take no modifiers and are invisible shortcuts. The components draw their
// own focus look. When the popup appears, Breathe now takes the focus if a screen reader runs (the
// answer may come a moment later) or full keyboard access is on; Linux desktops have no such
// setting, so it reads off unless VOSSA_FULL_KEYBOARD_ACCESS says otherwise (1/0, true/false,
// yes/no).
//
// Every action ends with the popup closed (the router's closePopover, skipped when unset). Once an
// action or Escape ran, further keys and clicks do nothing until the popup is shown again, so keys
// pressed while it closes run nothing more.
//
// The model, the router and the screen-reader query must outlive the view. Main thread only.
//
// Names: PopoverScreen.moveFocus(by:in:) is moveFocus(by) (the order is the current state's);
// perform(_:) is perform(item); openFix(_:) is openFix(fix).

#include <VossaFeatures/PopoverState.h>

#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace vossa::appcore {
class AppModel;
class Router;
}  // namespace vossa::appcore

namespace vossa::design {
class BreatheNowButton;
class FixLine;
class NowRow;
class PopoverRow;
class TodayNumbers;
}  // namespace vossa::design

namespace vossa::features {

// Asks whether a screen reader runs and calls `answer` once with the result, on the main thread,
// possibly later; any failure answers false. An empty query means none runs.
using ScreenReaderQuery = std::function<void(std::function<void(bool runs)> answer)>;

class PopoverScreen : public QWidget {
 public:
  static constexpr const char* breatheNowIdentifier = "popover.breatheNow";
  static constexpr const char* phoneIdentifier = "popover.phone";
  static constexpr TimeInterval tickInterval = 1.0;
  static constexpr TimeInterval tickTolerance = 0.1;

  PopoverScreen(appcore::AppModel& model, appcore::Router& router, ScreenReaderQuery screenReader = {},
                QWidget* parent = nullptr);
  ~PopoverScreen() override;

  // The most text-size steps the popup allows in a language: 2 in English ("en"), else 1.
  static int textStepsLimit(std::string_view language);
  // That limit for the shown language, worked out once per run.
  static int textStepsLimit();
  // Full keyboard access: off unless the environment variable turns it on; read once per run.
  static bool fullKeyboardAccess();
  // The items that can take the focus, top to bottom.
  static std::vector<PopoverItem> focusOrder(const PopoverState& state);

  // ---- Actions (each closes the popup)
  void perform(PopoverItem item);
  void breatheNow();
  void openPhone();
  void openFix(const PopoverState::Fix& fix);
  void moveFocus(int by);
  void activateFocused();
  void close();
  void focusOnAppear();

  // Builds the state at the environment's wall clock and lays it out (one tick).
  void rebuild();

  // ---- State, for the popup and tests
  const PopoverState& state() const { return *state_; }
  std::optional<PopoverItem> focused() const { return focused_; }
  bool isTicking() const { return tick_.has_value(); }
  int rebuilds() const { return rebuilds_; }
  design::NowRow* nowRow() const { return now_; }
  design::TodayNumbers* numbers() const { return numbers_; }
  design::BreatheNowButton* breatheNowButton() const { return breathe_; }
  // The row of an item shown now (the phone row only while no fix shows), else null.
  QWidget* widget(PopoverItem item) const;
  design::FixLine* fixLine() const { return fix_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyTextLimit();
  void layOut();
  void placeRows();
  void setFocused(std::optional<PopoverItem> item);
  // True the first time after the popup was shown; false once an action ran.
  bool claimAction();
  void closePopover();

  appcore::AppModel& model_;
  appcore::Router& router_;
  ScreenReaderQuery screenReader_;
  std::optional<PopoverState> state_;
  std::optional<PopoverItem> focused_;
  bool acted_ = false;
  int rebuilds_ = 0;
  std::optional<TimerHandle> tick_;

  design::NowRow* now_ = nullptr;
  design::TodayNumbers* numbers_ = nullptr;
  design::BreatheNowButton* breathe_ = nullptr;
  QWidget* rowsColumn_ = nullptr;
  std::map<PopoverItem, design::PopoverRow*> rows_;
  std::vector<PopoverItem> rowIds_;
  design::FixLine* fix_ = nullptr;
  design::PopoverRow* phone_ = nullptr;
  LifetimeToken alive_;
};

class PopoverView : public QWidget {
 public:
  PopoverView(appcore::AppModel& model, appcore::Router& router, ScreenReaderQuery screenReader = {},
              QWidget* parent = nullptr);

  // The steps the popup shows for a text-size offset in a language: the settings' steps (half the
  // offset, 0 to 4), then the language's limit.
  static int shownSteps(int textSizeOffset, std::string_view language);

  PopoverScreen& screen() const { return *screen_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void applyTextSize();

  appcore::AppModel& model_;
  PopoverScreen* screen_;
  Connection settings_;
};

}  // namespace vossa::features
