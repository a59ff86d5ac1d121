/*
 * Draws the Blocks page: a table of rows with a detail view beside it in a wide window, or an
 * empty state when the model has no Blocks. Clicks, keys, drops and switches do not change the
 * widgets' content directly; they go through BlocksModel or the router, and the signals that
 * follow lead back to BlocksView::redraw(). It keeps rows by Block id and hands each one its
 * Block, selection and the shared statuses. Deleting takes its own path, from the deletingBlock
 * signal through an alert to BlocksModel::answerDelete.
 */
#include <VossaFeatures/Blocks/BlocksView.h>

#include <VossaFeatures/Blocks/BlockDetailView.h>
#include <VossaFeatures/Blocks/BlockMenu.h>
#include <VossaFeatures/EditorControls/FlowLayout.h>
#include <VossaFeatures/KeyText.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MenuModel.h>
#include <VossaFeatures/NativeControls.h>

#include <DomainModel/BlockTemplate.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Typography.h>

#include <QAccessibleActionInterface>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <string>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Blocks = copy::Copy::Blocks;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace VOSSA_FILE
}  // namespace

// ---- A row -------------------------------------------------------------------------------------

BlockTableRow::BlockTableRow(const BlocksModel& blocks, appcore::AppModel& model, appcore::Router& router,
                             MainWindowState& state, domain::Block block, QWidget* parent)
    // The row's own value needs its members: it is made with a picture of the Block and shown below.
    : design::BlockRow(design::BlockRow::Value{std::string(), design::IdentityTone::lavender, {}, {}, std::nullopt, {},
                                               design::Binding<bool>::constant(block.isEnabled), false,
                                               design::RowState{false, false}, std::nullopt, std::nullopt, {}},
                       parent),
      blocks_(blocks), model_(model), router_(router), state_(state), block_(std::move(block)) {
  // The callbacks capture the id and the BlocksModel pointer instead of the row, so running one
  // reads nothing from the row itself.
  const UUID id = block_.id;
  const BlocksModel* rows = &blocks_;
  design::setAccessibleElement(this, design::AccessibleElement{});
  design::setAccessibleActions(
      this, {{QAccessibleActionInterface::pressAction(), [rows, id] { rows->select(id); }},
             {VOSSA_FILE::qs(VOSSA_FILE::Blocks::menuEdit()), [rows, id] { rows->edit(id); }}});
  followEnvironment();
  // The Block is passed by value, so showBlock() can move its parameter into block_ without moving
  // the member onto itself.
  showBlock(block_, false);
}

// The switch reads content_.isOn but writes to the model, not to content_. A flip therefore shows
// in content_ only once a redraw brings a new value, and a change the model refuses leaves it as
// it was.
design::BlockRow::Value BlockTableRow::rowValue() const {
  using VOSSA_FILE::qs;
  const BlockRowContent& c = content_;
  const UUID id = block_.id;
  const BlocksModel* rows = &blocks_;
  return design::BlockRow::Value{
      c.symbol,
      c.tone,
      qs(c.name),
      qs(c.schedule),
      c.status ? std::optional<QString>(qs(*c.status)) : std::nullopt,
      qs(c.mode),
      design::Binding<bool>([this] { return content_.isOn; }, [rows, id](const bool& on) { rows->setEnabled(id, on); }),
      c.switchUnavailable,
      c.state,
      qs(c.dropLine),
      design::NowAction{qs(VOSSA_FILE::Blocks::edit()), [rows, id] { rows->edit(id); }},
      qs(c.sentence)};
}

// For a caller with no statuses at hand. The page uses the other overload, so that they are not
// worked out again for every row.
void BlockTableRow::showBlock(domain::Block block, bool isSelected) { showBlock(std::move(block), isSelected, blocks_.statuses()); }

void BlockTableRow::showBlock(domain::Block block, bool isSelected, const BlocksModel::Statuses& statuses) {
  // Stored before the comparison below, because the context menu is built from block_: a change
  // that does not alter the row's look must still reach it.
  block_ = std::move(block);
  BlockRowContent content = blocks_.row(block_, isSelected, statuses);
  // shown_ forces the first pass through, when the base still holds the placeholder value given in
  // the constructor.
  if (shown_ && content == content_) return;  // nothing to draw again: a clock tick mostly
  shown_ = true;
  content_ = std::move(content);
  set(rowValue());
  design::AccessibleElement element;
  element.label = VOSSA_FILE::qs(content_.sentence);
  element.role = QAccessible::Button;
  element.traits.isSelected = content_.state.isSelected;
  design::setAccessibleElement(this, element);
}

// Selects on the press, not the release. In a double click the first press has thus already
// selected the row by the time the sheet opens.
void BlockTableRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    blocks_.select(block_.id);
    event->accept();
    return;
  }
  design::BlockRow::mousePressEvent(event);
}

void BlockTableRow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    blocks_.edit(block_.id);
    event->accept();
    return;
  }
  design::BlockRow::mouseDoubleClickEvent(event);
}

void BlockTableRow::contextMenuEvent(QContextMenuEvent* event) {
  if (!design::environment(this).vossaRendersNativeControls) return design::BlockRow::contextMenuEvent(event);
  // popup() returns at once, so the menu has to live on the heap. It deletes itself on closing
  // and, as a child of the row, goes with the row if that is deleted first.
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("blocks.menu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The BlockMenu is a temporary; this works because build() gives the actions their own copies.
  BlockMenu(model_, router_, state_, block_).build(*menu);
  menu->popup(event->globalPos());
  event->accept();
}

void BlockTableRow::dragEnterEvent(QDragEnterEvent* event) {
  // Read afresh at the start of a drag, so that a row whose environment no longer allows drops
  // refuses it here.
  followEnvironment();
  // Having text is enough to enter; whether that text names a list is found out only in drop().
  if (!acceptDrops() || !event->mimeData()->hasText()) return event->ignore();
  blocks_.dragOver(block_.id, true);
  event->acceptProposedAction();
}

void BlockTableRow::dragLeaveEvent(QDragLeaveEvent* event) {
  blocks_.dragOver(block_.id, false);
  event->accept();
}

void BlockTableRow::dropEvent(QDropEvent* event) {
  const UUID id = block_.id;
  const BlocksModel& blocks = blocks_;  // the drop may redraw the page: nothing of the row is read after it
  const bool accepted = acceptDrops() && blocks.drop(event->mimeData()->text().toStdString(), id);
  // Qt sends no leave event after a drop, so the highlight has to be cleared here, whether the
  // drop was accepted or not.
  blocks.dragOver(id, false);
  if (accepted)
    event->acceptProposedAction();
  else
    event->ignore();
}

bool BlockTableRow::event(QEvent* event) {
  // The environment is read again where it may have changed: a change sent down the tree, or the
  // row shown (its page may have been moved into a window since it was made).
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::Show)
    followEnvironment();
  // The base class still gets the event, whichever type it is.
  return design::BlockRow::event(event);
}

void BlockTableRow::followEnvironment() { setAcceptDrops(design::environment(this).vossaRendersNativeControls); }

// ---- The table ---------------------------------------------------------------------------------

BlocksTable::BlocksTable(const BlocksModel& blocks, std::function<bool()> wide, QWidget* parent)
    : design::RowsCard({}, parent), blocks_(blocks), wide_(std::move(wide)) {
  setObjectName(QStringLiteral("blocks.table"));
  design::setAccessibleElement(this, design::AccessibleElement::container(VOSSA_FILE::qs(VOSSA_FILE::Blocks::blocksTable())));
  // The arrow and Return keys reach keyPressEvent() only while the table has the focus, which it
  // can take by Tab or by click.
  setFocusPolicy(Qt::StrongFocus);
}

void BlocksTable::keyPressEvent(QKeyEvent* event) {
  // Qt sets the keypad modifier for the keypad's Enter, and on macOS for the arrow keys too.
  // Without masking it, those would look like modified keys and be passed over.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  bool handled = false;
  if (modifiers == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Up: handled = blocks_.moveSelection(-1, wide_()); break;
      case Qt::Key_Down: handled = blocks_.moveSelection(+1, wide_()); break;
      case Qt::Key_Return:
      // With nothing selected openSelection() returns false, and the key goes on to the base
      // class.
      case Qt::Key_Enter: handled = blocks_.openSelection(wide_()); break;
      default: break;
    }
  }
  if (handled)
    event->accept();
  else
    design::RowsCard::keyPressEvent(event);  // ignored: on to the parent
}

// ---- The empty state ---------------------------------------------------------------------------

BlocksEmptyView::BlocksEmptyView(appcore::Router& router, QWidget* parent) : QWidget(parent), router_(router) {
  using namespace VOSSA_FILE;
  using design::MacTypeRole;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  // This stretch and the one at the end share the spare height equally, which centres the content
  // vertically.
  column->addStretch(1);

  auto* orb = new design::Orb(64, design::OrbPose::rest, false, this);
  column->addWidget(orb, 0, Qt::AlignHCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  auto* title = new design::RoleText(MacTypeRole::titleSerif, std::nullopt, design::Palette::textPrimary,
                                     design::RoleText::Wrap::lines, this);
  title->setCentred(true);
  title->setText(qs(Blocks::emptyTitle()));
  design::AccessibleElement heading;
  heading.traits.isHeader = true;
  design::setAccessibleElement(title, heading);
  auto* detail = new design::RoleText(MacTypeRole::body, std::nullopt, design::Palette::textSecondary,
                                      design::RoleText::Wrap::lines, this);
  detail->setCentred(true);
  detail->setText(qs(Blocks::emptyDetail()));
  detail->setMaximumWidth(420);
  // The texts take the width offered (the detail at most 420 pt, between two equal spaces) and the
  // height their lines need at it.
  texts->addWidget(title);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  centred->addWidget(detail);
  centred->addStretch(1);
  texts->addLayout(centred);
  column->addLayout(texts);

  auto* templates = new QWidget(this);
  auto* flow = new FlowLayout(8, 8, templates);
  // Captures by reference, which holds because the helper is called only inside this constructor.
  // The click handler outlives it and so takes its own copy of the template.
  const auto add = [&](const std::string& label, const char* name, std::optional<domain::BlockTemplate> templ) {
    auto* button = new design::BorderedButton(design::BorderedButton::ControlSize::regular, MacTypeRole::body,
                                              design::FontWeight::regular, templates);
    button->setLabel(qs(label));
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QAbstractButton::clicked, this,
            [this, templ] { router_.sheet.set(appcore::Router::Sheet::newBlock(templ)); });
    flow->addWidget(button);
    buttons_.push_back(button);
  };
  add(Blocks::templateDeepWork(), "blocks.empty.deepWork", domain::BlockTemplate::deepWork);
  add(Blocks::templateWindDown(), "blocks.empty.windDown", domain::BlockTemplate::windDown);
  add(Blocks::templateWeekendOff(), "blocks.empty.weekendOff", domain::BlockTemplate::weekendOff);
  column->addWidget(templates, 0, Qt::AlignHCenter);

  // New Block…, with the text of the key the File menu answers to; the key itself is the menu's.
  const std::optional<MenuKey> key = MenuLayout::key(MenuCommand::Case::newBlock);
  auto* newBlock = new design::CapsuleButton(
      qs(Blocks::newBlock()),
      design::ButtonStyle::vossaCapsule(design::CapsuleSize::extraLarge,
                                        key ? std::optional<QString>(qs(KeyText::names(*key))) : std::nullopt),
      this);
  newBlock->setObjectName(QStringLiteral("blocks.empty.newBlock"));
  connect(newBlock, &QAbstractButton::clicked, this,
          [this] { router_.sheet.set(appcore::Router::Sheet::newBlock(std::nullopt)); });
  buttons_.push_back(newBlock);
  column->addWidget(newBlock, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

// ---- The page ----------------------------------------------------------------------------------

BlocksView::BlocksView(appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
                       AlertPresenter* alerts, QWidget* parent)
    : QWidget(parent), model_(model), router_(router), state_(state), blocks_(model, router, state),
      ownAlerts_(alerts ? nullptr : std::make_unique<MessageBoxAlertPresenter>()),
      alerts_(alerts ? *alerts : *ownAlerts_) {
  // By now alerts_ refers either to the presenter passed in, which must then outlive the page, or
  // to ownAlerts_, made only when none was given.
  setObjectName(QStringLiteral("blocks"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  empty_ = new BlocksEmptyView(router_, this);
  column->addWidget(empty_, 1);

  auto page = std::make_unique<QWidget>();
  pageRow_ = new QHBoxLayout(page.get());
  pageRow_->setSpacing(static_cast<int>(BlocksModel::spacing));
  // The table gets a function instead of a value, so each key press uses the window's width at
  // that moment.
  table_ = new BlocksTable(blocks_, [this] { return wide(); }, page.get());
  pageRow_->addWidget(table_, 1, Qt::AlignTop);
  // redraw() later inserts the detail at index 1, between the table and this stretch, so the table
  // has to stay the first item.
  pageRow_->addStretch(0);
  scroll_ = new ContentScroll(false, std::move(page), this);
  column->addWidget(scroll_, 1);

  // Generic in both the signal and its arguments, because the signals carry different types and
  // redraw() reads everything afresh anyway.
  const auto redrawOn = [this](auto& signal) {
    connections_.push_back(signal.connect([this](const auto&...) { redraw(); }));
  };
  // The model's Blocks, plan and clock change only in its actions and passes, each followed by
  // `changed`: one redraw after all of them.
  redrawOn(model_.changed);
  redrawOn(router_.selectedBlock.changed);
  redrawOn(state_.draggedList.changed);
  redrawOn(state_.blockDropTarget.changed);
  // Leads to a question and not to a redraw; nothing in the rows depends on this value.
  connections_.push_back(state_.deletingBlock.changed.connect([this](const auto&) { followDeleting(); }));
  redraw();
}

BlocksView::~BlocksView() = default;

// Measures the main window, not this widget, so the page's own size does not decide the layout.
bool BlocksView::wide() const { return BlocksModel::isWide(design::environmentEntry(this, mainWindowMetrics).size.width); }

bool BlocksView::native() const { return design::environment(this).vossaRendersNativeControls; }

std::vector<BlockTableRow*> BlocksView::rows() const {
  std::vector<BlockTableRow*> out;
  // The cast holds because redraw() is what fills the table, and it puts in BlockTableRow objects
  // only.
  for (QWidget* row : table_->rows()) out.push_back(static_cast<BlockTableRow*>(row));
  return out;
}

// isHidden() tells whether the detail itself was hidden. isVisible() would also be false while the
// page is simply not on screen yet.
BlockDetailView* BlocksView::detail() const { return detail_ && !detail_->isHidden() ? detail_.data() : nullptr; }

void BlocksView::redraw() {
  // Fetched once, so that the order of the rows and the status lines in them come from the same
  // moment.
  const BlocksModel::Statuses statuses = blocks_.statuses();
  const std::vector<domain::Block> blocks = blocks_.rows(statuses);
  const bool none = model_.blocks->empty();
  empty_->setVisible(none);
  scroll_->setVisible(!none);

  const double width = design::environmentEntry(this, mainWindowMetrics).size.width;
  const bool isWide = BlocksModel::isWide(width);
  const std::optional<UUID> selection = blocks_.effectiveSelection(isWide, blocks);

  // The rows, kept by Block id.
  std::map<UUID, BlockTableRow*> kept;
  std::vector<QWidget*> ordered;
  for (const domain::Block& block : blocks) {
    BlockTableRow* row = nullptr;
    // Rows still needed move from rowsByID_ to kept, so whatever remains belongs to Blocks that
    // are gone. With rows A, B, C and Blocks A, C, D, the rows of A and C are reused, D gets a new
    // one and B is left over for the loop below.
    if (const auto found = rowsByID_.find(block.id); found != rowsByID_.end()) {
      row = found->second;
      rowsByID_.erase(found);
    } else {
      row = new BlockTableRow(blocks_, model_, router_, state_, block, table_);
      ++rowsMade_;
    }
    row->showBlock(block, selection == block.id, statuses);
    kept.emplace(block.id, row);
    ordered.push_back(row);
  }
  // A row of a Block that is gone may be running the very call that removed it: it leaves now and
  // is deleted once that call has returned.
  for (auto& [id, row] : rowsByID_) {
    row->hide();
    row->deleteLater();
  }
  // Must come after the loop over the leftovers, since it replaces the map they are found in.
  rowsByID_ = std::move(kept);
  table_->setRows(ordered);

  // The table and the detail beside it.
  const int margin = static_cast<int>(BlocksModel::margin(width));
  pageRow_->setContentsMargins(margin, static_cast<int>(BlocksModel::topInset), margin, margin);
  if (isWide) {
    // setFixedWidth() sets the minimum and the maximum width, so the narrow branch has to undo
    // both for the table to stretch again.
    table_->setFixedWidth(static_cast<int>(BlocksModel::tableWidth));
  } else {
    table_->setMinimumWidth(0);
    table_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  // In a wide window the spare width goes to the detail, which is inserted with a factor of 1; in
  // a narrow one it goes to the table.
  pageRow_->setStretchFactor(table_, isWide ? 0 : 1);

  // A copy of the model's current Block. A narrow window shows no detail even when a row is
  // selected.
  const std::optional<domain::Block> shown = isWide && selection ? model_.block(*selection) : std::nullopt;
  if (shown) {
    // Made when first needed and then kept: later redraws hide, show or refill it, and setBlock()
    // is called only if the Block differs from the one it holds.
    if (!detail_) {
      detail_ = new BlockDetailView(model_, router_, *shown, state_, table_->parentWidget());
      detail_->setMaximumWidth(static_cast<int>(BlocksModel::detailMaxWidth));
      pageRow_->insertWidget(1, detail_, 1, Qt::AlignTop);
    } else if (detail_->block() != *shown) {
      detail_->setBlock(*shown);
    }
    detail_->show();
  } else if (detail_) {
    detail_->hide();
  }
}

void BlocksView::followDeleting() {
  // One question at a time: a change of deletingBlock while an alert is open raises no second one.
  if (asking_ || !native()) return;
  const std::optional<Alert> alert = blocks_.deleteAlert();
  if (!alert) return;
  // Set before presenting, so that a signal arriving during the call already finds the question
  // open.
  asking_ = true;
  alerts_.present(*alert, this, guarded(alive_, [this](AlertAnswer answer) {
                    // Reset before the answer is carried out. answerDelete() clears deletingBlock,
                    // which calls followDeleting() again; that call finds no alert to show and
                    // returns.
                    asking_ = false;
                    blocks_.answerDelete(answer);
                  }));
}

void BlocksView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimised window is
  // restored, and do not count as a new appearance.
  if (event->spontaneous()) return;
  redraw();  // the page may have been moved into the window since it was made: its width is read again
  // The start task: once per appearance, after the page is on screen.
  const int appearance = ++appearance_;
  model_.executor().post(alive_, [this, appearance] {
    if (appearance != appearance_ || !isVisible()) return;
    blocks_.appeared(native(), wide());
    // Gives the table the focus so that the arrow keys work without a click, unless it is hidden
    // behind the empty state or has the focus already.
    if (table_->isVisible() && !table_->hasFocus()) table_->setFocus(Qt::OtherFocusReason);
    // A deletion requested before this page existed sent it no signal, so the question is picked
    // up here.
    followDeleting();
  });
}

void BlocksView::hideEvent(QHideEvent* event) {
  // Uses the same test as showEvent(), so minimising the window does not cancel a waiting task.
  if (!event->spontaneous()) ++appearance_;  // a start task not yet run is cancelled
  QWidget::hideEvent(event);
}

bool BlocksView::event(QEvent* event) {
  // The environment decides whether the controls are native and can carry a new window width, so
  // the layout is worked out again.
  if (event->type() == design::EnvironmentChangeEvent::eventType()) redraw();
  return QWidget::event(event);
}

}  // namespace vossa::features
