// The database store on a real file: reading a month of activity and appending one event at a time.
// Reading is also measured beside raw SQLite fetching and copying the same payloads from the same
// file in this process, both on the thread's CPU clock, so the figure holds whatever else the
// machine is doing.

#include <VossaData/DatabaseStore.h>
#include <VossaData/StoreCoding.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>

#include <support/TempFolder.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::data;
using namespace vossa::domain;

namespace {

constexpr double day = 86400;
const Date start(789264000.0);

using Folder = vossa::testsupport::TempFolder;
const vossa::testsupport::TempFolderOptions benchFolder{.prefix = "vossa-bench"};

// A mix of the kinds of events the app model records: reaches, breaths, stays and unlocks.
ActivityEvent sampleEvent(int i, Date at) {
  switch (i % 4) {
    case 0:
      return ActivityEvent::reachedFor(UnlockTarget::app(AppID("com.example.App" + std::to_string(i % 17))), at);
    case 1:
      return ActivityEvent::breath(BreathRecord(UUID(), SessionKey{BreathStyle::calm, BreathLength::three},
                                                BreathEntry::pause, at, 180, true, Mood::calmer));
    case 2:
      return ActivityEvent::stayedOff(StayedOffSource::checkIn, at);
    default:
      return ActivityEvent::unlock(UnlockGrant(UUID(), UnlockTarget::website("news.example"), UUID(), std::nullopt,
                                               at, UnlockWindow::ten));
  }
}

std::unique_ptr<DatabaseStore> openAt(const std::string& path) {
  auto opened = DatabaseStore::open(path);
  if (!opened) std::abort();
  return std::move(*opened);
}

// 20,000 events spread evenly over 35 days.
constexpr int monthOfEvents = 20000;

void writeMonth(const std::string& path) {
  auto store = openAt(path);
  for (int i = 0; i < monthOfEvents; ++i) store->append(sampleEvent(i, start + 35 * day * i / monthOfEvents));
}

// What events(since:) asks SQLite, with each payload copied out and nothing decoded.
std::vector<std::string> rawPayloads(sqlite3* db, Date since) {
  std::vector<std::string> out;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT payload FROM StoredEvent WHERE date >= ?1 ORDER BY date, rowid", -1, &statement,
                         nullptr) != SQLITE_OK)
    std::abort();
  sqlite3_bind_double(statement, 1, since.timeIntervalSinceReferenceDate());
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    out.emplace_back(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
  }
  sqlite3_finalize(statement);
  return out;
}

// Reads every one of them.
void BM_EventsSinceOver35Days(benchmark::State& state) {
  Folder folder(benchFolder);
  std::string path = folder / "Vossa.store";
  writeMonth(path);
  auto store = openAt(path);
  for (auto _ : state) {
    auto events = store->events(start);
    if (events.size() != monthOfEvents) state.SkipWithError("events went missing");
    benchmark::DoNotOptimize(events);
  }
}
BENCHMARK(BM_EventsSinceOver35Days)->Unit(benchmark::kMillisecond);

// The CPU time this thread has used (in the kernel too: SQLite's reads), which other programs on
// a busy machine do not stretch as they stretch elapsed time.
struct ThreadCPUClock {
  using duration = std::chrono::nanoseconds;
  static duration now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  }
};

// The same read and raw SQLite's, taken in turn in every iteration on one file. "speed" is the
// store's reading speed as a share of raw SQLite's (raw time / store time).
void BM_EventsSinceBesideRawSQLite(benchmark::State& state) {
  Folder folder(benchFolder);
  std::string path = folder / "Vossa.store";
  writeMonth(path);
  auto store = openAt(path);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  using Clock = ThreadCPUClock;
  Clock::duration raw{}, decoded{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto payloads = rawPayloads(db, start);
    const auto t1 = Clock::now();
    auto events = store->events(start);
    const auto t2 = Clock::now();
    if (payloads.size() != monthOfEvents || events.size() != monthOfEvents) state.SkipWithError("rows went missing");
    benchmark::DoNotOptimize(payloads);
    benchmark::DoNotOptimize(events);
    raw += t1 - t0;
    decoded += t2 - t1;
  }
  sqlite3_close(db);
  const double n = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(raw).count() / n;
  state.counters["store_ms"] = std::chrono::duration<double, std::milli>(decoded).count() / n;
  state.counters["speed"] = std::chrono::duration<double>(raw) / std::chrono::duration<double>(decoded);
  state.SetLabel("target: speed at least 0.4");
}
BENCHMARK(BM_EventsSinceBesideRawSQLite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Decoding the same payloads alone, already in memory.
void BM_DecodeMonthOfPayloads(benchmark::State& state) {
  Folder folder(benchFolder);
  std::string path = folder / "Vossa.store";
  writeMonth(path);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  const auto payloads = rawPayloads(db, start);
  sqlite3_close(db);
  for (auto _ : state) {
    std::size_t decoded = 0;
    for (const auto& p : payloads) decoded += StoreCoding::decoder.decode<ActivityEvent>(p).has_value();
    if (decoded != monthOfEvents) state.SkipWithError("payloads did not decode");
  }
}
BENCHMARK(BM_DecodeMonthOfPayloads)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 1,000 appends in a row, each its own transaction, on a fresh file each time.
void BM_ThousandSequentialAppends(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder(benchFolder);
    auto store = openAt(folder / "Vossa.store");
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) store->append(sampleEvent(i, start + i * 60.0));
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThousandSequentialAppends)->Unit(benchmark::kMillisecond);

}  // namespace
