#pragma once
// The steps of a pause and their parts: the picker (an orb over a title and a context line, the
// length tiles, the actions), the player (the progress ring around the orb, the cue, a caption and
// a status line), the check-in (the question, the mood chips, the stay-off button, the open-for
// chips and a firm line), the ended step and the resting line of a veil without a pause; and the
// two button looks only they use: the small capsule chips (`ChipButtonStyle`) and the primary
// capsule (`VeilCapsuleStyle`).
//
// Every view follows the component convention (Component.h): made from a value whose fields are
// in their documented order, redrawn with `set(value)` without rebuilding its children, every tap
// reported through a function of the value; none changes a selection itself. Every text is the
// caller's, shown as it stands. The metrics (orb diameters, gaps, type roles, the capsule's size)
// are read from `vossaVeilScale`, followed when it changes; multi-line text is centred and never
// cut. Every orb is drawn without its pool and, except on the resting view, is marked with
// `veilOrbHandoff`, so it glides between steps inside a host's hand-off.
//
// Keys: a step's primary button answers Return (and keypad Enter), its secondary button answers
// Escape only when `secondaryIsCancel` is true. Both are shortcuts of the step's own window: they
// act only while that window is the active one and the button is shown and enabled, so two veils
// on two windows never both answer, and a key held down runs its action once. Identifiers given
// to a step become its buttons' object names (accessibility identifiers).
//
// For assistive technologies: the picker, the mood row and the open-for row are containers whose
// chips and parts stay elements of their own (the mood row labelled by its group label); titles
// and the check-in question are headers; mood chips are toggles, selected while selected; an
// open-for chip is a button named by its accessibility label, and the prompt before them is
// hidden; the resting view is one element reading its line, then its detail. Orbs, rings and the
// shortcut glyphs are hidden. The hint that a cue updates often is left out: Qt 6.4 has no way to
// say it.
//
// Main thread only.

#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/InteractionPreview.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>
#include <VossaDesign/VeilScale.h>

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class QShortcut;

namespace vossa::design {

namespace role_label_detail {
class RoleLabel;
}

// ---- Chip look

// The look of a small capsule chip: a mood chip (30 pt) or an open-for chip (28 pt).
struct ChipButtonStyle {
  enum class Kind { mood, open };

  bool selected;
  double height;  // the least height at the actual text size
  Kind kind;

  static constexpr double moodHeight = 30;
  static constexpr double openHeight = 28;

  friend bool operator==(const ChipButtonStyle&, const ChipButtonStyle&) = default;
};

// What a chip looks like for its state and environment.
struct ChipButtonBody {
  ChipButtonStyle style;
  bool pressed = false;   // the button is down
  bool focused = false;   // it has keyboard focus
  bool hovering = false;  // the pointer is over its capsule
  InteractionPreview preview = InteractionPreview::none;
  BiggerText bigger;

  struct Look {
    // The ground: the card surface (`Palette.surface2`, a capsule, lit edge `active`) or a flat
    // capsule in `fill`; no fill is clear.
    bool card;
    std::optional<VossaColor> fill;
    // A 1 pt border inside the capsule's edge at an opacity; none on the card, whose lit edge is its own.
    std::optional<VossaColor> border;
    double borderOpacity;
    MacTypeRole labelRole;
    std::optional<FontWeight> labelWeight;  // none: the role's own
    VossaColor labelColor;
    double sideMargin;     // left and right of the label
    double minimumHeight;  // the style's height grown by 2 pt per bigger-text step
    bool focusRing;

    friend bool operator==(const Look&, const Look&) = default;
  };

  // The pointer counts as over the chip while it is, or while the preview is `hover`.
  bool hoverLook() const { return hovering || preview == InteractionPreview::hover; }
  bool focusedLook() const { return focused || preview == InteractionPreview::focused; }
  Look look() const;
};

// A chip: its label centred in a capsule at least the look's height tall and as wide as the label
// and its margins. The capsule is the clickable area and the shape the hover follows; the focus
// ring lies around it while focused. It takes keyboard focus with Tab and is pressed with Space.
class ChipButton : public QAbstractButton {
 public:
  struct Value {
    QString label;
    ChipButtonStyle style;
    std::function<void()> action;  // run on a click (or Space)
  };

  explicit ChipButton(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }
  // Whether the pointer is over the capsule now.
  bool isHovering() const { return hovering_; }
  ChipButtonBody body() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static void paint(QPainter& painter, const QRectF& rect, const QString& label, const ChipButtonBody::Look& look,
                    const EnvironmentValues& environment);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void setHovering(bool hovering);
  void updateFocusRing();

  Value value_;
  bool hovering_ = false;
};

// ---- Primary capsule

// The primary capsule of a step: the capsule button's look at size `pause`, with the label in the
// scale's `buttonRole`, the shortcut glyph after it, exactly the scale's button width and at least
// its button height (260 x 44 pt on a veil or a tab, 300 x 48 pt in the room).
struct VeilCapsuleStyle {
  std::optional<QString> shortcut;

  VossaCapsuleButtonStyle capsule(const VeilScale& scale) const;

  friend bool operator==(const VeilCapsuleStyle&, const VeilCapsuleStyle&) = default;
};

// A capsule button drawn in that style at the scale of its environment.
class VeilCapsuleButton : public CapsuleButton {
 public:
  VeilCapsuleButton(const QString& label, VeilCapsuleStyle style, QWidget* parent = nullptr);
  void setVeilStyle(VeilCapsuleStyle style);

 protected:
  bool event(QEvent* event) override;

 private:
  void applyScale();
  VeilCapsuleStyle veilStyle_;
};

// ---- Steps and parts

class VeilPickerHeader : public QWidget {
 public:
  struct Value {
    QString title;
    QString context;
    OrbPose pose;
  };

  explicit VeilPickerHeader(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }
  Orb* orb() const { return orb_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void applyScale();
  Value value_;
  Orb* orb_;
  role_label_detail::RoleLabel* title_;
  role_label_detail::RoleLabel* context_;
};

class VeilActions : public QWidget {
 public:
  struct Value {
    QString primary;
    std::optional<QString> primaryKey;  // the shortcut drawn in the primary button
    std::optional<QString> secondary;   // none: no secondary button
    std::optional<QString> secondaryKey;
    bool secondaryIsCancel;  // Escape runs the secondary button
    std::optional<QString> primaryIdentifier;
    std::optional<QString> secondaryIdentifier;
    std::function<void()> onPrimary;
    std::function<void()> onSecondary;
  };

  static constexpr double spacing = 4;
  static constexpr double secondaryMinimumHeight = 32;

  explicit VeilActions(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }

  VeilCapsuleButton* primaryButton() const { return primary_; }
  LinkButton* secondaryButton() const { return secondary_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void applyScale();
  Value value_;
  VeilCapsuleButton* primary_;
  LinkButton* secondary_;
  QShortcut* returnKey_;
  QShortcut* escapeKey_;
};

// The pick-a-length step: the header, the tiles and the actions in a `VeilColumn`.
class VeilPicker : public VeilColumn {
 public:
  struct Value {
    VeilPickerHeader::Value header;
    LengthTilePicker::Value tiles;
    VeilActions::Value actions;
  };

  explicit VeilPicker(Value value, QWidget* parent = nullptr);
  void set(Value value);

  VeilPickerHeader* header() const { return header_; }
  LengthTilePicker* tiles() const { return tiles_; }
  VeilActions* actions() const { return actions_; }

 private:
  struct Parts {
    VeilPickerHeader* header;
    LengthTilePicker* tiles;
    VeilActions* actions;
  };
  VeilPicker(Parts parts, QWidget* parent);

  VeilPickerHeader* header_;
  LengthTilePicker* tiles_;
  VeilActions* actions_;
};

// One line of status under the player: callout text in the secondary colour, wrapping.
class VeilStatusLine : public QWidget {
 public:
  struct Value {
    QString text;
  };

  explicit VeilStatusLine(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }
  QLabel* textLabel() const;

 private:
  Value value_;
  role_label_detail::RoleLabel* text_;
};

// The breathing step: the ring with the orb in it, the cue line (as tall with no cue as with a
// one-line cue; the cue fades by `cueOpacity` without moving anything), the caption (at most the
// scale's caption width) and the status 6 pt further down.
class VeilPlayer : public QWidget {
 public:
  struct Value {
    double progress;  // the share of the breath done, 0...1
    OrbPose pose;
    std::optional<QString> cue;
    double cueOpacity;  // 0...1
    std::optional<QString> caption;
    std::optional<QString> status;
  };

  static constexpr double ringLineWidth = 1;
  static constexpr double statusExtraSpace = 6;

  explicit VeilPlayer(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }

  ProgressRing* ring() const { return ring_; }
  Orb* orb() const { return orb_; }
  QLabel* cueLabel() const;
  QLabel* captionLabel() const;
  VeilStatusLine* statusLine() const { return status_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void applyScale();
  Value value_;
  QWidget* ringSquare_;
  ProgressRing* ring_;
  Orb* orb_;
  role_label_detail::RoleLabel* placeholder_;  // one invisible space: the cue line's height
  role_label_detail::RoleLabel* cue_;
  role_label_detail::RoleLabel* caption_;
  QWidget* statusHolder_;
  VeilStatusLine* status_;
};

struct MoodOption {
  QString id;
  QString label;

  friend bool operator==(const MoodOption&, const MoodOption&) = default;
};

// The moods as a row of chips 8 pt apart; the one whose id is `selection` is selected. A tap on
// the selected mood reports no mood, on another its id.
class MoodPicker : public QWidget {
 public:
  struct Value {
    std::vector<MoodOption> options;
    std::optional<QString> selection;
    QString groupLabel;
    std::function<void(const std::optional<QString>& id)> onSelect;
  };

  static constexpr int spacing = 8;

  explicit MoodPicker(Value value, QWidget* parent = nullptr);
  // Chips are kept by mood id, made for new moods and removed for moods that went.
  void set(Value value);
  const Value& value() const { return value_; }
  const std::vector<ChipButton*>& chips() const { return chips_; }

 private:
  void tap(const QString& id);
  Value value_;
  std::vector<ChipButton*> chips_;
};

// One length the open-for row offers. `id` is the length in minutes.
struct OpenLength {
  int id;  // minutes
  QString label;
  QString accessibilityLabel;

  int minutes() const { return id; }
  friend bool operator==(const OpenLength&, const OpenLength&) = default;
};

// The prompt and one chip per length, 8 pt apart; the chip of `lastUsed` has the selected look.
// Every tap opens at once with the chip's minutes.
class OpenForChips : public QWidget {
 public:
  struct Value {
    QString prompt;
    std::vector<OpenLength> lengths;
    std::optional<int> lastUsed;  // minutes
    std::function<void(int minutes)> onOpen;
  };

  static constexpr int spacing = 8;

  explicit OpenForChips(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }
  const std::vector<ChipButton*>& chips() const { return chips_; }
  QLabel* promptLabel() const;

 private:
  void open(int minutes);
  Value value_;
  role_label_detail::RoleLabel* prompt_;
  std::vector<ChipButton*> chips_;
};

// The check-in step: the orb, the question over the moods, the stay-off button (Return, with the
// return-arrow glyph), the open-for chips and the firm line, in a `VeilColumn`.
class VeilCheckIn : public VeilColumn {
 public:
  struct Value {
    QString question;
    std::optional<MoodPicker::Value> moods;
    QString stayOff;
    std::function<void()> onStayOff;
    std::optional<OpenForChips::Value> open;
    std::optional<QString> firmLine;
    std::optional<QString> stayOffIdentifier;
  };

  // The return arrow in its text form.
  static const QString returnKey;

  explicit VeilCheckIn(Value value, QWidget* parent = nullptr);
  void set(Value value);

  Orb* orb() const { return orb_; }
  MoodPicker* moods() const { return moods_; }
  VeilActions* actions() const { return actions_; }
  OpenForChips* open() const { return open_; }

 protected:
  bool event(QEvent* event) override;

 private:
  struct Parts {
    Orb* orb;
    role_label_detail::RoleLabel* question;
    MoodPicker* moods;
    VeilActions* actions;
    OpenForChips* open;
    role_label_detail::RoleLabel* firmLine;
  };
  VeilCheckIn(Parts parts, QWidget* parent);
  void applyScale();

  Orb* orb_;
  role_label_detail::RoleLabel* question_;
  MoodPicker* moods_;
  VeilActions* actions_;
  OpenForChips* open_;
  role_label_detail::RoleLabel* firmLine_;
};

// The ended step: the orb, the title over the detail, and the actions, in a `VeilColumn`.
class VeilEnded : public VeilColumn {
 public:
  struct Value {
    QString title;
    QString detail;
    VeilActions::Value actions;
  };

  explicit VeilEnded(Value value, QWidget* parent = nullptr);
  void set(Value value);

  Orb* orb() const { return orb_; }
  VeilActions* actions() const { return actions_; }

 protected:
  bool event(QEvent* event) override;

 private:
  struct Parts {
    Orb* orb;
    role_label_detail::RoleLabel* title;
    role_label_detail::RoleLabel* detail;
    VeilActions* actions;
  };
  VeilEnded(Parts parts, QWidget* parent);
  void applyScale();

  Orb* orb_;
  role_label_detail::RoleLabel* title_;
  role_label_detail::RoleLabel* detail_;
  VeilActions* actions_;
};

// The resting line of a veil: a 56 pt orb at 70 % (no hand-off) over the line (`titleSerif`) and
// the detail (`body`, secondary), 14 pt apart, at most the scale's column width wide.
class VeilResting : public QWidget {
 public:
  struct Value {
    QString line;
    std::optional<QString> detail;
  };

  static constexpr double spacing = 14;
  static constexpr double orbOpacity = 0.7;

  explicit VeilResting(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyScale();
  // The width the stack takes in a width offered: no more than the column's.
  int stackWidth(int offered) const { return std::min(offered, maximumWidth()); }
  Value value_;
  QWidget* stack_;  // laid out by the view, so that its height is always asked at its real width
  role_label_detail::RoleLabel* line_;
  role_label_detail::RoleLabel* detail_;
};

}  // namespace vossa::design
