// The live catalogue's scan of 1,000 desktop entries and 100 bundles: the first installedApps
// after an invalidation, and a repeated call answered from memory.

#include <Foundation/Files.h>
#include <Foundation/ManualExecutor.h>
#include <Platform/FakeWorkspace.h>
#include <VossaAppCore/SystemAppCatalog.h>

#include <benchmark/benchmark.h>
#include <support/TempFolder.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace VOSSA_FILE {

namespace fs = std::filesystem;

// A computer below a temporary folder, removed at the end.
class Computer {
 public:
  // Builds the whole tree before any timing starts. The variables name paths as the pretend
  // computer sees them, while the files are written at root_ plus those same paths, so the two
  // must be changed together. setenv changes the whole process, so both benchmarks run with these
  // values.
  Computer() {
    ::setenv("HOME", "/home/bench", 1);
    ::setenv("XDG_DATA_HOME", "/home/bench/.local/share", 1);
    ::setenv("XDG_DATA_DIRS", "/usr/share", 1);
    // The last string is empty, so every fifth entry (i = 4, 9, 14 and so on) has a Categories
    // line with no value.
    const std::string categories[] = {"Game;BoardGame;", "Network;Chat;", "Office;", "Utility;", ""};
    for (int i = 0; i < 1000; ++i) {
      // Every fourth entry goes to the user's folder: 250 there and 750 in the shared one. The
      // number in each file name keeps the identifiers distinct across both.
      const std::string folder = root_ + (i % 4 == 0 ? "/home/bench/.local/share/applications" : "/usr/share/applications");
      fs::create_directories(folder);
      const std::string entry = "[Desktop Entry]\nType=Application\nName=Application " + std::to_string(i) +
                                "\nName[de]=Anwendung " + std::to_string(i) + "\nComment=An application for tests\n" +
                                "Exec=app-" + std::to_string(i) + " %U\nIcon=app-" + std::to_string(i) +
                                "\nCategories=" + categories[i % 5] + "\n";
      vossa::writeFileAtomically(folder + "/org.example.App" + std::to_string(i) + ".desktop", entry);
    }
    for (int i = 0; i < 100; ++i) {
      // Bundles 0, 10, 20 and so on lie one folder deeper, in Utilities: 10 there, 90 directly in
      // Applications.
      const std::string bundle = root_ + (i % 10 == 0 ? "/Applications/Utilities/" : "/Applications/") + "Bundle " +
                                 std::to_string(i) + ".app/Contents";
      fs::create_directories(bundle);
      vossa::writeFileAtomically(bundle + "/Info.json", "{\"CFBundleIdentifier\": \"com.example.bundle" +
                                                            std::to_string(i) +
                                                            "\", \"LSApplicationCategoryType\": "
                                                            "\"public.app-category.productivity\"}");
    }
  }
  const std::string& root() const { return root_; }

 private:
  // Must stay declared before root_, which is initialised from its path.
  vossa::testsupport::TempFolder folder_{{.root = fs::temp_directory_path().string(), .prefix = "vossa-catalog-bench"}};
  std::string root_ = folder_.path();
};

void BM_InstalledAppsFirstScan(benchmark::State& state) {
  Computer computer;
  vossa::ManualExecutor executor;
  vossa::platform::FakeWorkspace workspace;
  vossa::appcore::SystemAppCatalog catalog(workspace, executor, {.root = computer.root(), .locale = vossa::Locale("en_GB")});
  for (auto _ : state) {
    // Inside the timed loop, so that each iteration scans again; the cost of forgetting is part of
    // the result.
    catalog.forget();
    auto apps = catalog.installedApps();
    // 1,000 desktop entries plus 100 bundles; another count means the timing is for a different
    // amount of work.
    if (apps.size() != 1100) state.SkipWithError("the scan found the wrong number of applications");
    benchmark::DoNotOptimize(apps);
  }
}
BENCHMARK(BM_InstalledAppsFirstScan)->Unit(benchmark::kMillisecond);

void BM_InstalledAppsRepeated(benchmark::State& state) {
  Computer computer;
  vossa::ManualExecutor executor;
  vossa::platform::FakeWorkspace workspace;
  vossa::appcore::SystemAppCatalog catalog(workspace, executor, {.root = computer.root(), .locale = vossa::Locale("en_GB")});
  // Fills the catalogue's memory before timing, so the scan stays out of the measured calls.
  catalog.installedApps();
  for (auto _ : state) {
    auto apps = catalog.installedApps();
    benchmark::DoNotOptimize(apps);
  }
}
BENCHMARK(BM_InstalledAppsRepeated)->Unit(benchmark::kMicrosecond);

}  // namespace VOSSA_FILE
}  // namespace
