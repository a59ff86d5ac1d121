#pragma once
// The Today section of the main window: the greeting over the date, the setup problems, and the
// day in one or two columns (what blocks now, today's numbers with Breathe now, today's Blocks,
// screen time and where it went). It also asks before a Block is turned off.
//
// TodayView works out a TodayContent from the model and hands its parts to the Today cards
// (TodayCards.h). It does so again, at most once per turn of the model's executor, when the model
// changes (its settings included), when the router or the window state changes, and when the
// window's size (`mainWindowMetrics`) or the text-size steps of its environment change; the
// widgets it made are updated in place. It keeps no state of its own.
//
// Layout, from the outside in: a ContentScroll holding a ReadingColumn holding a column, 16 pt
// apart, of
// - the header: the greeting in `hero` (the page's heading) over the date in `body`, 2 pt apart;
// - the notices, only while there is a setup problem or a browser blocking cannot watch: one
//   notice banner per HealthIssue in list order, then the UncoveredCard, 10 pt apart;
// - Columns, 24 pt apart, two while the text-size steps are below 2 and the window is at least
//   1280 wide, else one: leading the now card, the numbers and the Breathe now row; trailing the
//   day table (only with rows), the screen-time card and the time-went card (only with apps),
//   each column's parts 14 pt apart.
//
// The numbers are one TodayNumbers row of window-style tiles, or from the largest text size on a
// centred stack of StatTiles read as one sentence. Breathe now opens the breathe window with the
// session of the settings read at the press; beside it, while a breathe hot key is set, the
// caption naming that key in the desktop's key names.
//
// Turning off: while the window state's `turningOff` names a Block, the view asks through its
// AlertPresenter (window-modal, answered by callback) whether to turn it off, titled with the
// Block's name (empty when it is gone). Confirm reads `turningOff` again and saves a copy of that
// Block with `isEnabled` false; a save the model refuses changes nothing and shows why as a
// toast. Either answer clears `turningOff`. The drawn window (native controls off) asks nothing.
//
// UncoveredCard: the sentence about browsers blocking cannot watch, followed by a bold link in the
// accent text colour that opens the Browsers pane of the settings; no link of the card ever goes
// to the system's URL opener.
//
// Sizes are points. Main thread only; the model, the router and the state outlive the view.

#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/Today/HealthIssues.h>
#include <VossaFeatures/Today/TodayContent.h>

#include <DomainModel/DayCounts.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Numbers.h>

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace vossa::appcore {
class AppModel;
class Router;
}  // namespace vossa::appcore

namespace vossa::design {
class BreatheNowButton;
class RoleText;
}  // namespace vossa::design

namespace vossa::features {

class Columns;
class DayTable;
class MainWindowState;
class ScreenTimeCard;
class TimeWentCard;
class TodayNowCard;

// Today's three numbers and the sentence read for them.
struct TodayNumbersValue {
  // "breaths", "minutes", "stayed", in this order; a count of 0 has no value, any other is its
  // digits. Minutes are the seconds breathed over 60, halves rounded away from zero; the label of
  // breaths is the singular one for exactly one breath.
  std::vector<design::TodayNumber> numbers;
  // "Today: nothing yet" while all five counts are 0, else the full sentence with its zero parts.
  QString sentence;

  static TodayNumbersValue of(const domain::DayCounts& counts);
  friend bool operator==(const TodayNumbersValue&, const TodayNumbersValue&) = default;
};

// The turn-off question for the Block `turningOff` names, or none while it names none.
std::optional<Alert> turnOffAlert(const appcore::AppModel& model, const MainWindowState& state);
// Runs the answer: confirm turns off the Block `turningOff` names now, if it still exists (a
// refusal is shown as the model's toast); then `turningOff` is cleared.
void answerTurnOff(appcore::AppModel& model, MainWindowState& state, AlertAnswer answer);

class UncoveredCard final : public QWidget {
 public:
  static constexpr double radius = 16;
  static constexpr double verticalInset = 12;
  static constexpr double sideInset = 14;
  static constexpr double spacing = 10;
  // The link's address; it is never opened, only recognised.
  static constexpr const char* link = "vossa://settings/browsers";

  UncoveredCard(std::string text, appcore::Router& router, QWidget* parent = nullptr);
  void setText(std::string text);
  const std::string& text() const { return text_; }
  QLabel* label() const { return label_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void apply();

  std::string text_;
  appcore::Router& router_;
  QLabel* label_;
};

class TodayView final : public QWidget {
 public:
  static constexpr double wideWindow = 1280;
  static constexpr double spacing = 16;
  static constexpr double headerSpacing = 2;
  static constexpr double noticeSpacing = 10;
  static constexpr double columnSpacing = 24;
  static constexpr double cardSpacing = 14;
  static constexpr double breatheSpacing = 12;
  static constexpr double tileSpacing = 10;

  // What the page shows for a content, its notices, the window's width and the text-size steps.
  struct Layout {
    int columns = 1;        // 2 or 1
    bool tiles = false;     // the numbers as a stack of tiles (largest text size), else one row
    bool notices = false;   // the notices part is there
    bool dayTable = false;  // the day table is there
    bool timeWent = false;  // the time-went card is there
    friend bool operator==(const Layout&, const Layout&) = default;
  };
  static Layout layoutFor(const TodayContent& content, bool notices, double windowWidth, design::BiggerText bigger);

  // `alerts` asks the turn-off question; none: a window-modal message box.
  TodayView(appcore::AppModel& model, appcore::Router& router, MainWindowState& state, AlertPresenter* alerts = nullptr,
            QWidget* parent = nullptr);
  ~TodayView() override;

  const Layout& currentLayout() const { return layout_; }
  const TodayNumbersValue& numbers() const { return numbers_; }
  // How many times the content was worked out, the first included.
  int rebuilds() const { return rebuilds_; }

  design::RoleText* greeting() const { return greeting_; }
  design::RoleText* date() const { return date_; }
  // The notices part, or null while it is absent; the banners and the uncovered card in it.
  QWidget* notices() const;
  UncoveredCard* uncovered() const { return uncovered_; }
  Columns* columns() const { return columns_; }
  TodayNowCard* nowCard() const { return now_; }
  // The numbers row below the largest text size, else null; the tiles of the stack, else none.
  design::TodayNumbers* numbersRow() const { return numbersRow_; }
  const std::vector<design::StatTile*>& numberTiles() const { return tiles_; }
  QWidget* numbersBlock() const { return numbersBox_; }
  design::BreatheNowButton* breatheNow() const { return breathe_; }
  design::RoleText* shortcutCaption() const { return caption_; }
  DayTable* dayTable() const { return day_; }
  ScreenTimeCard* screenTime() const { return screenTime_; }
  TimeWentCard* timeWent() const { return timeWent_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRebuild();
  void rebuild();
  void showNotices(const std::vector<HealthIssue>& issues, const std::optional<std::string>& uncovered);
  void showNumbers(bool tiles);
  void followTurningOff();
  bool native() const;

  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;
  std::unique_ptr<AlertPresenter> ownAlerts_;
  AlertPresenter& alerts_;

  Layout layout_;
  TodayNumbersValue numbers_;
  std::vector<HealthIssue> issues_;
  std::optional<std::string> uncoveredText_;

  QWidget* page_;
  design::RoleText* greeting_;
  design::RoleText* date_;
  QWidget* notices_ = nullptr;
  UncoveredCard* uncovered_ = nullptr;
  Columns* columns_;
  QWidget* leading_;
  QWidget* trailing_;
  TodayNowCard* now_;
  QWidget* numbersBox_;
  design::TodayNumbers* numbersRow_ = nullptr;
  std::vector<design::StatTile*> tiles_;
  design::BreatheNowButton* breathe_;
  design::RoleText* caption_;
  DayTable* day_;
  ScreenTimeCard* screenTime_;
  TimeWentCard* timeWent_;

  bool pending_ = false;
  bool asking_ = false;
  int rebuilds_ = 0;
  std::vector<Connection> connections_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
