#pragma once
// The pages of the first-run window from setting this computer up to the end, and the first
// Block's page. Each shows state only; the buttons that move the flow on are the window footer's.
// The only controls inside are the browsers' per-row buttons and the first Block's list chips, its
// add menu and its mode control.
//
// - `FirstRunSetupStep`: the header (`setupTitle` after a finished breath, else
//   `setupTitleSkipped`, over `setupDetail`), a card named `needsLabel` of four rows (windows,
//   websites, login, notifications) and the `setupNote`. A row: its symbol (14 pt medium,
//   `accentText`) on a 32 pt `surfacePlum` circle, its title (`body` semibold) over its detail
//   (`callout`, secondary), and a chip: "On" (`status`, "checkmark") while what it asks for is in
//   place, else the row's tag (`mode`). Each row is one element for assistive technologies. The
//   windows row asks the system setup for trust afresh each time the page is brought up to date.
// - `FirstRunAccessStep`: the window-access picture beside the title, the body text and two notes.
// - `FirstRunAccessWaitStep`: the settings picture beside the title, the body text and the waiting
//   line (a 12 pt orb without pool, breathing idly while `breathesAtRest` and shown, then
//   `waiting`), one element for assistive technologies.
// - `FirstRunBrowsersStep`: the header, then `noBrowsers` when the app model lists no browser,
//   else a card named `browsersLabel` with one row per browser, in the list's order, kept by the
//   browser's bundle identifier. A row: the browser's icon, its name (plain text, never markup)
//   over the state's detail, and the state's trailing control (see `RowLook`). Allow posts the
//   consent request to the main executor, so the click returns at once, and names the page's
//   window as the one asking, so the browser-extension question it may bring opens over it
//   (ExtensionPrompt.h).
// - `FirstRunLoginStep`: the login picture with a 9:00 clock beside the title, body and note.
// - `FirstRunNotifyStep`: the notifications picture beside the title, body and, when the
//   permission is denied, `notifyDenied` in `noticeText`, else the note.
// - `FirstRunDoneStep`: centred, the menu-bar picture with a 9:02 clock, `doneTitle` (a heading),
//   then `doneBody` and the breathe hot key's keycaps when there is one, else
//   `doneBodyNoShortcut`.
// - `FirstRunBlockStep`: the header, then a card of four rows (name, when, keep quiet, mode),
//   hairlines between them. Keep quiet holds one chip per draft list (pressing it removes the
//   list; read as `Copy.Blocks.removeList`), the add menu (the unpicked lists in catalogue order,
//   or `noListsLeft` alone), then the coverage line and the missing apps' line, or, without any
//   list, `pickAList` in `noticeText`. Mode is a segmented control that writes the whole draft,
//   over the mode's detail.
//
// The pages compute what they show as a value (`look`) from the first-run model and its app
// model, and the widgets show it. They follow the first-run model's and the app model's changes
// (every action and pass of the app model, and `asking`, `breathFinished` and the draft), bringing
// what changed up to date in place, so a focused control keeps the focus.
//
// Ownership and lifetime: the first-run model (and its app model) must outlive the pages. Main
// thread only: every entry asserts it.
//
// Names: the pages are made with the first-run model where the page reads it; the wait page takes
// it too (its orb follows the app model's idle-breath clock). readyMadeCoverage(_:model:) is
// readyMadeCoverage(lists, model).

#include <VossaFeatures/FirstRun/FirstRunBlocks.h>
#include <VossaFeatures/FirstRun/FirstRunModel.h>
#include <VossaFeatures/NativeControls.h>

#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/IdleBreathClock.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Rows.h>

#include <DomainModel/AppList.h>
#include <DomainModel/ReadyMade.h>
#include <Foundation/Locale.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QPushButton;

namespace vossa::design {
class BorderedButton;
class Orb;
}  // namespace vossa::design

namespace vossa::features {

class FlowLayout;

// ---- Naming a set of apps

// Fewer than five names joined as the locale writes a list ("A, B and C" in en_GB); five or more as
// the first three joined by the catalogue's list separator and "and N more" for the others.
std::string firstRunAppNames(const std::vector<std::string>& names, const Locale& locale);

// ---- What the first Block's lists cover

struct ReadyMadeCoverage {
  std::vector<appcore::InstalledApp> installed;  // distinct by identity, first seen first
  std::int64_t websiteCount = 0;                 // distinct website entries
  std::vector<std::string> missing;              // names of apps not installed, distinct, first seen first

  bool operator==(const ReadyMadeCoverage&) const = default;
};

// The coverage of the ready-made lists as the catalogue sees this computer: each list made as a
// transient list (named from the catalogue texts, created at the app model's wall date, never
// stored). Main thread.
ReadyMadeCoverage readyMadeCoverage(const std::vector<domain::ReadyMadeListID>& lists, appcore::AppModel& model);
// The same over lists made already.
ReadyMadeCoverage coverage(const std::vector<domain::AppList>& lists, appcore::AppCatalog& catalog);

// ---- Setup overview

class FirstRunSetupStep : public QWidget {
 public:
  static constexpr double spacing = 16;
  static constexpr double topPadding = 18;
  static constexpr double rowSpacing = 12;
  static constexpr double rowMinHeight = 58;
  static constexpr double symbolFrame = 32;
  static constexpr double symbolSize = 14;

  struct Row {
    std::string symbol;
    QString title;
    QString detail;
    bool isOn = false;
    QString tag;  // the chip's text when off
    bool operator==(const Row&) const = default;
  };
  struct Look {
    QString title;
    std::array<Row, 4> rows;  // windows, websites, login, notifications
    bool operator==(const Look&) const = default;
  };
  // What the page shows now; asks the system setup whether the process is trusted.
  static Look look(const FirstRunModel& firstRun);

  explicit FirstRunSetupStep(FirstRunModel& firstRun, QWidget* parent = nullptr);
  ~FirstRunSetupStep() override;

  const Look& currentLook() const { return look_; }
  FirstRunHeader* header() const { return header_; }
  FirstRunCard* card() const { return card_; }
  // The rows' chips, in row order.
  std::vector<design::VossaChip*> chips() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  FirstRunModel& firstRun_;
  Look look_;
  FirstRunHeader* header_;
  FirstRunCard* card_;
  std::vector<QWidget*> rows_;
  std::vector<Connection> connections_;
  LifetimeToken alive_;
};

// ---- Window access

class FirstRunAccessStep : public QWidget {
 public:
  explicit FirstRunAccessStep(QWidget* parent = nullptr);
};

class FirstRunAccessWaitStep : public QWidget {
 public:
  static constexpr double orbSize = 12;
  static constexpr double lineSpacing = 8;
  static constexpr double lineTop = 2;

  FirstRunAccessWaitStep(FirstRunModel& firstRun, bool breathesAtRest, QWidget* parent = nullptr);
  ~FirstRunAccessWaitStep() override;

  void setBreathesAtRest(bool breathes);
  bool breathesAtRest() const { return breathesAtRest_; }
  // Whether the orb follows the idle breath now.
  bool isBreathing() const { return breath_.isFollowing(); }
  design::Orb* orb() const { return orb_; }
  QWidget* waitingLine() const { return line_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateBreath();

  FirstRunModel& firstRun_;
  bool breathesAtRest_;
  design::Orb* orb_;
  QWidget* line_;
  design::IdleBreathClock::Follower breath_;
};

// ---- Browsers

class FirstRunBrowsersStep : public QWidget {
 public:
  static constexpr double spacing = 14;
  static constexpr double topPadding = 14;
  static constexpr double rowSpacing = 12;
  static constexpr double rowPadding = 8;
  static constexpr double rowMinHeight = 54;

  // The trailing control of a row.
  enum class Control { coveredChip, allowButton, settingsButton, notCoveredChip };
  struct RowLook {
    blocking::KnownBrowser browser;
    QString name;
    std::optional<QString> detail;
    Control control = Control::coveredChip;
    QString controlText;
    bool isEnabled = true;   // the button's
    QString spokenLabel;     // the button's accessible name (the Allow button's names the browser)
    bool operator==(const RowLook&) const = default;
  };
  // No rows: the page shows the note in place of a card.
  static std::vector<RowLook> look(const std::vector<blocking::BrowserCoverage>& browsers,
                                   const std::optional<blocking::KnownBrowser>& asking);

  explicit FirstRunBrowsersStep(FirstRunModel& firstRun, QWidget* parent = nullptr);
  ~FirstRunBrowsersStep() override;

  const std::vector<RowLook>& currentLook() const { return look_; }
  // The note shown without browsers; null while there is a card.
  FirstRunNote* note() const { return note_; }
  FirstRunCard* card() const { return card_; }
  // The row's button (Allow or Open Settings) of the browser with this bundle identifier; null
  // when the row has a chip or there is no such row.
  design::BorderedButton* button(const std::string& bundleID) const;
  // The row's chip; null when the row has a button or there is no such row.
  design::VossaChip* chip(const std::string& bundleID) const;
  // The row of that browser; null when there is none.
  QWidget* row(const std::string& bundleID) const;

 private:
  class BrowserRow;
  void refresh();
  void press(const RowLook& row);

  FirstRunModel& firstRun_;
  std::vector<RowLook> look_;
  QWidget* body_;
  FirstRunNote* note_ = nullptr;
  FirstRunCard* card_ = nullptr;
  std::vector<std::string> keys_;  // the rows' bundle identifiers, in order
  std::map<std::string, BrowserRow*> rows_;
  std::vector<Connection> connections_;
  LifetimeToken alive_;
};

// ---- Login, notifications, done

class FirstRunLoginStep : public QWidget {
 public:
  explicit FirstRunLoginStep(FirstRunModel& firstRun, QWidget* parent = nullptr);
};

class FirstRunNotifyStep : public QWidget {
 public:
  explicit FirstRunNotifyStep(FirstRunModel& firstRun, QWidget* parent = nullptr);
  ~FirstRunNotifyStep() override;

  // The last line: the denied line (notice colour) or the note.
  design::RoleText* lastLine() const { return last_; }
  bool showsDenied() const;

 private:
  void refresh();

  FirstRunModel& firstRun_;
  design::RoleText* last_;
  Connection permission_;
  LifetimeToken alive_;
};

class FirstRunDoneStep : public QWidget {
 public:
  static constexpr double spacing = 16;
  static constexpr double titleTop = 14;
  static constexpr double bodyWidth = 460;

  struct Look {
    QString body;
    std::optional<blocking::HotKey> keys;  // the keycaps shown under it
    bool operator==(const Look&) const = default;
  };
  static Look look(const std::optional<blocking::HotKey>& breatheShortcut);

  explicit FirstRunDoneStep(FirstRunModel& firstRun, QWidget* parent = nullptr);
  ~FirstRunDoneStep() override;

  const Look& currentLook() const { return look_; }
  design::RoleText* body() const { return body_; }
  // Null while there is no breathe hot key.
  ShortcutKeycaps* keycaps() const { return keycaps_; }

 private:
  void refresh();

  FirstRunModel& firstRun_;
  Look look_;
  design::RoleText* body_;
  ShortcutKeycaps* keycaps_ = nullptr;
  Connection settings_;
  LifetimeToken alive_;
};

// ---- The first Block

class FirstRunBlockStep : public QWidget {
 public:
  static constexpr double spacing = 12;
  static constexpr double topPadding = 10;
  static constexpr double cardInset = 6;
  static constexpr double labelWidth = 96;
  static constexpr double rowMinHeight = 46;
  static constexpr double spaceAround = 10;  // above and below the keep-quiet and mode rows
  static constexpr double nameSpacing = 8;
  static constexpr double markSize = 24;
  static constexpr double listsSpacing = 8;
  static constexpr double chipSpacing = 6;
  static constexpr double coverageSpacing = 8;
  static constexpr double modeSpacing = 6;
  static constexpr double chipPadding = 10;
  static constexpr double chipMinHeight = 24;

  struct Look {
    std::vector<domain::ReadyMadeListID> chips;  // the draft's lists, in draft order
    std::vector<domain::ReadyMadeListID> menu;   // the unpicked lists, in catalogue order
    // With lists: the coverage line and its icons (none for websites only), and the missing line.
    std::optional<QString> coverage;
    std::vector<design::AppIcon> icons;
    std::optional<QString> missing;
    bool picksAList = false;  // no list: the notice
    domain::Mode mode = domain::Mode::firm;
    QString modeDetail;
  };
  // What the page shows for the draft now (the coverage worked out afresh).
  static Look look(FirstRunModel& firstRun);

  explicit FirstRunBlockStep(FirstRunModel& firstRun, QWidget* parent = nullptr);
  ~FirstRunBlockStep() override;

  const Look& currentLook() const { return look_; }
  // The list chips, in order.
  const std::vector<QPushButton*>& chips() const { return chips_; }
  VossaMenuButton* addMenu() const { return addMenu_; }
  VossaSegmented<domain::Mode>* modeControl() const { return mode_; }
  design::RoleText* coverageLine() const { return coverage_; }
  design::AppIconStack* coverageIcons() const { return icons_; }
  design::RoleText* missingLine() const { return missing_; }
  design::RoleText* pickAList() const { return pick_; }
  design::RoleText* modeDetail() const { return modeDetail_; }
  FirstRunCard* card() const { return card_; }

 private:
  void refresh();
  // The chips and the add menu's items, made again only when the draft's lists changed (so a
  // focused chip keeps the focus over the app model's passes).
  void remakeLists();

  FirstRunModel& firstRun_;
  Look look_;
  bool built_ = false;
  FirstRunCard* card_;
  FlowLayout* flow_;
  std::vector<QPushButton*> chips_;
  VossaMenuButton* addMenu_;
  QWidget* coverageRow_;
  design::AppIconStack* icons_;
  design::RoleText* coverage_;
  design::RoleText* missing_;
  design::RoleText* pick_;
  VossaSegmented<domain::Mode>* mode_;
  design::RoleText* modeDetail_;
  std::vector<Connection> connections_;
  LifetimeToken alive_;
};

}  // namespace vossa::features
