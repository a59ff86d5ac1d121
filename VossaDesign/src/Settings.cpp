/*
 * Lays out settings as titled sections of rows on a card, with an optional accessory or a plain
 * value text at a row's end. A section pairs each item with a separator by index and recomputes
 * which separators show when an item is shown, hidden or destroyed. A row takes its lock from the
 * environment, not from its value, and dims its label and accessory accordingly. The set() methods
 * replace the stored value and update labels built once in the constructor.
 */
#include <VossaDesign/Settings.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/Surfaces.h>

#include "RoleLabel.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vossa::design {

using role_label_detail::RoleLabel;

// ---- Section

SettingsSection::SettingsSection(Value value, const std::vector<QWidget*>& content, QWidget* parent)
    : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);

  title_ = new RoleLabel(MacTypeRole::callout, FontWeight::semibold, Palette::textSecondary, this);
  title_->setWordWrap(true);
  title_->setContentsMargins(titleInset, 0, titleInset, 0);
  AccessibleElement heading;
  // Marks the title as a header, so assistive technology can tell it from the rows.
  heading.traits.isHeader = true;
  setAccessibleElement(title_, heading);
  column->addWidget(title_);

  card_ = new QWidget(this);
  auto* stack = new QVBoxLayout(card_);
  stack->setContentsMargins(sideInset, 0, sideInset, 0);
  stack->setSpacing(0);
  for (QWidget* item : content) {
    // Skipped before either list grows, so items_ and separators_ keep matching indexes.
    if (!item) continue;
    items_.emplace_back(item);
    stack->addWidget(item);
    // The filter is how the section learns that an item was shown or hidden by its owner.
    item->installEventFilter(this);
    // The entry is set to null, not erased: erasing it would shift later items against their
    // separators.
    connect(item, &QObject::destroyed, this, [this](QObject* gone) {
      // Still a widget of the card here: it counts as absent from now on.
      for (QPointer<QWidget>& kept : items_)
        if (kept == gone) kept = nullptr;
      updateSeparators();
    });
    // Each item gets one, the last included; updateSeparators() keeps the last one hidden.
    auto* separator = new Hairline(card_);
    separators_.push_back(separator);
    stack->addWidget(separator);
  }
  column->addWidget(card_);
  vossaCard(card_, Palette::surface1, cardRadius, LitEdge::resting);

  set(std::move(value));
  // An item hidden before it was added sent nothing through the filter, so the first pass is made
  // here.
  updateSeparators();
}

SettingsSection::~SettingsSection() {
  // The items go with the card after this section's own part is gone: they must not call back.
  for (const QPointer<QWidget>& item : items_) {
    if (!item) continue;
    item->removeEventFilter(this);
    // Qt would end the connection by itself only in ~QObject, which runs after ~QWidget has
    // deleted the children.
    disconnect(item, nullptr, this, nullptr);
  }
}

void SettingsSection::set(Value value) {
  value_ = std::move(value);
  title_->setPlainText(value_.title.value_or(QString()));
  // An absent title hides the label, which then takes no space; a title that is present but empty
  // stays shown.
  title_->setVisible(value_.title.has_value());
}

QLabel* SettingsSection::titleLabel() const { return title_; }

std::vector<QWidget*> SettingsSection::items() const {
  std::vector<QWidget*> alive;
  for (const QPointer<QWidget>& item : items_)
    if (item) alive.push_back(item);
  return alive;
}

void SettingsSection::updateSeparators() {
  // A separator follows a shown item when a shown item comes after it.
  bool later = false;
  // Walks backwards so that `later` is known at each item. For shown, hidden, shown: the last gets
  // no separator, the hidden one none, the first gets one. The decrement inside the test keeps the
  // unsigned index from wrapping, also for an empty list.
  for (std::size_t i = items_.size(); i-- > 0;) {
    // Asks about visibility within the card, so the result is right before the window is shown. A
    // destroyed item counts as hidden.
    const bool shown = items_[i] && items_[i]->isVisibleTo(card_);
    separators_[i]->setVisible(shown && later);
    later = later || shown;
  }
}

int SettingsSection::visibleSeparators() const {
  int count = 0;
  for (const QWidget* separator : separators_) count += separator->isVisibleTo(card_) ? 1 : 0;
  return count;
}

bool SettingsSection::eventFilter(QObject* watched, QEvent* e) {
  // The ToParent events arrive even while the card is off screen, when plain show and hide events
  // would not. The event is passed on, not consumed.
  if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) updateSeparators();
  return QWidget::eventFilter(watched, e);
}

bool SettingsSection::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) role_label_detail::refreshAfterParentChange(this);
  return QWidget::event(e);
}

// ---- Row

SettingsRow::SettingsRow(Value value, QWidget* accessory, QWidget* parent)
    : QWidget(parent), value_(std::move(value)) {
  build(accessory);
}

SettingsRow::SettingsRow(const QString& label, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent), value_{label, subtitle, false} {
  build(nullptr);
}

// Shared by both constructors, which fill value_ first because set() is called with it near the
// end.
void SettingsRow::build(QWidget* accessory) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMinimumHeight(minimumHeight);

  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, verticalInset, 0, verticalInset);
  line->setSpacing(spacing);

  auto* texts = new QWidget(this);
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  label_ = new RoleLabel(MacTypeRole::body, std::nullopt, Palette::textPrimary, texts);
  label_->setWordWrap(true);
  subtitle_ = new RoleLabel(MacTypeRole::subheadline, std::nullopt, Palette::textSecondary, texts);
  subtitle_->setWordWrap(true);
  column->addWidget(label_);
  column->addWidget(subtitle_);
  QSizePolicy grows(QSizePolicy::Expanding, QSizePolicy::Preferred);
  grows.setHeightForWidth(true);
  texts->setSizePolicy(grows);
  line->addWidget(texts, 1, Qt::AlignVCenter);

  if (accessory) {
    // The accessory sits in a holder so that the lock can disable and fade it without touching its
    // own enabled flag or graphics effect.
    holder_ = new QWidget(this);
    auto* hold = new QHBoxLayout(holder_);
    hold->setContentsMargins(0, 0, 0, 0);
    hold->addWidget(accessory);
    accessory_ = accessory;
    fade_ = new QGraphicsOpacityEffect(holder_);
    fade_->setOpacity(lockedOpacity);
    // The opacity is set in advance and the effect switched off, so locking only has to switch it
    // on; while off, the accessory is drawn as usual.
    fade_->setEnabled(false);
    holder_->setGraphicsEffect(fade_);
    line->addWidget(holder_, 0, Qt::AlignVCenter);
  }

  setAccessibleElement(this, AccessibleElement::combining());
  set(value_);
  applyLock();
}

// Leaves the label's colour alone, since that depends on the lock and belongs to applyLock().
void SettingsRow::set(Value value) {
  value_ = std::move(value);
  label_->setPlainText(value_.label);
  subtitle_->setPlainText(value_.subtitle.value_or(QString()));
  subtitle_->setVisible(value_.subtitle.has_value());
  subtitle_->setColor(value_.subtitleIsNotice ? Palette::noticeText : Palette::textSecondary);
}

QLabel* SettingsRow::labelText() const { return label_; }
QLabel* SettingsRow::subtitleText() const { return subtitle_; }

// Gives 1.0 for an unlocked row and for one without an accessory.
double SettingsRow::accessoryOpacity() const { return fade_ && fade_->isEnabled() ? fade_->opacity() : 1.0; }

void SettingsRow::applyLock() {
  locked_ = environmentEntry(this, vossaSettingsLocked);
  label_->setColor(locked_ ? Palette::textSecondary : Palette::textPrimary);
  if (holder_) {
    // Disabling the holder disables the accessory inside it. After unlocking, an accessory that
    // was disabled by its own flag stays disabled.
    holder_->setEnabled(!locked_);
    // Needs no null check of its own, because build() creates the effect together with the holder.
    fade_->setEnabled(locked_);
  }
}

bool SettingsRow::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) {
    // A new parent can bring another environment and with it another lock; the lock is also read
    // again on an environment change and on show.
    applyLock();
    role_label_detail::refreshAfterParentChange(this);
  } else if (e->type() == EnvironmentChangeEvent::eventType() || e->type() == QEvent::Show) {
    applyLock();
  }
  return QWidget::event(e);
}

// ---- Value

SettingsValue::SettingsValue(Value value, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  text_ = new RoleLabel(MacTypeRole::callout, std::nullopt, Palette::textSecondary, this);
  text_->setWordWrap(false);
  // Fixed in both directions, so the value keeps its natural width on a single line and the row's
  // texts take the rest.
  text_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  box->addWidget(text_);
  set(std::move(value));
}

void SettingsValue::set(Value value) {
  value_ = std::move(value);
  text_->setPlainText(value_.text);
}

QLabel* SettingsValue::textLabel() const { return text_; }

bool SettingsValue::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) role_label_detail::refreshAfterParentChange(this);
  return QWidget::event(e);
}

}  // namespace vossa::design
