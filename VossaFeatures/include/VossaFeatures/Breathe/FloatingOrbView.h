#pragma once
// The breathe window shrunk into a corner of the screen: a 160 x 160 card (the design system's
// card in `Palette.popoverFill`, radius 20, resting edge) with a breathing orb inside a progress
// ring, one line under it, and two small round controls that bring the window back or end the
// breath (or close the window). It drives the same window model as the window, so the breath runs
// on untouched while the window is shrunk; the breathe window's screen shows it whenever its
// content is narrower than 240 points (BreatheWindowView.h).
//
// The face: while the model is on the player step with a player, the live face (the ring at the
// share of the script done, the session's live pose, "In · 0:42": the cue, empty when there is
// none, and the time left), redrawn on a 33 ms timer of the app model's executor that runs only
// while the session runs and the view is shown; otherwise the still face (the ring empty on the
// picker and full when done, the orb exhaled, "Ground · 5 min" or "Done"). Either face is one
// element for assistive technologies, named by the catalogue's floating labels.
//
// The controls (expand at the top left, end at the top right, 24 pt circles inset 8) are there
// only while the pointer is over the card, a control has the keyboard focus, or `forcesControls`
// holds; otherwise they are not in the view at all. They fade in and out. Tab from the card
// brings them and focuses the first. Expand calls `Router::expandBreatheWindow`; end (and Escape)
// ends a playing breath and then expands, so the window shows how it ended, and otherwise calls
// `Router::closeBreatheWindow`; a callback the shell has not set does nothing. Space pauses or
// resumes the breath (the model ignores it outside a breath). Both keys are taken without
// modifiers while the focus is in the card.
//
// The card's shape decides where the pointer counts: the hover, the presses and the drag all
// stop at its rounded edge, and the view clips itself to that shape (`cardRegion`), which the
// floating panel also takes as its own window shape so that clicks in its corners reach the
// windows beneath. A press anywhere on the card (not on a control) moves its window through the
// window manager (QWindow::startSystemMove).
//
// Ownership: the window model, the app model and the router must outlive the view. Main thread
// only; the constructor asserts it.

#include <VossaFeatures/Breathe/BreatheWindowModel.h>

#include <VossaDesign/Motion.h>
#include <VossaDesign/OrbPose.h>
#include <VossaDesign/Tween.h>

#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <optional>

namespace vossa::appcore {
class Router;
}

namespace vossa::design {
class ChromeCircleButton;
}

namespace vossa::features {

// What the card shows at one moment, from the window model and its player's session.
struct FloatingOrbFace {
  static constexpr double cardSize = 160;
  static constexpr double cardRadius = 20;
  static constexpr double ringSize = 112, ringLineWidth = 2;
  static constexpr double orbSize = 92;
  static constexpr double top = 14;      // above the ring
  static constexpr double spacing = 4;   // between the ring and the line
  static constexpr double controlSize = 24;
  static constexpr double controlInset = 8;

  bool live;  // the live face (a player on the player step), else the still one
  double progress;
  design::OrbPose pose;
  QString line;   // "In · 0:42", "Ground · 5 min", "Done"
  QString label;  // what assistive technologies read
  bool moving;    // the session runs: frames follow the clock

  static FloatingOrbFace of(const BreatheWindowModel& breathe);
  friend bool operator==(const FloatingOrbFace&, const FloatingOrbFace&) = default;
};

class FloatingOrbView : public QWidget {
 public:
  enum class Control { expand, end };

  FloatingOrbView(BreatheWindowModel& breathe, appcore::Router& router, bool forcesControls,
                  QWidget* parent = nullptr);
  ~FloatingOrbView() override;

  // The card's square, centred in a widget of `size`, and its rounded shape there.
  static QRectF cardRect(const QSizeF& size);
  static QRegion cardRegion(const QSize& size);

  FloatingOrbFace face() const;
  bool forcesControls() const { return forcesControls_; }
  bool isHovering() const { return hovering_; }
  // The control holding the keyboard focus, if any.
  std::optional<Control> focus() const { return focus_; }
  // Whether the controls are in the view now.
  bool showsControls() const;
  // Whether a point (the view's coordinates) lies on the card.
  bool onCard(const QPointF& point) const;
  // Whether the live face's timeline runs now.
  bool isAnimating() const { return timer_.isActive(); }

  design::ChromeCircleButton* expandButton() const { return expand_; }
  design::ChromeCircleButton* endButton() const { return end_; }
  // The face's element for assistive technologies (the ring, the orb and the line).
  QWidget* faceElement() const { return faceElement_; }

  // What the end button and Escape do.
  void endAction();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void redraw();
  void updateTimer();
  void setHovering(bool hovering);
  void followControls();
  void place();

  BreatheWindowModel& breathe_;
  appcore::Router& router_;
  bool forcesControls_;
  bool hovering_ = false;
  std::optional<Control> focus_;
  bool controlsIn_ = false;  // the controls are (coming) in
  FloatingOrbFace face_;
  QWidget* faceElement_ = nullptr;
  QWidget* controls_ = nullptr;
  design::ChromeCircleButton* expand_ = nullptr;
  design::ChromeCircleButton* end_ = nullptr;
  design::Tween controlsFade_;
  TimerHandle timer_;
  LifetimeToken alive_;
  Connection breatheChanged_;
  Connection playerChanged_;
  Connection sessionChanged_;
};

}  // namespace vossa::features
