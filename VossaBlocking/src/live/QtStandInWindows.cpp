/*
 * Makes simple windows with placeholder bars in place of an application's real ones. makeWindow
 * returns a window that is already positioned and shown, and widgetOf leads from the abstract
 * window back to its Qt widget.
 */
#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// An ordinary window of a pretend application: five placeholder lines, 8 points high and 10
// apart, inset by 24 points, each a capsule as wide as its share of the row.
class StandInWidget final : public QWidget {
 public:
  explicit StandInWidget(const std::string& name) : QWidget(nullptr, Qt::Window) {
    const QString n = QString::fromStdString(name);
    setWindowTitle(n);
    setObjectName("vossa.standIn." + n);
    setAccessibleName("Pretend " + n);
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    static constexpr double fractions[] = {0.4, 0.8, 0.66, 0.72, 0.5};
    constexpr double inset = 24, rowHeight = 8, spacing = 10;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.25f * 0.5f);  // the secondary style of the text colour, at a quarter
    // Stays at 0 for a widget narrower than both insets, 48 in all. A width of 348 leaves 300, so
    // the first bar is 120 wide.
    const double width = std::max(0.0, this->width() - 2 * inset);
    double y = inset;
    for (double fraction : fractions) {
      QPainterPath capsule;
      capsule.addRoundedRect(QRectF(inset, y, width * fraction, rowHeight), rowHeight / 2, rowHeight / 2);
      painter.fillPath(capsule, colour);
      // The bars start at 24, 42, 60, 78 and 96, so the last one ends at 104.
      y += rowHeight + spacing;
    }
  }
};

class QtStandInWindow final : public StandInWindow {
 public:
  QtStandInWindow(const platform::AppKitRect& frame, const std::string& name, const platform::Screens* screens)
      : widget(name) {
    // Set before the first show, so that the window is shown with its wanted frame.
    setPanelGeometry(widget, frame, screens);
    orderFront();
  }
  void orderFront() override {
    // show() does nothing for a window that is already visible, so raise() is needed to bring it
    // forward.
    widget.show();
    widget.raise();
  }
  void orderOut() override { widget.hide(); }
  // Held by value and without a Qt parent, which would otherwise try to delete it too.
  StandInWidget widget;
};

}  // namespace VOSSA_FILE
}  // namespace

std::shared_ptr<StandInWindow> QtStandInWindows::makeWindow(const platform::AppKitRect& frame,
                                                            const std::string& appName) {
  return std::make_shared<VOSSA_FILE::QtStandInWindow>(frame, appName, screens_.get());
}

QWidget* QtStandInWindows::widgetOf(const StandInWindow& window) {
  // A window of another class gives null.
  auto* qt = dynamic_cast<const VOSSA_FILE::QtStandInWindow*>(&window);
  return qt ? const_cast<VOSSA_FILE::StandInWidget*>(&qt->widget) : nullptr;
}

}  // namespace vossa::blocking
