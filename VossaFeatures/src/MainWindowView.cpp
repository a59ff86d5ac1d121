#include <VossaFeatures/MainWindowView.h>

#include "ForwardChanges.h"

namespace vossa::features {

MainWindowState::MainWindowState() {
  forwardChanges(draggedList, changed, forwards_);
  forwardChanges(focusPrefill, changed, forwards_);
  forwardChanges(pendingWebsite, changed, forwards_);
  forwardChanges(deletingBlock, changed, forwards_);
  forwardChanges(turningOff, changed, forwards_);
  forwardChanges(insightsRange, changed, forwards_);
  forwardChanges(blockDropTarget, changed, forwards_);
  forwardChanges(sheetPreview, changed, forwards_);
}

}  // namespace vossa::features
