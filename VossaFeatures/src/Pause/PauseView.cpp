#include <VossaFeatures/Pause/PauseView.h>

#include <VossaFeatures/Pause/PauseScreen.h>
#include <VossaFeatures/Pause/RestingVeilView.h>

#include <VossaAppCore/AppModel.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Environment.h>

#include <Platform/QtViewRecipe.h>

#include <QVBoxLayout>

#include <utility>

namespace vossa::features {

PauseView::PauseView(const blocking::Reach& reach, appcore::AppModel& model, std::shared_ptr<PauseAnnouncer> announcer,
                     QWidget* parent)
    : QWidget(parent), pause_(PauseModel::make(reach, model, PauseTiming::standard)), model_(model) {
  // The root of the pause's environment: the design record from the desktop, the user's text size.
  design::setVossaSystemAccessibility(this);
  applySettings();
  screen_ = new PauseScreen(pause_, true, std::move(announcer), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(screen_);
  setFocusProxy(screen_);  // the veil gives the keyboard to its content: the step shown takes it
  // The veil's panel takes the frame of the window it covers: the pause asks nothing of its size.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  settingsChanged_ = model_.settings.changed().connect([this](const appcore::MacSettings&) { applySettings(); });
}

PauseView::~PauseView() {
  settingsChanged_.disconnect();
  // The screen goes first, while this view is whole: leaving during a breath ends it there.
  delete screen_;
}

void PauseView::applySettings() {
  design::setVossaBiggerText(this, design::BiggerText(model_.settings->biggerTextSteps()));
}

void installVeilContent(appcore::AppModel& model, std::shared_ptr<PauseAnnouncer> announcer) {
  // The factories live in the model: they hold its lifetime token, never the model itself.
  appcore::AppModel* const owner = &model;
  const std::weak_ptr<const void> alive = model.lifetime();
  model.pauseContent = [owner, alive, announcer](const blocking::Reach& reach) {
    return platform::QtViewRecipe::view([owner, alive, announcer, reach](QWidget* parent) -> QWidget* {
      if (alive.expired()) return nullptr;
      return new PauseView(reach, *owner, announcer, parent);
    });
  };
  model.restingContentFactory = [](const blocking::AppIdentity&, const blocking::BlockDecision& decision,
                                   blocking::BlockDecision::Resting situation) {
    return platform::QtViewRecipe::view(
        [decision, situation](QWidget* parent) -> QWidget* { return new RestingVeilView(decision, situation, parent); });
  };
}

}  // namespace vossa::features
