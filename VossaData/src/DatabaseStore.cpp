#include <VossaData/DatabaseStore.h>

#include "DataFolder.h"

#include <Foundation/Files.h>
#include <Foundation/Logger.h>

#include <VossaIdentity.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace vossa::data {

namespace databasestore {

constexpr std::string_view schemaVersion = "1.0.0";
constexpr std::string_view versionKey = "version";
constexpr std::string_view fileName = "Vossa.store";

// The tables of the schema; meta records its version. Only payloads change after an insert.
constexpr const char* schemaSQL =
    "CREATE TABLE StoredBlock (id TEXT NOT NULL UNIQUE, createdAt REAL NOT NULL, payload BLOB NOT NULL);"
    "CREATE TABLE StoredList (id TEXT NOT NULL UNIQUE, createdAt REAL NOT NULL, payload BLOB NOT NULL);"
    "CREATE TABLE StoredEvent (date REAL NOT NULL, payload BLOB NOT NULL);"
    "CREATE INDEX StoredEvent_date ON StoredEvent (date);"
    "CREATE TABLE StoredValue (key TEXT NOT NULL UNIQUE, payload BLOB NOT NULL);"
    "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);";

constexpr std::array<std::string_view, 5> schemaTables = {"StoredBlock", "StoredList", "StoredEvent", "StoredValue",
                                                          "meta"};

// A cached prepared statement, reset and cleared when the wrapper goes away. A failed bind is
// kept and reported by step(), so a statement never runs with a parameter silently left NULL.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() {
    if (stmt_) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }

  explicit operator bool() const { return stmt_ != nullptr; }

  void bind(int index, Date date) { note(sqlite3_bind_double(stmt_, index, date.timeIntervalSinceReferenceDate())); }
  void bind(int index, std::int64_t number) { note(sqlite3_bind_int64(stmt_, index, number)); }
  void bindText(int index, std::string_view text) {
    note(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  }
  void bindBytes(int index, std::string_view bytes) {
    note(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
  }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return bindResult_ != SQLITE_OK ? bindResult_ : sqlite3_step(stmt_); }

  std::int64_t int64At(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string bytesAt(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    if (!data || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
  }
  // The same bytes without a copy, valid until the next step.
  std::string_view bytesViewAt(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    if (!data || size <= 0) return {};
    return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
  }

 private:
  void note(int rc) {
    if (bindResult_ == SQLITE_OK && rc != SQLITE_OK) bindResult_ = rc;
  }
  sqlite3_stmt* stmt_;
  int bindResult_ = SQLITE_OK;
};

// Errors of the writes inside one changing operation; the first one fails its save.
struct Writes {
  std::optional<std::string> failure;
};

}  // namespace databasestore

using databasestore::Statement;
using databasestore::Writes;

struct DatabaseStore::Impl {
  sqlite3* db = nullptr;
  Logger log{std::string(identity::identifierPrefix), "Store"};
  std::map<std::string, sqlite3_stmt*, std::less<>> statements;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    if (db) sqlite3_close_v2(db);
  }

  std::string errorMessage() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // The prepared statement of the text, made once and kept; empty when it cannot be prepared.
  Statement prepare(std::string_view sql) {
    auto it = statements.find(sql);
    if (it != statements.end()) return Statement(it->second);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return Statement(nullptr);
    }
    statements.emplace(std::string(sql), stmt);
    return Statement(stmt);
  }

  // Runs a statement without rows to its end.
  bool run(std::string_view sql) {
    Statement s = prepare(sql);
    return s && s.step() == SQLITE_DONE;
  }

  // Fetches rows: bind() fills the parameters, row() reads each row. On a failure logs
  // "Fetch failed: ..." and gives false; the caller then goes on as if there were no rows.
  template <class Bind, class Row>
  bool fetch(std::string_view sql, Bind&& bind, Row&& row) {
    Statement s = prepare(sql);
    if (s) {
      bind(s);
      int rc;
      while ((rc = s.step()) == SQLITE_ROW) row(s);
      if (rc == SQLITE_DONE) return true;
    }
    log.error("Fetch failed: %{public}s", errorMessage());
    return false;
  }

  // One changing operation: a transaction around body(writes), committed once at the end. A
  // failed begin, write or commit logs "Save failed: ..." and leaves the database as it was.
  template <class Body>
  void change(Body&& body) {
    if (!run("BEGIN IMMEDIATE")) {
      log.error("Save failed: %{public}s", errorMessage());
      return;
    }
    Writes writes;
    body(writes);
    if (!writes.failure) {
      if (run("COMMIT")) return;
      writes.failure = errorMessage();
    }
    log.error("Save failed: %{public}s", *writes.failure);
    if (!sqlite3_get_autocommit(db)) run("ROLLBACK");
  }

  // Runs a write whose failure fails the save.
  void write(Writes& writes, Statement& s) {
    if (s && s.step() == SQLITE_DONE) return;
    if (!writes.failure) writes.failure = errorMessage();
  }

  // A row that does not decode is left in place and skipped; the message names where it failed,
  // never the row's content.
  void skipped(const json::Error& error) { log.error("Skipped a row that does not decode: %{public}s", error.description()); }

  template <class T>
  std::vector<T> loadAll(std::string_view sql) {
    std::vector<T> out;
    bool ok = fetch(
        sql, [](Statement&) {},
        [&](Statement& s) {
          auto decoded = StoreCoding::decoder.decode<T>(s.bytesViewAt(0));
          if (decoded)
            out.push_back(std::move(*decoded));
          else
            skipped(decoded.error());
        });
    if (!ok) out.clear();
    return out;
  }

  void saveRow(std::string_view upsertSQL, const UUID& id, Date createdAt, const std::string& payload) {
    change([&](Writes& writes) {
      Statement s = prepare(upsertSQL);
      if (s) {
        s.bindText(1, id.uuidString());
        s.bind(2, createdAt);
        s.bindBytes(3, payload);
      }
      write(writes, s);
    });
  }

  // Deletes whose errors are dropped: the save goes ahead.
  void deleteRows(std::string_view sql, const std::function<void(Statement&)>& bind) {
    change([&](Writes&) {
      Statement s = prepare(sql);
      if (!s) return;
      bind(s);
      s.step();
    });
  }
};

namespace databasestore {

Unexpected<DatabaseStore::OpenError> openError(std::string description) {
  return unexpected(DatabaseStore::OpenError{std::move(description)});
}

// The names of the tables in the database, or absent when it cannot be read (not a database).
std::optional<std::set<std::string>> tableNames(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::nullopt;
  }
  std::set<std::string> names;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (text) names.insert(reinterpret_cast<const char*>(text));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return std::nullopt;
  return names;
}

// A read-only URI of the file that tells the engine not to lock it, make side files or replay a
// journal, so looking at a file that turns out to be foreign leaves no trace.
std::string immutableURI(const std::string& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

// Whether the tables are this store's schema (meta holding the version) or none at all; the
// reason otherwise.
std::optional<std::string> schemaProblem(sqlite3* db) {
  auto tables = tableNames(db);
  if (!tables) return std::string(sqlite3_errmsg(db));
  if (tables->empty()) return std::nullopt;
  for (auto name : schemaTables)
    if (!tables->contains(std::string(name))) return std::string("The database holds another schema.");
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = ?1", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::string(sqlite3_errmsg(db));
  }
  std::optional<std::string> version;
  if (sqlite3_bind_text(stmt, 1, versionKey.data(), static_cast<int>(versionKey.size()), SQLITE_STATIC) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (text) version = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(stmt);
  if (version != schemaVersion) return std::string("The database holds another schema version.");
  return std::nullopt;
}

// Looks at an existing file without changing anything: the reason it cannot be this store's
// database, or nothing when it can.
std::optional<std::string> inspect(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(immutableURI(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  std::optional<std::string> problem;
  if (rc != SQLITE_OK)
    problem = db ? sqlite3_errmsg(db) : "out of memory";
  else
    problem = schemaProblem(db);
  sqlite3_close_v2(db);
  return problem;
}

}  // namespace databasestore

std::string DatabaseStore::defaultURL() {
  std::string folder = applicationDataFolder();
  (void)createDirectories(folder, 0700);
  return joinPath(folder, databasestore::fileName);
}

DatabaseStore::DatabaseStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DatabaseStore::~DatabaseStore() = default;

Expected<std::unique_ptr<DatabaseStore>, DatabaseStore::OpenError> DatabaseStore::open(
    const std::optional<std::string>& url) {
  using namespace databasestore;
  auto impl = std::make_unique<Impl>();
  bool created = false;
  std::string path = ":memory:";
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (url) {
    if (url->empty()) return openError("No database path was given.");
    path = *url;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return openError("The database path is not a file: " + path);
    } else if (errno == ENOENT) {
      // Made here rather than by the engine so that the file is private from the start; the
      // engine's journal and shared-memory files take the mode of the database file.
      int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) return openError(std::string("Cannot create the database file: ") + std::strerror(errno));
      ::close(fd);
      created = true;
    } else {
      return openError(std::string("Cannot reach the database file: ") + std::strerror(errno));
    }
  } else {
    flags |= SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY;
  }

  auto fail = [&](std::string description) {
    impl.reset();  // closes the connection before a file made here is removed
    if (created) ::unlink(path.c_str());
    return openError(std::move(description));
  };

  if (url && !created) {
    if (auto problem = inspect(path)) return fail(*problem);
  }
  int rc = sqlite3_open_v2(path.c_str(), &impl->db, flags, nullptr);
  if (rc != SQLITE_OK) return fail(impl->errorMessage());
  sqlite3_extended_result_codes(impl->db, 1);
  // While the file is only being looked at, closing must not checkpoint a journal into it.
  sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // Looked at again through this connection, which also sees a journal not yet checkpointed.
  auto tables = tableNames(impl->db);
  if (!tables) return fail(impl->errorMessage());
  if (!tables->empty()) {
    if (auto problem = schemaProblem(impl->db)) return fail(*problem);
  } else {
    // A new (or empty) database: lay out the schema and record its version.
    if (sqlite3_exec(impl->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail(impl->errorMessage());
    bool ok = sqlite3_exec(impl->db, schemaSQL, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
      Statement s = impl->prepare("INSERT INTO meta (key, value) VALUES (?1, ?2)");
      if (s) {
        s.bindText(1, versionKey);
        s.bindText(2, schemaVersion);
      }
      ok = s && s.step() == SQLITE_DONE;
    }
    if (ok) ok = sqlite3_exec(impl->db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
      std::string message = impl->errorMessage();
      sqlite3_exec(impl->db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(message);
    }
  }

  sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  // WAL: a commit appends to the journal; NORMAL syncs at checkpoints, which keeps the database
  // whole after a power loss and loses at most the last commits.
  sqlite3_exec(impl->db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(impl->db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  return std::unique_ptr<DatabaseStore>(new DatabaseStore(std::move(impl)));
}

std::vector<domain::Block> DatabaseStore::loadBlocks() {
  return impl_->loadAll<domain::Block>("SELECT payload FROM StoredBlock ORDER BY createdAt");
}

void DatabaseStore::save(const domain::Block& block) {
  auto json = StoreCoding::encoder.encode(block);
  if (!json) return;
  impl_->saveRow(
      "INSERT INTO StoredBlock (id, createdAt, payload) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (id) DO UPDATE SET payload = excluded.payload",
      block.id, block.createdAt, *json);
}

void DatabaseStore::deleteBlock(const UUID& id) {
  impl_->deleteRows("DELETE FROM StoredBlock WHERE id = ?1", [&](Statement& s) { s.bindText(1, id.uuidString()); });
}

std::vector<domain::AppList> DatabaseStore::loadLists() {
  return impl_->loadAll<domain::AppList>("SELECT payload FROM StoredList ORDER BY createdAt");
}

void DatabaseStore::save(const domain::AppList& list) {
  auto json = StoreCoding::encoder.encode(list);
  if (!json) return;
  impl_->saveRow(
      "INSERT INTO StoredList (id, createdAt, payload) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (id) DO UPDATE SET payload = excluded.payload",
      list.id, list.createdAt, *json);
}

void DatabaseStore::deleteList(const UUID& id) {
  impl_->deleteRows("DELETE FROM StoredList WHERE id = ?1", [&](Statement& s) { s.bindText(1, id.uuidString()); });
}

std::vector<domain::ActivityEvent> DatabaseStore::events(Date since) {
  std::vector<domain::ActivityEvent> out;
  // Counting first (on the date index) spares a month of events being moved again and again as
  // the vector grows.
  // A failed count only loses that; the fetch below reports failures.
  if (Statement s = impl_->prepare("SELECT COUNT(*) FROM StoredEvent WHERE date >= ?1")) {
    s.bind(1, since);
    if (s.step() == SQLITE_ROW && s.int64At(0) > 0) out.reserve(static_cast<std::size_t>(s.int64At(0)));
  }
  bool ok = impl_->fetch(
      "SELECT payload FROM StoredEvent WHERE date >= ?1 ORDER BY date, rowid", [&](Statement& s) { s.bind(1, since); },
      [&](Statement& s) {
        auto decoded = StoreCoding::decoder.decode<domain::ActivityEvent>(s.bytesViewAt(0));
        if (decoded)
          out.push_back(std::move(*decoded));
        else
          impl_->skipped(decoded.error());
      });
  if (!ok) out.clear();
  return out;
}

void DatabaseStore::append(const domain::ActivityEvent& event) {
  auto json = StoreCoding::encoder.encode(event);
  if (!json) return;
  impl_->change([&](Writes& writes) {
    Statement s = impl_->prepare("INSERT INTO StoredEvent (date, payload) VALUES (?1, ?2)");
    if (s) {
      s.bind(1, event.date());
      s.bindBytes(2, *json);
    }
    impl_->write(writes, s);
  });
}

void DatabaseStore::updateBreath(const domain::BreathRecord& record) {
  impl_->change([&](Writes& writes) {
    std::vector<std::pair<std::int64_t, std::string>> rows;
    bool ok = impl_->fetch(
        "SELECT rowid, payload FROM StoredEvent WHERE date = ?1", [&](Statement& s) { s.bind(1, record.startedAt); },
        [&](Statement& s) { rows.emplace_back(s.int64At(0), s.bytesAt(1)); });
    if (!ok) rows.clear();
    for (const auto& [rowid, payload] : rows) {
      auto event = StoreCoding::decoder.decode<domain::ActivityEvent>(payload);
      if (!event) continue;
      const auto* breath = event->as<domain::ActivityEvent::Breath>();
      if (!breath || breath->record.id != record.id) continue;
      auto json = StoreCoding::encoder.encode(domain::ActivityEvent::breath(record));
      if (!json) continue;
      Statement s = impl_->prepare("UPDATE StoredEvent SET payload = ?1 WHERE rowid = ?2");
      if (s) {
        s.bindBytes(1, *json);
        s.bind(2, rowid);
      }
      impl_->write(writes, s);
    }
  });
}

void DatabaseStore::pruneEvents(Date before) {
  impl_->deleteRows("DELETE FROM StoredEvent WHERE date < ?1", [&](Statement& s) { s.bind(1, before); });
}

std::optional<std::string> DatabaseStore::storedJSON(const std::string& name) {
  std::optional<std::string> payload;
  bool ok = impl_->fetch(
      "SELECT payload FROM StoredValue WHERE key = ?1", [&](Statement& s) { s.bindText(1, name); },
      [&](Statement& s) {
        if (!payload) payload = s.bytesAt(0);
      });
  if (!ok) return std::nullopt;
  return payload;
}

void DatabaseStore::storeJSON(const std::string& name, const std::optional<std::string>& json) {
  impl_->change([&](Writes& writes) {
    if (json) {
      Statement s = impl_->prepare(
          "INSERT INTO StoredValue (key, payload) VALUES (?1, ?2) "
          "ON CONFLICT (key) DO UPDATE SET payload = excluded.payload");
      if (s) {
        s.bindText(1, name);
        s.bindBytes(2, *json);
      }
      impl_->write(writes, s);
    } else {
      Statement s = impl_->prepare("DELETE FROM StoredValue WHERE key = ?1");
      if (s) s.bindText(1, name);
      impl_->write(writes, s);
    }
  });
}

void DatabaseStore::eraseEverything() {
  impl_->change([&](Writes&) {
    for (const char* sql : {"DELETE FROM StoredBlock", "DELETE FROM StoredList", "DELETE FROM StoredEvent",
                            "DELETE FROM StoredValue"})
      impl_->run(sql);
  });
}

}  // namespace vossa::data
