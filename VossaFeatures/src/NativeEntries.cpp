// The entries of NativeControls.h: the checkbox, the text field, the capsule button and the time
// field, each with its native form and its picture.

#include <VossaFeatures/NativeControls.h>

#include "ControlPicture.h"

#include <VossaAppCore/CalendarSource.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Tokens.h>
#include <VossaDesign/Typography.h>

#include <QCheckBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTime>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>

namespace vossa::features {

using design::EnvironmentValues;
using design::FontWeight;
using design::MacTypeRole;
namespace Palette = design::Palette;

// What the forms below may do to the controls that hold them.
class NativeEntryAccess {
 public:
  static void flip(VossaCheckbox& box) { box.flip(); }
  static void write(VossaTextField& field, const QString& text) { field.write(text); }
  static void submit(VossaTextField& field) { field.submit(); }
  static void run(VossaCapsuleButton& button) { button.run(); }
  static void write(VossaTimeField& field, int hour, int minute) { field.write(hour, minute); }
};

namespace {
namespace VOSSA_FILE {

// Runs `step` for `holder` once the event being handled now is over, unless the holder is gone by
// then: a caller may redraw or remove the control in what the step runs.
template <class Holder, class Step>
void afterThisEvent(Holder* holder, Step step) {
  QMetaObject::invokeMethod(holder, [holder, step] { step(*holder); }, Qt::QueuedConnection);
}

// ---- Checkbox

// Checked only by the holder's sync: a click or Space asks the holder to write the flipped value.
class NativeCheckbox final : public QCheckBox {
 public:
  NativeCheckbox(VossaCheckbox* holder, QWidget* parent) : QCheckBox(parent), holder_(holder) {
    design::vossaFont(this, MacTypeRole::body);
  }

  void sync() {
    const VossaCheckbox::Value& value = holder_->value();
    design::PlainText::setButtonText(this, value.label);
    setChecked(value.isOn.get());
  }

 protected:
  void nextCheckState() override { NativeEntryAccess::flip(*holder_); }

  // The box is filled with the toggle colour while checked, its mark white on it.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (isChecked() && isEnabled()) {
      for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        option.palette.setColor(group, QPalette::Base, Palette::toggleOn.resolve(this));
        option.palette.setColor(group, QPalette::Text, Qt::white);
      }
    }
    painter.drawControl(QStyle::CE_CheckBox, option);
  }

 private:
  VossaCheckbox* holder_;
};

// ---- Text field

class NativeTextField final : public QLineEdit {
 public:
  NativeTextField(VossaTextField* holder, QWidget* parent) : QLineEdit(parent), holder_(holder) {
    design::vossaFont(this, MacTypeRole::body);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textEdited, this, [holder](const QString& text) { NativeEntryAccess::write(*holder, text); });
    connect(this, &QLineEdit::returnPressed, this,
            [holder] { afterThisEvent(holder, [](VossaTextField& field) { NativeEntryAccess::submit(field); }); });
  }

  void sync() {
    const VossaTextField::Value& value = holder_->value();
    setPlaceholderText(value.placeholder);
    design::PlainText::setAccessibleName(this, value.label);
    const QString text = value.text.get();
    // Only a text the binding changed is set, so the cursor and selection stay where the person
    // left them.
    if (text != this->text()) {
      const QSignalBlocker quiet(this);
      setText(text);
    }
  }

 private:
  VossaTextField* holder_;
};

// ---- Capsule button

class NativeCapsuleButton final : public QPushButton {
 public:
  NativeCapsuleButton(VossaCapsuleButton* holder, QWidget* parent) : QPushButton(parent), holder_(holder) {
    design::vossaFont(this, MacTypeRole::callout, FontWeight::semibold);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this,
            [holder] { afterThisEvent(holder, [](VossaCapsuleButton& button) { NativeEntryAccess::run(button); }); });
  }

  void sync() { design::PlainText::setButtonText(this, holder_->value().label); }

  // A small button at its label's size: the label padded as the custom capsule pads it, inside
  // the style's frame, at least a small control's height (a plain push button would be at least
  // as wide as a dialog's).
  QSize sizeHint() const override {
    const QSize styled = QPushButton::sizeHint();
    QStyleOptionButton option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const double label = QFontMetricsF(font()).horizontalAdvance(text());
    const int width = static_cast<int>(std::ceil(label + 2 * CapsuleButtonLook::padding)) + 2 * frame;
    return QSize(width, std::max(styled.height(), static_cast<int>(design::Tokens::Space::macControlSmall)));
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  VossaCapsuleButton* holder_;
};

// ---- Time field

// The interface locale's short time of day as a time edit's display format ("HH:mm", "h:mm AP"):
// hour and minute only.
QString shortTimeFormat(const appcore::CalendarSource& source) {
  const Locale locale = copy::Copy::interfaceLocale(source.locale());
  QString format = QLocale(QString::fromStdString(locale.identifier())).timeFormat(QLocale::ShortFormat);
  if (format.isEmpty()) format = QStringLiteral("HH:mm");
  return format;
}

class NativeTimeField final : public QTimeEdit {
 public:
  NativeTimeField(VossaTimeField* holder, QWidget* parent) : QTimeEdit(parent), holder_(holder) {
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    design::vossaFont(this, MacTypeRole::body);
    connect(this, &QTimeEdit::timeChanged, this, [holder](QTime time) {
      if (time.isValid()) NativeEntryAccess::write(*holder, time.hour(), time.minute());
    });
  }

  // Shows the hour and minute of the bound date (`shown`, none when the calendar cannot place the
  // date: the field then keeps what it shows).
  void sync(const QString& format, std::optional<DateComponents> shown) {
    const VossaTimeField::Value& value = holder_->value();
    design::PlainText::setAccessibleName(this, value.label);
    const QSignalBlocker quiet(this);
    if (format != displayFormat()) setDisplayFormat(format);
    if (!shown || !shown->hour || !shown->minute) return;
    const QTime time(*shown->hour, *shown->minute);
    // Only a time the binding changed is set, so an edit in progress keeps its place.
    if (time != this->time()) setTime(time);
  }

 private:
  VossaTimeField* holder_;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- Looks

CheckboxLook CheckboxLook::make(bool isOn, const QString& label, const EnvironmentValues& e) {
  const QFontMetricsF metrics(controlFont(MacTypeRole::body, e));
  const double labelWidth = metrics.horizontalAdvance(label);
  const double height = std::max(boxSide, metrics.height());
  CheckboxLook look;
  look.isOn = isOn;
  look.label = label;
  look.boxRect = QRectF(0, (height - boxSide) / 2, boxSide, boxSide);
  look.labelRect = QRectF(boxSide + spacing, (height - metrics.height()) / 2, labelWidth, metrics.height());
  look.size = QSizeF(look.labelRect.right(), height);
  return look;
}

void CheckboxLook::paint(QPainter& painter, QPointF origin, const EnvironmentValues& e) const {
  const design::CardShape box(boxRadius);
  const QRectF boxArea = boxRect.translated(origin);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(box.path(boxArea), (isOn ? Palette::toggleOn : Palette::surface2).resolve(e));
  if (isOn) {
    const double side = design::Symbols::side(checkPointSize);
    design::Symbols::paint(painter, QRectF(boxArea.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), check,
                           Qt::white, FontWeight::bold);
  } else {
    painter.fillPath(box.strokeInside(boxArea, 1), Palette::line.resolve(e));
  }
  painter.setFont(controlFont(MacTypeRole::body, e));
  painter.setPen(Palette::textPrimary.resolve(e));
  painter.drawText(labelRect.translated(origin), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
  painter.restore();
}

QFont FieldLook::font(const EnvironmentValues& e) const {
  design::TypeMetrics metrics = design::metrics(MacTypeRole::body, e.vossaBiggerText, e.vossaSystemTextScale);
  // The system face's digits are of equal width; the Japanese face, which is left out then, has
  // proportional ones.
  metrics.tabularDigits = tabularDigits;
  return metrics.font();
}

QColor FieldLook::textColor(const EnvironmentValues& e) const {
  return (isPlaceholder ? Palette::textSecondary : Palette::textPrimary).resolve(e);
}

FieldLook FieldLook::textField(const QString& text, const QString& placeholder, std::optional<double> width,
                               const EnvironmentValues& e) {
  FieldLook look;
  look.isPlaceholder = text.isEmpty();
  const QString shown = look.isPlaceholder ? placeholder : text;
  const QFontMetricsF metrics(look.font(e));
  const double ideal = metrics.horizontalAdvance(shown) + 2 * padding;
  const double fieldWidth = std::max(width.value_or(ideal), 2 * padding);
  const double room = fieldWidth - 2 * padding;
  look.text = metrics.elidedText(shown, Qt::ElideRight, room);
  const double height = std::max(minHeight, metrics.height());
  look.textRect = QRectF(padding, (height - metrics.height()) / 2, room, metrics.height());
  look.size = QSizeF(fieldWidth, height);
  return look;
}

FieldLook FieldLook::timeField(const QString& display, const EnvironmentValues& e) {
  FieldLook look;
  look.tabularDigits = true;
  look.text = display;
  const QFontMetricsF metrics(look.font(e));
  const double width = metrics.horizontalAdvance(display);
  const double height = std::max(minHeight, metrics.height());
  look.textRect = QRectF(padding, (height - metrics.height()) / 2, width, metrics.height());
  look.size = QSizeF(width + 2 * padding, height);
  return look;
}

void FieldLook::paint(QPainter& painter, QPointF origin, const EnvironmentValues& e) const {
  const design::CardShape shape(radius);
  const QRectF whole(origin, size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(shape.path(whole), Palette::surface2.resolve(e));
  painter.fillPath(shape.strokeInside(whole, 1), Palette::line.resolve(e));
  painter.setFont(font(e));
  painter.setPen(textColor(e));
  painter.drawText(textRect.translated(origin), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter.restore();
}

// ---- Checkbox

VossaCheckbox::VossaCheckbox(Value value, QWidget* parent) : ValueControl(std::move(value), parent) { applyForm(); }

CheckboxLook VossaCheckbox::look() const {
  return CheckboxLook::make(value().isOn.get(), value().label, design::environment(this));
}

QWidget* VossaCheckbox::makeBareForm(Form form) { return formOf<VOSSA_FILE::NativeCheckbox>(this, form); }

void VossaCheckbox::syncForm(QWidget* form) {
  if (auto* box = dynamic_cast<VOSSA_FILE::NativeCheckbox*>(form)) {
    box->sync();
  } else if (auto* picture = dynamic_cast<ControlPicture*>(form)) {
    design::AccessibleElement element = design::AccessibleElement::ignoringChildren(value().label);
    element.traits.toggle = value().isOn.get();
    design::setAccessibleElement(picture, element);
    picture->refresh();
  }
}

void VossaCheckbox::flip() {
  const Binding<bool> binding = value().isOn;  // a copy: the caller may redraw or remove us
  const QPointer<VossaCheckbox> alive(this);
  binding.set(!binding.get());
  if (alive) syncForm(formWidget());
}

// ---- Text field

VossaTextField::VossaTextField(Value value, QWidget* parent) : ValueControl(std::move(value), parent) { applyForm(); }

FieldLook VossaTextField::look(std::optional<double> width) const {
  return FieldLook::textField(value().text.get(), value().placeholder, width, design::environment(this));
}

QWidget* VossaTextField::makeBareForm(Form form) {
  if (form == Form::native) return new VOSSA_FILE::NativeTextField(this, this);
  // The picture's ideal size is the look's at its ideal width; it is drawn at the width it has.
  auto* picture = new ControlPicture([this] { return look().size; },
                                     [this](QPainter& painter, QPointF origin) {
                                       look(formWidget() ? formWidget()->width() : width())
                                           .paint(painter, origin, design::environment(this));
                                     },
                                     this);
  picture->takeOfferedWidth(2 * FieldLook::padding);
  return picture;
}

void VossaTextField::syncForm(QWidget* form) {
  const bool custom = dynamic_cast<ControlPicture*>(form) != nullptr;
  design::vossaFocusRing(this, design::CardShape(FieldLook::radius), custom && value().showsFocus);
  if (auto* field = dynamic_cast<VOSSA_FILE::NativeTextField*>(form)) {
    field->sync();
  } else if (auto* picture = dynamic_cast<ControlPicture*>(form)) {
    describePicture(picture, value().label, value().text.get());
    picture->refresh();
  }
}

void VossaTextField::write(const QString& text) {
  const Binding<QString> binding = value().text;  // a copy: the caller may redraw or remove us
  const QPointer<VossaTextField> alive(this);
  binding.set(text);
  if (alive) syncForm(formWidget());
}

void VossaTextField::submit() {
  const std::function<void()> onSubmit = value().onSubmit;
  if (onSubmit) onSubmit();
}

// ---- Capsule button

VossaCapsuleButton::VossaCapsuleButton(Value value, QWidget* parent) : ValueControl(std::move(value), parent) { applyForm(); }

CapsuleButtonLook VossaCapsuleButton::look() const {
  return CapsuleButtonLook::make(value().label, isEnabled(), design::environment(this));
}

QWidget* VossaCapsuleButton::makeBareForm(Form form) { return formOf<VOSSA_FILE::NativeCapsuleButton>(this, form); }

void VossaCapsuleButton::syncForm(QWidget* form) {
  if (auto* button = dynamic_cast<VOSSA_FILE::NativeCapsuleButton*>(form)) {
    button->sync();
    button->updateGeometry();
  } else if (auto* picture = dynamic_cast<ControlPicture*>(form)) {
    describePicture(picture, value().label, std::nullopt);
    picture->refresh();
  }
}

void VossaCapsuleButton::run() {
  // The button may have been disabled since the click was taken.
  if (!native() || !isEnabled()) return;
  const std::function<void()> action = value().action;  // a copy: the caller may redraw or remove us
  if (action) action();
}

// ---- Time field

VossaTimeField::VossaTimeField(Value value, std::shared_ptr<const appcore::CalendarSource> calendar, QWidget* parent)
    : ValueControl(std::move(value), parent), calendar_(std::move(calendar)) {
  applyForm();
}

FieldLook VossaTimeField::look() const { return FieldLook::timeField(value().display, design::environment(this)); }

std::optional<Date> VossaTimeField::settingHourAndMinute(Date date, int hour, int minute, const Calendar& calendar) {
  const std::optional<int> second = calendar.component(Calendar::Component::second, date);
  if (!second) return std::nullopt;
  const std::optional<Date> set = calendar.dateBySettingHour(hour, minute, *second, date);
  if (!set) return std::nullopt;
  // The part of a second the date holds: whole seconds of the wall clock are whole seconds here.
  const double seconds = date.timeIntervalSinceReferenceDate();
  return *set + (seconds - std::floor(seconds));
}

QWidget* VossaTimeField::makeBareForm(Form form) { return formOf<VOSSA_FILE::NativeTimeField>(this, form); }

void VossaTimeField::syncForm(QWidget* form) {
  if (auto* field = dynamic_cast<VOSSA_FILE::NativeTimeField*>(form)) {
    if (!calendar_) return;
    const Calendar calendar = calendar_->calendar();
    field->sync(VOSSA_FILE::shortTimeFormat(*calendar_),
                calendar.dateComponents({Calendar::Component::hour, Calendar::Component::minute}, value().date.get()));
    field->updateGeometry();
  } else if (auto* picture = dynamic_cast<ControlPicture*>(form)) {
    describePicture(picture, value().label, value().display);
    picture->refresh();
  }
}

void VossaTimeField::write(int hour, int minute) {
  if (!calendar_) return;
  const Binding<Date> binding = value().date;  // a copy: the caller may redraw or remove us
  const std::optional<Date> edited = settingHourAndMinute(binding.get(), hour, minute, calendar_->calendar());
  const QPointer<VossaTimeField> alive(this);
  if (edited) binding.set(*edited);
  if (alive) syncForm(formWidget());
}

}  // namespace vossa::features
