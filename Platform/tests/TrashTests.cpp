#include <Platform/Trash.h>

#include "PlatformTesting.h"

#include <Foundation/Files.h>
#include <Foundation/URLComponents.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace vossa::platform;
using vossa::percentDecoded;
using vossa::platform::testing::ScopedEnv;
using vossa::platform::testing::TempFolder;

namespace {
namespace VOSSA_FILE {

std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small bundle: a folder with a file inside.
void makeBundle(const std::string& path) {
  std::filesystem::create_directories(path + "/Contents");
  std::ofstream(path + "/Contents/Info.json") << "{}";
}

// 2026-12-16 22:30:05 UTC.
constexpr std::time_t deletedAt = 1797460205;

// The mount points of this process's mount table (/proc/self/mountinfo), escapes undone.
std::vector<std::string> mountPoints() {
  std::vector<std::string> out;
  std::ifstream in("/proc/self/mountinfo");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point)) continue;
    std::string unescaped;
    for (std::size_t i = 0; i < point.size(); ++i) {
      if (point[i] == '\\' && i + 3 < point.size()) {
        unescaped += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        unescaped += point[i];
      }
    }
    out.push_back(unescaped);
  }
  return out;
}

// A writable folder that is the mount point of a file system other than the one of /tmp (where
// the test's data home lives), for a volume of its own; none when this machine mounts none.
std::optional<std::string> otherVolume() {
  struct stat tmp {};
  if (::stat("/tmp", &tmp) != 0) return std::nullopt;
  const auto points = mountPoints();
  for (const std::string& candidate :
       {std::string("/dev/shm"), "/run/user/" + std::to_string(::getuid()), std::string("/run")}) {
    struct stat st {};
    if (std::find(points.begin(), points.end(), candidate) != points.end() && ::stat(candidate.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode) && st.st_dev != tmp.st_dev && ::access(candidate.c_str(), W_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

TEST(TrashTests, AnItemGoesIntoTheHomeTrashWithItsInformationAndIsThenInTheBin) {
  TempFolder folder;
  const std::string data = folder / "data";
  ScopedEnv dataHome("XDG_DATA_HOME", data);
  ScopedEnv zone("TZ", "UTC");
  ::tzset();
  std::filesystem::create_directories(folder / "Apps dir");
  const std::string bundle = folder / "Apps dir/Vossa.app";
  makeBundle(bundle);

  auto trashed = moveToTrash(bundle, {.now = deletedAt});
  ASSERT_TRUE(trashed) << trashed.error();
  EXPECT_EQ(*trashed, data + "/Trash/files/Vossa.app");
  EXPECT_FALSE(std::filesystem::exists(bundle));
  EXPECT_TRUE(std::filesystem::exists(*trashed + "/Contents/Info.json"));
  EXPECT_TRUE(vossa::isInBin(*trashed));
  EXPECT_EQ(readText(data + "/Trash/info/Vossa.app.trashinfo"),
            "[Trash Info]\nPath=" + trashInfoEscape(bundle) + "\nDeletionDate=2026-12-16T22:30:05\n");
  EXPECT_NE(trashInfoEscape(bundle).find("Apps%20dir/Vossa.app"), std::string::npos);

  // A second item of the same name gets a number; an orphan in files/ without information keeps
  // its name too.
  makeBundle(bundle);
  std::filesystem::create_directories(data + "/Trash/files/Vossa 2.app");
  auto second = moveToTrash(bundle, {.now = deletedAt});
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, data + "/Trash/files/Vossa 3.app");
  EXPECT_TRUE(std::filesystem::exists(data + "/Trash/info/Vossa 3.app.trashinfo"));
  EXPECT_FALSE(std::filesystem::exists(data + "/Trash/info/Vossa 2.app.trashinfo"));
  EXPECT_TRUE(std::filesystem::is_empty(data + "/Trash/files/Vossa 2.app"));

  // Put back: the item at its old place and its information gone.
  EXPECT_TRUE(restoreFromTrash(*second, bundle));
  EXPECT_TRUE(std::filesystem::exists(bundle + "/Contents/Info.json"));
  EXPECT_FALSE(std::filesystem::exists(data + "/Trash/info/Vossa 3.app.trashinfo"));
  // Never over an item that stands there now.
  EXPECT_FALSE(restoreFromTrash(*trashed, bundle));
  EXPECT_TRUE(std::filesystem::exists(*trashed));
}

TEST(TrashTests, ALinkGoesIntoTheBinItselfAndTheItemItNamesStays) {
  TempFolder folder;
  ScopedEnv dataHome("XDG_DATA_HOME", folder / "data");
  makeBundle(folder / "Vossa.app");
  std::filesystem::create_directory_symlink(folder / "Vossa.app", folder / "Link.app");
  auto trashed = moveToTrash(folder / "Link.app");
  ASSERT_TRUE(trashed) << trashed.error();
  EXPECT_TRUE(std::filesystem::is_symlink(*trashed));
  EXPECT_TRUE(std::filesystem::exists(folder / "Vossa.app/Contents/Info.json"));
}

TEST(TrashTests, AnItemOnAnotherFileSystemGoesIntoThatVolumesTrash) {
  const auto mounted = otherVolume();
  if (!mounted)
    GTEST_SKIP() << "no writable file system apart from /tmp's is mounted at /dev/shm, /run/user/<uid> or /run";
  TempFolder folder;
  TempFolder volume({.root = *mounted});
  ScopedEnv dataHome("XDG_DATA_HOME", folder / "data");
  const std::string bundle = volume / "Vossa.app";
  makeBundle(bundle);
  // The trash folder of the volume is the test's (a folder of another uid, so the test leaves no
  // trash of its own user behind); it goes with the test.
  const uid_t uid = 4000 + static_cast<uid_t>(::getpid() % 1000);
  const std::string trash = *mounted + "/.Trash-" + std::to_string(uid);
  struct Cleanup {
    std::string path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{trash};

  auto folderFor = trashFolderFor(bundle, {.uid = uid});
  ASSERT_TRUE(folderFor) << folderFor.error();
  EXPECT_EQ(*folderFor, trash);
  // A trash folder of another user is refused, and the item stays.
  ::mkdir(trash.c_str(), 0700);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(trash.c_str(), uid + 1, 0), 0);
    auto refused = moveToTrash(bundle, {.uid = uid});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("belongs to another user"), std::string::npos) << refused.error();
    EXPECT_TRUE(std::filesystem::exists(bundle));
    ASSERT_EQ(::chown(trash.c_str(), ::geteuid(), 0), 0);
  }
  auto trashed = moveToTrash(bundle, {.uid = uid});
  ASSERT_TRUE(trashed) << trashed.error();
  EXPECT_EQ(*trashed, cleanup.path + "/files/Vossa.app");
  EXPECT_TRUE(vossa::isInBin(*trashed));
  // The old path from the volume's mount point.
  const std::string relative = bundle.substr(mounted->size() + 1);
  EXPECT_NE(readText(cleanup.path + "/info/Vossa.app.trashinfo").find("\nPath=" + trashInfoEscape(relative) + "\n"),
            std::string::npos);
}

TEST(TrashTests, WhatCannotGoIntoTheBinSaysWhy) {
  TempFolder folder;
  ScopedEnv dataHome("XDG_DATA_HOME", folder / "data");
  for (const std::string& path : {std::string("relative/Vossa.app"), folder / "missing.app", std::string()}) {
    auto refused = moveToTrash(path);
    ASSERT_FALSE(refused) << path;
    EXPECT_FALSE(refused.error().empty());
  }
  // The data folder's trash is a file: nothing moves.
  std::filesystem::create_directories(folder / "data");
  std::ofstream(folder / "data/Trash") << "x";
  makeBundle(folder / "Vossa.app");
  EXPECT_FALSE(moveToTrash(folder / "Vossa.app"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Vossa.app/Contents/Info.json"));
}

TEST(TrashTests, PathsAreEscapedAsFileManagersReadThem) {
  struct Case {
    std::string path, escaped;
  };
  for (const Case& c : {Case{"/home/u/Vossa.app", "/home/u/Vossa.app"}, Case{"/a b/%.app", "/a%20b/%25.app"},
                        Case{"/Über/x~_-.y", "/%C3%9Cber/x~_-.y"}, Case{"/n\nl", "/n%0Al"}}) {
    EXPECT_EQ(trashInfoEscape(c.path), c.escaped);
    EXPECT_EQ(percentDecoded(c.escaped), c.path);
  }
  for (const char* malformed : {"/a%2", "/a%", "/a%zz"})
    EXPECT_EQ(percentDecoded(malformed), std::nullopt) << malformed;
}

}  // namespace VOSSA_FILE
}  // namespace
