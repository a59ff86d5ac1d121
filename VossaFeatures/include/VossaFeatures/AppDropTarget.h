#pragma once
// Application drops and pastes on a widget.
//
// AppDropTarget makes a widget a drop target for applications: it turns the widget's drag-enter,
// drag-move, drag-leave and drop events into the calls of an AppDropDelegate made from its
// catalogue, state, key and action. Only drags that carry "text/uri-list" with at least one file
// URL are accepted; anything else (plain text, an image, web addresses only) is refused at the
// door and never touches the state. It is a child of the widget and ends with it; its tasks hold
// its lifetime, so a lookup that finishes after the widget has gone does nothing.
//
// readPastedApps is the paste command's reader: the same items and the same one-after-another
// adding as a drop, with no highlight.
//
// Main thread only. The catalogue, the state and whatever `add` reaches must outlive the widget.

#include <VossaFeatures/AppDropDelegate.h>

#include <Foundation/MainExecutor.h>
#include <Foundation/UUID.h>

#include <QObject>

#include <memory>

class QEvent;
class QMimeData;
class QWidget;

namespace vossa::features {

class AppDropTarget final : public QObject {
 public:
  // Installs itself on `widget` (and lets the widget accept drops); owned by the widget.
  AppDropTarget(QWidget* widget, appcore::AppCatalog& catalog, AppDropState& state, UUID key, AddApp add,
                MainExecutor& executor);

  // The delegate the events go to.
  AppDropDelegate delegate() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  appcore::AppCatalog& catalog_;
  AppDropState& state_;
  UUID key_;
  AddApp add_;
  MainExecutor& executor_;
  LifetimeToken lifetime_;
};

// Adds the applications among `pasted` (the clipboard's data) with `add`, one after another in the
// order of its URLs, each only after the previous one has been dealt with; returns at once.
// Nothing is added once `lifetime` has ended.
void readPastedApps(const QMimeData& pasted, appcore::AppCatalog& catalog, AddApp add, MainExecutor& executor,
                    std::weak_ptr<const void> lifetime);

}  // namespace vossa::features
