/*
 * Checks how raw window entries become an ordered list and how that list is narrowed to one
 * application's windows. fromEntries turns entries into WindowInfo values and numbers them by
 * position, onScreen does the same for the entries a window system reports, and appWindows filters
 * a finished list. The first two tests use hand-made values, and the last reads a fake desktop.
 */
#include "WindowSystemTesting.h"

#include <VossaBlocking/WindowInfo.h>

#include <gtest/gtest.h>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using platform::WindowEntry;

// Passes every filter rule for process 42, so each case below changes one field and tests that
// rule alone.
WindowInfo window(std::uint32_t id, std::int32_t pid = 42) { return {id, pid, {0, 0, 100, 80}, 0, 1.0, 0}; }

TEST(WindowListTest, AppWindowsKeepOnlyTheProcessOrdinaryVisibleWindows) {
  struct Case {
    const char* what;
    void (*change)(WindowInfo&);
    bool kept;
  };
  // The limits are exclusive: alpha must be above 0.01 and both sides above 1. Only layer 0
  // counts, so layers on either side of it are dropped.
  const Case cases[] = {
      {"an ordinary window", [](WindowInfo&) {}, true},
      {"alpha 0.01", [](WindowInfo& w) { w.alpha = 0.01; }, false},
      {"alpha 0.0101", [](WindowInfo& w) { w.alpha = 0.0101; }, true},
      {"alpha 0", [](WindowInfo& w) { w.alpha = 0; }, false},
      {"width exactly 1", [](WindowInfo& w) { w.frame.width = 1; }, false},
      {"height exactly 1", [](WindowInfo& w) { w.frame.height = 1; }, false},
      {"width 1.5", [](WindowInfo& w) { w.frame.width = 1.5; }, true},
      {"floating layer 3", [](WindowInfo& w) { w.layer = 3; }, false},
      {"negative layer", [](WindowInfo& w) { w.layer = -1; }, false},
      {"another process", [](WindowInfo& w) { w.pid = 43; }, false},
  };
  for (const auto& c : cases) {
    WindowInfo w = window(7);
    c.change(w);
    EXPECT_EQ(WindowList::appWindows(42, {w}).size(), c.kept ? 1u : 0u) << c.what;
  }
  // The given order stays.
  auto kept = WindowList::appWindows(42, {window(3), window(9, 43), window(1)});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].id, 3u);
  EXPECT_EQ(kept[1].id, 1u);
}

TEST(WindowListTest, EntriesWithoutRequiredFieldsAreSkippedAndLeaveGapsInTheOrder) {
  const platform::QuartzRect bounds{5, 6, 300, 200};
  std::vector<WindowEntry> entries = {
      {11, 42, bounds, 0, 0.5},
      {12, 42, std::nullopt, 0, 1.0},           // no bounds
      {13, 42, bounds, std::nullopt, std::nullopt},  // no layer, no alpha
      {std::nullopt, 42, bounds, 0, 1.0},        // no number
      {15, std::nullopt, bounds, 0, 1.0},        // no owner
      {16, 7, bounds, 20, 1.0},
  };
  auto list = WindowList::fromEntries(entries);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (WindowInfo{11, 42, bounds, 0, 0.5, 0}));
  // A missing layer becomes 0 and a missing alpha 1.0. The last field is the index in the input,
  // skipped entries included, hence 2 here and 5 for window 16.
  EXPECT_EQ(list[1], (WindowInfo{13, 42, bounds, 0, 1.0, 2}));
  EXPECT_EQ(list[2], (WindowInfo{16, 7, bounds, 20, 1.0, 5}));
}

TEST(WindowListTest, OnScreenReadsTheInstalledWindowSystemEachTime) {
  EXPECT_TRUE(WindowList::onScreen(nullptr).empty());  // no window system
  testing::FakeDesktop fakes;
  fakes.windows->windowsFrontToBack = {{.id = 1, .pid = 42, .frame = {0, 0, 400, 300}},
                                       {.id = 2, .pid = 42, .frame = {10, 10, 400, 300}, .minimized = true},
                                       {.id = 3, .pid = 50, .frame = {20, 20, 400, 300}, .layer = 3}};
  auto list = WindowList::onScreen(fakes.windows.get());
  ASSERT_EQ(list.size(), 2u);
  // The minimized window is not reported at all, so it leaves no gap: window 3 gets order 1, not
  // 2.
  EXPECT_EQ(list[1], (WindowInfo{3, 50, {20, 20, 400, 300}, 3, 1.0, 1}));
  fakes.windows->windowsFrontToBack.pop_back();
  EXPECT_EQ(WindowList::onScreen(fakes.windows.get()).size(), 1u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
