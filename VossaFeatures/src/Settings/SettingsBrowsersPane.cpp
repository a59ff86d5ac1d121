/*
 * Shows the browsers the model knows as settings rows, each with a chip for its coverage state
 * and, where permission is missing or denied, a button. Changes in the model, its settings or its
 * health all lead to refresh(), which has the rows rebuilt if they differ and then fills in the
 * section for uncovered browsers. A button click goes through ask(), which records the browser in
 * asking_, refreshes, and hands the request to the model; the answer clears asking_ and refreshes
 * again. The rows keep a snapshot of what they were built from, so a refresh without news leaves
 * them alone.
 */
#include <VossaFeatures/Settings/SettingsBrowsersPane.h>

#include <VossaFeatures/ExtensionPrompt.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/Settings/SettingsState.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/RoleText.h>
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
using State = blocking::BrowserCoverage::State;
using Chip = design::VossaChip;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Root of the object names in one row: bundle "a.b" gives "settings.browsers.a.b", and its button
// adds ".allow" or ".openSettings".
QString identifier(const std::string& bundleID) { return QStringLiteral("settings.browsers.") + qs(bundleID); }

// A covered browser needs no explanation, so it has no second line; only the uncovered text names
// the browser.
std::optional<QString> detail(const blocking::BrowserCoverage& coverage) {
  switch (coverage.state) {
    case State::covered: return std::nullopt;
    case State::needsPermission: return qs(S::needsPermissionDetail());
    case State::denied: return qs(S::deniedDetail());
    case State::notCoveredYet: return qs(S::uncoveredDetail(coverage.browser.name));
  }
  return std::nullopt;
}

// The label contains the browser names, so the whole value is made again whenever refresh() runs
// with names to show.
design::VossaSwitch::Value uncoveredValue(const SettingsState& state, const std::string& names) {
  return {state.binding(&appcore::MacSettings::blockUncoveredBrowsers), qs(S::blockUncovered(names)),
          design::SwitchSize::regular};
}

}  // namespace VOSSA_FILE
}  // namespace

SettingsBrowsersPane::SettingsBrowsersPane(appcore::AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  setObjectName(QStringLiteral("settings.browsers"));

  intro_ = new design::RoleText(design::MacTypeRole::callout, std::nullopt, design::Palette::textSecondary,
                                design::RoleText::Wrap::lines);
  intro_->setText(qs(S::browsersIntro()));
  intro_->setObjectName(QStringLiteral("settings.browsers.intro"));
  auto* introHolder = new QWidget;
  auto* introLine = new QHBoxLayout(introHolder);
  introLine->setContentsMargins(introPadding, 0, introPadding, 0);
  introLine->addWidget(intro_);

  noBrowsers_ = new design::SettingsRow(qs(S::noBrowsers()), std::nullopt);
  browsersSection_ = new design::SettingsSection({qs(S::browsersSection())}, {noBrowsers_});

  // This label only stands until refresh() supplies the names; without names the section is
  // hidden.
  uncoveredSwitch_ = new design::VossaSwitch(VOSSA_FILE::uncoveredValue(SettingsState(model_), std::string()));
  uncoveredSwitch_->setObjectName(QStringLiteral("settings.browsers.blockUncovered"));
  uncoveredRow_ = new design::SettingsRow({QString(), std::nullopt, false}, uncoveredSwitch_);
  uncoveredSection_ = new design::SettingsSection({QString()}, {uncoveredRow_});

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addWidget(introHolder);
  column->addWidget(browsersSection_);
  column->addWidget(uncoveredSection_);

  // Must follow the layout code above: rebuildRows() swaps browsersSection_ inside layout(), and
  // refresh() touches every widget made here.
  refresh();
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
  connections_.push_back(model_.settings.changed().connect([this](const appcore::MacSettings&) { refresh(); }));
  connections_.push_back(model_.health.changed().connect([this](const blocking::BlockingHealth&) { refresh(); }));
}

// The callback given to the model in ask() captures this and is guarded by alive_, so alive_ ends
// with the pane.
SettingsBrowsersPane::~SettingsBrowsersPane() { alive_.end(); }

void SettingsBrowsersPane::ask(const blocking::KnownBrowser& browser) {
  // One request at a time. The allow buttons are disabled while one runs, but the button of a
  // denied browser is not, so its click is dropped here.
  if (asking_) return;
  // Set before refresh() so the rows are rebuilt with the asking title and disabled allow buttons,
  // and before the model is called so the answer always finds something to clear.
  asking_ = browser;
  refresh();
  // The prompt, when one comes, opens over this pane's window.
  ExtensionPrompt::setRequestingWindow(window());
  model_.allow(browser, guarded(alive_, [this](blocking::BrowserCoverage::State) {
                 asking_.reset();
                 refresh();
               }));
}

// Null for a bundle identifier without a row. The pointer goes stale when rebuildRows() next
// replaces the rows, so look it up again after a refresh.
design::SettingsRow* SettingsBrowsersPane::row(const std::string& bundleID) const {
  for (const Row& r : rows_)
    if (r.coverage.browser.bundleID == bundleID) return r.row;
  return nullptr;
}

design::VossaChip* SettingsBrowsersPane::chip(const std::string& bundleID) const {
  for (const Row& r : rows_)
    if (r.coverage.browser.bundleID == bundleID) return r.chip;
  return nullptr;
}

// Null also for a row that exists but has no button, which is the case for covered and
// notCoveredYet.
VossaCapsuleButton* SettingsBrowsersPane::button(const std::string& bundleID) const {
  for (const Row& r : rows_)
    if (r.coverage.browser.bundleID == bundleID) return r.button;
  return nullptr;
}

// Builds the widgets for one browser and stores beside them the three inputs they depend on:
// coverage, asking and anyAsking. rebuildRows() compares exactly these, so a new input to the
// row's look has to be stored and compared as well.
SettingsBrowsersPane::Row SettingsBrowsersPane::makeRow(const blocking::BrowserCoverage& coverage) {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  using State = VOSSA_FILE::State;
  using Chip = VOSSA_FILE::Chip;
  Row made;
  made.coverage = coverage;
  made.asking = asking_ && *asking_ == coverage.browser;
  made.anyAsking = asking_.has_value();
  // A copy for the button's action, which runs long after the reference into the model's list may
  // have gone.
  const blocking::KnownBrowser browser = coverage.browser;
  const QString id = VOSSA_FILE::identifier(browser.bundleID);
  switch (coverage.state) {
    case State::covered: made.chip = new Chip(qs(S::covered()), Chip::Style::status, "checkmark"); break;
    case State::needsPermission: {
      made.chip = new Chip(qs(S::needsPermission()), Chip::Style::notice);
      const QString title = qs(made.asking ? copy::Copy::FirstRun::asking() : S::allow());
      made.button = new VossaCapsuleButton({title, [this, browser] { ask(browser); }});
      made.button->setObjectName(id + QStringLiteral(".allow"));
      design::PlainText::setAccessibleName(made.button, title);
      // Uses anyAsking, not asking: with two browsers lacking permission, a request for the first
      // changes only its own title but disables both buttons.
      made.button->setEnabled(!made.anyAsking);
      break;
    }
    case State::denied:
      made.chip = new Chip(qs(S::notAllowed()), Chip::Style::notice);
      // Takes the same path as the allow button; only the title and the object name differ.
      made.button = new VossaCapsuleButton({qs(S::openSystemSettings()), [this, browser] { ask(browser); }});
      made.button->setObjectName(id + QStringLiteral(".openSettings"));
      design::PlainText::setAccessibleName(made.button, qs(S::openSystemSettings()));
      break;
    case State::notCoveredYet: made.chip = new Chip(qs(S::notCoveredYet()), Chip::Style::quiet); break;
  }
  // Without a button the chip itself is the accessory; with one, both go side by side into a
  // holder.
  QWidget* accessory = made.chip;
  if (made.button) {
    accessory = new QWidget;
    auto* line = new QHBoxLayout(accessory);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(accessorySpacing);
    line->addWidget(made.chip, 0, Qt::AlignVCenter);
    line->addWidget(made.button, 0, Qt::AlignVCenter);
  }
  made.row = new design::SettingsRow({qs(browser.name), VOSSA_FILE::detail(coverage), false}, accessory);
  made.row->setObjectName(id);
  return made;
}

void SettingsBrowsersPane::rebuildRows() {
  // Only what changed is made again, so a button keeps its keyboard focus across passes.
  const std::vector<blocking::BrowserCoverage>& browsers = model_.browsers();
  // A different count settles it at once. With no browsers and no rows yet, the two are equal and
  // the section from the constructor stays.
  bool same = browsers.size() == rows_.size();
  for (std::size_t i = 0; same && i < browsers.size(); ++i) {
    // Order matters too, as row i is compared with browser i. One difference is enough to remake
    // all rows: when a request starts, anyAsking flips in the first row and the loop stops there.
    const Row& r = rows_[i];
    same = r.coverage == browsers[i] && r.asking == (asking_ && *asking_ == browsers[i].browser) &&
           r.anyAsking == asking_.has_value();
  }
  if (same) return;
  // The placeholder row is the one widget carried over from the old section into the new;
  // refresh() decides whether it shows.
  std::vector<QWidget*> items{noBrowsers_};
  std::vector<Row> rows;
  for (const blocking::BrowserCoverage& coverage : browsers) {
    rows.push_back(makeRow(coverage));
    items.push_back(rows.back().row);
  }
  // The section is made again around the new rows; the old one goes with its rows.
  auto* section = new design::SettingsSection({VOSSA_FILE::qs(VOSSA_FILE::S::browsersSection())}, items);
  // replaceWidget() hands back the layout item of the old section, which the caller owns. Deleting
  // it does not delete the section.
  delete layout()->replaceWidget(browsersSection_, section);
  // No longer in the layout but still a child of the pane, so it would stay on screen until it is
  // deleted.
  browsersSection_->hide();
  // Deferred, because a click on a button inside the old section can lead here through ask(), and
  // that button must outlive its own click handler.
  browsersSection_->deleteLater();
  browsersSection_ = section;
  rows_ = std::move(rows);
}

void SettingsBrowsersPane::refresh() {
  using VOSSA_FILE::qs;
  namespace S = VOSSA_FILE::S;
  const SettingsState state(model_);
  rebuildRows();
  // Reads rows_ and so has to come after rebuildRows().
  noBrowsers_->setVisible(rows_.empty());

  const std::optional<std::string> names = state.uncoveredNames();
  uncoveredSection_->setVisible(names.has_value());
  if (names) {
    // One optional drives both the line and the switch: when locked, the reason replaces the usual
    // detail and the switch is disabled.
    const std::optional<std::string> locked = state.blockUncoveredLockedLine();
    uncoveredSection_->set({qs(*names)});
    uncoveredRow_->set({qs(S::blockUncovered(*names)), qs(locked ? *locked : S::blockUncoveredDetail()), false});
    uncoveredSwitch_->set(VOSSA_FILE::uncoveredValue(state, *names));
    uncoveredSwitch_->setEnabled(!locked);
  }
}

}  // namespace vossa::features
