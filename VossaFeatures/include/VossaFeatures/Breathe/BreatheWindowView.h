#pragma once
// The breathe window's content: the root `BreatheWindowView`, the size-dependent
// `BreatheWindowScreen`, the two window layouts of `BreatheWindowLayout` (small and large) and the
// drawn title-bar circles `TrafficLightsStandIn`. The steps inside are the step stack's
// (BreatheSteps.h); the floating orb is FloatingOrbView.h.
//
// Root: holds the screen, is the root of the window's design environment (the desktop's
// accessibility settings, and the user's text size as bigger-text steps, MacSettings::
// biggerTextSteps, again on every change of the settings) and asks nothing of its size, so the
// window coordinator can move it, unchanged, between the breathe window and the 160 x 160
// floating panel.
//
// Screen: at every layout pass it picks by its own size: narrower than 240 the floating orb;
// at least 960 x 720 the large layout; otherwise the small one. A change of presentation swaps
// the view inside (the old one goes later, never inside the call) and leaves the breath alone; the
// keyboard focus follows into the new view when it was in the old one.
//
// Layout, from back to front: the window's background (`Palette.bg`), the soft light (the window
// light in the small layout, the room light in the large one), and a column of the title bar
// (small layout only: 52 points, the title in `headline` hidden from assistive technologies, the
// stand-in circles at the leading edge when the window has no native controls, and the 28 pt
// shrink button at the trailing edge with the tooltip "Shrink to a floating orb Ctrl+Shift+M",
// calling Router::shrinkBreatheWindow when the shell set it) over the step area. In the large
// layout the step area fills the screen and the player centres itself; in the small one the steps
// start right under the title bar. The layout owns the orb hand-off and publishes it as
// `vossaVeilOrbNamespace` unless motion is reduced (the design record's flag or the desktop's
// setting), so the step views' orbs glide between steps; the steps cross-fade (BreatheStepStack).
// For assistive technologies the layout is one container named "Breathe".
//
// Ownership: a view made with a start key owns its window model; one given a model only uses it
// (the caller keeps it). The app model and the router must outlive the view. Main thread only.

#include <VossaFeatures/Breathe/BreatheWindowModel.h>
#include <VossaFeatures/Pause/PauseSteps.h>

#include <VossaDesign/Motion.h>
#include <VossaDesign/VeilScale.h>

#include <DomainModel/Breathing.h>
#include <Foundation/Signal.h>

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace vossa::appcore {
class AppModel;
class Router;
}  // namespace vossa::appcore

namespace vossa::design {
class ChromeCircleButton;
class OrbHandoff;
class RoleText;
struct EnvironmentValues;
}  // namespace vossa::design

namespace vossa::features {

class BreatheStepStack;
class FloatingOrbView;

// The three presentations of the breathe window's content.
enum class BreatheWindowPresentation { floatingOrb, small, large };

// What the screen shows at a size.
BreatheWindowPresentation breatheWindowPresentation(const QSize& size);

// What a window layout shows, from its size class and the environment.
struct BreatheWindowLayoutLook {
  static constexpr double titleBarHeight = 52;
  static constexpr double titleLeading = 16, titleTrailing = 14;
  static constexpr double shrinkSize = 28;

  bool isLarge;
  design::VeilLight::Placement light;
  bool reduceMotion;
  bool titleBar;        // the small layout's title bar with the shrink button
  bool trafficLights;   // the stand-in circles in it (no native controls)

  design::Animation crossfade() const { return design::Animation::pauseCrossfade(reduceMotion); }
  design::Animation handoff() const { return design::Animation::orbHandoff(reduceMotion); }

  static BreatheWindowLayoutLook of(bool isLarge, const design::EnvironmentValues& environment);
  friend bool operator==(const BreatheWindowLayoutLook&, const BreatheWindowLayoutLook&) = default;
};

// The shrink button's tooltip: its label, a space and the floating-orb command's keys by name.
QString breatheShrinkToolTip();

// Where the window's three title-bar buttons sit when it has none: three 12 pt circles in
// `Palette.line`, 8 apart. Inert and hidden from assistive technologies.
class TrafficLightsStandIn : public QWidget {
 public:
  static constexpr double diameter = 12;
  static constexpr double spacing = 8;

  explicit TrafficLightsStandIn(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class BreatheWindowLayout : public QWidget {
 public:
  BreatheWindowLayout(BreatheWindowModel& breathe, appcore::Router& router, bool isLive, bool isLarge,
                      std::shared_ptr<PauseAnnouncer> announcer, QWidget* parent = nullptr);

  BreatheWindowLayoutLook look() const;
  bool isLarge() const { return isLarge_; }

  design::VeilLight* light() const { return light_; }
  design::OrbHandoff* handoff() const { return handoff_; }
  BreatheStepStack* steps() const { return steps_; }
  // The small layout's title bar and its parts; null in the large one (the circles also with
  // native controls).
  QWidget* titleBar() const { return titleBar_; }
  design::RoleText* title() const { return title_; }
  TrafficLightsStandIn* trafficLights() const { return trafficLights_; }
  design::ChromeCircleButton* shrinkButton() const { return shrink_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyEnvironment();

  bool isLarge_;
  design::VeilLight* light_;
  design::OrbHandoff* handoff_;
  BreatheStepStack* steps_;
  QWidget* titleBar_ = nullptr;
  design::RoleText* title_ = nullptr;
  QWidget* titleRow_ = nullptr;
  TrafficLightsStandIn* trafficLights_ = nullptr;
  design::ChromeCircleButton* shrink_ = nullptr;
};

class BreatheWindowScreen : public QWidget {
 public:
  BreatheWindowScreen(BreatheWindowModel& breathe, appcore::Router& router, bool isLive, bool showsFloatingControls,
                      std::shared_ptr<PauseAnnouncer> announcer, QWidget* parent = nullptr);

  BreatheWindowPresentation presentation() const { return presentation_; }
  // The view shown: a FloatingOrbView or a BreatheWindowLayout.
  QWidget* shown() const { return shown_; }
  FloatingOrbView* floatingOrb() const;
  BreatheWindowLayout* layoutView() const;

  QSize sizeHint() const override { return {520, 560}; }
  QSize minimumSizeHint() const override { return {}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void present(BreatheWindowPresentation presentation);

  BreatheWindowModel& breathe_;
  appcore::Router& router_;
  bool isLive_;
  bool showsFloatingControls_;
  std::shared_ptr<PauseAnnouncer> announcer_;
  BreatheWindowPresentation presentation_;
  QWidget* shown_ = nullptr;
};

class BreatheWindowView : public QWidget {
 public:
  // A new window model with the standard pause timing: the picker without a key, that breath at
  // once with one.
  BreatheWindowView(appcore::AppModel& model, appcore::Router& router, std::optional<domain::SessionKey> start,
                    std::shared_ptr<PauseAnnouncer> announcer = nullptr, QWidget* parent = nullptr);
  // The caller's window model, which must outlive the view.
  BreatheWindowView(BreatheWindowModel& breathe, appcore::AppModel& model, appcore::Router& router,
                    std::shared_ptr<PauseAnnouncer> announcer = nullptr, QWidget* parent = nullptr);
  ~BreatheWindowView() override;

  BreatheWindowModel& breathe() const { return *breathe_; }
  BreatheWindowScreen* screen() const { return screen_; }

 private:
  void applySettings();

  std::unique_ptr<BreatheWindowModel> owned_;
  BreatheWindowModel* breathe_;
  appcore::AppModel& model_;
  BreatheWindowScreen* screen_;
  Connection settingsChanged_;
};

}  // namespace vossa::features
