/*
 * Checks where runtimeFolder() puts the application's private folder and when it refuses the one
 * it finds. XDG_RUNTIME_DIR decides the place, so each test sets it for its own scope: an absolute
 * path gives a folder inside it, while an unset, empty or relative value gives one in /tmp that
 * carries the effective user's id.
 */
#include <Platform/RuntimeFolder.h>

#include "PlatformTesting.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace vossa::platform;
using vossa::platform::testing::ScopedEnv;
using vossa::platform::testing::TempFolder;

namespace {
namespace VOSSA_FILE {

// lstat does not follow a symbolic link, so this is the mode of the path itself. The mask drops
// the file type but keeps the set-id and sticky bits, so a result of 0700 also means that none of
// those is set.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}


TEST(RuntimeFolderTests, MakesThePrivateFolderInTheRuntimeDirectory) {
  TempFolder runtime;
  // The trailing slash must not turn into a double slash in the result.
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path() + "/");
  ::umask(0);  // a lax umask must not leak into the folder's mode
  auto folder = runtimeFolder();
  ::umask(022);
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(*folder, runtime / "app.vossa.Vossa");
  EXPECT_EQ(modeOf(*folder), 0700u);
  // A second call accepts the folder it made.
  auto again = runtimeFolder();
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *folder);
}

TEST(RuntimeFolderTests, RefusesFoldersOthersCouldHaveMadeOrEnter) {
  TempFolder runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
  const std::string path = runtime / "app.vossa.Vossa";
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below must not capture; base is there for the case
    // that needs a second folder.
    void (*prepare)(const std::string& path, const std::string& base);
    const char* reason;
  };
  const Case cases[] = {
      {"symbolic link to a private folder",
       [](const std::string& p, const std::string& base) {
         std::filesystem::create_directory(base + "/elsewhere");
         // The target is private, so the link alone is the reason to refuse.
         std::filesystem::permissions(base + "/elsewhere", std::filesystem::perms::owner_all);
         std::filesystem::create_directory_symlink(base + "/elsewhere", p);
       },
       "is a symbolic link"},
      {"mode 755",
       [](const std::string& p, const std::string&) {
         ::mkdir(p.c_str(), 0700);
         ::chmod(p.c_str(), 0755);
       },
       "is open to other users"},
      {"a file in its place",
       [](const std::string& p, const std::string&) {
         FILE* f = std::fopen(p.c_str(), "w");
         std::fclose(f);
       },
       "is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link but not its target, so the linked folder is removed separately.
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(runtime / "elsewhere");
    c.prepare(path, runtime.path());
    auto folder = runtimeFolder();
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().find(c.reason), std::string::npos) << folder.error();
  }
}

TEST(RuntimeFolderTests, WithoutARuntimeDirectoryUsesAPrivateFolderInTmp) {
  const std::string expected = "/tmp/app.vossa.Vossa-" + std::to_string(::geteuid());
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
    SCOPED_TRACE(runtime ? runtime : "(unset)");
    // A folder that was already there may be in use, so only one made by this test is removed.
    const bool existed = std::filesystem::exists(expected);
    ScopedEnv env("XDG_RUNTIME_DIR", runtime ? std::optional<std::string>(runtime) : std::nullopt);
    auto folder = runtimeFolder();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(*folder, expected);
    EXPECT_EQ(modeOf(expected), 0700u);
    std::error_code ec;
    if (!existed) std::filesystem::remove(expected, ec);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
