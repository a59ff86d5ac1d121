// The peer check on real processes: the tests' fake application, placed in bundles of their own,
// connects to a socket of the test, and the verifier judges the accepted connection.

#include "src/BundlePeerVerifier.h"

#include <gtest/gtest.h>

#include <support/TempFolder.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using vossa::helper::BundlePeerVerifier;
using vossa::helper::HelperPeer;
using vossa::helper::PeerCredentials;
using vossa::helper::TrustedExecutable;
namespace fs = std::filesystem;

// Both paths are set by the build. The verifiers here trust the size and digest of fakeApp, while
// otherApp stands for a program that can connect just as well but is not on the list.
const char* const fakeApp = VOSSA_FAKE_APP;
const char* const otherApp = VOSSA_OTHER_APP;
constexpr const char* appID = "app.vossa.Vossa";

void writeText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string infoJSON(const std::string& bundleID) { return R"({"CFBundleIdentifier":")" + bundleID + "\"}"; }

TrustedExecutable trustOf(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  auto digest = vossa::helper::sha256OfFile(fd);
  ::close(fd);
  // value() throws when the digest could not be read, so a missing program fails the test instead
  // of yielding an entry that matches nothing.
  return {static_cast<std::uint64_t>(fs::file_size(path)), digest.value()};
}

// A process of the fake application that has connected to the test's socket and stays connected
// until it is let go.
struct Client {
  pid_t pid = -1;
  int input = -1;       // its standard input; closing it lets the process end
  int connection = -1;  // the test's end of its connection
  PeerCredentials credentials;

  // The input is closed before the wait, because its end is what lets the process finish; the
  // other way round waitpid would block. Resetting both fields makes a second call harmless, which
  // the destructor relies on.
  void letGo() {
    if (input >= 0) ::close(input);
    input = -1;
    if (pid > 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    pid = -1;
  }
  ~Client() {
    // Killed first, so the wait in letGo cannot hang on a process that ignores the end of its
    // input.
    if (pid > 0) ::kill(pid, SIGKILL);
    letGo();
    if (connection >= 0) ::close(connection);
  }
};

class BundlePeerVerifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    socketPath_ = folder_ + "/s.sock";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath_.data(), socketPath_.size());
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    // Listening starts before any client is forked, so a client's connect finds the socket ready
    // and needs no retry.
    ASSERT_EQ(::listen(listener_, 16), 0);
    genuine_ = makeBundle(folder_ + "/Applications/Vossa.app", appID);
  }
  void TearDown() override {
    if (listener_ >= 0) ::close(listener_);
  }

  // A bundle holding a copy of the fake application as Contents/MacOS/<name>; its executable.
  std::string makeBundle(const std::string& bundle, const std::string& bundleID, const std::string& name = "Vossa",
                         const char* program = fakeApp) {
    fs::create_directories(bundle + "/Contents/MacOS");
    std::string executable = bundle + "/Contents/MacOS/" + name;
    // copy_file carries the permission bits over, so the copy can be executed.
    fs::copy_file(program, executable, fs::copy_options::overwrite_existing);
    writeText(bundle + "/Contents/Info.json", infoJSON(bundleID));
    return executable;
  }

  // Starts `executable` connecting to the test's socket and accepts its connection.
  std::unique_ptr<Client> connectFrom(const std::string& executable) {
    // Held by pointer so that there is one owner: a copied Client would kill the process and close
    // the descriptors twice.
    auto client = std::make_unique<Client>();
    int in[2];
    // Closed on exec, so neither this child nor a later one keeps the writing end open; otherwise
    // closing `input` would not end the client's standard input. dup2 clears the flag on the
    // child's descriptor 0.
    if (::pipe2(in, O_CLOEXEC) != 0) return nullptr;
    client->pid = ::fork();
    if (client->pid == 0) {
      ::dup2(in[0], 0);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(executable.c_str(), executable.c_str(), "connect", socketPath_.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    client->input = in[1];
    // Waits at most 10 s, as accept4 alone would block for good if the program failed to start. On
    // a timeout the client is returned with connection -1, which callers check for.
    pollfd entry{listener_, POLLIN, 0};
    if (::poll(&entry, 1, 10000) != 1) return client;
    client->connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    ::getsockopt(client->connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length);
    client->credentials = PeerCredentials{client->connection, credentials.pid, credentials.uid, credentials.gid};
    return client;
  }

  std::optional<HelperPeer> judge(const std::string& executable, BundlePeerVerifier& verifier) {
    auto client = connectFrom(executable);
    // A client that never connected is reported as a failure here, so that the empty result below
    // is not mistaken for a refusal by the verifier.
    EXPECT_TRUE(client && client->connection >= 0) << executable;
    if (!client || client->connection < 0) return std::nullopt;
    auto admission = verifier.admit(client->credentials);
    if (!admission) return std::nullopt;
    EXPECT_EQ(admission->process.pid(), client->pid);
    EXPECT_TRUE(admission->process.isAlive());
    // Only the peer is handed out. The client goes out of scope here, so its process is killed and
    // reaped before the caller goes on.
    return std::move(admission->peer);
  }

  BundlePeerVerifier verifier(BundlePeerVerifier::Options options = {}) {
    return BundlePeerVerifier(appID, {trustOf(fakeApp)}, std::move(options));
  }

  vossa::testsupport::TempFolder temp_{{.prefix = "vossa-peertest"}};
  std::string folder_;
  std::string socketPath_;
  std::string genuine_;
  int listener_ = -1;
};

TEST_F(BundlePeerVerifierTest, AdmitsTheTrustedApplicationInItsBundleWithItsUserAndBundle) {
  // Runs with the option on and off, and both must admit the same peer. Which way was used is
  // asserted just for the option turned off.
  for (bool peerPidfd : {true, false}) {
    auto check = verifier({.usePeerPidfd = peerPidfd});
    auto peer = judge(genuine_, check);
    ASSERT_TRUE(peer.has_value()) << peerPidfd;
    EXPECT_EQ(peer->uid, ::geteuid());
    EXPECT_EQ(peer->bundlePath, fs::canonical(folder_ + "/Applications/Vossa.app").string());
    if (!peerPidfd) {
      EXPECT_FALSE(check.lastPinnedByPeerPidfd());
    }
  }
}

TEST_F(BundlePeerVerifierTest, RefusesEveryProcessThatIsNotTheApplicationInABundleNamingIt) {
  struct Case {
    const char* name;
    std::function<std::string()> executable;
  };
  const std::vector<Case> cases = {
      {"the trusted program outside any bundle", [] { return std::string(fakeApp); }},
      {"a copy at another path with another bundle identifier",
       [&] { return makeBundle(folder_ + "/Applications/Other.app", "com.example.Other"); }},
      {"a copy under another executable name",
       [&] { return makeBundle(folder_ + "/Applications/Named.app", appID, "Other"); }},
      {"a different binary at the genuine path",
       [&] { return makeBundle(folder_ + "/Elsewhere/Applications/Vossa.app", appID, "Vossa", otherApp); }},
      {"the genuine program with one more byte",
       [&] {
         // The appended byte leaves the program able to start and connect, as judge expects, but
         // changes both its size and its digest.
         auto path = makeBundle(folder_ + "/Longer/Applications/Vossa.app", appID);
         std::ofstream(path, std::ios::binary | std::ios::app) << '\0';
         return path;
       }},
      {"a bundle without Info.json",
       [&] {
         auto path = makeBundle(folder_ + "/NoInfo/Applications/Vossa.app", appID);
         fs::remove(folder_ + "/NoInfo/Applications/Vossa.app/Contents/Info.json");
         return path;
       }},
      {"an Info.json that is no object",
       [&] {
         auto path = makeBundle(folder_ + "/List/Applications/Vossa.app", appID);
         // Valid JSON that contains the right identifier, so a mere search of the text would
         // wrongly accept it.
         writeText(folder_ + "/List/Applications/Vossa.app/Contents/Info.json", R"(["app.vossa.Vossa"])");
         return path;
       }},
      {"an Info.json that is a pipe",
       [&] {
         auto path = makeBundle(folder_ + "/Pipe/Applications/Vossa.app", appID);
         std::string info = folder_ + "/Pipe/Applications/Vossa.app/Contents/Info.json";
         // Opening a pipe for reading normally blocks until a writer comes, and none does here: a
         // verifier that opened it plainly would hang the test.
         fs::remove(info);
         ::mkfifo(info.c_str(), 0644);
         return path;
       }},
      {"an Info.json that links to a genuine one",
       [&] {
         auto path = makeBundle(folder_ + "/Link/Applications/Vossa.app", "com.example.Other");
         std::string info = folder_ + "/Link/Applications/Vossa.app/Contents/Info.json";
         // The bundle's own file named another identifier. Read through the link the right one
         // would appear, so the refusal has to come from the link itself.
         fs::remove(info);
         fs::create_symlink(folder_ + "/Applications/Vossa.app/Contents/Info.json", info);
         return path;
       }},
      {"a genuine path that links to a different binary",
       [&] {
         std::string bundle = folder_ + "/Swapped/Applications/Vossa.app";
         auto path = makeBundle(bundle, appID);
         fs::remove(path);
         fs::create_symlink(otherApp, path);
         return path;
       }},
  };
  for (const auto& c : cases) {
    // A fresh verifier for each case, so no digest remembered from an earlier one can affect the
    // result. The case's bundle is made only when its turn comes.
    auto check = verifier();
    EXPECT_FALSE(judge(c.executable(), check).has_value()) << c.name;
  }
}

TEST_F(BundlePeerVerifierTest, ASymbolicLinkToTheApplicationIsJudgedByItsTarget) {
  fs::create_directories(folder_ + "/bin");
  std::string link = folder_ + "/bin/SomethingElse";
  // The link's name and folder match nothing in a bundle; the process is admitted because the
  // kernel runs the target, which lies in the genuine one.
  fs::create_symlink(genuine_, link);
  auto check = verifier();
  auto peer = judge(link, check);
  ASSERT_TRUE(peer.has_value());
  EXPECT_EQ(peer->bundlePath, fs::canonical(folder_ + "/Applications/Vossa.app").string());

  // The same for a link to the genuine bundle under another name: judged where it really lies.
  std::string bundleLink = folder_ + "/Applications/Alias.app";
  fs::create_directory_symlink(folder_ + "/Applications/Vossa.app", bundleLink);
  auto viaBundle = judge(bundleLink + "/Contents/MacOS/Vossa", check);
  ASSERT_TRUE(viaBundle.has_value());
  EXPECT_EQ(viaBundle->bundlePath, fs::canonical(folder_ + "/Applications/Vossa.app").string());
}

TEST_F(BundlePeerVerifierTest, RefusesAProcessWhoseExecutableWasDeletedOrThatHasEnded) {
  // Deleted after start: /proc reads "<path> (deleted)", and the running image has no name left.
  std::string copy = makeBundle(folder_ + "/Applications/Gone.app", appID);
  // The client must be connected before its file is removed, since a deleted program could not be
  // started.
  auto client = connectFrom(copy);
  ASSERT_TRUE(client && client->connection >= 0);
  fs::remove(copy);
  auto check = verifier();
  EXPECT_FALSE(check.admit(client->credentials).has_value());
  // Deleted and replaced by the genuine program at the same path: still not the running image.
  fs::copy_file(fakeApp, copy);
  EXPECT_FALSE(check.admit(client->credentials).has_value());

  // Ended before the check: nothing to pin.
  for (bool peerPidfd : {true, false}) {
    auto ended = connectFrom(genuine_);
    ASSERT_TRUE(ended && ended->connection >= 0);
    // letGo waits for the process, so it is already reaped when admit is called, while its
    // credentials and the test's end of the connection are still there.
    ended->letGo();
    auto late = verifier({.usePeerPidfd = peerPidfd});
    EXPECT_FALSE(late.admit(ended->credentials).has_value()) << peerPidfd;
  }
}

TEST_F(BundlePeerVerifierTest, ADigestOfTheRightSizeThatDiffersIsRefused) {
  auto trusted = trustOf(fakeApp);
  // One flipped bit leaves the size as it was, so the digest comparison alone has to refuse.
  trusted.sha256[0] ^= 1;
  BundlePeerVerifier check(appID, {trusted});
  EXPECT_FALSE(judge(genuine_, check).has_value());
  BundlePeerVerifier none(appID, {});
  EXPECT_FALSE(judge(genuine_, none).has_value());
}

TEST_F(BundlePeerVerifierTest, TheDigestIsReadOnceForASettledFileAndAgainWhenTheFileChanges) {
  struct stat st {};
  ASSERT_EQ(::stat(genuine_.c_str(), &st), 0);
  // The verifier's clock starts at the file's own change time, which makes the file zero seconds
  // old however slowly the test runs. The lambda below captures `now` by reference, so later
  // changes move the clock.
  timespec now = st.st_ctim;
  auto check = verifier({.now = [&] { return now; }});

  // Changed within the last second: read every time.
  EXPECT_TRUE(judge(genuine_, check).has_value());
  EXPECT_TRUE(judge(genuine_, check).has_value());
  EXPECT_EQ(check.cache().filesRead(), 2u);
  EXPECT_EQ(check.cache().size(), 0u);

  now.tv_sec += 5;  // settled: read once more, then remembered
  // The count goes from 2 to 3 with the first of these two calls; the second is answered from the
  // cache and leaves it at 3.
  EXPECT_TRUE(judge(genuine_, check).has_value());
  EXPECT_TRUE(judge(genuine_, check).has_value());
  EXPECT_EQ(check.cache().filesRead(), 3u);

  // Rewritten in place with other bytes of the same size: a new stamp, so read again and refused.
  {
    // Opened for reading and writing, because writing alone would truncate the file. The clients
    // of the earlier calls have ended by now, which matters as Linux refuses to open a running
    // program's file for writing.
    std::fstream file(genuine_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(-1, std::ios::end);
    file.put('\x5a');
  }
  ASSERT_EQ(::stat(genuine_.c_str(), &st), 0);
  now = st.st_ctim;
  // The clock is set past the new change time, so the file counts as settled again and the fourth
  // read is due to its new stamp, not to its being fresh.
  now.tv_sec += 5;
  EXPECT_FALSE(judge(genuine_, check).has_value());
  EXPECT_EQ(check.cache().filesRead(), 4u);
}

TEST(ExecutableDigestTest, KnownDigestsAndHexForms) {
  auto empty = vossa::helper::sha256OfBytes("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(vossa::helper::hexOf(*empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  auto abc = vossa::helper::sha256OfBytes("abc");
  EXPECT_EQ(vossa::helper::hexOf(*abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(vossa::helper::sha256FromHex(vossa::helper::hexOf(*abc)), abc);
  // The text must be 64 lowercase hex digits: 63 and 65 fail on length, 'A' on case, and 'g' is no
  // hex digit.
  for (std::string bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'A'), std::string(64, 'g')})
    EXPECT_FALSE(vossa::helper::sha256FromHex(bad).has_value()) << bad;
}

}  // namespace VOSSA_FILE
}  // namespace
