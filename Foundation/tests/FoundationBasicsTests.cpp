/*
 * Exercises the value types and file-backed helpers: dates and intervals, UUID text, bin and
 * parent paths, atomic file writes, log formatting, the info dictionary and user defaults. The
 * file functions return an error, so a false result from writeFileAtomically or createDirectories
 * means success, while UserDefaults::set returns true when it worked. Tests that touch the disk
 * work inside a TempFolder, and persistence is shown by opening a second object on the same path.
 * The main InfoDictionary is shared by the whole process, so its test has to leave it empty.
 */
#include <Foundation/Date.h>
#include <Foundation/Files.h>
#include <Foundation/InfoDictionary.h>
#include <Foundation/Logger.h>
#include <Foundation/UUID.h>
#include <Foundation/UserDefaults.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using namespace vossa;

using vossa::testsupport::ScopedEnv;
using vossa::testsupport::TempFolder;

TEST(DateTests, ConstantsIntervalsAndIntersections) {
  // The two limits are not mirror images: the past lies 172,800 seconds, or two days, further from
  // the reference date than the future does. Neither can be had by negating the other.
  EXPECT_EQ(Date::distantFuture().timeIntervalSinceReferenceDate(), 63113904000.0);
  EXPECT_EQ(Date::distantPast().timeIntervalSinceReferenceDate(), -63114076800.0);
  // The reference date lies 978,307,200 seconds after the start of 1970, at the start of 2001 in
  // UTC.
  EXPECT_EQ(Date::fromTimeIntervalSince1970(978307200).timeIntervalSinceReferenceDate(), 0);

  // Membership is half-open: the start belongs to the interval and the end does not.
  DateInterval a(Date(0), Date(10));
  EXPECT_TRUE(a.contains(Date(0)));
  EXPECT_FALSE(a.contains(Date(10)));
  EXPECT_EQ(a.duration(), 10);
  EXPECT_EQ(a.intersection(DateInterval(Date(5), Date(20))), DateInterval(Date(5), Date(10)));
  // Intersection counts a shared boundary, unlike contains. 0–10 and 10–20 meet in 10–10, a result
  // of zero length, whereas 11–20 gives none. A caller who needs shared time must look at the
  // duration, not just at whether there is a result.
  auto touching = a.intersection(DateInterval(Date(10), Date(20)));
  ASSERT_TRUE(touching);
  EXPECT_EQ(touching->duration(), 0);
  EXPECT_FALSE(a.intersection(DateInterval(Date(11), Date(20))));
  // make is the route for unchecked input: it returns nothing where the constructor would end the
  // process. The NaN case needs its own handling, as an end-before-start comparison with NaN is
  // false.
  EXPECT_FALSE(DateInterval::make(Date(2), Date(1)));
  EXPECT_FALSE(DateInterval::make(Date(std::nan("")), Date(1)));
}

// The statement runs in a child process, and the text is matched against what that child writes to
// standard error before it dies.
TEST(DateDeathTest, AnIntervalEndingBeforeItsStartIsAProgrammingError) {
  EXPECT_DEATH(DateInterval(Date(2), Date(1)), "end is before the start");
}

TEST(UUIDTests, RandomVersion4UpperCaseTextAndStrictParsing) {
  UUID a, b;
  EXPECT_NE(a, b);
  std::string text = a.uuidString();
  EXPECT_EQ(text.size(), 36u);
  // With hyphens at 8, 13, 18 and 23, index 14 is the version digit. Index 19 carries the variant,
  // whose top two bits are 10, leaving 8, 9, A or B.
  EXPECT_EQ(text[14], '4');
  EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
  for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z');
  EXPECT_EQ(UUID::parse(text), a);

  // Parsing is wider than generation: lower case is accepted and so is another version, here 1
  // from the group 11d3. The text written back is upper case.
  auto parsed = UUID::parse("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->uuidString(), "3F2504E0-4F89-11D3-9A0C-0305E82C3301");
  // Several of these are exactly 36 characters long, with a hyphen moved, a hyphen in place of a
  // digit or a character that is not hexadecimal. A length check alone would let them through.
  for (const char* bad : {"3f2504e0", "", "3f2504e0-4f89-11d3-9a0c-0305e82c330", "3f2504e0-4f89-11d3-9a0c-0305e82c33011",
                          "3f2504e04f89-11d3-9a0c-0305e82c3301-", "{3f2504e0-4f89-11d3-9a0c-0305e82c3301}",
                          "3g2504e0-4f89-11d3-9a0c-0305e82c3301", "3f2504e0-4f8-911d3-9a0c-0305e82c3301",
                          "3f2504e0-4f89-11d3-9a0c-0305e82c330g", "3f2504e0-4f89-11d3-9a0c-0305e82c330\xff",
                          "3f2504e0-4f89-11d3-9a0c-0305e82c-301", "3f2504e0 4f89 11d3 9a0c 0305e82c3301"}) {
    EXPECT_FALSE(UUID::parse(bad)) << bad;
  }
  // Equal values must also be equivalent under the ordering, or the set would keep both.
  std::set<UUID> s{*parsed, *parsed};
  EXPECT_EQ(s.size(), 1u);
}

TEST(FilesTests, IsInBin) {
  TempFolder home;
  ScopedEnv h("HOME", home.path());
  ScopedEnv x("XDG_DATA_HOME", "");
  // HOME points elsewhere, so a .Trash folder counts wherever it lies in the path, not just in the
  // current home.
  EXPECT_TRUE(isInBin("/home/u/.Trash/Vossa.app"));
  EXPECT_TRUE(isInBin(home.path() + "/.local/share/Trash/files/Vossa.app"));
  EXPECT_TRUE(isInBin("/mnt/d/.Trash-1000/files/Vossa.app"));
  // Near misses: the name is case-sensitive, .Trash- needs an id after the hyphen, and the info
  // folder beside files does not count.
  EXPECT_FALSE(isInBin("/home/u/.trash/Vossa.app"));
  EXPECT_FALSE(isInBin("/mnt/d/.Trash-/files/Vossa.app"));
  EXPECT_FALSE(isInBin(home.path() + "/.local/share/Trash/info/Vossa.app"));
  EXPECT_FALSE(isInBin("/opt/Applications/Vossa.app"));
  {
    // A data folder set in the environment moves the bin with it.
    ScopedEnv data("XDG_DATA_HOME", home.path() + "/data");
    EXPECT_TRUE(isInBin(home.path() + "/data/Trash/files/Vossa.app"));
  }
}

TEST(FilesTests, ParentPaths) {
  struct Case {
    const char* path;
    const char* parent;
  };
  // The root is its own parent, so a loop that climbs must stop when the path no longer changes. A
  // trailing slash counts as a separator: "/a/b/" gives "/a/b", not "/a".
  for (const Case& c : {Case{"/a/b/c", "/a/b"}, Case{"/a", "/"}, Case{"/", "/"}, Case{"a/b", "a"}, Case{"b", "."},
                        Case{"", "."}, Case{"/a/b/", "/a/b"}})
    EXPECT_EQ(parentPath(c.path), c.parent) << c.path;
}

TEST(FilesTests, AtomicWritesReplaceWholeFilesWithTheirMode) {
  TempFolder dir;
  std::string path = dir.path() + "/state.json";
  EXPECT_FALSE(writeFileAtomically(path, "one", 0600));
  EXPECT_FALSE(writeFileAtomically(path, "two", 0600));
  EXPECT_EQ(readFile(path), "two");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary files are left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 1);
  // Temporary files of this name left by a killed writer go at the next write; others stay.
  for (const char* name : {".state.json.Ab3xY9", ".state.json.000000", ".state.json.Ab3xY", ".other.json.Ab3xY9"})
    ASSERT_FALSE(writeFileAtomically(dir.path() + "/" + name, "left"));
  // A leftover is recognised by a dot, the target's name, another dot and exactly six characters.
  // Ab3xY has five and .other.json belongs to another target, so both survive this write.
  EXPECT_FALSE(writeFileAtomically(path, "three", 0600));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/.state.json.Ab3xY9"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/.state.json.000000"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/.state.json.Ab3xY"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/.other.json.Ab3xY9"));
  EXPECT_EQ(readFile(path), "three");
  // The cap is inclusive and refuses instead of truncating: "three" has 5 bytes, so 4 gives
  // nothing and 5 gives the whole text.
  EXPECT_EQ(readFile(path, 4), std::nullopt) << "larger than the cap";
  EXPECT_EQ(readFile(path, 5), "three");
  // A missing folder is an error and creates nothing.
  EXPECT_TRUE(writeFileAtomically(dir.path() + "/missing/state.json", "x"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
  EXPECT_FALSE(readFile(dir.path()));  // a folder does not read
  EXPECT_FALSE(readFile(dir.path() + "/none"));
  // Missing folders in between are created as well, which writeFileAtomically does not do.
  EXPECT_FALSE(createDirectories(dir.path() + "/a/b/c", 0700));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/a/b/c"));
}

TEST(LoggerTests, FormatsMarkersAndCapturesRecords) {
  EXPECT_EQ(formatLog("The helper isn't holding Ultra Hard mode (%{public}s): Vossa locks itself", {"no reply"}),
            "The helper isn't holding Ultra Hard mode (no reply): Vossa locks itself");
  // Arguments are used up in order and %% takes none. 2.25 is exact in binary, so rounding to one
  // decimal is a tie that goes to the even digit, 2.2.
  EXPECT_EQ(formatLog("pid %d left after %{public}.1f s, %{public}@ 100%%", {42, 2.25, "ok"}),
            "pid 42 left after 2.2 s, ok 100%");
  // A placeholder without an argument is marked in the text instead of reading past the list.
  EXPECT_EQ(formatLog("%s and %s", {"one"}), "one and (missing)");

  // The capture has to exist before the log calls whose records it is to hold.
  LogCapture capture;
  Logger log("app.vossa", "Helper");
  log.error("Could not write %{public}s", "/x");
  log.notice("plain");
  auto records = capture.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, LogLevel::error);
  EXPECT_EQ(records[0].category, "Helper");
  EXPECT_TRUE(capture.contains("Could not write /x"));
}

TEST(InfoDictionaryTests, TypedAccessAndTheProgramsOwnDictionary) {
  auto info = InfoDictionary::parse(R"({"VossaTeamID":"Q3R7HX5K8N","Count":3,"Flag":true,"Langs":["en","de"]})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->string("VossaTeamID"), "Q3R7HX5K8N");
  // The getters do not convert: a number asked for as text gives nothing, just like a missing key.
  EXPECT_FALSE(info->string("Count"));
  EXPECT_EQ(info->integer("Count"), 3);
  EXPECT_EQ(info->boolean("Flag"), true);
  EXPECT_EQ(info->strings("Langs"), (std::vector<std::string>{"en", "de"}));
  EXPECT_FALSE(info->string("Missing"));
  // Valid JSON is not enough; the top level has to be an object.
  EXPECT_FALSE(InfoDictionary::parse("[1]"));
  EXPECT_FALSE(InfoDictionary::parse("{"));

  // Until a program installs its own dictionary there is none: no fallback identity.
  InfoDictionary::setMain(InfoDictionary());
  EXPECT_TRUE(InfoDictionary::main().isEmpty());
  InfoDictionary::setMain(*info);
  EXPECT_EQ(InfoDictionary::main().string("VossaTeamID"), "Q3R7HX5K8N");
  // Clears the process-wide dictionary so that later tests do not see this identity.
  InfoDictionary::setMain(InfoDictionary());
}

TEST(UserDefaultsTests, FileDomainPersistsAndArgumentDomainIsVolatile) {
  TempFolder dir;
  std::string path = dir.path() + "/app/defaults.json";
  {
    // A dash key takes the argument after it as its value. "stray" has no dash and "-dangling" has
    // nothing after it, so neither sets a key.
    UserDefaults d(path, {"-vossaRelaunchedAfterQuit", "YES", "-NSDocumentRevisionsDebugMode", "NO", "stray", "-dangling"});
    EXPECT_TRUE(d.boolean("vossaRelaunchedAfterQuit"));
    EXPECT_FALSE(d.boolean("NSDocumentRevisionsDebugMode"));
    EXPECT_FALSE(d.boolean("dangling"));
    // An absent key reads as false, so only contains can tell it from a stored false.
    EXPECT_FALSE(d.boolean("vossa.appLockedByVossa"));
    // The app folder does not exist yet, so the first set has to create it before it can write.
    EXPECT_TRUE(d.set("vossa.appLockedByVossa", true));
    EXPECT_TRUE(d.set("vossa.browser.org.chromium.Chromium", std::string_view("granted")));
    EXPECT_TRUE(d.set("count", std::int64_t{3}));
    EXPECT_TRUE(d.set("literal", "covered"));  // text, not the flag a literal converts to
    EXPECT_TRUE(d.set("list", std::vector<std::string>{"loginItem", "keepAliveAgent"}));
  }
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Opened without arguments, so whatever it returns came from the file.
  UserDefaults again(path);
  EXPECT_TRUE(again.boolean("vossa.appLockedByVossa"));
  EXPECT_FALSE(again.contains("vossaRelaunchedAfterQuit"));  // never written back
  EXPECT_EQ(again.string("vossa.browser.org.chromium.Chromium"), "granted");
  EXPECT_EQ(again.integer("count"), 3);
  EXPECT_EQ(again.string("literal"), "covered");
  EXPECT_EQ(again.stringArray("list"), (std::vector<std::string>{"loginItem", "keepAliveAgent"}));
  EXPECT_EQ(again.stringArray("literal"), std::nullopt);  // text is no array
  EXPECT_TRUE(again.remove("count"));
  // A fresh object is used to show that the removal reached the disk and not just the memory of
  // the old one.
  EXPECT_FALSE(UserDefaults(path).contains("count"));

  // A corrupt file reads as empty.
  ASSERT_FALSE(writeFileAtomically(path, "{not json"));
  EXPECT_FALSE(UserDefaults(path).contains("vossa.appLockedByVossa"));
}

TEST(UserDefaultsTests, ArgumentsSplitIntoPairsAndTheRestInOrder) {
  auto split = UserDefaults::splitArguments(
      {"vossa://today", "-a", "1", "--long", "-", "-b", "vossa://focus", "x", "-a", "2", "-dangling"});
  // "-a" first takes "1" and later "2", and the later value wins. A double dash or a lone dash is
  // not a key, and the last "-dangling" has no value left to take, so all three join the others.
  EXPECT_EQ(split.pairs, (std::map<std::string, std::string>{{"a", "2"}, {"b", "vossa://focus"}}));
  EXPECT_EQ(split.others, (std::vector<std::string>{"vossa://today", "--long", "-", "x", "-dangling"}));

  // Without a file: the argument domain alone, and nothing is ever written.
  TempFolder dir;
  // Points the configuration folder at the empty test folder, so a write to a default place under
  // it would be caught by the last check.
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
  UserDefaults arguments("", {"-vossaRelaunchedAfterQuit", "YES"});
  EXPECT_TRUE(arguments.boolean("vossaRelaunchedAfterQuit"));
  EXPECT_FALSE(arguments.set("x", true));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
