#pragma once
// The two pages of the first run's breath:
//
// - `FirstRunBreathStep`, the invitation: a centred column 18 pt apart of the orb (140 pt, no
//   pool; breathing idly, redrawn at most every 1/30 s, while `breathesAtRest`, else in its rest
//   pose), the title (`veilTitle`, `textPrimary`, a heading, 8 pt more above it), the detail
//   (`veilContext`, `textSecondary`, at most 460 pt wide) and the meta line (`callout`,
//   `textSecondary`) that says whether captions show and whether there is sound. The meta line
//   follows the app model's settings.
// - `FirstRunBreathingStep`, the breath: nothing at all while the first-run model has no player.
//   Otherwise a centred column 10 pt apart: the 232 pt ring (line width 1) showing the share of the
//   breath done with the 196 pt orb (no pool) in the breath's live pose inside it; the cue line,
//   8 pt more above it, always one line of the `cue` role tall, showing the in, hold or out cue at
//   the breath's cue opacity only while the breath runs; and the caption (`captionSerif`,
//   `textSecondary`; a space when there is none). For assistive technologies the column is one
//   element read as the player's label with the whole percentage done. Escape (no modifiers) ends
//   the breath through the first-run model, and only while there is a player. The live values are
//   redrawn by a repeating timer of the app model's executor every 1/30 s, armed only while the
//   breath runs: nothing ticks while it counts in, is paused, ready or finished.
//
// Both read the first-run model and change nothing except through its `endBreath`. The looks are
// values computed from the model (`metaLine`, `look`), the widgets only show them.
//
// Threading: main thread only. Lifetime: the first-run model (and its app model) must outlive
// the steps; the breathing step keeps the player it shows alive while it shows it.

#include <VossaFeatures/FirstRun/FirstRunModel.h>

#include <VossaDesign/IdleBreathClock.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/RoleText.h>

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {
struct MacSettings;
}

namespace vossa::breathing {
class BreathSession;
}

namespace vossa::features {

class InvisibleShortcuts;

class FirstRunBreathStep : public QWidget {
 public:
  static constexpr double orbSize = 140;
  static constexpr double spacing = 18;
  static constexpr double titleTop = 8;
  static constexpr double detailWidth = 460;

  // "1 minute · Calm · " with the captions text and the sound text: captions on when the model
  // shows them or when there is no sound at all; sound on with a voice or an ambience.
  static std::string metaLine(const appcore::MacSettings& settings, bool captionsOn);

  FirstRunBreathStep(FirstRunModel& firstRun, bool breathesAtRest, QWidget* parent = nullptr);
  ~FirstRunBreathStep() override;

  // Whether the orb breathes idly; false stops its redraws.
  void setBreathesAtRest(bool breathes);
  bool breathesAtRest() const { return breathesAtRest_; }
  // Whether the orb breathes now (it follows the idle breath, IdleBreath.h, while shown).
  bool isRedrawing() const { return breath_.isBreathing(); }

  design::Orb* orb() const { return orb_; }
  design::RoleText* title() const { return title_; }
  design::RoleText* detail() const { return detail_; }
  design::RoleText* meta() const { return meta_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refreshMeta();
  void updateRedraws();

  FirstRunModel& firstRun_;
  bool breathesAtRest_;
  design::Orb* orb_;
  design::RoleText* title_;
  design::RoleText* detail_;
  design::RoleText* meta_;
  Connection settingsChanged_;
  design::IdleBreathClock::Follower breath_;
  LifetimeToken alive_;
};

class FirstRunBreathingStep : public QWidget {
 public:
  static constexpr double ringDiameter = 232;
  static constexpr double ringLineWidth = 1;
  static constexpr double orbSize = 196;
  static constexpr double spacing = 10;
  static constexpr double cueTop = 8;
  static constexpr TimeInterval redrawInterval = 1.0 / 30;

  struct Look {
    double ringProgress;  // 0...1
    design::OrbPose pose;
    std::optional<QString> cue;  // only while running, for a phase with a cue
    double cueOpacity;
    QString caption;  // a single space when there is none
    QString accessibleLabel;
    bool redraws;  // the breath is running
    bool operator==(const Look&) const = default;
  };
  // What the step shows of a breath now.
  static Look look(const breathing::BreathSession& session);
  // The share of a breath done: `elapsed` over `duration`, within 0...1; 1 when the duration is
  // not a positive finite number.
  static double share(double elapsed, double duration);

  explicit FirstRunBreathingStep(FirstRunModel& firstRun, QWidget* parent = nullptr);
  ~FirstRunBreathingStep() override;

  // None while the model has no player.
  const std::optional<Look>& currentLook() const { return look_; }
  bool isRedrawing() const { return redraw_.isActive(); }

  QWidget* content() const { return content_; }
  design::ProgressRing* ring() const { return ring_; }
  design::Orb* orb() const { return orb_; }
  QWidget* cueLine() const { return cueLine_; }
  design::RoleText* caption() const { return caption_; }
  InvisibleShortcuts* shortcuts() const { return shortcuts_; }

 private:
  void follow(std::shared_ptr<BreathPlayerModel> player);
  void refresh();
  void apply(const Look& look);

  FirstRunModel& firstRun_;
  std::shared_ptr<BreathPlayerModel> player_;
  std::optional<Look> look_;
  QWidget* content_;
  design::ProgressRing* ring_;
  design::Orb* orb_;
  QWidget* cueLine_;
  design::RoleText* caption_;
  InvisibleShortcuts* shortcuts_;
  Connection playerChanged_;
  Connection sessionChanged_;
  TimerHandle redraw_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
