/*
 * Builds the first-run window and moves it from step to step. One step value drives everything:
 * pure functions turn it into a layout, a phase look, a footer look and a page widget, and the
 * widgets only show those results. Footer buttons and their keys lead to a single dispatch that
 * calls the model; the model's change signals then come back to the footer, which rebuilds its
 * controls if needed, and to the screen, which crossfades to a new page. The root view sets up the
 * environment before any page exists, may own the model, and tells the router whether the window
 * may close. Construction must happen on the main thread.
 */
#include <VossaFeatures/FirstRun/FirstRunView.h>

#include "PartFades.h"

#include <VossaFeatures/Breathe/BreatheWindowView.h>
#include <VossaFeatures/FirstRun/FirstRunBreathSteps.h>
#include <VossaFeatures/FirstRun/FirstRunSteps.h>
#include <VossaFeatures/InvisibleShortcut.h>
#include <VossaFeatures/NativeControls.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/VeilScale.h>

#include <DomainModel/RawValue.h>
#include <Foundation/Fatal.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace FR = copy::Copy::FirstRun;
using Step = FirstRunModel::Step;

// Model and copy strings are std::string in UTF-8; fromStdString decodes them as such.
QString text(const std::string& s) { return QString::fromStdString(s); }

// Stops the program when a widget is built on another thread. The application object must already
// exist, because its thread is the one compared with.
void assertMainThread(const char* who) {
  if (QThread::currentThread() != QCoreApplication::instance()->thread())
    fatal(std::string(who) + ": used off the main thread");
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- What the step decides

bool FirstRunPages::centred(FirstRunModel::Step step) {
  using Step = FirstRunModel::Step;
  // Used twice: to place the page in the middle rather than at the top, and to choose which of the
  // two light rectangles is painted.
  return step == Step::breath || step == Step::breathing || step == Step::done;
}

// These pages are wrapped in a scroll area in makeFrame. No step is both centred and scrolling, so
// the two placements never compete there.
bool FirstRunPages::scrolls(FirstRunModel::Step step) {
  using Step = FirstRunModel::Step;
  return step == Step::setup || step == Step::browsers || step == Step::block;
}

// Phases run from 0 to 2, one for each pill. The done step gets 3, one past the last pill, so that
// no pill counts as current and all three count as reached.
int FirstRunPages::phaseIndex(FirstRunModel::Step step) {
  if (step == FirstRunModel::Step::done) return 3;
  return domain::rawValue(FirstRunModel::phase(step));
}

// The one place that says which view shows which step.
QWidget* firstRunPage(FirstRunModel& firstRun, FirstRunModel::Step step, bool isLive) {
  using Step = FirstRunModel::Step;
  // The caller receives a widget without a parent and must place it in a layout or hand it to an
  // owner. A new step needs a case here, or showing it ends in the fatal call below.
  switch (step) {
    case Step::breath: return new FirstRunBreathStep(firstRun, isLive);
    case Step::breathing: return new FirstRunBreathingStep(firstRun);
    case Step::setup: return new FirstRunSetupStep(firstRun);
    case Step::accessibility: return new FirstRunAccessStep();
    case Step::accessibilityWaiting: return new FirstRunAccessWaitStep(firstRun, isLive);
    case Step::browsers: return new FirstRunBrowsersStep(firstRun);
    case Step::login: return new FirstRunLoginStep(firstRun);
    case Step::notifications: return new FirstRunNotifyStep(firstRun);
    case Step::block: return new FirstRunBlockStep(firstRun);
    case Step::done: return new FirstRunDoneStep(firstRun);
  }
  fatal("firstRunPage: a step without a page");
}

// ---- Phase indicator

FirstRunPhaseLook FirstRunPhaseLook::of(FirstRunModel::Step step) {
  namespace FR = copy::Copy::FirstRun;
  // With index 1 the middle pill is wide, the first two are accented and the label says phase 2 of
  // 3. With index 3 (done) every pill has the narrow width and all are accented.
  const int index = FirstRunPages::phaseIndex(step);
  FirstRunPhaseLook look{};
  for (int phase = 0; phase < 3; ++phase) {
    look.widths[phase] = phase == index ? currentWidth : otherWidth;
    look.accent[phase] = index >= phase;
  }
  std::string name;
  switch (index) {
    case 0: name = FR::phaseBreathe(); break;
    case 1: name = FR::phaseThisMac(); break;
    case 2: name = FR::phaseFirstBlock(); break;
    default: name = FR::phaseAllSet(); break;
  }
  look.label = VOSSA_FILE::text(name);
  // The spoken position is capped at 3, so done reads as 3 of 3 with its own name, not as 4 of 3.
  look.accessibleLabel = VOSSA_FILE::text(FR::phaseLabel(std::min(index + 1, 3), 3, name));
  return look;
}

// Draws the three pills from the look held by the owning indicator. It keeps no copy, so the owner
// must have its look set before this widget is measured, and must call for a new layout and
// repaint after changing it.
class FirstRunPhaseIndicator::Pills final : public QWidget {
 public:
  explicit Pills(const FirstRunPhaseIndicator& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    // The total is the three widths plus the two gaps between them. It is not constant: at done no
    // pill is wide, so the row asks for less room than at the other steps.
    const auto& w = owner_.look().widths;
    return {static_cast<int>(w[0] + w[1] + w[2] + 2 * FirstRunPhaseLook::pillSpacing),
            static_cast<int>(FirstRunPhaseLook::pillHeight)};
  }
  std::array<QRectF, 3> rects() const {
    std::array<QRectF, 3> out;
    double x = 0;
    // Centres the pills vertically in case the widget is given more height than it asked for.
    const double top = (height() - FirstRunPhaseLook::pillHeight) / 2;
    for (int phase = 0; phase < 3; ++phase) {
      out[phase] = QRectF(x, top, owner_.look().widths[phase], FirstRunPhaseLook::pillHeight);
      x += owner_.look().widths[phase] + FirstRunPhaseLook::pillSpacing;
    }
    return out;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto frames = rects();
    for (int phase = 0; phase < 3; ++phase) {
      // The colour is resolved against this widget at paint time, so a changed environment needs
      // nothing more than the repaint asked for in event().
      painter.setBrush((owner_.look().accent[phase] ? design::Palette::accentText : design::Palette::line).resolve(this));
      const double radius = FirstRunPhaseLook::pillHeight / 2;
      painter.drawRoundedRect(frames[phase], radius, radius);
    }
  }
  bool event(QEvent* event) override {
    if (event->type() == design::EnvironmentChangeEvent::eventType()) update();
    return QWidget::event(event);
  }

 private:
  const FirstRunPhaseIndicator& owner_;
};

// look_ is filled in the initialiser list because the pills read it through the owner as soon as
// they are measured. The closing call to set() then supplies the texts, which need label_ to
// exist.
FirstRunPhaseIndicator::FirstRunPhaseIndicator(FirstRunModel::Step step, QWidget* parent)
    : QWidget(parent), look_(FirstRunPhaseLook::of(step)) {
  setObjectName(QStringLiteral("firstRun.phase"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(FirstRunPhaseLook::spacing));
  pills_ = new Pills(*this, this);
  row->addWidget(pills_, 0, Qt::AlignVCenter);
  label_ = new design::RoleText(design::MacTypeRole::callout, std::nullopt, design::Palette::textSecondary,
                                design::RoleText::Wrap::single, this);
  row->addWidget(label_, 0, Qt::AlignVCenter);
  set(step);
}

void FirstRunPhaseIndicator::set(FirstRunModel::Step step) {
  look_ = FirstRunPhaseLook::of(step);
  label_->setText(look_.label);
  // Assistive technology gets one static text for the whole indicator; the children are ignored so
  // that the visible label is not read a second time.
  design::AccessibleElement element = design::AccessibleElement::ignoringChildren(look_.accessibleLabel);
  element.traits.isStaticText = true;
  design::setAccessibleElement(this, element);
  // The widths may have changed with the step, so the layout must ask for the size hint again; a
  // repaint alone would keep the old room.
  pills_->updateGeometry();
  pills_->update();
}

std::array<QRectF, 3> FirstRunPhaseIndicator::pills() const {
  auto frames = pills_->rects();
  // The rectangles come in the coordinates of the inner widget; moving them by its position gives
  // them in the indicator's own coordinates.
  for (QRectF& frame : frames) frame.translate(pills_->pos());
  return frames;
}

// ---- Footer

FirstRunFooterLook FirstRunFooterLook::of(FirstRunModel::Step step, bool notificationsDenied, bool draftHasLists) {
  namespace FR = copy::Copy::FirstRun;
  using Step = FirstRunModel::Step;
  using A = FirstRunAction;
  const auto t = [](const std::string& s) { return VOSSA_FILE::text(s); };
  // A primary never carries the escape flag: rebuild() gives it Return instead.
  const auto primary = [&](const std::string& s, A action) { return Control{t(s), action, Kind::button, false, true}; };
  const auto secondary = [&](const std::string& s, A action, bool escape) {
    return Control{t(s), action, Kind::button, escape, true};
  };
  FirstRunFooterLook look;
  // Each step sets only the parts it shows. The breathing step has a hint and no controls, so it
  // ends up without any footer shortcut.
  switch (step) {
    case Step::breath:
      look.secondary = Control{t(FR::skip()), A::skipBreath, Kind::link, true, true};
      look.primary = primary(FR::begin(), A::begin);
      break;
    case Step::breathing: look.hint = t(FR::breathingHint()); break;
    case Step::setup:
    case Step::browsers: look.primary = primary(FR::continueButton(), A::next); break;
    case Step::accessibility:
      look.secondary = secondary(FR::notNow(), A::next, true);
      look.primary = primary(FR::continueButton(), A::allowAccessibility);
      break;
    case Step::accessibilityWaiting:
      look.secondary = secondary(FR::notNow(), A::next, true);
      look.primary = primary(FR::openSystemSettings(), A::openAccessibilitySettings);
      break;
    case Step::login:
      look.secondary = secondary(FR::notNow(), A::next, true);
      look.primary = primary(FR::turnOn(), A::turnOnLogin);
      break;
    case Step::notifications:
      // Once permission is denied, the primary simply goes on and the secondary opens the system
      // settings. That secondary has no Escape, since it does not move past the step as "not now"
      // does.
      if (notificationsDenied) {
        look.secondary = secondary(FR::openSystemSettings(), A::openNotificationSettings, false);
        look.primary = primary(FR::continueButton(), A::next);
      } else {
        look.secondary = secondary(FR::notNow(), A::next, true);
        look.primary = primary(FR::allowNotifications(), A::allowNotifications);
      }
      break;
    case Step::block:
      look.secondary = secondary(FR::setUpLater(), A::setUpLater, true);
      look.primary = primary(FR::saveBlock(), A::saveBlock);
      // A block without lists cannot be saved from here. The button is shown disabled, and its
      // Return shortcut checks the same state before it clicks.
      look.primary->enabled = draftHasLists;
      break;
    case Step::done:
      look.secondary = secondary(FR::openVossa(), A::openVossa, false);
      look.primary = primary(FR::done(), A::done);
      break;
  }
  return look;
}

FirstRunFooterLook FirstRunFooterLook::of(const FirstRunModel& firstRun) {
  return of(firstRun.step(), firstRun.notificationsDenied(), !firstRun.draft().lists().empty());
}

// keyScope is the widget the shortcuts are attached to. It is wider than the footer, so that
// Return and Escape also work while the focus is in the page.
FirstRunFooter::FirstRunFooter(FirstRunModel& firstRun, appcore::Router& router, std::function<void()> onFinish,
                               QWidget& keyScope, QWidget* parent)
    : QWidget(parent), firstRun_(firstRun), router_(router), onFinish_(std::move(onFinish)), keyScope_(keyScope) {
  VOSSA_FILE::assertMainThread("FirstRunFooter");
  setObjectName(QStringLiteral("firstRun.footer"));
  setFixedHeight(fixedHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(static_cast<int>(leading), 0, static_cast<int>(trailing), 0);
  row->setSpacing(static_cast<int>(spacing));
  phase_ = new FirstRunPhaseIndicator(firstRun_.step(), this);
  row->addWidget(phase_, 0, Qt::AlignVCenter);
  // The row already puts its own spacing once between the indicator and the controls, so the
  // spacer adds only the difference. Together they make minimumGap, and the stretch takes whatever
  // is left.
  row->addSpacing(static_cast<int>(minimumGap) - static_cast<int>(spacing));
  row->addStretch(1);
  look_ = FirstRunFooterLook::of(firstRun_);
  rebuild();
  // Each change of what the footer shows (the step, the draft's lists, the permission).
  stepChanged_ = firstRun_.stepChanged().connect([this](FirstRunModel::Step) { refresh(); });
  draftChanged_ = firstRun_.draftChanged().connect([this](const FirstBlockDraft&) { refresh(); });
  permissionChanged_ =
      firstRun_.model().notificationPermission.changed().connect([this](appcore::NotificationPermission) { refresh(); });
}

// The signals are cut first so that no refresh can reach a half-destroyed footer. The shortcuts
// were attached to keyScope_, outside the footer, and are therefore deleted here; if they are
// already gone, the pointer is null and the delete does nothing.
FirstRunFooter::~FirstRunFooter() {
  stepChanged_.disconnect();
  draftChanged_.disconnect();
  permissionChanged_.disconnect();
  delete keys_.data();
}

void FirstRunFooter::refresh() {
  // Done before the early return below, because the step can change while the controls stay the
  // same.
  phase_->set(firstRun_.step());
  FirstRunFooterLook next = FirstRunFooterLook::of(firstRun_);
  // Setup and browsers, for example, give equal looks, so a move between them keeps the button,
  // its focus and its shortcut.
  if (next == look_) return;
  // Only "Save Block" turning on or off: the button stays, with the focus it may hold.
  FirstRunFooterLook withOldState = next;
  // Copies the old enabled state into a copy of the new look. If that copy equals the old look,
  // nothing but the enabled state differs: adding the first list to the draft turns false into
  // true and takes this path, while a changed text or action leads to a rebuild.
  if (withOldState.primary && look_.primary) withOldState.primary->enabled = look_.primary->enabled;
  const bool onlyEnabled = primary_ && withOldState == look_;
  look_ = std::move(next);
  if (onlyEnabled) {
    primary_->setEnabled(look_.primary->enabled);
    return;
  }
  rebuild();
}

// Replaces shortcuts and controls as a whole, from look_, which must be set before the call. The
// old ones are deleted later rather than at once, since the click or key press being handled may
// come from one of them.
void FirstRunFooter::rebuild() {
  // Keys first: the old shortcuts answer no more at once and go later (one of them may be the key
  // whose press is being handled).
  if (keys_) {
    for (const QPointer<QShortcut>& shortcut : keys_->shortcuts())
      if (shortcut) shortcut->setKeys(QList<QKeySequence>{});
    keys_->deleteLater();
    keys_ = nullptr;
  }
  if (controls_) {
    // A hidden widget takes no room in the layout, so the old controls leave no gap beside the new
    // ones until they are deleted.
    controls_->hide();
    controls_->deleteLater();
  }
  primary_ = nullptr;
  secondary_ = nullptr;
  hint_ = nullptr;
  controls_ = new QWidget(this);
  controls_->setObjectName(QStringLiteral("firstRun.controls"));
  auto* row = new QHBoxLayout(controls_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(spacing));
  using Kind = FirstRunFooterLook::Kind;
  if (look_.hint) {
    hint_ = new design::RoleText(design::MacTypeRole::callout, std::nullopt, design::Palette::textSecondary,
                                 design::RoleText::Wrap::single, controls_);
    hint_->setObjectName(QStringLiteral("firstRun.hint"));
    hint_->setText(*look_.hint);
    row->addWidget(hint_, 0, Qt::AlignVCenter);
  }
  if (const auto& s = look_.secondary) {
    if (s->kind == Kind::link) {
      auto* link = new design::LinkButton(s->text, design::ButtonStyle::vossaLink(design::MacTypeRole::body), controls_);
      link->setObjectName(QStringLiteral("firstRun.skip"));
      row->addSpacing(static_cast<int>(skipPadding));
      row->addWidget(link, 0, Qt::AlignVCenter);
      row->addSpacing(static_cast<int>(skipPadding));
      secondary_ = link;
    } else {
      auto* button = new design::BorderedButton(design::BorderedButton::ControlSize::large, design::MacTypeRole::body,
                                                design::FontWeight::medium, controls_);
      button->setLabel(s->text);
      // Inside a dialog an auto-default button would react to Return, which here belongs to the
      // primary.
      button->setAutoDefault(false);
      button->setObjectName(QStringLiteral("firstRun.secondary"));
      row->addWidget(button, 0, Qt::AlignVCenter);
      secondary_ = button;
    }
    secondary_->setEnabled(s->enabled);
    // The action is copied into the connection, because look_ may be replaced while the click is
    // still being handled.
    connect(secondary_, &QAbstractButton::clicked, this, [this, action = s->action] { run(action); });
  }
  if (const auto& p = look_.primary) {
    auto* button = new design::CapsuleButton(
        p->text, design::ButtonStyle::vossaCapsule(design::CapsuleSize::extraLarge, QString::fromUtf8(returnGlyph)),
        controls_);
    button->setObjectName(QStringLiteral("firstRun.primary"));
    button->setEnabled(p->enabled);
    row->addWidget(button, 0, Qt::AlignVCenter);
    primary_ = button;
    connect(primary_, &QAbstractButton::clicked, this, [this, action = p->action] { run(action); });
  }
  static_cast<QHBoxLayout*>(layout())->addWidget(controls_, 0, Qt::AlignVCenter);
  // Qt does not show a child that is added to an already visible parent. On the first build the
  // footer is still hidden, and the controls appear together with it.
  if (isVisible()) controls_->show();

  // Escape for a secondary that has it, Return for the primary; a disabled control answers neither.
  std::vector<InvisibleShortcut> keys;
  if (look_.secondary && look_.secondary->escape) {
    // The shortcut goes through click(), so a key press takes the same path to run() as the mouse.
    // The guarded pointer turns null when the button is deleted, and the key then does nothing.
    keys.push_back({NamedKey::escape, blocking::ModifierFlags::none, [button = QPointer<QAbstractButton>(secondary_)] {
                      if (button && button->isEnabled()) button->click();
                    }});
  }
  if (look_.primary) {
    keys.push_back({NamedKey::return_, blocking::ModifierFlags::none, [button = QPointer<QAbstractButton>(primary_)] {
                                          if (button && button->isEnabled()) button->click();
                    }});
  }
  if (!keys.empty()) keys_ = InvisibleShortcuts::attach(keyScope_, std::move(keys));
}

void FirstRunFooter::run(FirstRunAction action) {
  using A = FirstRunAction;
  // The window owner's finish may close the window and with it this footer: everything needed
  // afterwards is taken first.
  FirstRunModel& firstRun = firstRun_;
  appcore::Router& router = router_;
  // A copy, because the member would be destroyed together with the footer while its function is
  // still running.
  const std::function<void()> onFinish = onFinish_;
  switch (action) {
    case A::skipBreath: firstRun.skipBreath(); break;
    case A::begin: firstRun.begin(); break;
    case A::next: firstRun.next(); break;
    case A::allowAccessibility: firstRun.allowAccessibility(); break;
    case A::openAccessibilitySettings: firstRun.openAccessibilitySettings(); break;
    case A::turnOnLogin: firstRun.turnOnLogin(); break;
    case A::openNotificationSettings: firstRun.openNotificationSettings(); break;
    case A::allowNotifications: firstRun.allowNotifications(); break;
    case A::setUpLater: firstRun.setUpLater(); break;
    // The result is dropped: the footer does not act on it and follows the model's signals
    // instead.
    case A::saveBlock: static_cast<void>(firstRun.saveBlock()); break;
    case A::openVossa:
      // The model is finished before the owner hears of it, and the main window is shown last,
      // after the first-run window has been dealt with. From onFinish on, only the locals may be
      // used.
      firstRun.finish();
      if (onFinish) onFinish();
      router.show(appcore::Router::Window::main());
      break;
    case A::done:
      firstRun.finish();
      if (onFinish) onFinish();
      break;
  }
}

// ---- Light

FirstRunLight::FirstRunLight(bool centred, QWidget* parent) : QWidget(parent), centred_(centred) {
  setObjectName(QStringLiteral("firstRun.light"));
  // The light lies in the same grid cell as the content and covers the whole screen, so it must
  // not take part in mouse handling.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  design::setAccessibilityHidden(this);
}

void FirstRunLight::set(bool centred) {
  if (centred == centred_) return;
  centred_ = centred;
  update();
}

// On centred steps the light fills the widget exactly. On the others it is scaled from the
// widget's size and placed around a point given as fractions of width and height, so it may reach
// past the edges.
QRectF FirstRunLight::lightRect(const QSizeF& size, bool centred) {
  if (centred) return QRectF(QPointF(0, 0), size);
  const QSizeF light(size.width() * scale, size.height() * scale);
  const QPointF centre(size.width() * centreX, size.height() * centreY);
  return QRectF(centre.x() - light.width() / 2, centre.y() - light.height() / 2, light.width(), light.height());
}

void FirstRunLight::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The widget's own bounds clip the larger light, on whole pixels.
  painter.setClipRect(rect());
  design::VeilLight::paint(painter, lightRect(QSizeF(size()), centred_), design::VeilLight::Placement::window,
                           design::environment(this));
}

// ---- Screen

FirstRunScreen::FirstRunScreen(FirstRunModel& firstRun, appcore::Router& router, std::function<void()> onFinish,
                               bool isLive, QWidget* parent)
    : QWidget(parent),
      firstRun_(firstRun),
      isLive_(isLive),
      shown_(firstRun.step()),
      fades_(std::make_unique<PartFades>()) {
  VOSSA_FILE::assertMainThread("FirstRunScreen");
  setObjectName(QStringLiteral("firstRun.screen"));
  design::setAccessibleElement(this, design::AccessibleElement::container(VOSSA_FILE::text(VOSSA_FILE::FR::windowLabel())));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  light_ = new FirstRunLight(FirstRunPages::centred(shown_), this);
  // Light and column share the one grid cell and so overlap; the column is created later and
  // therefore lies on top.
  grid->addWidget(light_, 0, 0);

  auto* column = new QWidget(this);
  auto* items = new QVBoxLayout(column);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(0);
  items->addSpacing(band);
  pages_ = new QWidget(column);
  pages_->setObjectName(QStringLiteral("firstRun.pages"));
  auto* cell = new QGridLayout(pages_);
  cell->setContentsMargins(0, 0, 0, 0);
  cell->setSpacing(0);
  items->addWidget(pages_, 1);
  footer_ = new FirstRunFooter(firstRun_, router, std::move(onFinish), *this, column);
  items->addWidget(footer_);
  grid->addWidget(column, 0, 0);

  trafficLights_ = new TrafficLightsStandIn(this);
  trafficLights_->setObjectName(QStringLiteral("firstRun.trafficLights"));
  // Placed by hand and not by the grid, so it takes no room from the pages. Nothing else moves it,
  // and it is raised again on resize to stay above its siblings.
  trafficLights_->move(trafficLeading, trafficTop);
  trafficLights_->resize(trafficLights_->sizeHint());

  frame_ = makeFrame(shown_);
  cell->addWidget(frame_, 0, 0);
  page_->setFocus(Qt::OtherFocusReason);
  // After the whole operation that changed the step (a breath has started by then).
  stepChanged_ = firstRun_.stepChanged().connect([this](FirstRunModel::Step) { showStep(); });
  applyEnvironment();
}

FirstRunScreen::~FirstRunScreen() {
  stepChanged_.disconnect();
  fades_->stop();
}

// Builds the frame around one step's page and, as a side effect, points page_ at the new page.
// Callers assign the result to frame_, so both members always change together.
QWidget* FirstRunScreen::makeFrame(FirstRunModel::Step step) {
  auto* frame = new QWidget(pages_);
  frame->setObjectName(QStringLiteral("firstRun.page.") + QString::fromUtf8(domain::rawValue(step).data()));
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(pageSide, pageTop, pageSide, 0);
  column->setSpacing(0);
  page_ = firstRunPage(firstRun_, step, isLive_);
  QWidget* shown = page_;
  // The scroll area takes ownership of the page; page_ stays as a plain pointer, used for giving
  // it the focus.
  if (FirstRunPages::scrolls(step)) shown = new ContentScroll(false, std::unique_ptr<QWidget>(page_), frame);
  // Without an alignment the scroll area fills the full height. With one, the layout would hold it
  // to its size hint, which is what the centred and top-aligned pages need.
  if (FirstRunPages::scrolls(step))
    column->addWidget(shown, 1);
  else
    column->addWidget(shown, 1, FirstRunPages::centred(step) ? Qt::AlignVCenter : Qt::AlignTop);
  return frame;
}

bool FirstRunScreen::reducesMotion() const {
  const design::EnvironmentValues environment = design::environment(this);
  // Either setting is enough to ask for less motion.
  return environment.vossaAccessibility.reduceMotion || environment.accessibilityReduceMotion;
}

int FirstRunScreen::fadingPages() const { return fades_->running(0, frame_); }

void FirstRunScreen::showStep() {
  const FirstRunModel::Step step = firstRun_.step();
  // A repeated signal for the step already on screen must not fade the page out and build it anew,
  // which would lose its state.
  if (step == shown_) return;
  shown_ = step;
  light_->set(FirstRunPages::centred(step));
  const design::Animation fade = crossfade();
  QPointer<QWidget> outgoing = frame_;
  // The new page's keys answer at once when the keys answered in this screen (or nowhere).
  const QWidget* focus = QApplication::focusWidget();
  // Decided before the old page is disabled, since Qt takes the focus away from a widget that is
  // disabled. A focus in the footer counts too, while one in another window is left alone. The
  // screen itself is tested separately because isAncestorOf is false for the widget itself.
  const bool takeFocus = !focus || focus == this || isAncestorOf(focus);
  if (outgoing) {
    // The page that goes may be inside the call that changed the step: it answers no more at
    // once, fades out and is deleted later.
    outgoing->setEnabled(false);
    outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
    fades_->fade(outgoing, partOpacity(*outgoing), 0, fade, true);
  }
  frame_ = makeFrame(step);
  // Set to transparent before it is shown, or the new page could appear at full strength before
  // its fade begins.
  setPartOpacity(*frame_, 0);
  // Both frames share the one cell during the crossfade, so the new page already has its final
  // place and size.
  static_cast<QGridLayout*>(pages_->layout())->addWidget(frame_, 0, 0);
  frame_->show();
  if (takeFocus) page_->setFocus(Qt::OtherFocusReason);
  fades_->fade(frame_, 0, 1, fade, false);
}

void FirstRunScreen::applyEnvironment() {
  trafficLights_->setVisible(!design::environment(this).vossaRendersNativeControls);
  trafficLights_->raise();
}

void FirstRunScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  design::VossaBackground::paint(painter, QRectF(rect()), design::Palette::bg, design::environment(this));
}

void FirstRunScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  trafficLights_->raise();
}

bool FirstRunScreen::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange)
    applyEnvironment();
  // Shown in its window (where it may have lost the focus it was given while the view was put in
  // place): the window gives the page the focus when it becomes active, not the first control, so
  // no button shows a focus ring before the keyboard moves to it.
  if (event->type() == QEvent::Show && page_) {
    const QWidget* focus = window()->focusWidget();
    if (!focus || !isAncestorOf(focus)) page_->setFocus(Qt::OtherFocusReason);
  }
  // The window gives the focus out after these events: the keys answer in the page when nothing
  // of the screen holds it.
  if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
    QMetaObject::invokeMethod(this, [this] { focusPageIfNone(); }, Qt::QueuedConnection);
  return QWidget::event(event);
}

void FirstRunScreen::focusPageIfNone() {
  // The call arrives later than the event that asked for it, so the window may be hidden or
  // inactive by now; taking the focus then would be wrong.
  if (!isVisible() || !window()->isActiveWindow() || !page_) return;
  const QWidget* focus = QApplication::focusWidget();
  if (focus && isAncestorOf(focus)) return;
  page_->setFocus(Qt::OtherFocusReason);
}

// ---- Root

FirstRunView::FirstRunView(FirstRunModel& firstRun, appcore::AppModel& model, appcore::Router& router,
                           std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent), firstRun_(&firstRun), model_(model), router_(router) {
  VOSSA_FILE::assertMainThread("FirstRunView");
  setObjectName(QStringLiteral("firstRun.view"));
  // Later changes of whether the window may close reach the window owner through the router.
  firstRun.onClosableChange = [&router](bool closable) {
    if (router.setFirstRunClosable) router.setFirstRunClosable(closable);
  };
  // The root of the window's environment: the desktop's accessibility settings, the text size.
  design::setVossaSystemAccessibility(this);
  // Done before the screen is built, so the pages are created with the text size already in place.
  applySettings();
  screen_ = new FirstRunScreen(firstRun, router, std::move(onFinish), true, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(screen_);
  // Focus given to the view passes to the screen, which hands it on to the page.
  setFocusProxy(screen_);
  setFixedSize(contentSize);
  settingsChanged_ = model_.settings.changed().connect([this](const appcore::MacSettings&) { applySettings(); });
}

// Creates its own model and delegates to the constructor above, which only borrows one. A
// delegating constructor cannot initialise members itself, so owned_ takes the model in the body.
FirstRunView::FirstRunView(appcore::AppModel& model, appcore::Router& router, std::function<void()> onFinish,
                           QWidget* parent)
    : FirstRunView(*new FirstRunModel(model, std::nullopt, PauseTiming::standard, FirstRunModel::standardPollInterval),
                   model, router, std::move(onFinish), parent) {
  owned_.reset(firstRun_);
}

// Members are destroyed before the QWidget base deletes its children. Left to that order, an owned
// model would be gone while the pages and the footer still refer to it, so the screen is deleted
// by hand.
FirstRunView::~FirstRunView() {
  settingsChanged_.disconnect();
  // The pages go while the model they show is still whole.
  delete screen_;
}

void FirstRunView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The callback set in the constructor reports only changes, so the current value is passed on
  // each time the view is shown.
  if (router_.setFirstRunClosable) router_.setFirstRunClosable(firstRun_->canClose());
}

void FirstRunView::applySettings() {
  design::setVossaBiggerText(this, design::BiggerText(model_.settings->biggerTextSteps()));
}

}  // namespace vossa::features
