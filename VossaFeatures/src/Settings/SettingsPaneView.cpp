/*
 * Frames a settings pane and supplies the small controls the panes share. SettingsPaneContent
 * creates the view for the requested pane and gives it a background, margins and a fixed width;
 * SettingsPaneView wraps that, applies the text size and has the model recheck outside state when
 * the pane is shown or the application becomes active. The banner, link and switch classes each
 * keep their current value, so set() can replace text and actions without making the widget again.
 */
#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <VossaFeatures/Settings/SettingsAboutPane.h>
#include <VossaFeatures/Settings/SettingsBlockingPane.h>
#include <VossaFeatures/Settings/SettingsBreathingPane.h>
#include <VossaFeatures/Settings/SettingsBrowsersPane.h>
#include <VossaFeatures/Settings/SettingsGeneralPane.h>
#include <VossaFeatures/Settings/SettingsNotificationsPane.h>

#include <Foundation/Fatal.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>

#include <QGuiApplication>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using Pane = appcore::Router::SettingsPane;

// The pane's own view, with its initial local state.
QWidget* paneView(Pane pane, appcore::AppModel& model, appcore::Router& router, UpdatesControl* updates,
                  const AppVersion& version) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new pane. A value outside the enumeration ends in fatal().
  switch (pane) {
    case Pane::general: return new SettingsGeneralPane(model, router);
    case Pane::breathing: return new SettingsBreathingPane(model);
    case Pane::notifications: return new SettingsNotificationsPane(model);
    case Pane::about: return new SettingsAboutPane(model, router, updates, version);
    case Pane::blocking: return new SettingsBlockingPane(model, router);
    case Pane::browsers: return new SettingsBrowsersPane(model);
  }
  fatal("SettingsPaneContent: no such pane");
}

}  // namespace VOSSA_FILE
}  // namespace

AppVersion::AppVersion() : AppVersion(InfoDictionary::main()) {}

// A missing entry falls back on its own: with only the build number absent, the version is kept
// and the build reads "1".
AppVersion::AppVersion(const InfoDictionary& info)
    : version(info.string("CFBundleShortVersionString").value_or("1.0")),
      build(info.string("CFBundleVersion").value_or("1")) {}

SettingsPaneContent::SettingsPaneContent(appcore::Router::SettingsPane pane, appcore::AppModel& model,
                                         appcore::Router& router, UpdatesControl* updates, AppVersion version,
                                         QWidget* parent)
    : QWidget(parent), pane_(pane), version_(std::move(version)) {
  // A child outside the layout, so resizeEvent() has to size it, and lower() keeps it beneath the
  // pane.
  background_ = new design::VossaBackground(design::Palette::bg, this);
  background_->lower();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(sidePadding, topPadding, sidePadding, bottomPadding);
  column->setSpacing(spacing);
  // Passes the member version_, because the parameter version has already been moved from.
  paneView_ = VOSSA_FILE::paneView(pane, model, router, updates, version_);
  column->addWidget(paneView_, 0, Qt::AlignTop);
  setFixedWidth(width);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Covers the margins too, since rect() is the whole widget and not just the layout's contents.
void SettingsPaneContent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  background_->setGeometry(rect());
}

// Wrapped text gets taller as it gets narrower, so the height is asked for at the fixed width
// where the layout supports that. The plain size hint could assume another width and give the
// wrong height.
QSize SettingsPaneContent::sizeHint() const {
  const QLayout* column = layout();
  const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
  return {width, height};
}

SettingsPaneView::SettingsPaneView(appcore::Router::SettingsPane pane, appcore::AppModel& model,
                                   appcore::Router& router, UpdatesControl* updates, QWidget* parent)
    : QWidget(parent), pane_(pane), model_(model) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  content_ = new SettingsPaneContent(pane, model, router, updates, AppVersion());
  layout->addWidget(content_, 0, Qt::AlignTop | Qt::AlignLeft);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  design::setVossaSystemAccessibility(this);
  applyTextSize();
  settingsChanged_ = model_.settings.changed().connect([this](const appcore::MacSettings&) { applyTextSize(); });
  // Passing this as the context ends the connection together with the view.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    // A hidden pane skips this; showEvent() catches up when it is next shown.
    if (state == Qt::ApplicationActive && isVisible()) refreshStatus(model_);
  });
}

// Asks for a fresh look at state that can change outside the application. Nothing is returned: the
// panes learn the results through the model's signals.
void SettingsPaneView::refreshStatus(appcore::AppModel& model) {
  model.env().blocking->recheckHealth();
  model.checkHelper();
  model.lookAtLoginItems();
  // Answers later through the model; nothing waits for it.
  model.recheckNotifications();
}

void SettingsPaneView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window shown again by the window system (after being minimised) counts as the application
  // becoming active, which refreshes on its own.
  if (!event->spontaneous()) refreshStatus(model_);
}

// Runs on every settings change, whichever setting it was, and passes on the current number of
// steps.
void SettingsPaneView::applyTextSize() {
  design::setVossaBiggerText(this, design::BiggerText(model_.settings->biggerTextSteps()));
}

// The base is built before value_, so it copies from the parameter while that is still whole; only
// then is the parameter moved.
SettingsLockBanner::SettingsLockBanner(Value value, QWidget* parent)
    : design::NoticeBanner(design::NoticeBanner::Value{value.symbol, value.text, value.fix, design::NoticeStyle::settings},
                           parent),
      value_(std::move(value)) {}

// Reads from value_ from here on, as the parameter has been moved from.
void SettingsLockBanner::set(Value value) {
  value_ = std::move(value);
  design::NoticeBanner::set({value_.symbol, value_.text, value_.fix, design::NoticeStyle::settings});
}

SettingsLink::SettingsLink(Value value, QWidget* parent)
    : design::LinkButton(value.title, design::ButtonStyle::vossaLink(design::MacTypeRole::callout), parent),
      value_(std::move(value)) {
  // Looks the action up at click time, so set() needs no new connection.
  connect(this, &QAbstractButton::clicked, this, [this] {
    // A copy: the action may hand this link a new value.
    const std::function<void()> action = value_.action;
    if (action) action();
  });
}

// Only the label has to be pushed to the button; the click handler finds the new action in value_.
void SettingsLink::set(Value value) {
  value_ = std::move(value);
  setLabel(value_.title);
}

// Puts the value on the heap first, because the base class needs a binding to it before state_
// exists.
SettingsSwitch::SettingsSwitch(Value value, QWidget* parent)
    : SettingsSwitch(std::make_shared<Value>(std::move(value)), parent) {}

// The base gets its own share of the pointer before the parameter is moved into state_.
SettingsSwitch::SettingsSwitch(std::shared_ptr<Value> state, QWidget* parent)
    : design::VossaSwitch(switchValue(state), parent), state_(std::move(state)) {}

// Both closures hold the shared value and keep it alive for as long as the binding exists. The
// setter only calls out and leaves isOn alone: the switch reads the new state once the owner
// passes it in through set().
design::VossaSwitch::Value SettingsSwitch::switchValue(const std::shared_ptr<Value>& state) {
  return {design::Binding<bool>([state] { return state->isOn; },
                                [state](const bool& on) {
                                  // A copy: `set` may hand this switch a new value.
                                  const std::function<void(bool)> set = state->set;
                                  if (set) set(on);
                                }),
          state->label, design::SwitchSize::regular};
}

// Writes into the shared value instead of replacing the pointer, so bindings handed out earlier
// also see the new state. The base is then set again to pick up the label.
void SettingsSwitch::set(Value value) {
  *state_ = std::move(value);
  design::VossaSwitch::set(switchValue(state_));
}

}  // namespace vossa::features
