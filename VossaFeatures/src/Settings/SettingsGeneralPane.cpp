/*
 * Shows the general settings: the menu bar and login switches, the two shortcut recorders and a
 * link to the system's appearance settings. The constructor builds the widgets once, and refresh()
 * then gives each changing row and control a new value from the model, whose signals all lead
 * there. The recorders report back through recordingChanged() and shortcutChanged(), which update
 * recording_ and refusals_ before refreshing. While a recording runs, the router is told to
 * suspend the shortcuts, and stopping or hiding the pane lifts that again.
 */
#include <VossaFeatures/Settings/SettingsGeneralPane.h>

#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <VossaAppCore/SystemSettingsPane.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Switch.h>

#include <QHBoxLayout>
#include <QHideEvent>
#include <QVBoxLayout>

#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace S = Copy::Settings;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Slot of a shortcut in shortcutRows_ and recorders_: breathe is 0 and focus is 1. Both arrays are
// filled and read through this function.
int index(SettingsState::Shortcut shortcut) { return shortcut == SettingsState::Shortcut::breathe ? 0 : 1; }

const char* identifier(SettingsState::Shortcut shortcut) {
  return shortcut == SettingsState::Shortcut::breathe ? "settings.general.breatheShortcut"
                                                      : "settings.general.focusShortcut";
}

// Keeps "no line" distinct from an empty line: nullopt stays nullopt.
std::optional<QString> optionalText(const std::optional<std::string>& text) {
  return text ? std::optional<QString>(qs(*text)) : std::nullopt;
}

}  // namespace VOSSA_FILE
}  // namespace

// One source for the row's title and the recorder's label, used at construction and again on each
// refresh.
std::string SettingsGeneralPane::rowLabel(Shortcut shortcut) {
  return shortcut == Shortcut::breathe ? VOSSA_FILE::S::breatheNow() : VOSSA_FILE::S::focusNow();
}

// previewRecording makes one recorder look as if it were recording. It is only read in refresh(),
// so it never sets recording_ and never suspends the shortcuts.
SettingsGeneralPane::SettingsGeneralPane(appcore::AppModel& model, appcore::Router& router,
                                         std::optional<Shortcut> previewRecording, Beeper& beeper, QWidget* parent)
    : QWidget(parent), model_(model), router_(router), previewRecording_(previewRecording) {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  setObjectName(QStringLiteral("settings.general"));
  const SettingsState state(model_);

  // The application's own rows.
  menuBarSwitch_ = new design::VossaSwitch(
      design::VossaSwitch::Value{state.binding(&appcore::MacSettings::showInMenuBar), qs(S::showInMenuBar()),
                                 design::SwitchSize::regular});
  menuBarSwitch_->setObjectName(QStringLiteral("settings.general.showInMenuBar"));
  menuBarRow_ = new design::SettingsRow({qs(S::showInMenuBar()), std::nullopt, false}, menuBarSwitch_);

  auto* loginAccessory = new QWidget;
  auto* loginLayout = new QHBoxLayout(loginAccessory);
  loginLayout->setContentsMargins(0, 0, 0, 0);
  loginLayout->setSpacing(loginAccessorySpacing);
  // Made once and kept in the row; refresh() shows it only while the login item waits for
  // approval.
  openLoginItems_ = new VossaCapsuleButton(
      {qs(S::openLoginItems()), [this] { model_.openSystemSettings(appcore::SystemSettingsPane::loginItems); }});
  openLoginItems_->setObjectName(QStringLiteral("settings.general.openLoginItems"));
  design::PlainText::setAccessibleName(openLoginItems_, qs(S::openLoginItems()));
  // Opening at login is read and written through the model's own functions, not through a
  // MacSettings member, so this is a SettingsSwitch with an explicit setter.
  loginSwitch_ = new SettingsSwitch({qs(S::openAtLogin()), model_.opensAtLogin(),
                                     [this](bool on) { model_.setOpenAtLogin(on); }});
  loginSwitch_->setObjectName(QStringLiteral("settings.general.openAtLogin"));
  loginLayout->addWidget(openLoginItems_, 0, Qt::AlignVCenter);
  loginLayout->addWidget(loginSwitch_, 0, Qt::AlignVCenter);
  loginRow_ = new design::SettingsRow({qs(S::openAtLogin()), std::nullopt, false}, loginAccessory);

  // The two hot keys, breathe first.
  std::vector<QWidget*> shortcutItems;
  // allShortcuts decides the order of the rows on screen, while index() decides the array slot.
  for (Shortcut shortcut : SettingsState::allShortcuts) {
    const int i = VOSSA_FILE::index(shortcut);
    // The empty key and the two false flags last only until refresh() at the end of the
    // constructor. The callbacks capture shortcut by value, since they outlive this loop.
    recorders_[i] = new ShortcutRecorder(
        {qs(rowLabel(shortcut)), std::nullopt, false, false,
         [this, shortcut](bool started) { recordingChanged(shortcut, started); },
         [this, shortcut](std::optional<blocking::HotKey> key) { shortcutChanged(shortcut, key); }},
        model_.executor(), beeper);
    recorders_[i]->setObjectName(QString::fromLatin1(VOSSA_FILE::identifier(shortcut)));
    // Room around the field for its rings, which the row would otherwise cut off.
    auto* ringRoom = new QWidget;
    auto* room = new QHBoxLayout(ringRoom);
    // The layout takes whole pixels and the cast drops any fraction: a sum of 4.5 would give 4.
    const int reach = static_cast<int>(design::FocusRing::width + design::FocusRing::outset);
    room->setContentsMargins(reach, reach, reach, reach);
    room->addWidget(recorders_[i]);
    shortcutRows_[i] = new design::SettingsRow({qs(rowLabel(shortcut)), std::nullopt, true}, ringRoom);
    shortcutItems.push_back(shortcutRows_[i]);
  }

  // The desktop's appearance.
  auto* appearance = new SettingsLink(
      {qs(S::openSystemSettings()), [this] { model_.openSystemSettings(appcore::SystemSettingsPane::appearance); }});
  appearance->setObjectName(QStringLiteral("settings.general.appearance"));
  design::PlainText::setAccessibleName(appearance, qs(S::openSystemSettings()));
  auto* appearanceRow = new design::SettingsRow({qs(S::appearanceRow()), std::nullopt, false}, appearance);

  sections_ = {
      new design::SettingsSection({qs(S::vossaSection())}, {menuBarRow_, loginRow_}),
      new design::SettingsSection({qs(S::shortcutsSection())}, shortcutItems),
      new design::SettingsSection({qs(S::appearanceSection())}, {appearanceRow}),
  };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  // The order in sections_ is the order on screen.
  for (design::SettingsSection* section : sections_) column->addWidget(section);

  // Comes after every row and recorder exists, because refresh() uses them all without checking
  // for null.
  refresh();
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
  connections_.push_back(model_.settings.changed().connect([this](const appcore::MacSettings&) { refresh(); }));
  connections_.push_back(model_.health.changed().connect([this](const blocking::BlockingHealth&) { refresh(); }));
  // Whether the system accepted a shortcut arrives through a signal of its own, and refresh()
  // turns it into the line below the shortcut's title.
  connections_.push_back(
      model_.shortcutRegistrations.changed().connect([this](const appcore::ShortcutRegistrations&) { refresh(); }));
}

design::SettingsRow* SettingsGeneralPane::shortcutRow(Shortcut shortcut) const {
  return shortcutRows_[VOSSA_FILE::index(shortcut)];
}

ShortcutRecorder* SettingsGeneralPane::recorder(Shortcut shortcut) const {
  return recorders_[VOSSA_FILE::index(shortcut)];
}

QWidget* SettingsGeneralPane::openLoginItemsButton() const { return openLoginItems_; }

// recording_ holds one shortcut at most. If focus starts while breathe is recording, recording_
// becomes focus and refresh() hands the breathe recorder false. The router's callback may be
// empty, in which case nothing is suspended.
void SettingsGeneralPane::recordingChanged(Shortcut shortcut, bool started) {
  recording_ = started ? std::optional(shortcut) : std::nullopt;
  refresh();
  // A copy: the shell's callback is the router's to change.
  if (auto suspend = router_.setShortcutsSuspended) suspend(started);
}

// Tries to store the key and remembers a refusal for this shortcut only. A refusal stays visible
// until a later change to the same shortcut is accepted; the other shortcut's entry is untouched.
void SettingsGeneralPane::shortcutChanged(Shortcut shortcut, std::optional<blocking::HotKey> key) {
  const std::optional<std::string> refusal = SettingsState(model_).setShortcut(shortcut, key);
  if (refusal)
    refusals_[shortcut] = *refusal;
  else
    refusals_.erase(shortcut);
  // Needed in both cases: a refusal changes no setting and so brings no signal, and after an
  // accepted key the old refusal has only just been erased. After a refusal the recorder gets the
  // stored key back.
  refresh();
}

// A recording must not outlast the pane's time on screen, or the shortcuts could stay suspended
// with no recorder in sight.
void SettingsGeneralPane::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Without a recording of its own the pane has suspended nothing, so it leaves the router alone.
  if (!recording_) return;
  // Cleared before refresh(), which would otherwise tell the recorder that it is still recording.
  recording_.reset();
  refresh();
  if (auto suspend = router_.setShortcutsSuspended) suspend(false);
}

void SettingsGeneralPane::refresh() {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  const SettingsState state(model_);
  const appcore::MacSettings& settings = *model_.settings;

  // The extra line appears only while the switch is off.
  menuBarRow_->set({qs(S::showInMenuBar()),
                    settings.showInMenuBar ? std::nullopt : std::optional<QString>(qs(S::showInMenuBarOff())), false});
  menuBarSwitch_->set({state.binding(&appcore::MacSettings::showInMenuBar), qs(S::showInMenuBar()),
                       design::SwitchSize::regular});

  // Decides three things together, so they cannot disagree: the text of the login line, the row's
  // last flag and whether the button shows.
  const bool needsApproval = model_.health->loginItem == blocking::LoginItemState::requiresApproval;
  loginRow_->set({qs(S::openAtLogin()), qs(needsApproval ? S::loginNeedsApproval() : S::openAtLoginDetail()),
                  needsApproval});
  openLoginItems_->setVisible(needsApproval);
  loginSwitch_->set({qs(S::openAtLogin()), model_.opensAtLogin(), [this](bool on) { model_.setOpenAtLogin(on); }});

  for (Shortcut shortcut : SettingsState::allShortcuts) {
    const int i = VOSSA_FILE::index(shortcut);
    const auto refusal = refusals_.find(shortcut);
    // A refusal from the last attempt outranks the registration result. If focus was refused
    // because breathe has that key, that line shows even when the stored focus key is registered
    // without trouble.
    const std::optional<std::string> line =
        refusal != refusals_.end() ? std::optional(refusal->second) : state.registrationRefusal(shortcut);
    shortcutRows_[i]->set({qs(rowLabel(shortcut)), VOSSA_FILE::optionalText(line), true});
    // An empty optional equals no shortcut, so with neither set both recorders get false.
    const bool recording = recording_ == shortcut || previewRecording_ == shortcut;
    // Replaces the recorder's whole value, callbacks included, so both callbacks have to be passed
    // again each time.
    recorders_[i]->set({qs(rowLabel(shortcut)), state.hotKey(shortcut), state.isTaken(shortcut), recording,
                        [this, shortcut](bool started) { recordingChanged(shortcut, started); },
                        [this, shortcut](std::optional<blocking::HotKey> key) { shortcutChanged(shortcut, key); }});
  }
}

}  // namespace vossa::features
