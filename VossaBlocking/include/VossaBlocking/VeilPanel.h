#pragma once
// The window the blocking code puts over a blocked application: over one of its windows (kind
// veil) or over a whole screen (kind room). It draws a fill (and, where the display can, a blur of
// what lies behind) and hosts a view above it: the pause content or the resting
// content. This is the toolkit-free face of the panel; VossaBlockingLive draws it with Qt
// (QtVeilPanel) and tests use RecordingVeilPanel. Main thread only.
//
// A panel is made hidden and stays so until its owner orders it in; its kind never changes.

#include <VossaBlocking/BlockDecision.h>

#include <Foundation/RGBA.h>
#include <Platform/AnyView.h>
#include <Platform/Geometry.h>
#include <Platform/Screens.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vossa::blocking {

// A key press as the panel's key rule sees it. Command is the Ctrl key on this system.
struct VeilKeyEvent {
  bool command = false;
  bool shift = false;
  // The key's characters without Command: a letter key with Shift gives its upper-case letter.
  std::string charactersIgnoringModifiers;
  bool isKeyDown = true;
  bool operator==(const VeilKeyEvent&) const = default;
};

// Where a key equivalent goes, in the order the rule tries them.
enum class KeyEquivalentRoute {
  application,  // Command-q: not offered to the content; it goes on to the application's quit action
  content,      // a control of the content takes it
  swallowed,    // any other Command key: it reaches nothing
  unhandled,    // no Command and nothing took it: normal handling goes on
};

// The key rule of a veil panel (performKeyEquivalent): Command with the exact text "q" goes to the
// application without being offered to the content; otherwise the content is offered the key
// (`offerToContent` answers whether one of its controls takes it); otherwise a Command key is
// swallowed and any other key is left unhandled.
KeyEquivalentRoute routeKeyEquivalent(const VeilKeyEvent& key,
                                      const std::function<bool(const VeilKeyEvent&)>& offerToContent);
// The Boolean answer of performKeyEquivalent for a route: true for content and swallowed.
bool answersKeyEquivalent(KeyEquivalentRoute route);

class VeilPanel {
 public:
  // Cases in order: veil (covers one window), room (covers a screen).
  enum class Kind { veil, room };
  // The two window levels veils use: normal, ordered just above the covered window, and floating.
  static constexpr int normalLevel = 0;
  static constexpr int floatingLevel = 3;

  virtual ~VeilPanel() = default;
  VeilPanel(const VeilPanel&) = delete;
  VeilPanel& operator=(const VeilPanel&) = delete;

  Kind kind() const { return kind_; }
  // Whether the panel was made to activate the application when it becomes key.
  bool activating() const { return activating_; }

  // Which resting content the panel shows; none while it shows pause content or nothing.
  std::optional<BlockDecision::Resting> restingSituation;
  // Called with every key press the panel receives, before the key is handled; never for releases.
  std::function<void(const VeilKeyEvent&)> keyEventHook;

  // Content and look.
  // Shows `view` above the backdrop (the empty view shows nothing) and clears restingSituation.
  void setContent(const platform::AnyView& view);
  virtual void setBackdrop(const RGBA& fill, bool blurred) = 0;
  // All four corners.
  virtual void setCornerRadius(double radius) = 0;

  // Placement; none of these redraws at once.
  // Sets the radius, then covers `rect` (the window server's space, turned into the window space
  // over `screens`).
  void place(const platform::QuartzRect& rect, double cornerRadius,
             const platform::Screens* screens);  // place(overQuartz:cornerRadius:)
  // Square corners over the screen's visible frame (without panels and docks) or its whole frame.
  void place(const platform::Screen& screen, bool leavingMenuBarAndDock);  // place(overScreen:...)
  // The frame in the application's window space, set without immediate display.
  virtual void setFrame(const platform::AppKitRect& frame) = 0;
  virtual platform::AppKitRect frame() const = 0;

  virtual void setTitle(const std::string& title) = 0;
  virtual std::string title() const = 0;

  // Presentation.
  // normalLevel or floatingLevel.
  virtual void setLevel(int level) = 0;
  virtual int level() const = 0;
  // Orders the panel in front of every window of its level, whichever application is active.
  virtual void orderFrontRegardless() = 0;
  // Orders the panel in, directly above the window with the given number (at the normal level).
  // False when that window is gone: the panel then stays where it was.
  virtual bool orderAbove(std::uint32_t windowNumber) = 0;
  // Makes the panel the key window, so its content gets the keyboard.
  virtual void makeKey() = 0;
  // Whether the panel is the key window now.
  virtual bool isKeyWindow() const = 0;
  virtual void orderOut() = 0;
  virtual bool isVisible() const = 0;
  virtual void setAlpha(double alpha) = 0;
  virtual double alpha() const = 0;
  // Animates the panel's own alpha to `alpha` over `duration` seconds (the whole panel fades,
  // backdrop included); alpha() reads the target at once.
  virtual void animateAlpha(double alpha, double duration) = 0;
  // Shows the content at once at opacity 0 and fades it to 1 over `duration` seconds on the curve
  // (0.37, 0, 0.63, 1); the backdrop shows at once and the panel's own alpha is not touched.
  virtual void fadeInContent(double duration) = 0;

 protected:
  VeilPanel(Kind kind, bool activating) : kind_(kind), activating_(activating) {}
  // Puts the content's view into the panel.
  virtual void showContent(const platform::AnyView& view) = 0;
  // Hands a key press to the hook (key presses only).
  void deliverToHook(const VeilKeyEvent& key) const;

 private:
  Kind kind_;
  bool activating_;
};

// Makes panels (init(kind:activating:)). The live factory makes Qt windows; tests record.
class VeilPanelFactory {
 public:
  virtual ~VeilPanelFactory() = default;
  virtual std::shared_ptr<VeilPanel> makePanel(VeilPanel::Kind kind, bool activating) = 0;
};

// The timing curve of the content's fade-in.
inline constexpr double veilFadeCurve[4] = {0.37, 0, 0.63, 1};

}  // namespace vossa::blocking
