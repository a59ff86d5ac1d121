/*
 * Decides where a panel's key presses go and how its frame is worked out, and supplies a panel
 * that records requests instead of drawing. The shared setContent and place do the common part and
 * leave the rest to the setters of the concrete panel. The recording panel's setters store the new
 * state and append a line of text to calls, so a reader can check both the outcome and the order
 * of requests.
 */
#include <VossaBlocking/RecordingVeilPanel.h>
#include <VossaBlocking/ScreenCoordinates.h>
#include <VossaBlocking/VeilPanel.h>

#include <sstream>

namespace vossa::blocking {

// The order of the tests matters: Command with "q" is settled before the content is asked, so the
// content can't claim it. Any other key is offered to the content first. If the content declines
// Command with "w", the key is swallowed; a plain "w" is unhandled. An empty offerToContent counts
// as declining.
KeyEquivalentRoute routeKeyEquivalent(const VeilKeyEvent& key,
                                      const std::function<bool(const VeilKeyEvent&)>& offerToContent) {
  // Only the exact lower-case "q": Command-Shift-Q is not let through to the quit command.
  if (key.command && key.charactersIgnoringModifiers == "q") return KeyEquivalentRoute::application;
  if (offerToContent && offerToContent(key)) return KeyEquivalentRoute::content;
  return key.command ? KeyEquivalentRoute::swallowed : KeyEquivalentRoute::unhandled;
}

bool answersKeyEquivalent(KeyEquivalentRoute route) {
  return route == KeyEquivalentRoute::content || route == KeyEquivalentRoute::swallowed;
}

void VeilPanel::setContent(const platform::AnyView& view) {
  showContent(view);
  // A situation remembered for the previous content must not outlive it.
  restingSituation.reset();
}

void VeilPanel::place(const platform::QuartzRect& rect, double cornerRadius, const platform::Screens* screens) {
  setCornerRadius(cornerRadius);
  setFrame(ScreenCoordinates::appKitRect(rect, screens));
}

void VeilPanel::place(const platform::Screen& screen, bool leavingMenuBarAndDock) {
  // Square corners for a panel that fills a screen; this also undoes a radius set by the other
  // overload.
  setCornerRadius(0);
  setFrame(leavingMenuBarAndDock ? screen.visibleFrame : screen.frame);
}

void VeilPanel::deliverToHook(const VeilKeyEvent& key) const {
  if (key.isKeyDown && keyEventHook) keyEventHook(key);
}

namespace {
namespace VOSSA_FILE {
std::string number(double v) {
  // Default stream formatting keeps six significant digits and drops trailing zeros: 12.0 gives
  // "12" and 1234.567 gives "1234.57".
  std::ostringstream out;
  out << v;
  return out.str();
}
}  // namespace VOSSA_FILE
}  // namespace

void RecordingVeilPanel::showContent(const platform::AnyView& view) {
  content = view;
  calls.push_back(view.isEmpty() ? "setContent empty" : "setContent");
}

void RecordingVeilPanel::setBackdrop(const RGBA& f, bool blur) {
  fill = f;
  blurred = blur;
  calls.push_back(std::string("setBackdrop") + (blur ? " blurred" : ""));
}

void RecordingVeilPanel::setCornerRadius(double radius) {
  cornerRadius = radius;
  calls.push_back("setCornerRadius " + VOSSA_FILE::number(radius));
}

void RecordingVeilPanel::setFrame(const platform::AppKitRect& f) {
  frame_ = f;
  calls.push_back("setFrame " + VOSSA_FILE::number(f.x) + " " + VOSSA_FILE::number(f.y) + " " +
                  VOSSA_FILE::number(f.width) + " " + VOSSA_FILE::number(f.height));
}

void RecordingVeilPanel::setTitle(const std::string& title) {
  title_ = title;
  calls.push_back("setTitle " + title);
}

void RecordingVeilPanel::setLevel(int level) {
  level_ = level;
  calls.push_back("setLevel " + std::to_string(level));
}

void RecordingVeilPanel::orderFrontRegardless() {
  visible_ = true;
  // Forgets the window of an earlier orderAbove; the level stays as it was.
  aboveWindow.reset();
  calls.push_back("orderFrontRegardless");
}

bool RecordingVeilPanel::orderAbove(std::uint32_t windowNumber) {
  calls.push_back("orderAbove " + std::to_string(windowNumber));
  // For a vanished window the call is already recorded, but level, visibility and aboveWindow stay
  // untouched.
  if (vanishedWindows.count(windowNumber)) return false;
  level_ = normalLevel;
  visible_ = true;
  aboveWindow = windowNumber;
  return true;
}

void RecordingVeilPanel::makeKey() {
  isKey = true;
  calls.push_back("makeKey");
}

void RecordingVeilPanel::orderOut() {
  visible_ = false;
  isKey = false;
  calls.push_back("orderOut");
}

void RecordingVeilPanel::setAlpha(double a) {
  alpha_ = a;
  calls.push_back("setAlpha " + VOSSA_FILE::number(a));
}

void RecordingVeilPanel::animateAlpha(double a, double duration) {
  // The end value holds at once; the duration appears only in the recorded call.
  alpha_ = a;
  calls.push_back("animateAlpha " + VOSSA_FILE::number(a) + " " + VOSSA_FILE::number(duration));
}

void RecordingVeilPanel::fadeInContent(double duration) {
  fadeDuration = duration;
  calls.push_back("fadeInContent " + VOSSA_FILE::number(duration));
}

std::shared_ptr<VeilPanel> RecordingVeilPanelFactory::makePanel(VeilPanel::Kind kind, bool activating) {
  auto panel = std::make_shared<RecordingVeilPanel>(kind, activating);
  made.push_back(panel);
  return panel;
}

}  // namespace vossa::blocking
