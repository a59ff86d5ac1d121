/*
 * Builds the page that shows one list, with its apps, its websites and the Blocks using it, and
 * the page for a search that matches no list. Plain functions work out rows and sentences from the
 * list and the model, and the widgets' apply() methods put them on screen. Setters store a new
 * value and call apply(); a model change also leads to apply() on both pages and the apps card.
 * Both cards hand their row widgets to ListCard::arrange, which redoes the layout. Editing is left
 * to a sheet opened through the router.
 */
#include <VossaFeatures/Lists/ListDetailView.h>

#include <VossaFeatures/AppIcons.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/Phrasing.h>

#include <DomainModel/EditPolicy.h>
#include <Foundation/ListFormat.h>
#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/GenericAppIcon.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Rows.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
using design::FontWeight;
using design::MacTypeRole;
namespace Palette = design::Palette;
using design::RoleText;

QString qt(const std::string& text) { return QString::fromStdString(text); }

void markHeading(QWidget* widget) {
  design::AccessibleElement heading;
  heading.traits.isHeader = true;
  design::setAccessibleElement(widget, heading);
}

// A caller's text whose lines are centred in the width it is given.
RoleText* centredText(MacTypeRole role, const design::VossaColor& color, QWidget* parent) {
  auto* text = new RoleText(role, std::nullopt, color, RoleText::Wrap::lines, parent);
  text->setCentred(true);
  return text;
}

// The "nothing yet" line of a card: at least 32 pt high, the text centred both ways.
class EmptyLine final : public QWidget {
 public:
  EmptyLine(double minimumHeight, QWidget* parent) : QWidget(parent) {
    setMinimumHeight(static_cast<int>(minimumHeight));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    text = new RoleText(MacTypeRole::body, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, this);
    column->addWidget(text, 0, Qt::AlignCenter);
  }
  RoleText* text;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- What the pages say

QString appNameKey(std::string_view name) {
  // Lower case makes "Mail" and "mail" one key, which is how listAppRows finds duplicates.
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower();
}

// Sorts the list's apps into installed and missing, then joins the two groups, dropping repeated
// names. An installed app shows the catalogue's name, a missing one the name stored in the list.
// If the list holds a missing "Mail" and then an installed "mail", the installed one comes first
// and the missing one is skipped.
std::vector<ListAppRowEntry> listAppRows(const domain::AppList& list, appcore::AppCatalog& catalog) {
  std::vector<ListAppRowEntry> installed;
  std::vector<ListAppRowEntry> missing;
  for (const domain::AppRef& app : list.apps()) {
    std::optional<appcore::InstalledApp> known = catalog.app(app.id);
    (known ? installed : missing).push_back(ListAppRowEntry{app, known ? known->name : app.name, known.has_value()});
  }
  // Installed first, so that of two names differing only in case the installed app stays; the
  // list keeps one app per key, so each group already stands in the list's order.
  std::vector<ListAppRowEntry> rows;
  QSet<QString> seen;
  for (std::vector<ListAppRowEntry>* group : {&installed, &missing})
    for (ListAppRowEntry& entry : *group) {
      // The key comes from the name stored in the list, not from the catalogue's name that the row
      // shows, so two rows can still show the same text.
      const QString key = appNameKey(entry.app.name);
      if (seen.contains(key)) continue;
      seen.insert(key);
      rows.push_back(std::move(entry));
    }
  return rows;
}

// A list that is not ready-made is described by its contents. A ready-made one is described by how
// many of its apps the catalogue finds installed, with a separate sentence for zero.
std::string listSummary(const domain::AppList& list, const appcore::AppModel& model) {
  using namespace VOSSA_FILE;
  if (!list.isReadyMade()) return Copy::Lists::yoursSummary(Phrasing(model).listContents(list));
  const std::size_t installed = model.env().catalog->installed(list).size();
  if (installed == 0) return Copy::Lists::readyMadeNoneInstalled();
  return Copy::Lists::readyMadeIncludes(static_cast<std::int64_t>(installed));
}

// The first sentence names the Blocks that use the list, or says that there are none. A ready-made
// list gets a second sentence, chosen by whether it has categories.
std::string listUsedBy(const domain::AppList& list, const std::vector<domain::Block>& blocks, const Locale& locale) {
  using namespace VOSSA_FILE;
  std::vector<std::string> names;
  for (const domain::Block& block : domain::EditPolicy::blocks(list.id, blocks)) names.push_back(block.name);
  std::string sentence = names.empty() ? Copy::Lists::notUsed() : Copy::Lists::usedBy(joinedList(names, locale));
  if (!list.isReadyMade()) return sentence;
  return sentence + " " + (list.categories.empty() ? Copy::Lists::blockedOnInstall() : Copy::Lists::picksUpGames());
}

// Gives one of three pages: no suggestion, with the search hint as message; a website with a list
// to put it in; or a website without a list. ListsNoMatchView tells them apart by which of the two
// optionals are set.
ListsNoMatch listsNoMatch(std::string_view query, const appcore::AppModel& model) {
  using namespace VOSSA_FILE;
  ListsNoMatch page{Copy::Lists::noMatch(query), Copy::Lists::searchHint(), ListSearch::suggestion(query, *model.lists),
                    std::nullopt};
  if (!page.suggestion) return page;
  // A suggested list that is gone since is no suggestion of a list: any list may take the website.
  if (page.suggestion->list) page.suggestedList = model.list(*page.suggestion->list);
  page.message = page.suggestedList ? Copy::Lists::goodFit(page.suggestion->domain, page.suggestedList->name)
                                    : Copy::Lists::addToOne(page.suggestion->domain);
  return page;
}

// ---- Website line

WebsiteLine::WebsiteLine(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(spacing));
  row_ = new design::WebsiteRow({}, this);
  row->addWidget(row_, 1, Qt::AlignVCenter);
  remove_ = new design::LinkButton(qt(Copy::Lists::remove()),
                                   design::ButtonStyle::vossaLink(MacTypeRole::callout), this);
  row->addWidget(remove_, 0, Qt::AlignVCenter);
  QObject::connect(remove_, &QAbstractButton::clicked, this, [this] {
    // Copied first: the remove action may redraw or delete this line.
    const std::string domain = value_.domain;
    // The action is copied as well as the domain, so the callable being run does not live in the
    // line it may delete.
    if (std::optional<Remove> remove = value_.remove) (*remove)(domain);
  });
  apply();
}

// The hover state is kept. ListWebsitesCard reuses lines by position, so a line under the pointer
// may be given another website and must go on showing its button.
void WebsiteLine::set(Value value) {
  value_ = std::move(value);
  apply();
}

void WebsiteLine::apply() {
  using namespace VOSSA_FILE;
  row_->set({qt(value_.domain), qt(Copy::Lists::allOf(value_.domain))});
  // The button needs both the pointer over the line and an action to run; without an action it
  // stays hidden even on hover.
  remove_->setVisible(hovering_ && value_.remove.has_value());
}

void WebsiteLine::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  apply();
  QWidget::enterEvent(event);
}

void WebsiteLine::leaveEvent(QEvent* event) {
  hovering_ = false;
  apply();
  QWidget::leaveEvent(event);
}

// ---- Cards

ListCard::ListCard(const QString& header, bool hasRemove, QWidget* parent) : QWidget(parent), hasRemove_(hasRemove) {
  using namespace VOSSA_FILE;
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  column_ = new QVBoxLayout(this);
  const int vertical = static_cast<int>(hasRemove ? insetsWithRemove : insetsWithoutRemove);
  const int horizontal = static_cast<int>(horizontalInsets);
  column_->setContentsMargins(horizontal, vertical, horizontal, vertical);
  column_->setSpacing(0);
  // A card whose rows can be removed has no header and takes the other vertical inset. arrange()
  // checks header_ before placing it.
  if (!hasRemove) {
    header_ = new RoleText(MacTypeRole::callout, FontWeight::semibold, Palette::textSecondary, RoleText::Wrap::lines, this);
    header_->setText(header);
  }
  auto* empty = new EmptyLine(emptyHeight, this);
  // Just the inner text is kept; arrange() reaches the line around it through parentWidget().
  empty_ = empty->text;
  design::vossaCard(this, Palette::surface1, radius, design::LitEdge::resting);
}

std::vector<QWidget*> ListCard::dividers() const {
  std::vector<QWidget*> shown;
  // Asks isHidden() rather than isVisible(), because a divider counts as not visible while the
  // card itself is not yet on screen.
  std::copy_if(dividers_.begin(), dividers_.end(), std::back_inserter(shown), [](QWidget* d) { return !d->isHidden(); });
  return shown;
}

// Empties the column and fills it again: the header if there is one, the entries with a hairline
// after those for which divided(i) is true, then the empty line if a text is given. Hairlines are
// kept for reuse. Three entries divided between them use two; if one entry is left later, both are
// hidden and stay ready for the next call.
void ListCard::arrange(const std::vector<QWidget*>& entries, const std::function<bool(std::size_t)>& divided,
                       const std::optional<QString>& empty) {
  // The layout's items only point at the widgets, which stay.
  while (QLayoutItem* item = column_->takeAt(0)) delete item;
  if (header_) {
    column_->addWidget(header_);
    column_->addSpacing(static_cast<int>(headerGap));
  }
  std::size_t used = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    column_->addWidget(entries[i]);
    if (!divided(i)) continue;
    // A new hairline is made just when those from earlier calls have run out.
    if (used == dividers_.size()) dividers_.push_back(new design::Hairline(this));
    column_->addWidget(dividers_[used]);
    dividers_[used++]->show();
  }
  // Spare hairlines are no longer in the layout but are still children of the card, so without
  // hiding they would stay drawn at their old places.
  for (std::size_t i = used; i < dividers_.size(); ++i) dividers_[i]->hide();
  QWidget* emptyLine = empty_->parentWidget();
  if (empty) {
    empty_->setText(*empty);
    column_->addWidget(emptyLine);
  }
  // Hidden for the same reason as the spare hairlines: out of the layout, it would otherwise
  // remain where it last stood.
  emptyLine->setVisible(empty.has_value());
  updateGeometry();
}

ListAppsCard::ListAppsCard(appcore::AppModel& model, domain::AppList list, std::optional<Remove> remove, QWidget* parent)
    : ListCard(VOSSA_FILE::qt(VOSSA_FILE::Copy::Lists::apps()), remove.has_value(), parent),
      model_(&model),
      list_(std::move(list)),
      remove_(std::move(remove)) {
  // The catalogue's answers may change with any pass of the model (an app installed or removed).
  modelChanged_ = model.changed.connect([this] { apply(); });
  apply();
}

void ListAppsCard::set(domain::AppList list) {
  list_ = std::move(list);
  apply();
}

// Works out the values for the rows first, then fits the row widgets to them: existing rows are
// refilled by position, missing ones are made and surplus ones deleted. Reuse keeps the widgets in
// place when the model changes but the list does not.
void ListAppsCard::apply() {
  using namespace VOSSA_FILE;
  appcore::AppCatalog& catalog = *model_->env().catalog;
  std::vector<design::AppRow::Value> values;
  for (const ListAppRowEntry& entry : listAppRows(list_, catalog)) {
    std::optional<design::NowAction> remove;
    // The action and the app are copied into the closure, so it does not depend on list_, which
    // set() may replace, or on the entries, which end with the loop.
    if (remove_)
      remove = design::NowAction{qt(Copy::Lists::remove()), [action = *remove_, app = entry.app] { action(app); }};
    values.push_back({entry.installed ? appIcon(entry.app.id, catalog) : design::AppIcon::notInstalled(),
                      qt(entry.name),
                      entry.installed ? std::nullopt : std::optional<QString>(qt(Copy::Lists::notInstalled())),
                      std::move(remove)});
  }
  // Counted before the games row is added, so that the divider rule below can tell apps from that
  // last row.
  const std::size_t appRows = values.size();
  const bool games = !list_.categories.empty();
  if (games)
    values.push_back({design::AppIcon::image(design::genericAppIcon()), qt(Copy::Lists::gamesCategory()),
                      qt(Copy::Lists::gamesCategoryNote()), std::nullopt});

  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i < rows_.size())
      rows_[i]->set(std::move(values[i]));
    else
      rows_.push_back(new design::AppRow(std::move(values[i]), this));
  }
  // Deleting a row also takes it out of its parent, so arrange() does not meet it again.
  while (rows_.size() > values.size()) {
    delete rows_.back();
    rows_.pop_back();
  }
  // The games row counts as an entry, so a list with a category but no apps does not show the "no
  // apps" line.
  std::vector<QWidget*> entries(rows_.begin(), rows_.end());
  // Puts a divider after an app when another app or the games row follows. Two apps and games give
  // dividers after rows 0 and 1; without games there is one, after row 0. The games row is last
  // and gets none.
  arrange(entries, [appRows, games](std::size_t i) { return i < appRows && (i + 1 < appRows || games); },
          entries.empty() ? std::optional<QString>(qt(Copy::Lists::noApps())) : std::nullopt);
}

ListWebsitesCard::ListWebsitesCard(std::vector<std::string> websites, std::optional<WebsiteLine::Remove> remove,
                                   QWidget* parent)
    : ListCard(VOSSA_FILE::qt(VOSSA_FILE::Copy::Lists::websites()), remove.has_value(), parent),
      websites_(std::move(websites)),
      remove_(std::move(remove)) {
  apply();
}

void ListWebsitesCard::set(std::vector<std::string> websites) {
  websites_ = std::move(websites);
  apply();
}

// Fits the lines to the websites in the same way as the apps card does its rows. The lines share
// one remove action, which is told the website when it is called.
void ListWebsitesCard::apply() {
  using namespace VOSSA_FILE;
  for (std::size_t i = 0; i < websites_.size(); ++i) {
    if (i < lines_.size())
      lines_[i]->set({websites_[i], remove_});
    else
      lines_.push_back(new WebsiteLine({websites_[i], remove_}, this));
  }
  while (lines_.size() > websites_.size()) {
    delete lines_.back();
    lines_.pop_back();
  }
  const std::size_t count = lines_.size();
  arrange(std::vector<QWidget*>(lines_.begin(), lines_.end()), [count](std::size_t i) { return i + 1 < count; },
          count == 0 ? std::optional<QString>(qt(Copy::Lists::noWebsites())) : std::nullopt);
}

// ---- The detail page

ListDetailView::ListDetailView(appcore::AppModel& model, appcore::Router& router, domain::AppList list, QWidget* parent)
    : QWidget(parent), model_(&model), router_(&router), list_(std::move(list)) {
  using namespace VOSSA_FILE;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(spacing));

  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout;
  titles->setContentsMargins(0, 0, 0, 0);
  titles->setSpacing(2);
  title_ = new RoleText(MacTypeRole::title1, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, this);
  markHeading(title_);
  summary_ = new RoleText(MacTypeRole::body, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, this);
  titles->addWidget(title_);
  titles->addWidget(summary_);
  header->addLayout(titles, 1);
  // Keeps a gap between the titles and the button when a long title fills the row.
  header->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
  edit_ = new design::BorderedButton(design::BorderedButton::ControlSize::regular, MacTypeRole::body,
                                     FontWeight::regular, this);
  edit_->setLabel(qt(Copy::Lists::edit()));
  header->addWidget(edit_, 0, Qt::AlignTop);
  // The id is read at the click, so after set() the button opens the editor for the list now
  // shown.
  QObject::connect(edit_, &QPushButton::clicked, this,
                   [this] { router_->sheet.set(appcore::Router::Sheet::editList(list_.id)); });
  column->addLayout(header);

  // Neither card is given a remove action, so both show their header and offer no removal here.
  apps_ = new ListAppsCard(model, list_, std::nullopt, this);
  websites_ = new ListWebsitesCard(list_.websites, std::nullopt, this);
  usedBy_ = new RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, this);
  column->addWidget(apps_);
  column->addWidget(websites_);
  column->addWidget(usedBy_);
  column->addStretch(1);

  // The stored list, its Blocks and the catalogue's answers are read again on every change.
  modelChanged_ = model.changed.connect([this] {
    // When the model no longer has the list, the last known copy stays on the page.
    if (std::optional<domain::AppList> stored = model_->list(list_.id)) list_ = std::move(*stored);
    apply();
  });
  apply();
}

void ListDetailView::set(domain::AppList list) {
  list_ = std::move(list);
  apply();
}

// The cards keep their own copies of what they show, so they must be handed the list again along
// with the texts. The sentence about Blocks is worked out from the model's current Blocks, which
// can change while the list does not.
void ListDetailView::apply() {
  using namespace VOSSA_FILE;
  title_->setText(qt(list_.name));
  summary_->setText(qt(listSummary(list_, *model_)));
  apps_->set(list_);
  websites_->set(list_.websites);
  usedBy_->setText(qt(listUsedBy(list_, *model_->blocks, Phrasing(*model_).locale())));
}

// ---- The no-match page

ListsNoMatchView::ListsNoMatchView(appcore::AppModel& model, appcore::Router& router, std::string query,
                                   MainWindowState& state, QWidget* parent)
    : QWidget(parent), model_(&model), router_(&router), query_(std::move(query)), state_(&state) {
  using namespace VOSSA_FILE;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(static_cast<int>(sideInset), static_cast<int>(topInset), static_cast<int>(sideInset), 0);
  column->setSpacing(static_cast<int>(spacing));
  column->setAlignment(Qt::AlignTop);
  title_ = VOSSA_FILE::centredText(MacTypeRole::titleSerif, Palette::textPrimary, this);
  markHeading(title_);
  message_ = VOSSA_FILE::centredText(MacTypeRole::body, Palette::textSecondary, this);
  message_->setMaximumWidth(static_cast<int>(messageWidth));
  add_ = new design::BorderedButton(design::BorderedButton::ControlSize::regular, MacTypeRole::body, FontWeight::regular,
                                    this);
  // Made without items; apply() fills it when there is a website but no suggested list.
  menu_ = new VossaMenuButton({}, this);
  column->addWidget(title_);
  // Centred by stretches rather than by alignment: an aligned item would get the height of the
  // column's width and lose the message's second line.
  auto* messageRow = new QHBoxLayout;
  messageRow->addStretch(1);
  // The large stretch gives the message nearly the whole width until it reaches its maximum; the
  // two outer stretches then share what is left equally.
  messageRow->addWidget(message_, 100);
  messageRow->addStretch(1);
  column->addLayout(messageRow);
  column->addWidget(add_, 0, Qt::AlignHCenter);
  column->addWidget(menu_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  QObject::connect(add_, &QPushButton::clicked, this, [this] {
    // Worked out again at the click instead of remembered from apply(), so the website goes to the
    // list suggested now. Both optionals are checked because the suggestion may have gone.
    const ListsNoMatch page = listsNoMatch(query_, *model_);
    if (page.suggestion && page.suggestedList) add(page.suggestion->domain, page.suggestedList->id);
  });
  modelChanged_ = model.changed.connect([this] { apply(); });
  apply();
}

void ListsNoMatchView::set(std::string query) {
  query_ = std::move(query);
  apply();
}

void ListsNoMatchView::apply() {
  using namespace VOSSA_FILE;
  const ListsNoMatch page = listsNoMatch(query_, *model_);
  title_->setText(qt(page.title));
  message_->setText(qt(page.message));
  // At most one of the two controls shows: the button when a list is suggested, the menu when the
  // user has to choose one. Without a suggestion both are hidden, and their old labels can stay as
  // they are.
  add_->setVisible(page.suggestion && page.suggestedList);
  menu_->setVisible(page.suggestion && !page.suggestedList);
  if (!page.suggestion) return;
  const std::string domain = page.suggestion->domain;
  if (page.suggestedList) {
    add_->setLabel(qt(Copy::Lists::addSiteToList(domain, page.suggestedList->name)));
    return;
  }
  // Each item keeps its own copy of the website and the list's id, since it may be chosen long
  // after this call and its local values have ended.
  std::vector<MenuButtonItem> items;
  for (const domain::AppList& list : *model_->lists)
    items.push_back(MenuButtonItem::command(qt(list.name), [this, domain, id = list.id] { add(domain, id); }));
  menu_->set({qt(Copy::Lists::addSiteToAList(domain)), std::move(items)});
}

// Both the button and the menu end here. The website is not added to the stored list: it is left
// as pending, and the editor sheet for the chosen list is requested.
void ListsNoMatchView::add(const std::string& domain, const UUID& list) {
  // The editor about to open reads the website when it makes its draft, so it is set first.
  state_->pendingWebsite.set(domain);
  router_->sheet.set(appcore::Router::Sheet::editList(list));
}

}  // namespace vossa::features
