/*
 * Builds the About page of the settings: a header with icon, wordmark and version over sections
 * for the phone companion, updates, and privacy, help and reset. The constructor creates the
 * widgets once; refresh then rewrites their text and enabled state from the model and the updater,
 * on a model change, on show, and after a check, a switch flip or a reset answer. The
 * automatic-check setting is held as a copy, read from the updater when the page is shown. A reset
 * passes through askToReset, the alert and answerReset, with confirmingReset_ blocking a second
 * alert meanwhile.
 */
#include <VossaFeatures/Settings/SettingsAboutPane.h>

#include <VossaFeatures/FirstRun/FirstRunIllustrations.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/PhonePromo.h>
#include <VossaFeatures/Settings/SettingsState.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Typography.h>

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace S = Copy::Settings;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A bordered small button named by its label for assistive technologies.
VossaCapsuleButton* button(const std::string& label, std::function<void()> action, const char* identifier) {
  auto* made = new VossaCapsuleButton({qs(label), std::move(action)});
  made->setObjectName(QString::fromLatin1(identifier));
  design::PlainText::setAccessibleName(made, qs(label));
  return made;
}

SettingsLink* link(const std::string& title, std::function<void()> action, const char* identifier) {
  auto* made = new SettingsLink({qs(title), std::move(action)});
  made->setObjectName(QString::fromLatin1(identifier));
  design::PlainText::setAccessibleName(made, qs(title));
  return made;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- AboutAppIcon

AboutAppIcon::AboutAppIcon(QWidget* parent) : QWidget(parent) {
  setFixedSize(side, side);
  design::setAccessibilityHidden(this);
}

// The flag alone is not enough: an application without a window icon has a null one, and the
// painted MiniAppIcon fills the space then.
bool AboutAppIcon::showsApplicationIcon() const {
  return design::environment(this).vossaRendersNativeControls && !QGuiApplication::windowIcon().isNull();
}

void AboutAppIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (showsApplicationIcon()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The pixmap is requested at the screen's ratio but may come back smaller than asked. Its own
    // rect is therefore the source and the logical square the target, which scales whatever size
    // arrives to fill the icon.
    const QPixmap pixmap = QGuiApplication::windowIcon().pixmap(QSize(side, side), devicePixelRatioF());
    painter.drawPixmap(QRectF(0, 0, side, side), pixmap, QRectF(pixmap.rect()));
    return;
  }
  MiniAppIcon::paint(painter, QPointF(0, 0), side, design::environment(this));
}

bool AboutAppIcon::event(QEvent* event) {
  // The native-controls flag may have changed.
  if (event->type() == design::EnvironmentChangeEvent::eventType()) update();
  // Passed on in every case, since QWidget::event dispatches painting and the other handlers.
  return QWidget::event(event);
}

// ---- SettingsAboutPane

const std::string& SettingsAboutPane::helpAddress() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::string helpPage = copy::Copy::website("faq");
  return helpPage;
}

// updates may be null, which available() treats as no updater. With alerts null the pane makes and
// owns a message box presenter; otherwise it uses the caller's without owning it. ownAlerts_ must
// be declared before alerts_ in the class, because members are initialized in that order and
// alerts_ is set from it.
SettingsAboutPane::SettingsAboutPane(appcore::AppModel& model, appcore::Router& router, UpdatesControl* updates,
                                     AppVersion version, AlertPresenter* alerts, QWidget* parent)
    : QWidget(parent),
      model_(model),
      router_(router),
      updates_(updates),
      version_(std::move(version)),
      ownAlerts_(alerts ? nullptr : std::make_unique<MessageBoxAlertPresenter>()),
      alerts_(alerts ? *alerts : *ownAlerts_) {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  namespace W = VOSSA_FILE::Copy::Window;
  setObjectName(QStringLiteral("settings.about"));

  // The header.
  header_ = new QWidget;
  header_->setObjectName(QStringLiteral("settings.about.header"));
  auto* stack = new QVBoxLayout(header_);
  stack->setContentsMargins(0, headerTop, 0, headerBottom);
  stack->setSpacing(headerSpacing);
  icon_ = new AboutAppIcon;
  stack->addWidget(icon_, 0, Qt::AlignHCenter);
  auto* wordmark = new design::Wordmark;
  // The wordmark gets a holder of its own so that the extra room above it applies to this one item
  // and not to the whole stack.
  auto* wordmarkRoom = new QWidget;
  auto* room = new QVBoxLayout(wordmarkRoom);
  room->setContentsMargins(0, wordmarkPadding, 0, 0);
  room->addWidget(wordmark, 0, Qt::AlignHCenter);
  stack->addWidget(wordmarkRoom, 0, Qt::AlignHCenter);
  versionLine_ = new design::RoleText(design::MacTypeRole::callout, std::nullopt, design::Palette::textSecondary,
                                      design::RoleText::Wrap::single);
  versionLine_->setText(qs(S::version(version_.version, version_.build)));
  stack->addWidget(versionLine_, 0, Qt::AlignHCenter);
  design::setAccessibleElement(header_, design::AccessibleElement::combining());

  // The phone companion.
  phoneLink_ = VOSSA_FILE::link(W::phoneLink(), [this] { PhonePromo::open(model_, PhonePromo::address()); },
                                "settings.about.phone");
  design::PlainText::setToolTip(phoneLink_, qs(W::phoneHint()));
  auto* phoneRow = new design::SettingsRow({qs(W::phoneTitle()), qs(W::phoneLine()), false}, phoneLink_);

  // Updates.
  automaticSwitch_ = new SettingsSwitch({qs(S::checkAutomatically()), automatic_, [this](bool on) { setAutomatic(on); }});
  automaticSwitch_->setObjectName(QStringLiteral("settings.about.checkAutomatically"));
  auto* automaticRow = new design::SettingsRow({qs(S::checkAutomatically()), std::nullopt, false}, automaticSwitch_);
  checkNow_ = VOSSA_FILE::button(
      S::checkNow(),
      [this] {
        // Asked again at the click, because the button's enabled state dates from the last
        // refresh. available() comes first, as updates_ may be null.
        if (available() && updates_->canCheck()) updates_->checkForUpdates();
        refresh();
      },
      "settings.about.checkNow");
  // The title stays empty until the refresh at the end of the constructor fills in the update
  // line.
  updateRow_ = new design::SettingsRow({QString(), std::nullopt, false}, checkNow_);

  // Privacy, help and the reset.
  auto* privacyRow = new design::SettingsRow({qs(S::privacy()), std::nullopt, false},
                                             new design::SettingsValue({qs(S::privacyValue())}));
  helpLink_ = VOSSA_FILE::link(S::open(), [this] { PhonePromo::open(model_, helpAddress()); }, "settings.about.help");
  auto* helpRow = new design::SettingsRow({qs(S::help()), std::nullopt, false}, helpLink_);
  resetButton_ = VOSSA_FILE::button(S::resetButton(), [this] { askToReset(); }, "settings.about.reset");
  resetRow_ = new design::SettingsRow({qs(S::reset()), std::nullopt, false}, resetButton_);

  sections_ = {
      new design::SettingsSection({std::nullopt}, {phoneRow}),
      new design::SettingsSection({qs(S::updatesSection())}, {automaticRow, updateRow_}),
      new design::SettingsSection({std::nullopt}, {privacyRow, helpRow, resetRow_}),
  };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addWidget(header_);
  // Adding a section to the layout makes the pane its parent, and so its owner.
  for (design::SettingsSection* section : sections_) column->addWidget(section);

  refresh();
  // Every pass: the settings lock comes and goes with the plan, and the last check's day with the clock.
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
}

// Also the null guard for updates_: code that has tested this may dereference the pointer.
bool SettingsAboutPane::available() const { return updates_ != nullptr && updates_->isAvailable(); }

// Writes the choice to the updater and to the copy in automatic_, which refresh shows; updating
// just one would leave the switch and the updater apart until the next show.
void SettingsAboutPane::setAutomatic(bool on) {
  if (!available()) return;
  updates_->setAutomaticallyChecks(on);
  automatic_ = on;
  refresh();
}

void SettingsAboutPane::askToReset() {
  // The lock is read from the model here as well, since the button is only as current as the last
  // refresh.
  if (confirmingReset_ || SettingsState(model_).resetLockedLine()) return;
  namespace S = VOSSA_FILE::S;
  // Set before present, in case the answer arrives within that call: answerReset clears the flag,
  // and it must stay cleared.
  confirmingReset_ = true;
  // The pane may be destroyed while the alert is open; the pointer is null then and the answer is
  // dropped.
  QPointer<SettingsAboutPane> alive(this);
  alerts_.present(Alert{S::resetAlertTitle(), S::resetAlertBody(), S::resetConfirm(), S::cancel()}, this,
                  [alive](AlertAnswer answer) {
                    if (alive) alive->answerReset(answer);
                  });
}

// The reset runs only on confirm, and only its success opens the first-run window. The flag is
// cleared for either answer, so the reset can be asked for again after a cancel.
void SettingsAboutPane::answerReset(AlertAnswer answer) {
  confirmingReset_ = false;
  // A refusal changes nothing: the row shows the lock that refused it.
  if (answer == AlertAnswer::confirm && model_.resetAllData()) router_.show(appcore::Router::Window::firstRun());
  refresh();
}

void SettingsAboutPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, as when a minimized window is restored;
  // the setting is read again only when the program itself shows the pane.
  if (event->spontaneous()) return;
  // Without an updater the switch shows on, and refresh leaves it disabled.
  automatic_ = updates_ ? updates_->automaticallyChecks() : true;
  refresh();
}

void SettingsAboutPane::refresh() {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  const SettingsState state(model_);
  const bool on = available();

  automaticSwitch_->set({qs(S::checkAutomatically()), automatic_, [this](bool value) { setAutomatic(value); }});
  automaticSwitch_->setEnabled(on);
  updateRow_->set({qs(state.updateLine(updates_)), on ? std::nullopt : std::optional(qs(S::updatesOffDetail())), false});
  checkNow_->setEnabled(on && updates_->canCheck());

  // One optional drives both the row and the button: a locked line is shown and disables the
  // button, an empty one clears the line and enables it, so the reason and the state cannot
  // disagree.
  const std::optional<std::string> locked = state.resetLockedLine();
  resetRow_->set({qs(S::reset()), locked ? std::optional(qs(*locked)) : std::nullopt, false});
  resetButton_->setEnabled(!locked);
}

}  // namespace vossa::features
