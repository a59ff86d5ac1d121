#pragma once
// The frame of the pause a veil shows: the soft light of its surface, exactly one pause step at a
// time (PauseSteps.h) chosen by the pause model's step, a cross-fade between steps, the breathing
// orb's glide from one step's place to the next, and the room line that explains why the pause
// took the whole display. It decides nothing itself: the pause model says which step shows.
//
// Look: the surface scale and the light's placement follow the reach's presentation (a veil over
// a window: VeilScale::veil and the window light; a tab page: VeilScale::tab and the window light;
// a room, whatever its reason: VeilScale::room and the room light). The screen sets the scale as
// `vossaVeilScale` for every step inside it. Motion is reduced when the design record's flag or
// the desktop's setting is on.
//
// Changes of step: the outgoing step is disabled at once (its keys and buttons answer no more)
// and fades out while the incoming one fades in, both along Animation::pauseCrossfade; the change
// runs inside the screen's OrbHandoff along Animation::orbHandoff, so the incoming step's orb
// starts at the outgoing one's centre and glides to its own. The screen owns that hand-off and
// publishes it as `vossaVeilOrbNamespace`, except while motion is reduced: then it publishes
// none, orbs change in place, and both animations are the 0.4 s linear crossfade. The step
// `player` without a player shows no step at all, only the light.
//
// The room line (a `room` presentation while the step is the picker) sits under the steps, 120
// points above the bottom edge, 24 from the sides, at most 520 wide, and fades with the steps.
//
// Leaving: when a live screen is destroyed (the veil lifted or its content replaced) while the
// step is `player` with a player, it ends that breath (not completed), once. A screen that is not
// live never ends a breath, and its picker's orb rests instead of breathing.
//
// Ownership: the screen shares the pause model with its host and its steps; the announcer is
// handed to the steps. Animations run on the design module's motion executor (virtual time in
// tests); without one every change is immediate. Main thread only.

#include <VossaFeatures/Pause/PauseModel.h>
#include <VossaFeatures/Pause/PauseSteps.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/Tween.h>
#include <VossaDesign/VeilScale.h>

#include <Foundation/Signal.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <list>
#include <memory>
#include <optional>

class QGridLayout;

namespace vossa::design {
class RoleText;
}

namespace vossa::features {

class PartFades;

// What the frame shows around the steps, from the pause and the environment.
struct PauseScreenLook {
  design::VeilScale scale;
  design::VeilLight::Placement light;
  bool reduceMotion;
  std::optional<QString> roomLine;  // none unless a room presentation shows its picker

  // Both animations of a change of step.
  design::Animation crossfade() const { return design::Animation::pauseCrossfade(reduceMotion); }
  design::Animation handoff() const { return design::Animation::orbHandoff(reduceMotion); }

  static PauseScreenLook of(const PauseModel& pause, const design::EnvironmentValues& environment);
  friend bool operator==(const PauseScreenLook&, const PauseScreenLook&) = default;
};

// The scale and light of a presentation.
design::VeilScale veilScaleOf(const blocking::Reach::Presentation& presentation);
design::VeilLight::Placement veilLightOf(const blocking::Reach::Presentation& presentation);

class PauseScreen : public QWidget {
 public:
  PauseScreen(std::shared_ptr<PauseModel> pause, bool isLive, std::shared_ptr<PauseAnnouncer> announcer = nullptr,
              QWidget* parent = nullptr);
  ~PauseScreen() override;

  PauseScreenLook look() const;
  const std::shared_ptr<PauseModel>& pause() const { return pause_; }
  bool isLive() const { return isLive_; }

  // The step shown (the incoming one during a change); null when the step shows nothing.
  QWidget* stepView() const { return current_; }
  // Steps on their way out, still fading.
  int fadingSteps() const;
  design::VeilLight* light() const { return light_; }
  // The room line while it shows (or fades out); null otherwise.
  design::RoleText* roomLine() const;
  design::OrbHandoff* handoff() const { return handoff_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void applyEnvironment();
  void changeStep();
  QWidget* makeStep();
  void place(QWidget* part, Qt::Alignment alignment);
  void fade(QWidget* widget, double from, double to, bool dropAtEnd, bool isStep);
  void followRoomLine(bool animated);

  std::shared_ptr<PauseModel> pause_;
  bool isLive_;
  std::shared_ptr<PauseAnnouncer> announcer_;
  QGridLayout* grid_;
  design::VeilLight* light_;
  design::OrbHandoff* handoff_;
  QPointer<QWidget> current_;
  QWidget* roomHolder_ = nullptr;
  design::RoleText* roomText_ = nullptr;
  bool roomShown_ = false;
  std::unique_ptr<PartFades> fades_;
  Connection stepChanged_;
  Connection playerChanged_;
  Connection modelChanged_;
};

}  // namespace vossa::features
