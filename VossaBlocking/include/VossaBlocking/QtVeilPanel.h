#pragma once
// Veil panels as Qt windows (VossaBlockingLive): a frameless top-level window, out of the taskbar
// and pager, exactly at its frame, that paints its fill and hosts the content's widget above it.
//
// On X11: level 3 is _NET_WM_STATE_ABOVE; level 0 is the normal layer, ordered directly above a
// given window with _NET_RESTACK_WINDOW (and put back there a few times at most when the window
// manager moves it on its own); becoming key asks the window manager for the input focus
// (_NET_ACTIVE_WINDOW), which makes this application the active one. Rounded corners come from a
// shape mask unless a compositing manager runs, then from a translucent background. X11 has no
// blur of what lies behind a window, so only the fill is drawn.
//
// Keys: Ctrl stands for Command. Ctrl+Q without Shift calls the application's quit action; a Ctrl
// key that a control of the content declares as its shortcut reaches that control; any other
// Ctrl key is swallowed. Every key press reaches keyEventHook first.

#include <VossaBlocking/FakeBlockingService.h>
#include <VossaBlocking/VeilPanel.h>

#include <functional>
#include <memory>

class QWidget;

namespace vossa::blocking {

class QtVeilPanel final : public VeilPanel {
 public:
  // `quit` is the application's quit action (its own policy may still refuse); `screens` are the
  // application's, over which frames turn into the display server's space.
  QtVeilPanel(Kind kind, bool activating, std::function<void()> quit, std::shared_ptr<const platform::Screens> screens);
  ~QtVeilPanel() override;

  // The panel's window, for screenshots and tests.
  QWidget& widget() const;
  // The window's X id (0 off X11 or before it exists).
  std::uint32_t windowNumber() const;

  void setBackdrop(const RGBA& fill, bool blurred) override;
  void setCornerRadius(double radius) override;
  void setFrame(const platform::AppKitRect& frame) override;
  platform::AppKitRect frame() const override { return frame_; }
  void setTitle(const std::string& title) override;
  std::string title() const override;
  void setLevel(int level) override;
  int level() const override { return level_; }
  void orderFrontRegardless() override;
  bool orderAbove(std::uint32_t windowNumber) override;
  void makeKey() override;
  bool isKeyWindow() const override;
  void orderOut() override;
  bool isVisible() const override;
  void setAlpha(double alpha) override;
  double alpha() const override;
  void animateAlpha(double alpha, double duration) override;
  void fadeInContent(double duration) override;

  // The current opacity of the content (1 when it is not fading).
  double contentOpacity() const;
  double cornerRadius() const { return radius_; }
  bool blurred() const { return blurred_; }

 protected:
  void showContent(const platform::AnyView& view) override;

 private:
  class Window;
  friend class Window;
  class StackingWatch;
  friend class StackingWatch;
  // How often a panel is put back directly above its window after the window manager moved it.
  static constexpr int maximumRestacks = 4;
  void show();
  void applyStates();
  // Asks the window manager to put the panel directly above sibling_, or on top without one.
  void applyStacking();
  void applyShape();
  // Handles a key event seen on the way to the panel's widgets; true when it is used up.
  bool filterKey(QWidget* receiver, void* event);

  std::unique_ptr<Window> window_;
  std::function<void()> quit_;
  std::shared_ptr<const platform::Screens> screens_;
  platform::AppKitRect frame_{0, 0, 560, 420};
  int level_ = normalLevel;
  std::uint32_t sibling_ = 0;
  // The window the panel was put above when it was last ordered in (0: none), which is where the
  // window manager keeps it until it is ordered in afresh.
  std::uint32_t mappedAbove_ = 0;
  int restacksLeft_ = 0;
  double radius_ = 0;
  bool blurred_ = false;
  // The last key press handed to the hook, so a press seen twice on its way is heard once.
  unsigned long lastHookedTimestamp_ = 0;
  int lastHookedKey_ = 0;
  bool quitPending_ = false;
};

class QtVeilPanelFactory final : public VeilPanelFactory {
 public:
  QtVeilPanelFactory(std::function<void()> quit, std::shared_ptr<const platform::Screens> screens)
      : quit_(std::move(quit)), screens_(std::move(screens)) {}
  std::shared_ptr<VeilPanel> makePanel(VeilPanel::Kind kind, bool activating) override;

 private:
  std::function<void()> quit_;
  std::shared_ptr<const platform::Screens> screens_;
};

// The placeholder windows of the pretend blocking service: ordinary titled windows with five
// painted placeholder rows.
class QtStandInWindows final : public StandInWindows {
 public:
  // Placeholders on the application's `screens`.
  explicit QtStandInWindows(std::shared_ptr<const platform::Screens> screens) : screens_(std::move(screens)) {}
  std::shared_ptr<StandInWindow> makeWindow(const platform::AppKitRect& frame, const std::string& appName) override;
  // The window of a placeholder made here.
  static QWidget* widgetOf(const StandInWindow& window);

 private:
  std::shared_ptr<const platform::Screens> screens_;
};

}  // namespace vossa::blocking
