#pragma once
// A list's page in the Lists section, the two cards it shares with the list editor, and the page
// shown when the Lists search matches no list.
//
// - `ListDetailView`: the list's name (`title1`, a heading) over its summary line (`body`,
//   secondary) with the Edit button beside them, which presents the list editor for the list; the
//   apps card and the websites card without remove actions; the used-by sentence (`callout`,
//   secondary, wrapping). 14 pt between the parts. It changes nothing itself.
// - `ListAppsCard`: one AppRow per app row (listAppRows), with a 1 pt `Palette.line` divider after
//   each that another row follows; with an app category, a last row for every game; with neither,
//   the "no apps" line (at least 32 pt, centred). Without a remove action it has its header (`callout`
//   semibold, 4 pt below) and 12 pt vertical insets; with one, no header, 4 pt insets and a Remove
//   link on each app row (not the games row). 14 pt horizontal insets, a `surface1` card of radius 16.
// - `ListWebsitesCard`: the same card of one WebsiteLine per domain in order (dividers between),
//   or the "no websites" line.
// - `WebsiteLine`: the WebsiteRow ("All of <domain>") and, only while the pointer is over the line
//   and it has a remove action, a Remove link that calls it with the domain.
// - `ListsNoMatchView`: the "no match" title (`titleSerif`, a heading) and a message (`body`,
//   secondary, at most 400 pt wide), centred, 96 pt from the top; when the search reads as a website,
//   a button that adds it to the suggested list, or a menu of every list to add it to. Adding sets
//   the window state's `pendingWebsite` first, then presents the list editor for that list.
//
// Every text comes from the pure functions below and is shown as plain text. The views read the
// model again on each of its changes (its lists, Blocks and catalogue answers) and redraw in place,
// reusing their rows by position; a website line's hover is the only state kept. The model, the
// router and the window state must outlive the views. Main thread only.

#include <VossaFeatures/Lists/ListSearch.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <Foundation/Locale.h>
#include <Foundation/Signal.h>

#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QEnterEvent;
class QVBoxLayout;

namespace vossa::appcore {
class AppCatalog;
class AppModel;
class Router;
}  // namespace vossa::appcore

namespace vossa::design {
class AppRow;
class BorderedButton;
class LinkButton;
class RoleText;
class WebsiteRow;
}  // namespace vossa::design

namespace vossa::features {

class MainWindowState;
class VossaMenuButton;

// ---- What the pages say

// One app of a list's apps card: the app as stored, the name shown and whether it is installed.
struct ListAppRowEntry {
  domain::AppRef app;
  std::string name;  // the catalogue's current name when it knows the app, else the stored one
  bool installed;

  bool operator==(const ListAppRowEntry&) const = default;
};

// What two app names share when they differ only in letter case: the card shows one row for
// them, and the list editor's remove action takes them out together.
QString appNameKey(std::string_view name);

// The apps card's rows: one per lower-cased name (an installed app wins over one that is not),
// installed apps first, each group in the list's order.
std::vector<ListAppRowEntry> listAppRows(const domain::AppList& list, appcore::AppCatalog& catalog);

// "Yours · <contents>" for a list of one's own; for a ready-made list how many of its apps are
// on this computer, or that none is.
std::string listSummary(const domain::AppList& list, const appcore::AppModel& model);

// Which Blocks use the list, their names joined in `locale`; a ready-made list adds what happens
// to apps installed later.
std::string listUsedBy(const domain::AppList& list, const std::vector<domain::Block>& blocks, const Locale& locale);

// What the no-match page shows for a search text and the model's lists.
struct ListsNoMatch {
  std::string title;
  std::string message;
  std::optional<ListSearch::Suggestion> suggestion;
  // The suggested list, when the suggestion names a list the model still has.
  std::optional<domain::AppList> suggestedList;
};
ListsNoMatch listsNoMatch(std::string_view query, const appcore::AppModel& model);

// ---- The views

class WebsiteLine : public QWidget {
 public:
  using Remove = std::function<void(const std::string& domain)>;
  struct Value {
    std::string domain;
    std::optional<Remove> remove;
  };

  static constexpr double spacing = 8;

  explicit WebsiteLine(Value value, QWidget* parent = nullptr);

  // Shows another domain or action; the hover stays.
  void set(Value value);
  const Value& value() const { return value_; }
  bool hovering() const { return hovering_; }
  design::WebsiteRow* row() const { return row_; }
  // The Remove link, shown only while hovering with a remove action.
  design::LinkButton* removeButton() const { return remove_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void apply();

  Value value_;
  bool hovering_ = false;
  design::WebsiteRow* row_;
  design::LinkButton* remove_;
};

// What the two cards share: the insets, the header and the divided entries.
class ListCard : public QWidget {
 public:
  static constexpr double insetsWithoutRemove = 12;
  static constexpr double insetsWithRemove = 4;
  static constexpr double horizontalInsets = 14;
  static constexpr double headerGap = 4;
  static constexpr double emptyHeight = 32;
  static constexpr double radius = 16;

  // The header, or null with a remove action.
  design::RoleText* header() const { return header_; }
  // The "nothing yet" line, shown only while there are no entries.
  design::RoleText* emptyLine() const { return empty_; }
  // The 1 pt dividers now shown, in order.
  std::vector<QWidget*> dividers() const;

 protected:
  ListCard(const QString& header, bool hasRemove, QWidget* parent);

  // Lays out the header, then the entries with a divider after entry i when `divided(i)`, then the
  // empty line when `empty` is given. Dividers and the empty line are kept for the next call.
  void arrange(const std::vector<QWidget*>& entries, const std::function<bool(std::size_t)>& divided,
               const std::optional<QString>& empty);
  bool hasRemove() const { return hasRemove_; }

 private:
  bool hasRemove_;
  design::RoleText* header_ = nullptr;
  design::RoleText* empty_ = nullptr;
  QVBoxLayout* column_;
  std::vector<QWidget*> dividers_;
};

class ListAppsCard : public ListCard {
 public:
  using Remove = std::function<void(const domain::AppRef&)>;

  ListAppsCard(appcore::AppModel& model, domain::AppList list, std::optional<Remove> remove = std::nullopt,
               QWidget* parent = nullptr);

  // Shows another list (or the same list again, after the catalogue changed).
  void set(domain::AppList list);
  const domain::AppList& list() const { return list_; }
  // The rows now shown, the games row last when there is one.
  const std::vector<design::AppRow*>& rows() const { return rows_; }

 private:
  void apply();

  appcore::AppModel* model_;
  domain::AppList list_;
  std::optional<Remove> remove_;
  std::vector<design::AppRow*> rows_;
  Connection modelChanged_;
};

class ListWebsitesCard : public ListCard {
 public:
  ListWebsitesCard(std::vector<std::string> websites, std::optional<WebsiteLine::Remove> remove = std::nullopt,
                   QWidget* parent = nullptr);

  void set(std::vector<std::string> websites);
  const std::vector<WebsiteLine*>& lines() const { return lines_; }

 private:
  void apply();

  std::vector<std::string> websites_;
  std::optional<WebsiteLine::Remove> remove_;
  std::vector<WebsiteLine*> lines_;
};

class ListDetailView : public QWidget {
 public:
  static constexpr double spacing = 14;

  ListDetailView(appcore::AppModel& model, appcore::Router& router, domain::AppList list, QWidget* parent = nullptr);

  // Shows another list (the Lists section's new selection).
  void set(domain::AppList list);
  const domain::AppList& list() const { return list_; }

  design::RoleText* title() const { return title_; }
  design::RoleText* summary() const { return summary_; }
  design::BorderedButton* editButton() const { return edit_; }
  ListAppsCard* appsCard() const { return apps_; }
  ListWebsitesCard* websitesCard() const { return websites_; }
  design::RoleText* usedBy() const { return usedBy_; }

 private:
  void apply();

  appcore::AppModel* model_;
  appcore::Router* router_;
  domain::AppList list_;
  design::RoleText* title_;
  design::RoleText* summary_;
  design::BorderedButton* edit_;
  ListAppsCard* apps_;
  ListWebsitesCard* websites_;
  design::RoleText* usedBy_;
  Connection modelChanged_;
};

class ListsNoMatchView : public QWidget {
 public:
  static constexpr double topInset = 96;
  static constexpr double sideInset = 24;
  static constexpr double spacing = 12;
  static constexpr double messageWidth = 400;

  ListsNoMatchView(appcore::AppModel& model, appcore::Router& router, std::string query, MainWindowState& state,
                   QWidget* parent = nullptr);

  // Shows another search text.
  void set(std::string query);
  const std::string& query() const { return query_; }

  design::RoleText* title() const { return title_; }
  design::RoleText* message() const { return message_; }
  // The add button (a suggested list) or the menu (a suggestion without one); at most one shows.
  design::BorderedButton* addButton() const { return add_; }
  VossaMenuButton* addMenu() const { return menu_; }

 private:
  void apply();
  // Hands the website to the list editor of the list.
  void add(const std::string& domain, const UUID& list);

  appcore::AppModel* model_;
  appcore::Router* router_;
  std::string query_;
  MainWindowState* state_;
  design::RoleText* title_;
  design::RoleText* message_;
  design::BorderedButton* add_;
  VossaMenuButton* menu_;
  Connection modelChanged_;
};

}  // namespace vossa::features
