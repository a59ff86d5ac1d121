#pragma once
// The live store: one SQLite 3 database file, "Vossa.store" in the application's folder of the
// user's Application Support folder.
//
// Every Block, list, event and keyed value is kept whole as one JSON payload made by StoreCoding;
// the tables hold besides it only what the store looks up and sorts by:
//     StoredBlock(id TEXT UNIQUE, createdAt REAL, payload BLOB)
//     StoredList (id TEXT UNIQUE, createdAt REAL, payload BLOB)
//     StoredEvent(date REAL, payload BLOB), indexed on date
//     StoredValue(key TEXT UNIQUE, payload BLOB)
// and meta(key, value) records the schema version "1.0.0" under "version". Dates are REAL seconds
// since 2001-01-01T00:00:00Z, so a stored date compares bit for bit with the one given.
//
// `init(url:)` is DatabaseStore::open(url), which gives the error instead of throwing. A file that
// is not an SQLite database, or holds tables but not this schema at version 1.0.0, is refused and
// left exactly as it was; the caller then runs on an InMemoryStore. A new file is made with mode
// 0600 (the engine's side files take the same mode). Without a path the database lives in memory.
//
// Each changing operation is one transaction (WAL journal) committed once at its end. A failed
// fetch logs "Fetch failed: <reason>" and goes on as if there were no rows; a failed save logs
// "Save failed: <reason>", rolls the transaction back and returns normally. Payloads that no
// longer decode are left out of results and never deleted.

#include <VossaData/VossaStore.h>

#include <Foundation/Expected.h>

#include <memory>
#include <optional>
#include <string>

namespace vossa::data {

class DatabaseStore final : public VossaStore {
 public:
  struct OpenError {
    std::string description;
  };

  // The database file's path: <Application Support>/<bundle identifier>/Vossa.store, the
  // identifier being the running program's CFBundleIdentifier or, without one, the application's
  // built-in identifier. The folder is created (mode 0700) when missing; a failure is ignored.
  static std::string defaultURL();

  // Opens (or creates) the database at the path, or an empty database in memory without one.
  static Expected<std::unique_ptr<DatabaseStore>, OpenError> open(const std::optional<std::string>& url);

  ~DatabaseStore() override;

  std::vector<domain::Block> loadBlocks() override;
  void save(const domain::Block& block) override;
  void deleteBlock(const UUID& id) override;
  std::vector<domain::AppList> loadLists() override;
  void save(const domain::AppList& list) override;
  void deleteList(const UUID& id) override;
  std::vector<domain::ActivityEvent> events(Date since) override;
  void append(const domain::ActivityEvent& event) override;
  // Looks only at the events dated exactly at the record's startedAt, and replaces every breath
  // event among them whose record has the record's id.
  void updateBreath(const domain::BreathRecord& record) override;
  void pruneEvents(Date before) override;
  void eraseEverything() override;

 protected:
  std::optional<std::string> storedJSON(const std::string& name) override;
  void storeJSON(const std::string& name, const std::optional<std::string>& json) override;

 private:
  struct Impl;
  explicit DatabaseStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vossa::data
