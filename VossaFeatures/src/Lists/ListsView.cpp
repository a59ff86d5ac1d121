/*
 * Draws the page of app lists: a table in two groups (ready-made, then the user's own), a search
 * over it and, on a wide window, the selected list's detail beside it. Free functions work out
 * what shows, in which order and what is selected; `draw()` puts their answers on the widgets.
 * Clicks, keys and search text are written to the router, whose change signals lead back to
 * `draw()`, so the widgets do not update each other directly. Changes of the model go through
 * `refresh()`, which first counts a new pass so that the rows ask the catalogue again. Rows
 * outlive a search that hides them and go when their list leaves the model.
 */
#include <VossaFeatures/Lists/ListsView.h>

#include <VossaFeatures/AppDropTarget.h>
#include <VossaFeatures/AppIcons.h>
#include <VossaFeatures/Lists/ListDetailView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/Phrasing.h>

#include <DomainModel/EditPolicy.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/ReadyMade.h>
#include <Foundation/ListFormat.h>
#include <Foundation/Text.h>
#include <Foundation/TextSearch.h>
#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/LanguageType.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The most icons a row shows; the rest are counted in its "more" text.
constexpr std::size_t shownIcons = 5;

// Looks in the list's name, then its apps' names, then its websites, and stops at the first hit.
// `ListSearchIndex` reads the same three sources, so a text added here must be added to its
// entries too, or the two searches will differ.
bool matches(const domain::AppList& list, const text::DiacriticInsensitiveSearch& query) {
  if (query.foundIn(list.name)) return true;
  for (const domain::AppRef& app : list.apps())
    if (query.foundIn(app.name)) return true;
  for (const std::string& domain : list.websites)
    if (query.foundIn(domain)) return true;
  return false;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- The rules

bool isWideWindow(const MainWindowMetrics& metrics) { return metrics.size.width >= listsWideWidth; }

namespace {
namespace VOSSA_FILE {

// The lists the search lets through: every list for a search of white space only, else the lists
// `matches(list, query)` finds the trimmed search in.
template <class Match>
std::vector<const domain::AppList*> visibleBy(const std::vector<domain::AppList>& lists, std::string_view search,
                                              Match matches) {
  const std::string query = text::trimmingWhitespaceAndNewlines(search);
  std::vector<const domain::AppList*> visible;
  if (query.empty()) {
    for (const domain::AppList& list : lists) visible.push_back(&list);
    return visible;
  }
  // The query's search form is worked out once for the thousands of names and domains.
  const text::DiacriticInsensitiveSearch prepared(query);
  // The results point into `lists` and keep its order; they hold only while that vector is neither
  // changed nor destroyed.
  for (const domain::AppList& list : lists)
    if (matches(list, prepared)) visible.push_back(&list);
  return visible;
}

}  // namespace VOSSA_FILE
}  // namespace

std::vector<const domain::AppList*> visibleLists(const std::vector<domain::AppList>& lists, std::string_view search) {
  return VOSSA_FILE::visibleBy(lists, search, VOSSA_FILE::matches);
}

// One list's texts, prepared for searching, with a copy of the list they came from. Comparing the
// copy with the list of today tells whether the texts are still right.
struct ListSearchIndex::Entry {
  domain::AppList list;  // as its texts were read
  std::vector<text::SearchableText> texts;
};

ListSearchIndex::ListSearchIndex() = default;
ListSearchIndex::~ListSearchIndex() = default;

// Gives the same answer as the free `visibleLists`, but prepares a list's texts again only when
// the list has changed. Each search builds `kept` from the lists it meets, moving unchanged
// entries over from `entries_`; what is left behind belongs to lists that changed or went, and is
// dropped at the end.
std::vector<const domain::AppList*> ListSearchIndex::visibleLists(const std::vector<domain::AppList>& lists,
                                                                  std::string_view search) {
  std::map<UUID, std::unique_ptr<Entry>> kept;
  bool searched = false;
  auto visible = VOSSA_FILE::visibleBy(lists, search, [&](const domain::AppList& list,
                                                          const text::DiacriticInsensitiveSearch& prepared) {
    // Set only from inside the match, which a blank search does not call. Without it, clearing the
    // search field would swap `entries_` for an empty map and the next search would prepare every
    // text again.
    searched = true;
    std::unique_ptr<Entry>& entry = kept[list.id];
    if (!entry) {
      // Two lists of one id (not expected): the later one is searched the plain way.
      auto old = entries_.find(list.id);
      // Equality of the whole list, not of the id alone: a renamed list or one with another app
      // must have its texts read again.
      if (old != entries_.end() && old->second && old->second->list == list) {
        entry = std::move(old->second);
      } else {
        entry = std::make_unique<Entry>(Entry{list, {}});
        entry->texts.emplace_back(list.name);
        for (const domain::AppRef& app : list.apps()) entry->texts.emplace_back(app.name);
        for (const std::string& domain : list.websites) entry->texts.emplace_back(domain);
      }
    }
    // Differs only when an earlier list of the same id already filled the entry in this search;
    // its texts would answer for the wrong list.
    if (!(entry->list == list)) return VOSSA_FILE::matches(list, prepared);
    return std::any_of(entry->texts.begin(), entry->texts.end(),
                       [&prepared](const text::SearchableText& t) { return prepared.foundIn(t); });
  });
  if (searched) entries_ = std::move(kept);
  return visible;
}

// Takes the first visible list of each ready-made entry, in catalogue order, then the user's own
// lists in the order given. With visible lists own A, then B and C both made from one entry, the
// result is B, A: C gets no place.
std::vector<const domain::AppList*> tableOrder(const std::vector<const domain::AppList*>& visible) {
  std::vector<const domain::AppList*> order;
  for (const domain::ReadyMadeListID entry : domain::allCases<domain::ReadyMadeListID>()) {
    const auto first = std::find_if(visible.begin(), visible.end(),
                                    [entry](const domain::AppList* list) { return list->readyMade == entry; });
    if (first != visible.end()) order.push_back(*first);
  }
  for (const domain::AppList* list : visible)
    if (!list->isReadyMade()) order.push_back(list);
  return order;
}

// The selection to draw, which may differ from the one asked for. A selected list counts while it
// is visible; otherwise a wide window falls back to the first row, so its detail has something to
// show, and a narrow one selects nothing.
std::optional<UUID> effectiveSelection(const std::optional<UUID>& selected,
                                       const std::vector<const domain::AppList*>& visible,
                                       const std::vector<const domain::AppList*>& order, bool wide) {
  if (selected && std::any_of(visible.begin(), visible.end(),
                              [&](const domain::AppList* list) { return list->id == *selected; }))
    return selected;
  if (wide && !order.empty()) return order.front()->id;
  return std::nullopt;
}

// Moves by `offset` rows and stops at the ends instead of wrapping round. A missing or unknown
// `current` starts just outside the table: with three rows, down gives -1 + 1 = 0, the first, and
// up gives 3 - 1 = 2, the last. From row 2, down gives 3, held to 2.
std::optional<UUID> moveSelection(const std::vector<UUID>& order, const std::optional<UUID>& current, int offset) {
  if (order.empty()) return std::nullopt;
  const auto count = static_cast<long>(order.size());
  long index = offset > 0 ? -1 : count;
  if (current) {
    const auto found = std::find(order.begin(), order.end(), *current);
    if (found != order.end()) index = found - order.begin();
  }
  return order[static_cast<std::size_t>(std::clamp(index + offset, 0L, count - 1))];
}

// Builds the question only; the deletion itself is in `confirmDelete`. When blocks use the list,
// the message names them, joined in the way of the locale.
Alert listDeleteAlert(const domain::AppList& list, const std::vector<domain::Block>& blocks, const Locale& locale) {
  namespace Copy = copy::Copy;
  std::vector<std::string> users;
  for (const domain::Block& block : domain::EditPolicy::blocks(list.id, blocks)) users.push_back(block.name);
  return Alert{Copy::Lists::deleteTitle(list.name),
               users.empty() ? Copy::Lists::deleteUnused() : Copy::Lists::deleteUsedBy(joinedList(users, locale)),
               Copy::Lists::delete_(), Copy::Lists::cancel()};
}

design::ListRow::Value listRowValue(const domain::AppList& list, appcore::AppModel& model, bool selected,
                                    const AppDropState& drop) {
  // Asks the catalogue each time. Rows use the overload below with the answer they have kept.
  return listRowValue(list, model.env().catalog->installed(list), model, selected, drop);
}

design::ListRow::Value listRowValue(const domain::AppList& list, const std::vector<appcore::InstalledApp>& installed,
                                    appcore::AppModel& model, bool selected, const AppDropState& drop) {
  using namespace VOSSA_FILE;
  appcore::AppCatalog& catalog = *model.env().catalog;
  std::vector<design::AppIcon> icons;
  // With seven installed apps the row gets five icons and the text "+2"; with five or fewer it
  // gets no such text.
  for (std::size_t i = 0; i < installed.size() && i < shownIcons; ++i) icons.push_back(appIcon(installed[i].id, catalog));
  std::optional<QString> more;
  if (installed.size() > shownIcons) more = QStringLiteral("+%1").arg(installed.size() - shownIcons);
  // The name in the drop state, if there is one, goes into the drop hint; without it the hint
  // speaks of an app in general. Only the row whose id is the drop target is drawn as the target.
  const std::optional<std::string>& name = drop.name.get();
  return design::ListRow::Value{
      std::move(icons),
      std::move(more),
      qs(list.name),
      qs(Phrasing(model).listContents(list, installed)),
      design::RowState{selected, drop.target.get() == list.id},
      qs(name ? Copy::Lists::dropToAdd(*name) : Copy::Lists::dropToAddApp())};
}

// ---- The table

// The table's keys act on the order and the selection the page drew last.
class ListsView::Table final : public QWidget {
 public:
  explicit Table(ListsView& page) : QWidget(nullptr), page_(page) {
    setObjectName(QStringLiteral("lists.table"));
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Qt marks keys from the number pad, and on macOS the arrow keys, with the keypad modifier, so
    // that one is let through. With Shift, Control or the like the key is not the table's.
    if (event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down: {
        const std::optional<UUID> moved =
            moveSelection(page_.order_, page_.selection_, event->key() == Qt::Key_Down ? 1 : -1);
        // Nothing to move to in an empty table: an ignored key goes on to the parent widget.
        if (!moved) return event->ignore();
        // Only the router is told. Its change signal makes the page draw, and that updates
        // `selection_` for the next key.
        page_.router_.selectedList.set(*moved);
        return event->accept();
      }
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (!page_.selection_) return event->ignore();
        page_.router_.sheet.set(appcore::Router::Sheet::editList(*page_.selection_));
        return event->accept();
      default: QWidget::keyPressEvent(event);
    }
  }

 private:
  ListsView& page_;
};

// ---- Row

ListTableRow::ListTableRow(ListsView& page, domain::AppList list, bool selected, QWidget* parent)
    : design::ListRow({}, parent), page_(page), list_(std::move(list)), selected_(selected) {
  setObjectName(QStringLiteral("lists.row"));
  // `apply()` draws from `drawn_.installed`, so the catalogue must be asked before it is called.
  drawn_.installed = page_.model().env().catalog->installed(list_);
  drawn_.pass = page_.pass_;
  apply();
}

// Called for each row in the table on every draw, also for a mere change of selection or drop
// target. It compares with what the row drew last and returns early if nothing would look
// different, so a new input to the row's look must join this test as well.
void ListTableRow::setList(const domain::AppList& list, bool selected) {
  const AppDropState& drop = page_.state().appDrop;
  // Worked out before `list_` is overwritten, because the question of asking the catalogue again
  // still needs it below.
  const bool listChanged = !(list == list_);
  if (!listChanged && selected == selected_ && drawn_.pass == page_.pass_ &&
      drawn_.dropTarget == (drop.target.get() == list_.id) && drawn_.dropName == drop.name.get())
    return;
  if (listChanged) list_ = list;
  selected_ = selected;
  // The catalogue's answers hold until the model's next pass, the list's apps while it is the same.
  if (listChanged || drawn_.pass != page_.pass_) drawn_.installed = page_.model().env().catalog->installed(list_);
  drawn_.pass = page_.pass_;
  apply();
}

// Draws the row from its fields and notes in `drawn_` the drop state it used, which `setList`
// compares against next time.
void ListTableRow::apply() {
  followControls();
  const AppDropState& drop = page_.state().appDrop;
  drawn_.dropTarget = drop.target.get() == list_.id;
  drawn_.dropName = drop.name.get();
  set(listRowValue(list_, drawn_.installed, page_.model(), selected_, drop));
  design::AccessibleElement element = design::AccessibleElement::combining();
  element.traits.isSelected = selected_;
  design::setAccessibleElement(this, element);
}

bool ListTableRow::native() const { return design::environment(this).vossaRendersNativeControls; }

// Keeps a drop target on the row exactly while native controls are drawn. It does nothing when the
// two already agree, so it can be called on every draw and environment change.
void ListTableRow::followControls() {
  if (native() == (dropTarget_ != nullptr)) return;
  if (dropTarget_) {
    delete dropTarget_.data();
    setAcceptDrops(false);
    return;
  }
  // The drop's callback holds the model and the list's id by value, not the row or its list, so it
  // does not depend on what the row shows later.
  appcore::AppModel* model = &page_.model();
  dropTarget_ = new AppDropTarget(
      this, *model->env().catalog, page_.state().appDrop, list_.id,
      [model, id = list_.id](const appcore::InstalledApp& app) { model->add(domain::AppRef{app.id, app.name}, id); },
      model->executor());
}

// Fills the menu from the row's state at this moment, including whether the list may be deleted.
// The actions capture the id and not the row, which may be let go while the menu is open; with the
// menu as context, the connections end with it.
void ListTableRow::fillMenu(QMenu& menu) const {
  namespace Copy = copy::Copy;
  menu.clear();
  appcore::AppModel& model = page_.model();
  appcore::Router* router = &page_.router();
  const UUID id = list_.id;
  QAction* edit = menu.addAction(QString());
  design::PlainText::setActionText(edit, VOSSA_FILE::qs(Copy::Lists::edit()));
  QObject::connect(edit, &QAction::triggered, &menu,
                   [router, id] { router->sheet.set(appcore::Router::Sheet::editList(id)); });
  menu.addSeparator();
  QAction* remove = menu.addAction(QString());
  design::PlainText::setActionText(remove, VOSSA_FILE::qs(Copy::Lists::deleteList()));
  remove->setEnabled(domain::EditPolicy::listCanBeDeleted(list_, *model.blocks, *model.focus, *model.now,
                                                          model.env().calendar(), *model.runs, std::nullopt));
  // The page can be destroyed while the menu is open; the guarded pointer is then null and the
  // action does nothing.
  QPointer<ListsView> page(&page_);
  QObject::connect(remove, &QAction::triggered, &menu, [page, id] {
    if (page) page->confirmDelete(id);
  });
}

void ListTableRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Remembered for `mouseMoveEvent`, which measures from here whether the press has become a
    // drag.
    pressedAt_ = event->position().toPoint();
    page_.router().selectedList.set(list_.id);
  }
  design::ListRow::mousePressEvent(event);
}

void ListTableRow::mouseMoveEvent(QMouseEvent* event) {
  if (pressedAt_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared before the drag starts, so one press starts at most one drag.
    pressedAt_.reset();
    // The drag runs its own event loop, in which the page and this row may be destroyed; nothing
    // of the row may be touched after this call.
    if (native()) page_.startDrag(*this);
    return;
  }
  design::ListRow::mouseMoveEvent(event);
}

void ListTableRow::mouseReleaseEvent(QMouseEvent* event) {
  pressedAt_.reset();
  design::ListRow::mouseReleaseEvent(event);
}

void ListTableRow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    page_.router().sheet.set(appcore::Router::Sheet::editList(list_.id));
    return event->accept();
  }
  design::ListRow::mouseDoubleClickEvent(event);
}

void ListTableRow::contextMenuEvent(QContextMenuEvent* event) {
  if (!native()) return event->ignore();
  // The menu runs its own loop: the row may be redrawn or let go meanwhile, the menu is not.
  QMenu menu;
  menu.setObjectName(QStringLiteral("lists.menu"));
  // Filled anew for each opening, so whether deletion is offered follows the blocks and the focus
  // of now.
  fillMenu(menu);
  menu.exec(event->globalPos());
}

bool ListTableRow::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange)
    followControls();
  return design::ListRow::event(event);
}

// ---- Search field

ListSearchField::ListSearchField(appcore::Router& router, MainExecutor& executor, QWidget* parent)
    : QLineEdit(parent), router_(router), executor_(executor) {
  namespace Copy = copy::Copy;
  setObjectName(QStringLiteral("lists.search"));
  design::PlainText::setAccessibleName(this, VOSSA_FILE::qs(Copy::Window::search()));
  setPlaceholderText(VOSSA_FILE::qs(Copy::Window::search()));
  setClearButtonEnabled(true);
  setFixedWidth(static_cast<int>(width));
  design::vossaFont(this, design::MacTypeRole::body);
  // Set before `textChanged` is connected, so taking over the router's search does not write it
  // back.
  setText(VOSSA_FILE::qs(*router_.listSearch));
  QObject::connect(this, &QLineEdit::textChanged, this,
                   [this](const QString& text) { router_.listSearch.set(text.toStdString()); });
  connections_.push_back(router_.listSearch.changed.connect([this](const std::string& search) {
    const QString shown = VOSSA_FILE::qs(search);
    // The field's own typing comes back through the router. Setting the same text again would put
    // the cursor at the end in the middle of an edit.
    if (text() != shown) setText(shown);
  }));
  // Either value of the flag leads here; the posted task reads the flag itself, so a cleared one
  // has no effect.
  connections_.push_back(router_.focusListSearch.changed.connect([this](bool) { checkFocusRequest(); }));
}

bool ListSearchField::event(QEvent* event) {
  const QEvent::Type type = event->type();
  // The platform's field in the palette of the appearance around it, as every native form is.
  if (type == QEvent::Show || type == QEvent::ParentChange || type == design::EnvironmentChangeEvent::eventType())
    setPalette(nativeControlPalette(design::environment(this)));
  return QLineEdit::event(event);
}

// Puts the focus off to a task of the executor instead of taking it inside the caller's signal.
// The flag is read when the task runs, so a request withdrawn by then is not followed.
void ListSearchField::checkFocusRequest() {
  // A newer request's task makes this one do nothing.
  const std::uint64_t generation = ++generation_;
  executor_.post(lifetime_, [this, generation] {
    if (generation != generation_ || !*router_.focusListSearch) return;
    setFocus(Qt::ShortcutFocusReason);
    // The request is used up; left set, it would take the focus again the next time the page
    // shows.
    router_.focusListSearch.set(false);
  });
}

// ---- The page

ListsView::ListsView(appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
                     AlertPresenter* alerts, QWidget* parent)
    : QWidget(parent),
      model_(model),
      router_(router),
      state_(state),
      ownAlerts_(alerts ? nullptr : std::make_unique<MessageBoxAlertPresenter>()),
      alerts_(alerts ? *alerts : *ownAlerts_),
      offer_(offerWithQDrag) {
  using namespace VOSSA_FILE;
  setObjectName(QStringLiteral("lists"));
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);

  // The table, its groups and the detail live in the scroll's content.
  auto content = std::make_unique<QWidget>();
  // Kept as a plain pointer because `content` is moved into the scroll further down.
  page_ = content.get();
  auto* columns = new QHBoxLayout(page_);
  columns->setSpacing(static_cast<int>(columnSpacing));
  columns->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  table_ = new Table(*this);
  tableColumn_ = new QVBoxLayout(table_);
  tableColumn_->setContentsMargins(0, 0, 0, 0);
  tableColumn_->setSpacing(static_cast<int>(groupSpacing));
  // Index 0 is the ready-made group and 1 the user's own. `placeRows` uses the same numbers as the
  // first part of its sort key, so the order here must match it.
  const std::string titles[2] = {Copy::Lists::readyMade(), Copy::Lists::yours()};
  for (std::size_t group = 0; group < 2; ++group) {
    auto* box = new QWidget(table_);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, group == 1 ? static_cast<int>(groupSpacing) : 0, 0, 0);
    column->setSpacing(static_cast<int>(rowSpacing));
    auto* heading = new design::RoleText(design::MacTypeRole::subheadline, design::FontWeight::semibold,
                                         design::Palette::textSecondary, design::RoleText::Wrap::lines, box);
    heading->setText(qs(titles[group]).toUpper());
    heading->setLetterSpacing(design::LanguageType::isJapanese() ? 0 : headingLetterSpacing);
    design::AccessibleElement header;
    header.label = heading->text();
    header.traits.isHeader = true;
    design::setAccessibleElement(heading, header);
    auto* rows = new QWidget(box);
    design::setAccessibleElement(rows, design::AccessibleElement::container(qs(titles[group])));
    groupRows_[group] = new QVBoxLayout(rows);
    groupRows_[group]->setContentsMargins(0, 0, 0, 0);
    groupRows_[group]->setSpacing(static_cast<int>(rowSpacing));
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(static_cast<int>(headingInset), 0, 0, 0);
    headingRow->addWidget(heading);
    column->addLayout(headingRow);
    column->addWidget(rows);
    tableColumn_->addWidget(box);
    headings_[group] = heading;
    groups_[group] = box;
  }
  tableColumn_->addStretch(1);
  columns->addWidget(table_, 0, Qt::AlignTop);
  scroll_ = new ContentScroll(false, std::move(content), this);
  outer_->addWidget(scroll_, 1);

  // Takes an argument of any type, so one lambda serves signals that carry different values.
  const auto redraw = [this](const auto&) { draw(); };
  // Changes of the model go to `refresh()` because they can change which apps the catalogue
  // reports. Search, selection and drop changes only need `draw()`, and the rows keep the
  // catalogue's answers.
  connections_.push_back(model_.lists.changed().connect([this](const auto&) { refresh(); }));
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
  connections_.push_back(router_.listSearch.changed.connect(redraw));
  connections_.push_back(router_.selectedList.changed.connect(redraw));
  connections_.push_back(state_.appDrop.target.changed.connect(redraw));
  connections_.push_back(state_.appDrop.name.changed.connect(redraw));
  syncSearchField();
  refresh();
}

ListsView::~ListsView() {
  // First of all, so that no signal sent during the teardown can call `draw()` on a half-destroyed
  // page.
  for (Connection& c : connections_) c.disconnect();
  // The search field may stand in the toolbar, outside the page: it goes with the page.
  delete search_.data();
}

bool ListsView::native() const { return design::environment(this).vossaRendersNativeControls; }

QWidget* ListsView::table() const { return table_; }

// Asks `isHidden()` and not `isVisible()`, so the answer also holds while the page itself is not
// on the screen.
bool ListsView::showsNoMatch() const { return noMatch_ && !noMatch_->isHidden(); }

std::vector<ListTableRow*> ListsView::rows() const {
  std::vector<ListTableRow*> out;
  for (const UUID& id : order_)
    if (ListTableRow* r = row(id)) out.push_back(r);
  return out;
}

// `rows_` also holds rows that the search hides, so `order_` decides whether a list counts as
// shown. After a search without a match `order_` is empty and no row is found, though the widgets
// are still there.
ListTableRow* ListsView::row(const UUID& list) const {
  if (std::find(order_.begin(), order_.end(), list) == order_.end()) return nullptr;
  const auto found = rows_.find(list);
  return found == rows_.end() ? nullptr : found->second;
}

// Makes or deletes the field when the kind of controls has changed; when field and controls
// already agree it only checks the field's place.
void ListsView::syncSearchField() {
  if (native() == (search_ != nullptr)) return placeSearchField();
  if (search_) {
    delete search_.data();
    return;
  }
  search_ = new ListSearchField(router_, model_.executor(), this);
  search_->hide();
  placeSearchField();
}

// Moves the field to the toolbar's slot if the environment names one, else to the page. It is
// called again on show, on a new parent and on environment changes, because the slot may appear or
// go at those times.
void ListsView::placeSearchField() {
  if (!search_) return;
  QWidget* slot = design::environmentEntry(this, toolbarAccessories).data();
  QWidget* home = slot ? slot : this;
  if (search_->parentWidget() != home) {
    search_->setParent(home);
    if (slot) {
      if (slot->layout()) slot->layout()->addWidget(search_);
    } else {
      outer_->insertWidget(0, search_, 0, Qt::AlignRight);
    }
  }
  // Qt hides a widget that gets a new parent, so it must be shown again. The page's visibility is
  // copied by hand because a field in the toolbar is not the page's child.
  search_->setVisible(isVisible());
}

void ListsView::refresh() {
  // Rows compare this number with the one they drew at; a new one makes them ask the catalogue for
  // the installed apps again.
  ++pass_;
  draw();
}

void ListsView::draw() {
  // A drag runs a loop of its own until the drop; the rows stay as they are until it is over.
  if (dragging_) return;
  const bool wide = isWideWindow(design::environmentEntry(this, mainWindowMetrics));
  const std::string& search = *router_.listSearch;
  const std::vector<domain::AppList>& lists = *model_.lists;
  // These pointers, and those in `order`, lead into the model's lists and are used only within
  // this call. What must last is kept as ids in `order_`.
  const std::vector<const domain::AppList*> visible = searchIndex_.visibleLists(lists, search);
  const std::vector<const domain::AppList*> order = tableOrder(visible);
  // The router's own choice is left alone. If it holds B and a search hides B, a wide window shows
  // the first match as selected; once the search is cleared, B is selected again.
  selection_ = effectiveSelection(*router_.selectedList, visible, order, wide);
  order_.clear();
  for (const domain::AppList* list : order) order_.push_back(list->id);

  // With no lists and no search this is false: the table stays up with both groups hidden, and the
  // no-match view is kept for a real search text.
  const bool noMatch = visible.empty() && !search.empty();
  if (noMatch) {
    if (!noMatch_) {
      noMatch_ = new ListsNoMatchView(model_, router_, search, state_, this);
      outer_->addWidget(noMatch_, 1);
    } else {
      noMatch_->set(search);
    }
  }
  if (noMatch_) noMatch_->setVisible(noMatch);
  scroll_->setVisible(!noMatch);
  // The table and the detail wait, hidden with the scroll, as they are: the next key that finds a
  // list shows them again without making or laying out what did not change.
  if (noMatch) return;
  placeRows(lists, order);

  // The table's width, the page's insets and the detail beside it on a wide window.
  const int inset = static_cast<int>(wide ? wideInset : narrowInset);
  page_->layout()->setContentsMargins(inset, static_cast<int>(topInset), inset, inset);
  if (wide) {
    table_->setFixedWidth(static_cast<int>(tableWidth));
  } else {
    // `setFixedWidth` sets both the minimum and the maximum, so both must be lifted for the table
    // to fill a narrow window.
    table_->setMinimumWidth(0);
    table_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  auto* columns = static_cast<QHBoxLayout*>(page_->layout());
  columns->setStretchFactor(table_, wide ? 0 : 1);
  // The model is asked for its own copy by id. On a narrow window this is empty and a detail made
  // earlier is only hidden.
  const std::optional<domain::AppList> shown = wide && selection_ ? model_.list(*selection_) : std::nullopt;
  if (shown) {
    if (!detail_) {
      detail_ = new ListDetailView(model_, router_, *shown, page_);
      detail_->setMaximumWidth(static_cast<int>(detailMaximumWidth));
      columns->addWidget(detail_, 1, Qt::AlignTop | Qt::AlignLeft);
    } else if (detail_->list().id != shown->id) {
      detail_->set(*shown);
    }
  }
  if (detail_) detail_->setVisible(shown.has_value());
}

void ListsView::placeRows(const std::vector<domain::AppList>& lists,
                          const std::vector<const domain::AppList*>& order) {
  // Rows by list: made the first time the list shows, updated while it shows, hidden while the
  // search leaves it out, let go when the list leaves the model (later: a row may be running its
  // own menu).
  std::vector<ListTableRow*> shown;
  for (const domain::AppList* list : order) {
    const bool selected = selection_ == list->id;
    // A reference into the map: an id seen for the first time gets a null entry, which the new row
    // then fills.
    ListTableRow*& r = rows_[list->id];
    if (r) {
      r->setList(*list, selected);
    } else {
      r = new ListTableRow(*this, *list, selected);
    }
    shown.push_back(r);
  }
  // Where a list stands in the table: its group, then its ready-made entry in catalogue order, then
  // its place in the model. At most one list of an entry shows at a time.
  std::map<UUID, std::array<std::size_t, 3>> place;
  const auto entries = domain::allCases<domain::ReadyMadeListID>();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const domain::AppList& list = lists[i];
    const std::size_t entry =
        list.readyMade ? static_cast<std::size_t>(std::find(entries.begin(), entries.end(), *list.readyMade) - entries.begin())
                       : 0;
    // Compared from left to right. A user's list at model index 4 gets {1, 0, 4}; a ready-made
    // list of the third catalogue entry at index 6 gets {0, 2, 6} and so stands before it.
    place[list.id] = {list.isReadyMade() ? 0u : 1u, entry, i};
  }
  std::vector<std::pair<std::array<std::size_t, 3>, ListTableRow*>> kept;
  for (auto it = rows_.begin(); it != rows_.end();) {
    const auto found = place.find(it->first);
    if (found == place.end()) {
      it->second->hide();
      it->second->deleteLater();
      it = rows_.erase(it);
      continue;
    }
    kept.emplace_back(found->second, it->second);
    ++it;
  }
  // Compares the keys only. The model index in the last place keeps two lists of one ready-made
  // entry in a fixed order.
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Each group's layout holds its kept rows in table order, hidden ones too; it is filled again
  // only when that changes (a row made or let go): filling it lays out the whole table again.
  std::array<std::vector<ListTableRow*>, 2> grouped;
  for (const auto& [where, r] : kept) grouped[where[0]].push_back(r);
  for (std::size_t group = 0; group < 2; ++group) {
    QVBoxLayout& layout = *groupRows_[group];
    // A row let go above still sits in its layout here, so the count or a position differs and the
    // layout is filled again without it.
    bool same = layout.count() == static_cast<int>(grouped[group].size());
    for (int i = 0; same && i < layout.count(); ++i)
      same = layout.itemAt(i)->widget() == grouped[group][static_cast<std::size_t>(i)];
    // Deleting a layout item does not delete its widget, so the rows survive being taken out and
    // are added again in the new order.
    if (!same) {
      while (QLayoutItem* item = layout.takeAt(0)) delete item;
      for (QWidget* r : grouped[group]) layout.addWidget(r);
    }
    bool any = false;
    for (ListTableRow* r : grouped[group]) {
      const bool shows = std::find(shown.begin(), shown.end(), r) != shown.end();
      r->setVisible(shows);
      any = any || shows;
    }
    // A group without a showing row disappears together with its heading.
    groups_[group]->setVisible(any);
  }
}

// Looks the list up again by id, since it may have left the model after the menu was filled; then
// there is nothing to ask.
void ListsView::confirmDelete(const UUID& id) {
  const std::optional<domain::AppList> list = model_.list(id);
  if (!list) return;
  // The answer may come after the page has gone: it reaches only the model and the router.
  appcore::AppModel* model = &model_;
  appcore::Router* router = &router_;
  alerts_.present(listDeleteAlert(*list, *model_.blocks, Phrasing(model_).locale()), window(),
                  [model, router, id](AlertAnswer answer) {
                    if (answer != AlertAnswer::confirm) return;
                    model->deleteList(id);
                    // Only if the deleted list is still the selected one: the user may have picked
                    // another while the alert was up.
                    if (*router->selectedList == id) router->selectedList.set(std::nullopt);
                  });
}

// Holds back `draw()` for as long as the drag's own loop runs, so that the dragged row is not
// changed or deleted under it. The page itself may be destroyed in that loop, so `alive` is
// checked before any member is touched.
void ListsView::startDrag(ListTableRow& row) {
  const QPointer<ListsView> alive(this);
  dragging_ = true;
  startListDrag(&row, state_, row.list().id, offer_);
  if (!alive) return;
  dragging_ = false;
  // Makes up for the draws skipped during the drag, including a list changed by the drop.
  refresh();
}

bool ListsView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // The page may have come into its window since it was drawn: its width and controls too.
      syncSearchField();
      refresh();
      // A focus request made before the field existed or the page was showing sent its signal too
      // early, so the flag is looked at again here.
      if (search_) search_->checkFocusRequest();
      break;
    case QEvent::Hide:
      // A field standing in the toolbar would otherwise stay visible after the page has gone from
      // view.
      if (search_) search_->hide();
      break;
    case QEvent::ParentChange:
      syncSearchField();
      refresh();
      break;
    default:
      if (event->type() == design::EnvironmentChangeEvent::eventType()) {
        syncSearchField();
        refresh();
      }
  }
  return QWidget::event(event);
}

}  // namespace vossa::features
