#pragma once
// Four small views that tell the user about a problem or a result:
//
// - `NoticeBanner`: a symbol, a sentence and an optional fix button on a notice plate, in one of
//   two placements (`NoticeStyle`): `window`, on the first text baseline, and the more compact
//   `settings`, centred vertically, with a smaller type role, margins and radius.
// - `FixLine`: a one-line problem with a 7 pt dot and a small fix button.
// - `SidebarFooter`: a fix line no wider than 220 pt, centred in the width it is given (as wide
//   as that width when less is offered).
// - `Toast`: a capsule card with a check mark and one sentence telling the result of an action.
//   Its presenter times it and moves it in and out; the toast itself animates nothing.
//
// A fix is a `NowAction` (NowCard.h): its button shows the label and runs the closure once per
// click; the notice does not hide or change. The fix buttons are the platform's bordered push
// buttons (QPushButton, drawn by the application's style) at two control sizes, `regular` in
// banners and `small` in fix lines, in both renderings of the native-controls setting.
//
// The components follow Component.h: made from their `Value`, redrawn with `set(value)`, no
// state of their own. A long sentence wraps onto further lines in every view; none cuts it off or
// grows wider than it is offered. Texts are the caller's, shown and read as they stand.
//
// Assistive technologies (AccessibleElement.h): the symbols, the dot and the check mark are
// hidden; a banner is a container with the static-text trait whose sentence and button stay
// separate elements; a fix line keeps its sentence and button separate too; a toast is one static
// text element combining its children, so it reads as its sentence.

#include <VossaDesign/NowCard.h>
#include <VossaDesign/Typography.h>

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string>

namespace vossa::design {

class RoleText;

enum class NoticeStyle { window, settings };

namespace NoticeStyles {
inline constexpr std::array<NoticeStyle, 2> allCases{NoticeStyle::window, NoticeStyle::settings};

// What a placement sets (points).
struct Placement {
  bool firstBaseline;  // the row aligned on the first text baseline (else centred vertically)
  MacTypeRole role;    // of the banner and its sentence
  double verticalMargin;
  double horizontalMargin;
  double radius;

  friend bool operator==(const Placement&, const Placement&) = default;
};
// window: first baseline, body, 12 / 14, radius 16; settings: centred, callout, 10 / 12, radius 14.
Placement placement(NoticeStyle style);
}  // namespace NoticeStyles

// The platform's bordered push button at a control size: the label as it stands (an "&" is a
// character, never a mnemonic) in a type role and weight, a height of at least 24 pt (regular),
// 20 pt (small) or 32 pt (large) that grows with the text size, and 12, 9 or 16 pt beside the
// label. Its colours follow the design environment's appearance.
class BorderedButton : public QPushButton {
 public:
  enum class ControlSize { regular, small, large };

  BorderedButton(ControlSize size, MacTypeRole role, FontWeight weight, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  const QString& label() const { return label_; }
  ControlSize controlSize() const { return size_; }
  // From the top of the button to its label's baseline.
  double labelBaseline() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;

 private:
  void applyLook();

  ControlSize size_;
  MacTypeRole role_;
  FontWeight weight_;
  QString label_;
};

namespace notice_detail {

// How a notice lays out its one row, in points.
struct RowLayout {
  double mark;         // the side of the leading mark's square (symbol, dot or check mark)
  double gap;          // between mark, sentence and button
  double vertical;     // margins above and below
  double horizontal;   // margins beside
  bool firstBaseline;  // aligned on the sentence's first baseline, else centred vertically
  bool textFills;      // the sentence takes every spare point (else it keeps its own width)
};

// What banners, fix lines and the toast share: one row of a leading mark (which the view draws),
// the sentence and an optional fix button, laid out in the width the view is given, its height
// following that width. The view makes `text_` (and `button_`, if it has one) as its children.
class NoticeRowView : public QWidget {
 public:
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  explicit NoticeRowView(QWidget* parent);

  virtual RowLayout rowLayout() const = 0;
  // Where the mark is drawn now.
  QRectF markRect() const;
  // Lays the row out again after its parts changed.
  void relayout();

  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

  RoleText* text_ = nullptr;
  BorderedButton* button_ = nullptr;
};

}  // namespace notice_detail

class NoticeBanner : public notice_detail::NoticeRowView {
 public:
  struct Value {
    std::string symbol;  // a symbol name (Symbols.h); an unknown one draws nothing
    QString text;
    std::optional<NowAction> fix;
    NoticeStyle style;
  };

  static constexpr double gap = 10;

  explicit NoticeBanner(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

 protected:
  notice_detail::RowLayout rowLayout() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

class FixLine : public notice_detail::NoticeRowView {
 public:
  struct Value {
    QString text;
    NowAction fix;
  };

  static constexpr double gap = 8;
  static constexpr double margin = 8;
  static constexpr double dot = 7;
  static constexpr double radius = 10;

  explicit FixLine(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

 protected:
  notice_detail::RowLayout rowLayout() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

class SidebarFooter : public QWidget {
 public:
  struct Value {
    QString text;
    NowAction fix;
  };

  static constexpr double lineWidthLimit = 220;

  explicit SidebarFooter(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  Value value_;
  FixLine* line_;
};

class Toast : public notice_detail::NoticeRowView {
 public:
  struct Value {
    QString text;
  };

  static constexpr double gap = 8;
  static constexpr double verticalMargin = 8;
  static constexpr double horizontalMargin = 16;

  explicit Toast(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

 protected:
  notice_detail::RowLayout rowLayout() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

}  // namespace vossa::design
