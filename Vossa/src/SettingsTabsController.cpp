#include "SettingsTabsController.h"

#include "VossaRoot.h"

#include <DomainModel/RawValue.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Symbols.h>

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QTabBar>
#include <QVariant>

#include <algorithm>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

constexpr const char* kIdentifierProperty = "identifier";
constexpr double kSymbolSide = 16;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QIcon symbolIcon(const std::string& name, const QColor& color) {
  const QImage image = design::Symbols::image(name, kSymbolSide, 2.0, color);
  if (image.isNull()) return {};
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace VOSSA_FILE
}  // namespace

std::vector<SettingsTabsController::Tab> SettingsTabsController::tabs() {
  namespace S = copy::Copy::Settings;
  using P = appcore::Router::SettingsPane;
  const auto tab = [](P pane, const std::string& label, std::string symbol) {
    return Tab{pane, label, std::move(symbol), std::string(domain::rawValue(pane))};
  };
  return {
      tab(P::general, S::general(), "gearshape"),
      tab(P::blocking, S::blocking(), "shield"),
      tab(P::browsers, S::browsers(), "globe"),
      tab(P::breathing, S::breathing(), "circle.circle"),
      tab(P::notifications, S::notifications(), "bell"),
      tab(P::about, S::about(), "info.circle"),
  };
}

SettingsTabsController::SettingsTabsController(appcore::AppModel& model, appcore::Router& router,
                                               UpdatesControl* updates, const WindowContents& contents)
    : model_(model) {
  setObjectName(QStringLiteral("settings.tabs"));
  setDocumentMode(true);
  const QColor symbolColor = palette().color(QPalette::WindowText);
  for (const Tab& t : tabs()) {
    QWidget* view = contents.settingsPane ? contents.settingsPane(t.pane, model, router, updates) : nullptr;
    auto* page = new VossaRoot(model, view);
    page->setProperty(VOSSA_FILE::kIdentifierProperty, QString::fromStdString(t.identifier));
    page->setObjectName(QStringLiteral("settings.") + QString::fromStdString(t.identifier));
    const int index = addTab(page, VOSSA_FILE::symbolIcon(t.symbol, symbolColor), VOSSA_FILE::qs(t.label));
    // The symbol's description is the label.
    setTabToolTip(index, VOSSA_FILE::qs(t.label));
  }
  // Connected after the tabs exist: adding the first tab selects it, which must not overwrite the
  // pane the user left the window on last time.
  connect(this, &QTabWidget::currentChanged, this, [this](int index) { tabSelected(index); });
}

std::optional<std::string> SettingsTabsController::identifier(int index) const {
  const QWidget* page = widget(index);
  if (!page) return std::nullopt;
  const QVariant value = page->property(VOSSA_FILE::kIdentifierProperty);
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString().toStdString();
}

int SettingsTabsController::indexOf(appcore::Router::SettingsPane pane) const {
  const std::string_view wanted = domain::rawValue(pane);
  for (int i = 0; i < count(); ++i)
    if (identifier(i) == wanted) return i;
  return -1;
}

void SettingsTabsController::storeSelectedPane() {
  auto id = identifier(currentIndex());
  if (!id) return;
  model_.update([&](appcore::MacSettings& s) { s.lastSettingsPane = *id; });
}

QSize SettingsTabsController::sizeHint() const {
  const QWidget* page = currentWidget();
  const QSize content = page ? page->sizeHint().expandedTo(page->minimumSizeHint()) : QSize(0, 0);
  QSize bar = tabBar()->isHidden() ? QSize(0, 0) : tabBar()->sizeHint();
  // A bar that can scroll its tabs never widens the window (as a plain tab widget does it).
  if (usesScrollButtons()) bar = bar.boundedTo(QSize(200, 200));
  // In document mode the page takes the whole width under the bar: no frame is drawn around it,
  // so none is added (the style's size for a tab widget would add one).
  return {std::max(content.width(), bar.width()), content.height() + bar.height()};
}

void SettingsTabsController::fitSelectedPane() {
  updateGeometry();
  QWidget* host = window();
  if (host == this) return;
  const QSize wanted = host->sizeHint();
  if (wanted.isValid() && (host->minimumSize() != wanted || host->maximumSize() != wanted || host->size() != wanted))
    host->setFixedSize(wanted);
}

bool SettingsTabsController::event(QEvent* event) {
  const bool handled = QTabWidget::event(event);
  // The selected page's content changed its size.
  if (event->type() == QEvent::LayoutRequest) fitSelectedPane();
  return handled;
}

void SettingsTabsController::showEvent(QShowEvent* event) {
  QTabWidget::showEvent(event);
  fitSelectedPane();
}

void SettingsTabsController::tabSelected(int index) {
  fitSelectedPane();
  storeSelectedPane();
  const QString label = index >= 0 ? tabText(index) : VOSSA_FILE::qs(copy::Copy::Settings::general());
  window()->setWindowTitle(label);
}

}  // namespace vossa::app
