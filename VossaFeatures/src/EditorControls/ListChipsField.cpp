/*
 * Shows the chosen lists as a flowing row of chips, followed by a control for adding more. The
 * value holds the chosen IDs, and the model supplies the lists they refer to. Adding and removing
 * both edit a copy of the IDs, write it back and run one refresh, which also runs when the model's
 * lists change. That refresh matches chips to IDs, rebuilds the add menu and refills the layout in
 * order. A chip takes its size, its painting and the place of its remove button from one look.
 */
#include <VossaFeatures/EditorControls/ListChipsField.h>

#include "EditorControls/PaintedButton.h"

#include <VossaFeatures/EditorControls/FlowLayout.h>
#include <VossaFeatures/NativeControls.h>

#include <DomainModel/AppList.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace Palette = design::Palette;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace VOSSA_FILE
}  // namespace

// ---- The chip

ListChipLook ListChipLook::make(const QString& name, bool removable, const design::EnvironmentValues& environment) {
  namespace Palette = VOSSA_FILE::Palette;
  const design::TypeMetrics metrics =
      design::metrics(design::MacTypeRole::callout, environment.vossaBiggerText, environment.vossaSystemTextScale);
  ListChipLook look;
  look.name = name;
  look.removable = removable;
  look.font = metrics.font(design::FontWeight::semibold);
  look.lineHeight = metrics.leading();
  look.textColor = Palette::textPrimary.resolve(environment);
  look.glyphColor = Palette::textSecondary.resolve(environment);
  look.fill = Palette::surface2.resolve(environment);
  look.border = Palette::line.resolve(environment);

  // Rounded up so that a fractional advance does not cut the last letter when the name is drawn in
  // this box.
  const double textWidth = std::ceil(QFontMetricsF(look.font).horizontalAdvance(name));
  // The chip grows with larger text but never goes below minHeight. Text and glyph are each
  // centred in the result: a line of 16 in a chip of 24 starts at 4.
  const double height = std::max(minHeight, std::ceil(look.lineHeight));
  look.textRect = QRectF(padding, (height - look.lineHeight) / 2, textWidth, look.lineHeight);
  double right = look.textRect.right();
  if (removable) {
    const double side = design::Symbols::side(glyphPointSize);
    look.glyphRect = QRectF(right + spacing, (height - side) / 2, side, side);
    // The clickable square is centred on the glyph but does not count towards the chip's size,
    // which ends one padding after the glyph.
    look.removeRect = QRectF(look.glyphRect.center() - QPointF(hitSide / 2, hitSide / 2), QSizeF(hitSide, hitSide));
    right = look.glyphRect.right();
  }
  look.size = QSizeF(right + padding, height);
  return look;
}

void ListChipLook::paint(QPainter& painter, QPointF origin) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(origin, size);
  const double inset = borderWidth / 2;
  const QRectF stroke = frame.adjusted(inset, inset, -inset, -inset);
  painter.setPen(QPen(border, borderWidth));
  painter.setBrush(fill);
  // Half the height as the corner radius makes both ends full half circles.
  painter.drawRoundedRect(stroke, stroke.height() / 2, stroke.height() / 2);
  painter.setFont(font);
  painter.setPen(textColor);
  // drawText takes the name as it stands: no markup, no mnemonic.
  painter.drawText(textRect.translated(origin), Qt::AlignLeft | Qt::AlignVCenter, name);
  painter.restore();
}

ListChip::ListChip(const QString& name, bool removable, std::function<void()> remove, QWidget* parent)
    : QWidget(parent), name_(name), removable_(removable) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The glyph is the button's own picture, centred in its hit area; the chip leaves its place free.
  remove_ = new PaintedButton(
      [] { return ListChipLook::hitSide; },
      [this](QPainter& painter) {
        // Where the chip's look puts the glyph, whatever whole point the button was placed at.
        const ListChipLook l = look();
        // The look is in the chip's coordinates and the painter in the button's, so the button's
        // position is subtracted. If the glyph starts at 50.4 and the button was placed at 44, it
        // is drawn at 6.4 and the rounding of the button does not shift it.
        const QRectF glyph = l.glyphRect.translated(-QPointF(remove_->pos()));
        design::Symbols::paint(painter, glyph, ListChipLook::glyph, l.glyphColor, design::FontWeight::bold);
      },
      this);
  connect(remove_, &QAbstractButton::clicked, this, [remove = std::move(remove)] {
    if (remove) remove();
  });
  set(name, removable);
}

void ListChip::set(const QString& name, bool removable) {
  name_ = name;
  removable_ = removable;
  design::AccessibleElement element;
  element.label = name;
  element.traits.isStaticText = true;
  design::setAccessibleElement(this, element);
  // The button's spoken name contains the list's name, so it has to change along with it.
  design::PlainText::setAccessibleName(remove_, VOSSA_FILE::qs(VOSSA_FILE::Copy::Blocks::removeList(name.toStdString())));
  remove_->setVisible(removable);
  updateGeometry();
  // look() reads name_ and removable_, so the button can be placed only after both are stored
  // above; a longer name moves it to the right.
  placeRemoveButton();
  update();
}

ListChipLook ListChip::look() const { return ListChipLook::make(name_, removable_, design::environment(this)); }

QSize ListChip::sizeHint() const {
  const QSizeF size = look().size;
  return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void ListChip::placeRemoveButton() {
  const QRectF hit = look().removeRect;
  // Widgets sit on whole points, so the position is rounded here; the button's painter makes up
  // for the difference.
  remove_->setGeometry(QRect(QPoint(static_cast<int>(std::lround(hit.x())), static_cast<int>(std::lround(hit.y()))),
                             QSize(static_cast<int>(hit.width()), static_cast<int>(hit.height()))));
}

void ListChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  look().paint(painter, QPointF(0, 0));
}

void ListChip::resizeEvent(QResizeEvent* event) {
  placeRemoveButton();
  QWidget::resizeEvent(event);
}

bool ListChip::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) {
    // Text size changes the chip's width and with it the glyph's place, so the button must be
    // moved as well as the chip measured again.
    updateGeometry();
    placeRemoveButton();
    update();
  }
  return QWidget::event(event);
}

// ---- The field

ListChipsField::ListChipsField(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  namespace Copy = VOSSA_FILE::Copy;
  using VOSSA_FILE::qs;
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The flow layout gets taller as it gets narrower, and the parent layout asks for that height
  // only if this is set.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  flow_ = new FlowLayout(spacing, lineSpacing, this);
  newListButton_ = new VossaCapsuleButton(
      VossaCapsuleButton::Value{qs(Copy::Blocks::newList()), [this] { runNewList(); }}, this);
  addMenu_ = new VossaMenuButton(VossaMenuButton::Value{qs(Copy::Blocks::addList()), {}}, this);
  listsChanged_ = value_.model->lists.changed().connect([this](const std::vector<domain::AppList>&) { refresh(); });
  refresh();
}

bool ListChipsField::event(QEvent* event) {
  // A field made before it is placed reads the environment it lands in (text sizes, colours):
  // its chips measure themselves again there.
  if (event->type() == QEvent::ParentChange && parentWidget()) design::notifyEnvironmentChanged(this);
  return QWidget::event(event);
}

void ListChipsField::set(Value value) {
  // Compared before the move below overwrites the old model pointer. The subscription is tied to
  // one model's lists, so a different model needs a new one.
  const bool otherModel = value.model != value_.model;
  value_ = std::move(value);
  if (otherModel)
    listsChanged_ = value_.model->lists.changed().connect([this](const std::vector<domain::AppList>&) { refresh(); });
  refresh();
}

void ListChipsField::remove(const UUID& id) {
  std::vector<UUID> ids = value_.listIDs.get();
  // Works on the stored IDs and not on the chips, so IDs whose list no longer exists stay in the
  // value. Each occurrence of this ID goes.
  std::erase(ids, id);
  value_.listIDs.set(ids);
  refresh();
}

void ListChipsField::add(const UUID& id) {
  std::vector<UUID> ids = value_.listIDs.get();
  // A new list goes to the end, and its chip appears last. The menu offers only lists not yet
  // chosen, so it does not lead to duplicates.
  ids.push_back(id);
  value_.listIDs.set(ids);
  refresh();
}

void ListChipsField::runNewList() {
  const std::function<void()> newList = value_.newList;  // a copy: the caller may redraw or remove us
  if (newList) newList();
}

void ListChipsField::refresh() {
  namespace Copy = VOSSA_FILE::Copy;
  using VOSSA_FILE::qs;
  const appcore::AppModel& model = *value_.model;
  const std::vector<UUID> ids = value_.listIDs.get();

  // One chip per chosen list that exists, keeping the chips already made for them.
  std::vector<ListChip*> old = std::move(chips_);
  std::vector<UUID> oldIDs = std::move(chipIDs_);
  // A moved-from vector has no promised content, so both are cleared before they are filled again
  // in step.
  chips_.clear();
  chipIDs_.clear();
  for (const UUID& id : ids) {
    const std::optional<domain::AppList> list = model.list(id);
    // An ID without a list gets no chip, but it remains in the stored value.
    if (!list) continue;
    const QString name = qs(list->name);
    ListChip* chip = nullptr;
    for (std::size_t k = 0; k < old.size(); ++k) {
      // A reused chip leaves a null in `old`, so an ID that occurs twice cannot claim the same
      // chip again and gets a second one. From chips A and C with IDs A and B: A is kept, B is
      // made new, and C is what remains to be removed.
      if (old[k] != nullptr && oldIDs[k] == id) {
        chip = std::exchange(old[k], nullptr);
        chip->set(name, !value_.locked);
        break;
      }
    }
    if (chip == nullptr) chip = new ListChip(name, !value_.locked, [this, id] { remove(id); }, this);
    chips_.push_back(chip);
    chipIDs_.push_back(id);
  }
  for (ListChip* gone : old) {
    if (gone == nullptr) continue;
    // Hidden at once, because deleteLater() takes effect only back in the event loop and the chip
    // would show until then.
    gone->hide();
    gone->deleteLater();  // it may be the chip whose button is being clicked
  }

  // The add control.
  const std::vector<domain::AppList>& lists = *model.lists;
  const bool atLimit = lists.size() >= static_cast<std::size_t>(domain::AppList::maximumCount);
  std::vector<MenuButtonItem> items;
  for (const domain::AppList& list : lists) {
    if (std::find(ids.begin(), ids.end(), list.id) != ids.end()) continue;
    items.push_back(MenuButtonItem::command(qs(list.name), [this, id = list.id] { add(id); }));
  }
  // Must be decided before the placeholder is added below, which makes `items` non-empty. When no
  // list is left to offer and new ones can be made, a direct button replaces the menu; without
  // newList the menu stays and holds only the placeholder.
  const bool capsule = items.empty() && value_.newList;
  if (items.empty()) items.push_back(MenuButtonItem::text(qs(Copy::Blocks::noListsLeft())));
  if (value_.newList) {
    items.push_back(MenuButtonItem::divider());
    // At the limit the command is still listed but cannot be chosen, matching the disabled capsule
    // button.
    items.push_back(MenuButtonItem::command(
        qs(Copy::Blocks::newList()), [this] { runNewList(); }, !atLimit));
  }
  addMenu_->set(VossaMenuButton::Value{qs(Copy::Blocks::addList()), std::move(items)});
  newListButton_->setEnabled(!atLimit);
  design::PlainText::setToolTip(newListButton_, atLimit ? qs(Copy::Window::listLimit()) : QString());
  newListButton_->setVisible(capsule);
  addMenu_->setVisible(!capsule);

  // The layout in order: the chips, then the add control.
  while (QLayoutItem* item = flow_->takeAt(0)) delete item;
  // The loop above deleted only the layout items; the widgets are still children of the field.
  // Adding them again puts reused and new chips in the order of the IDs, and drops the removed
  // ones from the flow.
  for (ListChip* chip : chips_) flow_->addWidget(chip);
  flow_->addWidget(newListButton_);
  flow_->addWidget(addMenu_);
  updateGeometry();
}

}  // namespace vossa::features
