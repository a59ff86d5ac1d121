/*
 * Builds the blocking page of the settings: a lock banner, a group of controls that the lock
 * covers, a section on this computer's window access and browsers, and one on Ultra Hard mode and
 * its helper. The constructor creates the widgets once and connects refresh to the model, its
 * settings, its health and its helper. refresh reads the current state and rewrites text,
 * visibility and enabled state. Actions go out to the model, the router or the system settings,
 * and the page follows by way of those signals.
 */
#include <VossaFeatures/Settings/SettingsBlockingPane.h>

#include <VossaFeatures/EndingSheet.h>
#include <VossaFeatures/GuardSetupSheet.h>
#include <VossaFeatures/Settings/SettingsPaneView.h>
#include <VossaFeatures/Settings/SettingsState.h>

#include <VossaAppCore/GuardSetupStep.h>
#include <VossaAppCore/SystemSetup.h>
#include <VossaAppCore/SystemSettingsPane.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Switch.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace S = Copy::Settings;
namespace Guard = Copy::Guard;
using appcore::MacSettings;
using helper::HelperState;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A row's accessory: its parts side by side, centred, 8 pt apart, at their ideal sizes.
QWidget* accessory(const std::vector<QWidget*>& parts) {
  auto* holder = new QWidget;
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(SettingsBlockingPane::accessorySpacing);
  // A hidden part takes no room in the box layout, so refresh can swap parts by visibility alone
  // and the others close up.
  for (QWidget* part : parts) line->addWidget(part, 0, Qt::AlignVCenter);
  return holder;
}

VossaCapsuleButton* button(const std::string& label, const char* identifier, std::function<void()> action) {
  auto* b = new VossaCapsuleButton({qs(label), std::move(action)});
  b->setObjectName(QString::fromLatin1(identifier));
  design::PlainText::setAccessibleName(b, qs(label));
  return b;
}

// Makes the complete value with its binding to newBlockMode. The constructor and refresh both use
// it, so the control cannot start out with other labels or options than it has later.
SegmentedValue<domain::Mode> modeValue(const SettingsState& state) {
  return {qs(S::newBlockMode()),
          state.binding(&MacSettings::newBlockMode),
          {{domain::Mode::gentle, qs(Copy::Blocks::gentle())}, {domain::Mode::firm, qs(Copy::Blocks::firm())}},
          ControlSize::regular};
}

design::VossaSwitch::Value hideValue(const SettingsState& state) {
  return {state.binding(&MacSettings::hideOnStayOff), qs(S::hideOnStayOff()), design::SwitchSize::regular};
}

}  // namespace VOSSA_FILE
}  // namespace

SettingsBlockingPane::SettingsBlockingPane(appcore::AppModel& model, appcore::Router& router, QWidget* parent)
    : QWidget(parent), model_(model), router_(router) {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  namespace Guard = VOSSA_FILE::Guard;
  setObjectName(QStringLiteral("settings.blocking"));
  const SettingsState state(model_);

  // The text is empty until refresh finds a locked line to show.
  banner_ = new SettingsLockBanner({"lock", QString(), std::nullopt});
  banner_->setObjectName(QStringLiteral("settings.blocking.lockBanner"));

  // The locked group.
  mode_ = new VossaSegmented<domain::Mode>(VOSSA_FILE::modeValue(state));
  mode_->setObjectName(QStringLiteral("settings.blocking.newBlockMode"));
  auto* modeRow = new design::SettingsRow({qs(S::newBlockMode()), std::nullopt, false}, mode_);
  hide_ = new design::VossaSwitch(VOSSA_FILE::hideValue(state));
  hide_->setObjectName(QStringLiteral("settings.blocking.hideOnStayOff"));
  auto* hideRow = new design::SettingsRow({qs(S::hideOnStayOff()), qs(S::hideOnStayOffDetail()), false}, hide_);
  // This row states a fixed value, so refresh leaves it alone.
  auto* roomRow = new design::SettingsRow({qs(S::smallWindows()), std::nullopt, false},
                                          new design::SettingsValue({qs(S::theRoom())}));
  auto* newBlocks = new design::SettingsSection({qs(S::newBlocksSection())}, {modeRow});
  auto* forward = new design::SettingsSection({qs(S::forwardSection())}, {hideRow, roomRow});
  // A widget of its own, so that refresh can set the lock on both sections at once while the
  // sections below stay outside it.
  lockedGroup_ = new QWidget;
  lockedGroup_->setObjectName(QStringLiteral("settings.blocking.locked"));
  auto* group = new QVBoxLayout(lockedGroup_);
  // No margins and the page's own spacing make the nested sections line up with those outside the
  // group.
  group->setContentsMargins(0, 0, 0, 0);
  group->setSpacing(spacing);
  group->addWidget(newBlocks);
  group->addWidget(forward);

  // This computer.
  followChip_ = new design::VossaChip(qs(S::on()), design::VossaChip::Style::status, "checkmark");
  turnOn_ = VOSSA_FILE::button(S::turnOn(), "settings.blocking.turnOn", [this] { model_.askForAccessibility(); });
  followRow_ = new design::SettingsRow({qs(S::followWindows()), std::nullopt, false},
                                       VOSSA_FILE::accessory({followChip_, turnOn_}));
  // The title is filled in by refresh, which hands the action given here back unchanged.
  websites_ = new SettingsLink({QString(), [this] {
                                  router_.show(appcore::Router::Window::settings(appcore::Router::SettingsPane::browsers));
                                }});
  websites_->setObjectName(QStringLiteral("settings.blocking.websites"));
  auto* websitesRow = new design::SettingsRow({qs(S::websites()), std::nullopt, false}, websites_);
  auto* thisMac = new design::SettingsSection({qs(S::thisMacSection())}, {followRow_, websitesRow});

  // Ultra Hard mode.
  whatItDoes_ = new SettingsLink({qs(S::whatItDoes()), [this] {
                                    // Made once per run, on first use.
                                    static const std::string address = copy::Copy::website("faq#g-ultra");
                                    model_.env().setup->open(address);
                                  }});
  whatItDoes_->setObjectName(QStringLiteral("settings.blocking.whatItDoes"));
  design::PlainText::setAccessibleName(whatItDoes_, qs(S::whatItDoes()));
  ultraHardRow_ = new design::SettingsRow({qs(S::ultraHardRow()), std::nullopt, false}, whatItDoes_);
  openLoginItems_ = VOSSA_FILE::button(Guard::openLoginItems(), "settings.blocking.openLoginItems", [this] {
    model_.env().setup->open(appcore::SystemSettingsPane::loginItems);
  });
  setUp_ = VOSSA_FILE::button(Guard::setItUp(), "settings.blocking.setUp",
                              [this] { router_.guardSetup.set(appcore::GuardSetupStep::explain); });
  // The null action is replaced by the refresh at the end of the constructor.
  guardSwitch_ = new SettingsSwitch({qs(Guard::row()), true, nullptr});
  guardSwitch_->setObjectName(QStringLiteral("settings.blocking.guard"));
  guardRow_ = new design::SettingsRow({qs(Guard::row()), std::nullopt, false},
                                      VOSSA_FILE::accessory({openLoginItems_, setUp_, guardSwitch_}));
  exits_ = new design::SettingsValue({QString()});
  exits_->setObjectName(QStringLiteral("settings.blocking.emergencyExits"));
  auto* exitsRow = new design::SettingsRow({qs(S::emergencyExits()), std::nullopt, false}, exits_);
  auto* ultraHard = new design::SettingsSection({qs(S::ultraHardSection())}, {ultraHardRow_, guardRow_, exitsRow});
  guardSetup_ = new GuardSetupPresenter(*ultraHard, model_, router_);

  // Lists all four sections, though the first two sit inside lockedGroup_ and not directly in the
  // column.
  sections_ = {newBlocks, forward, thisMac, ultraHard};
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addWidget(banner_);
  column->addWidget(lockedGroup_);
  column->addWidget(thisMac);
  column->addWidget(ultraHard);

  refresh();
  // The settings, health and helper have change signals of their own beside the model's, and
  // refresh reads from each of them. The handlers ignore the value they are passed, because
  // refresh reads the state anew.
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
  connections_.push_back(model_.settings.changed().connect([this](const appcore::MacSettings&) { refresh(); }));
  connections_.push_back(model_.health.changed().connect([this](const blocking::BlockingHealth&) { refresh(); }));
  connections_.push_back(model_.helper.changed().connect([this](const helper::HelperState&) { refresh(); }));
}

SettingsBlockingPane::~SettingsBlockingPane() = default;

// Sets the page from a fresh reading of the model, so it does not matter which signal led here.
void SettingsBlockingPane::refresh() {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  namespace Guard = VOSSA_FILE::Guard;
  const SettingsState state(model_);
  const bool admin = model_.isAdministrator();

  const std::optional<std::string> locked = state.lockedLine();
  banner_->setVisible(locked.has_value());
  // Without a lock the banner is hidden and simply keeps its last text.
  if (locked) banner_->set({"lock", qs(*locked), std::nullopt});
  // mode_ and hide_ are not disabled one by one: the lock is set on their common parent as an
  // environment entry.
  design::setEnvironmentEntry(lockedGroup_, design::vossaSettingsLocked, locked.has_value());
  mode_->set(VOSSA_FILE::modeValue(state));
  hide_->set(VOSSA_FILE::hideValue(state));

  const bool access = model_.health->accessibility;
  // The last field is true only without access; the helper's row below likewise sets it only for
  // requiresApproval.
  followRow_->set({qs(S::followWindows()), qs(access ? S::followWindowsDetail() : S::followWindowsOff()), !access});
  followChip_->setVisible(access);
  turnOn_->setVisible(!access);
  const QString covered = qs(state.browsersCoveredLine());
  // set replaces the whole value, so the action is copied over from the present one; leaving it
  // out would lose the way to the browsers pane. The title is the row's current answer, so the
  // accessible name has to be renewed with it.
  websites_->set({covered, websites_->value().action});
  design::PlainText::setAccessibleName(websites_, covered);

  ultraHardRow_->set({qs(S::ultraHardRow()), qs(S::ultraHardDetail(model_.guardsItself(), admin)), false});
  using helper::HelperState;
  // Read once, so that the text, the buttons and the switch below agree on one state.
  const HelperState helper = *model_.helper;
  const bool canTurnOff = model_.canTurnHelperOff();
  // Two states have a choice of lines. An enabled helper gets rowOn if it can be turned off now
  // and rowOnWhileRunning if not; one that requires approval gets rowSwitchedOff or rowWaiting, by
  // helperSwitchedOff().
  switch (helper) {
    case HelperState::enabled:
      guardRow_->set({qs(Guard::row()), qs(canTurnOff ? Guard::rowOn(admin) : Guard::rowOnWhileRunning()), false});
      break;
    case HelperState::requiresApproval:
      guardRow_->set(
          {qs(Guard::row()), qs(model_.helperSwitchedOff() ? Guard::rowSwitchedOff() : Guard::rowWaiting()), true});
      break;
    case HelperState::notRegistered:
      guardRow_->set({qs(Guard::row()), qs(Guard::rowOff(admin)), false});
      break;
  }
  // By state, enabled shows the switch alone, requiresApproval the switch and the Login Items
  // button, and notRegistered the set-up button alone.
  openLoginItems_->setVisible(helper == HelperState::requiresApproval);
  setUp_->setVisible(helper == HelperState::notRegistered);
  guardSwitch_->setVisible(helper != HelperState::notRegistered);
  // Always shown on; a flip to off asks the model, and the row follows the helper's state.
  guardSwitch_->set({qs(Guard::row()), true, [this](bool on) {
                       // The result is ignored: a change of the helper's state arrives through the
                       // signal connected in the constructor and refreshes the row.
                       if (!on) model_.turnHelperOff([](bool) {});
                     }});
  // The switch can be visible yet disabled, as with an enabled helper that may not be turned off
  // at the moment.
  guardSwitch_->setEnabled(canTurnOff);

  // Below 1 the line names the reset day instead of a count: 0 left gives emergencyExitsNone with
  // that day, 1 left gives emergencyExitsLeft(1). The day is worked out only in the first case.
  const int left = model_.emergencyExitsLeft();
  exits_->set({qs(left < 1 ? S::emergencyExitsNone(emergencyExitsResetDay(model_)) : S::emergencyExitsLeft(left))});
}

}  // namespace vossa::features
