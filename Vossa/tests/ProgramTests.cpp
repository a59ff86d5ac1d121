// The application program as the user meets it: real processes on folders of their own, the
// single instance, the hand-over of a later launch's arguments, the relaunch flag and the desktop
// entry the primary writes.

#include "AppProcesses.h"
#include "RawClient.h"

#include <Foundation/Files.h>
#include <Platform/DesktopEntry.h>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <set>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using apptest::Process;
using apptest::Session;

// The entries below a folder, as paths relative to it.
std::set<std::string> filesBelow(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    out.insert(std::filesystem::relative(it->path(), folder).string());
  return out;
}

// Output of a program run to its end with the session's folders.
std::string runToEnd(const Session& session, const std::vector<std::string>& argv) {
  Process process(session.root, argv, session.environment());
  EXPECT_EQ(process.wait(), 0) << argv[0] << ": " << process.standardError();
  return process.standardOutput();
}

class ProgramTest : public ::testing::Test {
 protected:
  // A recording primary that finished its start-up.
  Process& startPrimary(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), VOSSA_RECORDING_APP);
    primary_ = std::make_unique<Process>(session.root, arguments, session.environment());
    EXPECT_TRUE(eventually([&] { return !session.recorded().empty() || primary_->status(); }))
        << primary_->standardError();
    EXPECT_FALSE(primary_->status()) << primary_->standardError();
    return *primary_;
  }
  // Launches the application with the arguments; its exit code, its standard error.
  std::pair<std::optional<int>, std::string> launch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VOSSA_APP_PROGRAM);
    Process process(session.root, arguments, session.environment());
    auto status = process.wait();
    return {status, process.standardError()};
  }
  // The window requests recorded since the start-up.
  std::vector<std::string> requests() const {
    auto all = session.recorded();
    if (!all.empty() && all.front().starts_with("started")) all.erase(all.begin());
    return all;
  }

  Session session;
  std::unique_ptr<Process> primary_;
};

TEST_F(ProgramTest, TwoLaunchesAtOnceLeaveExactlyOnePrimary) {
  Process first(session.root, {VOSSA_APP_PROGRAM}, session.environment());
  Process second(session.root, {VOSSA_APP_PROGRAM}, session.environment());
  ASSERT_TRUE(eventually([&] { return first.status() || second.status(); }));
  Process& ended = first.status() ? first : second;
  Process& running = first.status() ? second : first;
  EXPECT_EQ(ended.status(), 0) << ended.standardError();
  // The primary stays; give it time to end if it were going to.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(running.status()) << running.standardError();

  // The primary wrote its desktop entry, its handler line and its bus service file, and its
  // start-up made the store in the application's folder and the shared container; nothing else.
  // (The first run's breath page asks the sound server whether headphones are in: its client
  // library keeps its own cookie under "pulse".)
  EXPECT_TRUE(eventually([&] {
    std::set<std::string> config = filesBelow(session.config);
    std::erase_if(config, [](const std::string& file) { return file.starts_with("pulse"); });
    return config == std::set<std::string>{"mimeapps.list"};
  }));
  EXPECT_TRUE(eventually([&] { return filesBelow(session.data).contains("app.vossa.Vossa/Vossa.store"); }));
  const auto data = filesBelow(session.data);
  EXPECT_TRUE(data.contains("applications/app.vossa.Vossa.desktop"));
  // And the bus's service file, which starts it for a call made while it is not running.
  EXPECT_TRUE(data.contains("dbus-1/services/app.vossa.Vossa.service"));
  for (const auto& file : data)
    EXPECT_TRUE(file.starts_with("applications") || file.starts_with("app.vossa.Vossa") ||
                file.starts_with("Q3R7HX5K8N.app.vossa.Vossa") || file.starts_with("dbus-1"))
        << file;
  // The bundle's icon.
  auto entry = vossa::platform::DesktopEntry::read(session.data + "/applications/app.vossa.Vossa.desktop");
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->string("Icon"));
  EXPECT_TRUE(entry->string("Icon")->ends_with("Vossa.app/Contents/Resources/AppIcon.svg"));
  EXPECT_TRUE(std::filesystem::is_regular_file(*entry->string("Icon")));
  running.terminate();
}

TEST_F(ProgramTest, LaterLaunchesHandTheirArgumentsToThePrimary) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<std::string> requests;
  };
  const std::vector<Case> cases = {
      {"today", {"vossa://today"}, {"window main section=today sheet=none"}},
      {"focus", {"vossa://focus"}, {"window main section=today sheet=focus"}},
      {"unknown host", {"vossa://x"}, {"window main section=today sheet=none"}},
      {"breathe before a model exists",
       {"vossa://breathe?style=reset&minutes=5"},
       {"window breathe session=none section=today sheet=none"}},
      {"settings, scheme in capitals", {"VOSSA://settings"}, {"window settings section=today sheet=none"}},
      {"three links in order",
       {"vossa://settings", "vossa://focus", "vossa://main"},
       {"window settings section=today sheet=none", "window main section=today sheet=focus",
        "window main section=today sheet=focus"}},
      {"relaunch flag alone", {"-vossaRelaunchedAfterQuit", "YES"}, {}},
      {"bare launch", {}, {"window main section=today sheet=none"}},
      {"other arguments are data",
       {"-vossaRelaunchedAfterQuit", "vossa://today", "https://example.com/", "--x"},
       {"window main section=today sheet=none"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(session.record);
    startPrimary();
    auto [status, error] = launch(c.arguments);
    EXPECT_EQ(status, 0) << error;
    EXPECT_EQ(error, "");
    // A marker launch after the case's: hand-overs are handled in order, so once the marker's
    // request is there, every request of the case is too.
    auto [markerStatus, markerError] = launch({"vossa://breathe?minutes=9"});
    EXPECT_EQ(markerStatus, 0) << markerError;
    ASSERT_TRUE(eventually([&] { return requests().size() == c.requests.size() + 1; }))
        << testing::PrintToString(requests());
    auto got = requests();
    EXPECT_TRUE(got.back().starts_with("window breathe session=none")) << got.back();
    got.pop_back();
    EXPECT_EQ(got, c.requests);
    primary_->terminate();
  }
}

TEST_F(ProgramTest, ThePrimaryOpensItsOwnLinksAfterTheStartUpAndReadsTheRelaunchFlag) {
  // A defaults file of the user's: read, never written.
  std::filesystem::create_directories(session.config + "/app.vossa.Vossa");
  const std::string defaults = session.config + "/app.vossa.Vossa/defaults.json";
  const std::string text = "{\"showInMenuBar\": false, \"vossaRelaunchedAfterQuit\": false}\n";
  ASSERT_FALSE(vossa::writeFileAtomically(defaults, text, 0600));

  startPrimary({"-vossaRelaunchedAfterQuit", "YES", "vossa://today", "vossa://focus"});
  EXPECT_TRUE(eventually([&] { return session.recorded().size() == 3; }));
  EXPECT_EQ(session.recorded(),
            (std::vector<std::string>{"started relaunchedAfterQuit=YES", "window main section=today sheet=none",
                                      "window main section=today sheet=focus"}));
  primary_->terminate();

  ASSERT_TRUE(std::filesystem::remove(session.record));
  startPrimary();
  EXPECT_EQ(session.recorded(), std::vector<std::string>{"started relaunchedAfterQuit=NO"});
  primary_->terminate();
  EXPECT_EQ(apptest::readText(defaults), text);
}

TEST_F(ProgramTest, ALaunchEndsWithOneLineWhenThePrimaryIsSilentOrTheFolderCannotBeTrusted) {
  // A primary that holds the lock and listens but never answers.
  const std::string folder = session.appRuntime();
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0700);
  int lock = ::open((folder + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = folder + "/instance.sock";
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);

  auto [status, error] = launch({"vossa://today"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(apptest::lines(error).size(), 1u) << error;
  EXPECT_NE(error.find("did not answer"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(session.data)) << "a launch that did not become the primary wrote files";
  ::close(listener);
  ::close(lock);

  // A runtime folder that others may enter.
  ::chmod(folder.c_str(), 0755);
  std::tie(status, error) = launch({});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(apptest::lines(error).size(), 1u) << error;
}

TEST_F(ProgramTest, ThePrimaryMakesItselfTheValidDefaultHandlerOfItsScheme) {
  startPrimary();
  const std::string entry = session.data + "/applications/app.vossa.Vossa.desktop";
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(entry); }));
  EXPECT_EQ(runToEnd(session, {"/usr/bin/xdg-mime", "query", "default", "x-scheme-handler/vossa"}),
            "app.vossa.Vossa.desktop\n");
  Process validate(session.root, {"/usr/bin/desktop-file-validate", entry}, session.environment());
  EXPECT_EQ(validate.wait(), 0) << validate.standardOutput() << validate.standardError();
  EXPECT_EQ(validate.standardOutput(), "");
  // Its command is this very program, and a link goes after it.
  auto read = vossa::platform::DesktopEntry::read(entry);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->string("Exec"),
            *vossa::platform::execValue({std::filesystem::canonical(VOSSA_RECORDING_APP)}) + " %u");
  primary_->terminate();
}

TEST_F(ProgramTest, AFrameOfOneMebibyteIsRefusedAndThePrimaryKeepsServing) {
  startPrimary();
  {
    apptest::RawClient client(session.appRuntime() + "/instance.sock");
    ASSERT_TRUE(client.connected());
    client.send(apptest::RawClient::header(1024 * 1024) + std::string(1024 * 1024, 'x'));
    EXPECT_EQ(client.answer(), std::nullopt);
  }
  auto [status, error] = launch({"vossa://today"});
  EXPECT_EQ(status, 0) << error;
  EXPECT_TRUE(
      eventually([&] { return requests() == std::vector<std::string>{"window main section=today sheet=none"}; }));
  EXPECT_FALSE(primary_->status());
  primary_->terminate();
}

}  // namespace VOSSA_FILE
}  // namespace
