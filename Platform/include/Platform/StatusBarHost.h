#pragma once
// The desktop's status bar (the system tray) and the application's item in it.
//
// The live host is QSystemTrayIcon: a StatusNotifierItem where the desktop runs a
// StatusNotifierWatcher, else an icon embedded in the X11 tray (XEMBED). Many desktops and window
// managers have neither; the host is then unavailable and makes no item. Trays show no text
// beside the icon, so an item's title goes into its tooltip, after its accessible label. Trays do
// not tint template images: callers hand in an icon in the colour it is to be shown in.
// FakeStatusBarHost records what its items show and lets a test click them.
//
// Main thread only.

#include <Foundation/Signal.h>

#include <QIcon>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace vossa::platform {

// One item in the status bar; removed from the bar when destroyed.
class StatusBarItem {
 public:
  virtual ~StatusBarItem() = default;

  // A press and release on the item: the primary button, or the secondary one (a right click, or
  // the host's request for the item's context menu), with the Control key (Meta here) held or not.
  struct Click {
    bool secondary = false;
    bool control = false;
  };

  virtual void setIcon(const QIcon& icon) = 0;
  // The text beside the icon; shown in the tooltip after the label. Empty: none.
  virtual void setTitle(const std::string& title) = 0;
  // What a screen reader says for the item; the first line of the tooltip.
  virtual void setAccessibleLabel(const std::string& label) = 0;
  // The tooltip the host shows now: toolTip(label, title).
  virtual std::string toolTip() const = 0;
  // Where the item is on the screen, when the host says.
  virtual std::optional<QRect> geometry() const = 0;
  // Opens `menu` under the item (at the pointer when the host gives no geometry) and returns at
  // once; the menu stays the caller's and must outlive its showing.
  virtual void popUpMenu(QMenu& menu) = 0;

  // The item was clicked.
  Signal<Click> clicked;
};

class StatusBarHost {
 public:
  virtual ~StatusBarHost() = default;
  // Whether the desktop shows status items at all.
  virtual bool isAvailable() const = 0;
  // A new item, shown with its first icon, under `autosaveName` (the name the desktop may keep its
  // place under), with the accessibility identifier `identifier` (its object name); none when the
  // host is unavailable.
  virtual std::unique_ptr<StatusBarItem> makeItem(const std::string& autosaveName, const std::string& identifier) = 0;

  // The tooltip of an item with this label and title: the label, and the title on a line of its
  // own when there is one.
  static std::string toolTip(const std::string& label, const std::string& title);
};

// The desktop's tray through QSystemTrayIcon. Needs a QApplication.
class QtStatusBarHost final : public StatusBarHost {
 public:
  bool isAvailable() const override;
  std::unique_ptr<StatusBarItem> makeItem(const std::string& autosaveName, const std::string& identifier) override;
};

// A tray for tests: items record what they show; a test clicks them.
class FakeStatusBarHost final : public StatusBarHost {
 public:
  class Item;

  bool available = true;
  // The geometry every new item reports.
  std::optional<QRect> itemGeometry = QRect(1000, 0, 22, 22);

  bool isAvailable() const override { return available; }
  std::unique_ptr<StatusBarItem> makeItem(const std::string& autosaveName, const std::string& identifier) override;

  // The item that exists now (the last one made, while it lives), or null.
  Item* item() const { return current_; }
  // How many items were made.
  int itemsMade = 0;

  class Item final : public StatusBarItem {
   public:
    Item(FakeStatusBarHost& host, std::string autosaveName, std::string identifier);
    ~Item() override;

    void setIcon(const QIcon& icon) override;
    void setTitle(const std::string& title) override { this->title = title; }
    void setAccessibleLabel(const std::string& label) override { this->label = label; }
    std::string toolTip() const override { return StatusBarHost::toolTip(label, title); }
    std::optional<QRect> geometry() const override { return geometry_; }
    void popUpMenu(QMenu& menu) override { shownMenus.push_back(&menu); }

    void click(Click click = {}) { clicked.emit(click); }

    std::string autosaveName;
    std::string identifier;
    QIcon icon;
    std::int64_t iconKey = 0;  // QIcon::cacheKey of the icon shown
    int iconsSet = 0;
    std::string title;
    std::string label;
    std::vector<QMenu*> shownMenus;

   private:
    FakeStatusBarHost& host_;
    std::optional<QRect> geometry_;
  };

 private:
  Item* current_ = nullptr;
};

}  // namespace vossa::platform
