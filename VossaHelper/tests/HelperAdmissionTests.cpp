// Who the daemon lets act on a held commitment: its rules on a process's foreign code, the digest
// budget, the application's undumpable state, and real peers against a daemon holding one hour:
// injected libraries, a traced start, a borrowed connection and a process hoarding connections.

#include "DaemonTestSupport.h"

#include "src/DigestBudget.h"
#include "src/HelperService.h"
#include "src/PeerIntegrity.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

using namespace daemontest;
using vossa::helper::CodeMapping;
using vossa::helper::DigestBudget;
using vossa::helper::FileStamp;
namespace integrity = vossa::helper::peer_integrity;
namespace fs = std::filesystem;

namespace {
namespace VOSSA_FILE {

const char* const program = VOSSA_HELPER_PROGRAM;
const char* const helperctl = VOSSA_HELPERCTL;
const char* const fakeApp = VOSSA_FAKE_APP;
const char* const injector = VOSSA_END_INJECTOR;

// ---- The rules on /proc texts ------------------------------------------------------------------

TEST(PeerIntegrityRules, ReadsTheTracerAndFindsLoaderVariables) {
  EXPECT_EQ(integrity::tracerIn("Name:\tVossa\nState:\tS\nTracerPid:\t0\nUid:\t0\n"), 0);
  EXPECT_EQ(integrity::tracerIn("Name:\tVossa\nTracerPid:\t4711\n"), 4711);
  for (std::string_view broken : {"Name:\tVossa\n", "Name:\tx\nTracerPid:\t\n", "Name:\tx\nTracerPid:\t-1\n",
                                  "Name:\tx\nTracerPid:\t12ab\n"})
    EXPECT_FALSE(integrity::tracerIn(broken).has_value()) << broken;

  using namespace std::string_literals;
  struct Case {
    std::string text;
    bool setsLoaderVariable;
  };
  const std::vector<Case> cases = {
      {"HOME=/root\0PATH=/usr/bin\0"s, false},
      {"HOME=/root\0LD_PRELOAD=/tmp/x.so\0"s, true},
      {"LD_AUDIT=/tmp/a.so\0HOME=/root\0"s, true},
      {"LD_LIBRARY_PATH=/tmp\0"s, true},
      {"LD_BIND_NOW=1"s, true},  // the last entry without its NUL
      {"GLIBC_TUNABLES=glibc.malloc.check=3\0"s, true},
      {"XLD_PRELOAD=/tmp/x.so\0OLD_PRELOAD=1\0"s, false},
      {"NOTE=LD_PRELOAD=/tmp/x.so\0"s, false},
      {""s, false},
  };
  for (const auto& c : cases) EXPECT_EQ(integrity::setsLoaderVariable(c.text), c.setsLoaderVariable) << c.text;
}

TEST(PeerIntegrityRules, TakesTheExecutableFileMappingsFromMaps) {
  const std::string maps =
      "55d0c0a00000-55d0c0a02000 r--p 00000000 fd:01 1234                       /opt/Applications/Vossa.app/Contents/MacOS/Vossa\n"
      "55d0c0a02000-55d0c0a05000 r-xp 00002000 fd:01 1234                       /opt/Applications/Vossa.app/Contents/MacOS/Vossa\n"
      "55d0c1000000-55d0c1021000 rw-p 00000000 00:00 0                          [heap]\n"
      "7f0000000000-7f0000010000 r-xp 00000000 00:00 0 \n"
      "7f1000000000-7f1000100000 r-xp 00026000 fd:01 777                        /usr/lib/x86_64-linux-gnu/libc.so.6\n"
      "7f2000000000-7f2000001000 r-xp 00000000 fd:01 778                        /home/me/my lib (deleted).so (deleted)\n"
      "7f3000000000-7f3000001000 r-xs 00000000 00:01 99                         /memfd:code (deleted)\n"
      "400000-401000 r-xp 00000000 fd:01 5                                      /usr/bin/tool\n"
      "7ffc5e3f0000-7ffc5e3f2000 r-xp 00000000 00:00 0                          [vdso]\n";
  auto mappings = integrity::codeMappingsIn(maps);
  ASSERT_TRUE(mappings.has_value());
  const std::vector<CodeMapping> expected = {
      {0x55d0c0a02000, 0x55d0c0a05000, "/opt/Applications/Vossa.app/Contents/MacOS/Vossa", false},
      {0x7f1000000000, 0x7f1000100000, "/usr/lib/x86_64-linux-gnu/libc.so.6", false},
      {0x7f2000000000, 0x7f2000001000, "/home/me/my lib (deleted).so", true},
      {0x7f3000000000, 0x7f3000001000, "/memfd:code", true},
      {0x400000, 0x401000, "/usr/bin/tool", false},
  };
  EXPECT_EQ(*mappings, expected);

  for (std::string_view broken : {"zz-1 r-xp 00000000 fd:01 1 /usr/lib/x.so\n", "1000-2000 r-x 00000000 fd:01 1 /x\n",
                                  "1000-2000 r-xp 00000000 fd01 1 /x\n", "1000-2000 r-xp 00000000 fd:01 /x\n",
                                  "1000-2000\n"})
    EXPECT_FALSE(integrity::codeMappingsIn(broken).has_value()) << broken;
}

TEST(PeerIntegrityRules, TrustsOnlyItsOwnImageAndRootsLibrariesInTheSystemFolders) {
  struct stat image {};
  image.st_ino = 1234;
  image.st_size = 5000;
  image.st_mtim = {100, 1};
  image.st_ctim = {200, 2};
  image.st_mode = S_IFREG | 0755;
  image.st_uid = 1000;
  auto systemFile = [](mode_t mode, uid_t owner) {
    struct stat st {};
    st.st_ino = 99;
    st.st_mode = mode;
    st.st_uid = owner;
    return st;
  };
  struct stat otherCopy = image;  // the same bytes in another file: not the running image
  otherCopy.st_ctim = {300, 0};
  const std::string lib = "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6";
  struct Case {
    std::string name;
    CodeMapping mapping;
    struct stat mapped;
    bool trusted;
  };
  const std::vector<Case> cases = {
      {"its own image, wherever it lies", {1, 2, "/home/me/Applications/Vossa.app/Contents/MacOS/Vossa"}, image, true},
      {"a root-owned library", {1, 2, lib}, systemFile(S_IFREG | 0644, 0), true},
      {"the loader", {1, 2, "/lib64/ld-linux-x86-64.so.2"}, systemFile(S_IFREG | 0755, 0), true},
      {"a Qt plugin", {1, 2, "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so"},
       systemFile(S_IFREG | 0644, 0), true},
      {"a library replaced by an upgrade", {1, 2, lib, true}, systemFile(S_IFREG | 0644, 0), true},
      {"a copy of its image", {1, 2, "/tmp/Vossa"}, otherCopy, false},
      {"a user's file in a library folder", {1, 2, lib}, systemFile(S_IFREG | 0644, 1000), false},
      {"a group-writable library", {1, 2, lib}, systemFile(S_IFREG | 0664, 0), false},
      {"a library writable by anyone", {1, 2, lib}, systemFile(S_IFREG | 0646, 0), false},
      {"a root-owned file elsewhere", {1, 2, "/tmp/evil.so"}, systemFile(S_IFREG | 0644, 0), false},
      {"a root-owned file in /usr/local", {1, 2, "/usr/local/lib/evil.so"}, systemFile(S_IFREG | 0644, 0), false},
      {"a path climbing out of the folder", {1, 2, "/usr/lib/../../tmp/evil.so"}, systemFile(S_IFREG | 0644, 0),
       false},
      {"a folder itself", {1, 2, "/usr/lib/"}, systemFile(S_IFREG | 0644, 0), false},
      {"memory of a memfd", {1, 2, "/memfd:code", true}, systemFile(S_IFREG | 0777, 0), false},
      {"a device", {1, 2, "/usr/lib/dev"}, systemFile(S_IFCHR | 0644, 0), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(integrity::isTrustedCode(c.mapping, c.mapped, image), c.trusted) << c.name;
}

// ---- The digest budget ---------------------------------------------------------------------------

TEST(DigestBudgetTest, EachUserHasABurstThatRefillsAndARefusedFileWaits) {
  DigestBudget budget;
  int taken = 0;
  while (budget.take(1000, 10.0)) ++taken;
  EXPECT_EQ(taken, static_cast<int>(DigestBudget::burst));
  EXPECT_TRUE(budget.take(1001, 10.0));  // another user's bucket is full
  EXPECT_FALSE(budget.take(1000, 10.0 + DigestBudget::secondsPerDigest * 0.9));
  EXPECT_TRUE(budget.take(1000, 10.0 + DigestBudget::secondsPerDigest * 1.1));
  EXPECT_FALSE(budget.take(1000, 10.0 + DigestBudget::secondsPerDigest * 1.2));
  EXPECT_FALSE(budget.take(1000, 5.0));  // a clock going back refills nothing
  // A long pause refills no more than the burst.
  taken = 0;
  while (budget.take(1000, 10000.0)) ++taken;
  EXPECT_EQ(taken, static_cast<int>(DigestBudget::burst));

  FileStamp file{1, 2, 3, 4, 5, 6, 7};
  FileStamp touched = file;
  touched.ctimeNanoseconds += 1;
  budget.refuse(file, 100);
  EXPECT_TRUE(budget.isRefused(file, 100 + DigestBudget::refusalSeconds - 1));
  EXPECT_FALSE(budget.isRefused(touched, 101));
  EXPECT_FALSE(budget.isRefused(file, 100 + DigestBudget::refusalSeconds));
}

TEST(DigestBudgetTest, StaysBoundedUnderManyUsersAndFiles) {
  DigestBudget budget;
  for (uid_t uid = 0; uid < 3 * DigestBudget::maxEntries; ++uid) budget.take(uid, 1.0);
  // Full buckets are forgotten when room is needed: a new user still gets a digest later on.
  EXPECT_TRUE(budget.take(999999, 1.0 + DigestBudget::burst * DigestBudget::secondsPerDigest));
  for (std::uint64_t inode = 0; inode < 3 * DigestBudget::maxEntries; ++inode)
    budget.refuse(FileStamp{1, inode, 3, 4, 5, 6, 7}, 1.0);
  // The newest refusal is kept.
  EXPECT_TRUE(budget.isRefused(FileStamp{1, 3 * DigestBudget::maxEntries - 1, 3, 4, 5, 6, 7}, 2.0));
}

// ---- Live processes ------------------------------------------------------------------------------

// A forked child that waits until its pipe closes, after running `prepare`; its pid.
struct Child {
  pid_t pid = -1;
  int release = -1;
  explicit Child(const std::function<void()>& prepare) {
    int ready[2];
    int wait[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(wait, O_CLOEXEC) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(wait[1]);
      prepare();
      char c = 1;
      [[maybe_unused]] ssize_t w = ::write(ready[1], &c, 1);
      [[maybe_unused]] ssize_t r = ::read(wait[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(wait[0]);
    release = wait[1];
    char c = 0;
    [[maybe_unused]] ssize_t r = ::read(ready[0], &c, 1);
    ::close(ready[0]);
  }
  ~Child() {
    ::close(release);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
  }
};

TEST(PeerIntegrityLive, SeesCodeMappedFromAFileOutsideTheSystemFolders) {
  if (auto why = whyNoDaemon(); !why.empty()) GTEST_SKIP() << why;
  TestFolder folder;
  // A copy of a system library: root-owned and closed to others, but not in a library folder.
  std::string libc;
  for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/libc.so.6", "/lib64/libc.so.6", "/usr/lib/libc.so.6"})
    if (fs::exists(candidate)) libc = candidate;
  ASSERT_FALSE(libc.empty());
  std::string copy = folder.path() + "/libcopy.so";
  fs::copy_file(libc, copy);

  Child plain([] {});
  EXPECT_TRUE(vossa::helper::isUntampered(plain.pid));
  Child mapped([&] {
    int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
  });
  EXPECT_FALSE(vossa::helper::isUntampered(mapped.pid));
  // Read-only data of the same file is no code.
  Child data([&] {
    int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
  });
  EXPECT_TRUE(vossa::helper::isUntampered(data.pid));
  EXPECT_FALSE(vossa::helper::isUntampered(999999999));
}

TEST(ProcessHardeningTest, NoDebuggerOfItsUserAttachesToTheApplication) {
  if (auto why = whyNoDaemon(); !why.empty()) GTEST_SKIP() << why;
  // A process of the test user starts a program and tries to attach to it, as a debugger of
  // the same user would; the exit status is the errno of the attach (0: attached).
  auto attachAsUser = [](std::vector<std::string> argv, bool waitForUndumpable) {
    argv[0] = fs::canonical(argv[0]).string();
    pid_t debugger = ::fork();
    if (debugger == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(testUser, testUser, testUser) != 0 ||
          ::setresuid(testUser, testUser, testUser) != 0)
        ::_exit(120);
      // Changing users left this process undumpable; an ordinary process of the user is not.
      ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
      int in[2];
      if (::pipe(in) != 0) ::_exit(121);
      pid_t target = ::fork();
      if (target == 0) {
        ::dup2(in[0], 0);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
      }
      // Once the program runs: the application has taken its first step when its /proc files
      // turn root's.
      std::string exe = "/proc/" + std::to_string(target) + "/exe";
      std::string environFile = "/proc/" + std::to_string(target) + "/environ";
      for (int i = 0; i < 1000; ++i) {
        char link[4096] = {};
        struct stat st {};
        // An undumpable process's exe link is closed to its user.
        if (waitForUndumpable ? ::stat(environFile.c_str(), &st) == 0 && st.st_uid == 0
                              : ::readlink(exe.c_str(), link, sizeof(link) - 1) > 0 && argv[0] == link)
          break;
        ::usleep(10000);
      }
      int result = ::ptrace(PTRACE_ATTACH, target, nullptr, nullptr) == 0 ? 0 : errno;
      ::kill(target, SIGKILL);
      ::waitpid(target, nullptr, 0);
      ::_exit(result);
    }
    int status = 0;
    ::waitpid(debugger, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The tests' application makes itself undumpable first thing, as the application does.
  EXPECT_EQ(attachAsUser({fakeApp, "probe", "/nonexistent", "--wait"}, true), EPERM);
  // Any other program of the user can be debugged: the refusal is the application's own doing.
  EXPECT_EQ(attachAsUser({"/bin/sleep", "30"}, false), 0);
}

// ---- Peers against a daemon holding one hour -------------------------------------------------------

// A program started with extra environment entries, its standard input and output as pipes.
struct Spawned {
  pid_t pid = -1;
  int in = -1;
  int out = -1;

  Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
          bool traced = false) {
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
    // The extra entries replace inherited ones of the same name.
    std::vector<std::string> environment = extraEnvironment;
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e != nullptr; ++e)
      if (std::none_of(extraEnvironment.begin(), extraEnvironment.end(),
                       [&](const std::string& x) { return nameOf(x) == nameOf(*e); }))
        environment.emplace_back(*e);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      std::vector<char*> env;
      for (auto& e : environment) env.push_back(e.data());
      env.push_back(nullptr);
      if (traced) ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
      ::execve(args[0], args.data(), env.data());
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
    // A traced program stops at each signal and at its exec: the tracer lets it go on until it
    // ends, on a thread of its own so that its output can be read meanwhile.
    if (traced) {
      int status = 0;
      while (::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int signo = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signo)));
      }
      pid = -1;
    }
  }
  ~Spawned() {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    if (pid > 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  // The next line of output other than `skip` (10 s at most); empty at the end of output.
  std::string line(const std::string& skip = "connected") {
    std::string text;
    for (;;) {
      pollfd entry{out, POLLIN, 0};
      if (::poll(&entry, 1, 10000) != 1) return text;
      char c = 0;
      if (::read(out, &c, 1) != 1) return text;
      if (c != '\n') {
        text += c;
        continue;
      }
      if (text != skip) return text;
      text.clear();
    }
  }
  void closeInput() {
    ::close(in);
    in = -1;
  }
};

class HelperAdmissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = whyNoDaemon(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_FALSE(folder_.path().empty());
    state_ = folder_.path() + "/state";
    ASSERT_EQ(::mkdir(state_.c_str(), 0700), 0);
    app_ = placeApp(folder_.path() + "/Applications/Vossa.app", fakeApp);
    daemon_ = std::make_unique<Daemon>(program, state_, folder_.path() + "/daemon.log");
    ASSERT_TRUE(daemon_->waitForSocket()) << daemon_->log();
    ::mkdir((folder_.path() + "/relay").c_str(), 0755);
    relay_ = std::make_unique<AppRelay>(app_, daemon_->socketPath(), folder_.path() + "/relay/helper.sock");
    ASSERT_TRUE(relay_->isReady());
  }
  void TearDown() override {
    if (!daemon_) return;
    relay_.reset();
    daemon_->signal(SIGTERM);
    daemon_->waitForExit(60);
  }

  std::string asApp(const std::vector<std::string>& args) {
    return runHelperctl(helperctl, relay_->socketPath(), args);
  }
  std::string bundle() const { return folder_.path() + "/Applications/Vossa.app"; }
  // The daemon hashes the executable of a connection it checks when it has not remembered that
  // file's digest (it remembers none of a file changed in the last second, as the bundle just
  // locked), and a user's hashing is rationed (DigestBudget): a burst of one user's connections
  // can use the ration up, and that user's next connections, the application's too, are refused
  // until it refills (one hash per 4 s) and the digest is remembered. So the application's call is
  // asked again for a while when it was refused ("silent").
  std::string asAppOnceServed(const std::vector<std::string>& args) {
    std::string answer;
    eventually([&] { return (answer = asApp(args)) != "silent"; }, 30,
               [] { std::this_thread::sleep_for(std::chrono::seconds(2)); });
    return answer;
  }
  void expectHeld(const std::string& after) {
    const std::string status = asAppOnceServed({"status"});
    EXPECT_EQ(status.rfind("{\"holding\":true,", 0), 0u) << after << ": " << status;
    EXPECT_TRUE(carriesImmutableFlag(bundle())) << after;
  }

  TestFolder folder_;
  std::string state_;
  std::string app_;
  std::unique_ptr<Daemon> daemon_;
  std::unique_ptr<AppRelay> relay_;
};

TEST_F(HelperAdmissionTest, OnlyTheUntamperedApplicationEndsAHeldCommitment) {
  ASSERT_EQ(asApp({"begin", bundle(), "3600"}), "holding") << daemon_->log();
  const std::string socket = daemon_->socketPath();
  // The injected library runs before an ASan runtime could come first in the library list.
  const std::string asan = "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0";
  const std::string inject = "VOSSA_INJECT_SOCKET=" + socket;
  struct Case {
    std::string name;
    std::vector<std::string> environment;
    bool traced = false;
  };
  const std::vector<Case> cases = {
      {"under LD_PRELOAD of a library that calls end", {asan, inject, std::string("LD_PRELOAD=") + injector}},
      {"under LD_PRELOAD, the variable blanked before the call",
       {asan, inject, "VOSSA_INJECT_SCRUB=1", std::string("LD_PRELOAD=") + injector}},
      {"under LD_AUDIT of a library that calls end", {asan, inject, std::string("LD_AUDIT=") + injector}},
      {"with another loader variable", {asan, "LD_BIND_NOW=1"}},
      {"started under ptrace", {asan}, true},
  };
  for (const auto& c : cases) {
    Spawned peer({app_, "end", socket}, c.environment, c.traced);
    EXPECT_EQ(peer.line(), "refused") << c.name;
    expectHeld(c.name);
  }

  // The genuine application, untouched, is served.
  Spawned genuine({app_, "end", socket}, {});
  EXPECT_EQ(genuine.line(), "ended");
  EXPECT_FALSE(carriesImmutableFlag(bundle()));
  EXPECT_EQ(daemon_->log().find("Refused"), std::string::npos) << daemon_->log();
}

TEST_F(HelperAdmissionTest, AConnectionBorrowedFromTheApplicationIsNeverServed) {
  ASSERT_EQ(asApp({"begin", bundle(), "3600"}), "holding") << daemon_->log();
  const std::string socket = daemon_->socketPath();
  std::map<std::string, int> outcomes;

  // The borrower connects, forks, and becomes the application; its child speaks on the
  // connection. With the daemon stopped meanwhile, the connection is checked only after the
  // exec, so it is admitted: its bytes, sent before the accept or after the admission, still
  // name the child.
  const std::string go = folder_.path() + "/go";
  for (bool sendBeforeAccept : {true, false}) {
    fs::remove(go);
    daemon_->signal(SIGSTOP);
    Spawned borrower({fakeApp, "borrow", socket, app_, go}, {});
    std::string exe = "/proc/" + std::to_string(borrower.pid) + "/exe";
    EXPECT_TRUE(eventually(
        [&] {
          std::error_code ignored;
          return fs::read_symlink(exe, ignored) == app_;
        },
        daemonPatience));
    if (sendBeforeAccept) std::ofstream(go) << "";
    daemon_->signal(SIGCONT);
    if (!sendBeforeAccept) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // time to admit it
      std::ofstream(go) << "";
    }
    EXPECT_EQ(borrower.line(), "refused") << sendBeforeAccept;
    borrower.closeInput();
  }

  // The race as it happens: as many tries as VOSSA_BORROWER_TRIES says (400 by hand).
  int tries = 20;
  if (const char* n = std::getenv("VOSSA_BORROWER_TRIES")) tries = std::atoi(n);
  for (int i = 0; i < tries; ++i) {
    Spawned borrower({fakeApp, "borrow", socket, app_}, {});
    outcomes[borrower.line()] += 1;
    borrower.closeInput();
  }
  EXPECT_EQ(outcomes["refused"], tries) << "ended " << outcomes["ended"] << ", notHolding " << outcomes["notHolding"];
  std::cout << "borrower: " << outcomes["refused"] << " of " << tries << " refused\n";
  expectHeld("after the borrowers");
}

TEST_F(HelperAdmissionTest, AProcessHoardingConnectionsKeepsItsCapAndTheApplicationIsServed) {
  ASSERT_EQ(asApp({"begin", bundle(), "3600"}), "holding") << daemon_->log();
  const auto cap = vossa::helper::HelperService::connectionsPerProcess;
  Spawned hoarder({app_, "hoard", daemon_->socketPath(), "1100", std::to_string(cap)}, {});
  // Served while the hoarder connects.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(asAppOnceServed({"heartbeat"}), "holding") << i;
  std::string answered = hoarder.line();
  ASSERT_FALSE(answered.empty());
  EXPECT_GE(std::stoi(answered), 1);
  EXPECT_LE(std::stoul(answered), cap);
  expectHeld("after the hoarder");
}

}  // namespace VOSSA_FILE
}  // namespace
