#pragma once
// One sheet on screen: a widget shown over a parent as a window-modal dialog, transient for the
// parent's window, so the window (or the sheet) beneath takes no input while it shows. A sheet
// presented from inside another sheet is modal to that sheet.
//
// The dialog is `width` points wide and, unless a height is given, as tall as its content asks
// for at that width; a content that changes its height later (a sheet moving to its next page)
// gets the dialog's height changed with it. Presenting moves the keyboard focus into the content (its first focusable
// widget); dismissal gives it back to the widget that had it before, in its window.
//
// Whatever closes it (Escape, the window manager's close, the content closing its window, or the
// presenter through dismiss()), the dialog hides and `onDismissed` runs exactly once. The dialog
// is a child of `parent`, so it reads the parent's design environment and its entries. Deleting
// a presentation that still shows closes it without calling back.
//
// Main thread only.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

namespace vossa::features {

class SheetPresentation : public QDialog {
 public:
  // Takes `content` over.
  SheetPresentation(QWidget* content, QWidget* parent, double width, std::optional<double> height,
                    std::function<void()> onDismissed);
  ~SheetPresentation() override;

  QWidget* content() const { return content_; }
  // Whether it has been dismissed (it then stays hidden).
  bool dismissed() const { return dismissed_; }

  // Shows the sheet and moves the focus into it.
  void present();
  // Closes the sheet as the presenter; nothing happens once it is dismissed.
  void dismiss();

 protected:
  void done(int result) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finish();
  // The dialog's size for the content at the width (and the height, when one was given).
  void fit();

  QWidget* content_;
  int width_;
  std::optional<double> height_;
  QPointer<QWidget> focusBefore_;
  std::function<void()> onDismissed_;
  bool dismissed_ = false;
};

}  // namespace vossa::features
