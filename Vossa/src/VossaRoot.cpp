/*
 * Wraps a window's view and passes the text-size steps on to the design environment, at
 * construction and after each settings change.
 */
#include "VossaRoot.h"

#include <VossaDesign/Environment.h>

#include <QVBoxLayout>

namespace vossa::app {

VossaRoot::VossaRoot(appcore::AppModel& model, QWidget* content, QWidget* parent)
    : QWidget(parent), model_(model), content_(content) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (content_) layout->addWidget(content_);
  // The signal reports only later changes, so the first value is applied directly.
  apply();
  settingsChanged_ = model_.settings.changed().connect([this](const appcore::MacSettings&) { apply(); });
}

void VossaRoot::apply() { design::setVossaBiggerText(this, design::BiggerText(model_.settings->biggerTextSteps())); }

}  // namespace vossa::app
