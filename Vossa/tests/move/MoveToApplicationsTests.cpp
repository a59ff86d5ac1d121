// The move into an Applications folder on temporary roots: the offer, the copy through a hidden
// folder, the relaunch and what happens to the old copy, with scripted alerts and a recording
// starter. The failures are real for root too (a file where a folder must go, a FIFO the copy
// cannot take).

#include "move/MoveFixture.h"

#include <VossaAppCore/FakeSystemSetup.h>
#include <support/Scoped.h>

#include <sys/socket.h>
#include <sys/un.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using namespace movetest;

TEST_F(MoveTest, OnlyABundleOutsideTheApplicationsFoldersIsOfferedTheMoveAndOnlyUntilDeclined) {
  makeBundle(root + "/Applications/Vossa.app", "a");
  makeBundle(root + "/Applications/Tools/Vossa.app", "b");
  makeBundle(home + "/Applications/Vossa.app", "c");
  // Its name merely begins with "Applications", so comparing paths as plain text prefixes would
  // wrongly count it as inside.
  makeBundle(root + "/ApplicationsOld/Vossa.app", "d");
  // One link to a bundle and one to the whole folder: both paths lie outside Applications as
  // written and inside once resolved, so no offer may come.
  fs::create_directory_symlink(root + "/Applications/Vossa.app", downloads + "/Linked.app");
  fs::create_directory_symlink(root + "/Applications", folder / "apps");
  struct Case {
    std::string bundle;
    bool declined;
    bool offered;
  };
  const Case cases[] = {
      {root + "/Applications/Vossa.app", false, false},   {root + "/Applications/Tools/Vossa.app", false, false},
      {home + "/Applications/Vossa.app", false, false},   {downloads + "/Linked.app", false, false},
      {folder / "apps/Vossa.app", false, false},          {bundle, false, true},
      {root + "/ApplicationsOld/Vossa.app", false, true}, {bundle, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundle + (c.declined ? " declined" : ""));
    // The fixture is shared by all cases, so the events of the previous one must go first.
    events.clear();
    if (c.declined)
      defaults.set(moveDeclinedKey, true);
    else
      defaults.remove(moveDeclinedKey);
    auto move = make(c.bundle);
    // A case without an offer is either inside a folder or declined. For the last one, declined
    // and not offered, this expects false: the bundle is still outside, and only the stored
    // refusal keeps the offer away.
    EXPECT_EQ(move.isInApplicationsFolder(c.bundle), !c.offered && !c.declined);
    move.moveToApplicationsIfNeeded();  // "Not Now"
    EXPECT_EQ(events, c.offered ? std::vector<std::string>{"offer"} : std::vector<std::string>{});
  }
}

TEST_F(MoveTest, TheBoxDeclinesForGoodWhicheverButtonAndOnlyTheMoveButtonMoves) {
  struct Case {
    MoveOfferAnswer answer;
    bool declined;
    bool moved;
  };
  // The two cases that move come last, and must: the loop clears the home's Applications folder
  // but not the root's, so a copy left there would make a later case that expects no move fail.
  for (const Case& c : {Case{{false, false}, false, false}, Case{{false, true}, true, false},
                        Case{{true, false}, false, true}, Case{{true, true}, true, true}}) {
    SCOPED_TRACE(std::to_string(c.answer.move) + std::to_string(c.answer.dontAskAgain));
    defaults.remove(moveDeclinedKey);
    fs::remove_all(home + "/Applications");
    // A completed move has put the bundle in the Bin, so the fourth case needs a new one.
    if (!fs::exists(bundle)) makeBundle(bundle, "new");
    events.clear();
    answers = {c.answer};
    make().moveToApplicationsIfNeeded();
    EXPECT_EQ(defaults.boolean(moveDeclinedKey), c.declined);
    EXPECT_EQ(fs::exists(home + "/Applications/Vossa.app") || fs::exists(root + "/Applications/Vossa.app"), c.moved);
    EXPECT_EQ(std::find(events.begin(), events.end(), "exit 0") != events.end(), c.moved);
  }
}

TEST_F(MoveTest, WithoutASystemApplicationsFolderTheCopyGoesHomeAndTheOldBundleIntoTheBin) {
  // This blocks the first target, so the move has to go on to the one in the home.
  writeText(root + "/Applications", "a file where the folder must go");
  registrations = {"loginItem", "keepAliveAgent"};
  answers = {{true, false}};
  make().moveToApplicationsIfNeeded();

  const std::string target = home + "/Applications/Vossa.app";
  // The order matters: the primary role is given up before the copy starts, so that the copy can
  // take it, and this process ends only after the start succeeded.
  EXPECT_EQ(events,
            (std::vector<std::string>{"offer", "giveUp", "start " + target + "/Contents/MacOS/Vossa", "exit 0"}));
  EXPECT_EQ(readText(target + "/Contents/Resources/version"), "new");
  // The mode has to survive the copy, or the moved program could not be executed.
  EXPECT_TRUE(fs::status(target + "/Contents/MacOS/Vossa").permissions() == fs::perms(0755));
  // The registrations were noted before the copy started, for it to register again.
  EXPECT_EQ(notedAtStart, registrations);
  // The old bundle is in the Bin, its information naming where it was.
  EXPECT_FALSE(fs::exists(bundle));
  EXPECT_EQ(readText(data + "/Trash/files/Vossa.app/Contents/Resources/version"), "new");
  // The newlines on both sides make this a match of the whole Path line, not of a part of a longer
  // path.
  EXPECT_NE(
      readText(data + "/Trash/info/Vossa.app.trashinfo").find("\nPath=" + platform::trashInfoEscape(bundle) + "\n"),
      std::string::npos);
  EXPECT_TRUE(leftovers(home + "/Applications").empty());
}

TEST_F(MoveTest, AnOlderCopyGoesToTheBinOnlyOnceTheNewCopyIsComplete) {
  makeBundle(root + "/Applications/Vossa.app", "old");
  answers = {{true, false}};
  make().moveToApplicationsIfNeeded();
  EXPECT_EQ(readText(root + "/Applications/Vossa.app/Contents/Resources/version"), "new");
  // Both bundles want the same name in the Bin. The older copy holds the plain one, which shows
  // that it went in first.
  EXPECT_EQ(readText(data + "/Trash/files/Vossa.app/Contents/Resources/version"), "old");
  // The running bundle went in after it, under the next free name.
  EXPECT_EQ(readText(data + "/Trash/files/Vossa 2.app/Contents/Resources/version"), "new");
  EXPECT_TRUE(leftovers(root + "/Applications").empty());
}

TEST_F(MoveTest, ACopyCutShortLeavesTheOlderCopyAndNoTemporaryFolderAndEndsWithTheManualMoveAlert) {
  makeBundle(root + "/Applications/Vossa.app", "old");
  // With an older copy at both targets, the test sees that a failure at either one leaves what was
  // there.
  makeBundle(home + "/Applications/Vossa.app", "old home");
  // A FIFO in the bundle: the copy fails after it has copied part of the bundle.
  ASSERT_EQ(::mkfifo((bundle + "/Contents/Resources/zz-pipe").c_str(), 0600), 0);
  answers = {{true, false}};
  make().moveToApplicationsIfNeeded();
  // No "giveUp" and no "start": the primary role is kept until a complete copy is in place.
  EXPECT_EQ(events, (std::vector<std::string>{"offer", "manualMove"}));
  EXPECT_EQ(readText(root + "/Applications/Vossa.app/Contents/Resources/version"), "old");
  EXPECT_EQ(readText(home + "/Applications/Vossa.app/Contents/Resources/version"), "old home");
  EXPECT_TRUE(leftovers(root + "/Applications").empty());
  EXPECT_TRUE(leftovers(home + "/Applications").empty());
  // Nothing was binned, so the older copies were not moved away ahead of a copy that then failed.
  EXPECT_FALSE(fs::exists(data + "/Trash/files"));
  EXPECT_TRUE(fs::exists(bundle + "/Contents/MacOS/Vossa"));
}

TEST_F(MoveTest, AnOlderCopyThatCannotGoToTheBinStaysAndTheNextTargetIsTried) {
  makeBundle(root + "/Applications/Vossa.app", "old");
  // Every move to the Bin now fails, for the older copy at the first target and later for the
  // running bundle too.
  writeText(data + "/Trash", "a file where the Bin must go");
  answers = {{true, false}};
  make().moveToApplicationsIfNeeded();
  EXPECT_EQ(readText(root + "/Applications/Vossa.app/Contents/Resources/version"), "old");
  // The new copy had already been made beside the older one, so it must be cleared away when that
  // target is given up.
  EXPECT_TRUE(leftovers(root + "/Applications").empty());
  // The home target had no older copy; the old bundle stays where it is, as the Bin is broken.
  EXPECT_EQ(readText(home + "/Applications/Vossa.app/Contents/Resources/version"), "new");
  // Failing to bin the running bundle does not undo the move: the new copy has started, so this
  // process still ends.
  EXPECT_EQ(events.back(), "exit 0");
  EXPECT_TRUE(fs::exists(bundle));
}

TEST_F(MoveTest, ACopyThatDoesNotStartKeepsThisProcessRunningFromTheOldPlace) {
  writeText(root + "/Applications", "a file");
  registrations = {"loginItem"};
  // The copy itself succeeds here; only its start is refused.
  startResult = unexpected(std::string("Permission denied"));
  answers = {{true, false}};
  make().moveToApplicationsIfNeeded();
  const std::string target = home + "/Applications/Vossa.app";
  // The role is taken back before the alert shows, and there is no "exit 0": the old process goes
  // on as the primary.
  EXPECT_EQ(events, (std::vector<std::string>{"offer", "giveUp", "start " + target + "/Contents/MacOS/Vossa",
                                              "takeBack", "manualMove"}));
  EXPECT_EQ(readText(bundle + "/Contents/Resources/version"), "new");
  EXPECT_FALSE(fs::exists(data + "/Trash/files"));
  // The note is meant for a copy that runs, so a failed start must remove it again.
  EXPECT_FALSE(defaults.contains(moveReregisterKey));
}

TEST_F(MoveTest, ATranslocatedOldCopyStaysWhereItIs) {
  // An ordinary move bins the old bundle. One whose path runs through AppTranslocation is left
  // alone, yet the move still counts as done and ends the process.
  const std::string translocated = folder / "AppTranslocation/X/d/Vossa.app";
  makeBundle(translocated, "new");
  answers = {{true, false}};
  make(translocated).moveToApplicationsIfNeeded();
  EXPECT_EQ(events.back(), "exit 0");
  EXPECT_TRUE(fs::exists(translocated + "/Contents/MacOS/Vossa"));
  EXPECT_TRUE(fs::exists(root + "/Applications/Vossa.app/Contents/MacOS/Vossa"));
}

TEST(ReregisterAfterMoveTests, TheCopyRegistersWhatTheOldOneHadOnAndForgetsTheNote) {
  TempFolder folder;
  UserDefaults defaults(folder / "defaults.json");
  struct Case {
    std::optional<std::vector<std::string>> noted;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {std::nullopt, {}},
      {std::vector<std::string>{"loginItem", "keepAliveAgent"}, {"loginItem(true)", "keepAliveAgent(true)"}},
      {std::vector<std::string>{"keepAliveAgent"}, {"keepAliveAgent(true)"}},
      {std::vector<std::string>{}, {}},
  };
  for (const Case& c : cases) {
    appcore::FakeSystemSetup setup({}, true);
    // The defaults are shared by all cases, so each one relies on the note of the one before being
    // gone, which the last check in the loop proves.
    if (c.noted) defaults.set(moveReregisterKey, *c.noted);
    reregisterAfterMove(defaults, setup);
    std::vector<std::string> calls;
    for (const auto& call : setup.calls) calls.push_back(call.description());
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(defaults.contains(moveReregisterKey));
  }
  // A note that is not a list of names is dropped.
  defaults.set(moveReregisterKey, "loginItem");
  // The note is now a single string where a list is expected: nothing is registered, though the
  // string names a known item, and the key is still removed so that it does not linger.
  appcore::FakeSystemSetup setup({}, true);
  reregisterAfterMove(defaults, setup);
  EXPECT_TRUE(setup.calls.empty());
  EXPECT_FALSE(defaults.contains(moveReregisterKey));
}

TEST(StartMovedCopyTests, WithAUserManagerTheCopyStartsThroughSystemdRunElseInANewSession) {
  TempFolder folder;
  // A systemd-run on PATH that writes its arguments, one a line, and fails when asked to.
  const std::string bin = folder / "bin";
  // The script works through files beside itself: it writes "systemd-run.args" on each run, and
  // fails once "systemd-run.fail" exists. The test can thus tell whether it ran, and with what.
  writeText(bin + "/systemd-run",
            "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args\"\n"
            "[ -e \"$0.fail\" ] && { echo 'Job failed: exec format error' >&2; exit 1; }\nexit 0\n");
  ::chmod((bin + "/systemd-run").c_str(), 0755);
  // The script's folder comes first, so it is found before a real systemd-run.
  testsupport::ScopedEnv path("PATH", bin + ":/usr/bin:/bin");
  // The folder does not exist yet, which is what makes the first start below find no user manager.
  testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", folder / "run");
  testsupport::ScopedEnv display("DISPLAY", ":42");
  const std::string executable = folder / "Vossa.app/Contents/MacOS/Vossa";
  writeText(executable, "not a program");  // not executable

  // Without a user manager: a new session, which reports the failed exec.
  auto direct = startMovedCopy(executable);
  // The file has no execute permission, so the exec in the new session fails, and that error has
  // to travel back to the caller.
  ASSERT_FALSE(direct);
  EXPECT_NE(direct.error().find("Permission denied"), std::string::npos) << direct.error();
  // No arguments file means that systemd-run was not even tried.
  EXPECT_FALSE(fs::exists(bin + "/systemd-run.args"));

  // With one (its private socket in the runtime folder): systemd-run, waited for.
  fs::create_directories(folder / "run/systemd");
  // Binding is enough to create the socket file; nothing listens on it or accepts a connection.
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder / "run/systemd/private";
  // snprintf cuts what does not fit into sun_path, so the temporary folder's path has to stay
  // short.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  auto started = startMovedCopy(executable);
  ::close(listener);
  // This succeeds although the executable cannot run, because the script exits with 0 without
  // starting it: the result is systemd-run's own.
  ASSERT_TRUE(started) << started.error();
  const std::string args = readText(bin + "/systemd-run.args");
  // With the service type exec, systemd-run reports success only after the program was really
  // executed, so a copy that cannot start becomes an error here.
  EXPECT_TRUE(args.starts_with("--user\n--quiet\n--collect\n--service-type=exec\n")) << args;
  // A unit of the user manager does not inherit the caller's environment, so the display has to be
  // passed explicitly.
  EXPECT_NE(args.find("--setenv=DISPLAY=:42\n"), std::string::npos) << args;
  // The "--" ends the options, so the path after it is taken as the command.
  EXPECT_TRUE(args.ends_with("--\n" + executable + "\n")) << args;
  // Its failure is the move's failure, with what it said.
  writeText(bin + "/systemd-run.fail", "");
  // Closing a socket leaves its file behind, and bind fails on a path that exists, so the file is
  // removed before the second bind.
  listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ::unlink(socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  auto failed = startMovedCopy(executable);
  ::close(listener);
  ASSERT_FALSE(failed);
  // The text comes from the script's standard error, so the caller learns the reason and not just
  // that the start failed.
  EXPECT_NE(failed.error().find("exec format error"), std::string::npos) << failed.error();
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
