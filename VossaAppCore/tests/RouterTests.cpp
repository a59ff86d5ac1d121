/*
 * Checks how Router moves between sections, sheets and windows, and who hears about it. Fields
 * such as section and sheet notify their own observers and the router-wide one when their value
 * really changes. Calling show sets those fields and also runs the callbacks that close the
 * popover and open a window, in that order, even when no value changed. The tests without the
 * fixture pin down sheet identifiers, equality with payloads and the parsing of raw words.
 */
#include <VossaAppCore/Router.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using Sheet = Router::Sheet;
using Window = Router::Window;
using Section = Router::Section;

// A router with recording callbacks and counters of what its observers heard.
struct RouterFixture : ::testing::Test {
  // Declared before the counters and connections: members are initialised in this order, so the
  // router exists when the connections below are made, and they are destroyed before it and before
  // the counters their lambdas write to.
  Router router;
  std::vector<std::string> calls;
  int sectionChanges = 0;
  int sheetChanges = 0;
  int changes = 0;
  Connection c1 = router.section.changed.connect([this](Section) { ++sectionChanges; });
  Connection c2 = router.sheet.changed.connect([this](const std::optional<Sheet>&) { ++sheetChanges; });
  Connection c3 = router.changed.connect([this] { ++changes; });

  // Kept out of the fixture's set-up so a test can also use a router without callbacks.
  void installCallbacks() {
    router.closePopover = [this] { calls.push_back("closePopover"); };
    router.openWindow = [this](const Window& w) {
      calls.push_back(w == Window::main() ? "openWindow(main)" : "openWindow(other)");
    };
  }
};

TEST_F(RouterFixture, ShowingASectionKeepsThePresentedSheetAndBringsTheMainWindowForward) {
  installCallbacks();
  router.sheet.set(Sheet::focus());
  // Setting the sheet has already notified, so the counts start again from zero.
  sheetChanges = changes = 0;

  router.show(Section::today);
  EXPECT_EQ(router.sheet.get(), Sheet::focus());
  EXPECT_EQ(calls, (std::vector<std::string>{"closePopover", "openWindow(main)"}));
  EXPECT_EQ(sectionChanges + sheetChanges + changes, 0) << "today was already selected";

  router.show(Section::blocks, Sheet::newList());
  EXPECT_EQ(router.section.get(), Section::blocks);
  EXPECT_EQ(router.sheet.get(), Sheet::newList());
  EXPECT_EQ(sectionChanges, 1);
  EXPECT_EQ(sheetChanges, 1);
  // One call to show, but two changed fields, and the router-wide signal fires once for each.
  EXPECT_EQ(changes, 2);

  // The same section and sheet again: nobody is told, but the window still comes forward.
  calls.clear();
  router.show(Section::blocks, Sheet::newList());
  EXPECT_EQ(sectionChanges + sheetChanges, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"closePopover", "openWindow(main)"}));
}

TEST_F(RouterFixture, ShowingAWindowOnlyRunsTheCallbacks) {
  router.show(Window::main());  // no callbacks installed: nothing at all happens
  router.show(Section::today);
  EXPECT_EQ(changes, 0);

  installCallbacks();
  router.show(Window::settings(Router::SettingsPane::about));
  EXPECT_EQ(calls, (std::vector<std::string>{"closePopover", "openWindow(other)"}));
  EXPECT_EQ(changes, 0);
}

TEST_F(RouterFixture, ACallbackMayReplaceTheCallbacksWhileItRuns) {
  router.closePopover = [this] {
    calls.push_back("closePopover");
    // This empties the very callable that is running, and the next line still reads its captured
    // this. The router therefore has to keep the callable alive during the call, and has to look
    // up openWindow only after closePopover returns, or the removed callback would still run.
    router.closePopover = nullptr;
    router.openWindow = nullptr;
  };
  router.openWindow = [this](const Window&) { calls.push_back("openWindow"); };
  router.show(Window::firstRun());
  EXPECT_EQ(calls, (std::vector<std::string>{"closePopover"}));
}

TEST_F(RouterFixture, FieldsTellTheirObserversOnlyAboutRealChanges) {
  int searchChanges = 0;
  Connection c = router.listSearch.changed.connect([&](const std::string&) { ++searchChanges; });
  router.listSearch.set("mail");
  router.listSearch.set("mail");
  router.guardSetup.set(GuardSetupStep::waiting);
  router.guardSetup.set(GuardSetupStep::waiting);
  EXPECT_EQ(searchChanges, 1);
  // The one real search change plus the one real guard setup change; the repeated values add
  // nothing.
  EXPECT_EQ(changes, 2);
}

TEST(RouterSheet, Identifiers) {
  // Parsed from lower case to show that identifiers are written in upper case.
  const UUID block = *UUID::parse("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
  const UUID focus = *UUID::parse("00000000-0000-4000-8000-0000000000AB");
  const std::string B = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
  const std::string F = "00000000-0000-4000-8000-0000000000AB";
  // Where both a block and a focus are given, the block names the sheet; the focus is used only
  // without one.
  const struct {
    Sheet sheet;
    std::string id;
  } cases[] = {
      {Sheet::newBlock(), "newBlock.blank"},
      {Sheet::newBlock(domain::BlockTemplate::blank), "newBlock.blank"},
      {Sheet::newBlock(domain::BlockTemplate::weekendOff), "newBlock.weekendOff"},
      {Sheet::editBlock(block), "editBlock." + B},
      {Sheet::editList(block), "editList." + B},
      {Sheet::safetyCheck(), "safety.focus"},
      {Sheet::safetyCheck(block), "safety." + B},
      {Sheet::endEarly(std::nullopt, std::nullopt), "endEarly."},
      {Sheet::endEarly(block, focus), "endEarly." + B},
      {Sheet::endEarly(std::nullopt, focus), "endEarly." + F},
      {Sheet::emergencyExit(std::nullopt, focus), "emergency." + F},
      {Sheet::emergencyExit(block, std::nullopt), "emergency." + B},
      {Sheet::newList(), "newList"},
      {Sheet::focus(), "focus"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.sheet.id(), c.id);
  EXPECT_NE(Sheet::newBlock(), Sheet::newBlock(domain::BlockTemplate::blank)) << "same identifier, different values";
  EXPECT_NE(Sheet::endEarly(block, std::nullopt), Sheet::emergencyExit(block, std::nullopt));
}

TEST(RouterWindow, PayloadsTakePartInEquality) {
  // Leaving the pane out is a value of its own, not a short form of general.
  EXPECT_NE(Window::settings(), Window::settings(Router::SettingsPane::general));
  EXPECT_NE(Window::breathe(), Window::breathe(domain::defaultSessionKey));
  EXPECT_EQ(Window::breathe(domain::defaultSessionKey), Window::breathe(domain::defaultSessionKey));
  EXPECT_NE(Window::main(), Window::firstRun());
}

TEST(RouterRawValues, UnknownWordsGiveNothing) {
  EXPECT_EQ(domain::fromRawValue<GuardSetupStep>("done"), GuardSetupStep::done);
  EXPECT_EQ(domain::fromRawValue<GuardSetupStep>("Done"), std::nullopt);
  EXPECT_EQ(domain::fromRawValue<Section>("insights"), Section::insights);
  EXPECT_EQ(domain::fromRawValue<Section>("settings"), std::nullopt);
  EXPECT_EQ(domain::fromRawValue<Router::SettingsPane>("notifications"), Router::SettingsPane::notifications);
  EXPECT_EQ(domain::fromRawValue<Router::SettingsPane>(""), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
