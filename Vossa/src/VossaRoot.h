#pragma once
// The root widget of every application window (the status item's popover has its own): it holds
// the window's view and gives it the user's text size as the design environment's bigger-text
// steps, from the settings' `textSizeOffset` (whole steps of 2 points, none below 2, at most 4).
// A change of the setting reaches every window at once.
//
// Main thread only. The model must outlive the widget.

#include <VossaAppCore/AppModel.h>

#include <Foundation/Signal.h>

#include <QWidget>

namespace vossa::app {

class VossaRoot final : public QWidget {
 public:
  // Takes `content` over (it may be null: an empty root).
  VossaRoot(appcore::AppModel& model, QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }

 private:
  void apply();

  appcore::AppModel& model_;
  QWidget* content_;
  Connection settingsChanged_;
};

}  // namespace vossa::app
