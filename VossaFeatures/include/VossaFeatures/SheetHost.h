#pragma once
// The main window's sheet host: the one place that turns the router's sheet value into the sheet
// the window shows, with its inputs, its one close action and its size.
//
// SheetHost::size is the size rule alone: the Block editors (newBlock, editBlock) 560 pt wide and
// H - 50 tall within 320 to 820, the list editors (newList, editList) 560 wide and H - 50 within
// 320 to 720, H being the main window's height; every other sheet 520 wide and as tall as its
// content.
//
// SheetHost is the widget the main window presents (through SheetPresentation, or in the drawn
// window's card): made once per sheet value, it makes its sheet once, when it is built, and keeps
// it (with the draft, setup, source and player that sheet was given) for its life, so nothing
// that changes afterwards (the window state's pendingWebsite, the model) replaces what the user is
// editing; a new sheet value is a new host. It reads, when it is built:
//   newBlock       the Block editor with a new draft from the case's template, its name field
//                  focused exactly under the `nameFocused` preset;
//   editBlock      the Block editor with the stored Block's draft;
//   editList       the list editor with the stored list's draft, the window state's
//                  pendingWebsite as its website text; under the `websiteTyped` preset that text
//                  instead, committed at once, with the websites field focused;
//   newList        the list editor with a new, empty draft;
//   safetyCheck    the safety check for the named Block while the model still has it (confirm
//                  turns Ultra Hard mode on for it, its result not read, then closes; ticked under
//                  the `checked` preset); otherwise for a focus with the state's focusPrefill, else
//                  the model's focusSetup, never ticked, whose confirm sets focusPrefill to that
//                  setup made firm and Ultra Hard and moves the router to the focus sheet (without
//                  the close action);
//   endEarly,      the ending sheet of that kind (EndingSheet::make: the source running now, a new
//   emergencyExit  player, the breath frozen under `breathAt`, at its question under `confirm`);
//   focus          the focus sheet from the state's focusPrefill, else the model's focusSetup.
// Every sheet gets the one close action (closeAction): the router's sheet becomes none, then the
// state's pendingWebsite. A sheet value naming a Block or list the model does not have (a stale
// deep link or menu) makes no sheet: the host clears the router's sheet on the next turn of the
// model's executor (while the router still holds that value), so it closes at once and nothing is
// saved.
//
// The host sets the design environment's `mainWindowMetrics` to its metrics for everything inside
// it; a presenter that follows the window's size gives it the new metrics through setMetrics, and
// the editors' size follows. The sheet fills the host.
//
// Main thread only. The model, the router and the state must outlive the host.

#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MainWindowView.h>

#include <Foundation/MainExecutor.h>
#include <VossaAppCore/Router.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

class SheetHost : public QWidget {
 public:
  static constexpr double editorWidth = 560;
  static constexpr double sheetWidth = 520;
  // The editors are the window's height less this, within their bounds.
  static constexpr double editorInset = 50;
  static constexpr double editorMinHeight = 320;
  static constexpr double blockEditorMaxHeight = 820;
  static constexpr double listEditorMaxHeight = 720;

  struct Size {
    double width;
    // None: as tall as the sheet's content at the width.
    std::optional<double> height;
    friend bool operator==(const Size&, const Size&) = default;
  };
  static Size size(const appcore::Router::Sheet& sheet, MainWindowMetrics metrics);

  // The one close action of every sheet the host makes: the router's sheet becomes none (which
  // dismisses the sheet), then the state's pendingWebsite. Both must outlive the action.
  static std::function<void()> closeAction(appcore::Router& router, MainWindowState& state);

  SheetHost(appcore::Router::Sheet sheet, appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
            MainWindowMetrics metrics, QWidget* parent = nullptr);
  ~SheetHost() override;
  SheetHost(const SheetHost&) = delete;
  SheetHost& operator=(const SheetHost&) = delete;

  const appcore::Router::Sheet& sheet() const { return sheet_; }
  MainWindowMetrics metrics() const { return metrics_; }
  void setMetrics(MainWindowMetrics metrics);
  // The sheet made for the value; null when it named something that is gone.
  QWidget* content() const { return content_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;

 private:
  QWidget* make();
  void place();

  appcore::Router::Sheet sheet_;
  appcore::AppModel& model_;
  appcore::Router& router_;
  MainWindowState& state_;
  MainWindowMetrics metrics_;
  QPointer<QWidget> content_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
