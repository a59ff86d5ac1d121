#pragma once
// What holds now: `NowCard`, the Today view's card of the Block or focus session holding now, and
// `NowRow`, its compact form in the menu-bar popover; and the pieces they are made of: the lead
// badge (`NowLead`), the unlock line (`UnlockLine`), the thin progress bar (`ProgressLine`) and
// the ring of the focus time left (`FocusGauge`). `NowAction` is the labelled action several
// components offer (the card's link, the fix of notices, the edit and remove buttons of rows).
//
// Every component follows Component.h: made from its `Value`, redrawn with `set(value)`, keeping
// no state of its own and animating nothing (a new progress, remaining time or `isActive` is drawn
// at once). An absent optional part takes no room. Texts are the caller's, shown and read as they
// stand (PlainText.h). None of them reads the native-controls setting: they look the same in both.
//
// Assistive technologies (AccessibleElement.h):
// - `ProgressLine` and `FocusGauge` are hidden, and so is the lead badge (its symbol chip, like
//   every symbol chip, is a mark beside the titles and has no words of its own).
// - `UnlockLine` is one element combining its children: the text, then the time left.
// - `NowCard` keeps its parts as separate elements, in reading order: the combined title and
//   detail, the mode chip, the action's button, the unlock line and the note.
// - `NowRow` is one element that ignores its children, named by its `accessibilityText`.

#include <VossaDesign/NowLead.h>
#include <VossaDesign/Palette.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

class QPainter;

namespace vossa::design {

struct EnvironmentValues;
class LinkButton;
class RoleText;

// A labelled action: a button shows `label` and runs `action` when clicked.
struct NowAction {
  QString label;
  std::function<void()> action;
};

// A bar 3 pt high across the width it is offered: a capsule track in `Palette.ringTrack`, the
// leading part filled with `Palette.ringProgress` up to the clamped fraction, the whole clipped to
// the capsule (so the fill starts rounded, and ends rounded when full).
class ProgressLine : public QWidget {
 public:
  struct Value {
    double progress;  // the fraction done, 0 to 1
    bool operator==(const Value&) const = default;
  };

  static constexpr double thickness = 3;

  explicit ProgressLine(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  // 0 for a fraction of 0 or less (or not a number), else the smaller of it and 1.
  static double clampedFraction(double progress);
  static void paint(QPainter& painter, const QRectF& rect, double progress, const EnvironmentValues& environment);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

// The ring of the focus time left, in a square of `diameter`: a track circle inset 3 pt from the
// frame, stroked 3 pt wide in `Palette.ringTrack` with butt caps; over it the same circle trimmed
// to the clamped fraction in `Palette.ringProgress` with round caps, from 12 o'clock clockwise.
class FocusGauge : public QWidget {
 public:
  struct Value {
    double remaining;  // 0 to 1; clamped as ProgressLine::clampedFraction does
    double diameter;   // points
    bool operator==(const Value&) const = default;
  };

  static constexpr double card = 36;
  static constexpr double popover = 30;
  static constexpr double lineWidth = 3;
  static constexpr double inset = 3;  // from the frame to the circle's line

  explicit FocusGauge(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  // The gauge centred in `square` (its smaller side is the diameter).
  static void paint(QPainter& painter, const QRectF& square, double remaining, const EnvironmentValues& environment);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

// What is open for a few more minutes: `text` on the leading side (wrapping when long), the time
// left on the trailing side in semibold with digits of equal width (so a time with as many digits
// moves nothing), both `callout` in `Palette.textPrimary` on one first baseline, 8 pt apart; 8 pt
// margins above and below, 10 pt beside; on a `Palette.selectionFill` plate of radius 8.
class UnlockLine : public QWidget {
 public:
  struct Value {
    QString text;      // what is open
    QString timeLeft;  // as the caller words it
    bool operator==(const Value&) const = default;
  };

  static constexpr double verticalMargin = 8;
  static constexpr double horizontalMargin = 10;
  static constexpr double gap = 8;
  static constexpr double radius = 8;

  explicit UnlockLine(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
  RoleText* text_;
  RoleText* timeLeft_;
};

namespace now_detail {
class NowParts;
}

// The Today view's card: a first row (the lead badge, 32 pt chip or 36 pt gauge; the title in
// `title2` over the detail in `body`, wrapping, taking the spare width; the mode chip; the
// action as a `body` link), then the unlock line, the progress line and the note (`callout`,
// secondary), 10 pt apart; 16 pt margins above and below, 18 pt beside; filling the width it is
// given, on a `Palette.surface1` card of radius 24 whose edge is lit `active` while `isActive`
// and `resting` otherwise. `isActive` changes nothing else.
class NowCard : public QWidget {
 public:
  struct Value {
    NowLead lead;
    QString title;
    QString detail;
    std::optional<QString> mode;
    std::optional<NowAction> action;
    std::optional<double> progress;
    std::optional<UnlockLine::Value> unlock;
    std::optional<QString> note;
    bool isActive;
  };

  static constexpr double verticalMargin = 16;
  static constexpr double horizontalMargin = 18;
  static constexpr double rowSpacing = 10;
  static constexpr double itemSpacing = 12;
  static constexpr double radius = 24;

  explicit NowCard(Value value, QWidget* parent = nullptr);
  ~NowCard() override;

  void set(Value value);
  const Value& value() const { return value_; }

 private:
  void apply();

  Value value_;
  std::unique_ptr<now_detail::NowParts> parts_;
  LinkButton* action_;
};

// The popover's compact form: a first row (the lead badge, 30 pt chip or gauge; the title in
// `title3` over the detail in `subheadline`; the mode chip), then the progress line, the unlock
// line and what comes next (`subheadline`, secondary), 8 pt apart; no margins or background.
class NowRow : public QWidget {
 public:
  struct Value {
    NowLead lead;
    QString title;
    QString detail;
    std::optional<QString> mode;
    std::optional<double> progress;
    std::optional<UnlockLine::Value> unlock;
    std::optional<QString> next;
    QString accessibilityText;  // the one sentence read for the whole row
  };

  static constexpr double rowSpacing = 8;
  static constexpr double itemSpacing = 10;

  explicit NowRow(Value value, QWidget* parent = nullptr);
  ~NowRow() override;

  void set(Value value);
  const Value& value() const { return value_; }

 private:
  void apply();

  Value value_;
  std::unique_ptr<now_detail::NowParts> parts_;
};

}  // namespace vossa::design
