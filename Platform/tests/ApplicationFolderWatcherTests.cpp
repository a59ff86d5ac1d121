#include <Foundation/ManualExecutor.h>
#include <Platform/ApplicationFolderWatcher.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EntryFolders.h"

namespace vossa::platform {
namespace {
namespace VOSSA_FILE {

using testing::EntryFolders;
namespace fs = std::filesystem;

const std::string entry = "[Desktop Entry]\nType=Application\nName=Slack\nExec=slack\n";
constexpr TimeInterval delay = ApplicationFolderWatcher::defaultDelay;

// A user folder with one entry and a system folder that does not exist yet, watched on virtual time.
struct Watched {
  EntryFolders folders;
  std::string user = folders.path("home/applications");
  std::string system = folders.path("usr/share/applications");
  ManualExecutor executor;
  int calls = 0;
  std::unique_ptr<ApplicationFolderWatcher> watcher;

  Watched() {
    folders.write("home/applications/editor.desktop", entry);
    fs::create_directories(folders.path("usr"));
    watcher = std::make_unique<ApplicationFolderWatcher>(executor, std::vector<std::string>{user, system},
                                                         [this] { ++calls; });
  }
  // Reads what inotify has to say, without moving the clock.
  void hear() {
    while (executor.waitAndRun(0.2) > 0) {
    }
  }
};

TEST(ApplicationFolderWatcher, ReportsAChangeToTheEntriesOnceTheDelayHasPassed) {
  struct Case {
    const char* name;
    std::function<void(Watched&)> change;
    int calls;
  };
  const Case cases[] = {
      {"an entry written", [](Watched& w) { w.folders.write("home/applications/slack.desktop", entry); }, 1},
      {"an entry removed", [](Watched& w) { fs::remove(w.user + "/editor.desktop"); }, 1},
      {"an entry moved in",
       [](Watched& w) { fs::rename(w.folders.write("slack.desktop", entry), w.user + "/slack.desktop"); }, 1},
      {"an entry in a folder below", [](Watched& w) { w.folders.write("home/applications/kde/foo.desktop", entry); },
       1},
      {"the missing folder made with an entry",
       [](Watched& w) { w.folders.write("usr/share/applications/slack.desktop", entry); }, 1},
      {"something else beside the missing folder", [](Watched& w) { w.folders.write("usr/lib/notes.txt", "x"); }, 0},
  };
  for (const auto& c : cases) {
    Watched w;
    ASSERT_TRUE(w.watcher->isWatching());
    c.change(w);
    w.hear();
    w.executor.advance(delay / 2);
    EXPECT_EQ(w.calls, 0) << c.name << ": before the delay";
    w.executor.advance(delay);
    EXPECT_EQ(w.calls, c.calls) << c.name;
  }
}

TEST(ApplicationFolderWatcher, GathersABurstAndWatchesAFolderThatAppearedFromThenOn) {
  Watched w;
  // An installer writes several files, a little apart: one report, after the last.
  for (const char* name : {"a.desktop", "b.desktop", "c.desktop"}) {
    w.folders.write("home/applications/" + std::string(name), entry);
    w.hear();
    w.executor.advance(delay * 0.8);
  }
  EXPECT_EQ(w.calls, 0);
  w.executor.advance(delay);
  EXPECT_EQ(w.calls, 1);

  // The missing folder appears; from the report on, a change inside it is heard too.
  w.folders.write("usr/share/applications/slack.desktop", entry);
  w.hear();
  w.executor.advance(delay * 2);
  EXPECT_EQ(w.calls, 2);
  w.folders.write("usr/share/applications/slack.desktop", entry + "NoDisplay=true\n");
  w.hear();
  w.executor.advance(delay * 2);
  EXPECT_EQ(w.calls, 3);
  // Nothing more is reported while nothing changes.
  w.hear();
  w.executor.advance(delay * 10);
  EXPECT_EQ(w.calls, 3);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform
