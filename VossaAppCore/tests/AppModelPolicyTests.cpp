// The model as the blocking service's policy: the decisions and their texts, the record of a
// reach, and the shell's views passed through.
#include "PauseFixture.h"

#include <gtest/gtest.h>

namespace vossa::appcore::policytest {
namespace {
namespace VOSSA_FILE {

using blocking::AppIdentity;
using blocking::BlockDecision;
using data::StoredKey;
using domain::AppID;
using domain::AppRef;
using domain::Mode;
using pausetest::PauseModel;

AppRef chatRef() { return AppRef{AppID("com.example.chat"), "Chat"}; }

AppIdentity identity(std::string bundleID, std::string name, std::optional<std::string> category = std::nullopt) {
  return AppIdentity{std::move(bundleID), std::move(name), 77, std::move(category)};
}

const blocking::KnownBrowser& chrome() {
  // Looked up once and kept for the whole run, so the returned reference stays valid. The name
  // must be one the lookup knows, as the result is dereferenced without a check.
  static const blocking::KnownBrowser browser = *blocking::KnownBrowser::named("com.google.Chrome");
  return browser;
}

// The session refers to its list by ID, so the list is stored with it. A long session lasts 90
// minutes, which the tests use to place its end after that of a Block. To be called before the
// model starts.
void storeFocus(PauseModel& pm, const domain::AppList& list, Date startedAt) {
  pm.kit.store->save(list);
  pm.kit.store->set(StoredKey<domain::FocusSession>::focus(),
                    domain::FocusSession(UUID(), startedAt, domain::FocusSession::Duration::long_, {list.id},
                                         Mode::gentle, false, std::nullopt));
}

// The filter holds a list, a mode and a start but no end, which makes it the one source here
// without a time to name in the texts. To be called before the model starts.
void storeFocusFilter(PauseModel& pm, const domain::AppList& list) {
  pm.kit.store->save(list);
  pm.kit.store->set(StoredKey<domain::FocusFilter>("focusFilter"),
                    domain::FocusFilter{{list.id}, Mode::gentle, pm.kit.wall()});
}

TEST(AppModelPolicy, ABlockedAppAndHostGetTheBlocksTextsWhateverTheirCase) {
  PauseModel pm;
  pm.kit.store->save(pausetest::dayBlock("Work", Mode::gentle, {chatRef()}, {"example.com"}));
  AppModel& model = pm.start();

  // An app gets all four texts and a host just the first. The app is found whatever the case of
  // its identifier, while the texts use the name given in the identity.
  EXPECT_EQ(model.decision(identity("COM.Example.Chat", "Chat")),
            (BlockDecision{"Chat is resting until 17:00.",
                           "It wakes up at 17:00, or after a breath in the other window.",
                           "Work has begun. Chat is resting until 17:00.",
                           "Nothing interrupts what you\u2019re doing. Bring Chat forward and the breath is ready."}));
  EXPECT_EQ(model.decision("News.Example.com.", chrome()),
            (BlockDecision{"news.example.com is resting until 17:00.", std::nullopt, std::nullopt, std::nullopt}))
      << "the host is normalised before the plan is asked and in the text";
  // Blanks around the host are removed as well, and what is left is shown in lower case.
  EXPECT_EQ(model.decision(" EXAMPLE.COM ", chrome()),
            (BlockDecision{"example.com is resting until 17:00.", std::nullopt, std::nullopt, std::nullopt}));
}

TEST(AppModelPolicy, WhatThePlanLeavesOpenGetsNoDecision) {
  PauseModel pm;
  // The Block names Vossa itself too, so the first check below shows that being listed does not
  // close it.
  pm.kit.store->save(pausetest::dayBlock("Work", Mode::gentle, {chatRef(), AppRef{AppID("app.vossa.Vossa"), "Vossa"}},
                                         {"example.com", "granted.org"}));
  // Both grants start at the current wall time and run ten minutes, so the first pass keeps them
  // and the plan leaves their targets open.
  pm.kit.store->set(StoredKey<std::vector<domain::UnlockGrant>>::unlockGrants(),
                    std::vector<domain::UnlockGrant>{
                        domain::UnlockGrant(UUID(), domain::UnlockTarget::app(AppID("com.example.chat")), std::nullopt,
                                            std::nullopt, pm.kit.wall(), domain::UnlockWindow::ten),
                        domain::UnlockGrant(UUID(), domain::UnlockTarget::website("granted.org"), std::nullopt,
                                            std::nullopt, pm.kit.wall(), domain::UnlockWindow::ten)});
  AppModel& model = pm.start();

  EXPECT_EQ(model.decision(identity("App.Vossa.Vossa", "Vossa")), std::nullopt) << "always open";
  EXPECT_EQ(model.decision(identity("com.Example.CHAT", "Chat")), std::nullopt) << "granted, in another case";
  EXPECT_EQ(model.decision(identity("com.example.other", "Other")), std::nullopt) << "named by no source";
  EXPECT_EQ(model.decision(identity("org.mozilla.firefox", "Firefox")), std::nullopt)
      << "an uncovered browser rests only with the setting on";
  // The first host normalises to the granted domain. The next two contain example.com merely as
  // text: one has no dot before it, the other has more labels behind it. A plain prefix or suffix
  // comparison would wrongly block them.
  for (const char* host : {"www.Granted.ORG.", "notexample.com", "example.com.evil.net", "example.org"})
    EXPECT_EQ(model.decision(host, chrome()), std::nullopt) << host;
}

TEST(AppModelPolicy, TheFocusFilterGivesItsOwnTextsAndNoBegunLine) {
  PauseModel pm;
  storeFocusFilter(pm, pausetest::listOf({chatRef()}, {"example.com"}));
  AppModel& model = pm.start();

  // The third text, the line for a source that has begun, is absent for the filter, and the others
  // speak of the Focus ending because there is no time to give.
  EXPECT_EQ(model.decision(identity("com.example.chat", "Chat")),
            (BlockDecision{"Chat is resting while your Focus is on.",
                           "It wakes up when your Focus ends, or after a breath in the other window.", std::nullopt,
                           "Nothing interrupts what you\u2019re doing. Bring Chat forward and the breath is ready."}));
  EXPECT_EQ(model.decision("Example.com", chrome()),
            (BlockDecision{"example.com is resting while your Focus is on.", std::nullopt, std::nullopt, std::nullopt}));
}

// An uncovered browser has no source of its own: it rests until the last timed source ends.
TEST(AppModelPolicy, AnUncoveredBrowserRestsUntilTheLastTimedSourceEnds) {
  const std::string begunDetail =
      "Nothing interrupts what you\u2019re doing. Bring Firefox forward and the breath is ready.";
  {
    PauseModel pm;
    pm.kit.clocks->advance(27'570);  // 16:40
    pm.settings([](MacSettings& s) { s.blockUncoveredBrowsers = true; });
    pm.kit.store->save(pausetest::dayBlock("Work", Mode::gentle, {chatRef()}, {}));
    // Begun ten minutes ago, the session outlasts the Block by an hour, so the two sources end at
    // 17:00 and 18:00.
    storeFocus(pm, pausetest::listOf({AppRef{AppID("com.example.video"), "Video"}}),
               pm.kit.wall() - 600);  // 16:30 to 18:00
    AppModel& model = pm.start();
    // Both sources must be running, or 18:00 would not show that the later of two ends was picked.
    ASSERT_EQ(model.plan->sources().size(), 2u);
    // Neither source names the browser, and the text takes the later end: at 17:00 the session
    // would still hold it. There is no begun line, as no source is the browser's own.
    EXPECT_EQ(model.decision(identity("org.mozilla.firefox", "Firefox")),
              (BlockDecision{"Firefox is resting until 18:00.",
                             "It wakes up at 18:00, or after a breath in the other window.", std::nullopt,
                             begunDetail}));
  }
  {
    PauseModel pm;
    pm.settings([](MacSettings& s) { s.blockUncoveredBrowsers = true; });
    // The filter has no end, so there is no last time to give and the texts fall back to the
    // filter's own wording.
    storeFocusFilter(pm, pausetest::listOf({chatRef()}));
    AppModel& model = pm.start();
    EXPECT_EQ(model.decision(identity("org.mozilla.firefox", "Firefox")),
              (BlockDecision{"Firefox is resting while your Focus is on.",
                             "It wakes up when your Focus ends, or after a breath in the other window.", std::nullopt,
                             begunDetail}))
        << "only the open-ended Focus filter runs";
  }
  {
    PauseModel pm;
    // The setting alone blocks nothing. Without a running source the plan does not block, and the
    // browser stays open.
    pm.settings([](MacSettings& s) { s.blockUncoveredBrowsers = true; });
    AppModel& model = pm.start();
    EXPECT_EQ(model.decision(identity("org.mozilla.firefox", "Firefox")), std::nullopt) << "nothing runs";
  }
  {
    PauseModel pm;
    pm.settings([](MacSettings& s) { s.blockUncoveredBrowsers = true; });
    pm.kit.store->save(pausetest::dayBlock("Work", Mode::gentle, {chatRef()}, {}));
    AppModel& model = pm.start();
    blocking::Reach reach = pausetest::appReach("org.mozilla.firefox", "Firefox");
    // Shows first that the browser is blocked, so that the missing decision after opening is the
    // work of the grant.
    ASSERT_TRUE(model.decision(reach.target.asApp()->identity));
    // No source covers the browser, yet opening works, because the whole plan is gentle; the grant
    // is for the browser itself.
    model.open(reach, domain::UnlockWindow::five);
    EXPECT_EQ(model.decision(reach.target.asApp()->identity), std::nullopt) << "opened after a breath";
  }
}

TEST(AppModelPolicy, AReachIsRecordedAtTheWallClockWithItsNormalisedTarget) {
  PauseModel pm;
  pm.kit.store->save(pausetest::dayBlock("Work", Mode::gentle, {chatRef()}, {"example.com"}));
  AppModel& model = pm.start();
  // Moves the clock on without a pass, so a date taken from the last pass would differ from the
  // wall clock expected below.
  pm.kit.clocks->advance(5);

  model.didReach(pausetest::siteReach("News.Example.COM."));
  model.didReach(pausetest::appReach("COM.example.Chat", "Chat"));

  ASSERT_EQ(model.events->size(), 2u);
  EXPECT_EQ(model.events->at(0), domain::ActivityEvent::reachedFor(domain::UnlockTarget::website("example.com"),
                                                                   pm.kit.wall()))
      << "the blocking domain, at now rather than the reach's own date";
  EXPECT_EQ(model.events->at(1),
            domain::ActivityEvent::reachedFor(domain::UnlockTarget::app(AppID("com.example.chat")), pm.kit.wall()));
  // The log in memory and the one in the store must agree in content and in order.
  EXPECT_EQ(pm.kit.store->events(Date::distantPast()), *model.events) << "stored as well";
  EXPECT_EQ(pm.service->refreshes, 0u) << "recording runs no pass";
}

TEST(AppModelPolicy, TheShellsViewsArePassedThroughOrEmpty) {
  struct Recipe : platform::ViewRecipe {};
  PauseModel pm;
  AppModel& model = pm.start();
  blocking::Reach reach = pausetest::appReach("com.example.chat", "Chat");
  BlockDecision decision{"line", std::nullopt, std::nullopt, std::nullopt};

  // Before the shell has set its callbacks the model answers with an empty view instead of calling
  // an empty function, which would throw.
  EXPECT_TRUE(model.veilContent(reach).isEmpty());
  EXPECT_TRUE(model.restingContent(reach.target.asApp()->identity, decision, BlockDecision::Resting::begun).isEmpty());

  platform::AnyView pause(std::make_shared<Recipe>());
  platform::AnyView resting(std::make_shared<Recipe>());
  // Filled by the callback, to show which state reached it.
  std::optional<BlockDecision::Resting> seen;
  // Both callbacks return the real view just when they receive the expected arguments, so getting
  // that view back also proves that the reach and the decision were passed on unchanged.
  model.pauseContent = [&](const blocking::Reach& r) { return r == reach ? pause : platform::AnyView{}; };
  model.restingContentFactory = [&](const AppIdentity&, const BlockDecision& d, BlockDecision::Resting s) {
    seen = s;
    return d == decision ? resting : platform::AnyView{};
  };
  EXPECT_EQ(model.veilContent(reach), pause);
  // A different state from the one in the earlier call, so the value seen must come from this
  // call's argument.
  EXPECT_EQ(model.restingContent(reach.target.asApp()->identity, decision, BlockDecision::Resting::otherWindows),
            resting);
  EXPECT_EQ(seen, BlockDecision::Resting::otherWindows);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore::policytest
