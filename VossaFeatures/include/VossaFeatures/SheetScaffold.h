#pragma once
// The common frame of every main-window sheet and the small parts sheets build inside it.
//
// SheetScaffold, top to bottom, filled with `Palette.surface1` edge to edge:
//   1. The body: one column, 24 pt of padding on every side, 14 pt between the title block and the
//      content, everything at the leading edge and the column as wide as the sheet. The title block
//      is the title (`titleSerif`, `textPrimary`, read as a heading) and, 6 pt under it, the
//      subtitle when there is one (`body`, `textSecondary`, wrapped to its full height, never cut).
//      With `scrolls` the body is a ContentScroll that takes every point of height the sheet
//      offers, opening at its end when `scrolledToEnd`; without it, a FitScroll: the body at its
//      natural height while it fits, scrolling when it does not (`scrolledToEnd` does nothing then).
//   2. A 1 pt rule in `Palette.line` (SheetRule).
//   3. The footer row: the footer widgets in the order given, 10 pt apart, vertically centred,
//      24 pt in from both sides, at least 64 pt tall. The row is centred unless a footer widget is
//      a SheetFlexibleSpace, which takes the spare width (so `{flexibleSpace, cancel, default}`
//      puts the buttons at the trailing end).
// The scaffold sets no width or height of its own: the presenter (SheetPresentation) does; the
// height it asks for at a width is its whole natural height (heightForWidth).
//
// Keys: Escape runs the first SheetCancelButton and Return (or the keypad's Enter) the first
// SheetDefaultButton found in the footer (nested widgets included), through shortcuts scoped to the
// scaffold (Qt::WidgetWithChildrenShortcut): they answer while the keyboard focus is anywhere in
// the sheet, and never in another sheet or window. A disabled button's key does nothing. Push
// buttons inside the scaffold never act as a dialog's default button (their default and
// auto-default flags are cleared when the sheet shows), so nothing else answers Return. A sheet
// drawn without the scaffold binds the same keys with `attachSheetKeys`.
//
// SheetBreath draws one guided breath from a breath player: the 176 pt progress ring (line width 1)
// with the 148 pt orb (no pool) in it, 12 pt below it the cue line (always as tall as one line of
// `veilTitle`; the cue in `textPrimary` at the frame's cue opacity), then the caption when there is
// one (`captionSerif`, `textSecondary`, centred, wrapped) and the time line (`callout`,
// `textSecondary`, tabular digits), each 12 pt apart and centred in the full width. It reads the
// player's session through BreathFrame and never starts, pauses or ends the player. Live (no
// preview time) it redraws about 60 times a second on the player's executor, only while it is
// visible and the session is not finished; frozen at a preview time it is drawn once and keeps
// no timer. Assistive technologies read it as one element (its parts are not elements) named
// `Copy.Sheets.breathSpoken` with the key's minutes and the whole percent done, truncated.
//
// Callers' texts are shown as they stand (PlainText.h). Actions run from a copy, so an action may
// close or delete the sheet. Main thread only; every widget here is owned by its Qt parent.

#include <VossaFeatures/BreathFrame.h>

#include <VossaDesign/Buttons.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/RoleText.h>

#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace vossa::features {

class BreathPlayerModel;
class InvisibleShortcuts;

// The sheet's cancel button: the title in `body`, the platform's bordered button at the large
// control size. A click, or Escape in its sheet, runs the action.
class SheetCancelButton : public design::BorderedButton {
 public:
  SheetCancelButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
  // Runs the action once, as a click does; nothing while the button is disabled.
  void trigger();

 private:
  std::function<void()> action_;
};

// The sheet's default button: the title on a large capsule with the "↩" key hint and no fixed
// width. A click, or Return in its sheet, runs the action; disabled, neither does.
class SheetDefaultButton : public design::CapsuleButton {
 public:
  static constexpr const char* returnHint = "\u21a9";

  SheetDefaultButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
  void trigger();

 private:
  std::function<void()> action_;
};

// A heading inside a sheet: the text in `headline`, `textPrimary`, read as a heading.
class SheetSectionTitle : public design::RoleText {
 public:
  explicit SheetSectionTitle(const QString& text, QWidget* parent = nullptr);
};

// The 1 pt rule between a sheet's body and its footer, in `Palette.line`, as wide as it is given.
class SheetRule : public QWidget {
 public:
  explicit SheetRule(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

// A flexible space for a footer row: no minimum width, and it takes the row's spare width.
class SheetFlexibleSpace : public QWidget {
 public:
  explicit SheetFlexibleSpace(QWidget* parent = nullptr);
};

// The small parts sheets build their bodies from: a column laid on `widget` with no margins and
// `spacing` points between its items, and text in a type role and colour (and weight) that wraps
// onto as many lines as its width needs.
QVBoxLayout* sheetColumn(QWidget* widget, double spacing);
design::RoleText* sheetText(design::MacTypeRole role, const design::VossaColor& color, const QString& text,
                            std::optional<design::FontWeight> weight = std::nullopt);

// Binds Escape to `cancel` and Return/Enter to `defaultButton` (either may be null) with
// shortcuts scoped to `sheet`, as the scaffold does for its own footer.
InvisibleShortcuts* attachSheetKeys(QWidget& sheet, SheetCancelButton* cancel, SheetDefaultButton* defaultButton);

class SheetScaffold : public QWidget {
 public:
  static constexpr double padding = 24;         // around the body's column
  static constexpr double bodySpacing = 14;     // between the title block and the content
  static constexpr double titleSpacing = 6;     // between the title and the subtitle
  static constexpr double footerSpacing = 10;   // between footer widgets
  static constexpr double footerMinHeight = 64;
  static constexpr double ruleHeight = 1;

  // Takes the content (may be null: no content, and no gap under the title block) and the footer
  // widgets over.
  SheetScaffold(const QString& title, const std::optional<QString>& subtitle, bool scrolls, bool scrolledToEnd,
                std::unique_ptr<QWidget> content, std::vector<QWidget*> footer, QWidget* parent = nullptr);

  bool scrolls() const { return scrolls_; }
  design::RoleText* title() const { return title_; }
  // Null without a subtitle.
  design::RoleText* subtitle() const { return subtitle_; }
  QWidget* content() const { return content_; }
  // The ContentScroll or FitScroll that holds the body's column.
  QWidget* body() const { return body_; }
  SheetRule* rule() const { return rule_; }
  QWidget* footer() const { return footer_; }
  SheetCancelButton* cancelButton() const { return cancel_; }
  SheetDefaultButton* defaultButton() const { return default_; }

  // The natural size: the body's column at its ideal height for the width (its content unscrolled),
  // the rule and the footer. A presenter that sizes the sheet to its content asks for this.
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool scrolls_;
  QWidget* column_ = nullptr;
  design::RoleText* title_ = nullptr;
  design::RoleText* subtitle_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* body_ = nullptr;
  SheetRule* rule_ = nullptr;
  QWidget* footer_ = nullptr;
  SheetCancelButton* cancel_ = nullptr;
  SheetDefaultButton* default_ = nullptr;
};

class SheetBreath : public QWidget {
 public:
  static constexpr double ringDiameter = 176;
  static constexpr double ringLineWidth = 1;
  static constexpr double orbSize = 148;
  static constexpr double spacing = 12;
  static constexpr TimeInterval redrawInterval = 1.0 / 60;

  // What the view draws for one frame, texts included.
  struct Look {
    BreathFrame frame;
    QString timeLine;       // `Copy.Sheets.timeLeft` of the countdown, with the captions suffix
    QString spokenLabel;    // `Copy.Sheets.breathSpoken`
    friend bool operator==(const Look&, const Look&) = default;
  };
  // The look of a frame for a breath of `minutes` whose session has captions `captionsOn`.
  static Look look(const BreathFrame& frame, int minutes, bool captionsOn);
  // The whole percent of a progress, truncated toward zero, within 0...100 (NaN gives 0).
  static int percentDone(double progress);

  // Keeps the player alive while the view shows it.
  SheetBreath(std::shared_ptr<BreathPlayerModel> player, std::optional<double> previewElapsed,
              QWidget* parent = nullptr);
  ~SheetBreath() override;

  const std::optional<double>& previewElapsed() const { return previewElapsed_; }
  // The look drawn now.
  const Look& currentLook() const { return look_; }
  // Whether the frame timer is armed.
  bool isRedrawing() const { return redraw_.isActive(); }
  // Builds the frame again and repaints (the timer's tick).
  void refresh();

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
  struct Rows;
  Rows rows(double width) const;
  void updateRedraws();

  std::shared_ptr<BreathPlayerModel> player_;
  std::optional<double> previewElapsed_;
  Look look_;
  TimerHandle redraw_;
  Connection stateChanged_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
