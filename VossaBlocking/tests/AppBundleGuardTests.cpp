// The app bundle guard as the bundle's owner sees it: which bundles count as installed, the lock
// bit, and the guard's answers to changes that need no other user. The moves into the Bin made by
// another user are in root/AppBundleGuardRootTests.cpp.

#include "AppBundleGuardFixture.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>

using namespace guardtest;
using vossa::Date;
using vossa::blocking::AppBundleGuard;

namespace {
namespace VOSSA_FILE {

using AppBundleGuardTest = GuardFixture;

// Pure path cases: the guard has to normalise what it was given before it judges the folder. A
// trailing slash, a doubled slash and "." vanish from the home, and ".." is resolved first, so
// /Applications/../tmp/Vossa.app is judged as /tmp/Vossa.app and counts as not installed.
TEST_F(AppBundleGuardTest, InstalledMeansAnApplicationsFolderOrTheBin) {
  struct Case {
    std::string path;
    std::string home;
    bool installed;
    bool inTrash;
  };
  // The folder name must match as a whole: MyApplications does not count as Applications. A path
  // in a Bin is expected to be both installed and in the Bin, so the two flags are not opposites.
  const std::vector<Case> cases = {
      {"/Applications/Vossa.app", "/Applications/Vossa.app", true, false},
      {"/opt/Applications/Vossa.app", "/opt/Applications/Vossa.app", true, false},
      {"/home/ada/Applications/Vossa.app/", "/home/ada/Applications/Vossa.app", true, false},
      {"/opt//Applications/./Vossa.app", "/opt/Applications/Vossa.app", true, false},
      {"/home/ada/MyApplications/Vossa.app", "/home/ada/MyApplications/Vossa.app", false, false},
      {"/home/ada/Downloads/Vossa.app", "/home/ada/Downloads/Vossa.app", false, false},
      {"/Applications/../tmp/Vossa.app", "/tmp/Vossa.app", false, false},
      {"/Users/ada/.Trash/Vossa.app", "/Users/ada/.Trash/Vossa.app", true, true},
      {"/media/ada/stick/.Trash-1000/files/Vossa.app", "/media/ada/stick/.Trash-1000/files/Vossa.app", true, true},
      {dataHome + "/Trash/files/Vossa.app", dataHome + "/Trash/files/Vossa.app", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // None of these exists: the guard cannot follow them and takes them where they were given.
    auto& guard = makeGuard(c.path);
    EXPECT_EQ(guard.home(), c.home);
    EXPECT_EQ(guard.currentURL(), c.home);
    EXPECT_EQ(guard.isInstalled(), c.installed);
    EXPECT_EQ(guard.isInTrash(), c.inTrash);
  }
}

// A guard that is not installed must ignore both requests: turning on neither clears the write bit
// nor stores a key, and turning off restores nothing.
TEST_F(AppBundleGuardTest, BundleOutsideApplicationsAndTheBinIsNeverTouched) {
  std::string bundle = makeBundle("Downloads/Vossa.app");
  auto& guard = makeGuard(bundle);
  guard.guardApp(true);
  EXPECT_FALSE(guard.isGuarding());
  EXPECT_EQ(modeOf(bundle), 0755);
  EXPECT_FALSE(defaults->contains(AppBundleGuard::lockedByVossaKey));

  // Keys that another run left (for a copy that was installed) change nothing either.
  ::chmod(bundle.c_str(), 0555);
  defaults->set(AppBundleGuard::lockedByVossaKey, true);
  defaults->set(AppBundleGuard::releasedKey, true);
  auto& later = makeGuard(bundle);
  // With the stored key set and the bit cleared, an installed bundle would get its write bit back
  // here. This one must stay at 0555, with both keys kept.
  later.guardApp(false);
  EXPECT_EQ(modeOf(bundle), 0555);
  EXPECT_TRUE(later.isReleased());
  EXPECT_TRUE(defaults->boolean(AppBundleGuard::lockedByVossaKey));
  EXPECT_TRUE(defaults->boolean(AppBundleGuard::releasedKey));
  EXPECT_EQ(changes, 0);
}

// Only 0200 may differ between before and after. Thus 02775 locks to 02575: the setgid bit and the
// group's write bit survive, and 01700 keeps its sticky bit as 01500.
TEST_F(AppBundleGuardTest, LockingChangesOnlyTheOwnerWriteBit) {
  struct Case {
    mode_t before;
    bool locked;
    mode_t after;
  };
  const Case cases[] = {
      {0755, true, 0555}, {0555, false, 0755}, {02775, true, 02575}, {01700, true, 01500},
      {0500, false, 0700},
  };
  // One guard serves all the cases, made before the bundle exists, because setLocked works on the
  // path it is handed.
  auto& guard = makeGuard(root + "/Applications/Vossa.app");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.before << (c.locked ? " lock" : " unlock"));
    std::string bundle = makeBundle("Applications/Vossa.app", c.before);
    EXPECT_EQ(modeOf(bundle), c.before);
    EXPECT_TRUE(guard.setLocked(c.locked, bundle));
    EXPECT_EQ(modeOf(bundle), c.after);
    EXPECT_EQ(AppBundleGuard::isLocked(bundle), c.locked);
    ::chmod(bundle.c_str(), 0755);
    // The write bit had to come back first: in a folder without it, an owner who is not root
    // cannot delete Contents, and the next case needs a fresh bundle.
    fs::remove_all(bundle);
  }
  EXPECT_TRUE(logs.messages().empty());
}

TEST_F(AppBundleGuardTest, AnItemWithoutReadableStatusCountsAsUnlockedAndIsLeftAlone) {
  std::string target = makeBundle("Applications/Target.app", 0755);
  std::string link = root + "/Applications/Link.app";
  fs::create_directory_symlink(target, link);
  std::string file = root + "/Applications/File.app";
  { std::ofstream(file) << "not a folder"; }
  ::chmod(file.c_str(), 0644);
  auto& guard = makeGuard(root + "/Applications/Vossa.app");
  for (const std::string& path : {root + "/Applications/Missing.app", link, file}) {
    SCOPED_TRACE(path);
    // True means that nothing failed, not that a lock was set; the next check shows that the item
    // still counts as unlocked.
    EXPECT_TRUE(guard.setLocked(true, path));
    EXPECT_FALSE(AppBundleGuard::isLocked(path));
  }
  EXPECT_EQ(modeOf(target), 0755);  // the link was not followed
  EXPECT_EQ(modeOf(file), 0644);
  EXPECT_TRUE(logs.messages().empty());
}

TEST_F(AppBundleGuardTest, TheBitAlreadyAsWantedMakesNoChange) {
  std::string bundle = makeBundle("Applications/Vossa.app", 0555);
  auto& guard = makeGuard(bundle);
  // Any change of the mode, even to the same value, is an attribute event.
  int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watcher, 0);
  ASSERT_GE(::inotify_add_watch(watcher, bundle.c_str(), IN_ATTRIB), 0);
  // Counts the events since the last call and drains them. An empty queue makes the non-blocking
  // read return -1, counted as 0. Events about the watched folder itself carry no name, so each
  // takes exactly one inotify_event. Read after every step: inotify merges identical unread
  // events, which would hide a second change.
  auto attributeEvents = [&] {
    char buffer[4096];
    ssize_t n = ::read(watcher, buffer, sizeof buffer);
    return n > 0 ? n / static_cast<ssize_t>(sizeof(inotify_event)) : 0;
  };
  EXPECT_TRUE(guard.setLocked(true, bundle));
  EXPECT_EQ(attributeEvents(), 0);
  ::chmod(bundle.c_str(), 0755);
  // The test's own chmod must show up, which proves that the zeros around it are not those of a
  // deaf watcher.
  EXPECT_EQ(attributeEvents(), 1);
  EXPECT_TRUE(guard.setLocked(false, bundle));
  EXPECT_EQ(attributeEvents(), 0);
  EXPECT_TRUE(guard.setLocked(true, bundle));
  EXPECT_EQ(attributeEvents(), 1);
  ::close(watcher);
}

// The stored key ties the lock to its undoing: it is set when guarding clears the bit, and removed
// once the bit is restored.
TEST_F(AppBundleGuardTest, GuardingLocksAndTurningOffRestores) {
  std::string bundle = makeBundle("Applications/Vossa.app");
  auto& guard = makeGuard(bundle);
  guard.guardApp(true);
  EXPECT_TRUE(guard.isGuarding());
  EXPECT_EQ(modeOf(bundle), 0555);
  EXPECT_TRUE(defaults->boolean(AppBundleGuard::lockedByVossaKey));
  EXPECT_EQ(executor.runUntilIdle(), 0) << "locking before watching gives no event";

  guard.guardApp(false);
  EXPECT_FALSE(guard.isGuarding());
  EXPECT_EQ(modeOf(bundle), 0755);
  EXPECT_FALSE(defaults->contains(AppBundleGuard::lockedByVossaKey));
  ::chmod(bundle.c_str(), 0700);
  EXPECT_EQ(executor.runUntilIdle(), 0) << "the watch ended with the guard";
  EXPECT_EQ(changes, 0);

  // A later run that never guarded restores a bit that an earlier run cleared.
  guard.guardApp(true);
  EXPECT_EQ(modeOf(bundle), 0500);
  // Destroying the guard without turning it off leaves the bit cleared and the key stored, as a
  // run that ended while guarding would. The reference `guard` dangles from here on.
  guards.clear();
  auto& nextRun = makeGuard(bundle);
  EXPECT_FALSE(nextRun.isGuarding());
  // Turning off must consult the stored key even though this guard is not guarding; that is how
  // 0500 becomes 0700 again.
  nextRun.guardApp(false);
  EXPECT_EQ(modeOf(bundle), 0700);
  EXPECT_FALSE(defaults->contains(AppBundleGuard::lockedByVossaKey));
}

TEST_F(AppBundleGuardTest, UnlockIsTimedFromItsFirstSightAndForgottenWhenLockedAgain) {
  std::string bundle = makeBundle("Applications/Vossa.app");
  auto& guard = makeGuard(bundle);
  guard.guardApp(true);
  // The guard's clock is the executor's virtual time, so the moment can be compared exactly.
  Date unlocked = now();
  ::chmod(bundle.c_str(), 0755);
  seeEvents();
  EXPECT_EQ(guard.unlockedAt(), unlocked);
  EXPECT_EQ(changes, 1);

  executor.advance(1);
  ::chmod(bundle.c_str(), 0745);  // still unlocked
  seeEvents();
  // 0745 still has the owner's write bit, so the first time stands although a second has passed;
  // the change is reported all the same.
  EXPECT_EQ(guard.unlockedAt(), unlocked);
  EXPECT_EQ(changes, 2);

  executor.advance(1);
  ::chmod(bundle.c_str(), 0545);
  seeEvents();
  // 0545 lacks the owner's write bit, which counts as locked whoever cleared it, so the noted time
  // is dropped.
  EXPECT_EQ(guard.unlockedAt(), std::nullopt);
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(guard.isGuarding());
  EXPECT_TRUE(logs.messages().empty());
}

// Guarding is not turned on and no events are run here: currentURL has to find the bundle by
// itself at each call. A rename keeps the folder's identity, which makes that possible.
TEST_F(AppBundleGuardTest, CurrentURLFollowsTheBundleUntilItIsGone) {
  std::string bundle = makeBundle("Applications/Vossa.app");
  auto& guard = makeGuard(bundle);
  EXPECT_EQ(guard.currentURL(), bundle);
  std::string renamed = root + "/Applications/Renamed.app";
  fs::rename(bundle, renamed);
  EXPECT_EQ(guard.currentURL(), renamed);
  std::string inBin = trashFiles + "/Vossa.app";
  fs::rename(renamed, inBin);
  EXPECT_EQ(guard.currentURL(), inBin);
  EXPECT_TRUE(guard.isInTrash());
  // Another folder at home is not the bundle; a removed bundle is followed no further.
  makeBundle("Applications/Vossa.app");
  fs::remove_all(inBin);
  // With the bundle gone, the answer falls back to the home path, and isInTrash goes by that path
  // too.
  EXPECT_EQ(guard.currentURL(), bundle);
  EXPECT_FALSE(guard.isInTrash());
}

// Here the Bin is the bundle's home, so being found there is no move. Guarding still locks it and
// times an unlock as elsewhere.
TEST_F(AppBundleGuardTest, BundleInstalledInTheBinIsNeverMovedBackOrReleased) {
  std::string bundle = makeBundle("data/Trash/files/Vossa.app");
  auto& guard = makeGuard(bundle);
  ASSERT_TRUE(guard.isInstalled());
  guard.guardApp(true);
  ASSERT_TRUE(guard.isGuarding());
  EXPECT_EQ(modeOf(bundle), 0555);

  ::chmod(bundle.c_str(), 0755);
  seeEvents();
  EXPECT_EQ(guard.unlockedAt(), now());
  // Well past the 2 s that makeGuard passes in; an unlocked bundle in the Bin must still be
  // neither released nor moved.
  executor.advance(10);
  ::chmod(bundle.c_str(), 0754);
  seeEvents();
  EXPECT_TRUE(guard.isGuarding());
  EXPECT_FALSE(guard.isReleased());
  // One call for each of the two mode changes, and none for a release or a move.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(guard.currentURL(), bundle);
  EXPECT_TRUE(logs.messages().empty());
}

}  // namespace VOSSA_FILE
}  // namespace
