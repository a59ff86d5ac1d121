#pragma once
// The five steps a pause screen shows, one per step of its pause model: the picker (choose a
// length, begin or stay off), the player (the breath runs), the check-in (a mood, stay off, or open
// the target for a while), the stayed-off acknowledgement and the ended step (an unlock has just
// run out). Each composes the veil's components (VossaDesign/VeilSteps.h) with the catalogue's
// texts, binds every button and key to an operation of the pause model, and names its parts for
// assistive technologies.
//
// Looks: what each step shows (texts, which rows show, sizes from the veil scale) is a value made
// by a pure function of the model and the environment's `vossaVeilScale` (the `...Look` structs);
// the widgets only hand those values to the components, redrawing on the model's signals and on
// the app model's `changed` (the pause's texts are read from the app model, not observed).
//
// Keys, all without modifiers (a key pressed with Control, Alt or Super held is not taken):
//   picker   Return begins, Escape stays off (the actions row's default and cancel buttons);
//            "1" "2" "3" pick a length, Left and Right move it, held at the ends
//   player   Space pauses or resumes, Escape ends the breath early
//   check-in Return stays off (the check-in's button); Escape stays off; Left and Right move the mood
//   ended    Return stays off (the actions row); Escape stays off
// The keys other than the buttons' are invisible shortcuts of the step (InvisibleShortcut.h):
// nothing on screen and nothing for assistive technologies.
//
// Timelines: the picker's idle orb (only when it breathes at rest) follows the process's idle
// breath (IdleBreath.h) while its step is shown and its window exposed: it redraws only when its
// pose changes visibly and rests while nobody uses the computer. The player's live frame (only
// while the session runs) redraws on a 33 ms timer of the app model's executor that runs only
// while its step is shown; a paused, counting-in or finished breath is a still frame redrawn on
// the session's changes.
//
// Announcements go through a `PauseAnnouncer` the host gives (the program's speaks through the
// screen reader; tests record): a new caption of the player at low priority while a screen reader
// runs, the stayed-off sentence at default priority each time that step is shown. Without an
// announcer nothing is announced.
//
// Ownership: every step holds its pause model (a std::shared_ptr) and, for the player, the player
// it was made with; the announcer is shared. A step lives as long as its pause model stays in its
// step: the pause screen replaces it then. Main thread only.

#include <VossaFeatures/Pause/PauseModel.h>

#include <VossaDesign/IdleBreathClock.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Typography.h>
#include <VossaDesign/VeilScale.h>
#include <VossaDesign/VeilSteps.h>

#include <DomainModel/Breathing.h>
#include <DomainModel/UnlockWindow.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>


namespace vossa::design {
class BloomingOrb;
class RoleText;
}  // namespace vossa::design

namespace vossa::features {

// ---- Shared values (the pause and the breathe window)

// The breath lengths as tiles, in order one, three, five: ids 1, 3, 5 (the minutes), the keys
// "1", "2", "3", named Reset, Settle and Deep, labelled "1 minute, Reset, 1 of 3" and so on.
const std::vector<design::LengthOption>& breathLengthOptions();
// The length of a tile id; none for an id that is no length.
std::optional<domain::BreathLength> breathLengthOfTile(int id);

// The moods as chips, in order calmer, same, restless, each with its case name as id.
const std::vector<design::MoodOption>& moodOptions();
// The mood of a chip id; none for no id or one that is no mood.
std::optional<domain::Mood> moodOfChip(const std::optional<QString>& id);
// The chip id of a mood; none for no mood.
std::optional<QString> chipOfMood(std::optional<domain::Mood> mood);

// ---- Announcements

enum class AnnouncementPriority { low, standard };

// Speaks a sentence to a screen reader. `whileScreenReaderRuns`: only when a screen reader runs
// (the announcer finds out, possibly later); otherwise the announcement is posted whatever runs.
class PauseAnnouncer {
 public:
  virtual ~PauseAnnouncer() = default;
  virtual void announce(const QString& text, AnnouncementPriority priority, bool whileScreenReaderRuns) = 0;
};

// A breath's caption spoken when it changes to a new one: at low priority, only while a screen
// reader runs, never for a caption that goes. `seen` holds the caption last seen (set to the
// first caption shown, so that showing announces nothing). The pause's and the breathe window's
// players both speak through it.
void announceCaptionChange(std::optional<std::string>& seen, const std::optional<std::string>& caption,
                           PauseAnnouncer* announcer);

// ---- Looks

struct PausePickerLook {
  QString title;
  QString context;
  QString arrival;  // the header's accessible name
  std::vector<design::LengthOption> options;
  int selection;  // the tile id of the pause's length
  design::LengthTileSize tileSize;
  bool breathes;  // the orb breathes at rest (a timeline), else it rests

  static PausePickerLook of(const PauseModel& pause, const design::VeilScale& scale, bool breathesAtRest);
  friend bool operator==(const PausePickerLook&, const PausePickerLook&) = default;
};

struct PausePlayerLook {
  double progress;  // 0...1
  design::OrbPose pose;
  std::optional<QString> cue;
  double cueOpacity;
  std::optional<QString> caption;
  QString status;
  QString label;  // the step's accessible name
  bool live;      // the session runs: frames follow the clock

  static PausePlayerLook of(const PauseModel& pause, const BreathPlayerModel& player);
  friend bool operator==(const PausePlayerLook&, const PausePlayerLook&) = default;
};

// The player's accessible name: the minutes and the share done, rounded toward zero.
QString pausePlayerLabel(domain::BreathLength length, double progress);

struct PauseCheckInLook {
  struct Open {
    QString prompt;
    std::vector<design::OpenLength> lengths;
    std::optional<int> lastUsed;  // minutes
    friend bool operator==(const Open&, const Open&) = default;
  };

  QString question;
  std::vector<design::MoodOption> moods;
  std::optional<QString> mood;  // the chosen chip
  QString moodGroup;
  QString stayOff;
  std::optional<Open> open;  // none: the target cannot be opened
  std::optional<QString> footnote;

  static PauseCheckInLook of(const PauseModel& pause);
  friend bool operator==(const PauseCheckInLook&, const PauseCheckInLook&) = default;
};

struct PauseStayedOffLook {
  QString sentence;
  double orbSize;
  design::MacTypeRole role;

  static PauseStayedOffLook of(std::int64_t count, const design::VeilScale& scale);
  friend bool operator==(const PauseStayedOffLook&, const PauseStayedOffLook&) = default;
};

struct PauseEndedLook {
  QString title;
  QString detail;  // when the target rests again, else the pause's context

  static PauseEndedLook of(const PauseModel& pause, domain::UnlockWindow window);
  friend bool operator==(const PauseEndedLook&, const PauseEndedLook&) = default;
};

// ---- Steps

// The frame interval of the steps' timelines, in milliseconds.
inline constexpr int pauseFrameInterval = 33;

class PausePickerStep : public QWidget {
 public:
  PausePickerStep(std::shared_ptr<PauseModel> pause, bool breathesAtRest, QWidget* parent = nullptr);

  PausePickerLook look() const;
  design::VeilPicker* picker() const { return picker_; }
  // Whether the idle orb breathes now.
  bool isAnimating() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void redraw();
  void followBreath();
  void followExposure();

  std::shared_ptr<PauseModel> pause_;
  bool breathesAtRest_;
  design::VeilPicker* picker_;
  QPointer<QWindow> exposure_;  // the window shown in, watched for its exposure
  design::IdleBreathClock::Follower breath_;
  Connection pauseChanged_;
  Connection modelChanged_;
};

class PausePlayerStep : public QWidget {
 public:
  // Shows the pause's player at the time of making; a pause without one shows nothing to breathe.
  PausePlayerStep(std::shared_ptr<PauseModel> pause, std::shared_ptr<PauseAnnouncer> announcer,
                  QWidget* parent = nullptr);

  std::optional<PausePlayerLook> look() const;
  design::VeilPlayer* player() const { return player_; }
  // Whether the live frame's timeline runs now.
  bool isAnimating() const;
  // Shows the session as it is now: what each frame of the timeline does.
  void drawFrame();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void sessionChanged();
  void updateTimer();

  std::shared_ptr<PauseModel> pause_;
  std::shared_ptr<BreathPlayerModel> breath_;
  std::shared_ptr<PauseAnnouncer> announcer_;
  std::optional<std::string> caption_;  // the caption last seen
  design::VeilPlayer* player_;
  TimerHandle timer_;
  LifetimeToken alive_;
  Connection sessionChanged_;
  Connection pauseChanged_;
  Connection modelChanged_;
};

class PauseCheckInStep : public QWidget {
 public:
  explicit PauseCheckInStep(std::shared_ptr<PauseModel> pause, QWidget* parent = nullptr);

  PauseCheckInLook look() const;
  design::VeilCheckIn* checkIn() const { return checkIn_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void redraw();

  std::shared_ptr<PauseModel> pause_;
  design::VeilCheckIn* checkIn_;
  Connection pauseChanged_;
  Connection modelChanged_;
};

class PauseStayedOffStep : public QWidget {
 public:
  PauseStayedOffStep(std::int64_t count, std::shared_ptr<PauseAnnouncer> announcer, QWidget* parent = nullptr);

  PauseStayedOffLook look() const;
  // How often the orb bloomed: once each time the step came on screen.
  int bloom() const { return bloom_; }
  design::BloomingOrb* orb() const { return orb_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyLook();

  std::int64_t count_;
  std::shared_ptr<PauseAnnouncer> announcer_;
  int bloom_ = 0;
  design::BloomingOrb* orb_;
  design::RoleText* sentence_;
};

class PauseEndedStep : public QWidget {
 public:
  PauseEndedStep(std::shared_ptr<PauseModel> pause, domain::UnlockWindow window, QWidget* parent = nullptr);

  PauseEndedLook look() const;
  design::VeilEnded* ended() const { return ended_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void redraw();

  std::shared_ptr<PauseModel> pause_;
  domain::UnlockWindow window_;
  design::VeilEnded* ended_;
  Connection pauseChanged_;
  Connection modelChanged_;
};

}  // namespace vossa::features
