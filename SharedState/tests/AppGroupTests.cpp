/*
 * Checks how the group identifier is read from the information dictionary and how it turns into a
 * folder on disk. Three of the tests pass container() a parsed dictionary and a base folder inside
 * a TempFolder. The first and the last instead install a dictionary through ScopedInfo, because
 * the overloads without arguments read global state. When the identifier cannot be used or its
 * folder cannot be made, the result is a Vossa-NoGroup folder under the same base, not an error.
 */
#include <SharedState/AppGroup.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include <support/Scoped.h>
#include <support/TempFolder.h>

using namespace vossa;
using namespace vossa::shared;
using vossa::testsupport::ScopedEnv;
using vossa::testsupport::ScopedInfo;
using vossa::testsupport::TempFolder;

namespace {
namespace VOSSA_FILE {

// Gives 0 for a missing path or anything but a directory, so a nonzero mode also proves that the
// folder exists.
mode_t folderMode(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  return st.st_mode & 07777;
}


TEST(AppGroupTests, IdentifierComesFromTheProgramsOwnDictionary) {
  struct Case {
    const char* info;
    std::optional<std::string> identifier;
  };
  // An empty string still counts as an identifier here, while a number or a missing key gives
  // nullopt; container() is what turns the empty one down.
  const Case cases[] = {
      {R"({"VossaAppGroup": "Q3R7HX5K8N.app.vossa.Vossa"})", "Q3R7HX5K8N.app.vossa.Vossa"},
      {R"({"VossaAppGroup": ""})", ""},
      {R"({"VossaAppGroup": 7})", std::nullopt},
      {R"({"CFBundleIdentifier": "app.vossa.Vossa.helper"})", std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedInfo info(c.info);
    EXPECT_EQ(AppGroup::identifier(), c.identifier) << c.info;
  }
}

TEST(AppGroupTests, TheGroupsFolderIsMadePrivateInApplicationSupport) {
  TempFolder support;
  auto info = InfoDictionary::parse(R"({"VossaAppGroup": "Q3R7HX5K8N.app.vossa.Vossa"})");
  std::string container = AppGroup::container(*info, support / "share");
  EXPECT_EQ(container, support / "share/Q3R7HX5K8N.app.vossa.Vossa");
  EXPECT_EQ(folderMode(container), 0700u);
  // Asked again, the same folder comes back untouched.
  EXPECT_EQ(AppGroup::container(*info, support / "share"), container);
}

TEST(AppGroupTests, WithoutAUsableGroupTheNoGroupFolderIsUsedAndMade) {
  const char* infos[] = {
      "{}",
      R"({"VossaAppGroup": 12})",
      R"({"VossaAppGroup": ""})",
      R"({"VossaAppGroup": ".."})",
      R"({"VossaAppGroup": "a/../../escape"})",
  };
  // Each round gets its own TempFolder, so a fallback folder made for one dictionary cannot
  // satisfy the next. Joined to the base, "a/../../escape" would resolve to a sibling of the base
  // folder.
  for (const char* text : infos) {
    TempFolder support;
    std::string container = AppGroup::container(*InfoDictionary::parse(text), support.path());
    EXPECT_EQ(container, support / "Vossa-NoGroup") << text;
    EXPECT_NE(folderMode(container), 0u) << text;
  }
}

TEST(AppGroupTests, AGroupWhoseFolderCannotBeMadeFallsBackAndAFailedFallbackIsStillReturned) {
  TempFolder support;
  std::ofstream(support / "Q3R7HX5K8N.app.vossa.Vossa") << "a file in the way";
  auto info = InfoDictionary::parse(R"({"VossaAppGroup": "Q3R7HX5K8N.app.vossa.Vossa"})");
  EXPECT_EQ(AppGroup::container(*info, support.path()), support / "Vossa-NoGroup");

  // Here the base itself is a regular file, so not even the fallback can be created. The path
  // comes back all the same, so a returned path does not prove that a folder is there.
  std::ofstream(support / "blocked") << "not a folder";
  EXPECT_EQ(AppGroup::container(InfoDictionary(), support / "blocked"), support / "blocked/Vossa-NoGroup");
}

TEST(AppGroupTests, TheLiveContainerLiesInTheUsersDataFolder) {
  TempFolder support;
  ScopedEnv data("XDG_DATA_HOME", support.path());
  ScopedInfo info(R"({"VossaAppGroup": "Q3R7HX5K8N.app.vossa.Vossa"})");
  EXPECT_EQ(AppGroup::container(), support / "Q3R7HX5K8N.app.vossa.Vossa");
}

}  // namespace VOSSA_FILE
}  // namespace
