#pragma once
// The cards of the Today section, made from the Today content (TodayContent.h):
//
// - TodayNowCard ("today.now"): what blocks now or comes next, as one design::NowCard, with the one
//   action that fits. `nowCardFields` works every field out as a plain value (the action as a label
//   and which effect it has), so the rules hold without widgets; the card only paints that value
//   and runs the effect: "Turn off…" sets the window state's `turningOff` (the Today view then asks
//   first), "End Focus" stops a gentle focus at once, "End early…" and "Emergency?" present the
//   ending sheet for the (Block, focus) pair, "New Block…" selects Blocks and presents the new-Block
//   sheet, "Focus now…" presents the focus sheet and keeps Today. The card follows the model (its
//   moment and its emergency exits) and keeps no state of its own beyond the `now` it was given.
// - DayTable ("today.day"): today's Blocks, a header then one row each (tone dot, name, span, tag),
//   hairlines between rows only; each row is read as one sentence.
// - ScreenTimeCard ("today.screenTime"): today's screen time as a numeral, the content's line,
//   how it is measured and "Learn more", which opens the help page in the browser. Only http and
//   https addresses are opened: when no web address forms, the link does nothing.
// - TimeWentCard ("today.timeWent"): one row per app with its icon (appIcon), name, a share bar
//   and the time.
//
// The three trailing cards share one surface: a leading column 18 pt in from the sides on the
// resting `surface1` card of radius 24; they differ in spacing and top and bottom insets. Each is
// made from its value, redrawn with `set`, and computes its look as a value first (`look`).
// Main thread only. The model, the router and the window state outlive the cards.

#include <VossaFeatures/Today/TodayContent.h>

#include <DomainModel/Strictness.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaDesign/NowLead.h>
#include <VossaDesign/Rows.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace vossa::appcore {
class AppModel;
class Router;
}  // namespace vossa::appcore

namespace vossa::design {
class NowCard;
class RoleText;
class LinkButton;
}  // namespace vossa::design

namespace vossa::features {

class AppIconImage;

// ---- The now card

struct NowCardFields {
  // What the card's action does.
  enum class Effect { turnOff, endFocus, endEarly, emergencyExit, newBlock, focusNow };
  struct Action {
    std::string label;
    Effect effect;
    std::optional<UUID> block;  // turnOff, endEarly, emergencyExit: the Block's identifier, if any
    std::optional<UUID> focus;  // endEarly, emergencyExit: the focus session's, if any
    bool operator==(const Action&) const = default;
  };
  struct Unlock {
    std::string text;      // "<name> open until 14:15"
    std::string timeLeft;  // "11:30 left"
    bool operator==(const Unlock&) const = default;
  };

  design::NowLead lead = design::NowLead::quiet("shield");
  std::string title;
  std::string detail;
  std::optional<std::string> mode;
  std::optional<Action> action;
  std::optional<double> progress;
  std::optional<Unlock> unlock;
  std::optional<std::string> note;
  bool isActive = false;
  bool operator==(const NowCardFields&) const = default;
};

// Every field of the now card for `now`, read at the model's current moment.
NowCardFields nowCardFields(const TodayContent::Now& now, const appcore::AppModel& model);

class TodayNowCard final : public QWidget {
 public:
  TodayNowCard(appcore::AppModel& model, appcore::Router& router, TodayContent::Now now, QWidget* parent = nullptr);
  ~TodayNowCard() override;

  void set(TodayContent::Now now);
  const NowCardFields& fields() const { return fields_; }
  design::NowCard& card() const { return *card_; }

 private:
  void apply();
  void run(const NowCardFields::Action& action);

  appcore::AppModel& model_;
  appcore::Router& router_;
  TodayContent::Now now_;
  NowCardFields fields_;
  design::NowCard* card_;
  Connection modelChanged_;
};

// ---- The shared surface of the trailing cards

class TodayCard : public QWidget {
 public:
  static constexpr double radius = 24;
  static constexpr double sideInset = 18;

 protected:
  TodayCard(double spacing, double top, double bottom, QWidget* parent);
  QVBoxLayout* column() const { return column_; }

 private:
  QVBoxLayout* column_;
};

// ---- Today's Blocks

class DayTable final : public TodayCard {
 public:
  static constexpr double rowHeight = 36;  // at least
  static constexpr double rowSpacing = 10;
  static constexpr double dotSide = 8;
  static constexpr double tagWidth = 64;  // at least

  struct Row {
    design::IdentityTone tone;
    std::string name;
    std::string span;
    std::string tag;
    std::string tagColor;  // the palette colour's name: "accent-text" for now, else "text-secondary"
    std::string sentence;  // what a screen reader reads for the row
    bool operator==(const Row&) const = default;
  };
  struct Look {
    std::string title;
    std::vector<Row> rows;
    int hairlines = 0;  // between rows only
    bool operator==(const Look&) const = default;
  };
  static Look look(const std::vector<TodayContent::DayRow>& rows);

  explicit DayTable(std::vector<TodayContent::DayRow> rows, QWidget* parent = nullptr);
  ~DayTable() override;
  void set(std::vector<TodayContent::DayRow> rows);

  // The rows and hairlines shown, in order.
  std::vector<QWidget*> rows() const;
  std::vector<QWidget*> hairlines() const;

 private:
  struct RowParts;
  void apply();

  std::vector<TodayContent::DayRow> rows_;
  std::vector<std::unique_ptr<RowParts>> parts_;
  std::vector<QWidget*> hairlines_;
};

// ---- Screen time today

class ScreenTimeCard final : public TodayCard {
 public:
  struct Look {
    std::string title;
    std::string value;  // Format::screenTime
    std::string line;
    std::string measured;
    std::string learnMore;
    bool operator==(const Look&) const = default;
  };
  static Look look(const TodayContent& content);
  // The address of the help page "Learn more" opens, as the site's catalogue forms it.
  static std::string helpPage();
  // The address when it names a web page (http or https with a host), else none: "Learn more"
  // opens nothing else.
  static std::optional<std::string> webPage(const std::string& address);

  ScreenTimeCard(appcore::AppModel& model, const TodayContent& content, QWidget* parent = nullptr);
  void set(const TodayContent& content);

  design::LinkButton* learnMoreButton() const { return learnMore_; }

 private:
  appcore::AppModel& model_;
  design::RoleText* title_;
  design::RoleText* value_;
  design::RoleText* line_;
  design::RoleText* measured_;
  design::LinkButton* learnMore_;
};

// ---- Where the time went

class TimeWentCard final : public TodayCard {
 public:
  static constexpr double iconSide = 20;
  static constexpr double nameWidth = 92;
  static constexpr double barHeight = 6;
  static constexpr double timeWidth = 48;  // at least
  static constexpr double rowSpacing = 10;

  struct Row {
    design::AppIcon icon;
    std::string name;
    double share;  // the filled part of the bar, held to 0 ... 1
    std::string time;
  };
  struct Look {
    std::string title;
    std::vector<Row> rows;
  };
  // Asks the model's app catalogue for each row's icon.
  static Look look(const appcore::AppModel& model, const std::vector<TodayContent::AppRow>& rows);

  TimeWentCard(const appcore::AppModel& model, std::vector<TodayContent::AppRow> rows, QWidget* parent = nullptr);
  ~TimeWentCard() override;
  void set(std::vector<TodayContent::AppRow> rows);

  // The rows shown, in order.
  std::vector<QWidget*> rows() const;

 private:
  struct RowParts;
  void apply();

  const appcore::AppModel& model_;
  std::vector<TodayContent::AppRow> rows_;
  std::vector<std::unique_ptr<RowParts>> parts_;
};

}  // namespace vossa::features
