#pragma once
// Setting up the guard (the privileged helper that keeps Ultra Hard mode in force when Vossa is
// switched off, force-quit or moved to the Bin): the flow's model, its sheet, the row its pages
// use and the card that offers it.
//
// GuardSetupModel walks the steps explain, waiting, done and failed:
//   - made with a step, it starts there; without one, from the app model's helper state read then
//     (enabled: done, requiresApproval: waiting, notRegistered: explain). It starts no polling.
//   - setUp() (from explain or failed, one request at a time: `isWorking`) asks the app model to
//     install the helper and moves by the answer: enabled to done, requiresApproval to waiting and
//     starts polling, notRegistered to failed. The app model itself opens the login-items pane on
//     requiresApproval; this model never does.
//   - while waiting, the poll loop asks the app model's checkHelper() once every `pollInterval`
//     seconds (a one-shot timer of the app model's executor, armed again after each poll); the
//     first poll that finds the helper enabled moves to done and ends the loop.
//
// Ownership and lifetime: the model is shared (make()); the sheet holds it. A setUp() in flight
// holds it too, so an answer that comes after the sheet went away still moves the step, and on
// waiting still starts polling. The poll timer belongs to the model and holds only its lifetime
// token: once the last holder lets the model go, the loop ends with it. Nothing polls the helper
// for a model nobody holds. The app model must outlive every use of the model; an answer that
// comes after the app model is gone changes nothing.
//
// GuardSetupSheet shows one page per step on SheetScaffold: explain (four GuardRows and the next
// step; Not Now and Continue, disabled while `isWorking`), waiting (a 12 pt orb that breathes
// while live with the waiting line, and for a user who is not an administrator a line saying so;
// Not Now and Open Login Items), done (one GuardRow; Done) and failed (no content; Close). When
// shown it starts the model's polling if `isLive`; when hidden it stops it. A sheet that is not
// live draws the orb at rest and starts no polling when shown, but a continue that reaches waiting
// polls all the same (the model does that). The registration goes only through the app model's
// system setup: the sheet asks for, keeps and passes no password and runs no command.
//
// GuardRow: the symbol on a 26 pt `surface2` disc beside a line of `body` text, 4 pt lower.
// GuardCard: lock.shield, the card's title and body read as one element, and a small bordered
// "Set it up…" button, 14 pt in from every side of a radius-10 `surface2` plate.
//
// GuardSetupPresenter shows the sheet over a view's window while the router's `guardSetup` holds a
// step, as the blocking settings pane does: a new live model at that step with 1 s polls, 520 pt
// wide, as tall as its page. Its close sets the step to none, and so does a dismissal by the
// window system; setting the step to none dismisses it.
//
// Names: init(model:step:pollInterval:) is GuardSetupModel::make. Main thread only.

#include <VossaAppCore/GuardSetupStep.h>  // and the helper's states

#include <VossaDesign/IdleBreathClock.h>

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {
class AppModel;
class Router;
}  // namespace vossa::appcore

namespace vossa::design {
class BorderedButton;
class Orb;
class RoleText;
}  // namespace vossa::design

namespace vossa::features {

using appcore::GuardSetupStep;

class SheetPresentation;
class SheetScaffold;

class GuardSetupModel : public std::enable_shared_from_this<GuardSetupModel> {
 public:
  // The wait between two polls in both places the sheet is shown.
  static constexpr TimeInterval livePollInterval = 1.0;

  static std::shared_ptr<GuardSetupModel> make(appcore::AppModel& model, std::optional<GuardSetupStep> step,
                                               TimeInterval pollInterval);
  ~GuardSetupModel();
  GuardSetupModel(const GuardSetupModel&) = delete;
  GuardSetupModel& operator=(const GuardSetupModel&) = delete;

  appcore::AppModel& model() const { return model_; }
  TimeInterval pollInterval() const { return pollInterval_; }
  // Whether a poll loop runs.
  bool isPolling() const { return polling_; }

  void setUp();
  void startPolling();
  void stopPolling();
  // One poll: true when polling should end (the helper was found enabled).
  bool pollOnce();

  Observed<GuardSetupStep> step;
  Observed<bool> isWorking{false};
  // After any change of the fields above.
  Signal<> changed;

 private:
  struct Private {};

 public:
  GuardSetupModel(Private, appcore::AppModel& model, GuardSetupStep step, TimeInterval pollInterval);

 private:
  void answered(helper::HelperState state);
  void armPoll();
  void pollFired();

  appcore::AppModel& model_;
  std::weak_ptr<const void> modelAlive_;
  TimeInterval pollInterval_;
  bool polling_ = false;
  TimerHandle pollTimer_;
  std::vector<Connection> forwards_;
  LifetimeToken alive_;
};

// A line of the guard's pages: the symbol at the small image scale in `textSecondary`, centred on
// a 26 pt circle of `surface2` (hidden from assistive technologies), 12 pt beside `text` in `body`
// and `textPrimary`, wrapped to its full height, 4 pt below the row's top.
class GuardRow : public QWidget {
 public:
  static constexpr double discSide = 26;
  static constexpr double spacing = 12;
  static constexpr double textTop = 4;

  GuardRow(const char* symbol, const QString& text, QWidget* parent = nullptr);

  const char* symbol() const { return symbol_; }
  design::RoleText* text() const { return text_; }

 private:
  const char* symbol_;
  design::RoleText* text_;
};

// The compact offer to set the guard up, worded for an administrator or not.
class GuardCard : public QWidget {
 public:
  static constexpr double padding = 14;
  static constexpr double radius = 10;
  static constexpr double spacing = 12;
  static constexpr double textSpacing = 2;
  static constexpr double symbolSide = 26;

  GuardCard(bool admin, std::function<void()> setUp, QWidget* parent = nullptr);

  bool admin() const { return admin_; }
  // The title and body, read as one element.
  QWidget* texts() const { return texts_; }
  design::BorderedButton* button() const { return button_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool admin_;
  std::function<void()> setUp_;
  QWidget* texts_;
  design::BorderedButton* button_;
};

class GuardSetupSheet : public QWidget {
 public:
  // The waiting orb's side.
  static constexpr double orbSide = 12;
  static constexpr double rowSpacing = 10;
  static constexpr double statusSpacing = 8;

  // The explain page's rows for an administrator or not, in order: symbol and text.
  struct Row {
    const char* symbol;
    std::string text;
    friend bool operator==(const Row&, const Row&) = default;
  };
  static std::vector<Row> explainRows(bool admin);

  // `close` dismisses the sheet; it is run from a copy, so it may delete the sheet.
  GuardSetupSheet(std::shared_ptr<GuardSetupModel> setup, std::function<void()> close, bool isLive,
                  QWidget* parent = nullptr);
  ~GuardSetupSheet() override;

  GuardSetupModel& setup() const { return *setup_; }
  bool isLive() const { return isLive_; }
  // The page shown now, and the step it shows.
  SheetScaffold* page() const { return page_; }
  GuardSetupStep pageStep() const { return pageStep_; }
  // The waiting page's orb (null on the other pages) and whether it is being redrawn.
  design::Orb* orb() const { return orb_; }
  bool isAnimatingOrb() const { return orbBreath_.isBreathing(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void showPage();
  std::unique_ptr<QWidget> explainContent(bool admin);
  std::unique_ptr<QWidget> waitingContent(bool admin);
  std::unique_ptr<QWidget> doneContent(bool admin);
  void closeSheet();
  void updateOrb();

  std::shared_ptr<GuardSetupModel> setup_;
  std::function<void()> close_;
  bool isLive_;
  SheetScaffold* page_ = nullptr;
  GuardSetupStep pageStep_ = GuardSetupStep::explain;
  design::Orb* orb_ = nullptr;
  // The waiting orb follows the idle breath (IdleBreath.h) while the sheet is live and shown.
  design::IdleBreathClock::Follower orbBreath_;
  Connection stepChanged_;
  Connection workingChanged_;
  LifetimeToken alive_;
};

// Lives as long as `host` (its Qt parent); the model and the router must outlive it.
class GuardSetupPresenter : public QObject {
 public:
  static constexpr double sheetWidth = 520;

  GuardSetupPresenter(QWidget& host, appcore::AppModel& model, appcore::Router& router);
  ~GuardSetupPresenter() override;

  // The sheet that shows; null while none does.
  SheetPresentation* sheet() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();

  QWidget& host_;
  appcore::AppModel& model_;
  appcore::Router& router_;
  QPointer<SheetPresentation> sheet_;
  Connection stepChanged_;
};

}  // namespace vossa::features
