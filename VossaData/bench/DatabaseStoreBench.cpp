// The database store on a real file: reading a month of activity and appending one event at a time.

#include <VossaData/DatabaseStore.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace vossa;
using namespace vossa::data;
using namespace vossa::domain;

namespace {

constexpr double day = 86400;
const Date start(789264000.0);

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vossa-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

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

// 20,000 events spread evenly over 35 days; reads every one of them.
void BM_EventsSinceOver35Days(benchmark::State& state) {
  Folder folder;
  std::string path = folder.path + "/Vossa.store";
  {
    auto store = openAt(path);
    constexpr int count = 20000;
    for (int i = 0; i < count; ++i) store->append(sampleEvent(i, start + 35 * day * i / count));
  }
  auto store = openAt(path);
  for (auto _ : state) {
    auto events = store->events(start);
    if (events.size() != 20000) state.SkipWithError("events went missing");
    benchmark::DoNotOptimize(events);
  }
}
BENCHMARK(BM_EventsSinceOver35Days)->Unit(benchmark::kMillisecond);

// 1,000 appends in a row, each its own transaction, on a fresh file each time.
void BM_ThousandSequentialAppends(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    auto store = openAt(folder.path + "/Vossa.store");
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) store->append(sampleEvent(i, start + i * 60.0));
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThousandSequentialAppends)->Unit(benchmark::kMillisecond);

}  // namespace
