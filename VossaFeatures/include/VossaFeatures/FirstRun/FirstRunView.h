#pragma once
// The content of the first-run window: the root `FirstRunView`, the screen `FirstRunScreen` that
// lays out the background, the soft light, the page of the current step and the footer, the
// footer `FirstRunFooter` with its phase indicator and the buttons that move the flow, and the
// light `FirstRunLight`. The pages are the step views (FirstRunBreathSteps.h, FirstRunSteps.h),
// made by `firstRunPage`.
//
// Root: the root of the window's design environment (the desktop's accessibility settings, and
// the user's text size as bigger-text steps, MacSettings::biggerTextSteps, again on every change
// of the settings), 720 x 560 points. It installs the model's `onClosableChange`, which passes
// every change of `canClose` on to the router's `setFirstRunClosable` while that is set, and it
// reports `canClose` there each time it is shown.
//
// Screen, from back to front: the window's background (`Palette.bg`); the light (the whole screen
// on the centred steps, else 1.6 times the screen centred at 22 % of its width and 42 % of its
// height, clipped); a column of the 40 pt title-bar band, the page and the footer; and, only
// without native controls, the stand-in title-bar circles 16 pt from the left and 14 pt from the
// top. The page takes the rest of the screen, padded 4 pt above and 48 pt beside, centred on the
// `breath`, `breathing` and `done` steps and at the top on the others; the `setup`, `browsers` and
// `block` pages scroll (ContentScroll). Each change of step makes a new page (its own state
// afresh): the old one answers no more and fades out while the new one fades in, along
// Animation::pauseCrossfade (0.6 s on the (0.37, 0, 0.63, 1) curve, or 0.4 s linear when the
// design record's or the desktop's reduce-motion setting is on), and the old page is deleted once
// its fade ends. The new page takes the keyboard focus when the focus was in the screen or
// nowhere, so its own keys (Escape ending the breath) answer at once. For assistive technologies
// the screen is one container named "Welcome to Vossa".
//
// Footer: 72 pt high, padded 28 pt on the left and 24 pt on the right: the phase indicator, a
// flexible space, then the step's controls, secondary before primary, 10 pt apart. Which controls
// each step has, their texts, actions and keys are `FirstRunFooterLook`; the primary button
// ("firstRun.primary", an extra-large capsule with the Return glyph) answers Return, the secondary
// ("firstRun.secondary", a large bordered button, or on the breath step the link
// "firstRun.skip") answers Escape where the table gives it. The keys are scoped to the screen.
// "Save Block" is disabled, and Return with it, while the draft has no list; the notifications row
// follows the app model's permission. "Open Vossa" runs `finish`, then `onFinish`, then opens the
// main window; "Done" runs `finish`, then `onFinish`.
//
// Threading: main thread only. Lifetime: the app model and the router must outlive the view and
// the model it uses (the closable callback reaches the router directly: the application's router
// lives as long as the application). A view made with a model only uses it (the caller keeps it);
// one made without owns its own.

#include <VossaFeatures/FirstRun/FirstRunModel.h>

#include <VossaDesign/Motion.h>

#include <Foundation/Signal.h>

#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace vossa::appcore {
class AppModel;
class Router;
}  // namespace vossa::appcore

namespace vossa::design {
class RoleText;
}

namespace vossa::features {

class InvisibleShortcuts;
class PartFades;
class TrafficLightsStandIn;

// ---- What the step decides

namespace FirstRunPages {
// The page is centred (`breath`, `breathing`, `done`), else at the top.
bool centred(FirstRunModel::Step step);
// The page scrolls (`setup`, `browsers`, `block`).
bool scrolls(FirstRunModel::Step step);
// 0, 1, 2 for the step's phase; 3 on `done`.
int phaseIndex(FirstRunModel::Step step);
}  // namespace FirstRunPages

// The page of a step: a new widget each time, without a parent. `isLive` lets the orbs of the
// breath and access-waiting pages breathe at rest.
QWidget* firstRunPage(FirstRunModel& firstRun, FirstRunModel::Step step, bool isLive);

// ---- Phase indicator

struct FirstRunPhaseLook {
  static constexpr double pillHeight = 6;
  static constexpr double currentWidth = 18, otherWidth = 6;
  static constexpr double pillSpacing = 6;
  static constexpr double spacing = 10;  // between the pills and the label

  std::array<double, 3> widths;
  std::array<bool, 3> accent;  // `Palette.accentText`, else `Palette.line` (a phase to come)
  QString label;
  QString accessibleLabel;  // "Step 2 of 3, This computer"

  static FirstRunPhaseLook of(FirstRunModel::Step step);
  friend bool operator==(const FirstRunPhaseLook&, const FirstRunPhaseLook&) = default;
};

// Three pills and the phase's name in `callout`, `textSecondary`; one static-text element read
// as the look's accessible label.
class FirstRunPhaseIndicator : public QWidget {
 public:
  explicit FirstRunPhaseIndicator(FirstRunModel::Step step, QWidget* parent = nullptr);
  void set(FirstRunModel::Step step);
  const FirstRunPhaseLook& look() const { return look_; }
  design::RoleText* label() const { return label_; }
  // The pills' rectangles in the indicator, in phase order.
  std::array<QRectF, 3> pills() const;

 private:
  class Pills;

  FirstRunPhaseLook look_;
  Pills* pills_;
  design::RoleText* label_;
};

// ---- Footer

// What a footer control does: one model operation (or two with the window owner's finish).
enum class FirstRunAction {
  skipBreath,
  begin,
  next,
  allowAccessibility,
  openAccessibilitySettings,
  turnOnLogin,
  openNotificationSettings,
  allowNotifications,
  setUpLater,
  saveBlock,
  openVossa,  // finish, onFinish, then the main window
  done,       // finish, then onFinish
};

struct FirstRunFooterLook {
  enum class Kind { link, button };
  struct Control {
    QString text;
    FirstRunAction action;
    Kind kind = Kind::button;
    bool escape = false;  // the secondary answers Escape (the primary always answers Return)
    bool enabled = true;
    friend bool operator==(const Control&, const Control&) = default;
  };

  std::optional<Control> secondary;
  std::optional<Control> primary;
  std::optional<QString> hint;  // in the place of the controls (the breath running)

  static FirstRunFooterLook of(FirstRunModel::Step step, bool notificationsDenied, bool draftHasLists);
  static FirstRunFooterLook of(const FirstRunModel& firstRun);
  friend bool operator==(const FirstRunFooterLook&, const FirstRunFooterLook&) = default;
};

class FirstRunFooter : public QWidget {
 public:
  static constexpr int fixedHeight = 72;
  static constexpr double leading = 28, trailing = 24;
  static constexpr double spacing = 10;
  static constexpr double minimumGap = 8;
  static constexpr double skipPadding = 8;
  // The primary button's key glyph: Return, shown as text.
  static constexpr const char* returnGlyph = "\u21a9\ufe0e";

  // The keys answer while the focus is inside `keyScope` (the screen).
  FirstRunFooter(FirstRunModel& firstRun, appcore::Router& router, std::function<void()> onFinish, QWidget& keyScope,
                 QWidget* parent = nullptr);
  ~FirstRunFooter() override;

  // What it shows now.
  const FirstRunFooterLook& look() const { return look_; }
  FirstRunPhaseIndicator* phase() const { return phase_; }
  // The controls shown now; null where the step has none.
  QAbstractButton* primary() const { return primary_; }
  QAbstractButton* secondary() const { return secondary_; }
  design::RoleText* hint() const { return hint_; }

  // Runs an action as its control does.
  void run(FirstRunAction action);

 private:
  void refresh();
  void rebuild();

  FirstRunModel& firstRun_;
  appcore::Router& router_;
  std::function<void()> onFinish_;
  QWidget& keyScope_;
  FirstRunFooterLook look_;
  FirstRunPhaseIndicator* phase_;
  QWidget* controls_ = nullptr;
  QAbstractButton* primary_ = nullptr;
  QAbstractButton* secondary_ = nullptr;
  design::RoleText* hint_ = nullptr;
  QPointer<InvisibleShortcuts> keys_;
  Connection stepChanged_;
  Connection draftChanged_;
  Connection permissionChanged_;
};

// ---- Light

class FirstRunLight : public QWidget {
 public:
  static constexpr double scale = 1.6;
  static constexpr double centreX = 0.22, centreY = 0.42;

  explicit FirstRunLight(bool centred, QWidget* parent = nullptr);
  void set(bool centred);
  bool centred() const { return centred_; }
  // Where the light is drawn for a screen of `size` (before the clip to the screen).
  static QRectF lightRect(const QSizeF& size, bool centred);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool centred_;
};

// ---- Screen

class FirstRunScreen : public QWidget {
 public:
  static constexpr int band = 40;
  static constexpr int pageTop = 4, pageSide = 48;
  static constexpr int trafficLeading = 16, trafficTop = 14;

  FirstRunScreen(FirstRunModel& firstRun, appcore::Router& router, std::function<void()> onFinish, bool isLive,
                 QWidget* parent = nullptr);
  ~FirstRunScreen() override;

  // The page of the step shown now (the incoming one during a change), and its padded frame.
  QWidget* page() const { return page_; }
  QWidget* pageFrame() const { return frame_; }
  // Pages on their way out, still fading.
  int fadingPages() const;
  bool reducesMotion() const;
  design::Animation crossfade() const { return design::Animation::pauseCrossfade(reducesMotion()); }

  FirstRunLight* light() const { return light_; }
  FirstRunFooter* footer() const { return footer_; }
  TrafficLightsStandIn* trafficLights() const { return trafficLights_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void showStep();
  QWidget* makeFrame(FirstRunModel::Step step);
  void applyEnvironment();
  void focusPageIfNone();

  FirstRunModel& firstRun_;
  bool isLive_;
  FirstRunModel::Step shown_;
  FirstRunLight* light_;
  QWidget* pages_;
  QWidget* frame_ = nullptr;
  QWidget* page_ = nullptr;
  FirstRunFooter* footer_;
  TrafficLightsStandIn* trafficLights_;
  std::unique_ptr<PartFades> fades_;
  Connection stepChanged_;
};

// ---- Root

class FirstRunView : public QWidget {
 public:
  static constexpr QSize contentSize{720, 560};

  // The window owner's model, which must outlive the view.
  FirstRunView(FirstRunModel& firstRun, appcore::AppModel& model, appcore::Router& router,
               std::function<void()> onFinish, QWidget* parent = nullptr);
  // A model of its own: on `breath`, no accessibility poll, the standard pause timing, a 1 s poll.
  FirstRunView(appcore::AppModel& model, appcore::Router& router, std::function<void()> onFinish,
               QWidget* parent = nullptr);
  ~FirstRunView() override;

  FirstRunModel& firstRun() const { return *firstRun_; }
  FirstRunScreen* screen() const { return screen_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void applySettings();

  std::unique_ptr<FirstRunModel> owned_;
  FirstRunModel* firstRun_;
  appcore::AppModel& model_;
  appcore::Router& router_;
  FirstRunScreen* screen_;
  Connection settingsChanged_;
};

}  // namespace vossa::features
