// The choosers of NativeControls.h: the segmented picker, the pop-up and the menu button, each
// with its native form and its picture.

#include <VossaFeatures/NativeControls.h>

#include "ControlPicture.h"

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Tokens.h>
#include <VossaDesign/Typography.h>

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace vossa::features {

using design::EnvironmentValues;
using design::FontWeight;
namespace Palette = design::Palette;

// What the forms below may do to the controls that hold them.
class NativeChooserAccess {
 public:
  static void choose(SegmentedPicker& picker, int index) { picker.choose(index); }
  static void choose(PopUpPicker& picker, int index) { picker.choose(index); }
  static void run(VossaMenuButton& button, std::size_t index) { button.run(index); }
};

namespace {
namespace VOSSA_FILE {

QFont calloutFont(const EnvironmentValues& e, FontWeight weight) {
  return controlFont(design::MacTypeRole::callout, e, weight);
}

// The least height of a native segment for a control size.
int controlHeight(ControlSize size) {
  namespace Space = design::Tokens::Space;
  switch (size) {
    case ControlSize::mini: return static_cast<int>(Space::macControlMini);
    case ControlSize::small: return static_cast<int>(Space::macControlSmall);
    case ControlSize::regular: break;
    case ControlSize::large: return static_cast<int>(Space::macControlLarge);
  }
  return static_cast<int>(Space::macControlRegular);
}

// ---- Segmented picker

// A segment: checked only by the picker's sync; a click or Space asks the picker to choose it.
class SegmentButton final : public QToolButton {
 public:
  SegmentButton(SegmentedPicker* picker, int index, const bool& syncing, QWidget* parent)
      : QToolButton(parent), picker_(picker), index_(index), syncing_(syncing) {
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    QSize size = QToolButton::sizeHint();
    size.setHeight(std::max(size.height(), controlHeight(picker_->controlSize())));
    return size;
  }

 protected:
  // The binding decides what is checked: the click only hands the choice to the picker, which
  // checks what the binding reads afterwards.
  // (The exclusive group unchecks the button checked before through this too, while syncing.)
  void nextCheckState() override {
    if (syncing_)
      QToolButton::nextCheckState();
    else if (!isChecked())
      NativeChooserAccess::choose(*picker_, index_);
  }

 private:
  SegmentedPicker* picker_;
  int index_;
  const bool& syncing_;
};

class NativeSegments final : public QWidget {
 public:
  NativeSegments(SegmentedPicker* picker, QWidget* parent)
      : QWidget(parent), picker_(picker), row_(new QHBoxLayout(this)), group_(new QButtonGroup(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  void sync() {
    const ChooserState& state = picker_->state();
    syncing_ = true;
    design::setAccessibleElement(this, design::AccessibleElement::container(state.label));
    while (buttons_.size() < state.titles.size()) {
      auto* button = new SegmentButton(picker_, static_cast<int>(buttons_.size()), syncing_, this);
      group_->addButton(button);
      row_->addWidget(button);
      buttons_.push_back(button);
    }
    while (buttons_.size() > state.titles.size()) {
      // The button may be the one being clicked: it goes once that is over.
      QToolButton* button = buttons_.back();
      buttons_.pop_back();
      group_->removeButton(button);
      row_->removeWidget(button);
      button->hide();
      button->deleteLater();
    }
    const std::optional<int> chosen = state.firstMatch();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      QToolButton* button = buttons_[i];
      const bool checked = chosen && static_cast<std::size_t>(*chosen) == i;
      design::PlainText::setButtonText(button, state.titles[i]);
      design::AccessibleElement element{design::AccessibleElement::Children::separate, state.titles[i], {}, {},
                                        QAccessible::RadioButton};
      element.traits.isSelected = checked;
      design::setAccessibleElement(button, element);
      button->updateGeometry();
    }
    if (chosen) {
      // Checking one button of the exclusive group unchecks the others.
      buttons_[static_cast<std::size_t>(*chosen)]->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
      // An exclusive group keeps one button checked; with no match none is.
      group_->setExclusive(false);
      checked->setChecked(false);
      group_->setExclusive(true);
    }
    tintChosen();
    syncing_ = false;
  }

 protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::PaletteChange) tintChosen();
    QWidget::changeEvent(e);
  }

 private:
  // The chosen segment is tinted with the selection colour over the row's button colour, so it
  // stands out in the dark appearance too (where the style's own sunken shade barely differs).
  void tintChosen() {
    const QColor base = palette().color(QPalette::Active, QPalette::Button);
    const QColor tint = Palette::selectionFill.resolve(design::environment(this));
    const float a = tint.alphaF();
    QColor mixed;
    mixed.setRgbF(tint.redF() * a + base.redF() * (1 - a), tint.greenF() * a + base.greenF() * (1 - a),
                  tint.blueF() * a + base.blueF() * (1 - a));
    QPalette chosen;  // only the button colour of its own; the rest follows the row
    chosen.setColor(QPalette::Active, QPalette::Button, mixed);
    chosen.setColor(QPalette::Inactive, QPalette::Button, mixed);
    for (QToolButton* button : buttons_) button->setPalette(button->isChecked() ? chosen : QPalette());
  }

  SegmentedPicker* picker_;
  QHBoxLayout* row_;
  QButtonGroup* group_;
  std::vector<QToolButton*> buttons_;
  bool syncing_ = false;
};

// ---- Pop-up

class NativePopUp final : public QComboBox {
 public:
  // As wide as its longest entry where the row has room; where it has not (a long language at a
  // large text size), it gives way down to a few letters and shows its choice shortened.
  static constexpr int fewestLetters = 6;

  NativePopUp(PopUpPicker* picker, QWidget* parent) : QComboBox(parent), picker_(picker) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The combo box is still inside its own signal: the choice is written once that is over, so
    // a caller may remove the control when it takes the value.
    connect(this, &QComboBox::activated, this, [picker](int index) {
      QMetaObject::invokeMethod(
          picker, [picker, index] { NativeChooserAccess::choose(*picker, index); }, Qt::QueuedConnection);
    });
  }

  void sync() {
    const ChooserState& state = picker_->state();
    const QSignalBlocker quiet(this);
    design::PlainText::setAccessibleName(this, state.label);
    const int count = static_cast<int>(state.titles.size());
    while (this->count() > count) removeItem(this->count() - 1);
    for (int i = 0; i < count; ++i) {
      const QString& title = state.titles[static_cast<std::size_t>(i)];
      if (i < this->count())
        setItemText(i, title);
      else
        addItem(title);
    }
    setCurrentIndex(state.firstMatch().value_or(-1));
  }

  void paletteToList() {
    view()->window()->setPalette(palette());
    view()->setPalette(palette());
  }

  QSize minimumSizeHint() const override {
    QSize least = QComboBox::minimumSizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize letters(fontMetrics().averageCharWidth() * fewestLetters, fontMetrics().height());
    least.setWidth(std::min(least.width(), style()->sizeFromContents(QStyle::CT_ComboBox, &option, letters, this).width()));
    return least;
  }

 protected:
  // The choice is shortened with an ellipsis when the box is narrower than its text.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }

  // The list of entries follows the combo box's palette. Qt gives its window the palette of a
  // plain menu and draws the entries in the menu palette wherever the list has no colour set of
  // its own, neither of which knows the appearance around the control.
  void changeEvent(QEvent* e) override {
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) paletteToList();
  }
  void showPopup() override {
    paletteToList();
    QComboBox::showPopup();
  }

 private:
  PopUpPicker* picker_;
};

// ---- Menu button

class NativeMenuButton final : public QToolButton {
 public:
  NativeMenuButton(VossaMenuButton* holder, QWidget* parent) : QToolButton(parent), holder_(holder), menu_(new QMenu(this)) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(menu_);
    design::vossaFont(this, design::MacTypeRole::callout, FontWeight::semibold);
  }

  QMenu* menu() const { return menu_; }

  void sync() {
    const VossaMenuButton::Value& value = holder_->value();
    design::PlainText::setButtonText(this, value.label);
    for (QAction* action : actions_) {
      // An action may be the one being triggered: it goes once that is over.
      menu_->removeAction(action);
      action->deleteLater();
    }
    actions_.clear();
    for (std::size_t i = 0; i < value.items.size(); ++i) {
      auto* action = new QAction(menu_);
      if (value.items[i].isDivider) {
        action->setSeparator(true);
      } else {
        design::PlainText::setActionText(action, value.items[i].title);
        action->setEnabled(value.items[i].isEnabled);
        VossaMenuButton* holder = holder_;
        // Run once the menu has closed and finished its own handling.
        connect(action, &QAction::triggered, holder, [holder, i] {
          QMetaObject::invokeMethod(holder, [holder, i] { NativeChooserAccess::run(*holder, i); },
                                    Qt::QueuedConnection);
        });
      }
      menu_->addAction(action);
      actions_.push_back(action);
    }
  }

  // The menu follows the button's palette (a menu is a window of its own and inherits none).
  void syncPalette() { menu_->setPalette(palette()); }

 protected:
  // A bordered button with the label alone: the arrow a button with a menu gets is not drawn.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::PaletteChange) syncPalette();
    QToolButton::changeEvent(e);
  }

 private:
  VossaMenuButton* holder_;
  QMenu* menu_;
  std::vector<QAction*> actions_;
};

}  // namespace VOSSA_FILE
}  // namespace

std::optional<int> ChooserState::firstMatch() const {
  for (std::size_t i = 0; i < matches.size() && i < titles.size(); ++i)
    if (matches[i]) return static_cast<int>(i);
  return std::nullopt;
}

// ---- Looks

SegmentedLook SegmentedLook::make(const ChooserState& state, const EnvironmentValues& e) {
  SegmentedLook look;
  double x = padding;
  double rowHeight = 0;
  for (std::size_t i = 0; i < state.titles.size(); ++i) {
    const bool selected = i < state.matches.size() && state.matches[i];
    const QFontMetricsF metrics(VOSSA_FILE::calloutFont(e, selected ? FontWeight::semibold : FontWeight::medium));
    const double width = metrics.horizontalAdvance(state.titles[i]) + 2 * segmentPadding;
    const double height = std::max(segmentMinHeight, metrics.height());
    look.segments.push_back({state.titles[i], selected, QRectF(x, 0, width, height)});
    x += width + spacing;
    rowHeight = std::max(rowHeight, height);
  }
  if (!look.segments.empty()) x -= spacing;
  for (Segment& segment : look.segments) segment.rect.moveTop(padding + (rowHeight - segment.rect.height()) / 2);
  look.size = QSizeF(x + padding, rowHeight + 2 * padding);
  return look;
}

void SegmentedLook::paint(QPainter& painter, QPointF origin, const EnvironmentValues& e) const {
  const design::CardShape capsule = design::CardShape::capsule();
  const QRectF whole(origin, size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(capsule.path(whole), Palette::hoverFill.resolve(e));
  painter.setPen(Palette::textPrimary.resolve(e));
  for (const Segment& segment : segments) {
    const QRectF rect = segment.rect.translated(origin);
    if (segment.selected) painter.fillPath(capsule.path(rect), Palette::selectionFill.resolve(e));
    painter.setFont(VOSSA_FILE::calloutFont(e, segment.selected ? FontWeight::semibold : FontWeight::medium));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, segment.title);
  }
  painter.fillPath(capsule.strokeInside(whole, 1), Palette::line.resolve(e));
  painter.restore();
}

PopUpLook PopUpLook::make(const ChooserState& state, const std::optional<std::string>& symbol,
                          const EnvironmentValues& e) {
  PopUpLook look;
  const QFont font = VOSSA_FILE::calloutFont(e, FontWeight::medium);
  const QFontMetricsF metrics(font);
  const double side = design::Symbols::side(font, design::Symbols::ImageScale::small);
  const std::optional<int> chosen = state.firstMatch();
  look.symbol = symbol;
  look.title = chosen ? state.titles[static_cast<std::size_t>(*chosen)] : state.label;
  const double height = std::max({minHeight, metrics.height(), side});
  const double middle = height / 2;
  double x = padding;
  if (symbol) {
    look.symbolRect = QRectF(x, middle - side / 2, side, side);
    x += side + spacing;
  }
  const double titleWidth = metrics.horizontalAdvance(look.title);
  look.titleRect = QRectF(x, middle - metrics.height() / 2, titleWidth, metrics.height());
  x += titleWidth + spacing;
  look.chevronRect = QRectF(x, middle - side / 2, side, side);
  x += side;
  look.size = QSizeF(x + padding, height);
  return look;
}

void PopUpLook::paint(QPainter& painter, QPointF origin, const EnvironmentValues& e) const {
  const design::CardShape capsule = design::CardShape::capsule();
  const QRectF whole(origin, size);
  const QColor foreground = Palette::textPrimary.resolve(e);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(capsule.path(whole), Palette::hoverFill.resolve(e));
  if (symbol && symbolRect) design::Symbols::paint(painter, symbolRect->translated(origin), *symbol, foreground);
  painter.setFont(VOSSA_FILE::calloutFont(e, FontWeight::medium));
  painter.setPen(foreground);
  painter.drawText(titleRect.translated(origin), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
  design::Symbols::paint(painter, chevronRect.translated(origin), chevron, foreground, FontWeight::semibold);
  painter.fillPath(capsule.strokeInside(whole, 1), Palette::line.resolve(e));
  painter.restore();
}

MenuButtonLook MenuButtonLook::make(const QString& label, bool isEnabled, const EnvironmentValues& e) {
  const QFontMetricsF metrics(VOSSA_FILE::calloutFont(e, FontWeight::semibold));
  const double width = metrics.horizontalAdvance(label);
  const double height = std::max(minHeight, metrics.height());
  return MenuButtonLook{label, isEnabled, QRectF(padding, (height - metrics.height()) / 2, width, metrics.height()),
                        QSizeF(width + 2 * padding, height)};
}

QColor MenuButtonLook::labelColor(const EnvironmentValues& e) const {
  return (isEnabled ? Palette::accentText : Palette::textSecondary).resolve(e);
}

void MenuButtonLook::paint(QPainter& painter, QPointF origin, const EnvironmentValues& e) const {
  const QRectF whole(origin, size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setFont(VOSSA_FILE::calloutFont(e, FontWeight::semibold));
  painter.setPen(labelColor(e));
  painter.drawText(labelRect.translated(origin), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
  painter.fillPath(design::CardShape::capsule().strokeInside(whole, 1), Palette::line.resolve(e));
  painter.restore();
}

// ---- Segmented picker

SegmentedLook SegmentedPicker::look() const { return SegmentedLook::make(state_, design::environment(this)); }

void SegmentedPicker::showState(ChooserState state, ControlSize controlSize) {
  state_ = std::move(state);
  controlSize_ = controlSize;
  syncForm(formWidget());
}

QWidget* SegmentedPicker::makeForm(Form form) {
  using namespace VOSSA_FILE;
  QWidget* made = formOf<NativeSegments>(this, form);
  syncForm(made);
  return made;
}

void SegmentedPicker::environmentChanged() { syncForm(formWidget()); }

void SegmentedPicker::syncForm(QWidget* form) {
  using namespace VOSSA_FILE;
  if (auto* segments = dynamic_cast<NativeSegments*>(form)) {
    segments->sync();
  } else if (auto* picture = dynamic_cast<ControlPicture*>(form)) {
    const std::optional<int> chosen = state_.firstMatch();
    describePicture(picture, state_.label,
                    chosen ? std::optional<QString>(state_.titles[static_cast<std::size_t>(*chosen)]) : std::nullopt);
    picture->refresh();
  }
}

// ---- Pop-up

PopUpLook PopUpPicker::look() const { return PopUpLook::make(state_, symbol_, design::environment(this)); }

void PopUpPicker::showState(ChooserState state, std::optional<std::string> symbol) {
  state_ = std::move(state);
  symbol_ = std::move(symbol);
  syncForm(formWidget());
}

QWidget* PopUpPicker::makeForm(Form form) {
  using namespace VOSSA_FILE;
  QWidget* made = formOf<NativePopUp>(this, form);
  syncForm(made);
  return made;
}

void PopUpPicker::environmentChanged() { syncForm(formWidget()); }

void PopUpPicker::syncForm(QWidget* form) {
  using namespace VOSSA_FILE;
  // A combo box on Linux reads its current text as its name and leaves the label to a relation:
  // the label names the group holding it.
  design::setAccessibleElement(this, design::AccessibleElement::container(state_.label));
  if (auto* popUp = dynamic_cast<NativePopUp*>(form)) {
    popUp->sync();
  } else if (auto* picture = dynamic_cast<ControlPicture*>(form)) {
    describePicture(picture, state_.label, look().title);
    picture->refresh();
  }
}

// ---- Menu button

VossaMenuButton::VossaMenuButton(Value value, QWidget* parent) : ValueControl(std::move(value), parent) { applyForm(); }

MenuButtonLook VossaMenuButton::look() const {
  return MenuButtonLook::make(value().label, isEnabled(), design::environment(this));
}

QWidget* VossaMenuButton::makeBareForm(Form form) { return formOf<VOSSA_FILE::NativeMenuButton>(this, form); }

void VossaMenuButton::syncForm(QWidget* form) {
  using namespace VOSSA_FILE;
  if (auto* button = dynamic_cast<NativeMenuButton*>(form)) {
    button->sync();
  } else if (auto* picture = dynamic_cast<ControlPicture*>(form)) {
    describePicture(picture, value().label, std::nullopt);
    picture->refresh();
  }
}

void VossaMenuButton::run(std::size_t index) {
  if (index >= value().items.size() || !value().items[index].isEnabled) return;
  const std::function<void()> action = value().items[index].action;  // a copy: the caller may redraw or remove us
  if (action) action();
}

}  // namespace vossa::features
