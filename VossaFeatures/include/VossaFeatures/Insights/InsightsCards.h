#pragma once
// The five small read-only cards under the insights chart, each telling one thing about the
// summary of the chosen range:
//
// - StayedOffCard: how many reach-fors ended with staying off (never more than the reach-fors).
// - DaysBreathedCard: on how many days the user breathed, with one dot per day of the range (dots
//   of 28 points, 12 apart, for a week; of 18, 8 apart, for 30 days) that wrap onto rows 8 apart.
// - MostReachedCard: the (at most four) apps and websites reached for most, with dividers.
// - MoodsCard: how the user felt after a breath, three shares each rounded by itself.
// - AlsoCard: Blocks ended early, emergency exits used and Ultra Hard mode switched off from
//   outside, only the counts above 0; with none it is hidden and takes no room at all.
//
// Every card works out what it shows as a plain value first (`content`), then shows that value on
// the shared card surface: a leading-aligned column with insets of 18 at the sides and 14 at top
// and bottom, the full width offered, on the resting card of `surface1` with corner radius 24. A
// card is made from its value and redrawn with `set(value)`, which updates the children it made
// in place. Texts come from the catalogue already localised, and names are the model's.
//
// Assistive technologies read StayedOffCard and DaysBreathedCard each as one element; the other
// cards keep their title and each row as elements of their own (the dots, the bars and the icons
// are hidden). Main thread only.

#include <DomainModel/AppID.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/Insights.h>
#include <VossaDesign/Rows.h>

#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace vossa::appcore {
class AppModel;
}

namespace vossa::design {
class RoleText;
}

namespace vossa::features {

class FlowLayout;

// The surface the five cards share, holding a column with the card's own spacing.
class InsightsCard : public QWidget {
 public:
  static constexpr double radius = 24;
  static constexpr double sideInset = 18;
  static constexpr double verticalInset = 14;

 protected:
  InsightsCard(double spacing, QWidget* parent);
  QVBoxLayout* column() const { return column_; }

 private:
  QVBoxLayout* column_;
};

class StayedOffCard final : public InsightsCard {
 public:
  struct Value {
    domain::InsightsSummary summary;
    domain::InsightsRange range;
  };
  struct Content {
    std::string line;         // "You stayed off 3 of 3 times.", or that nothing was reached for
    std::string explanation;  // what the count is, for the range
    bool operator==(const Content&) const = default;
  };
  static Content content(const Value& value);

  explicit StayedOffCard(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }

 private:
  void apply();

  Value value_;
  design::RoleText* line_;
  design::RoleText* explanation_;
};

class DaysBreathedCard final : public InsightsCard {
 public:
  struct Value {
    domain::InsightsSummary summary;
    domain::InsightsRange range;
  };
  struct Content {
    std::string title;
    std::string count;         // "2 of 7 days"
    std::vector<bool> filled;  // one per day of the summary: whether the user breathed that day
    double dotSize;            // 28 for a week, 18 for 30 days
    double dotSpacing;         // between the dots of a row: 12 for a week, 8 for 30 days
    bool operator==(const Content&) const = default;
  };
  static constexpr double rowSpacing = 8;
  static Content content(const Value& value);

  explicit DaysBreathedCard(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }

  // The dots shown, in day order.
  std::vector<QWidget*> dots() const;

 private:
  void apply();

  Value value_;
  QWidget* header_;
  design::RoleText* title_;
  design::RoleText* count_;
  QWidget* dotsBox_ = nullptr;  // made again only when the dots' size or spacing changes
  FlowLayout* flow_ = nullptr;
  std::vector<QWidget*> dots_;
};

class MostReachedCard final : public InsightsCard {
 public:
  static constexpr std::size_t maximumRows = 4;
  static constexpr double iconSide = 22;
  static constexpr double rowHeight = 38;  // at least
  static constexpr double rowSpacing = 10;

  struct Value {
    domain::InsightsSummary summary;
  };
  struct Row {
    std::optional<design::AppIcon> icon;  // an app's; none for a website, which shows the globe
    std::string name;                     // AppModel::name of the target
    std::string count;                    // "once", "4 times"
  };
  struct Content {
    std::string title;
    std::vector<Row> rows;  // the summary's first four targets, most reached-for first
  };
  // Asks the model's app catalogue for every app's icon.
  static Content content(const appcore::AppModel& model, const Value& value);

  // The model is only read; it must outlive the card.
  MostReachedCard(const appcore::AppModel& model, Value value, QWidget* parent = nullptr);
  ~MostReachedCard() override;
  void set(Value value);
  const Value& value() const { return value_; }

  // The rows and dividers shown, in order.
  std::vector<QWidget*> rows() const;
  std::vector<QWidget*> dividers() const;

 private:
  struct RowParts;
  void apply();

  const appcore::AppModel* model_;
  Value value_;
  std::vector<std::unique_ptr<RowParts>> rows_;
  std::vector<QWidget*> dividers_;
};

class MoodsCard final : public InsightsCard {
 public:
  static constexpr double labelWidth = 76;
  static constexpr double barHeight = 6;
  static constexpr double percentWidth = 40;  // at least
  static constexpr double rowSpacing = 10;

  struct Value {
    domain::InsightsSummary summary;
  };
  struct Row {
    domain::Mood mood;
    std::string label;
    double share;         // 0 ... 1; a share out of that range, or no number, is held to it
    std::string percent;  // "38%"
    bool operator==(const Row&) const = default;
  };
  struct Content {
    std::string title;
    std::vector<Row> rows;  // calmer, same, restless
    std::string note;       // "From 3 check-ins with a mood."
    bool operator==(const Content&) const = default;
  };
  static Content content(const Value& value);

  explicit MoodsCard(Value value, QWidget* parent = nullptr);
  ~MoodsCard() override;
  void set(Value value);
  const Value& value() const { return value_; }

 private:
  struct RowParts;
  void apply();

  Value value_;
  std::vector<std::unique_ptr<RowParts>> rows_;
  design::RoleText* note_;
};

class AlsoCard final : public InsightsCard {
 public:
  struct Value {
    domain::InsightsSummary summary;
  };
  struct Row {
    std::string text;
    std::string count;
    bool operator==(const Row&) const = default;
  };
  struct Content {
    std::string title;
    std::vector<Row> rows;  // only the counts above 0, in order; none: the card shows nothing
    std::string note;
    bool operator==(const Content&) const = default;
  };
  static Content content(const Value& value);

  explicit AlsoCard(Value value, QWidget* parent = nullptr);
  ~AlsoCard() override;
  void set(Value value);
  const Value& value() const { return value_; }

  // 0 x 0 while there is no row.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

  // The rows shown, in order.
  std::vector<QWidget*> rows() const;

 private:
  struct RowParts;
  void apply();
  bool isEmpty() const;

  Value value_;
  std::vector<std::unique_ptr<RowParts>> rows_;
};

}  // namespace vossa::features
