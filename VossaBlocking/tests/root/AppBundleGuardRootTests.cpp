// The app bundle guard against another user's moves: the bundle and the Bin belong to the test
// user 4242, who unlocks and moves the bundle with chmod and mv, while the guard runs as root
// (label "root"; scripts/test provides the test users).

#include "../AppBundleGuardFixture.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

using namespace guardtest;
using vossa::blocking::AppBundleGuard;

namespace {
namespace VOSSA_FILE {

// Both need an account, or SetUp skips the test. The first owns the bundle and the Bin; the second
// is there to own a bundle that the first may not change.
constexpr uid_t testUser = 4242;
constexpr uid_t otherTestUser = 4243;

// Runs a command as the test user (its own group, no supplementary groups); its exit code, or -1.
int asTestUser(std::vector<std::string> command) {
  std::vector<std::string> argv = {"setpriv", "--reuid=" + std::to_string(testUser),
                                   "--regid=" + std::to_string(testUser), "--clear-groups", "--"};
  // The command follows the "--", so its own options are not read by setpriv.
  argv.insert(argv.end(), command.begin(), command.end());
  // These pointers lead into the strings of argv, which must not change from here until the spawn.
  // The list ends with a null, as exec requires.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::string path = "PATH=/usr/bin:/bin", locale = "LC_ALL=C";
  char* env[] = {path.data(), locale.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawnp(&pid, "setpriv", nullptr, nullptr, args.data(), env) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait without the child having ended, so EINTR just waits again.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives the item and everything in it to a user.
void giveTo(uid_t uid, const std::string& path) {
  ::lchown(path.c_str(), uid, uid);
  // The iterator yields what is inside the folder but not the folder itself, hence the separate
  // call above. lchown changes a symbolic link itself, not its target.
  for (const auto& entry : fs::recursive_directory_iterator(path)) ::lchown(entry.path().c_str(), uid, uid);
}

// The process acts as another user (effective ids only) until the end of the scope.
class ScopedEffectiveUser {
 public:
  explicit ScopedEffectiveUser(uid_t uid) {
    // The group changes first: once the effective user is no longer root, the process may not
    // switch its group.
    if (::setegid(uid) != 0 || ::seteuid(uid) != 0) ADD_FAILURE() << "cannot act as " << uid << ": " << std::strerror(errno);
  }
  ~ScopedEffectiveUser() {
    // The reverse order, for the same reason: root comes back first and then may restore the
    // group. A failure aborts, since the tests that follow would otherwise run as the wrong user.
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
  }
};

class RootGuardFixture : public GuardFixture {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the test users 4242 and 4243 (scripts/test provides them)";
    if (::getpwuid(testUser) == nullptr || ::getpwuid(otherTestUser) == nullptr)
      GTEST_SKIP() << "the test users 4242 and 4243 are missing: run the tests with scripts/test as root";
    bundle = makeBundle("Applications/Vossa.app");
    inBin = trashFiles + "/Vossa.app";
    infoFile = trashInfo + "/Vossa.app.trashinfo";
    // Done after makeBundle, because giveTo reaches only what exists at that moment. With both
    // folders the user's own, the lock on the bundle is what stands in the way of a move.
    giveTo(testUser, root + "/Applications");
    giveTo(testUser, dataHome);
    ::chmod(dataHome.c_str(), 0700);
  }

  // What a file manager writes before it moves an item into the Bin.
  void writeTrashInfo() {
    std::ofstream(infoFile) << "[Trash Info]\nPath=" << bundle << "\nDeletionDate=2026-12-16T10:00:00\n";
    ::lchown(infoFile.c_str(), testUser, testUser);
  }

  // A rename within one file system keeps the inode and device numbers, while a copy gets a new
  // inode. This tells the original folder from a copy at the same path.
  bool isSameFolder(const std::string& path, const struct stat& original) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && st.st_ino == original.st_ino && st.st_dev == original.st_dev;
  }

  std::string bundle, inBin, infoFile;
};

using AppBundleGuardRootTest = RootGuardFixture;

// Moving a folder to another parent needs write permission on the folder itself, because its ".."
// entry changes. With the owner's write bit off, mv therefore fails even for the owner of both
// parents.
TEST_F(AppBundleGuardRootTest, GuardedBundleResistsTheUsersMoveIntoTheBin) {
  auto& guard = makeGuard(bundle);
  guard.guardApp(true);
  EXPECT_TRUE(AppBundleGuard::isLocked(bundle));
  EXPECT_TRUE(defaults->boolean(AppBundleGuard::lockedByVossaKey));
  EXPECT_NE(asTestUser({"mv", bundle, trashFiles + "/"}), 0);
  EXPECT_TRUE(exists(bundle + "/Contents"));
  EXPECT_FALSE(exists(inBin));

  // Without the guard the same move succeeds.
  guard.guardApp(false);
  EXPECT_EQ(asTestUser({"mv", bundle, trashFiles + "/"}), 0);
  EXPECT_TRUE(exists(inBin));
  EXPECT_EQ(executor.runUntilIdle(), 0);
  EXPECT_EQ(changes, 0);
}

// An empty unlockedBefore means that the bundle is never unlocked and root moves it as it is.
struct MoveCase {
  const char* name;
  std::optional<double> unlockedBefore;  // seconds between the first sight of the unlock and the move
  bool released;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class AppBundleGuardMoveTest : public RootGuardFixture, public testing::WithParamInterface<MoveCase> {};

// The guard decides by how long the bundle had been unlocked when it was moved: under two seconds
// it puts the bundle back and locks it, from two seconds on it lets it go.
TEST_P(AppBundleGuardMoveTest, BundleMovedIntoTheBin) {
  const MoveCase& c = GetParam();
  struct stat original {};
  ASSERT_EQ(::lstat(bundle.c_str(), &original), 0);
  auto& guard = makeGuard(bundle);
  guard.guardApp(true);
  writeTrashInfo();
  if (c.unlockedBefore) {
    ASSERT_EQ(asTestUser({"chmod", "u+w", bundle}), 0);
    // The guard must see the unlock before the clock advances, since it notes the time at which it
    // handles the event. Otherwise the unlock and the move would appear to come together.
    seeEvents();
    ASSERT_EQ(guard.unlockedAt(), now());
    executor.advance(*c.unlockedBefore);
    ASSERT_EQ(asTestUser({"mv", bundle, trashFiles + "/"}), 0);
  } else {
    fs::rename(bundle, inBin);  // only root moves a locked bundle
  }
  // Read after the unlock has been handled, so that the difference counts the move alone.
  int changesBefore = changes;
  seeEvents();
  EXPECT_EQ(changes, changesBefore + 1);

  if (c.released) {
    EXPECT_TRUE(isSameFolder(inBin, original));
    EXPECT_FALSE(exists(bundle));
    EXPECT_FALSE(AppBundleGuard::isLocked(inBin));
    EXPECT_TRUE(exists(infoFile));
    EXPECT_FALSE(guard.isGuarding());
    EXPECT_TRUE(guard.isReleased());
    EXPECT_EQ(logged(released), 1);
    EXPECT_EQ(logged(putBack), 0);
    EXPECT_TRUE(defaults->boolean(AppBundleGuard::releasedKey));
    EXPECT_FALSE(defaults->contains(AppBundleGuard::lockedByVossaKey));
    // Changing the mode would wake a guard still watching the folder; the idle check after it
    // shows that nothing came.
    EXPECT_EQ(asTestUser({"chmod", "u-w", inBin}), 0);
    EXPECT_EQ(executor.runUntilIdle(), 0) << "a released bundle is no longer watched";

    // The next run stays released, and guards nothing, until the guard is turned off.
    auto& nextRun = makeGuard(bundle);
    // The new guard shares the defaults with the first, and the stored released key carries the
    // state over. Turning guarding on does not clear it; turning it off does.
    EXPECT_TRUE(nextRun.isReleased());
    nextRun.guardApp(true);
    EXPECT_FALSE(nextRun.isGuarding());
    EXPECT_FALSE(defaults->contains(AppBundleGuard::lockedByVossaKey));
    nextRun.guardApp(false);
    EXPECT_FALSE(nextRun.isReleased());
    EXPECT_FALSE(defaults->contains(AppBundleGuard::releasedKey));
  } else {
    EXPECT_TRUE(isSameFolder(bundle, original));
    EXPECT_FALSE(exists(inBin));
    EXPECT_TRUE(AppBundleGuard::isLocked(bundle));
    EXPECT_FALSE(exists(infoFile));
    // The old unlock time is forgotten, so it cannot count toward a later move.
    EXPECT_EQ(guard.unlockedAt(), std::nullopt);
    EXPECT_TRUE(guard.isGuarding());
    EXPECT_FALSE(guard.isReleased());
    EXPECT_EQ(logged(putBack), 1);
    EXPECT_EQ(logged(released), 0);
    EXPECT_TRUE(defaults->boolean(AppBundleGuard::lockedByVossaKey));
    EXPECT_EQ(executor.runUntilIdle(), 0) << "the guard's own unlock, move and lock came back as events";
    EXPECT_NE(asTestUser({"mv", bundle, trashFiles + "/"}), 0) << "the bundle is guarded again";
  }
}

// 1.9 and 2.0 stand on either side of the limit and show that exactly two seconds already releases
// the bundle.
INSTANTIATE_TEST_SUITE_P(
    Moves, AppBundleGuardMoveTest,
    testing::Values(MoveCase{"Locked", std::nullopt, false}, MoveCase{"UnlockedJustBefore", 0.0, false},
                    MoveCase{"UnlockedUnderTwoSecondsBefore", 1.9, false},
                    MoveCase{"UnlockedTwoSecondsBefore", 2.0, true}, MoveCase{"UnlockedLongBefore", 30.0, true}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(AppBundleGuardRootTest, WithHomeTakenTheBundleStaysLockedInTheBin) {
  auto& guard = makeGuard(bundle);
  guard.guardApp(true);
  writeTrashInfo();
  fs::rename(bundle, inBin);
  // An empty folder, which a plain rename would replace.
  fs::create_directory(bundle);
  // The guard finds its old place taken, leaves the bundle locked in the Bin and follows it there,
  // so currentURL becomes the path in the Bin.
  seeEvents();

  EXPECT_EQ(logged("Vossa couldn't move itself back: File exists"), 1);
  EXPECT_TRUE(exists(inBin + "/Contents"));
  EXPECT_TRUE(AppBundleGuard::isLocked(inBin));
  EXPECT_FALSE(exists(bundle + "/Contents"));
  EXPECT_TRUE(exists(infoFile));
  EXPECT_TRUE(guard.isGuarding());
  EXPECT_EQ(guard.currentURL(), inBin);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(executor.runUntilIdle(), 0) << "the failed move must not start itself again";
  EXPECT_EQ(logged("Vossa couldn't move itself back: File exists"), 1);
  EXPECT_EQ(changes, 1);
}

TEST_F(AppBundleGuardRootTest, TurningOffKeepsBothKeysWhenTheBitCannotBeRestored) {
  // Only a file's owner or root may change its mode, so the first test user's attempt to restore
  // the bit fails with EPERM.
  giveTo(otherTestUser, bundle);
  ::chmod(bundle.c_str(), 0555);
  // Both keys are set by hand, so that turning off has something to clear and the test can see
  // them kept after the failure.
  defaults->set(AppBundleGuard::lockedByVossaKey, true);
  defaults->set(AppBundleGuard::releasedKey, true);
  auto& guard = makeGuard(bundle);
  {
    ScopedEffectiveUser user(testUser);
    guard.guardApp(false);
  }
  EXPECT_EQ(modeOf(bundle), 0555);
  EXPECT_TRUE(defaults->boolean(AppBundleGuard::lockedByVossaKey));
  EXPECT_TRUE(defaults->boolean(AppBundleGuard::releasedKey));
  EXPECT_EQ(logged("Couldn't unlock Vossa: errno " + std::to_string(EPERM)), 1);

  // A later call tries again.
  guard.guardApp(false);
  // As root again, the retry adds the owner's write bit, 0555 to 0755, and only then are the keys
  // removed.
  EXPECT_EQ(modeOf(bundle), 0755);
  EXPECT_FALSE(defaults->contains(AppBundleGuard::lockedByVossaKey));
  EXPECT_FALSE(defaults->contains(AppBundleGuard::releasedKey));
}

}  // namespace VOSSA_FILE
}  // namespace
