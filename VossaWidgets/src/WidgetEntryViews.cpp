/*
 * Turns a timeline entry into a finished widget view: the constructors derive content, look and
 * size from the entry and the display settings, then lay a drawing over a background. The status
 * drawing calls back for its Breathe button, whose click hands an intent to the runner the view
 * was given. The link for the view as a whole is not opened here; the owner asks url() for it. The
 * configuration functions describe the two widgets and the families they come in.
 */
#include <VossaWidgets/WidgetEntryViews.h>

#include <VossaWidgetsUI/WidgetBackground.h>
#include <VossaWidgetsUI/WidgetViews.h>

#include <SharedState/WidgetSnapshot.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>

#include <Foundation/Logger.h>

#include <VossaIdentity.h>

#include <QPaintEvent>
#include <QResizeEvent>

#include <utility>

namespace vossa::widgets {

namespace {
namespace VOSSA_FILE {

// A button that shows the label it is given and paints nothing of its own: the label is its face,
// and assistive technologies read one button named by the label's text.
class LabelButton final : public QAbstractButton {
 public:
  LabelButton(QWidget* label, const QString& name) : label_(label) {
    label_->setParent(this);
    // The label covers the whole button, so without this the presses would land on it and not on
    // the button.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->move(0, 0);
    resize(label_->sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    design::AccessibleElement element = design::AccessibleElement::ignoringChildren(name);
    element.role = QAccessible::Button;
    design::setAccessibleElement(this, std::move(element));
  }
  QSize sizeHint() const override { return label_->sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {}
  // No layout manages the label, so its size has to follow the button's here.
  void resizeEvent(QResizeEvent* event) override { label_->resize(event->size()); }

 private:
  QWidget* label_;
};

// The view's container background, filling it, under everything else.
void standOnBackground(QWidget* view, WidgetLook look, QWidget* drawing) {
  // Both children get the drawing's preferred size once, with no layout behind them, so a later
  // resize of the view does not stretch them. The stacking comes from lower() and raise(), not
  // from the order of creation.
  auto* background = new WidgetBackground(look, view);
  background->lower();
  const QSize size = drawing->sizeHint();
  view->resize(size);
  background->setGeometry(0, 0, size.width(), size.height());
  drawing->setParent(view);
  drawing->setGeometry(0, 0, size.width(), size.height());
  drawing->raise();
}

}  // namespace VOSSA_FILE
}  // namespace

WidgetSize widgetSize(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemMedium: return WidgetSize::medium;
    // Extra large shares the large drawing; a family not named in this switch comes out small.
    case WidgetFamily::systemLarge:
    case WidgetFamily::systemExtraLarge: return WidgetSize::large;
    default: return WidgetSize::small;
  }
}

WidgetConfiguration statusWidget() {
  namespace Widgets = copy::Copy::Widgets;
  return {shared::WidgetSnapshot::Kind::status,
          {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge},
          Widgets::statusName(),
          Widgets::statusDescription()};
}

WidgetConfiguration breatheWidget() {
  namespace Widgets = copy::Copy::Widgets;
  return {shared::WidgetSnapshot::Kind::breathe, {WidgetFamily::systemSmall}, Widgets::breatheName(),
          Widgets::breatheDescription()};
}

std::array<WidgetConfiguration, 2> widgetConfigurations() { return {statusWidget(), breatheWidget()}; }

// Gets the link's text by posing as the opener: openDeepLink hands the formed URL to the lambda,
// which keeps it and reports success without opening anything. The result stays empty if the
// lambda is not called. The lambda writes to a local by reference, so it must run before
// openDeepLink returns.
std::optional<std::string> widgetURL(const WidgetContent& content) {
  std::optional<std::string> url;
  shared::openDeepLink(content.link, [&url](const std::string& formed) {
    url = formed;
    return true;
  });
  return url;
}

StatusWidgetView::StatusWidgetView(const VossaEntry& entry, WidgetFamily family, WidgetRenderingMode renderingMode,
                                   design::ColorScheme colorScheme, const CalendarSource& calendar,
                                   BreatheRunner runBreathe, QWidget* parent)
    : QWidget(parent),
      moment_(entry.moment),
      content_(entry.moment, calendar.locale(), calendar.calendar()),
      look_(WidgetLooks::make(renderingMode, colorScheme)),
      size_(widgetSize(family)),
      runBreathe_(std::move(runBreathe)) {
  // The drawing supplies the label and this class wraps it, so the click handling stays next to
  // the runner.
  auto* drawing = new VossaWidgetView(content_, size_, look_, [this](QWidget* label) { return breatheButton(label); });
  VOSSA_FILE::standOnBackground(this, look_, drawing);
}

shared::OpenBreatheIntent StatusWidgetView::breatheIntent() const {
  return {moment_.breathe.style, content_.breatheMinutes};
}

std::optional<std::string> StatusWidgetView::url() const { return widgetURL(content_); }

QSize StatusWidgetView::sizeHint() const { return WidgetSizes::points(size_).toSize(); }

QAbstractButton* StatusWidgetView::breatheButton(QWidget* label) {
  // Named as the label reads (its text changes with the size).
  const auto element = design::accessibleElement(label);
  // A label without accessible text would leave the button nameless, so the stock Breathe text
  // stands in.
  const QString name = element && !element->label.isEmpty() ? element->label
                                                             : QString::fromStdString(copy::Copy::Widgets::breatheNow());
  auto* button = new VOSSA_FILE::LabelButton(label, name);
  QObject::connect(button, &QAbstractButton::clicked, this, [this] {
    // The intent is built at click time; without a runner the click does nothing.
    if (runBreathe_) runBreathe_(breatheIntent());
  });
  return button;
}

BreatheWidgetView::BreatheWidgetView(const VossaEntry& entry, WidgetRenderingMode renderingMode,
                                     design::ColorScheme colorScheme, QWidget* parent)
    : QWidget(parent),
      content_(WidgetContent::breathe(entry.moment.breathe)),
      look_(WidgetLooks::make(renderingMode, colorScheme)) {
  VOSSA_FILE::standOnBackground(this, look_, new VossaBreatheWidgetView(content_, look_));
}

std::optional<std::string> BreatheWidgetView::url() const { return widgetURL(content_); }

QSize BreatheWidgetView::sizeHint() const { return WidgetSizes::points(WidgetSize::small).toSize(); }

}  // namespace vossa::widgets
