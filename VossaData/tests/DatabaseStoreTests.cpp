// What only the database store does: the file, its schema, the refusal of foreign files, dates
// stored exactly, rows kept across runs, and the log messages of failures.

#include "StoreTestValues.h"

#include <VossaData/DatabaseStore.h>

#include <Foundation/Files.h>
#include <Foundation/InfoDictionary.h>
#include <Foundation/Logger.h>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>

using namespace vossa;
using namespace vossa::data;
using namespace vossa::domain;
using namespace storetestvalues;

namespace {
namespace VOSSA_FILE {

// A whole number of seconds, so SQLite prints it as 789264000.0, the text the raw row checks
// compare with.
const Date t0(789264000.0);

// A second, independent connection to the file, as another program would have.
class RawDatabase {
 public:
  explicit RawDatabase(const std::string& path) {
    // SQLite normally hands back a connection even when opening fails, so the message can be read
    // here and the destructor still has to close it. The CREATE flag lets sqliteFile below make
    // new files through this class.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      ADD_FAILURE() << sqlite3_errmsg(db_);
  }
  ~RawDatabase() { sqlite3_close_v2(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << sql << ": " << error;
    // The message is allocated by SQLite and must be released with its own function; on success
    // the pointer is null and this does nothing.
    sqlite3_free(error);
  }
  // Every row of the query, its columns as text joined by "|".
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    // With no tail pointer, whatever follows the first statement in `sql` is ignored; exec is the
    // one to use for several statements.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        if (i) row += "|";
        // SQLite converts the value to text, so a REAL of 789264000 reads as "789264000.0". A null
        // pointer stands for SQL NULL and must not be appended as a string.
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      out.push_back(row);
    }
    sqlite3_finalize(stmt);
    return out;
  }
  std::string one(const std::string& sql) {
    auto r = rows(sql);
    // An empty string means no row, but also a query that failed, which rows has then already
    // reported.
    return r.empty() ? "" : r[0];
  }
  // Returns the result code without recording a test failure, for statements that are meant to be
  // refused. Several statements run in order up to the first error.
  int errorOf(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// A failed open is recorded as a test failure and gives null, so a test should assert the pointer
// before using it where the rest depends on it.
std::unique_ptr<DatabaseStore> openStore(const std::string& path) {
  auto opened = DatabaseStore::open(path);
  if (!opened) {
    ADD_FAILURE() << opened.error().description;
    return nullptr;
  }
  return std::move(*opened);
}

// Listing every name lets a test notice files SQLite puts beside a database, such as those ending
// in -wal, -shm or -journal.
std::set<std::string> folderEntries(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) out.insert(entry.path().filename().string());
  return out;
}

// The path is built from the folder, so `folder` has to stay declared first. No file exists at the
// path until a test opens a store there.
class DatabaseStoreFile : public ::testing::Test {
 protected:
  TempFolder folder;
  std::string path = folder.file("Vossa.store");
};

TEST_F(DatabaseStoreFile, ANewFileHoldsTheSchemaAndVersionPrivately) {
  auto store = openStore(path);
  ASSERT_TRUE(store);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions alone to compare.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  RawDatabase raw(path);
  // Indexes SQLite makes by itself for UNIQUE and PRIMARY KEY have no sql text, so the condition
  // leaves them out. Names sort by byte value, which puts the lowercase "meta" last.
  EXPECT_EQ(raw.rows("SELECT type || ' ' || name || ' ' || tbl_name FROM sqlite_master WHERE sql IS NOT NULL "
                     "ORDER BY name"),
            (std::vector<std::string>{"table StoredBlock StoredBlock", "table StoredEvent StoredEvent",
                                      "index StoredEvent_date StoredEvent", "table StoredList StoredList",
                                      "table StoredValue StoredValue", "table meta meta"}));
  EXPECT_EQ(raw.one("SELECT value FROM meta WHERE key = 'version'"), "1.0.0");
  // WAL mode is recorded in the file itself, so this separate connection sees the mode the store
  // chose.
  EXPECT_EQ(raw.one("PRAGMA journal_mode"), "wal");
  // The index on the event date is on that column alone.
  EXPECT_EQ(raw.rows("SELECT name FROM pragma_index_info('StoredEvent_date')"), std::vector<std::string>{"date"});
  // Uniqueness per table: ids of Blocks and lists, value keys; events may share a date.
  for (const char* table : {"StoredBlock", "StoredList"}) {
    std::string insert = std::string("INSERT INTO ") + table + " VALUES ('X', 0, x'7B7D')";
    EXPECT_EQ(raw.errorOf(insert), SQLITE_OK);
    EXPECT_EQ(raw.errorOf(insert), SQLITE_CONSTRAINT) << table;
  }
  EXPECT_EQ(raw.errorOf("INSERT INTO StoredValue VALUES ('k', x'00')"), SQLITE_OK);
  EXPECT_EQ(raw.errorOf("INSERT INTO StoredValue VALUES ('k', x'00')"), SQLITE_CONSTRAINT);
  // Both inserts run in one call, so SQLITE_OK means that the second row with the same date was
  // accepted too.
  EXPECT_EQ(raw.errorOf("INSERT INTO StoredEvent VALUES (1.5, x'00'); INSERT INTO StoredEvent VALUES (1.5, x'00')"),
            SQLITE_OK);
}

TEST_F(DatabaseStoreFile, TheSchemaAsTheCommandLineToolShowsIt) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 tool is not installed";
  // The store is a temporary and is gone at the end of this statement, so the tool opens a file
  // that no connection in this process holds.
  ASSERT_TRUE(openStore(path));
  std::string command = "sqlite3 '" + path + "' .schema";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string schema;
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) schema.append(buffer, n);
  ::pclose(pipe);
  // Each statement is searched for separately, so the order in which the tool prints them does not
  // matter, but their wording and spacing must match exactly.
  for (const char* part :
       {"CREATE TABLE StoredBlock (id TEXT NOT NULL UNIQUE, createdAt REAL NOT NULL, payload BLOB NOT NULL);",
        "CREATE TABLE StoredList (id TEXT NOT NULL UNIQUE, createdAt REAL NOT NULL, payload BLOB NOT NULL);",
        "CREATE TABLE StoredEvent (date REAL NOT NULL, payload BLOB NOT NULL);",
        "CREATE INDEX StoredEvent_date ON StoredEvent (date);",
        "CREATE TABLE StoredValue (key TEXT NOT NULL UNIQUE, payload BLOB NOT NULL);",
        "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);"})
    EXPECT_NE(schema.find(part), std::string::npos) << part << "\nin:\n" << schema;
}

TEST_F(DatabaseStoreFile, ABlockKeepsItsFirstCreationDateUntilDeleted) {
  auto store = openStore(path);
  const Date t1 = t0, t2 = t0 + 3600;
  store->save(makeBlock(uuid(1), "X", t1));
  // The second save of the same id replaces the payload, name and date included, but leaves the
  // row's createdAt column at t1.
  store->save(makeBlock(uuid(1), "X again", t2));
  RawDatabase raw(path);
  EXPECT_EQ(raw.rows("SELECT id, createdAt FROM StoredBlock"),
            std::vector<std::string>{uuid(1).uuidString() + "|789264000.0"});
  // The row sorts by its first date while the payload carries the new one.
  store->save(makeBlock(uuid(2), "Y", t0 + 60));
  auto loaded = store->loadBlocks();
  ASSERT_EQ(loaded.size(), 2u);
  // "X again" comes first because its row still has t0, ahead of Y at t0 + 60. Sorting by the
  // payload's date, t0 + 3600, would put it last.
  EXPECT_EQ(loaded[0].name, "X again");
  EXPECT_EQ(loaded[0].createdAt, t2);

  store->deleteBlock(uuid(1));
  store->save(makeBlock(uuid(1), "X anew", t2));
  // Deleting the row also forgets its first date, so the new row takes t2: 789264000 + 3600 =
  // 789267600.
  EXPECT_EQ(raw.rows("SELECT createdAt FROM StoredBlock WHERE id = '" + uuid(1).uuidString() + "'"),
            std::vector<std::string>{"789267600.0"});
  // X now sorts at t0 + 3600, after Y at t0 + 60.
  EXPECT_EQ(store->loadBlocks()[0].name, "Y");
}

TEST_F(DatabaseStoreFile, UpdateBreathNeedsTheSameStartDate) {
  auto store = openStore(path);
  const Date started(789264000.123456);  // exact REAL equality, fraction included
  store->append(ActivityEvent::breath(makeBreath(uuid(1), started)));

  // Near 789264000 neighbouring doubles lie about 1.2e-7 apart, so adding 1e-6 really gives
  // another date and is not rounded away.
  store->updateBreath(makeBreath(uuid(1), started + 1e-6, Mood::calmer));  // same id, another start
  EXPECT_EQ(store->events(Date::distantPast()),
            std::vector<ActivityEvent>{ActivityEvent::breath(makeBreath(uuid(1), started))});

  store->updateBreath(makeBreath(uuid(1), started, Mood::calmer));
  EXPECT_EQ(store->events(Date::distantPast()),
            std::vector<ActivityEvent>{ActivityEvent::breath(makeBreath(uuid(1), started, Mood::calmer))});
  RawDatabase raw(path);
  // The update changed the row in place; it did not append a second event.
  EXPECT_EQ(raw.one("SELECT count(*) FROM StoredEvent"), "1");
}

TEST_F(DatabaseStoreFile, EraseEverythingEmptiesAllFourTables) {
  auto store = openStore(path);
  store->save(makeBlock(uuid(1), "Block", t0));
  store->save(makeList(uuid(2), "List", t0));
  store->append(stayedOff(t0));
  store->set(StoredKey<Date>("firstUse"), t0);
  store->eraseEverything();
  RawDatabase raw(path);
  // The four counts are joined as digits in the order Block, list, event, value, so each table
  // must be empty to give "0000".
  EXPECT_EQ(raw.one("SELECT (SELECT count(*) FROM StoredBlock) || (SELECT count(*) FROM StoredList) || "
                    "(SELECT count(*) FROM StoredEvent) || (SELECT count(*) FROM StoredValue)"),
            "0000");
  // The version has to survive the erasing, since a file with these tables but no meta table is
  // refused, as the NoMeta case below shows.
  EXPECT_EQ(raw.one("SELECT value FROM meta WHERE key = 'version'"), "1.0.0");
}

TEST_F(DatabaseStoreFile, WhatOneProcessSavedTheNextOneReads) {
  const Date precise(789264000.987654321);
  // The fork comes before this process opens any store, because an SQLite connection must not be
  // carried across a fork into the child.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The writing process ends without closing anything, as a killed application would.
    auto opened = DatabaseStore::open(path);
    // The child can report only through its exit status: a failure recorded in its copy of the
    // test framework would never reach the parent. _exit also skips destructors and exit handlers,
    // so the store is not closed.
    if (!opened) ::_exit(1);
    auto& store = **opened;
    store.save(makeBlock(uuid(1), "Kept", precise));
    store.save(makeList(uuid(2), "Kept", precise));
    store.append(ActivityEvent::breath(makeBreath(uuid(3), precise, Mood::same)));
    store.set(StoredKey<Date>("firstUse"), precise);
    store.set(StoredKey<UnlockWindow>::lastUnlockWindow(), UnlockWindow::fifteen);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A crash or a failed open in the child stops the test here, before the reads below could be
  // blamed for missing rows.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto store = openStore(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->loadBlocks(), std::vector<Block>{makeBlock(uuid(1), "Kept", precise)});
  EXPECT_EQ(store->loadLists(), std::vector<AppList>{makeList(uuid(2), "Kept", precise)});
  // The start of the range is inclusive: the event dated exactly `precise` is returned, which also
  // shows that the fraction was kept to the last bit.
  EXPECT_EQ(store->events(precise),
            std::vector<ActivityEvent>{ActivityEvent::breath(makeBreath(uuid(3), precise, Mood::same))});
  EXPECT_EQ(store->value(StoredKey<Date>("firstUse")), precise);
  EXPECT_EQ(store->value(StoredKey<UnlockWindow>::lastUnlockWindow()), UnlockWindow::fifteen);
}

TEST_F(DatabaseStoreFile, UndecodableRowsAreSkippedButNeverDeleted) {
  auto store = openStore(path);
  store->save(makeBlock(uuid(2), "Good", t0 + 1));
  store->append(stayedOff(t0));
  {
    RawDatabase raw(path);
    raw.exec("INSERT INTO StoredBlock VALUES ('" + uuid(1).uuidString() + "', 0, x'7B')");  // "{"
    raw.exec("INSERT INTO StoredList VALUES ('" + uuid(1).uuidString() + "', 0, x'FFFE')");
    // A payload inserted as quoted text stays text, because a BLOB column does not convert what it
    // is given.
    raw.exec("INSERT INTO StoredEvent VALUES (789264000.0, '{\"launched\":{}}')");
    raw.exec("INSERT INTO StoredValue VALUES ('firstUse', '\"soon\"')");
  }
  // The bad row has the earliest date, 0, so this also shows that a row that fails to decode does
  // not stop the ones after it.
  EXPECT_EQ(store->loadBlocks().size(), 1u);
  EXPECT_TRUE(store->loadLists().empty());
  EXPECT_EQ(store->events(t0), std::vector<ActivityEvent>{stayedOff(t0)});
  EXPECT_FALSE(store->value(StoredKey<Date>("firstUse")));
  store->pruneEvents(t0);  // reading and pruning at the boundary delete nothing

  RawDatabase raw(path);
  // Two Blocks, one list, two events and one value: each undecodable row is still there beside the
  // good ones.
  EXPECT_EQ(raw.one("SELECT (SELECT count(*) FROM StoredBlock) || (SELECT count(*) FROM StoredList) || "
                    "(SELECT count(*) FROM StoredEvent) || (SELECT count(*) FROM StoredValue)"),
            "2121");
  // A later save of the same id overwrites the payload and the row loads again.
  store->save(makeBlock(uuid(1), "Mended", t0 + 5));
  EXPECT_EQ(store->loadBlocks().size(), 2u);
  EXPECT_EQ(store->loadBlocks()[0].name, "Mended");  // still sorted by the row's first date, 0
}

// Rows that nest arrays deeper than any reader should walk: skipped and logged like any other
// undecodable row, and the store goes on serving.
TEST_F(DatabaseStoreFile, DeeplyNestedRowsAreSkippedAndLogged) {
  auto store = openStore(path);
  store->save(makeBlock(uuid(2), "Good", t0 + 1));
  store->append(stayedOff(t0));
  // Gives balanced brackets: a depth of 3 makes "[[[]]]". The text is valid JSON, so only its
  // shape and depth are wrong.
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  std::vector<std::string> payloads;
  // Each depth is tried as the whole payload and again inside an object's id, which makes six
  // payloads.
  for (std::size_t depth : {10u, 1000u, 100000u}) {
    payloads.push_back(nested(depth));
    payloads.push_back(R"({"id":)" + nested(depth) + "}");
  }
  // The seventh payload opens 65536 arrays and closes none, so it is both deep and cut short.
  payloads.push_back(std::string(65536, '['));
  {
    RawDatabase raw(path);
    // Numbering from 10 keeps clear of uuid(2), the good Block, whose id must stay unique in its
    // table. The same id may be used in StoredBlock and StoredList.
    int n = 10;
    for (const auto& payload : payloads) {
      const std::string id = "'" + uuid(n++).uuidString() + "'";
      raw.exec("INSERT INTO StoredBlock VALUES (" + id + ", 0, '" + payload + "')");
      raw.exec("INSERT INTO StoredList VALUES (" + id + ", 0, '" + payload + "')");
      raw.exec("INSERT INTO StoredEvent VALUES (789264000.0, '" + payload + "')");
    }
    raw.exec("INSERT INTO StoredValue VALUES ('firstUse', '" + nested(100000) + "')");
  }
  // Capturing starts after the rows are in place, and each table is read just once below, as the
  // exact count of records depends on it.
  LogCapture capture;
  EXPECT_EQ(store->loadBlocks().size(), 1u);
  EXPECT_TRUE(store->loadLists().empty());
  EXPECT_EQ(store->events(t0), std::vector<ActivityEvent>{stayedOff(t0)});
  EXPECT_FALSE(store->value(StoredKey<Date>("firstUse")));
  auto records = capture.records();
  // Seven payloads in each of three tables give 21 records. The undecodable firstUse value reads
  // as absent without adding one.
  ASSERT_EQ(records.size(), 3 * payloads.size());
  for (const auto& r : records) {
    // rfind with position 0 looks only at the start of the message, so this tests for a prefix.
    EXPECT_EQ(r.message.rfind("Skipped a row that does not decode: ", 0), 0u) << r.message;
    // The longest payload has 200007 bytes, so the bound fails if a message ever quotes a payload
    // whole.
    EXPECT_LT(r.message.size(), 300u);
  }
  store->append(stayedOff(t0 + 60));
  // Starting at t0 + 30 leaves out the bad rows at t0, so the new event alone is expected.
  EXPECT_EQ(store->events(t0 + 30), std::vector<ActivityEvent>{stayedOff(t0 + 60)});
}

TEST_F(DatabaseStoreFile, UnencodableBlocksAndEventsChangeNothing) {
  auto store = openStore(path);
  // JSON has no number for NaN, so a value with this date cannot be encoded.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  store->save(makeBlock(uuid(1), "Kept", t0));
  store->append(stayedOff(t0));
  LogCapture capture;
  // This id already has a row, so the save must fail before it touches that row; the list and the
  // event below would be new ones.
  store->save(makeBlock(uuid(1), "Replaced", Date(nan)));
  store->save(makeList(uuid(2), "New", Date(nan)));
  store->append(stayedOff(Date(nan)));
  EXPECT_EQ(store->loadBlocks(), std::vector<Block>{makeBlock(uuid(1), "Kept", t0)});
  EXPECT_TRUE(store->loadLists().empty());
  EXPECT_EQ(store->events(Date::distantPast()).size(), 1u);
  // A value that cannot be encoded is dropped silently, unlike a failed write, which the next test
  // finds in the log.
  EXPECT_TRUE(capture.records().empty());
}

TEST_F(DatabaseStoreFile, FailedSavesAndFetchesAreLoggedAndLeaveTheStoreUsable) {
  auto store = openStore(path);
  RawDatabase raw(path);
  LogCapture capture;

  // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so both of
  // the store's writes below meet a locked database.
  raw.exec("BEGIN IMMEDIATE");  // another writer holds the database
  store->append(stayedOff(t0));
  store->set(StoredKey<Date>("firstUse"), t0);
  raw.exec("COMMIT");
  // The refused writes are lost: they are not kept and tried again once the lock is released.
  EXPECT_TRUE(store->events(Date::distantPast()).empty());
  EXPECT_FALSE(store->value(StoredKey<Date>("firstUse")));
  store->append(stayedOff(t0));
  EXPECT_EQ(store->events(Date::distantPast()).size(), 1u);

  // The table goes away through the other connection while the store is open, so its next fetch
  // and its next save both fail.
  raw.exec("DROP TABLE StoredList");
  EXPECT_TRUE(store->loadLists().empty());
  store->save(makeList(uuid(1), "Nowhere", t0));

  auto records = capture.records();
  // Two saves met the lock, then one fetch and one save missed the table. The records follow the
  // order of the calls, and the calls that succeeded add none.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].message, "Save failed: database is locked");
  EXPECT_EQ(records[1].message, "Save failed: database is locked");
  EXPECT_EQ(records[2].message, "Fetch failed: no such table: StoredList");
  EXPECT_EQ(records[3].message, "Save failed: no such table: StoredList");
  for (const auto& r : records) {
    EXPECT_EQ(r.level, LogLevel::error);
    EXPECT_EQ(r.subsystem, "app.vossa");
    EXPECT_EQ(r.category, "Store");
  }
}

// Files that are not this store's database are refused and left exactly as they were.
struct ForeignFile {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // letters and digits.
  const char* name;
  std::function<void(const std::string& path)> make;
};

// The test framework finds this function through the type's namespace and prints the name in place
// of the object's raw bytes.
void PrintTo(const ForeignFile& f, std::ostream* os) { *os << f.name; }

class DatabaseStoreForeign : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(DatabaseStoreForeign, IsRefusedAndLeftUntouched) {
  TempFolder folder;
  std::string path = folder.file("Vossa.store");
  GetParam().make(path);
  auto before = readFile(path);
  // Without this check, a file that could not be read would compare equal to itself later, as both
  // reads would give nothing.
  ASSERT_TRUE(before);
  // Taken after the file is made, so whatever its maker left in the folder is part of the expected
  // listing.
  auto entries = folderEntries(folder.path());

  auto opened = DatabaseStore::open(path);
  EXPECT_FALSE(opened);
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(folderEntries(folder.path()), entries);
}

// The connection closes when `raw` goes out of scope, so the file is complete and unlocked before
// the store tries to open it.
void sqliteFile(const std::string& path, const std::string& sql) {
  RawDatabase raw(path);
  raw.exec(sql);
}

// The store's four data tables with one row, but without the meta table, so a case can leave it
// out or add one with its own version.
const std::string ourTables =
    "CREATE TABLE StoredBlock (id TEXT NOT NULL UNIQUE, createdAt REAL NOT NULL, payload BLOB NOT NULL);"
    "CREATE TABLE StoredList (id TEXT NOT NULL UNIQUE, createdAt REAL NOT NULL, payload BLOB NOT NULL);"
    "CREATE TABLE StoredEvent (date REAL NOT NULL, payload BLOB NOT NULL);"
    "CREATE TABLE StoredValue (key TEXT NOT NULL UNIQUE, payload BLOB NOT NULL);"
    "INSERT INTO StoredBlock VALUES ('A', 1, x'00');";

INSTANTIATE_TEST_SUITE_P(
    Files, DatabaseStoreForeign,
    ::testing::Values(
        ForeignFile{"Text", [](const std::string& p) { (void)writeFileAtomically(p, "not a database\n", 0600); }},
        ForeignFile{"TruncatedHeader",
                    [](const std::string& p) { (void)writeFileAtomically(p, std::string("SQLite format 3\0", 16), 0600); }},
        ForeignFile{"OtherTables", [](const std::string& p) { sqliteFile(p, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x');"); }},
        ForeignFile{"NoMeta", [](const std::string& p) { sqliteFile(p, ourTables); }},
        ForeignFile{"OtherVersion",
                    [](const std::string& p) {
                      // The tables match but the version is 2.0.0, while the store writes 1.0.0,
                      // so the version alone must cause the refusal.
                      sqliteFile(p, ourTables + "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
                                                "INSERT INTO meta VALUES ('version', '2.0.0');");
                    }},
        ForeignFile{"WALWithOtherTables",
                    [](const std::string& p) {
                      // Closing the last connection normally removes the -wal file, but the header
                      // still marks WAL mode. Merely reading such a database can create -wal and
                      // -shm files beside it, which the folder listing would reveal.
                      sqliteFile(p, "PRAGMA journal_mode = WAL; CREATE TABLE notes (body TEXT); "
                                    "INSERT INTO notes VALUES ('x');");
                    }}),
    [](const ::testing::TestParamInfo<ForeignFile>& info) { return std::string(info.param.name); });

TEST(DatabaseStore, OpeningRefusesFoldersAndUnreachablePaths) {
  TempFolder folder;
  EXPECT_FALSE(DatabaseStore::open(folder.path()));
  EXPECT_FALSE(DatabaseStore::open(folder.file("missing/Vossa.store")));
  // SQLite itself takes an empty name as a request for a temporary database, so the store has to
  // refuse it; only a missing path means memory.
  EXPECT_FALSE(DatabaseStore::open(std::string()));
  // The missing parent folder was not created, and no failed attempt left a file behind.
  EXPECT_EQ(folderEntries(folder.path()), std::set<std::string>{});
}

TEST(DatabaseStore, AnExistingEmptyFileBecomesTheDatabase) {
  TempFolder folder;
  std::string path = folder.file("Vossa.store");
  // writeFileAtomically returns an error code, so false means that the empty file was written.
  ASSERT_FALSE(writeFileAtomically(path, "", 0600));
  auto store = openStore(path);
  ASSERT_TRUE(store);
  store->append(stayedOff(t0));
  // A second store reads the event while the first is still open, so the row has reached the
  // shared database.
  EXPECT_EQ(openStore(path)->events(t0).size(), 1u);
}

TEST(DatabaseStore, WithoutAPathTheDatabaseLivesInMemoryOnly) {
  auto first = DatabaseStore::open(std::nullopt);
  ASSERT_TRUE(first);
  (*first)->save(makeBlock(uuid(1), "Gone", t0));
  // The first store is still open here, so finding no Blocks shows that each open without a path
  // gets a database of its own.
  auto second = DatabaseStore::open(std::nullopt);
  ASSERT_TRUE(second);
  EXPECT_TRUE((*second)->loadBlocks().empty());
}

class DatabaseStoreDefaultURL : public ::testing::Test {
 protected:
  // Declared first because dataHome is built from it; members are destroyed in reverse order, so
  // the folder also outlasts the environment setting that names it.
  TempFolder folder;
  vossa::testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", folder.file("data")};
  vossa::testsupport::ScopedInfo info{vossa::InfoDictionary::main()};
};

TEST_F(DatabaseStoreDefaultURL, IsInTheApplicationsPrivateFolder) {
  // An empty dictionary has no bundle identifier, so the folder name falls back to
  // app.vossa.Vossa.
  InfoDictionary::setMain(InfoDictionary());
  std::string url = DatabaseStore::defaultURL();
  EXPECT_EQ(url, folder.file("data/app.vossa.Vossa/Vossa.store"));
  struct stat st {};
  // Nothing here made the folder beforehand: asking for the URL created it, together with the
  // "data" folder above it.
  ASSERT_EQ(::stat(folder.file("data/app.vossa.Vossa").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(url));  // only the folder is made

  InfoDictionary::setMain(*InfoDictionary::parse(R"({"CFBundleIdentifier": "app.vossa.Other"})"));
  // The identifier changes only the folder's name; the file is still called Vossa.store.
  EXPECT_EQ(DatabaseStore::defaultURL(), folder.file("data/app.vossa.Other/Vossa.store"));
}

TEST_F(DatabaseStoreDefaultURL, AFolderThatCannotBeMadeStillGivesTheURL) {
  InfoDictionary::setMain(InfoDictionary());
  // A regular file now stands where the data folder should be, so no folder can be made beneath
  // it.
  ASSERT_FALSE(writeFileAtomically(folder.file("data"), "a file in the way", 0600));
  EXPECT_EQ(DatabaseStore::defaultURL(), folder.file("data/app.vossa.Vossa/Vossa.store"));
  // defaultURL itself does not report the failure; it shows up when the store is opened at that
  // path.
  EXPECT_FALSE(DatabaseStore::open(DatabaseStore::defaultURL()));
}

}  // namespace VOSSA_FILE
}  // namespace
