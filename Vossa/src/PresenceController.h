#pragma once
// Keeps the application's activation policy (AppActivation.h): accessory (menu bar only) while no
// window of the application is visible and the settings record shows the status item, regular
// otherwise. Also holds the frame timing of the breathing menu-bar orb, so the status item can arm
// one timer per visible frame change instead of animating at a fixed rate.
//
// Main thread only. Names: orbFrame(at:period:) is orbFrame(t, period) and
// nextFrameChange(after:period:) is nextFrameChange(t, period).

#include <VossaAppCore/AppModel.h>

#include <Foundation/MainExecutor.h>
#include <Platform/RunningApp.h>

#include <functional>

namespace vossa::app {

class PresenceController {
 public:
  // `anyVisible` answers whether a window of the application is visible now: the window
  // coordinator's anyVisible(). The model must outlive the controller.
  PresenceController(appcore::AppModel& model, std::function<bool()> anyVisible);
  PresenceController(const PresenceController&) = delete;
  PresenceController& operator=(const PresenceController&) = delete;

  // The policy the model's settings and the windows ask for now.
  platform::ActivationPolicy wantedPolicy() const;
  // Sets the application object's policy to the wanted one; nothing when it is that already.
  void update();
  // update() for a callback that may outlive the controller (the window coordinator's
  // onVisibilityChange): does nothing once the controller is gone.
  std::function<void()> updateCallback();

  // The orb's frame (0...23) at `t` seconds for a breath of `period` seconds: a raised cosine
  // from 0 at the start of each period up to 23 at its middle and back, rounded half away from
  // zero; negative times fold into the same cycle. Frame 0 for a time that is not finite or a
  // period that is not finite and positive.
  static int orbFrame(double t, double period);
  // The time, on the scale of `t`, at which orbFrame next changes, plus a millisecond so a timer
  // armed for it fires strictly after the change; never earlier than t + 0.001. For input
  // orbFrame refuses: t + 0.001.
  static double nextFrameChange(double t, double period);

 private:
  appcore::AppModel& model_;
  std::function<bool()> anyVisible_;
  LifetimeToken alive_;
};

}  // namespace vossa::app
