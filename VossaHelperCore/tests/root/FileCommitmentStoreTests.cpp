/*
 * Checks how a commitment record is kept on disk: saved, loaded and removed as a JSON file in a
 * folder that must belong to root. Loading sorts what it finds into three outcomes: nothing, a
 * complete commitment, or an unreadable record that still carries whatever path and lock flag
 * could be recovered. Saving and removing are judged by the captured log, the files left behind
 * and a following load. The state folder lies inside a temporary one and does not exist until a
 * test or a save creates it.
 */
#include <VossaHelperCore/FileCommitmentStore.h>

#include "../HelperTestSupport.h"

#include <Foundation/Files.h>
#include <Foundation/Logger.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace vossa;
using namespace vossa::helper;
using helpertest::permissions;
using helpertest::TempFolder;

namespace vossa::helper {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the value's own
// namespace and not in the anonymous one below. For a commitment only the path is printed, so two
// that differ elsewhere look alike in a failure message.
void PrintTo(const StoredCommitment& s, std::ostream* os) {
  if (s.isNone()) *os << "none";
  if (auto u = s.asUnreadable()) *os << "unreadable(" << u->appPath.value_or("<no path>") << ", " << u->locked << ")";
  if (auto c = s.asCommitment()) *os << "commitment(" << c->commitment.appPath << ")";
}
}  // namespace vossa::helper

namespace {
namespace VOSSA_FILE {

// Each call builds an equal value, so a loaded record can be compared with a fresh one. The
// fractions .5, .25 and .75 are exact in binary, which lets the comparison be exact too.
HelperCommitment sampleCommitment() {
  return HelperCommitment("/Applications/Vossa.app", 501, Date::fromTimeIntervalSince1970(1767225600.5), 3600.25,
                          86400, ClockReading("6a1f0c2e-8d3b-4c4f-9a51-0b7e5d1c2a90", 12.5, Date::fromTimeIntervalSince1970(1767225601.75)),
                          true);
}

// The template that recordWith edits by text search. Keep one space after each colon, or the
// search misses the key.
const char* completeRecord = R"({
  "appPath": "/Applications/Vossa.app", "capRemaining": 86400, "remaining": 3600,
  "checkpoint": {"bootID": "A", "sinceBoot": 12.5, "wall": 1767225600},
  "locked": true, "startedWall": 1767225600, "uid": 501})";

// nested(2) gives "[[]]". The brackets balance at every depth, so only a depth limit can make a
// parser refuse the text.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The complete record above with one key's value replaced, or the key left out ("<absent>").
std::string recordWith(const std::string& key, const std::string& value) {
  std::string text = completeRecord;
  auto at = text.find("\"" + key + "\": ");
  // The 4 counts two quotes, a colon and a space: for uid, 3 + 4 characters past the match is the
  // 5 of 501.
  auto valueStart = at + key.size() + 4;
  // The value ends at the first comma or closing brace, so this works for plain values but not for
  // checkpoint, whose object contains commas.
  auto valueEnd = text.find_first_of(",}", valueStart);
  // A filler key takes the removed one's place, so the commas around it stay valid and the record
  // fails only for the missing key.
  if (value == "<absent>") return text.substr(0, at) + "\"unused\": 0" + text.substr(valueEnd);
  return text.substr(0, valueStart) + value + text.substr(valueEnd);
}


class FileCommitmentStoreTests : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the state folder must belong to root: run as root";
    ASSERT_FALSE(temp.path().empty());
  }
  // Puts raw text where load looks, bypassing save, so that broken records can be set up. Both
  // calls return an error value, so false means success.
  void write(const std::string& text) {
    ASSERT_FALSE(createDirectories(folder, 0700));
    ASSERT_FALSE(writeFileAtomically(store.file(), text, 0600));
  }
  // The order of these members matters: folder is built from temp and store from folder, and
  // members are initialized in the order of their declaration.
  TempFolder temp;
  std::string folder = temp / "var/lib/app.vossa.Vossa.helper";
  FileCommitmentStore store{folder};
};

// A folder or a FIFO in the file's place counts as no record, whereas an empty regular file counts
// as an unreadable one in the test below.
TEST_F(FileCommitmentStoreTests, LoadGivesNoneWithoutFolderOrFile) {
  EXPECT_EQ(store.load(), StoredCommitment::none());
  ASSERT_FALSE(createDirectories(folder, 0700));
  EXPECT_EQ(store.load(), StoredCommitment::none());
  ASSERT_EQ(mkdir(store.file().c_str(), 0700), 0);  // a folder where the file should be
  EXPECT_EQ(store.load(), StoredCommitment::none());
  ASSERT_EQ(rmdir(store.file().c_str()), 0);
  ASSERT_EQ(mkfifo(store.file().c_str(), 0600), 0);  // a FIFO nobody writes to is not waited on
  EXPECT_EQ(store.load(), StoredCommitment::none());
}

// Path and lock are recovered independently: a number as the path loses the path but keeps locked
// true, while "true" as text gives locked false but keeps the path. Text that does not parse at
// all yields neither.
TEST_F(FileCommitmentStoreTests, LoadSalvagesPathAndLockFromAnIncompleteRecord) {
  struct Case {
    const char* what;
    std::string text;
    StoredCommitment expected;
  };
  // 4294967296 is valid JSON, just one past the 32-bit range, so path and lock survive. -1e400
  // does not fit a double and spoils the whole text, so both are lost.
  const Case cases[] = {
      {"empty object", "{}", StoredCommitment::unreadable(std::nullopt, false)},
      {"array", "[1, 2]", StoredCommitment::unreadable(std::nullopt, false)},
      {"not JSON", "garbage\x01", StoredCommitment::unreadable(std::nullopt, false)},
      {"empty file", "", StoredCommitment::unreadable(std::nullopt, false)},
      {"no uid", recordWith("uid", "<absent>"), StoredCommitment::unreadable("/Applications/Vossa.app", true)},
      {"null uid", recordWith("uid", "null"), StoredCommitment::unreadable("/Applications/Vossa.app", true)},
      {"negative uid", recordWith("uid", "-1"), StoredCommitment::unreadable("/Applications/Vossa.app", true)},
      {"fractional uid", recordWith("uid", "5.5"), StoredCommitment::unreadable("/Applications/Vossa.app", true)},
      {"uid too large", recordWith("uid", "4294967296"), StoredCommitment::unreadable("/Applications/Vossa.app", true)},
      {"date as text", recordWith("startedWall", "\"2026-01-01T00:00:00Z\""),
       StoredCommitment::unreadable("/Applications/Vossa.app", true)},
      {"locked as text", recordWith("locked", "\"true\""), StoredCommitment::unreadable("/Applications/Vossa.app", false)},
      {"locked as number", recordWith("locked", "1"), StoredCommitment::unreadable("/Applications/Vossa.app", false)},
      {"path not a string", recordWith("appPath", "7"), StoredCommitment::unreadable(std::nullopt, true)},
      {"checkpoint without bootID", recordWith("bootID", "<absent>"), StoredCommitment::unreadable("/Applications/Vossa.app", true)},
      {"remaining out of range", recordWith("remaining", "-1e400"), StoredCommitment::unreadable(std::nullopt, false)},
      {"remaining as text", recordWith("remaining", "\"3600\""), StoredCommitment::unreadable("/Applications/Vossa.app", true)},
      // Nesting within the limit fails at its key; deeper text is no JSON at all.
      {"uid nested 10 deep", recordWith("uid", nested(10)), StoredCommitment::unreadable("/Applications/Vossa.app", true)},
      {"uid nested 1000 deep", recordWith("uid", nested(1000)), StoredCommitment::unreadable(std::nullopt, false)},
      {"uid nested 100000 deep", recordWith("uid", nested(100000)), StoredCommitment::unreadable(std::nullopt, false)},
      {"64 KiB of [", std::string(65536, '['), StoredCommitment::unreadable(std::nullopt, false)},
  };
  for (const auto& c : cases) {
    write(c.text);
    EXPECT_EQ(store.load(), c.expected) << c.what;
  }
}

TEST_F(FileCommitmentStoreTests, LoadReadsACompleteRecordInAnyLayoutAndIgnoresUnknownKeys) {
  // substr(1) drops the record's opening brace, so its keys continue the object begun by "extra".
  // 4294967295 is the largest 32-bit uid and must still be accepted.
  write(R"({"extra": [1, {"x": null}], )" + recordWith("uid", "4294967295").substr(1));
  auto loaded = store.load();
  ASSERT_TRUE(loaded.asCommitment());
  const auto& c = loaded.asCommitment()->commitment;
  EXPECT_EQ(c.uid, 4294967295u);
  EXPECT_EQ(c.checkpoint, ClockReading("A", 12.5, Date::fromTimeIntervalSince1970(1767225600)));
  EXPECT_TRUE(c.locked);
}

TEST_F(FileCommitmentStoreTests, SaveWritesSortedPrettyJSONWithMode600AndReadsBack) {
  LogCapture logs;
  // An older file with wider permissions, in a folder that already exists with its own.
  ASSERT_FALSE(createDirectories(folder, 0750));
  // chmod sets the exact mode whatever the umask is. With 0750 the group can read but not write,
  // so save accepts the folder and must leave its mode alone while the file is narrowed from 0644
  // to 0600.
  ASSERT_EQ(chmod(folder.c_str(), 0750), 0);
  ASSERT_FALSE(writeFileAtomically(store.file(), "{}", 0644));

  store.save(sampleCommitment());
  EXPECT_TRUE(logs.messages().empty());
  EXPECT_EQ(permissions(store.file()), 0600);
  EXPECT_EQ(permissions(folder), 0750);

  auto text = readFile(store.file());
  ASSERT_TRUE(text);
  // Each key must start further on than the one before; the first passes against 0 because the
  // opening brace precedes it. bootID, sinceBoot and wall come before locked because they are
  // sorted inside the nested checkpoint.
  std::size_t last = 0;
  for (const char* key : {"\"appPath\"", "\"capRemaining\"", "\"checkpoint\"", "\"bootID\"", "\"sinceBoot\"", "\"wall\"",
                          "\"locked\"", "\"remaining\"", "\"startedWall\"", "\"uid\""}) {
    auto at = text->find(key);
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, last) << key << " out of order in\n" << *text;
    last = at;
  }
  EXPECT_NE(text->find("\n  \"uid\": 501"), std::string::npos) << "one key per line, indented:\n" << *text;
  EXPECT_NE(text->find("1767225600.5"), std::string::npos) << *text;

  auto loaded = store.load();
  ASSERT_TRUE(loaded.asCommitment());
  EXPECT_EQ(loaded.asCommitment()->commitment, sampleCommitment());

  // No temporary file is left next to it.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// Nothing is created beforehand, so save has to make the parents as well, and they must be as
// closed as the state folder.
TEST_F(FileCommitmentStoreTests, SaveCreatesMissingFoldersWithMode700) {
  store.save(sampleCommitment());
  EXPECT_EQ(permissions(folder), 0700);
  EXPECT_EQ(permissions(temp / "var/lib"), 0700);
  EXPECT_EQ(permissions(store.file()), 0600);
  EXPECT_TRUE(store.load().asCommitment());
}

TEST_F(FileCommitmentStoreTests, SaveRefusesAFolderRootMayNotTrust) {
  std::string elsewhere = temp / "elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  // The parents are made ordinary here, so that only the last path component differs between the
  // cases.
  ASSERT_FALSE(createDirectories(temp / "var/lib", 0755));

  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"a symbolic link to a folder", [&] { ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0); }},
      {"writable by others", [&] {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         // A separate chmod is needed because the umask applies to mkdir: with 022, a requested
         // 0777 would become 0755 and the case would test nothing.
         ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
       }},
      {"writable by the group", [&] {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(chmod(folder.c_str(), 0770), 0);
       }},
      {"owned by another user", [&] {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         // The id only has to differ from root's 0. The mode stays 0700, so ownership alone must
         // cause the refusal.
         ASSERT_EQ(chown(folder.c_str(), 4321, 4321), 0);
       }},
      {"a file", [&] { ASSERT_FALSE(writeFileAtomically(folder, "x", 0600)); }},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    // Clears the previous case's leftovers. remove takes a link, a file or an empty folder, and
    // remove_all a filled one; neither follows a link, so elsewhere is kept. The error code stops
    // a failure from throwing.
    std::filesystem::remove(folder, ec);
    std::filesystem::remove_all(folder, ec);
    c.prepare();
    LogCapture logs;
    store.save(sampleCommitment());
    auto records = logs.records();
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].subsystem, "app.vossa");
    EXPECT_EQ(records[0].category, "Helper");
    // rfind with position 0 tries only the start of the message, so this checks the prefix and
    // leaves the reason after it open.
    EXPECT_EQ(records[0].message.rfind("Couldn't save the state: ", 0), 0u) << records[0].message;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(folder + "/commitment.json")) << c.what;
  }
}

TEST_F(FileCommitmentStoreTests, SaveOfAValueThatCannotBeEncodedIsLoggedAndKeepsTheOldFile) {
  store.save(sampleCommitment());
  auto bad = sampleCommitment();
  // JSON has no notation for infinity, so encoding has to fail while the earlier record is still
  // in place. The load at the end shows that it was neither replaced nor cut short.
  bad.remaining = std::numeric_limits<double>::infinity();
  LogCapture logs;
  store.save(bad);
  ASSERT_EQ(logs.messages().size(), 1u);
  EXPECT_EQ(logs.messages()[0].rfind("Couldn't save the state: ", 0), 0u);
  EXPECT_EQ(store.load(), StoredCommitment::commitment(sampleCommitment()));
}

TEST_F(FileCommitmentStoreTests, RemoveDeletesTheFolderWithItsContentsSilentlyAndTwice) {
  store.save(sampleCommitment());
  // Content that save did not write, two levels down, so remove has to descend and not just delete
  // the record.
  ASSERT_FALSE(createDirectories(folder + "/stale/deeper", 0700));
  ASSERT_FALSE(writeFileAtomically(folder + "/stale/deeper/x", "x", 0600));
  // A link inside pointing out of the folder: the link goes, its target stays.
  std::string outside = temp / "outside";
  ASSERT_FALSE(createDirectories(outside, 0700));
  ASSERT_FALSE(writeFileAtomically(outside + "/keep", "keep", 0600));
  ASSERT_EQ(symlink(outside.c_str(), (folder + "/link").c_str()), 0);

  LogCapture logs;
  store.remove();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(outside + "/keep"));
  // Now the folder is already gone, which must pass without a message.
  store.remove();
  EXPECT_TRUE(logs.messages().empty());
  EXPECT_EQ(store.load(), StoredCommitment::none());
}

// Covers a link in the folder's place and a real folder open to everyone. The record still being
// there afterwards shows that remove stopped before deleting anything.
TEST_F(FileCommitmentStoreTests, RemoveLeavesAFolderRootMayNotTrust) {
  std::string elsewhere = temp / "elsewhere";
  ASSERT_FALSE(createDirectories(elsewhere, 0700));
  ASSERT_FALSE(writeFileAtomically(elsewhere + "/commitment.json", "{}", 0600));
  ASSERT_FALSE(createDirectories(temp / "var/lib", 0755));
  ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
  store.remove();
  EXPECT_TRUE(std::filesystem::exists(elsewhere + "/commitment.json"));

  // This deletes the link and not its target, which frees the name for a real folder.
  std::filesystem::remove(folder);
  ASSERT_FALSE(createDirectories(folder, 0700));
  ASSERT_FALSE(writeFileAtomically(store.file(), "{}", 0600));
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  store.remove();
  EXPECT_TRUE(std::filesystem::exists(store.file()));
}

}  // namespace VOSSA_FILE
}  // namespace
