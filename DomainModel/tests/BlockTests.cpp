/*
 * Checks the rules of a Block from its stored fields to what it enforces: strictness at a given
 * moment, name clamping, the content merged from its own extras and its lists, the problems
 * reported before saving, and the JSON form. Nearly all tests start from sampleBlock and change
 * just the fields under test, so a change to that sample reaches most of them. Lists are handed
 * over separately, in a map keyed by id, and the Block holds only their ids. The JSON tests go
 * through encodedBlock and readBlock, which must use the same date strategy for a round trip to
 * hold.
 */
#include <DomainModel/Block.h>

#include <VossaDomainTestKit/Blocks.h>

#include <Foundation/Text.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

const UUID blockID = *UUID::parse("6B29FC40-CA47-1067-B31D-00DD010662DA");
const UUID listA = *UUID::parse("00000000-0000-4000-8000-00000000000A");
const UUID listB = *UUID::parse("00000000-0000-4000-8000-00000000000B");
// Never put into a lists map, so it stands for a reference to a list that no longer resolves.
const UUID listMissing = *UUID::parse("00000000-0000-4000-8000-0000000000FF");

// Yields a Block with no problems: a name, one app, one site, one list id and a weekday schedule.
// Tests rely on that, since each problem they expect must come from their own edits. The mixed
// case in the app id is also relied on, by the content test.
Block sampleBlock(Mode mode = Mode::firm, bool ultraHard = false, std::optional<PendingTurnOff> off = std::nullopt) {
  return vossa::domain::domaintest::testBlock(
      {.id = blockID,
       .name = "Deep work",
       .look = Look{IdentityColor::lavender, IdentitySymbol::book},
       .lists = {listA},
       .apps = {AppRef{AppID("com.example.Chat"), "Chat"}},
       .websites = {"example.com"},
       .schedule = Schedule::range(Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(12, 0)),
       .mode = mode,
       .ultraHard = ultraHard,
       .ultraHardOff = off,
       .blockTemplate = BlockTemplate::deepWork,
       .createdAt = Date(789264000)});
}

AppList makeList(UUID id, std::vector<AppRef> apps, std::set<AppCategory> categories,
                 std::vector<std::string> websites) {
  return AppList(id, "List", Look{}, std::nullopt, std::move(apps), std::move(categories), std::move(websites),
                 Date(789264000));
}

std::vector<std::string> numberedSites(int from, int count) {
  std::vector<std::string> out;
  for (int i = from; i < from + count; ++i) out.push_back("site" + std::to_string(i) + ".com");
  return out;
}

Expected<Block, json::Error> readBlock(const std::string& text) {
  return json::decode<Block>(text, DateStrategy::secondsSince2001);
}

// Returns parsed JSON so that comparisons ignore key order and spacing. EXPECT is used because the
// ASSERT macros need a function that returns void.
nlohmann::json encodedBlock(const Block& b) {
  auto text = json::encode(b, DateStrategy::secondsSince2001);
  EXPECT_TRUE(text.has_value());
  return nlohmann::json::parse(*text);
}


TEST(Block, UltraHardIsKeptOnlyWithFirmMode) {
  using namespace VOSSA_FILE;
  EXPECT_FALSE(sampleBlock(Mode::gentle, true).ultraHard);
  EXPECT_TRUE(sampleBlock(Mode::firm, true).ultraHard);

  PendingTurnOff off{Date(1000), TrustedInstant{500}};
  Block b = sampleBlock(Mode::firm, true, off);
  // Setting the mode it already has must leave the flag and its pending turn-off alone; only the
  // move to gentle clears both.
  b.setMode(Mode::firm);
  EXPECT_TRUE(b.ultraHard);
  EXPECT_EQ(b.ultraHardOff, off);
  b.setMode(Mode::gentle);
  EXPECT_EQ(b.mode, Mode::gentle);
  EXPECT_FALSE(b.ultraHard);
  EXPECT_EQ(b.ultraHardOff, std::nullopt);

  // Writing the mode directly leaves the flag; the rules still read the Block as gentle.
  Block direct = sampleBlock(Mode::firm, true);
  // A plain field write skips the clearing that setMode does, so strictness has to look at the
  // mode before the flag.
  direct.mode = Mode::gentle;
  EXPECT_TRUE(direct.ultraHard);
  Moment m{Date(0), TrustedInstant{0}};
  EXPECT_EQ(direct.strictness(m), Strictness::gentle);
  EXPECT_FALSE(direct.isUltraHard(m));
}

TEST(Block, PendingTurnOffCountsOnTheTrustedClockOnly) {
  using namespace VOSSA_FILE;
  const TrustedInstant due{10000};
  // The wall date of the turn-off lies long before the moment's: it must not end Ultra Hard.
  PendingTurnOff off{Date(100), due};
  Block b = sampleBlock(Mode::firm, true, off);
  // Each wall date is chosen to mislead: 9e8 is far past the turn-off date of 100 while the
  // trusted instant is still one second short. The boundary is inclusive, so at exactly 10000 the
  // Block is already firm.
  struct Case {
    const char* what;
    Moment moment;
    Strictness expected;
  } cases[] = {
      {"one trusted second before, wall far past the turn-off", {Date(9e8), due - 1}, Strictness::ultraHard},
      {"at the trusted instant, wall before everything", {Date(-9e8), due}, Strictness::firm},
      {"after the trusted instant", {Date(0), due + 0.5}, Strictness::firm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(b.strictness(c.moment), c.expected);
    EXPECT_EQ(b.isUltraHard(c.moment), c.expected == Strictness::ultraHard);
  }

  Moment any{Date(0), TrustedInstant{0}};
  EXPECT_EQ(sampleBlock(Mode::firm, true).strictness(any), Strictness::ultraHard);
  // The turn-off is still ahead at instant 0, but a pending turn-off alone does not make a Block
  // ultra hard; the flag has to be set.
  EXPECT_EQ(sampleBlock(Mode::firm, false, off).strictness(any), Strictness::firm);
  EXPECT_EQ(sampleBlock(Mode::gentle).strictness(any), Strictness::gentle);
}

TEST(Block, ClampNameCountsUserPerceivedCharacters) {
  using namespace VOSSA_FILE;
  std::string flag = "\U0001F1EF\U0001F1F5";  // one flag: two regional indicators
  std::string flags, accented;
  // Thirty flags are sixty code points. A limit counted in code points would keep 12 flags, and
  // one counted in bytes could cut through a character.
  for (int i = 0; i < 30; ++i) flags += flag;
  for (int i = 0; i < 25; ++i) accented += "e\u0301";
  std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

  std::string clampedFlags = Block::clampName(flags);
  EXPECT_EQ(text::graphemeCount(clampedFlags), 24u);
  // The size check proves that the 24 characters kept are whole ones, since a count alone would
  // also accept a broken last flag.
  EXPECT_EQ(clampedFlags.size(), 24 * flag.size());

  std::string clampedAccents = Block::clampName(accented);
  EXPECT_EQ(text::graphemeCount(clampedAccents), 24u);
  EXPECT_EQ(clampedAccents.size(), 24 * std::string("e\u0301").size());  // no accent split off its letter

  EXPECT_EQ(Block::clampName("abcdefghijklmnopqrstuvwxyz0123"), "abcdefghijklmnopqrstuvwx");
  // The family is five code points, two of them joiners, but one perceived character. With 23
  // letters before it the name is exactly 24 long and has to stay untouched.
  EXPECT_EQ(Block::clampName(std::string(23, 'a') + family), std::string(23, 'a') + family);
  // Clamping only shortens. Outer spaces stay and count towards the limit.
  EXPECT_EQ(Block::clampName("  Evening  "), "  Evening  ");
  EXPECT_EQ(Block::clampName(""), "");
}

TEST(Block, ContentMergesExtrasAndListsInOrderOnce) {
  using namespace VOSSA_FILE;
  // The two lists overlap with each other and with the Block's extras, in sites and, apart from
  // letter case, in apps.
  AppListsByID lists;
  lists.emplace(listA, makeList(listA, {AppRef{AppID("com.example.video"), "Video"}},
                                {AppCategory("public.app-category.games")}, {"b.com", "example.com", "c.com"}));
  lists.emplace(listB, makeList(listB, {AppRef{AppID("COM.EXAMPLE.CHAT"), "Chat again"}}, {}, {"c.com", "d.com"}));

  Block b = sampleBlock();
  b.extraWebsites = {"example.com", "a.com", "example.com"};
  // Holds an unresolved id, a repeated id, and listB ahead of listA, so the merge order can be
  // told apart from the order of the map.
  b.listIDs = {listMissing, listB, listA, listB};

  BlockContent c = b.content(lists);
  // The extras come first and give example.com and a.com. The missing list adds nothing, listB
  // adds c.com and d.com, and listA adds only b.com because its other two sites were already met.
  // The second listB adds nothing.
  EXPECT_EQ(c.websites, (std::vector<std::string>{"example.com", "a.com", "c.com", "d.com", "b.com"}));
  // App ids compare without regard to letter case, so the two spellings of the chat app collapse
  // into one entry.
  EXPECT_EQ(c.selection.apps, (std::set<AppID>{AppID("com.example.chat"), AppID("com.example.video")}));
  // The Block's own app was met first and keeps its letter case.
  EXPECT_EQ(c.selection.apps.begin()->bundleIdentifier(), "com.example.Chat");
  EXPECT_EQ(c.selection.categories, (std::set<AppCategory>{AppCategory("public.app-category.games")}));
  EXPECT_EQ(c.appCount(), 2u);
  EXPECT_EQ(c.siteCount(), 5u);

  // extraSelection covers the Block's own apps only and never looks at lists. With an empty map
  // content falls back to the same selection plus the extra sites, even though listIDs still names
  // listA.
  EXPECT_EQ(b.extraSelection(), (AppSelection{{AppID("com.example.chat")}, {}}));
  EXPECT_EQ(sampleBlock().content({}), (BlockContent{b.extraSelection(), {"example.com"}}));
}

TEST(BlockContent, Queries) {
  using namespace VOSSA_FILE;
  BlockContent c{AppSelection{{AppID("com.example.a"), AppID("com.example.b")},
                              {AppCategory("public.app-category.games")}},
                 {"example.com", "news.example.com", "b.org"}};
  EXPECT_EQ(c.appCount(), 2u);
  EXPECT_FALSE(c.isEmpty());
  EXPECT_TRUE(BlockContent{}.isEmpty());
  // A category on its own counts as content, although appCount leaves categories out.
  EXPECT_FALSE((BlockContent{AppSelection{{}, {AppCategory("x")}}, {}}).isEmpty());

  // A site entry also covers its subdomains, so example.com wins here over the exact entry behind
  // it.
  EXPECT_EQ(c.matchingSite("news.example.com"), "example.com");  // the first in order
  EXPECT_EQ(c.matchingSite("a.b.org"), "b.org");
  // Matching needs a dot before the entry, so a shared ending is not enough. The next check shows
  // that hosts are compared case-sensitively, unlike app ids, so callers must pass them in lower
  // case.
  EXPECT_EQ(c.matchingSite("notexample.com"), std::nullopt);
  EXPECT_EQ(c.matchingSite("Example.com"), std::nullopt);
  EXPECT_TRUE(c.contains(std::string_view("example.com")));
  // Coverage runs downwards only: an entry for b.org does not block its parent org.
  EXPECT_FALSE(c.contains(std::string_view("org")));

  EXPECT_TRUE(c.contains(AppID("COM.EXAMPLE.A"), std::nullopt));
  // The app is not listed itself; it is caught because board-games falls under the selected games
  // category. Without a category the same app is not contained.
  EXPECT_TRUE(c.contains(AppID("com.example.chess"), AppCategory("public.app-category.board-games")));
  EXPECT_FALSE(c.contains(AppID("com.example.chess"), std::nullopt));
}

TEST(Block, ProblemsComeInTheirCheckOrder) {
  using namespace VOSSA_FILE;
  AppListsByID lists;
  // listA holds site30 to site44 and listB site29 to site40, so each test Block can set its merged
  // total by choosing how many extras it has.
  lists.emplace(listA, makeList(listA, {}, {}, numberedSites(30, 15)));
  lists.emplace(listB, makeList(listB, {}, {}, numberedSites(29, 12)));  // site29 is also an extra below

  auto withSites = [](int extras, std::vector<UUID> listIDs) {
    Block b = sampleBlock();
    b.extraApps = {};
    b.extraWebsites = numberedSites(0, extras);
    b.listIDs = std::move(listIDs);
    return b;
  };
  Block empty = sampleBlock();
  // The name is only whitespace, including the ideographic space U+3000, so a blank check limited
  // to ASCII would miss it.
  empty.name = " \n\t\u3000";
  empty.extraApps = {};
  empty.extraWebsites = {};
  // The id list is not empty, but nothing resolves from it, so nothingToBlock must be judged on
  // the merged content.
  empty.listIDs = {listMissing};
  empty.schedule.days = {};

  Block tooMany = withSites(30, {listB});  // 30 extras and 11 new sites from the list: 41
  tooMany.name = "";
  tooMany.schedule.days = {};

  // Expected problems are compared as vectors, which fixes their order: name, content, schedule,
  // site count, block limit. Sites are counted after merging and 40 is still allowed: 25 extras
  // plus 15 from listA pass, while 30 plus 15 report 45. The block limit applies to new Blocks
  // only, so an eighth may be added to 7 stored, but a ninth may not be added to 8.
  struct Case {
    const char* what;
    Block block;
    std::size_t existing;
    bool isNew;
    std::vector<BlockProblem> expected;
  } cases[] = {
      {"a sound Block", sampleBlock(), 7, true, {}},
      {"blank name, no content, no days", empty, 0, false,
       {BlockProblem::emptyName(), BlockProblem::nothingToBlock(), BlockProblem::schedule(ScheduleProblem::noDays)}},
      {"41 sites after merging, blank name, no days, limit", tooMany, 8, true,
       {BlockProblem::emptyName(), BlockProblem::schedule(ScheduleProblem::noDays),
        BlockProblem::tooManyWebsites(41), BlockProblem::limitReached()}},
      {"30 extras and 15 others in a list", withSites(30, {listA}), 0, true, {BlockProblem::tooManyWebsites(45)}},
      {"exactly 40", withSites(25, {listA}), 0, true, {}},
      {"edited in place with 8 stored", sampleBlock(), 8, false, {}},
      {"new with 9 stored", sampleBlock(), 9, true, {BlockProblem::limitReached()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.block.problems(lists, c.existing, c.isNew), c.expected);
  }

  Block oneLetter = sampleBlock();
  oneLetter.name = "  x  ";
  EXPECT_TRUE(oneLetter.problems(lists, 0, true).empty());
  Block onlyCategory = sampleBlock();
  onlyCategory.extraApps = {};
  onlyCategory.extraWebsites = {};
  onlyCategory.listIDs = {listMissing, listB};
  // Replaced only after the table has run, because the cases above need listB's sites. Assignment
  // through at is needed, as emplace would keep the old list. The category that remains is enough
  // to count as content.
  lists.at(listB) = makeList(listB, {}, {AppCategory("public.app-category.games")}, {});
  EXPECT_TRUE(onlyCategory.problems(lists, 0, true).empty());
}

TEST(BlockProblem, EqualityComparesCaseAndPayload) {
  using namespace VOSSA_FILE;
  EXPECT_EQ(BlockProblem::tooManyWebsites(41), BlockProblem::tooManyWebsites(41));
  EXPECT_NE(BlockProblem::tooManyWebsites(41), BlockProblem::tooManyWebsites(42));
  EXPECT_NE(BlockProblem::emptyName(), BlockProblem::nothingToBlock());
  // The index is the zero-based position of the schedule case in the variant, so reordering the
  // alternatives breaks this check.
  EXPECT_EQ(BlockProblem::schedule(ScheduleProblem::noDays).value().index(), 3u);
}

TEST(BlockJSON, EncodesEveryFieldByName) {
  using namespace VOSSA_FILE;
  Block b = sampleBlock(Mode::firm, true, PendingTurnOff{Date(789350400), TrustedInstant{86400}});
  // Pins the stored format, where a renamed key would make saved Blocks unreadable. The field
  // blockTemplate is written as "template", dates are plain seconds since 2001, the trusted
  // instant is an object with its elapsed seconds, and Monday to Friday are the numbers 2 to 6.
  nlohmann::json expected = nlohmann::json::parse(R"({
    "id": "6B29FC40-CA47-1067-B31D-00DD010662DA",
    "name": "Deep work",
    "look": {"color": "lavender", "symbol": "book"},
    "listIDs": ["00000000-0000-4000-8000-00000000000A"],
    "extraApps": [{"id": "com.example.Chat", "name": "Chat"}],
    "extraWebsites": ["example.com"],
    "schedule": {"days": [2, 3, 4, 5, 6], "window": {"range": {"start": {"hour": 9, "minute": 0},
                                                               "end": {"hour": 12, "minute": 0}}}},
    "mode": "firm",
    "ultraHard": true,
    "ultraHardOff": {"effectiveAt": 789350400, "trustedEffectiveAt": {"elapsed": 86400}},
    "isEnabled": true,
    "template": "deepWork",
    "createdAt": 789264000
  })");
  EXPECT_EQ(encodedBlock(b), expected);
  auto back = readBlock(expected.dump());
  ASSERT_TRUE(back.has_value()) << back.error().description();
  EXPECT_EQ(*back, b);

  Block plain = sampleBlock();
  plain.blockTemplate = std::nullopt;
  nlohmann::json written = encodedBlock(plain);
  // Empty optionals are left out of the output instead of being written as null, though reading
  // accepts both forms.
  EXPECT_FALSE(written.contains("ultraHardOff"));
  EXPECT_FALSE(written.contains("template"));
  written["ultraHardOff"] = nullptr;  // null reads as none
  // Unknown keys have to be ignored, so extra data in a stored Block does not stop it from
  // loading.
  written["unknown"] = {1, 2};
  auto read = readBlock(written.dump());
  ASSERT_TRUE(read.has_value()) << read.error().description();
  EXPECT_EQ(*read, plain);
}

TEST(BlockJSON, RequiredKeysAndKindsAreEnforced) {
  using namespace VOSSA_FILE;
  nlohmann::json good = encodedBlock(sampleBlock());
  // Lists every key but ultraHardOff and template, the two that may be absent. For these, null
  // fails just as a missing key does.
  for (const char* key : {"id", "name", "look", "listIDs", "extraApps", "extraWebsites", "schedule", "mode",
                          "ultraHard", "isEnabled", "createdAt"}) {
    SCOPED_TRACE(key);
    nlohmann::json missing = good;
    missing.erase(key);
    EXPECT_FALSE(readBlock(missing.dump()).has_value());
    nlohmann::json null = good;
    null[key] = nullptr;
    EXPECT_FALSE(readBlock(null.dump()).has_value());
  }
  // Kinds are not converted: 1 is no boolean and "true" is no boolean either. Optional does not
  // mean lenient, so a template with the wrong case is an error and not read as none, and a
  // turn-off holding only effectiveAt is refused.
  struct Bad {
    const char* key;
    nlohmann::json value;
  } bad[] = {
      {"ultraHard", 1},          {"isEnabled", "true"}, {"mode", "Firm"},       {"template", "DeepWork"},
      {"id", "not-a-uuid"},      {"createdAt", "x"},    {"listIDs", {"nope"}}, {"ultraHardOff", {{"effectiveAt", 1}}},
      {"extraWebsites", {1, 2}},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.key);
    // Starts from a fresh copy each time, so the single changed key is the only possible cause of
    // the failure.
    nlohmann::json wrong = good;
    wrong[b.key] = b.value;
    EXPECT_FALSE(readBlock(wrong.dump()).has_value());
  }
}

TEST(BlockJSON, DecodesTheUltraHardFlagAsStored) {
  using namespace VOSSA_FILE;
  nlohmann::json stored = encodedBlock(sampleBlock(Mode::gentle));
  // Builds a pairing that neither sampleBlock nor setMode produces. Decoding keeps it as it is,
  // and the Block still acts as gentle because strictness checks the mode first.
  stored["ultraHard"] = true;
  auto b = readBlock(stored.dump());
  ASSERT_TRUE(b.has_value());
  EXPECT_TRUE(b->ultraHard);
  EXPECT_EQ(b->mode, Mode::gentle);
  Moment m{Date(0), TrustedInstant{0}};
  EXPECT_EQ(b->strictness(m), Strictness::gentle);
  EXPECT_FALSE(b->isUltraHard(m));
  EXPECT_NE(*b, sampleBlock(Mode::gentle, true));  // the maker would have stored false
}

}  // namespace VOSSA_FILE
}  // namespace
