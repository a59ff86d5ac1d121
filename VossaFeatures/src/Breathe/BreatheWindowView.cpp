/*
 * Builds the breathe window's widgets around a BreatheWindowModel and picks one of three
 * presentations from the window's size. The root view sets up the environment (accessibility
 * settings and text size) and holds one screen, which swaps between the floating orb and the small
 * or large layout as it is resized. The breath's state lives in the model, so a swapped view is
 * rebuilt from it and the breath goes on. Settings and environment changes flow down from the
 * root, and each layout applies them again when told.
 */
#include <VossaFeatures/Breathe/BreatheWindowView.h>

#include <VossaFeatures/Breathe/BreatheSteps.h>
#include <VossaFeatures/Breathe/FloatingOrbView.h>
#include <VossaFeatures/KeyText.h>
#include <VossaFeatures/MenuModel.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/ChromeCircleButton.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>

#include <Foundation/Fatal.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace BW = copy::Copy::BreatheWindow;

QString text(const std::string& s) { return QString::fromStdString(s); }

void assertMainThread(const char* who) {
  // The application object must exist before any of these widgets is made, since its thread is the
  // one compared with.
  if (QThread::currentThread() != QCoreApplication::instance()->thread())
    fatal(std::string(who) + ": used off the main thread");
}

// The smallest sizes, in points, of the presentations.
constexpr int windowWidth = 240;
// Both sides must be reached for the large presentation, while windowWidth alone divides the orb
// from the small layout.
constexpr QSize largeSize{960, 720};

}  // namespace VOSSA_FILE
}  // namespace

// ---- Looks

BreatheWindowPresentation breatheWindowPresentation(const QSize& size) {
  // Width is tested first, so a narrow window is the orb however tall it is: 239 by 900 gives the
  // orb, 240 by 100 the small layout, 960 by 719 still small, and 960 by 720 large.
  if (size.width() < VOSSA_FILE::windowWidth) return BreatheWindowPresentation::floatingOrb;
  if (size.width() >= VOSSA_FILE::largeSize.width() && size.height() >= VOSSA_FILE::largeSize.height())
    return BreatheWindowPresentation::large;
  return BreatheWindowPresentation::small;
}

// Derives every visual choice from the size class and the environment, so it can be worked out
// again at any time. Either reduced-motion flag is enough to turn motion down. The drawn traffic
// lights appear only in the small layout, and only where the environment does not render native
// controls.
BreatheWindowLayoutLook BreatheWindowLayoutLook::of(bool isLarge, const design::EnvironmentValues& environment) {
  return BreatheWindowLayoutLook{
      isLarge,
      isLarge ? design::VeilLight::Placement::room : design::VeilLight::Placement::window,
      environment.vossaAccessibility.reduceMotion || environment.accessibilityReduceMotion,
      !isLarge,
      !isLarge && !environment.vossaRendersNativeControls};
}

QString breatheShrinkToolTip() {
  std::string tip = VOSSA_FILE::BW::shrink();
  // A command without a key leaves the tip as the plain label, with no trailing space.
  if (const std::optional<MenuKey> key = MenuLayout::key(MenuCommand::Case::floatingOrb))
    tip += " " + KeyText::names(*key);
  return VOSSA_FILE::text(tip);
}

// ---- Traffic lights

TrafficLightsStandIn::TrafficLightsStandIn(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("breathe.trafficLights"));
  // The lights are only drawn, so presses pass through them to what lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  design::setAccessibilityHidden(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TrafficLightsStandIn::sizeHint() const {
  // Three discs have two gaps between them; the widget is fixed at this size.
  return {static_cast<int>(3 * diameter + 2 * spacing), static_cast<int>(diameter)};
}

void TrafficLightsStandIn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(design::Palette::line.resolve(this));
  // The discs are centred vertically in whatever height the widget is given.
  const double top = (height() - diameter) / 2;
  for (int i = 0; i < 3; ++i) painter.drawEllipse(QRectF(i * (diameter + spacing), top, diameter, diameter));
}

// ---- Layout

BreatheWindowLayout::BreatheWindowLayout(BreatheWindowModel& breathe, appcore::Router& router, bool isLive,
                                         bool isLarge, std::shared_ptr<PauseAnnouncer> announcer, QWidget* parent)
    : QWidget(parent), isLarge_(isLarge) {
  using Look = BreatheWindowLayoutLook;
  VOSSA_FILE::assertMainThread("BreatheWindowLayout");
  setObjectName(isLarge ? QStringLiteral("breathe.large") : QStringLiteral("breathe.small"));
  // One container whose children stay elements of their own, named by the window's title.
  design::setAccessibleElement(this, design::AccessibleElement::container(VOSSA_FILE::text(VOSSA_FILE::BW::windowTitle())));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  light_ = new design::VeilLight(isLarge ? design::VeilLight::Placement::room : design::VeilLight::Placement::window, this);
  // The light and the column below share one grid cell, so they overlap. The column is added later
  // and therefore lies on top of the light.
  grid->addWidget(light_, 0, 0);
  handoff_ = new design::OrbHandoff(this);
  // The hand-off is published before the steps are made, so the first step's orb enrolls.
  applyEnvironment();

  auto* column = new QWidget(this);
  auto* items = new QVBoxLayout(column);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(0);
  // The large layout has no title bar, so the widgets made in this block exist only in the small
  // one, and code that uses them must check first.
  if (!isLarge) {
    titleBar_ = new QWidget(column);
    titleBar_->setObjectName(QStringLiteral("breathe.titleBar"));
    titleBar_->setFixedHeight(static_cast<int>(Look::titleBarHeight));
    auto* layers = new QGridLayout(titleBar_);
    layers->setContentsMargins(0, 0, 0, 0);
    title_ = new design::RoleText(design::MacTypeRole::headline, std::nullopt, design::Palette::textSecondary,
                                  design::RoleText::Wrap::single);
    title_->setText(VOSSA_FILE::text(VOSSA_FILE::BW::windowTitle()));
    // The container already carries the title.
    design::setAccessibilityHidden(title_);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title and the row of controls share a cell. That centres the title on the whole bar,
    // unaffected by the row's unequal margins, and the row added after it stays on top to receive
    // the clicks.
    layers->addWidget(title_, 0, 0, Qt::AlignCenter);
    titleRow_ = new QWidget;
    auto* row = new QHBoxLayout(titleRow_);
    row->setContentsMargins(static_cast<int>(Look::titleLeading), 0, static_cast<int>(Look::titleTrailing), 0);
    row->setSpacing(0);
    trafficLights_ = new TrafficLightsStandIn;
    row->addWidget(trafficLights_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The router is captured by reference, so it must outlive this button.
    shrink_ = new design::ChromeCircleButton(
        {"arrow.down.right.and.arrow.up.left", Look::shrinkSize, VOSSA_FILE::text(VOSSA_FILE::BW::shrink()),
         [&router] {
           // The window's owner fills in this hook; until it does, the button does nothing.
           if (router.shrinkBreatheWindow) router.shrinkBreatheWindow();
         }});
    shrink_->setObjectName(QStringLiteral("breathe.shrink"));
    design::PlainText::setToolTip(shrink_, breatheShrinkToolTip());
    row->addWidget(shrink_, 0, Qt::AlignVCenter);
    layers->addWidget(titleRow_, 0, 0);
    items->addWidget(titleBar_);
  }
  steps_ = new BreatheStepStack(breathe, router, std::move(announcer), {isLarge, isLive, false}, column);
  // Both layouts give the steps the rest of the screen: the small layout's steps start at its top
  // (each step keeps to its own height there), the large player centres itself in it.
  items->addWidget(steps_, 1);
  grid->addWidget(column, 0, 0);
  setFocusProxy(steps_);
  // Run a second time because the traffic lights did not exist at the first call, which had to
  // come before the steps. Only now can their visibility be set.
  applyEnvironment();
}

BreatheWindowLayoutLook BreatheWindowLayout::look() const {
  return BreatheWindowLayoutLook::of(isLarge_, design::environment(this));
}

void BreatheWindowLayout::applyEnvironment() {
  const BreatheWindowLayoutLook l = look();
  light_->set(l.light);
  // Under reduced motion no hand-off is published: the orbs change in place.
  design::setEnvironmentEntry(this, design::vossaVeilOrbNamespace,
                              l.reduceMotion ? QPointer<design::OrbHandoff>() : QPointer<design::OrbHandoff>(handoff_));
  // Null in the large layout, and also during the first call from the constructor.
  if (trafficLights_) trafficLights_->setVisible(l.trafficLights);
}

void BreatheWindowLayout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  design::VossaBackground::paint(painter, QRectF(rect()), design::Palette::bg, design::environment(this));
}

bool BreatheWindowLayout::event(QEvent* event) {
  // The environment is looked up from the widget's place in the tree, so a new parent can change
  // it just as an announced change can.
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange)
    applyEnvironment();
  return QWidget::event(event);
}

// ---- Screen

BreatheWindowScreen::BreatheWindowScreen(BreatheWindowModel& breathe, appcore::Router& router, bool isLive,
                                         bool showsFloatingControls, std::shared_ptr<PauseAnnouncer> announcer,
                                         QWidget* parent)
    : QWidget(parent),
      breathe_(breathe),
      router_(router),
      isLive_(isLive),
      showsFloatingControls_(showsFloatingControls),
      announcer_(std::move(announcer)),
      presentation_(BreatheWindowPresentation::small) {
  VOSSA_FILE::assertMainThread("BreatheWindowScreen");
  setObjectName(QStringLiteral("breathe.screen"));
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // The grid must be in place before present() runs, which adds the view to layout().
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  // The size is not known yet, so the small layout is shown first; the first resize event replaces
  // it if the real size calls for another.
  present(presentation_);
}

// One view is shown at a time, so at most one of this and layoutView() is not null.
FloatingOrbView* BreatheWindowScreen::floatingOrb() const { return dynamic_cast<FloatingOrbView*>(shown_); }

BreatheWindowLayout* BreatheWindowScreen::layoutView() const { return dynamic_cast<BreatheWindowLayout*>(shown_); }

// Replaces the shown view with a newly built one for the given presentation. Widget-level state
// goes with the old view; the step, the player and the mood are kept by the model.
void BreatheWindowScreen::present(BreatheWindowPresentation presentation) {
  presentation_ = presentation;
  QWidget* focus = QApplication::focusWidget();
  // Decided before the old view is hidden, because hiding it would move the focus and lose the
  // answer. The new view takes the focus if nothing had it, or if it was on the screen or inside
  // the old view; focus held elsewhere is left alone.
  const bool takeFocus = !focus || focus == this || (shown_ && shown_->isAncestorOf(focus));
  if (shown_) {
    // The view that goes may be inside the call that resized the screen: it goes later.
    shown_->hide();
    layout()->removeWidget(shown_);
    shown_->deleteLater();
  }
  if (presentation == BreatheWindowPresentation::floatingOrb)
    shown_ = new FloatingOrbView(breathe_, router_, showsFloatingControls_, this);
  else
    shown_ = new BreatheWindowLayout(breathe_, router_, isLive_, presentation == BreatheWindowPresentation::large,
                                     announcer_, this);
  shown_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  static_cast<QGridLayout*>(layout())->addWidget(shown_, 0, 0);
  setFocusProxy(shown_);
  // Laid out at once, so the new view has the screen's size before it first paints.
  shown_->setGeometry(rect());
  // A child added to a visible parent stays hidden until it is shown, while one added before the
  // parent appears is shown along with it.
  if (isVisible()) shown_->show();
  if (takeFocus && isVisible()) shown_->setFocus(Qt::OtherFocusReason);
}

void BreatheWindowScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const BreatheWindowPresentation wanted = breatheWindowPresentation(event->size());
  // Resizing within one presentation keeps its view. A drag from 300 to 500 wide rebuilds nothing,
  // and one from 300 to 200 switches once to the orb.
  if (wanted != presentation_) present(wanted);
}

// ---- Root

BreatheWindowView::BreatheWindowView(appcore::AppModel& model, appcore::Router& router,
                                     std::optional<domain::SessionKey> start, std::shared_ptr<PauseAnnouncer> announcer,
                                     QWidget* parent)
    : BreatheWindowView(*new BreatheWindowModel(model, start, PauseTiming::standard), model, router,
                        std::move(announcer), parent) {
  // The delegated constructor takes the model by reference and does not own it, so ownership is
  // recorded only here, once it has returned. Callers of the other constructor keep their model
  // and must let it outlive the view.
  owned_.reset(breathe_);
}

BreatheWindowView::BreatheWindowView(BreatheWindowModel& breathe, appcore::AppModel& model, appcore::Router& router,
                                     std::shared_ptr<PauseAnnouncer> announcer, QWidget* parent)
    : QWidget(parent), breathe_(&breathe), model_(model) {
  VOSSA_FILE::assertMainThread("BreatheWindowView");
  setObjectName(QStringLiteral("breathe"));
  // The root of the window's environment: the desktop's accessibility settings, the text size.
  design::setVossaSystemAccessibility(this);
  // The text size is set before the screen is built, so the first layout is already measured with
  // it.
  applySettings();
  // Live steps, and floating controls that wait for the pointer or the focus.
  screen_ = new BreatheWindowScreen(breathe, router, true, false, std::move(announcer), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(screen_);
  setFocusProxy(screen_);
  // The window or the floating panel decides the size; the content asks for none.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // The handler captures this, so the destructor drops the connection before anything else goes.
  settingsChanged_ = model_.settings.changed().connect([this](const appcore::MacSettings&) { applySettings(); });
}

// Left to itself, QWidget would delete the screen in its own destructor, after owned_ and the
// model in it were already destroyed. The explicit delete turns that order round.
BreatheWindowView::~BreatheWindowView() {
  settingsChanged_.disconnect();
  // The views go while the model they show is still whole.
  delete screen_;
}

void BreatheWindowView::applySettings() {
  // Setting this on the root hands the new size to the widgets below through their environment.
  design::setVossaBiggerText(this, design::BiggerText(model_.settings->biggerTextSteps()));
}

}  // namespace vossa::features
