#pragma once
// The last word before an Ultra Hard commitment, for a Block or for a focus session: five rows
// saying what Ultra Hard mode means here, what will be blocked (the subject's lists with their
// apps' icons and a one-line summary each), a box to tick once the list is checked, and, while the
// helper does not guard the application, the guard card.
//
// SafetyCheckSheet::content(model, subject) is everything the sheet shows, worked out from the app
// model and the subject alone:
//   - the subject's name: the Block's name, or `Copy.focusName` for a focus;
//   - the five rows (lock, power, arrow.clockwise, trash.slash, shield), the Bin row worded by
//     whether the helper guards the application and whether the user is an administrator;
//   - the lists: the subject's list identifiers in order, each looked up in the model, an
//     identifier without a list (deleted) or seen before skipped. Only lists count: a Block's own
//     extra apps and websites are never shown;
//   - per list: the catalogue's installed apps of the list (its named apps it knows, then its
//     categories' apps), each with its icon through appIcon, and the summary: the apps' names then
//     the website count, joined with `Copy.listSeparator`, or `Copy.Lists.nothingYet`;
//   - one whole-categories line naming games when any list has a category, the nothing-blocked
//     line when no list is left, and whether the guard card shows.
//
// SafetyCheckSheet is the view on SheetScaffold: content stacked 14 pt apart (the rows 10 pt
// apart, the will-be-blocked block 8 pt apart, the check box on a radius-10 `surface2` plate at
// least 38 pt tall, the guard card). Footer: Cancel (Escape, at any time) and "Turn on Ultra Hard
// mode" (Return), disabled with the `Copy.Sheets.tickFirst` tooltip until the box is ticked, with
// an empty tooltip after. The sheet runs `cancel` or `confirm` and nothing else of its presenter:
// it never closes itself. The content is worked out again when the model's lists or its helper
// state change (a guard set up meanwhile removes the card and rewords the Bin row); the subject is
// a value, so a Block deleted elsewhere keeps what is shown.
//
// The guard card's button shows GuardSetupSheet over this sheet (SheetPresentation, 520 pt wide)
// with a new live GuardSetupModel (no step, 1 s polls); its close, or a dismissal by the window
// system, sets `settingUpGuard` back to false.
//
// Texts from the model (list and Block names, app names) are shown as plain text. Main thread
// only; the app model must outlive the sheet.

#include <DomainModel/Block.h>
#include <DomainModel/FocusSession.h>
#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaDesign/Rows.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::appcore {
class AppModel;
}  // namespace vossa::appcore

namespace vossa::features {

class SheetPresentation;
class SheetScaffold;
class VossaCheckbox;

class SafetyCheckSheet : public QWidget {
 public:
  static constexpr double sheetWidth = 520;
  static constexpr double contentSpacing = 14;  // between the four blocks
  static constexpr double rowSpacing = 10;      // between the safety rows
  static constexpr double blockedSpacing = 8;   // inside "will be blocked"
  static constexpr double listRowSpacing = 10;  // between a list's icons and its texts
  static constexpr double checkPadding = 12;    // inside the check box's plate, left and right
  static constexpr double checkMinHeight = 38;
  static constexpr double checkRadius = 10;

  // What is being made Ultra Hard.
  struct Subject {
    std::variant<domain::Block, domain::FocusSetup> value;

    static Subject block(domain::Block block) { return Subject{std::move(block)}; }
    static Subject focus(domain::FocusSetup setup) { return Subject{std::move(setup)}; }
    const domain::Block* asBlock() const { return std::get_if<domain::Block>(&value); }
  };

  struct Row {
    const char* symbol;
    std::string text;
    friend bool operator==(const Row& a, const Row& b) { return std::string(a.symbol) == b.symbol && a.text == b.text; }
  };
  struct ListRow {
    UUID id;
    std::string name;
    std::vector<domain::AppID> apps;  // in order; each has the icon at its index
    std::vector<design::AppIcon> icons;
    std::string summary;
    friend bool operator==(const ListRow& a, const ListRow& b);
  };
  struct Content {
    std::string name;
    std::vector<Row> rows;
    std::vector<ListRow> lists;
    std::optional<std::string> wholeCategories;  // `Copy.Sheets.wholeCategories` of games
    std::optional<std::string> nothingBlocked;   // `Copy.Sheets.nothingBlockedYet`
    bool showsGuardCard = false;
    bool admin = false;
    friend bool operator==(const Content&, const Content&) = default;
  };
  static Content content(appcore::AppModel& model, const Subject& subject);

  SafetyCheckSheet(appcore::AppModel& model, Subject subject, std::function<void()> cancel,
                   std::function<void()> confirm, bool checked, QWidget* parent = nullptr);
  ~SafetyCheckSheet() override;

  const Subject& subject() const { return subject_; }
  // What is shown now.
  const Content& shown() const { return shown_; }
  bool checked() const { return checked_; }
  bool settingUpGuard() const { return settingUpGuard_; }

  SheetScaffold* scaffold() const { return scaffold_; }
  VossaCheckbox* checkbox() const { return checkbox_; }
  // The check box's plate.
  QWidget* checkPlate() const { return checkPlate_; }
  // The guard card, while it shows; null otherwise.
  QWidget* guardCard() const { return guardCard_; }
  // The guard sheet over this one, while it shows.
  SheetPresentation* guardSheet() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 private:
  void setChecked(bool on);
  void updateConfirm();
  void refresh();
  void rebuild();
  void showGuardSheet();

  appcore::AppModel& model_;
  Subject subject_;
  std::function<void()> cancel_;
  std::function<void()> confirm_;
  bool checked_;
  bool settingUpGuard_ = false;
  Content shown_;
  SheetScaffold* scaffold_ = nullptr;
  QWidget* rows_ = nullptr;     // block 1
  QWidget* blocked_ = nullptr;  // block 2
  QWidget* checkPlate_ = nullptr;
  VossaCheckbox* checkbox_ = nullptr;
  QWidget* guardCard_ = nullptr;
  QPointer<SheetPresentation> guardSheet_;
  std::vector<Connection> connections_;
};

}  // namespace vossa::features
