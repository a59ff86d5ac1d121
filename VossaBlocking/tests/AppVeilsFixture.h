#pragma once
// The veils of one application over a fake window system, one fake screen of 1440 x 900,
// recording panels, a fake workspace and virtual time.

#include "WindowSystemTesting.h"

#include <VossaBlocking/AccessibilityPermission.h>
#include <VossaBlocking/AppVeils.h>
#include <VossaBlocking/RecordingVeilPanel.h>
#include <VossaBlocking/ScreenCoordinates.h>

#include <Foundation/ManualExecutor.h>
#include <Platform/FakeWorkspace.h>

#include <support/Scoped.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vossa::blocking::testing {

// A view the tests recognise by its text.
struct Tag final : platform::ViewRecipe {
  explicit Tag(std::string t) : text(std::move(t)) {}
  std::string text;
};
inline std::string tagOf(const platform::AnyView& view) { return view.as<Tag>() ? view.as<Tag>()->text : "empty"; }

// How often the panel got this call.
inline int countOf(const RecordingVeilPanel& panel, const std::string& call) {
  return int(std::count(panel.calls.begin(), panel.calls.end(), call));
}

class AppVeilsTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t pid = 501;
  static constexpr std::int32_t otherPID = 777;

  AppVeilsTest() {
    // The menu bar takes the top 25 points and a dock the bottom 60.
    fakes.screens->list = {{{0, 0, 1440, 900}, {0, 60, 1440, 815}}};
    workspace.setRunningApplications({{.pid = pid, .bundleIdentifier = "com.example.Game", .localizedName = "Game"},
                                      {.pid = otherPID, .bundleIdentifier = "org.example.Editor"}});
  }

  std::unique_ptr<AppVeils> makeVeils(VeilStyle style = {}) {
    style.fillColor = [] { return RGBA::hex(0x202020); };
    style.blurred = [] { return true; };
    return std::make_unique<AppVeils>(
        identity, decision, style,
        [this](BlockDecision::Resting situation) {
          return platform::AnyView(std::make_shared<Tag>(situation == BlockDecision::Resting::begun ? "begun" : "others"));
        },
        [this](const Reach& reach) {
          ++pauseContentsMade;
          return platform::AnyView(std::make_shared<Tag>("pause " + reach.id.uuidString()));
        },
        AppVeils::Ports{.executor = executor,
                        .workspace = workspace,
                        .panels = panels,
                        .windows = fakes.windows.get(),
                        .screens = fakes.screens.get()});
  }

  // A window of the application (or another process) in the window server's space, added behind
  // the ones listed so far.
  platform::FakeWindowSystem::Window& addWindow(std::uint32_t id, platform::QuartzRect frame, std::int32_t owner = pid) {
    fakes.windows->windowsFrontToBack.push_back({.id = id, .pid = owner, .frame = frame});
    return fakes.windows->windowsFrontToBack.back();
  }
  platform::FakeWindowSystem::Window* window(std::uint32_t id) {
    for (auto& w : fakes.windows->windowsFrontToBack)
      if (w.id == id) return &w;
    return nullptr;
  }
  void closeWindow(std::uint32_t id) {
    auto& list = fakes.windows->windowsFrontToBack;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& w) { return w.id == id; }), list.end());
  }
  void makeFrontmost(std::int32_t front) { workspace.activate(front); }

  // Presents at the current time and keeps what the completion got.
  void present(AppVeils& veils, std::vector<platform::QuartzRect> frames = {}) {
    completions = 0;
    reached.reset();
    veils.present(Date(1000), frames, [this](std::optional<Reach> reach) {
      ++completions;
      reached = std::move(reach);
    });
  }

  // A rectangle of the window server's space in the window space, over the fake screen.
  platform::AppKitRect appKit(const platform::QuartzRect& rect) const {
    return ScreenCoordinates::appKitRect(rect, fakes.screens.get());
  }
  // The recording panel made n-th (0 the first).
  RecordingVeilPanel& made(std::size_t n) { return *panels.made.at(n); }
  // The visible veil panel standing over the window's frame, or null.
  RecordingVeilPanel* panelOver(platform::QuartzRect frame) {
    for (auto& p : panels.made)
      if (p->kind() == VeilPanel::Kind::veil && p->isVisible() &&
          p->frame() == ScreenCoordinates::appKitRect(frame, fakes.screens.get()))
        return p.get();
    return nullptr;
  }
  std::size_t visiblePanels() const {
    return std::count_if(panels.made.begin(), panels.made.end(), [](const auto& p) { return p->isVisible(); });
  }

  // Trust is the window system's, in a session that is not Wayland's.
  vossa::testsupport::ScopedEnv session{"XDG_SESSION_TYPE", "x11"};
  FakeDesktop fakes;
  ManualExecutor executor;
  platform::FakeWorkspace workspace;
  RecordingVeilPanelFactory panels;
  AppIdentity identity{"com.example.Game", "Game", pid, std::nullopt};
  BlockDecision decision{"Game is blocked", std::nullopt, std::string("Blocking began"), std::nullopt};
  int pauseContentsMade = 0;
  int completions = 0;
  std::optional<Reach> reached;
};

}  // namespace vossa::blocking::testing
