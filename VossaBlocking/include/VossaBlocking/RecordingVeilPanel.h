#pragma once
// A veil panel that draws nothing and records what is done to it, for the tests of the code that
// makes and moves veils; and the factory that makes such panels and keeps every one it made.

#include <VossaBlocking/VeilPanel.h>

#include <set>
#include <string>
#include <vector>

namespace vossa::blocking {

class RecordingVeilPanel final : public VeilPanel {
 public:
  RecordingVeilPanel(Kind kind, bool activating) : VeilPanel(kind, activating) {}

  // Every call, in order, as "name" or "name value" ("setLevel 3", "orderAbove 42", "makeKey").
  std::vector<std::string> calls;
  // Windows that have vanished: ordering above one of them fails.
  std::set<std::uint32_t> vanishedWindows;

  // The state the calls left.
  platform::AnyView content;
  std::optional<RGBA> fill;
  bool blurred = false;
  double cornerRadius = 0;
  std::optional<std::uint32_t> aboveWindow;  // the window it was last ordered above
  bool isKey = false;
  std::optional<double> fadeDuration;

  void setBackdrop(const RGBA& fill, bool blurred) override;
  void setCornerRadius(double radius) override;
  void setFrame(const platform::AppKitRect& frame) override;
  platform::AppKitRect frame() const override { return frame_; }
  void setTitle(const std::string& title) override;
  std::string title() const override { return title_; }
  void setLevel(int level) override;
  int level() const override { return level_; }
  void orderFrontRegardless() override;
  bool orderAbove(std::uint32_t windowNumber) override;
  void makeKey() override;
  bool isKeyWindow() const override { return isKey; }
  void orderOut() override;
  bool isVisible() const override { return visible_; }
  void setAlpha(double alpha) override;
  double alpha() const override { return alpha_; }
  void animateAlpha(double alpha, double duration) override;
  void fadeInContent(double duration) override;

  // A key press or release arriving at the panel: presses go to the hook.
  void receiveKey(const VeilKeyEvent& key) { deliverToHook(key); }

 protected:
  void showContent(const platform::AnyView& view) override;

 private:
  platform::AppKitRect frame_{0, 0, 560, 420};
  std::string title_;
  int level_ = normalLevel;
  bool visible_ = false;
  double alpha_ = 1;
};

class RecordingVeilPanelFactory final : public VeilPanelFactory {
 public:
  std::shared_ptr<VeilPanel> makePanel(VeilPanel::Kind kind, bool activating) override;
  // Every panel made, in order (kept alive here after their owners drop them).
  std::vector<std::shared_ptr<RecordingVeilPanel>> made;
};

}  // namespace vossa::blocking
