#pragma once
// What a veil shows: the pause over the window the user reached for, and the veils' factories
// that the application gives its app model at start-up.
//
// `PauseView` owns the pause model of one reach (made with the standard timing when the view is
// made, so each view is a new pause) and shows it in a live `PauseScreen`. It is the root of the
// pause's design environment: the design record follows the desktop's accessibility settings, and
// the user's text size becomes the bigger-text steps (MacSettings::biggerTextSteps), again on
// every change of the settings, so every pause on screen follows it at once.
//
// `installVeilContent` sets the app model's `pauseContent` and `restingContentFactory` to
// factories of these views: every pause call gives a view of a new `PauseView` for its reach, every
// resting call one of a `RestingVeilView` of the decision and situation (the application's
// identity is not used). The views hold the app model's lifetime token, not the model: a view made
// after the model is gone is empty.
//
// Ownership: the view shares its pause model with the screen and its steps; the app model must
// outlive the view. Main thread only.

#include <VossaFeatures/Pause/PauseModel.h>
#include <VossaFeatures/Pause/PauseSteps.h>
#include <VossaFeatures/Pause/PauseTiming.h>

#include <VossaBlocking/Reach.h>

#include <Foundation/Signal.h>

#include <QWidget>

#include <memory>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

class PauseScreen;

class PauseView : public QWidget {
 public:
  // `announcer` speaks the steps' announcements (none: nothing is announced).
  PauseView(const blocking::Reach& reach, appcore::AppModel& model,
            std::shared_ptr<PauseAnnouncer> announcer = nullptr, QWidget* parent = nullptr);
  ~PauseView() override;

  const std::shared_ptr<PauseModel>& pause() const { return pause_; }
  PauseScreen* screen() const { return screen_; }

 private:
  void applySettings();

  std::shared_ptr<PauseModel> pause_;
  appcore::AppModel& model_;
  PauseScreen* screen_;
  Connection settingsChanged_;
};

// Gives the app model its two factories of veil content (see above).
void installVeilContent(appcore::AppModel& model, std::shared_ptr<PauseAnnouncer> announcer = nullptr);

}  // namespace vossa::features
