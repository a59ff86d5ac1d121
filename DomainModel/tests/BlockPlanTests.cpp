/*
 * Checks the values a plan is made of and the questions a finished BlockPlan answers: whether an
 * app or website is open, which source blocks it, and what an unlock would be for. Hand-built
 * plans pin single rules, while two seeded tests build random plans and compare the answers with
 * ScanningPlan, a plain walk over the same plan's sources and grants. One of these builds plans
 * directly and the other goes through BlockPlanner, so lists shared between sources are covered
 * too. Answers that name a source point into the plan's own sources, so they are compared by
 * address or by position in that plan.
 */
#include <DomainModel/BlockInput.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/BlockPlanner.h>
#include <DomainModel/Websites.h>

#include <VossaDomainTestKit/Blocks.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>
#include <unordered_set>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

const UUID planBlockA = *UUID::parse("00000000-0000-4000-8000-0000000001A0");
const UUID planBlockB = *UUID::parse("00000000-0000-4000-8000-0000000001B0");
const UUID planFocusID = *UUID::parse("00000000-0000-4000-8000-0000000001F0");
const UUID planListID = *UUID::parse("00000000-0000-4000-8000-0000000001C0");
// Seconds since the start of 2001 in UTC. 789264000 is 9135 whole days of 86400 seconds, so in UTC
// this instant falls on 00:00. The planner test with ranges that start at 00:00 relies on that.
const Date planNoon(789264000);

const AppID chat("com.example.Chat");
const AppID editor("com.example.Editor");
const AppID game("com.example.Game");
const AppCategory games("public.app-category.games");

// Sites stay a vector because their order counts: unlockTarget() names the first one that covers a
// host. Apps and categories are sets, where order and repeats have no effect.
BlockContent contentOf(std::set<AppID> apps, std::set<AppCategory> categories, std::vector<std::string> sites) {
  return BlockContent{AppSelection{std::move(apps), std::move(categories)}, std::move(sites)};
}

// The interval opens 600 seconds before planNoon, so planNoon lies inside it for a positive
// endsIn. The two trailing nullopts leave out the occurrence start, which then falls back to the
// interval's start, and the Ultra Hard end.
ActiveSource blockSource(UUID id, Strictness strictness, BlockContent content, double endsIn = 3600) {
  return ActiveSource(ActiveSource::Kind::block(id), "Block", DateInterval(planNoon - 600, planNoon + endsIn),
                      strictness, std::move(content), std::nullopt, std::nullopt);
}

// Grants made here share one fixed id, so tests tell them apart by target and start. The default
// window runs for 300 seconds, with the start included and the end excluded.
UnlockGrant grant(UnlockTarget target, Date start, UnlockWindow window = UnlockWindow::five) {
  return UnlockGrant(*UUID::parse("00000000-0000-4000-8000-0000000001D0"), std::move(target), std::nullopt,
                     std::nullopt, start, window);
}


// The comparison is strict on both sides: 0.999 seconds early or late still names the same
// occurrence, exactly 1.0 does not. The Block has to agree too, so the same start under planBlockB
// fails even at offset 0.
TEST(EndedOccurrence, MatchesStartsLessThanOneSecondApart) {
  using namespace VOSSA_FILE;
  EndedOccurrence ended{planBlockA, planNoon, planNoon + 100};
  struct Case {
    UUID block;
    double offset;
    bool matches;
  } cases[] = {
      {planBlockA, 0, true},      {planBlockA, 0.999, true},  {planBlockA, -0.999, true},
      {planBlockA, 1.0, false},   {planBlockA, -1.0, false},  {planBlockB, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(ended.matches(c.block, planNoon + c.offset), c.matches);
  }

  BlockInput input;
  EXPECT_FALSE(input.isEnded(planBlockA, planNoon));
  // The entry of the other Block comes first, so the lookup has to go on past it to find the match
  // half a second away.
  input.endedOccurrences = {EndedOccurrence{planBlockB, planNoon, planNoon}, ended};
  EXPECT_TRUE(input.isEnded(planBlockA, planNoon + 0.5));
  EXPECT_FALSE(input.isEnded(planBlockA, planNoon + 1.0));

  // Equality takes endedAt into account although matches() does not. The two copies of ended
  // collapse into one, while the entry that ended a second later (101 instead of 100) stays
  // separate, which makes two.
  std::unordered_set<EndedOccurrence> set{ended, ended, EndedOccurrence{planBlockA, planNoon, planNoon + 101}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(EndedOccurrenceJSON, FormAndRequiredKeys) {
  using namespace VOSSA_FILE;
  EndedOccurrence ended{planBlockA, planNoon, planNoon + 100};
  auto text = json::encode(ended, DateStrategy::secondsSince2001);
  ASSERT_TRUE(text.has_value());
  // Both sides are compared as parsed JSON, so neither the order of the keys nor writing 789264000
  // as 789264000.0 matters.
  EXPECT_EQ(nlohmann::json::parse(*text),
            nlohmann::json::parse(R"({"blockID":"00000000-0000-4000-8000-0000000001A0",)"
                                  R"("occurrenceStart":789264000,"endedAt":789264100})"));
  EXPECT_EQ(json::decode<EndedOccurrence>(*text, DateStrategy::secondsSince2001).value(), ended);
  // Each text breaks one rule: the first has no endedAt, the second has a blockID that is no UUID,
  // the third gives occurrenceStart as a string. Decoding has to report failure rather than fill
  // in a default.
  for (const char* bad : {R"({"blockID":"00000000-0000-4000-8000-0000000001A0","occurrenceStart":1})",
                          R"({"blockID":"nope","occurrenceStart":1,"endedAt":2})",
                          R"({"blockID":"00000000-0000-4000-8000-0000000001A0","occurrenceStart":"1","endedAt":2})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(json::decode<EndedOccurrence>(bad, DateStrategy::secondsSince2001).has_value());
  }
}

TEST(BlockInput, ListsByIDKeepsTheFirstListOfAnIdAndApplyTakesTheStep) {
  using namespace VOSSA_FILE;
  BlockInput input;
  input.lists = {AppList(planListID, "First", Look{}, std::nullopt, {}, {}, {"a.com"}, planNoon),
                 AppList(planListID, "Second", Look{}, std::nullopt, {}, {}, {"b.com"}, planNoon)};
  auto byID = input.listsByID();
  ASSERT_EQ(byID.size(), 1u);
  EXPECT_EQ(byID.at(planListID).name, "First");
  ASSERT_NE(input.list(planListID), nullptr);
  // Compared by address, since list() hands out a pointer into input.lists and not a copy.
  // Changing that vector can leave such a pointer dangling.
  EXPECT_EQ(input.list(planListID), &input.lists[0]);
  EXPECT_EQ(input.list(planBlockA), nullptr);

  // apply() carries the step's last look and steadiness into the input, where steady is called
  // clockSteady, and leaves the lists as they were.
  TrustedStep step;
  step.lastLook = TrustedInstant{40};
  step.steady = true;
  input.apply(step);
  EXPECT_EQ(input.lastLook, TrustedInstant{40});
  EXPECT_TRUE(input.clockSteady);
  EXPECT_EQ(input.lists.size(), 2u);
}

TEST(BlockInputJSON, OptionalKeysLeftOutAndRequiredKeysEnforced) {
  using namespace VOSSA_FILE;
  BlockInput input;
  input.lists = {AppList(planListID, "Work", Look{}, std::nullopt, {AppRef{chat, "Chat"}}, {}, {"a.com"}, planNoon)};
  input.grants = {grant(UnlockTarget::app(chat), planNoon)};
  input.endedOccurrences = {EndedOccurrence{planBlockA, planNoon, planNoon + 5}};
  input.runs = {UltraHardRun(RunSource::block(planBlockA, planNoon), TrustedInstant{10}, 60, TrustedInstant{5}, planNoon)};
  input.alwaysOpen = {editor};
  input.focusName = "Focus";
  input.focusFilterName = "Focus filter";

  auto text = json::encode(input, DateStrategy::secondsSince2001);
  ASSERT_TRUE(text.has_value());
  auto object = nlohmann::json::parse(*text);
  // Absent optionals are left out of the object rather than written as null.
  EXPECT_FALSE(object.contains("focus"));
  EXPECT_FALSE(object.contains("lastLook"));
  EXPECT_FALSE(object.contains("focusFilter"));
  EXPECT_EQ(object["alwaysOpen"], nlohmann::json::parse(R"(["com.example.Editor"])"));
  EXPECT_EQ(json::decode<BlockInput>(*text, DateStrategy::secondsSince2001).value(), input);

  // The second round trip fills the three optionals the first one left empty, so a field that is
  // written but not read back shows up as an unequal input.
  input.focus = FocusSession(planFocusID, planNoon, FocusSession::Duration::short_, {planListID}, Mode::firm, true,
                             std::nullopt);
  input.lastLook = TrustedInstant{7};
  input.clockSteady = true;
  input.focusFilter = FocusFilter{{planListID}, Mode::firm, planNoon};
  text = json::encode(input, DateStrategy::secondsSince2001);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(json::decode<BlockInput>(*text, DateStrategy::secondsSince2001).value(), input);

  // Keys with a natural empty value, such as runs or alwaysOpen, are required all the same: an
  // input that lacks one fails to decode instead of passing as having none. The loop takes each
  // key out of a fresh parse, so one absence is tested at a time.
  for (const char* key : {"clockSteady", "blocks", "runs", "focusName", "alwaysOpen"}) {
    SCOPED_TRACE(key);
    auto missing = nlohmann::json::parse(*text);
    missing.erase(key);
    EXPECT_FALSE(json::decode<BlockInput>(missing.dump(), DateStrategy::secondsSince2001).has_value());
  }
  // Reading is more lenient than writing: a null focus counts as no focus, although encoding would
  // have dropped the key.
  auto nullFocus = nlohmann::json::parse(*text);
  nullFocus["focus"] = nullptr;
  auto read = json::decode<BlockInput>(nullFocus.dump(), DateStrategy::secondsSince2001);
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->focus.has_value());
}

TEST(ActiveSource, MakerKindsAndEquality) {
  using namespace VOSSA_FILE;
  ActiveSource s = blockSource(planBlockA, Strictness::firm, contentOf({chat}, {}, {}));
  EXPECT_EQ(s.occurrenceStart, planNoon - 600);  // absent: the interval's start
  EXPECT_EQ(s.blockID(), planBlockA);
  EXPECT_EQ(s.focusID(), std::nullopt);
  EXPECT_FALSE(s.isOpenEnded());

  // An occurrence start that is given is kept even when it differs from the interval's start. Here
  // it lies 5 seconds earlier.
  ActiveSource focus(ActiveSource::Kind::focus(planFocusID), "Focus", DateInterval(planNoon, planNoon + 60),
                     Strictness::gentle, {}, planNoon - 5, planNoon + 90);
  EXPECT_EQ(focus.occurrenceStart, planNoon - 5);
  EXPECT_EQ(focus.focusID(), planFocusID);
  EXPECT_EQ(focus.blockID(), std::nullopt);
  // An end at Date::distantFuture() is what makes a source open-ended; the constructor takes no
  // separate flag for it.
  ActiveSource filter(ActiveSource::Kind::focusFilter(), "Filter", DateInterval(planNoon, Date::distantFuture()),
                      Strictness::gentle, {}, std::nullopt, std::nullopt);
  EXPECT_TRUE(filter.isOpenEnded());

  // The same UUID under two kinds must not compare equal, or a Block and a focus session with one
  // id would be taken for each other.
  EXPECT_NE(ActiveSource::Kind::block(planBlockA), ActiveSource::Kind::focus(planBlockA));
  ActiveSource renamed = s;
  renamed.name = "Blocke\xCC\x81";  // canonically equal to "Blocké"
  ActiveSource composed = s;
  composed.name = "Block\xC3\xA9";
  EXPECT_EQ(renamed, composed);
  ActiveSource moved = s;
  moved.ultraHardUntil = planNoon;
  EXPECT_NE(moved, s);
  // Five entries make three: s twice, moved with its own ultraHardUntil, and renamed together with
  // composed. The last two can collapse reliably only if the hash follows the same canonical form
  // as equality; a hash over the raw bytes of the name would tell them apart.
  std::unordered_set<ActiveSource> set{s, s, moved, renamed, composed};
  EXPECT_EQ(set.size(), 3u);
}

TEST(BlockPlan, EmptyPlanOpensEverything) {
  using namespace VOSSA_FILE;
  const BlockPlan& empty = BlockPlan::empty();
  // empty() returns a reference to one shared plan, so two calls give the same address.
  EXPECT_EQ(&empty, &BlockPlan::empty());
  EXPECT_FALSE(empty.isBlocking());
  EXPECT_EQ(empty.strictness(), std::nullopt);
  EXPECT_FALSE(empty.isUltraHardRunning());
  EXPECT_TRUE(empty.isOpen(chat, games));
  EXPECT_TRUE(empty.isOpen("example.com"));
  // With no sources there is no first one to fall back on, so the forms of source() answer null
  // here. Callers have to check for that before they read a name or an interval.
  EXPECT_EQ(empty.source(std::optional<AppID>(chat), std::nullopt), nullptr);
  EXPECT_EQ(empty.source("example.com"), nullptr);
  EXPECT_EQ(empty.source(std::optional<UnlockTarget>(), std::nullopt), nullptr);
  EXPECT_EQ(empty.ultraHardCapAt(), std::nullopt);
  EXPECT_EQ(empty.ultraHardEndsIn(), std::nullopt);
}

TEST(BlockPlan, AppQueriesAlwaysOpenGrantsAndFallbackSource) {
  using namespace VOSSA_FILE;
  // The always-open app is spelled in capitals and still has to open chat, since AppID compares by
  // a key that ignores case. chat is shielded by the second source, so an answer that names the
  // first one can only come from the fallback.
  const BlockPlan plan({blockSource(planBlockA, Strictness::firm, contentOf({editor}, {}, {})),
                        blockSource(planBlockB, Strictness::firm, contentOf({chat}, {games}, {}))},
                       {grant(UnlockTarget::app(game), planNoon)}, {}, {AppID("COM.EXAMPLE.CHAT")}, std::nullopt,
                       std::nullopt);

  // Always open wins over a shielding source; its source falls back to the first one.
  EXPECT_TRUE(plan.isOpen(chat, std::nullopt));
  EXPECT_EQ(plan.source(std::optional<AppID>(chat), std::nullopt), &plan.sources()[0]);
  // An app grant opens exactly that app although its category is shielded.
  EXPECT_TRUE(plan.isOpen(game, games));
  EXPECT_FALSE(plan.isOpen(AppID("com.example.OtherGame"), games));
  EXPECT_EQ(plan.source(std::optional<AppID>(AppID("com.example.OtherGame")), games), &plan.sources()[1]);
  // Covered by nothing: open, and the plan's first source is named.
  EXPECT_TRUE(plan.isOpen(AppID("com.example.Notes"), std::nullopt));
  EXPECT_EQ(plan.source(std::optional<AppID>(AppID("com.example.Notes")), std::nullopt), &plan.sources()[0]);
  // A query without an app is no error; it falls back to the first source as well.
  EXPECT_EQ(plan.source(std::optional<AppID>(), std::nullopt), &plan.sources()[0]);
  // The target form.
  EXPECT_EQ(plan.source(std::optional<UnlockTarget>(UnlockTarget::app(AppID("com.example.x"))), games),
            &plan.sources()[1]);
  EXPECT_EQ(plan.source(std::optional<UnlockTarget>(), std::nullopt), &plan.sources()[0]);
}

TEST(BlockPlan, WebsiteQueriesGrantsCoverSubdomainsAndUnlocksNameTheBlockedDomain) {
  using namespace VOSSA_FILE;
  // Inside the second source b.video.com stands before video.com, and that decides the unlock
  // target below: x.b.video.com is covered by both and takes the one listed first. With the two
  // swapped it would be video.com.
  const BlockPlan plan({blockSource(planBlockA, Strictness::firm, contentOf({}, {}, {"news.com"})),
                        blockSource(planBlockB, Strictness::gentle, contentOf({}, {}, {"b.video.com", "video.com"}))},
                       {grant(UnlockTarget::website("news.com"), planNoon)}, {}, {}, std::nullopt, std::nullopt);

  EXPECT_TRUE(plan.isOpen("news.com"));
  EXPECT_TRUE(plan.isOpen("m.news.com"));
  EXPECT_FALSE(plan.isOpen("a.b.video.com"));
  // othervideo.com ends in the letters of video.com but has no dot in front of them, so it is
  // another domain and stays open.
  EXPECT_TRUE(plan.isOpen("othervideo.com"));
  // Hosts as a browser hands them over.
  EXPECT_FALSE(plan.isOpen(" A.B.Video.COM. "));
  // Surrounding spaces, capitals and a final dot are removed before matching, so this is looked up
  // as video.com.
  EXPECT_EQ(plan.source("Video.com."), &plan.sources()[1]);
  EXPECT_EQ(plan.source("plain.org"), &plan.sources()[0]);
  EXPECT_EQ(plan.source(std::optional<UnlockTarget>(UnlockTarget::website("video.com")), std::nullopt),
            &plan.sources()[1]);

  // The first domain of the first blocking source that covers the host.
  EXPECT_EQ(plan.unlockTarget("x.b.video.com"), UnlockTarget::website("b.video.com"));
  EXPECT_EQ(plan.unlockTarget("www.news.com"), UnlockTarget::website("news.com"));
  // A host that no source covers becomes its own target, in normalised form: Plain.ORG. gives
  // plain.org.
  EXPECT_EQ(plan.unlockTarget("Plain.ORG."), UnlockTarget::website("plain.org"));

  // unlock(): exact target, active window [start, start + 300).
  EXPECT_EQ(plan.unlock(UnlockTarget::website("news.com"), planNoon), &plan.unlocks()[0]);
  EXPECT_EQ(plan.unlock(UnlockTarget::website("news.com"), planNoon + 299.9), &plan.unlocks()[0]);
  EXPECT_EQ(plan.unlock(UnlockTarget::website("news.com"), planNoon + 300), nullptr);
  EXPECT_EQ(plan.unlock(UnlockTarget::website("news.com"), planNoon - 0.1), nullptr);
  // isOpen() lets m.news.com through on the grant for news.com, but unlock() looks for a grant of
  // exactly the target it is given and finds none. For a host, go through unlockTarget() first,
  // which leads to news.com.
  EXPECT_EQ(plan.unlock(UnlockTarget::website("m.news.com"), planNoon), nullptr);
}

TEST(BlockPlan, StrictnessIsTheHighestAmongTheSources) {
  using namespace VOSSA_FILE;
  std::vector<ActiveSource> sources = {blockSource(planBlockA, Strictness::gentle, {}),
                                       blockSource(planBlockB, Strictness::firm, {})};
  const BlockPlan firm(sources, {}, {}, {}, std::nullopt, std::nullopt);
  EXPECT_TRUE(firm.isBlocking());
  EXPECT_EQ(firm.strictness(), Strictness::firm);
  EXPECT_FALSE(firm.isUltraHardRunning());
  sources.push_back(blockSource(planBlockB, Strictness::ultraHard, {}));
  const BlockPlan plan(sources, {}, {}, {}, std::nullopt, std::nullopt);
  EXPECT_EQ(plan.strictness(), Strictness::ultraHard);
  // The plan was built without runs, and one source of Ultra Hard strictness is enough for this
  // answer. It comes from the sources, not from the list of runs.
  EXPECT_TRUE(plan.isUltraHardRunning());

  BlockPlan other = plan;
  EXPECT_EQ(other, plan);
  EXPECT_EQ(std::hash<BlockPlan>{}(other), std::hash<BlockPlan>{}(plan));
  // Zero seconds until the end and no end at all are different values, so this one field makes the
  // plans differ.
  other = BlockPlan(sources, {}, {}, {}, std::nullopt, 0.0);
  EXPECT_NE(other, plan);
}


// The plan's queries as a plain walk over every source, grant and website, to check the indexed
// answers against.
struct ScanningPlan {
  // Held by reference, so a ScanningPlan must not outlive the plan it reads.
  const BlockPlan& plan;

  // A domain covers itself and the hosts below it. For b.video.com and video.com the character at
  // 11 - 9 - 1 = 1 is the dot, so it is covered; for othervideo.com the one at 14 - 9 - 1 = 4 is
  // an r, so it is not. The size check comes first because the index would wrap around for a host
  // no longer than the domain.
  static bool covered(std::string_view host, std::string_view domain) {
    return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                              host[host.size() - domain.size() - 1] == '.');
  }
  // Takes the websites in the order the source lists them and returns the first that covers host,
  // or null. It gives back the domain and not just a yes, because unlockTarget() has to name it.
  const std::string* match(const std::string& host, const ActiveSource& s) const {
    for (const auto& d : s.content().websites)
      if (covered(host, d)) return &d;
    return nullptr;
  }
  const ActiveSource* front() const { return plan.sources().empty() ? nullptr : &plan.sources().front(); }

  // The order matters: always-open apps and grants are looked at before the sources, so they win
  // over a source that shields the app. What no source shields is open.
  bool isOpen(const AppID& app, const std::optional<AppCategory>& category) const {
    if (plan.alwaysOpen().contains(app)) return true;
    for (const auto& g : plan.unlocks())
      if (g.target.opens(app)) return true;
    for (const auto& s : plan.sources())
      if (s.shields(app, category)) return false;
    return true;
  }
  // Always-open apps play no part for websites. The host is normalised here, but granted and
  // blocked domains are compared as they are stored, so they have to be in normalised form
  // already.
  bool isOpen(std::string_view rawHost) const {
    const std::string host = Websites::normalizedHost(rawHost);
    for (const auto& g : plan.unlocks())
      if (const auto* w = g.target.asWebsite(); w && covered(host, w->domain)) return true;
    for (const auto& s : plan.sources())
      if (match(host, s)) return false;
    return true;
  }
  // Grants are not looked at, so an app opened by one still gets the source that shields it. An
  // absent app, an always-open one and one that no source shields get the first source, or null in
  // a plan without sources.
  const ActiveSource* source(const std::optional<AppID>& app, const std::optional<AppCategory>& category) const {
    if (app && !plan.alwaysOpen().contains(*app))
      for (const auto& s : plan.sources())
        if (s.shields(*app, category)) return &s;
    return front();
  }
  const ActiveSource* source(std::string_view rawHost) const {
    const std::string host = Websites::normalizedHost(rawHost);
    for (const auto& s : plan.sources())
      if (match(host, s)) return &s;
    return front();
  }
  UnlockTarget unlockTarget(std::string_view rawHost) const {
    const std::string host = Websites::normalizedHost(rawHost);
    for (const auto& s : plan.sources())
      if (const std::string* d = match(host, s)) return UnlockTarget::website(*d);
    return UnlockTarget::website(host);
  }
};

// Application names for the seeded comparisons: case variants of one name count as different apps.
const std::vector<std::string> seededAppNames = {"com.example.Chat", "COM.EXAMPLE.CHAT", "com.example.Game",
                                                 "com.example.Editor", "com.example.Notes", "org.sample.Mail",
                                                 "org.sample.mail", "net.x.Y"};


TEST(BlockPlan, IndexedQueriesAnswerAsAWalkOverEverySource) {
  using namespace VOSSA_FILE;
  // The fixed seed gives the same draws on each run of a build, so a failing round can be
  // repeated. The round number in the trace tells which one it was.
  std::mt19937 rng(20260105);
  auto pick = [&](const auto& options) { return options[rng() % options.size()]; };
  auto chance = [&](unsigned percent) { return rng() % 100 < percent; };
  const std::vector<std::string>& appNames = seededAppNames;
  // Names around games: with a prefix, in other case, and with nothing in front of the hyphen.
  // Which of them a shielded category covers is decided by shields(), which the reference calls;
  // the test states no rule of its own.
  const std::vector<std::string> categoryNames = {"public.app-category.games", "public.app-category.action-games",
                                                  "Public.App-Category.Puzzle-Games", "public.app-category.news",
                                                  "public.app-category.productivity", "public.app-category.-games"};
  // Overlapping domains make the order of sources and websites matter: a.b.video.com can be
  // covered by itself, b.video.com, video.com and com at once. The empty string stands for a
  // domain without labels.
  const std::vector<std::string> domains = {"video.com", "b.video.com", "news.com", "m.news.com", "a.b.video.com",
                                            "com", "othervideo.com", "x.org", ""};
  // These parts join into odd hosts, with empty labels, lone dots, spaces, capitals or a trailing
  // dot. The reference puts them through Websites::normalizedHost, and the plan has to arrive at
  // the same answer.
  const std::vector<std::string> hostParts = {"video.com", "b.video.com", "news.com", "www", "a", "Video.COM",
                                              "x.org", "com", ".", "", " ", "othervideo.com", "m.news.com."};

  for (int round = 0; round < 300; ++round) {
    std::vector<ActiveSource> sources;
    // Zero to four sources. Rounds with none check that source() gives null and that apps and
    // hosts are open.
    const unsigned sourceCount = rng() % 5;
    for (unsigned i = 0; i < sourceCount; ++i) {
      BlockContent content;
      for (unsigned k = rng() % 4; k > 0; --k) content.selection.apps.insert(AppID(pick(appNames)));
      for (unsigned k = rng() % 3; k > 0; --k) content.selection.categories.insert(AppCategory(pick(categoryNames)));
      for (unsigned k = rng() % 4; k > 0; --k) {
        const std::string d = pick(domains);
        // A domain the source already has is added again one time in five, so lists with repeats
        // occur as well. The chance is drawn just for such repeats, because the first condition
        // short-circuits.
        if (std::find(content.websites.begin(), content.websites.end(), d) == content.websites.end() || chance(20))
          content.websites.push_back(d);
      }
      // Up to four sources share two Block ids, so an id does not identify a source here and the
      // comparison below goes by position.
      sources.push_back(blockSource(chance(50) ? planBlockA : planBlockB, Strictness::firm, std::move(content)));
    }
    std::vector<UnlockGrant> grants;
    for (unsigned k = rng() % 3; k > 0; --k)
      grants.push_back(grant(chance(50) ? UnlockTarget::app(AppID(pick(appNames))) : UnlockTarget::website(pick(domains)),
                             planNoon));
    std::set<AppID> alwaysOpen;
    if (chance(30)) alwaysOpen.insert(AppID(pick(appNames)));
    const BlockPlan built(std::move(sources), std::move(grants), {}, std::move(alwaysOpen), std::nullopt, std::nullopt);
    // A copy indexes its own storage; a moved plan carries its index along.
    const BlockPlan copied = built;
    BlockPlan moved = BlockPlan(copied);

    for (const BlockPlan* plan : {&built, &copied, static_cast<const BlockPlan*>(&moved)}) {
      const ScanningPlan reference{*plan};
      // Turns a source pointer into its position in this plan, or -1 for null, so a mismatch
      // prints as two readable numbers. The subtraction is valid just for pointers into this very
      // plan's vector.
      auto at = [&](const ActiveSource* s) { return s ? s - plan->sources().data() : -1; };
      for (int q = 0; q < 20; ++q) {
        const AppID app(pick(appNames));
        const std::optional<AppCategory> category =
            chance(60) ? std::optional<AppCategory>(AppCategory(pick(categoryNames))) : std::nullopt;
        std::string host = pick(hostParts);
        // Puts up to two more parts in front. One time in five the dot is left out, which can give
        // hosts such as avideo.com that end like a blocked domain without lying below it.
        for (unsigned k = rng() % 3; k > 0; --k) host = pick(hostParts) + (chance(80) ? "." : "") + host;
        SCOPED_TRACE(testing::Message() << "round " << round << " app " << app.bundleIdentifier() << " host '"
                                        << host << "'");
        EXPECT_EQ(plan->isOpen(app, category), reference.isOpen(app, category));
        EXPECT_EQ(at(plan->source(std::optional<AppID>(app), category)), at(reference.source(app, category)));
        EXPECT_EQ(plan->isOpen(std::string_view(host)), reference.isOpen(host));
        EXPECT_EQ(at(plan->source(std::string_view(host))), at(reference.source(host)));
        EXPECT_EQ(plan->unlockTarget(host), reference.unlockTarget(host));
        // For a website target the category must have no influence: the expected source depends on
        // the host alone.
        EXPECT_EQ(at(plan->source(std::optional<UnlockTarget>(UnlockTarget::website(host)), category)),
                  at(reference.source(host)));
      }
    }
  }
}

TEST(BlockPlan, PlannedFromSharedListsAnswersAsAWalkOverTheResolvedContent) {
  using namespace VOSSA_FILE;
  std::mt19937 rng(20261216);
  auto pick = [&](const auto& options) { return options[rng() % options.size()]; };
  auto chance = [&](unsigned percent) { return rng() % 100 < percent; };
  const std::vector<std::string>& appNames = seededAppNames;
  const std::vector<std::string> categoryNames = {"public.app-category.games", "public.app-category.action-games",
                                                  "Public.App-Category.Puzzle-Games", "public.app-category.news"};
  const std::vector<std::string> domains = {"video.com", "b.video.com", "news.com", "m.news.com", "com", "x.org"};
  const std::vector<std::string> hostParts = {"video.com", "b.video.com", "news.com", "www", "Video.COM", "x.org",
                                              "com", "m.news.com."};
  const Calendar utc(TimeZone::fromIdentifier("UTC").value());
  const Moment now{planNoon, TrustedInstant{5000}};
  // Builds a UUID whose last group is four hex digits of kind and eight of n, so numbered(2, 3)
  // ends in 000200000003. Lists use kind 1, Blocks 2 and the focus session 3, which keeps their
  // ids apart. A UUID text has 36 characters, and the buffer adds one for the closing zero.
  auto numbered = [](unsigned kind, unsigned n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%04X%08X", kind, n);
    return *UUID::parse(text);
  };
  // Gives zero up to and including most apps. The same name can be drawn twice, so merging of
  // equal members is exercised too.
  auto someApps = [&](unsigned most) {
    std::vector<AppRef> apps;
    for (unsigned k = rng() % (most + 1); k > 0; --k) apps.push_back(AppRef{AppID(pick(appNames)), "App"});
    return apps;
  };
  auto someSites = [&](unsigned most) {
    std::vector<std::string> sites;
    for (unsigned k = rng() % (most + 1); k > 0; --k) sites.push_back(pick(domains));
    return sites;
  };

  for (int round = 0; round < 150; ++round) {
    BlockInput in;
    const unsigned listCount = 1 + rng() % 5;
    for (unsigned l = 0; l < listCount; ++l) {
      std::set<AppCategory> categories;
      if (chance(30)) categories.insert(AppCategory(pick(categoryNames)));
      in.lists.emplace_back(numbered(1, l), "List", Look{}, std::nullopt, someApps(4), std::move(categories),
                            someSites(4), Date(0));
    }
    // A later list with a taken id is never the one named.
    if (chance(30)) in.lists.emplace_back(numbered(1, 0), "Shadow", Look{}, std::nullopt, someApps(2),
                                          std::set<AppCategory>{}, someSites(2), Date(0));
    // Every list, or some of them with repeats and an id naming no list.
    auto someLists = [&] {
      std::vector<UUID> ids;
      if (chance(40)) {
        for (unsigned l = 0; l < listCount; ++l) ids.push_back(numbered(1, l));
      } else {
        // The remainder can be listCount itself, one past the last list. With three lists the
        // numbers 0 to 2 are real and 3 names none.
        for (unsigned k = rng() % 4; k > 0; --k) ids.push_back(numbered(1, rng() % (listCount + 1)));
      }
      return ids;
    };
    // b counts down to 1, so the ids are unique and the ranges end between 13:00 and 16:00. They
    // begin at 00:00 UTC, which is exactly planNoon, so now is the first instant of each Block's
    // occurrence.
    for (unsigned b = rng() % 5; b > 0; --b)
      in.blocks.push_back(domaintest::testBlock({.id = numbered(2, b),
                                                 .lists = someLists(),
                                                 .apps = chance(50) ? someApps(2) : std::vector<AppRef>{},
                                                 .websites = chance(50) ? someSites(2) : std::vector<std::string>{},
                                                 .schedule = Schedule::range(Weekdays::everyDay(), TimeOfDay(0, 0),
                                                                             TimeOfDay(12 + b, 0)),
                                                 .mode = chance(50) ? Mode::firm : Mode::gentle}));
    // A medium session lasts 50 minutes, so one begun a minute ago is still running.
    if (chance(50))
      in.focus = FocusSession(numbered(3, 0), planNoon - 60, FocusSession::Duration::medium, someLists(), Mode::firm,
                              false, std::nullopt);
    if (chance(50)) in.focusFilter = FocusFilter{someLists(), Mode::gentle, planNoon - 3600};
    for (unsigned k = rng() % 3; k > 0; --k)
      in.grants.push_back(
          grant(chance(50) ? UnlockTarget::app(AppID(pick(appNames))) : UnlockTarget::website(pick(domains)),
                planNoon - 3600 * 12, UnlockWindow::fifteen));
    if (chance(30)) in.alwaysOpen.insert(AppID(pick(appNames)));

    const BlockPlan plan = BlockPlanner::plan(in, now, utc);
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << plan.sources().size() << " sources");
    // Each source holds what its Block, session or filter resolves to.
    const AppListsByID lists = in.listsByID();
    for (const auto& s : plan.sources()) {
      // blockID() is empty for a focus session or a filter and then equals no id, which leaves
      // block at end(). The expression below reads through block only after it has seen that the
      // id is there.
      const auto block =
          std::find_if(in.blocks.begin(), in.blocks.end(), [&](const Block& b) { return s.blockID() == b.id; });
      EXPECT_EQ(s.content(), s.blockID()   ? block->content(lists)
                             : s.focusID() ? in.focus->content(lists)
                                           : in.focusFilter->content(lists));
    }
    // Equal to the plan of the same sources with their content spelled out, and to the next pass's.
    std::vector<ActiveSource> spelledOut = plan.sources();
    // Replaces the shared lists inside each source with the plain content they resolve to. A plan
    // built from these has to be equal and hash the same, or comparing plans would report a change
    // where the same things are blocked.
    for (auto& s : spelledOut) s.sourceContent = SourceContent(s.content());
    const BlockPlan plain(spelledOut, plan.unlocks(), plan.runs(), plan.alwaysOpen(), plan.ultraHardCapAt(),
                          plan.ultraHardEndsIn());
    EXPECT_EQ(plan, plain);
    EXPECT_EQ(std::hash<BlockPlan>{}(plan), std::hash<BlockPlan>{}(plain));
    // Planning twice from one input and moment has to give equal plans; otherwise two passes could
    // not be compared to see whether something changed.
    EXPECT_EQ(BlockPlanner::plan(in, now, utc), plan);

    const ScanningPlan reference{plan};
    auto at = [&](const ActiveSource* s) { return s ? s - plan.sources().data() : -1; };
    for (int q = 0; q < 20; ++q) {
      const AppID app(pick(appNames));
      const std::optional<AppCategory> category =
          chance(60) ? std::optional<AppCategory>(AppCategory(pick(categoryNames))) : std::nullopt;
      std::string host = pick(hostParts);
      for (unsigned k = rng() % 3; k > 0; --k) host = pick(hostParts) + "." + host;
      SCOPED_TRACE(testing::Message() << "app " << app.bundleIdentifier() << " host '" << host << "'");
      EXPECT_EQ(plan.isOpen(app, category), reference.isOpen(app, category));
      EXPECT_EQ(at(plan.source(std::optional<AppID>(app), category)), at(reference.source(app, category)));
      EXPECT_EQ(plan.isOpen(std::string_view(host)), reference.isOpen(host));
      EXPECT_EQ(at(plan.source(std::string_view(host))), at(reference.source(host)));
      EXPECT_EQ(plan.unlockTarget(host), reference.unlockTarget(host));
    }
  }
}

TEST(BlockPlan, SourceContentComparesWhatItResolvesTo) {
  using namespace VOSSA_FILE;
  // Each call makes a new AppList object with the same id, so equality can neither come from the
  // pointer nor rest on the id. It has to come from the members.
  auto list = [](std::string name, std::vector<AppRef> apps, std::vector<std::string> sites,
                 std::set<AppCategory> categories = {}) {
    return std::make_shared<const AppList>(planListID, std::move(name), Look{}, std::nullopt, std::move(apps),
                                           std::move(categories), std::move(sites), Date(0));
  };
  const auto news = list("News", {AppRef{chat, "Chat"}}, {"news.com"});
  // Other spelling, name and object; the same members by key.
  const auto newsAgain = list("Again", {AppRef{AppID("COM.EXAMPLE.CHAT"), "C"}}, {"news.com"});
  const auto work = list("Work", {AppRef{editor, "Editor"}, AppRef{chat, "Chat"}}, {});
  const auto video = list("Video", {}, {"video.com", "news.com"});
  // Order counts for websites and not for apps. News then Video gives news.com, video.com, and the
  // reverse gives video.com, news.com; they stay different because a plan goes by the first
  // covering domain. chat and editor end up in one set whichever list comes first.
  struct Case {
    const char* what;
    SourceContent a, b;
    bool equal;
  } cases[] = {
      {"a list and its members spelled out", SourceContent({}, {news}), contentOf({chat}, {}, {"news.com"}), true},
      {"lists with the same members", SourceContent({}, {news}), SourceContent({}, {newsAgain}), true},
      {"lists in another order, same result", SourceContent({}, {news, work}), SourceContent({}, {work, news}), true},
      {"websites in another order", SourceContent({}, {news, video}), SourceContent({}, {video, news}), false},
      {"an own website more", SourceContent(contentOf({}, {}, {"a.com"}), {news}), SourceContent({}, {news}), false},
      {"an app more", SourceContent({}, {work}), SourceContent({}, {news}), false},
      {"a category more", SourceContent({}, {list("Games", {AppRef{chat, "Chat"}}, {"news.com"}, {games})}),
       SourceContent({}, {news}), false},
      {"nothing and an empty list", SourceContent(), SourceContent({}, {list("Empty", {}, {})}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Checked in both directions and against the resolved values, so that comparing shared lists
    // cannot drift from comparing the content spelled out.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a.value() == c.b.value(), c.equal);
  }
  // Holding a list is not the same as having content: a list without members leaves the source
  // content empty.
  EXPECT_TRUE(SourceContent({}, {list("Empty", {}, {})}).isEmpty());
  EXPECT_FALSE(SourceContent({}, {video}).isEmpty());
}

TEST(BlockPlan, AMovedFromPlanAnswersAsOneWithoutSources) {
  using namespace VOSSA_FILE;
  BlockPlan plan({blockSource(planBlockA, Strictness::firm, contentOf({chat}, {}, {"news.com"}))}, {}, {}, {},
                 std::nullopt, std::nullopt);
  // The sources move to taken, which goes on blocking. A lookup index left behind in plan would
  // refer to sources it no longer holds, so the old plan has to answer as if it had none: things
  // are open and source() is null.
  BlockPlan taken = std::move(plan);
  EXPECT_FALSE(taken.isOpen("news.com"));
  EXPECT_FALSE(taken.isOpen(chat, std::nullopt));
  // NOLINTNEXTLINE(bugprone-use-after-move): what a moved-from plan answers is the point here.
  EXPECT_TRUE(plan.isOpen("news.com"));
  EXPECT_TRUE(plan.isOpen(chat, std::nullopt));
  EXPECT_EQ(plan.source("news.com"), nullptr);
}

}  // namespace VOSSA_FILE
}  // namespace
