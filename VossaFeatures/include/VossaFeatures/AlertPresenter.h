#pragma once
// The program's one way to ask the user for a confirmation: an alert with a title (the message),
// a line of detail (the informative text), a destructive button and a cancel button. The Blocks
// and Lists sections, the Block sheet, the main menu's Delete, the Today view's turn-off and the
// settings' reset all ask through this port.
//
// `present` returns at once; the answer comes later through the callback, exactly once, on the
// main thread: `confirm` only when the destructive button was chosen, `cancel` for the cancel
// button, Escape, closing the alert's window, or the alert going away with the window it covers.
// A caller looks up again, in the callback, whatever the alert asked about: it may be gone or
// changed by then.
//
// MessageBoxAlertPresenter is the live one: a window-modal QMessageBox over the given window
// (application-modal when there is none), opened with open(), so no nested event loop runs; the
// destructive button is the default (Return) and Escape cancels. RecordingAlertPresenter
// (RecordingAlertPresenter.h) answers in tests. Main thread only.

#include <functional>
#include <string>

class QWidget;

namespace vossa::features {

struct Alert {
  std::string message;          // the title
  std::string informativeText;  // the detail under it
  std::string confirm;          // the destructive button
  std::string cancel;           // the cancel button
  friend bool operator==(const Alert&, const Alert&) = default;
};

enum class AlertAnswer { confirm, cancel };

class AlertPresenter {
 public:
  using Answer = std::function<void(AlertAnswer)>;
  virtual ~AlertPresenter() = default;
  // Shows the alert over `window` (the window's top level is used; null: no window).
  virtual void present(const Alert& alert, QWidget* window, Answer answer) = 0;
};

class MessageBoxAlertPresenter final : public AlertPresenter {
 public:
  // The object name of every alert's box, for tests and accessibility tools.
  static constexpr const char* objectName = "alert";

  void present(const Alert& alert, QWidget* window, Answer answer) override;
};

}  // namespace vossa::features
