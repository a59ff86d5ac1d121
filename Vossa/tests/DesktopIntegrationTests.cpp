// The desktop entry that makes the application its scheme's handler: its text for awkward paths
// (checked by the real validator and a real launcher), the mimeapps.list line, and writing only
// what changed.

#include "AppProcesses.h"
#include "DesktopIntegration.h"

#include <Foundation/Files.h>
#include <Platform/DesktopEntry.h>

#include <support/Processes.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using apptest::Process;
using apptest::Session;

// Runs a program to its end with the session's folders; its exit code and standard output.
std::pair<std::optional<int>, std::string> run(const Session& session, const std::vector<std::string>& argv) {
  Process process(session.root, argv, session.environment());
  auto status = process.wait();
  // Both streams are joined, so comparing the text with one expected string also fails on anything
  // printed as an error. A program still running when wait() gives up yields no status, which
  // never equals 0.
  return {status, process.standardOutput() + process.standardError()};
}

TEST(DesktopEntryTests, AwkwardBundlePathsAreValidAndALauncherRunsExactlyThemWithTheLink) {
  // GLib's launcher refuses any entry whose program path holds a "%" (it looks for the program
  // before undoing "%%"), so that path is split back by the launcher side of our own rule only.
  for (const std::string folderName : {"a \"b\" $c%d", "a \"b\" $c d\\e`f"}) {
    SCOPED_TRACE(folderName);
    Session session;
    // A stand-in for the application at that path that writes down its arguments.
    const std::string executable = session.root / (folderName + "/Vossa.app/Contents/MacOS/Vossa");
    std::filesystem::create_directories(std::filesystem::path(executable).parent_path());
    const std::string recordFile = session.root / "arguments";
    // The script writes $0 and then each argument on a line of its own, so an argument split at a
    // space would show as extra lines. Mode 0755 lets the launcher execute it. The call returns
    // something true on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(
        writeFileAtomically(executable, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + recordFile + "'\n", 0755));

    // The handler is registered in the session's own data and config folders, the same ones run()
    // passes on through the environment, so the system tools below look at exactly what was
    // written here.
    auto done = registerSchemeHandler(executable, std::nullopt, {session.data, session.config});
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(*done);
    const std::string entry = session.data + "/applications/app.vossa.Vossa.desktop";

    auto [validated, report] = run(session, {"/usr/bin/desktop-file-validate", entry});
    EXPECT_EQ(validated, 0) << report;
    // Exit code 0 is not enough: a warning or hint that leaves the code at 0 fails here.
    EXPECT_EQ(report, "");
    auto [queried, handler] = run(session, {"/usr/bin/xdg-mime", "query", "default", "x-scheme-handler/vossa"});
    EXPECT_EQ(queried, 0);
    EXPECT_EQ(handler, "app.vossa.Vossa.desktop\n");

    auto parsed = platform::DesktopEntry::read(entry);
    ASSERT_TRUE(parsed);
    auto exec = parsed->string("Exec");
    // The raw value still ends with the field code %u, which is where a launcher puts the link.
    ASSERT_TRUE(exec && exec->ends_with(" %u")) << exec.value_or("");
    auto split = platform::execArguments(*exec);
    ASSERT_TRUE(split) << split.error();
    // Splitting undoes the quoting, so a path with spaces, quotes, a dollar sign, a backslash or a
    // backtick comes back as one argument. The trailing %u adds no argument of its own.
    EXPECT_EQ(*split, (std::vector<std::string>{executable}));

    if (folderName.find('%') != std::string::npos) continue;
    // The "?" and "&" would be special to a shell, so the link arrives whole only if it is passed
    // on as a plain argument.
    const std::string link = "vossa://breathe?style=calm&minutes=3";
    auto [launched, output] = run(session, {"/usr/bin/gio", "launch", entry, link});
    EXPECT_EQ(launched, 0) << output;
    // The launcher may return before the script has written its file. Waiting for the link and its
    // newline, the last thing printed, keeps the comparison below from reading half a file.
    ASSERT_TRUE(apptest::eventually([&] { return apptest::readText(recordFile).ends_with(link + "\n"); }));
    EXPECT_EQ(apptest::lines(apptest::readText(recordFile)), (std::vector<std::string>{executable, link}));
  }
}

TEST(DesktopEntryTests, WritesOnlyWhatChangedAndNothingForAPathWithAControlCharacter) {
  testsupport::TempFolder folder;
  const DesktopPlaces places{folder / "data", folder / "config"};
  const std::string entry = places.dataHome + "/applications/app.vossa.Vossa.desktop";
  auto first = registerSchemeHandler("/opt/Vossa.app/Contents/MacOS/Vossa",
                                     "/opt/Vossa.app/Contents/Resources/AppIcon.svg", places);
  // The result holds two answers: whether registering worked, and inside it whether anything was
  // written. The first run must give true for both, the repeated run below true and then false.
  ASSERT_TRUE(first && *first);
  auto parsed = platform::DesktopEntry::read(entry);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->string("Icon"), "/opt/Vossa.app/Contents/Resources/AppIcon.svg");
  EXPECT_EQ(parsed->strings("MimeType"), std::vector<std::string>{"x-scheme-handler/vossa"});
  EXPECT_EQ(parsed->string("StartupWMClass"), std::string(windowClass));
  // The same again: nothing written.
  ASSERT_EQ(::chmod(entry.c_str(), 0444), 0);
  auto again = registerSchemeHandler("/opt/Vossa.app/Contents/MacOS/Vossa",
                                     "/opt/Vossa.app/Contents/Resources/AppIcon.svg", places);
  ASSERT_TRUE(again && !*again);
  struct stat st {};
  ASSERT_EQ(::stat(entry.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u) << "the unchanged entry was written again";

  testsupport::TempFolder other;
  auto refused =
      registerSchemeHandler("/opt/Vo\nssa.app/Contents/MacOS/Vossa", std::nullopt, {other / "data", other / "config"});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("desktop entry"), std::string::npos);
  // Not even the data and config folders may exist, so the path has to be refused before any
  // folder is made.
  EXPECT_TRUE(std::filesystem::is_empty(other.path()));
}

TEST(DesktopEntryTests, TheDesktopDatabaseRunIsStoppedInTimeAndItsLineIsCapped) {
  vossa::testsupport::TempFolder folder;
  const std::string applications = folder / "applications";
  std::filesystem::create_directories(applications);
  // The real program blocks for good opening a FIFO named like an entry.
  ASSERT_EQ(::mkfifo((applications + "/stuck.desktop").c_str(), 0644), 0);
  // A stand-in on PATH that prints far more than a log line should hold.
  const std::string fakes = folder / "bin";
  std::filesystem::create_directories(fakes);
  // The script turns three million zero bytes into as many "x" without a newline, then ends with
  // 1, so both the exit code and the start of the output can be looked for in the line.
  std::ofstream(fakes + "/update-desktop-database") << "#!/bin/sh\nhead -c 3000000 /dev/zero | tr '\\0' x\nexit 1\n";
  std::filesystem::permissions(fakes + "/update-desktop-database", std::filesystem::perms::owner_all);
  struct Case {
    const char* name;
    std::string path;  // where update-desktop-database is looked up
    std::string line;  // what the line begins with
  };
  // The second path keeps /usr/bin behind the fake folder: the fake program is found first, while
  // its own head and tr are still found.
  const Case cases[] = {
      {"the real program on a FIFO", "/usr/bin", "update-desktop-database did not end in time and was stopped"},
      {"a program that prints 3 MB", fakes + ":/usr/bin", "update-desktop-database ended with 1: xxx"},
  };
  for (const auto& c : cases) {
    vossa::testsupport::ScopedEnv path("PATH", c.path);
    const std::string line = refreshDesktopDatabase(applications, 1);
    EXPECT_TRUE(line.starts_with(c.line)) << c.name << ": " << line.substr(0, 200);
    // The bound is on the whole line, the words before the output included, so of the 3000000
    // characters printed only about a thousand may remain.
    EXPECT_LE(line.size(), 1100u) << c.name;
    // A program that was killed but not waited for would still be listed as a child, so an empty
    // list shows that both happened.
    EXPECT_TRUE(vossa::testsupport::childrenOfThisProcess().empty()) << c.name << ": the program was stopped and reaped";
  }
}

TEST(DesktopEntryTests, TheDefaultHandlerLineKeepsEverythingElse) {
  struct Case {
    std::string name;
    std::string before;
    std::string after;
  };
  const std::string ours = "x-scheme-handler/vossa=app.vossa.Vossa.desktop;";
  // A missing group is added at the end after a blank line, and a missing key goes directly below
  // the group's header. An existing list keeps its other handlers in order with ours moved to the
  // front: "old;ours;x" becomes "ours;old;x;", without a second "ours" and with a closing
  // semicolon. A file that is already right comes back unchanged, and the same key in another
  // group does not count.
  const std::vector<Case> cases = {
      {"no file", "", "[Default Applications]\n" + ours + "\n"},
      {"other groups only", "[Added Associations]\ntext/plain=gedit.desktop;\n",
       "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + ours + "\n"},
      {"the group without our key",
       "# mine\n[Default Applications]\ntext/html=firefox.desktop\n\n[Removed Associations]\n",
       "# mine\n[Default Applications]\n" + ours + "\ntext/html=firefox.desktop\n\n[Removed Associations]\n"},
      {"another handler first",
       "[Default Applications]\nx-scheme-handler/vossa=old.desktop;app.vossa.Vossa.desktop;x.desktop\n",
       "[Default Applications]\nx-scheme-handler/vossa=app.vossa.Vossa.desktop;old.desktop;x.desktop;\n"},
      {"already ours", "[Default Applications]\n" + ours + "\n", "[Default Applications]\n" + ours + "\n"},
      {"our key in another group only", "[Added Associations]\n" + ours + "\n",
       "[Added Associations]\n" + ours + "\n\n[Default Applications]\n" + ours + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(withDefaultApplication(c.before, "x-scheme-handler/vossa", "app.vossa.Vossa.desktop"), c.after);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
