#pragma once
// The breathe window's three steps, one per step of its window model: the picker (a style, a
// length, Begin, and the line saying how breaths sound), the player (the breath runs; a small
// layout for the window and a large one for a full-screen-sized window) and the done step (a
// mood, Done, or another minute). Each composes the design components with the catalogue's
// texts, binds its buttons and keys to operations of the window model and names its parts for
// assistive technologies. `BreatheStepStack` shows whichever step the model is on.
//
// Looks: what each step shows is a value (`...Look`) made by a pure function of the window model,
// its player's session and the environment's text size; the widgets only hand those values to
// their parts, redrawing on the window model's `changed`, the app model's `changed` (the settings
// and today's counts are read from it, not observed) and, for the player, the session's changes.
//
// Keys, all without modifiers (a key pressed with Control, Alt or Super held is not taken):
//   picker  Return begins (Begin is the step's default button); "1" "2" "3" pick a length; Left
//           and Right move it, held at the ends; Escape does nothing
//   player  Space pauses or resumes; Escape ends the breath early (only while a player exists)
//   done    Return closes the window (Done is the step's default button); Left and Right move the
//           mood; Escape does nothing
// The keys are invisible shortcuts of the step (InvisibleShortcut.h): nothing on screen and
// nothing for assistive technologies.
//
// Timelines: the picker's idle orb (only when it breathes at rest) and the player's live frame
// (only while the session runs) redraw on a 33 ms timer of the app model's executor that runs only
// while the step is shown; otherwise a step is a still picture redrawn on the models' changes.
//
// Announcements go through the `PauseAnnouncer` the host gives (the program's speaks through the
// screen reader): each new caption of the breath at low priority, only while a screen reader
// runs, never for the caption already showing when the step is made, never when a caption goes.
//
// Ownership: the window model (and the app model and router) must outlive the steps; the window
// coordinator keeps the model for the life of the window's content, which holds the steps. The
// player step keeps the player it shows alive. Main thread only; every constructor asserts it.

#include <VossaFeatures/Breathe/BreatheWindowModel.h>
#include <VossaFeatures/Pause/PauseSteps.h>

#include <VossaDesign/BiggerText.h>
#include <VossaDesign/IdleBreathClock.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Typography.h>
#include <VossaDesign/VeilSteps.h>

#include <DomainModel/Breathing.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {
class Router;
}

namespace vossa::design {
class CapsuleButton;
class ChromeCircleButton;
class LinkButton;
class ProgressRing;
class RoleText;
}  // namespace vossa::design

namespace vossa::features {

class BreatheStatusLine;
class PartFades;

// ---- Looks

struct BreathePickerLook {
  static constexpr double orbSize = 120;
  static constexpr double spacing = 14;
  static constexpr double top = 8, bottom = 16;
  static constexpr double side = 32, biggerSide = 16;  // bigger text: narrower sides, more room for words
  static constexpr double beginWidth = 260;
  static constexpr double beginTop = 4;

  QString title;
  QString detail;
  domain::BreathStyle style;
  int selection;     // the tile id (minutes) of the model's length
  QString settings;  // "Captions on · Sound off ·"
  double sidePadding;
  bool breathes;  // the orb breathes at rest (a timeline), else it rests

  static BreathePickerLook of(const BreatheWindowModel& breathe, design::BiggerText bigger, bool breathesAtRest);
  friend bool operator==(const BreathePickerLook&, const BreathePickerLook&) = default;
};

struct BreathePlayerLook {
  static constexpr double side = 32;
  static constexpr double smallTop = 18;
  static constexpr double cueTop = 6;
  static constexpr double buttonSize = 32;
  static constexpr double rowSpacing = 12;  // between the pause button and the status line
  static constexpr double focusRingRoom = 6;  // below the pause button, for its focus ring

  // The layout's measures.
  struct Metrics {
    double ring;     // the ring's square
    double orb;      // the orb inside it
    double spacing;  // between the rows
    double captionWidth;
    double statusTop;
    design::MacTypeRole cueRole;
    design::MacTypeRole captionRole;
    static Metrics of(bool isLarge);
  };

  // The pause button of the small layout.
  struct PauseButton {
    std::string symbol;  // "pause.fill" or "play.fill"
    QString label;
    friend bool operator==(const PauseButton&, const PauseButton&) = default;
  };

  double progress;  // 0...1
  design::OrbPose pose;
  std::optional<QString> cue;
  double cueOpacity;
  std::optional<QString> caption;
  QString status;
  std::optional<PauseButton> pauseButton;  // none in the large layout
  QString label;                           // the ring's accessible name
  bool live;                               // the session runs: frames follow the clock

  static BreathePlayerLook of(const BreatheWindowModel& breathe, const BreathPlayerModel& player, bool isLarge);
  friend bool operator==(const BreathePlayerLook&, const BreathePlayerLook&) = default;
};

// The style's name as the breathe window shows it ("Calm", "Reset", "Ground").
std::string breatheStyleName(domain::BreathStyle style);
// The time left of a breath as the status says it: "2:05 left" (whole seconds rounded up).
std::string breatheTimeLeft(double duration, double elapsed);
// The ring's accessible name: the style, the minutes and the share done, rounded toward zero.
QString breathePlayerLabel(const domain::SessionKey& key, double progress);

struct BreatheDoneLook {
  static constexpr double orbSize = 96;
  static constexpr double spacing = 14;
  static constexpr double top = 28, side = 32, bottom = 16;
  static constexpr double textSpacing = 4;
  static constexpr double moodSpacing = 8, moodTop = 10;
  static constexpr double doneWidth = 220;
  static constexpr double doneTop = 14;

  QString title;
  QString detail;
  std::optional<QString> mood;  // the chosen chip

  static BreatheDoneLook of(const BreatheWindowModel& breathe);
  friend bool operator==(const BreatheDoneLook&, const BreatheDoneLook&) = default;
};

// ---- Steps

class BreathePickerStep : public QWidget {
 public:
  BreathePickerStep(BreatheWindowModel& breathe, appcore::Router& router, bool breathesAtRest,
                    QWidget* parent = nullptr);

  BreathePickerLook look() const;
  // Whether the idle orb breathes now.
  bool isAnimating() const { return breath_.isBreathing(); }

  design::Orb* orb() const { return orb_; }
  QWidget* stylePicker() const { return style_; }
  design::LengthTilePicker* tiles() const { return tiles_; }
  design::CapsuleButton* beginButton() const { return begin_; }
  design::RoleText* settingsLine() const { return settings_; }
  design::LinkButton* changeLink() const { return change_; }
  // The column inside the scroll container, padded by the look's measures.
  QWidget* column() const { return column_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void redraw();

  BreatheWindowModel& breathe_;
  bool breathesAtRest_;
  QWidget* column_;
  design::Orb* orb_;
  design::RoleText* title_;
  design::RoleText* detail_;
  QWidget* style_;
  design::LengthTilePicker* tiles_;
  design::CapsuleButton* begin_;
  design::RoleText* settings_;
  design::LinkButton* change_;
  design::IdleBreathClock::Follower breath_;  // while shown, when it breathes at rest
  LifetimeToken alive_;
  Connection breatheChanged_;
  Connection modelChanged_;
};

class BreathePlayerStep : public QWidget {
 public:
  // Shows the window model's player at the time of making; without one the step shows nothing.
  BreathePlayerStep(BreatheWindowModel& breathe, bool isLarge, std::shared_ptr<PauseAnnouncer> announcer,
                    QWidget* parent = nullptr);

  std::optional<BreathePlayerLook> look() const;
  bool isLarge() const { return isLarge_; }
  // Whether the live frame's timeline runs now.
  bool isAnimating() const { return timer_.isActive(); }
  // Shows the session as it is now: what each frame of the timeline does.
  void drawFrame();

  // The ring's square (one accessible element, "breathe.player"), its ring and orb.
  QWidget* breath() const { return square_; }
  design::ProgressRing* ring() const { return ring_; }
  design::Orb* orb() const { return orb_; }
  design::RoleText* cueText() const { return cue_; }
  design::RoleText* captionText() const { return caption_; }
  // The large layout's status; null in the small one.
  design::RoleText* fullScreenStatus() const { return fullStatus_; }
  // The small layout's pause button and status line; null in the large one.
  design::ChromeCircleButton* pauseButton() const { return pauseButton_; }
  BreatheStatusLine* statusLine() const { return statusLine_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void build();
  void sessionChanged();
  void updateTimer();

  BreatheWindowModel& breathe_;
  bool isLarge_;
  std::shared_ptr<BreathPlayerModel> player_;
  std::shared_ptr<PauseAnnouncer> announcer_;
  std::optional<std::string> captionSeen_;  // the caption last seen
  QWidget* square_ = nullptr;
  design::ProgressRing* ring_ = nullptr;
  design::Orb* orb_ = nullptr;
  design::RoleText* cue_ = nullptr;
  design::RoleText* caption_ = nullptr;
  design::RoleText* fullStatus_ = nullptr;
  design::ChromeCircleButton* pauseButton_ = nullptr;
  BreatheStatusLine* statusLine_ = nullptr;
  TimerHandle timer_;
  LifetimeToken alive_;
  Connection sessionChanged_;
  Connection breatheChanged_;
  Connection modelChanged_;
};

class BreatheDoneStep : public QWidget {
 public:
  BreatheDoneStep(BreatheWindowModel& breathe, appcore::Router& router, QWidget* parent = nullptr);

  BreatheDoneLook look() const;

  design::Orb* orb() const { return orb_; }
  design::RoleText* titleText() const { return title_; }
  design::RoleText* detailText() const { return detail_; }
  design::MoodPicker* moods() const { return moods_; }
  design::CapsuleButton* doneButton() const { return done_; }
  design::LinkButton* anotherMinuteLink() const { return another_; }
  QWidget* column() const { return column_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void redraw();

  BreatheWindowModel& breathe_;
  QWidget* column_;
  design::Orb* orb_;
  design::RoleText* title_;
  design::RoleText* detail_;
  design::MoodPicker* moods_;
  design::CapsuleButton* done_;
  design::LinkButton* another_;
  LifetimeToken alive_;
  Connection breatheChanged_;
  Connection modelChanged_;
};

// The small layout's status line: the status in `callout`, secondary, wrapping onto a second line
// when the row has no room for it (long translations, large text); a click on it (or its accessible press) flips the running breath's captions. For
// assistive technologies it is a button named by the status with the hint "Captions".
class BreatheStatusLine : public QAbstractButton {
 public:
  explicit BreatheStatusLine(QWidget* parent = nullptr);
  void setStatus(const QString& status);
  QString status() const;
  design::RoleText* text() const { return text_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  design::RoleText* text_;
};

// The step the window model is on, each made when its step comes and dropped (later, never inside
// the call that changed the step) when it goes: the picker (its orb breathing at rest or resting),
// the player in the small or the large layout, the done step. The step holds the keyboard focus,
// so its keys answer at once and no control shows a focus ring before the keyboard moves to it.
//
// A change of step runs inside the orb hand-off that the environment publishes
// (`vossaVeilOrbNamespace`, along Animation::orbHandoff), so the step's orb glides from the last
// one's place; the outgoing step answers no more and fades out while the incoming one fades in,
// along Animation::pauseCrossfade. Motion is reduced when the design record's flag or the
// desktop's setting is on (the host then publishes no hand-off). Without a hand-off the step
// changes in place, still cross-fading.
//
// By default the stack paints the window's background (the palette's `bg`) behind the steps; a
// host that paints its own (the breathe window's layout, with its light) turns that off.
class BreatheStepStack : public QWidget {
 public:
  struct Options {
    bool isLarge = false;          // the player's large layout
    bool breathesAtRest = true;    // the picker's orb breathes while idle
    bool paintsBackground = true;  // the window's background behind the steps
  };

  BreatheStepStack(BreatheWindowModel& breathe, appcore::Router& router, std::shared_ptr<PauseAnnouncer> announcer,
                   QWidget* parent = nullptr);
  BreatheStepStack(BreatheWindowModel& breathe, appcore::Router& router, std::shared_ptr<PauseAnnouncer> announcer,
                   Options options, QWidget* parent = nullptr);
  ~BreatheStepStack() override;

  BreatheWindowModel& model() const { return breathe_; }
  const Options& options() const { return options_; }
  // The step shown now (the incoming one during a change).
  QWidget* current() const { return current_; }
  // Steps on their way out, still fading.
  int fadingSteps() const;
  // Whether motion is reduced where the stack is.
  bool reducesMotion() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void showStep();
  QWidget* makeStep(BreatheWindowStep step);

  BreatheWindowModel& breathe_;
  appcore::Router& router_;
  std::shared_ptr<PauseAnnouncer> announcer_;
  Options options_;
  QWidget* current_ = nullptr;
  std::optional<BreatheWindowStep> shown_;
  std::unique_ptr<PartFades> fades_;
  Connection breatheChanged_;
};

}  // namespace vossa::features
