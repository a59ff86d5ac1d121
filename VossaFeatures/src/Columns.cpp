#include <VossaFeatures/Columns.h>

#include <VossaFeatures/MainWindowMetrics.h>

#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/Environment.h>

#include <QEvent>
#include <QLayout>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

// Where each piece goes inside the width offered (a hidden or missing piece gets an empty
// frame), and the height the pieces need there.
struct Arrangement {
  std::vector<QRect> frames;
  int height = 0;
};

// How a container places its pieces: the arrangement across a width, the widths it asks for, and
// whether it takes every width it is offered.
class Shape {
 public:
  virtual ~Shape() = default;
  virtual Arrangement arrange(const std::vector<QLayoutItem*>& shown, int width) const = 0;
  virtual int width(const std::vector<QLayoutItem*>& shown, bool minimum) const = 0;
  virtual bool expands(const std::vector<QLayoutItem*>& shown) const = 0;
};

// The size a piece takes in a width offered: all of it when the piece expands horizontally, else
// the width it asks for (at most the offer); and the height that width asks for.
QSize pieceSize(const QLayoutItem& item, int offered) {
  offered = std::max(0, offered);
  const int width = (item.expandingDirections() & Qt::Horizontal)
                        ? offered
                        : std::clamp(item.sizeHint().width(), 0, offered);
  return {width, design::heightAtWidth(item, width)};
}

bool expandsHorizontally(const std::vector<QLayoutItem*>& shown) {
  return std::any_of(shown.begin(), shown.end(),
                     [](const QLayoutItem* item) { return item->expandingDirections() & Qt::Horizontal; });
}

// A layout of a fixed number of slots, each holding one piece or nothing, placed by a shape. The
// pieces are the owner's children; a piece replaced through setPiece() is deleted.
class PiecesLayout final : public QLayout {
 public:
  PiecesLayout(QWidget* owner, std::size_t slots, std::unique_ptr<Shape> shape)
      : QLayout(owner), items_(slots, nullptr), shape_(std::move(shape)) {
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetNoConstraint);
  }
  ~PiecesLayout() override {
    for (QLayoutItem* item : items_) delete item;
  }

  QWidget* piece(std::size_t slot) const { return items_[slot] ? items_[slot]->widget() : nullptr; }

  void setPiece(std::size_t slot, QWidget* piece) {
    QWidget* old = this->piece(slot);
    if (old == piece) return;
    delete items_[slot];
    items_[slot] = nullptr;
    delete old;
    if (piece) {
      addChildWidget(piece);
      items_[slot] = new QWidgetItem(piece);
    }
    invalidate();
  }

  // The layout's own items; pieces come only through setPiece().
  void addItem(QLayoutItem* item) override { delete item; }
  int count() const override {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const QLayoutItem* i) { return i; }));
  }
  QLayoutItem* itemAt(int index) const override {
    const std::size_t slot = slotOf(index);
    return slot < items_.size() ? items_[slot] : nullptr;
  }
  // Qt takes the item out when its widget is deleted elsewhere: the slot is then empty.
  QLayoutItem* takeAt(int index) override {
    const std::size_t slot = slotOf(index);
    if (slot >= items_.size()) return nullptr;
    QLayoutItem* item = std::exchange(items_[slot], nullptr);
    invalidate();
    return item;
  }

  Qt::Orientations expandingDirections() const override {
    return shape_->expands(shown()) ? Qt::Horizontal : Qt::Orientations();
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    if (width != cachedWidth_) {
      cachedWidth_ = width;
      cachedHeight_ = shape_->arrange(slotsShown(), width).height;
    }
    return cachedHeight_;
  }
  QSize sizeHint() const override {
    const int width = shape_->width(shown(), false);
    return {width, heightForWidth(width)};
  }
  QSize minimumSize() const override { return {shape_->width(shown(), true), 0}; }

  void invalidate() override {
    cachedWidth_ = -1;
    QLayout::invalidate();
  }

  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    const Arrangement arrangement = shape_->arrange(slotsShown(), rect.width());
    for (std::size_t slot = 0; slot < items_.size(); ++slot) {
      if (items_[slot] && !items_[slot]->isEmpty())
        items_[slot]->setGeometry(arrangement.frames[slot].translated(rect.topLeft()));
    }
  }

 private:
  std::size_t slotOf(int index) const {
    for (std::size_t slot = 0; slot < items_.size(); ++slot) {
      if (items_[slot] && index-- == 0) return slot;
    }
    return items_.size();
  }
  // Every slot, with null for one that is empty or holds a hidden piece.
  std::vector<QLayoutItem*> slotsShown() const {
    std::vector<QLayoutItem*> out;
    for (QLayoutItem* item : items_) out.push_back(item && !item->isEmpty() ? item : nullptr);
    return out;
  }
  std::vector<QLayoutItem*> shown() const {
    std::vector<QLayoutItem*> out;
    for (QLayoutItem* item : slotsShown())
      if (item) out.push_back(item);
    return out;
  }

  std::vector<QLayoutItem*> items_;
  std::unique_ptr<Shape> shape_;
  mutable int cachedWidth_ = -1;
  mutable int cachedHeight_ = 0;
};

PiecesLayout& piecesLayout(const QWidget& owner) { return *static_cast<PiecesLayout*>(owner.layout()); }

// Two pieces in a stack or in one row of equal shares.
class ColumnsShape final : public Shape {
 public:
  explicit ColumnsShape(const Columns& owner) : owner_(owner) {}

  Arrangement arrange(const std::vector<QLayoutItem*>& slots, int width) const override {
    Arrangement out{std::vector<QRect>(slots.size()), 0};
    const int spacing = gap();
    const auto shown = static_cast<int>(std::count_if(slots.begin(), slots.end(), [](auto* i) { return i; }));
    if (shown == 0) return out;
    if (!Columns::isRow(owner_.count())) {
      int y = 0;
      bool first = true;
      for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (!slots[slot]) continue;
        if (!std::exchange(first, false)) y += spacing;
        out.frames[slot] = QRect(QPoint(0, y), pieceSize(*slots[slot], width));
        y += out.frames[slot].height();
      }
      out.height = y;
      return out;
    }
    // Equal shares of the width left after the gaps; the last share takes the odd point.
    const int free = std::max(0, width - spacing * (shown - 1));
    int x = 0, index = 0;
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
      if (!slots[slot]) continue;
      const int share = index == shown - 1 ? std::max(0, free - (free / shown) * index) : free / shown;
      out.frames[slot] = QRect(QPoint(x, 0), pieceSize(*slots[slot], share));
      out.height = std::max(out.height, out.frames[slot].height());
      x += share + spacing;
      ++index;
    }
    return out;
  }

  int width(const std::vector<QLayoutItem*>& shown, bool minimum) const override {
    int widest = 0;
    for (const QLayoutItem* item : shown)
      widest = std::max(widest, minimum ? item->minimumSize().width() : item->sizeHint().width());
    if (!Columns::isRow(owner_.count()) || shown.empty()) return widest;
    const int n = static_cast<int>(shown.size());
    return widest * n + gap() * (n - 1);
  }

  bool expands(const std::vector<QLayoutItem*>& shown) const override {
    return Columns::isRow(owner_.count()) || expandsHorizontally(shown);
  }

 private:
  int gap() const {
    const double spacing = owner_.spacing();
    return std::isfinite(spacing) ? std::max(0, static_cast<int>(std::lround(spacing))) : 0;
  }

  const Columns& owner_;
};

// One page in the reading column, its margins after the window's width where the owner is.
class ReadingShape final : public Shape {
 public:
  explicit ReadingShape(const QWidget& owner) : owner_(owner) {}

  Arrangement arrange(const std::vector<QLayoutItem*>& slots, int width) const override {
    Arrangement out{std::vector<QRect>(slots.size()), 0};
    if (!slots[0]) return out;
    const double margin = this->margin();
    const ReadingColumn::Frame frame = ReadingColumn::frame(width, windowWidth());
    const QSize size = pieceSize(*slots[0], static_cast<int>(std::lround(frame.contentWidth)));
    const int top = static_cast<int>(ReadingColumn::topInset);
    out.frames[0] = QRect(QPoint(static_cast<int>(std::lround(frame.contentX)), top), size);
    out.height = top + size.height() + static_cast<int>(margin);
    return out;
  }

  int width(const std::vector<QLayoutItem*>& shown, bool minimum) const override {
    if (shown.empty()) return 0;
    const int margins = 2 * static_cast<int>(margin());
    const int content = minimum ? shown[0]->minimumSize().width() : shown[0]->sizeHint().width();
    return minimum ? content + margins : std::min(content + margins, static_cast<int>(ReadingColumn::maxWidth));
  }

  // The column centres itself in whatever width it is offered.
  bool expands(const std::vector<QLayoutItem*>&) const override { return true; }

 private:
  double windowWidth() const { return design::environmentEntry(&owner_, mainWindowMetrics).size.width; }
  double margin() const { return ReadingColumn::sideMargin(windowWidth()); }

  const QWidget& owner_;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- Columns -----------------------------------------------------------------------------------

Columns::Columns(Value value, QWidget* parent) : QWidget(parent), count_(value.count), spacing_(value.spacing) {
  new VOSSA_FILE::PiecesLayout(this, 2, std::make_unique<VOSSA_FILE::ColumnsShape>(*this));
  set(value);
}

void Columns::set(Value value) {
  auto& layout = VOSSA_FILE::piecesLayout(*this);
  const bool arrangementChanged = value.count != count_ || value.spacing != spacing_;
  count_ = value.count;
  spacing_ = value.spacing;
  layout.setPiece(0, value.leading);
  layout.setPiece(1, value.trailing);
  if (arrangementChanged) {
    layout.invalidate();
    updateGeometry();
  }
}

// ---- ReadingColumn -----------------------------------------------------------------------------

double ReadingColumn::sideMargin(double windowWidth) { return windowWidth >= wideWindow ? 32 : 24; }

ReadingColumn::Frame ReadingColumn::frame(double availableWidth, double windowWidth) {
  const double margin = sideMargin(windowWidth);
  const double columnWidth = std::clamp(availableWidth, 0.0, maxWidth);
  const double columnX = std::max(0.0, (availableWidth - columnWidth) / 2);
  return {columnX, columnWidth, columnX + margin, std::max(0.0, columnWidth - 2 * margin)};
}

ReadingColumn::ReadingColumn(Value value, QWidget* parent)
    : QWidget(parent), margin_(sideMargin(design::environmentEntry(this, mainWindowMetrics).size.width)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  new VOSSA_FILE::PiecesLayout(this, 1, std::make_unique<VOSSA_FILE::ReadingShape>(*this));
  set(value);
}

void ReadingColumn::set(Value value) { VOSSA_FILE::piecesLayout(*this).setPiece(0, value.content); }

bool ReadingColumn::event(QEvent* event) {
  const bool environment = event->type() == design::EnvironmentChangeEvent::eventType();
  if (environment || event->type() == QEvent::ParentChange) {
    // Only the margin depends on the window: a change that keeps it (the height, a width on the
    // same side of the wide window) moves nothing.
    const double margin = sideMargin(design::environmentEntry(this, mainWindowMetrics).size.width);
    if (margin != margin_) {
      margin_ = margin;
      layout()->invalidate();
      updateGeometry();
    }
  }
  return QWidget::event(event);
}

}  // namespace vossa::features
