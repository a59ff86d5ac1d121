/*
 * Puts up a sheet for editing one list of applications and websites, with a pop-up chooser and a
 * drop zone that feed applications into it. Edits go into a draft; the change signals of the
 * draft, the model and the drop state all lead to refresh(), which rewrites the controls from that
 * state. Picked, pasted and dropped applications reach the draft through its add(). Confirming may
 * first commit the website text and ask for a safety check, then goes through saveAndClose(),
 * which saves, reports the list's id and closes. A guard note or a Focus filter hold takes away
 * the remove actions and the reset.
 */
#include <VossaFeatures/Lists/ListEditorSheet.h>

#include <VossaFeatures/AppDropTarget.h>
#include <VossaFeatures/AppIcons.h>
#include "EditorControls/EditorRows.h"

#include <VossaFeatures/EditorControls/ColourSwatches.h>
#include <VossaFeatures/EditorControls/FormText.h>
#include <VossaFeatures/Lists/ListDetailView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/Phrasing.h>
#include <VossaFeatures/SafetyCheckSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <DomainModel/Look.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/UltraHardPolicy.h>
#include <DomainModel/Websites.h>
#include <Foundation/Text.h>
#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Rows.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace Palette = design::Palette;
using design::MacTypeRole;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Whether the add button has something to add: the field trimmed of spaces and tabs (not of
// newlines) is not empty.
bool hasWebsiteText(const std::string& text) { return !text::trimmingWhitespace(text).empty(); }

}  // namespace VOSSA_FILE
}  // namespace

// ---- The chooser ------------------------------------------------------------------------------

std::vector<appcore::InstalledApp> AppChooser::kept(const std::vector<appcore::InstalledApp>& installed,
                                                    const std::unordered_set<domain::AppID>& exclude,
                                                    const std::string& filter, const Locale& locale) {
  // The catalog's order is kept, and an empty filter lets through whatever is not excluded. With
  // A, B and C installed, B excluded and no filter, the result is A, C; a filter found in C's name
  // alone leaves C.
  std::vector<appcore::InstalledApp> kept;
  for (const appcore::InstalledApp& app : installed) {
    if (exclude.contains(app.id)) continue;
    if (!filter.empty() && !text::localizedCaseInsensitiveContains(app.name, filter, locale)) continue;
    kept.push_back(app);
  }
  return kept;
}

// The list's rows: the applications shown, by position.
class AppChooser::Rows final : public QAbstractListModel {
 public:
  // The model holds a reference to the chooser's `shown_`, not a copy. The vector must outlive the
  // model, and whoever replaces its contents must call reset() so that the view stops using old
  // row numbers.
  explicit Rows(const std::vector<appcore::InstalledApp>& apps, QObject* parent)
      : QAbstractListModel(parent), apps_(apps) {}

  // The list is flat: rows exist under the invalid root index, and a row has no children of its
  // own.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(apps_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(apps_.size())) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return VOSSA_FILE::qs(apps_[static_cast<std::size_t>(index.row())].name);
    return {};
  }
  // The shown applications changed as a whole.
  void reset() {
    // The vector already has its new contents when this runs. The reset makes the view drop its
    // indexes, the current one included, which is why apply() sets a current row again afterwards.
    beginResetModel();
    endResetModel();
  }

 private:
  const std::vector<appcore::InstalledApp>& apps_;
};

// A row: the 20 pt icon and, 8 pt on, the name in `body`, on the hover fill while the pointer is
// over it or it is the current row of the focused list.
class AppChooser::RowPainter final : public QStyledItemDelegate {
 public:
  RowPainter(AppChooser& chooser) : QStyledItemDelegate(&chooser), chooser_(chooser) {}

  static constexpr double insets = 6;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const std::size_t row = static_cast<std::size_t>(index.row());
    // Guards against a row that `shown_` no longer has. A negative row becomes a huge number in
    // the unsigned cast above and ends here too.
    if (row >= chooser_.shown_.size()) return;
    const appcore::InstalledApp& app = chooser_.shown_[row];
    const design::EnvironmentValues environment = design::environment(&chooser_);
    // The view uses one painter for its rows, so the font and pen set below have to be undone
    // before the next row is drawn.
    painter->save();
    // The view sets this state on the current row while the list itself has the focus. While the
    // user types in the filter field no row is filled for being current, yet Return still picks
    // the current one.
    const bool current = (option.state & QStyle::State_HasFocus) != 0;
    if ((option.state & QStyle::State_MouseOver) || current)
      painter->fillRect(option.rect, design::Palette::hoverFill.resolve(environment));
    const QRectF bounds = QRectF(option.rect).adjusted(insets, 0, -insets, 0);
    const QRectF icon(bounds.left(), bounds.center().y() - iconSide / 2, iconSide, iconSide);
    design::AppIconView::paint(*painter, icon, appIcon(app.id, *chooser_.model_.env().catalog), environment);
    const design::TypeMetrics metrics = design::metrics(design::MacTypeRole::body, &chooser_);
    painter->setFont(metrics.font());
    painter->setPen(design::Palette::textPrimary.resolve(environment));
    // The name starts where the icon and the gap end: 6 of inset, 20 of icon and 8 of gap put it
    // 34 pt from the row's left edge. What does not fit in the rest of the width is elided at the
    // right.
    const QRectF name = bounds.adjusted(iconSide + rowSpacing, 0, 0, 0);
    painter->drawText(
        name, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
        painter->fontMetrics().elidedText(VOSSA_FILE::qs(app.name), Qt::ElideRight, static_cast<int>(name.width())));
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const double line = design::metrics(design::MacTypeRole::body, &chooser_).leading();
    // The taller of the text line and the icon decides, plus the inset above and below. A 16 pt
    // line beside the 20 pt icon gives 32; a 25.5 pt line gives 37.5, rounded up to 38 so that the
    // text is not cut.
    return {static_cast<int>(chooserWidth), static_cast<int>(std::ceil(std::max(line, iconSide) + 2 * insets))};
  }

 private:
  AppChooser& chooser_;
};

AppChooser::AppChooser(appcore::AppModel& model, std::unordered_set<domain::AppID> exclude, Choose choose,
                       QWidget* parent)
    : QWidget(parent), model_(model), exclude_(std::move(exclude)), choose_(std::move(choose)) {
  using namespace VOSSA_FILE;
  // Read once per chooser. Filtering works on this copy, so an application installed while the
  // chooser is open does not appear until the next opening.
  installed_ = model_.env().catalog->installedApps();
  setFixedSize(static_cast<int>(chooserWidth), static_cast<int>(chooserHeight));
  setAutoFillBackground(true);
  QVBoxLayout* stack = sheetColumn(this, spacing);
  stack->setContentsMargins(static_cast<int>(padding), static_cast<int>(padding), static_cast<int>(padding),
                            static_cast<int>(padding));

  auto* title = new design::RoleText(MacTypeRole::headline, std::nullopt, Palette::textPrimary,
                                     design::RoleText::Wrap::single, this);
  title->setText(qs(Copy::Lists::chooseAppTitle()));
  stack->addWidget(title);

  field_ = new QLineEdit(this);
  field_->setPlaceholderText(qs(Copy::Lists::filterApps()));
  design::PlainText::setAccessibleName(field_, qs(Copy::Lists::filterApps()));
  design::vossaFont(field_, MacTypeRole::body);
  // `textEdited` fires for the user's typing and not for setText(), so the field write in
  // setFilter() does not come back here.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { setFilter(text.toStdString()); });
  stack->addWidget(field_);

  // The list, with the empty line laid over its middle.
  auto* over = new QWidget(this);
  auto* grid = new QGridLayout(over);
  grid->setContentsMargins(0, 0, 0, 0);
  list_ = new QListView(over);
  list_->setFrameShape(QFrame::NoFrame);
  // Lets the view measure one row and use that size for the rest. This holds because
  // RowPainter::sizeHint() ignores the index; a row height that depended on the application would
  // break the layout.
  list_->setUniformItemSizes(true);
  list_->setMouseTracking(true);
  // Nothing is ever selected. A click or Return acts on a row directly, and the current index
  // alone marks where the keyboard is.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  rows_ = new Rows(shown_, this);
  list_->setModel(rows_);
  list_->setItemDelegate(new RowPainter(*this));
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
  empty_ = new design::RoleText(MacTypeRole::body, std::nullopt, Palette::textSecondary, design::RoleText::Wrap::lines,
                                over);
  empty_->setText(qs(Copy::Lists::noAppsFound()));
  empty_->setCentred(true);
  // The label lies over the list, so the mouse has to pass through it to the view below.
  empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
  grid->addWidget(list_, 0, 0);
  grid->addWidget(empty_, 0, 0, Qt::AlignCenter);
  stack->addWidget(over, 1);

  // Escape closes the chooser and Return picks the current row, before the sheet under it can
  // take either key as its own.
  for (QWidget* part : {static_cast<QWidget*>(field_), static_cast<QWidget*>(list_)}) part->installEventFilter(this);
  // Comes last because it uses the model, the list and the empty line, which must all exist by
  // now.
  apply();
}

AppChooser::~AppChooser() = default;

void AppChooser::setFilter(const std::string& filter) {
  if (filter == filter_) return;
  filter_ = filter;
  // When the filter comes from typing, the field already holds this text and is left alone;
  // setText() would move the cursor to the end in the middle of an edit. A filter set from code
  // does get written into the field.
  if (field_->text().toStdString() != filter_) field_->setText(VOSSA_FILE::qs(filter_));
  apply();
}

void AppChooser::apply() {
  // The order matters: first the new contents, then the model reset, then the current row, since
  // the reset would clear a current row set earlier.
  shown_ = kept(installed_, exclude_, filter_, model_.env().locale());
  rows_->reset();
  empty_->setVisible(shown_.empty());
  // Makes the first match current, so typing part of a name and pressing Return picks the top row.
  // With no match there is no current row, and Return does nothing.
  if (!shown_.empty()) list_->setCurrentIndex(rows_->index(0));
}

void AppChooser::pick(int row) {
  // Calls with a row outside the shown applications are ignored, so callers need not check the
  // range.
  if (row < 0 || row >= static_cast<int>(shown_.size())) return;
  // A copy: `choose` may close and delete the chooser.
  const appcore::InstalledApp app = shown_[static_cast<std::size_t>(row)];
  const Choose choose = choose_;
  if (choose) choose(app);
}

QSize AppChooser::sizeHint() const { return {static_cast<int>(chooserWidth), static_cast<int>(chooserHeight)}; }

bool AppChooser::event(QEvent* e) {
  // The environment can differ once the chooser is on show, so the colours are set then and again
  // on each change. Setting the palette sends this widget another event, but of a type not tested
  // here, so it does not loop. The window colour is what the automatic background fill paints
  // with.
  if (e->type() == QEvent::Show || e->type() == design::EnvironmentChangeEvent::eventType()) {
    QPalette palette = nativeControlPalette(design::environment(this));
    palette.setColor(QPalette::Window, design::Palette::surface1.resolve(this));
    setPalette(palette);
  }
  return QWidget::event(e);
}

bool AppChooser::eventFilter(QObject* watched, QEvent* e) {
  // Qt sends a shortcut override before the key press. Both have to be handled: the first claims
  // the key, the second does the work. Other events and other keys go on to the field or the list
  // as usual.
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return QWidget::eventFilter(watched, e);
  const int key = static_cast<QKeyEvent*>(e)->key();
  if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) return QWidget::eventFilter(watched, e);
  // Accepting the override keeps the key from every shortcut, so it arrives here as a key press.
  e->accept();
  if (e->type() == QEvent::KeyPress) {
    if (key == Qt::Key_Escape) {
      // Closing hides the popup; ListEditorSheet::eventFilter() sees the hide event and schedules
      // the deletion.
      close();
    } else if (list_->currentIndex().isValid()) {
      pick(list_->currentIndex().row());
    }
  }
  return true;
}

// ---- The drop zone ----------------------------------------------------------------------------

ListDropZone::ListDropZone(QWidget* parent) : QWidget(parent) {
  using namespace VOSSA_FILE;
  setMinimumHeight(static_cast<int>(minimumHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  // The texts wrap where a long language or a large text size needs more than the zone's width.
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(static_cast<int>(spacing));
  row->addStretch(1);
  text_ = new design::RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary,
                               design::RoleText::Wrap::lines, this);
  text_->setText(qs(Copy::Lists::dragApps()));
  text_->setCentred(true);
  dropText_ = new design::RoleText(MacTypeRole::callout, design::FontWeight::semibold, Palette::accentText,
                                   design::RoleText::Wrap::lines, this);
  dropText_->setCentred(true);
  choose_ =
      new design::LinkButton(qs(Copy::Lists::chooseApp()), design::ButtonStyle::vossaLink(MacTypeRole::callout), this);
  row->addWidget(text_, 0, Qt::AlignVCenter);
  row->addWidget(dropText_, 0, Qt::AlignVCenter);
  row->addWidget(choose_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  // Gives the three widgets their first visibility: the hint and the choose link shown, the drop
  // text hidden.
  setTargeted(false, std::nullopt);
}

void ListDropZone::setTargeted(bool targeted, const std::optional<std::string>& name) {
  using namespace VOSSA_FILE;
  targeted_ = targeted;
  // The drop text is written only while a drag is over the zone; otherwise it is hidden and may
  // keep its old words. Without a name for the dragged application the general wording is used.
  if (targeted) dropText_->setText(qs(name ? Copy::Lists::dropToAdd(*name) : Copy::Lists::dropToAddApp()));
  dropText_->setVisible(targeted);
  text_->setVisible(!targeted);
  choose_->setVisible(!targeted);
  update();
}

void ListDropZone::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const design::EnvironmentValues environment = design::environment(this);
  const QRectF bounds(rect());
  if (targeted_) {
    design::CardBackground::paint(painter, bounds, design::Palette::selectionFill.resolve(environment), radius,
                                  design::LitEdge::active, environment);
    return;
  }
  // A 1 pt line inside the edge, dashed 4 on and 3 off.
  QPen pen(QBrush(design::Palette::line.resolve(environment)), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  // Qt counts a dash pattern in pen widths, so 4 and 3 are points here only because the pen is 1
  // wide. A 2 pt pen would draw dashes of 8 and gaps of 6.
  pen.setDashPattern(QList<qreal>{dash, gap});
  pen.setMiterLimit(10);
  // Half the pen's width: the stroke spreads 0.5 to both sides of its path, so it covers the
  // outermost point of the zone and none of it is clipped by the widget's edge.
  const QPainterPath edge = design::CardShape(radius).inset(0.5).path(bounds);
  QPainterPathStroker stroker(pen);
  painter.fillPath(stroker.createStroke(edge), pen.brush());
}

bool ListDropZone::event(QEvent* e) {
  // Colours are resolved while painting, so a repaint is all that a changed environment needs
  // here.
  if (e->type() == design::EnvironmentChangeEvent::eventType()) update();
  return QWidget::event(e);
}

// ---- The sheet --------------------------------------------------------------------------------

ListEditorSheet::ListEditorSheet(appcore::AppModel& model, std::function<void()> close, std::optional<Saved> saved,
                                 std::unique_ptr<ListEditorDraft> draft, bool focusesWebsites, QWidget* parent)
    : QWidget(parent),
      model_(model),
      close_(std::move(close)),
      saved_(std::move(saved)),
      draft_(std::move(draft)),
      focusesWebsites_(focusesWebsites) {
  using namespace VOSSA_FILE;
  // The bindings below capture this reference and use it long after the constructor ends. `draft_`
  // must therefore keep pointing at the same draft for as long as the sheet's controls are in use.
  ListEditorDraft& d = *draft_;
  const domain::AppList& working = *d.list;

  auto content = std::make_unique<QWidget>();
  QVBoxLayout* parts = sheetColumn(content.get(), spacing);

  // The name grid.
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(static_cast<int>(gridColumnSpacing));
  grid->setVerticalSpacing(static_cast<int>(gridRowSpacing));
  grid->setColumnStretch(1, 1);
  parts->addLayout(grid);
  auto* nameStack = new QVBoxLayout;
  nameStack->setSpacing(static_cast<int>(fieldSpacing));
  grid->addWidget(new FormLabel(qs(Copy::Lists::name()), content.get()), 0, 0);
  grid->addLayout(nameStack, 0, 1);
  name_ = new VossaTextField(
      TextFieldValue{qs(Copy::Lists::name()), qs(Copy::Lists::namePlaceholder()),
                     Binding<QString>([&d] { return qs(d.list->name); },
                                      [&d](const QString& text) {
                                        d.list.modify([&](domain::AppList& l) { l.name = text.toStdString(); });
                                      }),
                     false, [] {}},
      content.get());
  nameProblem_ = new ProblemLine(qs(Copy::Lists::problemName()), content.get());
  nameStack->addWidget(name_);
  nameStack->addWidget(nameProblem_);

  auto* colourRow = new QHBoxLayout;
  colourRow->setSpacing(static_cast<int>(controlSpacing));
  grid->addWidget(new FormLabel(qs(Copy::Lists::colour()), content.get()), 1, 0);
  grid->addLayout(colourRow, 1, 1);
  swatches_ = new ColourSwatches(ColourSwatches::Value{Binding<domain::IdentityColor>(
                                     [&d] { return d.list->look.color; },
                                     [&d](const domain::IdentityColor& colour) {
                                       d.list.modify([&](domain::AppList& l) { l.look.color = colour; });
                                     })},
                                 content.get());
  symbol_ = new VossaPopUp<domain::IdentitySymbol>(
      PopUpValue<domain::IdentitySymbol>{
          qs(Copy::Lists::symbol()),
          Binding<domain::IdentitySymbol>(
              [&d] { return d.list->look.symbol; },
              [&d](const domain::IdentitySymbol& s) { d.list.modify([&](domain::AppList& l) { l.look.symbol = s; }); }),
          editor_rows::symbolOptions(domain::listSymbols), std::string(domain::rawValue(working.look.symbol))},
      content.get());
  colourRow->addWidget(swatches_, 0, Qt::AlignVCenter);
  colourRow->addWidget(editor_rows::spacer(controlSpacing, content.get()));
  colourRow->addWidget(symbol_, 0, Qt::AlignVCenter);

  // The apps area: the drop and paste target.
  appsArea_ = new QWidget(content.get());
  // A click in the area gives it the focus, which the paste shortcut below depends on.
  appsArea_->setFocusPolicy(Qt::ClickFocus);
  QVBoxLayout* apps = sheetColumn(appsArea_, areaSpacing);
  apps->addWidget(new SheetSectionTitle(qs(Copy::Lists::apps()), appsArea_));
  zone_ = new ListDropZone(appsArea_);
  apps->addWidget(zone_);
  connect(zone_->chooseButton(), &QAbstractButton::clicked, this, [this] { choose(); });
  auto* paste = new QShortcut(QKeySequence::Paste, appsArea_);
  // Paste counts as pasting applications only while the area or something inside it has the focus.
  // In the name and website fields the same keys keep pasting text.
  paste->setContext(Qt::WidgetWithChildrenShortcut);
  // `this->` is needed: the plain name would find the local shortcut variable, not the method.
  connect(paste, &QShortcut::activated, this, [this] { this->paste(); });
  parts->addWidget(appsArea_);

  // The websites area.
  auto* websites = new QWidget(content.get());
  QVBoxLayout* sites = sheetColumn(websites, areaSpacing);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  auto* websitesTitle = new SheetSectionTitle(qs(Copy::Lists::websites()), websites);
  counter_ = new design::RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary,
                                  design::RoleText::Wrap::single, websites);
  header->addWidget(websitesTitle, 0, Qt::AlignBaseline);
  header->addStretch(1);
  header->addWidget(counter_, 0, Qt::AlignBaseline);
  sites->addLayout(header);
  auto* entry = new QHBoxLayout;
  entry->setContentsMargins(0, 0, 0, 0);
  entry->setSpacing(static_cast<int>(controlSpacing));
  website_ = new VossaTextField(
      TextFieldValue{qs(Copy::Lists::addWebsiteLabel()), qs(Copy::Lists::addWebsite()),
                     Binding<QString>([&d] { return qs(*d.websiteText); },
                                      [&d](const QString& text) { d.websiteText.set(text.toStdString()); }),
                     focusesWebsites_, [&d] { d.commitWebsites(); }},
      websites);
  auto* add = new design::BorderedButton(design::BorderedButton::ControlSize::regular, MacTypeRole::body,
                                         design::FontWeight::regular, websites);
  add->setLabel(qs(Copy::Lists::add()));
  // An auto-default button in a dialog can answer Return, which belongs to the sheet's default
  // button.
  add->setAutoDefault(false);
  connect(add, &QAbstractButton::clicked, this, [this] { draft_->commitWebsites(); });
  add_ = add;
  // Lets eventFilter() claim Return for this field before the sheet's default button gets it.
  website_->installEventFilter(this);
  entry->addWidget(website_, 1, Qt::AlignVCenter);
  entry->addWidget(add_, 0, Qt::AlignVCenter);
  sites->addLayout(entry);
  invalid_ = new design::NoticeBanner(
      design::NoticeBanner::Value{invalidWebsiteSymbol, QString(), std::nullopt, design::NoticeStyle::window},
      websites);
  sites->addWidget(invalid_);
  overCap_ = new ProblemLine(QString(), websites);
  sites->addWidget(overCap_);
  // An empty column that holds the place between the problem line and the coverage text, so the
  // card can be removed and made again without finding its position in the outer layout.
  websitesColumn_ = new QWidget(websites);
  sheetColumn(websitesColumn_, 0);
  sites->addWidget(websitesColumn_);
  coverage_ = new design::RoleText(MacTypeRole::callout, std::nullopt, Palette::textSecondary,
                                   design::RoleText::Wrap::lines, websites);
  sites->addWidget(coverage_);
  parts->addWidget(websites);

  guardNote_ = new design::DisabledReason(QString(), content.get());
  parts->addWidget(guardNote_);

  // The footer.
  std::vector<QWidget*> footer;
  // The link exists only when the list is ready-made, decided once here. For other lists `reset_`
  // stays null, and refresh() tests it before use.
  if (working.readyMade) {
    reset_ =
        new design::LinkButton(qs(Copy::Lists::resetToDefault()), design::ButtonStyle::vossaLink(MacTypeRole::body));
    connect(reset_, &QAbstractButton::clicked, this, [this] {
      // The lock is asked for again at the click, because it can change with time and not just
      // with a refresh that disables the button.
      if (!locked()) draft_->resetToDefault();
    });
    footer.push_back(reset_);
  }
  footer.push_back(new SheetFlexibleSpace);
  // Cancel leaves through `close_` alone: neither the draft's save() nor `saved_` is called, so
  // the edits end with the draft.
  footer.push_back(new SheetCancelButton(qs(Copy::Sheets::cancel()), [this] {
    const std::function<void()> close = close_;
    if (close) close();
  }));
  footer.push_back(
      new SheetDefaultButton(qs(d.isNew() ? Copy::Lists::createList() : Copy::Lists::save()), [this] { confirm(); }));

  // The title of an existing list uses the name it was opened with, so it stays put while the name
  // is edited. The original is read without a check, which requires that a draft that is not new
  // has one.
  const QString title = qs(d.isNew() ? Copy::Lists::newListTitle() : Copy::Lists::editTitle(d.original()->name));
  scaffold_ = new SheetScaffold(title, QString(), true, focusesWebsites_, std::move(content), std::move(footer), this);
  auto* whole = sheetColumn(this, 0);
  whole->addWidget(scaffold_);

  // Connected after the controls are built, since refresh() writes to nearly all of them. The
  // connections are kept so that the destructor can cut them before anything else goes.
  connections_.push_back(d.changed.connect([this] { refresh(); }));
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
  connections_.push_back(drop_.target.changed.connect([this](const std::optional<UUID>&) { refresh(); }));
  connections_.push_back(drop_.name.changed.connect([this](const std::optional<std::string>&) { refresh(); }));
  refresh();
  followNative();
}

// The order matters. Ending the token first stops posted work from reaching the sheet, and
// clearing the connections stops refresh() from running on it. The chooser and the safety check
// are deleted here rather than by the QWidget base, which would do so after the members their
// callbacks use had been destroyed.
ListEditorSheet::~ListEditorSheet() {
  alive_.end();
  connections_.clear();
  if (chooser_) delete chooser_.data();
  if (safetyCheck_) delete safetyCheck_.data();
}

bool ListEditorSheet::native() const { return design::environment(this).vossaRendersNativeControls; }

// refresh() works out the same condition from the note it has at hand. The two must agree, or a
// control could look enabled while its action refuses, or the other way round.
bool ListEditorSheet::locked() const { return draft_->guardNote().has_value() || draft_->heldByFocusFilter(); }

void ListEditorSheet::refresh() {
  using namespace VOSSA_FILE;
  // This method only reads the draft and brings the controls into line with it, so it can run any
  // number of times and after any of the signals.
  ListEditorDraft& d = *draft_;
  const domain::AppList& working = *d.list;
  const std::optional<ListEditorDraft::GuardNote> note = d.guardNote();
  const bool isLocked = note.has_value() || d.heldByFocusFilter();

  if (working.readyMade) {
    const auto found = static_cast<std::int64_t>(model_.env().catalog->installed(working).size());
    scaffold_->subtitle()->setText(qs(Copy::Lists::readyMadeNote(found)));
  } else {
    scaffold_->subtitle()->setText(qs(Copy::Lists::yoursNote()));
  }

  // The value is the field's own, but it carries a binding that reads the draft. Handing it back
  // lets the field take up a name changed elsewhere, such as by a reset.
  name_->set(name_->value());
  // A name of nothing but spaces or line breaks counts as missing. The line waits until the draft
  // asks for problems to be shown, so a new, still empty list does not open with a complaint.
  nameProblem_->setVisible(*d.showsProblems && text::trimmingWhitespaceAndNewlines(working.name).empty());
  swatches_->set(swatches_->value());
  PopUpValue<domain::IdentitySymbol> symbolValue = symbol_->value();
  // Unlike the selection, which goes through a binding, this is a plain string made when the value
  // was built, so it has to be renewed by hand when the symbol changes.
  symbolValue.symbol = std::string(domain::rawValue(working.look.symbol));
  symbol_->set(std::move(symbolValue));

  rebuildAppsCard(isLocked);
  // The zone lights up only when the drag is aimed at this list's id; with no target the
  // comparison is false. AppDropTarget is given the same id and the same drop state in
  // followNative().
  zone_->setTargeted(*drop_.target == working.id, *drop_.name);

  counter_->setText(qs(Copy::Lists::counter(static_cast<std::int64_t>(working.websites.size()), websiteCap)));
  website_->set(website_->value());
  add_->setEnabled(hasWebsiteText(*d.websiteText));
  if (*d.invalidEntry) {
    design::NoticeBanner::Value notice = invalid_->value();
    // The first star reads the draft's stored value, which is itself optional, and the second
    // reads the suggestion inside it. The view points into the draft's own string, so it is good
    // for this call and must not be kept.
    notice.text =
        qs(Copy::Lists::invalidWebsite(*d.suggestion ? std::optional<std::string_view>(**d.suggestion) : std::nullopt));
    invalid_->set(std::move(notice));
  }
  invalid_->setVisible(*d.invalidEntry);
  if (*d.overflow >= 1) overCap_->set(qs(Copy::Lists::overCap(*d.overflow)));
  overCap_->setVisible(*d.overflow >= 1);
  rebuildWebsitesCard(isLocked);
  coverage_->setText(qs(Phrasing(model_).listCoverage()));

  // Who holds the list, when a name can be given; the Focus filter's line when only it holds the
  // list, or when the model refused a save for a hold no note names.
  std::optional<std::string> reason;
  // A note with an empty name leaves the line hidden, even though the list is locked: the second
  // branch asks for there being no note at all.
  if (note && !note->name.empty()) {
    reason = Copy::Lists::guarded(note->name, note->until);
  } else if (!note && (d.heldByFocusFilter() || *d.refusal == appcore::EditRefusal::listInUse())) {
    reason = Copy::Lists::heldByFocusFilter();
  }
  if (reason) guardNote_->setText(qs(*reason));
  guardNote_->setVisible(reason.has_value());
  if (reset_) reset_->setEnabled(!isLocked);
}

void ListEditorSheet::rebuildAppsCard(bool isLocked) {
  // While the lock is unchanged the card is kept and just given the new list. Rebuilding on every
  // refresh would throw away the widgets the user is working with.
  if (appsCard_ && appsCardLocked_ == isLocked) {
    appsCard_->set(*draft_->list);
    return;
  }
  // The remove action comes with the card: a card of the other kind takes its place.
  std::optional<ListAppsCard::Remove> remove;
  if (!isLocked) remove = [this](const domain::AppRef& app) { removeApp(app); };
  auto* card = new ListAppsCard(model_, *draft_->list, std::move(remove), appsArea_);
  auto* layout = static_cast<QVBoxLayout*>(appsArea_->layout());
  if (appsCard_) {
    layout->replaceWidget(appsCard_, card);
    appsCard_->hide();
    // Deleted later, not now, because the refresh may have been set off by a control inside this
    // very card whose handler is still running.
    appsCard_->deleteLater();
  } else {
    // Position 1 lies between the section title at 0 and the drop zone, which moves down to 2.
    // Later cards take over this place through the replacement above.
    layout->insertWidget(1, card);
  }
  appsCard_ = card;
  appsCardLocked_ = isLocked;
}

void ListEditorSheet::rebuildWebsitesCard(bool isLocked) {
  const std::vector<std::string>& websites = draft_->list->websites;
  // The card goes when the last website does, or when the lock changes, since its remove action is
  // fixed at creation. The remembered lock is empty while there is no card, so it differs from
  // both true and false; the old card is then null and nothing is deleted. Going from one website
  // to none ends here, and adding another builds a new card below.
  if (websites.empty() || websitesCardLocked_ != isLocked) {
    if (websitesCard_) {
      websitesCard_->hide();
      websitesCard_->deleteLater();
    }
    websitesCard_ = nullptr;
    websitesCardLocked_.reset();
  }
  if (websites.empty()) return;
  if (websitesCard_) {
    websitesCard_->set(websites);
    return;
  }
  std::optional<WebsiteLine::Remove> remove;
  if (!isLocked) remove = [this](const std::string& domain) { draft_->removeWebsite(domain); };
  websitesCard_ = new ListWebsitesCard(websites, std::move(remove), websitesColumn_);
  websitesColumn_->layout()->addWidget(websitesCard_);
  websitesCardLocked_ = isLocked;
}

void ListEditorSheet::removeApp(const domain::AppRef& app) {
  if (locked()) return;
  // Applications are removed by name key, not by id alone: if held applications 1 and 3 share a
  // key and 2 has another, removing 1 takes 3 as well and leaves 2. The key is taken before the
  // list changes, as `app` may refer to something a refresh replaces.
  const QString key = appNameKey(app.name);
  std::vector<domain::AppID> alike;
  for (const domain::AppRef& held : draft_->list->apps())
    if (appNameKey(held.name) == key) alike.push_back(held.id);
  // The ids were gathered first because removing while walking the list would disturb the loop
  // above.
  for (const domain::AppID& id : alike) draft_->list.modify([&](domain::AppList& l) { l.remove(id); });
}

void ListEditorSheet::confirm() {
  ListEditorDraft& d = *draft_;
  // A new list has no earlier state to compare with, so it skips the policy and goes straight to
  // saveAndClose().
  if (const std::optional<domain::AppList>& original = d.original()) {
    // The policy judges the list as it will be stored, with the text still in the field.
    if (!text::trimmingWhitespaceAndNewlines(*d.websiteText).empty()) {
      d.commitWebsites();
      if (*d.invalidEntry) {
        static_cast<void>(d.save());  // stores nothing; shows the problems
        return;
      }
    }
    // Compares the list as it was opened with the draft, given the Blocks and the time of this
    // moment. When a check is needed the save waits, and continues from the check's confirm
    // action.
    if (domain::UltraHardPolicy::needsSafetyCheck(*original, *d.list, *model_.blocks, *model_.now)) {
      showSafetyCheck();
      return;
    }
  }
  saveAndClose();
}

bool ListEditorSheet::saveAndClose() {
  // A refused save leaves the sheet open with the draft untouched by closing, so the user can
  // correct it and try again.
  if (!draft_->save()) return false;
  // Copies: `close` deletes the sheet.
  const std::optional<Saved> saved = saved_;
  const std::function<void()> close = close_;
  const UUID id = draft_->list->id;
  // Two tests, because the optional may be empty and the function inside it may be empty too. The
  // id is reported before closing.
  if (saved && *saved) (*saved)(id);
  if (close) close();
  return true;
}

std::optional<domain::Block> ListEditorSheet::safetyCheckSubject() const {
  const UUID id = draft_->list->id;
  // Returns the first Block, in the model's order, that both contains this list and is ultra hard
  // now. If the first lacks the list, the second has it but is not ultra hard and the third meets
  // both, the third is the one named.
  for (const domain::Block& block : *model_.blocks) {
    if (std::find(block.listIDs.begin(), block.listIDs.end(), id) == block.listIDs.end()) continue;
    if (block.isUltraHard(*model_.now)) return block;
  }
  return std::nullopt;
}

void ListEditorSheet::showSafetyCheck() {
  // A second press of the save button while the check is up must not present another one.
  if (safetyCheck_) return;
  // No Block to name (the Blocks changed meanwhile): nothing to confirm, and the editor stays.
  const std::optional<domain::Block> subject = safetyCheckSubject();
  if (!subject) return;
  const auto dismiss = [this] {
    if (safetyCheck_) safetyCheck_->dismiss();
  };
  auto* sheet = new SafetyCheckSheet(
      model_, SafetyCheckSheet::Subject::block(*subject), dismiss,
      [this, dismiss, alive = alive_.weak()] {
        // The token is tested after the dismissal, not before: if dismissing ends the editor,
        // saveAndClose() would run on a destroyed sheet.
        dismiss();
        if (alive.expired()) return;
        saveAndClose();
      },
      false);
  // The last argument runs when the presentation ends. It clears the pointer so that a later
  // confirm can show a new check, and defers the deletion because the presentation is the one
  // calling.
  safetyCheck_ = new SheetPresentation(sheet, this, safetyCheckWidth, std::nullopt, [this] {
    if (safetyCheck_) safetyCheck_->deleteLater();
    safetyCheck_ = nullptr;
  });
  safetyCheck_->present();
}

void ListEditorSheet::paste() {
  // Pasting, choosing and dropping all depend on native(), so the three ways of adding
  // applications come and go together.
  if (!native()) return;
  const QMimeData* pasted = QApplication::clipboard()->mimeData();
  if (!pasted) return;
  // A bare pointer into the sheet's draft, good only while the sheet lives. The weak token passed
  // along expires in the destructor, before the draft is destroyed.
  ListEditorDraft* d = draft_.get();
  readPastedApps(
      *pasted, *model_.env().catalog, [d](const appcore::InstalledApp& app) { d->add(app); }, model_.executor(),
      alive_.weak());
}

void ListEditorSheet::choose() {
  if (!native() || chooser_) return;
  std::unordered_set<domain::AppID> exclude;
  // Applications already in the list are left out of the chooser. The set is taken at opening.
  for (const domain::AppRef& app : draft_->list->apps()) exclude.insert(app.id);
  auto* chooser = new AppChooser(
      model_, std::move(exclude),
      [this](const appcore::InstalledApp& app) {
        // One pick per opening.
        if (chooser_) chooser_->close();
        // `app` is the copy made in AppChooser::pick(), so it is still valid after the close. By
        // now the hide event has cleared `chooser_`.
        draft_->add(app);
      },
      this);
  // As a popup the chooser is a window of its own although the sheet is its parent, so the sheet
  // does not clip it, and a click outside closes it.
  chooser->setWindowFlags(Qt::Popup);
  chooser->installEventFilter(this);
  chooser_ = chooser;
  // Under the choose button, centred on it, kept on its screen.
  QWidget* button = zone_->chooseButton();
  // Half the button's width less half the chooser's makes the centres meet. With a button 100 wide
  // and a chooser 280 wide, x is 50 - 140 = -90, so the chooser starts 90 to the left of the
  // button, directly under its bottom edge.
  QPoint at = button->mapToGlobal(QPoint(button->width() / 2 - chooser->width() / 2, button->height()));
  if (const QScreen* screen = button->screen()) {
    const QRect room = screen->availableGeometry();
    // On a screen with left 0 and right 1919, a chooser 280 wide may start at 1639 at most. The
    // inner maximum keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; a chooser wider than the screen then lines up with its left edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - chooser->width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - chooser->height())));
  }
  chooser->move(at);
  chooser->show();
  chooser->filterField()->setFocus(Qt::PopupFocusReason);
}

void ListEditorSheet::followNative() {
  const bool on = native();
  // The existence of the drop target is the record of the current state, so repeated calls without
  // a change do nothing and at most one target exists.
  if (on == (dropTarget_ != nullptr)) return;
  if (!on) {
    delete dropTarget_.data();
    appsArea_->setAcceptDrops(false);
    // Without this a drag under way at the switch would leave the zone lit, as the target that
    // would have cleared the state is gone.
    drop_.target.set(std::nullopt);
    drop_.name.set(std::nullopt);
    if (chooser_) chooser_->close();
    return;
  }
  ListEditorDraft* d = draft_.get();
  dropTarget_ = new AppDropTarget(
      appsArea_, *model_.env().catalog, drop_, draft_->list->id, [d](const appcore::InstalledApp& app) { d->add(app); },
      model_.executor());
}

void ListEditorSheet::setFrame(std::optional<QSize> frame) {
  frame_ = frame;
  // Tells the surrounding layout to ask for the size again. A set frame overrides the scaffold's
  // own size in both sizeHint() and heightForWidth().
  updateGeometry();
}

QSize ListEditorSheet::sizeHint() const { return frame_ ? *frame_ : scaffold_->sizeHint(); }

int ListEditorSheet::heightForWidth(int width) const {
  return frame_ ? frame_->height() : scaffold_->heightForWidth(width);
}

bool ListEditorSheet::event(QEvent* e) {
  const QEvent::Type type = e->type();
  // The keyboard starts in the name field, or in the website field when the sheet opened to add
  // a website: once the presenter has put the focus into the sheet, unless a field has it by then.
  if (type == QEvent::Show && !focusPlaced_) {
    // Set at the first show, so hiding and showing the sheet again does not move the keyboard away
    // from where the user left it.
    focusPlaced_ = true;
    model_.executor().post(alive_, [this] {
      QWidget* field = (focusesWebsites_ ? website_ : name_)->formWidget();
      // The window's own focus widget: the window may not be active yet.
      QWidget* focused = window()->focusWidget();
      const bool inSheet = focused && (focused == this || isAncestorOf(focused));
      // Focus outside the sheet is not pulled in, and a line edit that already has it keeps it. If
      // a button in the sheet has the focus, it moves to the chosen field.
      if (!field || !inSheet || qobject_cast<QLineEdit*>(focused)) return;
      field->setFocus(Qt::OtherFocusReason);
    });
  }
  // What the environment says can depend on where the sheet sits, so being shown or given a new
  // parent is checked as well as a change of the environment itself.
  if (type == QEvent::Show || type == QEvent::ParentChange || type == design::EnvironmentChangeEvent::eventType())
    followNative();
  return QWidget::event(e);
}

bool ListEditorSheet::eventFilter(QObject* watched, QEvent* e) {
  // Return in the website field adds what it holds (its submit action) instead of pressing the
  // sheet's default button: the field keeps the key from the sheet's shortcut.
  if (watched == website_ && e->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // With the override accepted, Qt delivers Return to the field as an ordinary key press, and
      // the field runs the commitWebsites() action given at its creation.
      e->accept();
      return true;
    }
  }
  // The chooser ends with its popup, however it was closed.
  if (chooser_ && watched == chooser_.data() && e->type() == QEvent::Hide) {
    // The hide event can arrive while the chooser's own close() or pick() is still on the stack,
    // so the deletion has to wait. Clearing the pointer at once lets choose() open a new one.
    chooser_->deleteLater();
    chooser_ = nullptr;
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace vossa::features
