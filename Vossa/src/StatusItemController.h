#pragma once
// The application's item in the status bar (the system tray): the menu-bar orb glyph, and while an
// unlock or a focus session runs, a countdown (in the tooltip, after the item's label: trays show
// no text beside the icon). A click opens the popover; a right click or a click with Control
// (Meta here) held opens a short context menu. While something blocks, the orb breathes through
// 24 frames made once; it stands still with reduced motion, in low power mode, while the displays
// sleep and while the login session is switched away.
//
// The delegate makes it once and calls refresh() after every change of the model. It changes no
// settings, Blocks or lists: it reads the model, asks it to look at the login items before the
// popover opens, and hands the user's choices to the router. Without a tray (the host makes no
// item) it stops its timers and does nothing else.
//
// Main thread only. Timers and observers end with the controller. Names: clicked: is
// clicked(click); init(model:router:) is the constructor, which also takes the platform's parts.

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Platform/PowerState.h>
#include <Platform/StatusBarHost.h>
#include <Platform/Workspace.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/MenuBarOrbGlyph.h>

#include <QColor>
#include <QIcon>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace vossa::app {

class StatusItemController {
 public:
  static constexpr const char* autosaveName = "VossaOrb";
  static constexpr const char* accessibilityIdentifier = "menuBarOrb";
  static constexpr TimeInterval countdownInterval = 1.0;
  static constexpr TimeInterval countdownTolerance = 0.1;
  static constexpr int animationFrames = 24;
  static constexpr TimeInterval animationPeriod = 11.0;
  static constexpr TimeInterval frameTolerance = 0.02;

  // What the item shows. Equal when the case and its dates are equal.
  struct Shown {
    enum class Kind { unlock, focus, idle, active, fix };
    Kind kind = Kind::idle;
    Date start;  // focus: the session's start
    Date end;    // unlock, focus: the end

    static Shown unlock(Date end) { return {Kind::unlock, Date(), end}; }
    static Shown focus(Date start, Date end) { return {Kind::focus, start, end}; }
    static Shown idle() { return {Kind::idle, Date(), Date()}; }
    static Shown active() { return {Kind::active, Date(), Date()}; }
    static Shown fix() { return {Kind::fix, Date(), Date()}; }
    bool operator==(const Shown&) const = default;
  };

  // The popover's content for the model and the router.
  using PopoverContent = std::function<std::unique_ptr<QWidget>(appcore::AppModel&, appcore::Router&)>;
  // The glyph's image for a state (the menu-bar orb glyph unless a test counts the renders).
  using GlyphImage = std::function<design::TemplateImage(const design::MenuBarOrbState&)>;

  // A small stand-in content for tests of the item alone (the program gives the popover view): the
  // item's label and a button that opens the main window.
  static PopoverContent placeholderContent();

  // The model, the router, the host, and the workspace and power state when given, must outlive
  // the controller. Makes the popover (its content when it is first opened or pictured); registers
  // the observers; does not refresh.
  StatusItemController(appcore::AppModel& model, appcore::Router& router, MainExecutor& executor,
                       platform::StatusBarHost& host, platform::Workspace* workspace, platform::PowerState* power,
                       PopoverContent content = placeholderContent(),
                       GlyphImage glyph = &design::MenuBarOrbGlyph::image);
  ~StatusItemController();
  StatusItemController(const StatusItemController&) = delete;
  StatusItemController& operator=(const StatusItemController&) = delete;

  // Brings the item in line with the model.
  void refresh();
  // The first rule that holds at the model's moment: an unlock, a focus, a problem, a Block, idle.
  Shown currentShown() const;
  // Whether the blocking health has a problem the user must fix.
  bool needsFixing() const;
  // The item's label for a state (an unlock's time left by the environment clock).
  std::string accessibilityTitle(const Shown& shown) const;

  // The item's action: the menu for a secondary click or one with Control held, else the popover.
  void clicked(const platform::StatusBarItem::Click& click);
  void togglePopover();
  // Makes the popover's content unless it was made already: its first opening does, and so does a
  // picture of it taken without opening it.
  void makePopoverContent();
  void showMenu();
  // The actions of the menu.
  void breatheNow();
  void focusNow();
  void openVossa();
  void openSettings();
  // Closes the popover when it shows (the router's closePopover).
  void closePopover();

  // ---- State, for the delegate and tests ----
  platform::StatusBarItem* item() const { return item_.get(); }
  QWidget& popover() const { return *popover_; }
  bool isPopoverShown() const;
  // The context menu last opened (kept until the next one opens), or null.
  QMenu* menu() const { return menu_.get(); }
  bool isAnimating() const { return breathTimer_.has_value(); }
  bool isCountingDown() const { return countdownTimer_.has_value(); }
  // The glyph of the image the item shows now, none before the first.
  const std::optional<design::MenuBarOrbState>& shownGlyph() const { return shownGlyph_; }

 private:
  Date clockNow() const;
  QColor tint() const;
  bool shouldStandStill() const;
  void setImage(const design::MenuBarOrbState& glyph, const std::string& title);
  void setFrame(int index);
  void startCountdown();
  void stopAnimation() { breathTimer_.reset(); }
  void stopTimers();
  void startBreathing();
  void step();

  appcore::AppModel& model_;
  appcore::Router& router_;
  MainExecutor& executor_;
  platform::StatusBarHost& host_;
  platform::PowerState* power_;
  GlyphImage glyph_;
  std::unique_ptr<platform::StatusBarItem> item_;
  std::unique_ptr<QWidget> popover_;
  PopoverContent popoverContent_;  // until the popover's content is made
  std::unique_ptr<QMenu> menu_;
  std::optional<TimerHandle> breathTimer_;
  std::optional<TimerHandle> countdownTimer_;
  bool displayAsleep_ = false;
  bool sessionAway_ = false;
  std::vector<design::TemplateImage> breathFrames_;
  std::vector<QIcon> frameIcons_;  // the frames tinted in frameTint_
  QColor frameTint_;
  Date breathStart_;
  // What the item shows now: a glyph, and which frame when it is one of the animation's.
  std::optional<design::MenuBarOrbState> shownGlyph_;
  std::optional<int> shownFrame_;
  QColor shownTint_;
  std::vector<Connection> observers_;
  Connection itemClicks_;
  LifetimeToken alive_;
};

}  // namespace vossa::app
