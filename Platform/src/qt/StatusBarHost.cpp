/*
 * Puts items in the system tray through Qt, and offers a fake host that records what is done to
 * its items. A host's makeItem() gives the caller an owned item, or null if there is no tray. On
 * the Qt item, title and label have no place of their own and end up together in the tooltip,
 * while activations come out through the clicked signal.
 */
#include <Platform/StatusBarHost.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

namespace vossa::platform {

std::string StatusBarHost::toolTip(const std::string& label, const std::string& title) {
  // Label "Mail" with title "3" gives two lines; an empty title gives "Mail" without a trailing
  // line break.
  return title.empty() ? label : label + "\n" + title;
}

namespace {
namespace VOSSA_FILE {

class QtStatusBarItem final : public StatusBarItem {
 public:
  // Qt's tray keeps no place per name: the autosave name goes unused.
  explicit QtStatusBarItem(const std::string& identifier) {
    icon_.setObjectName(QString::fromStdString(identifier));
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason reason) {
      // Control on the other platform is Meta here.
      const bool control = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::MetaModifier);
      switch (reason) {
        case QSystemTrayIcon::Trigger:
          clicked.emit(Click{false, control});
          break;
        case QSystemTrayIcon::Context:
          // The first flag sets a context request apart from a plain trigger.
          clicked.emit(Click{true, control});
          break;
        // Double and middle clicks are dropped.
        default:
          break;
      }
    });
  }

  // Shown with its first icon: a tray item without one would be an empty space.
  void setIcon(const QIcon& icon) override {
    icon_.setIcon(icon);
    if (!icon_.isVisible()) icon_.show();
  }
  void setTitle(const std::string& title) override {
    // An unchanged title returns early, which spares the tray a tooltip update.
    if (title_ == title) return;
    title_ = title;
    updateToolTip();
  }
  void setAccessibleLabel(const std::string& label) override {
    if (label_ == label) return;
    label_ = label;
    updateToolTip();
  }
  std::string toolTip() const override { return icon_.toolTip().toStdString(); }
  std::optional<QRect> geometry() const override {
    const QRect rect = icon_.geometry();
    // An invalid or empty rectangle means the position is unknown, so callers get no value rather
    // than a false place at the origin.
    if (!rect.isValid() || rect.isEmpty()) return std::nullopt;
    return rect;
  }
  void popUpMenu(QMenu& menu) override {
    const auto rect = geometry();
    // popup() returns at once, so the menu must outlive this call. With no known geometry it opens
    // at the pointer.
    menu.popup(rect ? rect->bottomLeft() : QCursor::pos());
  }

 private:
  void updateToolTip() { icon_.setToolTip(QString::fromStdString(StatusBarHost::toolTip(label_, title_))); }

  QSystemTrayIcon icon_;
  std::string title_;
  std::string label_;
};

}  // namespace VOSSA_FILE
}  // namespace

bool QtStatusBarHost::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

std::unique_ptr<StatusBarItem> QtStatusBarHost::makeItem(const std::string&, const std::string& identifier) {
  if (!isAvailable()) return nullptr;
  return std::make_unique<VOSSA_FILE::QtStatusBarItem>(identifier);
}

FakeStatusBarHost::Item::Item(FakeStatusBarHost& host, std::string autosaveName, std::string identifier)
    : autosaveName(std::move(autosaveName)), identifier(std::move(identifier)), host_(host), geometry_(host.itemGeometry) {
  host_.current_ = this;
}

FakeStatusBarHost::Item::~Item() {
  // Only the newest item is current: after making A and then B, destroying A leaves B in place.
  // The host is written to here, so it must outlive its items.
  if (host_.current_ == this) host_.current_ = nullptr;
}

void FakeStatusBarHost::Item::setIcon(const QIcon& icon) {
  this->icon = icon;
  iconKey = icon.cacheKey();
  ++iconsSet;
}

std::unique_ptr<StatusBarItem> FakeStatusBarHost::makeItem(const std::string& autosaveName,
                                                            const std::string& identifier) {
  if (!available) return nullptr;
  // Counts items really made; refused requests return above.
  ++itemsMade;
  return std::make_unique<Item>(*this, autosaveName, identifier);
}

}  // namespace vossa::platform
