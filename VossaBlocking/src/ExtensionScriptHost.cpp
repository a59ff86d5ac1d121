/*
 * Runs browser scripts by relaying them to extensions that connect over a Unix domain socket, so a
 * caller sees an ordinary script host. A script is parsed on the calling thread, which then waits
 * on a slot while the main thread frames the request, sends it on the browser's oldest connection
 * and later matches the answer by its id. Connections, pending requests and timers belong to the
 * main thread, while mutex_ covers the state that waiting threads read or change. Consent is not
 * asked of the system: it follows from an open connection, the running browsers and the declines
 * kept in a file. The public class is a thin shell around a shared Core, which posted tasks hold
 * weakly and which has to be torn down on the main thread.
 */
#include <VossaBlocking/ExtensionScriptHost.h>

#include "BrowserPeer.h"

#include <VossaBlocking/BrowserHost.h>
#include <VossaBlocking/BrowserMessages.h>
#include <VossaBlocking/LinuxBrowsers.h>

#include <Foundation/Bundle.h>
#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <Foundation/MainThreadAnswer.h>
#include <Platform/ScriptForms.h>
#include <VossaIdentity.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <set>

namespace vossa::blocking {

namespace messages = browser_messages;
using platform::ScriptHost;

// A script's outcome, handed from the main thread to the thread that waits for it.
using OutcomeSlot = MainThreadAnswer<ScriptHost::Outcome>;
// A prompt's answer; none when no answer can come (the host shut down).
using PromptSlot = MainThreadAnswer<std::optional<ExtensionScriptHost::PromptAnswer>>;

namespace {
namespace VOSSA_FILE {

constexpr int syntaxError = -2741;
constexpr int invalidIndex = -1719;
constexpr int connectionInvalid = -609;
constexpr int generalError = -2700;

ScriptHost::Outcome failure(int number, std::string message) {
  return unexpected(ScriptHost::Error{number, std::move(message)});
}

// A stopped host, a lost or missing connection, a missed deadline and a script run on the main
// thread all share this number, so callers can tell them apart only by the message.
ScriptHost::Outcome noConnection(std::string why) { return failure(connectionInvalid, std::move(why)); }

// execute dereferences the result, so each operation that parseScript can return needs a case
// here.
std::optional<messages::Operation> operationOf(platform::ScriptForm::Operation operation) {
  using Op = platform::ScriptForm::Operation;
  switch (operation) {
    case Op::activeTabURL:
      return messages::Operation::activeTabURL;
    case Op::setActiveTabURL:
      return messages::Operation::setActiveTabURL;
    case Op::closeActiveTab:
      return messages::Operation::closeActiveTab;
    case Op::goBack:
      return messages::Operation::goBack;
    case Op::frontWindowPrivacy:
      return messages::Operation::windowMode;
  }
  return std::nullopt;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Core: everything that lives on the main thread, plus the state other threads read ---------

class ExtensionScriptHost::Core {
 public:
  // The owner pointer is only stored here, because the host is still being constructed at this
  // point.
  Core(ScriptHost* owner, MainExecutor& executor, platform::Workspace& workspace, Options options, Prompt prompt)
      : executor_(executor), workspace_(workspace), options_(std::move(options)), prompt_(std::move(prompt)), owner_(owner) {
    loadDeclined();
  }
  ~Core() { shutDown(); }

  Expected<void, std::string> start();
  void shutDown();
  // The host is going (on any thread): notices are no longer told.
  void forgetOwner() {
    std::lock_guard guard(ownerMutex_);
    owner_ = nullptr;
  }

  // Any thread.
  ScriptHost::Outcome execute(const std::string& source, const std::weak_ptr<Core>& self);
  std::int32_t consentStatus(const std::string& bundleID, bool prompt, const std::weak_ptr<Core>& self);
  std::vector<std::string> connectedBrowsers() const;

 private:
  // One accepted socket. Callbacks name it by serial and not by fd, since the kernel hands a
  // closed descriptor's number to the next socket.
  struct Connection {
    int fd = -1;
    std::uint64_t serial = 0;
    std::string bundleID;
    messages::FrameReader reader{messages::maxFromBrowser};
    WatchHandle watch;
    // Ids sent on this connection and not yet answered. close() fails exactly these, so the set
    // has to keep in step with pending_.
    std::set<std::int64_t> pending;
  };
  // A request on its way to the browser. The slot is shared with the waiting thread, which may
  // have given up by the time an answer arrives.
  struct Pending {
    std::shared_ptr<OutcomeSlot> slot;
    std::uint64_t connection = 0;
    TimerHandle deadline;
  };

  // Main thread.
  void acceptAll();
  void admit(int fd);
  void readFrom(std::uint64_t serial);
  void close(std::uint64_t serial, std::string_view why);
  void send(const std::string& bundleID, messages::Request request, const std::shared_ptr<OutcomeSlot>& slot);
  void resolve(std::int64_t id, ScriptHost::Outcome outcome);
  void noticed(const std::string& bundleID);
  void noteRunning();
  void ask(const KnownBrowser& browser, const std::shared_ptr<PromptSlot>& slot, bool callerOnMainThread);
  void remember(const std::string& bundleID, PromptAnswer answer);
  // Null once the connection is closed. The list keeps its elements in place, so a returned
  // pointer holds until close() erases that connection.
  Connection* find(std::uint64_t serial);

  // Any thread, under mutex_.
  void loadDeclined();
  void saveDeclined();  // with mutex_ held
  bool isRunning(const std::string& bundleID);

  // Both references must outlive the core, which can outlast the host when the host is destroyed
  // off the main thread.
  MainExecutor& executor_;
  platform::Workspace& workspace_;
  Options options_;
  Prompt prompt_;
  Logger log_{std::string(identity::identifierPrefix), "Browsers"};
  // Guards posted notices and prompt answers, which can come due after the core has gone.
  LifetimeToken alive_;

  // Main thread.
  int listenFD_ = -1;
  WatchHandle listenWatch_;
  std::list<Connection> connections_;  // oldest first
  // Counting starts at 1, so the default serial 0 never names a real connection.
  std::uint64_t nextSerial_ = 1;
  std::int64_t nextID_ = 1;
  std::map<std::int64_t, Pending> pending_;
  std::vector<::vossa::Connection> workspaceWatches_;

  // The host whose signal tells of notices; held apart from mutex_, since the signal's slots may
  // call into the host.
  std::recursive_mutex ownerMutex_;
  // Not owned, and null once the host's destructor has begun.
  ScriptHost* owner_;

  // Shared with the threads that wait.
  mutable std::mutex mutex_;
  // Once true, no further slot joins the two waiting sets.
  bool closed_ = false;
  // An entry exists only while its count is above zero, so contains() alone answers whether a
  // browser is connected.
  std::map<std::string, int> connected_;  // bundle identifier -> open connections
  // A snapshot taken on the main thread, so that other threads need not touch the workspace.
  std::set<std::string> running_;
  std::set<std::string> declined_;
  std::set<std::shared_ptr<OutcomeSlot>> waitingScripts_;
  std::set<std::shared_ptr<PromptSlot>> waitingPrompts_;
};

// Main thread only. A second call while already listening succeeds and changes nothing, and a
// failed call leaves listenFD_ at -1, so it may be tried again.
Expected<void, std::string> ExtensionScriptHost::Core::start() {
  executor_.assertMainThread();
  if (listenFD_ >= 0) return {};

  const std::string& path = options_.socketPath;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating null. On Linux sun_path holds 108 bytes, so 107
  // characters fit and 108 are refused.
  if (path.empty() || path.size() >= sizeof address.sun_path) return unexpected(path + ": not a usable socket path");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A socket of ours left by an earlier run goes; anything else at the path stays and fails the bind.
  struct stat st {};
  // lstat looks at the path itself, so a symbolic link is not mistaken for the socket it points
  // to. The old socket has to go first because bind fails on a name that exists.
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());

  // Non-blocking, because acceptAll keeps accepting until the call reports that nobody is waiting.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return unexpected(std::string("socket: ") + std::strerror(errno));
  // The mode is set between bind and listen: clients cannot connect before listen, so none gets in
  // under the wider default permissions.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
      ::listen(fd, 16) != 0) {
    // Built before the descriptor is closed, since close may overwrite errno.
    const std::string reason = path + ": " + std::strerror(errno);
    ::close(fd);
    return unexpected(reason);
  }
  listenFD_ = fd;
  listenWatch_ = executor_.watchReadable(fd, [this] { acceptAll(); });

  // The first snapshot covers browsers already running. After that, each launch or exit rereads
  // the whole list, so a missed event is made good by the next one.
  noteRunning();
  auto update = [this](const platform::RunningApp&) { noteRunning(); };
  workspaceWatches_.push_back(workspace_.didLaunch.connect(update));
  workspaceWatches_.push_back(workspace_.didTerminate.connect(update));
  return {};
}

// Stops the sources of new work first, then closes connections, which fails their requests, and
// last answers the threads still waiting. Repeating it is harmless for the socket: listenFD_ is -1
// by then, so the path is not unlinked again.
void ExtensionScriptHost::Core::shutDown() {
  workspaceWatches_.clear();
  listenWatch_.cancel();
  // A core that never listened leaves the socket path alone, as the file there is not its own.
  if (listenFD_ >= 0) {
    ::close(listenFD_);
    ::unlink(options_.socketPath.c_str());
    listenFD_ = -1;
  }
  while (!connections_.empty()) close(connections_.front().serial, "the host stopped");
  // closed_ is set under the same lock that guards adding a slot. A thread either added its slot
  // earlier and is answered here, or sees closed_ and never waits, so none can slip in between and
  // be forgotten.
  std::lock_guard guard(mutex_);
  closed_ = true;
  for (const auto& slot : waitingScripts_) slot->give(VOSSA_FILE::noConnection("The script host stopped."));
  for (const auto& slot : waitingPrompts_) slot->give(std::nullopt);
}

// Stores the identifier from the KnownBrowser table, not the one the application reported, so
// lookups elsewhere use one form. The set is built before mutex_ is taken, which keeps the lock
// short.
void ExtensionScriptHost::Core::noteRunning() {
  std::set<std::string> running;
  for (const auto& app : workspace_.runningApplications()) {
    if (!app.bundleIdentifier) continue;
    if (auto browser = KnownBrowser::named(*app.bundleIdentifier)) running.insert(browser->bundleID);
  }
  std::lock_guard guard(mutex_);
  running_ = std::move(running);
}

// Fresh on the main thread; other threads get the last snapshot. Call it without mutex_ held,
// because both this method and noteRunning lock it and it is not recursive.
bool ExtensionScriptHost::Core::isRunning(const std::string& bundleID) {
  if (executor_.isMainThread()) noteRunning();
  std::lock_guard guard(mutex_);
  return running_.contains(bundleID);
}

// Several clients may be waiting behind one wake-up, so it accepts until none is left.
void ExtensionScriptHost::Core::acceptAll() {
  for (;;) {
    // Linux does not pass the listener's non-blocking flag on to accepted sockets, so it is asked
    // for again here.
    const int fd = ::accept4(listenFD_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: all taken; anything else: tried again on the next wake-up
    }
    admit(fd);
  }
}

// Takes ownership of fd: each refusal closes it, and otherwise the new Connection keeps it until
// close().
void ExtensionScriptHost::Core::admit(int fd) {
  auto peer = browser_peer::identify(fd);
  if (!peer) {
    log_.error("Refused a browser connection: %{public}s", peer.error());
    ::close(fd);
    return;
  }
  // The socket's 0600 mode does not hold back root, so the peer's user is compared as well.
  if (peer->uid != ::geteuid()) {
    log_.error("Refused a browser connection from another user (%d)", static_cast<std::int64_t>(peer->uid));
    ::close(fd);
    return;
  }
  std::optional<KnownBrowser> browser;
  // The browser is recognised by the program that the peer's parent process runs, not by anything
  // the peer says about itself. The first matching table entry that KnownBrowser knows wins.
  for (const auto& executable : options_.browserExecutables) {
    if (!browser_peer::parentRuns(*peer, executable.path)) continue;
    browser = KnownBrowser::named(executable.bundleID);
    if (browser) break;
  }
  // The table comes in through the options and may hold other families, so the family is checked
  // here too.
  if (!browser || browser->family != KnownBrowser::Family::chromium) {
    log_.error("Refused a browser connection started by %{public}s (%{public}s), which is no installed covered browser",
               peer->parentName, peer->parentExecutable);
    ::close(fd);
    return;
  }
  // Appending keeps the list oldest first, the order send() relies on when it picks a connection.
  auto& connection = connections_.emplace_back();
  connection.fd = fd;
  connection.serial = nextSerial_++;
  connection.bundleID = browser->bundleID;
  connection.watch = executor_.watchReadable(fd, [this, serial = connection.serial] { readFrom(serial); });
  {
    // The count goes up, and the lock is released, before browserConnected is told: a slot may ask
    // for the consent status at once, which takes mutex_ and has to find the browser connected.
    std::lock_guard guard(mutex_);
    ++connected_[browser->bundleID];
  }
  log_.info("%{public}s connected", browser->name);
  if (owner_) owner_->browserConnected(browser->bundleID);
}

ExtensionScriptHost::Core::Connection* ExtensionScriptHost::Core::find(std::uint64_t serial) {
  for (auto& connection : connections_)
    if (connection.serial == serial) return &connection;
  return nullptr;
}

// Does one read per wake-up, then handles each whole frame now available. A frame may be spread
// over several reads and one read may hold several frames; the reader keeps what is left over.
void ExtensionScriptHost::Core::readFrom(std::uint64_t serial) {
  Connection* connection = find(serial);
  if (!connection) return;
  char buffer[65536];
  const ssize_t n = ::read(connection->fd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // Zero means the peer closed its end, and a negative value here is a real error; both end the
  // connection.
  if (n <= 0) {
    close(serial, connection->reader.hasPartialFrame() ? "a frame was cut off" : "the connection ended");
    return;
  }
  connection->reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  // close() destroys the connection that the local pointer refers to, so each branch that calls it
  // returns at once. Answers only fill a slot and notices are posted for later, so neither can
  // close it within this loop.
  for (;;) {
    auto body = connection->reader.next();
    // Two levels of result: an error is a frame length that cannot be accepted, after which the
    // start of the next frame is unknown, while an empty value just means that more bytes are
    // needed.
    if (!body) {
      close(serial, body.error() == messages::FrameReader::Error::zeroLength ? "a frame of length 0" : "a frame over the cap");
      return;
    }
    if (!*body) return;
    if (messages::isNotice(**body)) {
      auto notice = messages::decodeNotice(**body);
      if (!notice) {
        close(serial, "a notice that cannot be read: " + notice.error());
        return;
      }
      // Told after this read, so that whoever listens may script the browser at once.
      if (*notice == messages::Notice::frontTab)
        executor_.post(guarded(alive_, [this, bundleID = connection->bundleID] { noticed(bundleID); }));
      continue;
    }
    auto answer = messages::decodeAnswer(**body);
    if (!answer) {
      close(serial, "a message that is no answer: " + answer.error());
      return;
    }
    auto it = pending_.find(answer->id);
    // An answer has to come back on the connection that carried its request. A request whose
    // deadline has passed is no longer in pending_, so its late answer ends the connection too.
    if (it == pending_.end() || it->second.connection != serial) {
      close(serial, "an answer to no request");
      return;
    }
    connection->pending.erase(answer->id);
    // A missing window gets a number of its own, so callers can tell it from other failures, which
    // carry the extension's message if it sent one.
    if (answer->error == messages::Answer::Error::noWindow)
      resolve(answer->id, VOSSA_FILE::failure(VOSSA_FILE::invalidIndex, "Can't get window 1. Invalid index."));
    else if (answer->error)
      resolve(answer->id, VOSSA_FILE::failure(VOSSA_FILE::generalError, answer->message.value_or("The browser extension failed.")));
    else
      resolve(answer->id, std::move(answer->result));
  }
}

// Does nothing for a serial already gone, so callers need not check first.
void ExtensionScriptHost::Core::close(std::uint64_t serial, std::string_view why) {
  auto it = connections_.begin();
  while (it != connections_.end() && it->serial != serial) ++it;
  if (it == connections_.end()) return;
  log_.info("Closed the connection of %{public}s: %{public}s", it->bundleID, why);
  // Cancelled before the descriptor is closed, or the executor could go on watching a number that
  // a new socket has taken over.
  it->watch.cancel();
  ::close(it->fd);
  {
    std::lock_guard guard(mutex_);
    // With two connections the count drops from 2 to 1 and the browser stays connected; the next
    // close brings it to 0 and removes the entry.
    if (--connected_[it->bundleID] <= 0) connected_.erase(it->bundleID);
  }
  // Moved out because erasing the connection destroys the set. The requests are failed last, with
  // the connection off the list and mutex_ released.
  const auto pending = std::move(it->pending);
  connections_.erase(it);
  for (auto id : pending) resolve(id, VOSSA_FILE::noConnection("The browser extension's connection ended."));
}

void ExtensionScriptHost::Core::noticed(const std::string& bundleID) {
  log_.debug("%{public}s: the front tab changed", bundleID);
  // Held while the slots run, so that a host going on another thread waits for them (and one
  // that a slot lets go on this thread does not).
  std::lock_guard guard(ownerMutex_);
  if (owner_) owner_->frontTabChanged(bundleID);
}

// Ends a request, whichever comes first: its answer, its deadline or the loss of its connection.
// The entry leaves pending_ before the slot is filled, so a later attempt finds nothing and does
// no harm.
void ExtensionScriptHost::Core::resolve(std::int64_t id, ScriptHost::Outcome outcome) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  auto slot = std::move(it->second.slot);
  pending_.erase(it);
  slot->give(std::move(outcome));
}

void ExtensionScriptHost::Core::send(const std::string& bundleID, messages::Request request,
                                     const std::shared_ptr<OutcomeSlot>& slot) {
  // The oldest connection answers; later ones of the same browser stand by until it closes.
  Connection* connection = nullptr;
  for (auto it = connections_.begin(); it != connections_.end() && !connection; ++it)
    if (it->bundleID == bundleID) connection = &*it;
  if (!connection) {
    // Tells a running browser that lacks its extension from one that isn't running, since callers
    // get a different error number for each.
    if (isRunning(bundleID))
      slot->give(VOSSA_FILE::noConnection("The browser extension isn't connected."));
    else
      slot->give(VOSSA_FILE::failure(platform::ScriptHost::processNotFound, "Application isn't running."));
    return;
  }
  // Ids are handed out on the main thread alone, so the counter needs no lock, and they are unique
  // across all connections.
  request.id = nextID_++;
  auto text = messages::encode(request);
  // Refused before a byte is written, so the connection stays usable for the next request.
  if (!text || text->size() > messages::maxToBrowser) {
    slot->give(VOSSA_FILE::failure(VOSSA_FILE::generalError, "The request cannot be sent to the browser."));
    return;
  }
  const std::string bytes = messages::frame(*text);
  // The socket's buffer takes a whole request at once unless the peer stopped reading; a peer
  // that stopped reading is of no use, and a half-sent frame would garble the stream.
  const ssize_t sent = ::send(connection->fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  // Registered before the result of the send is looked at: if the send fell short, close() finds
  // the id in the connection's set and fails this slot along with the others.
  auto& pending = pending_[request.id];
  pending.slot = slot;
  pending.connection = connection->serial;
  connection->pending.insert(request.id);
  if (sent != static_cast<ssize_t>(bytes.size())) {
    close(connection->serial, "a request could not be sent");
    return;
  }
  // Starts only after the whole request has gone out. An answer in time erases the entry, and its
  // timer handle with it.
  pending.deadline = executor_.oneShot(options_.deadline, 0, [this, id = request.id] {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    it->second.deadline.detach();  // it has fired; resolving must not cancel it from inside its own call
    // Only the request is given up; the connection stays open.
    if (Connection* owner = find(it->second.connection)) owner->pending.erase(id);
    resolve(id, VOSSA_FILE::noConnection("The browser extension didn't answer in time."));
  });
}

// Blocks the calling thread until the slot is filled or the time limit passes. Problems with the
// script or the browser are reported before any waiting starts.
ScriptHost::Outcome ExtensionScriptHost::Core::execute(const std::string& source, const std::weak_ptr<Core>& self) {
  const auto form = platform::parseScript(source);
  if (!form) return VOSSA_FILE::failure(VOSSA_FILE::syntaxError, "Expected a script form this browser understands.");
  const auto browser = KnownBrowser::named(form->bundleID);
  if (!browser || browser->family != KnownBrowser::Family::chromium)
    return VOSSA_FILE::failure(platform::ScriptHost::processNotFound, "Application isn't running.");
  if (form->family != platform::ScriptFamily::chromium)
    return VOSSA_FILE::failure(VOSSA_FILE::syntaxError, "Expected end of line but found identifier.");
  // The answer is read on the main thread, so waiting for it there would block the very thread
  // that has to deliver it.
  if (executor_.isMainThread()) return VOSSA_FILE::noConnection("Scripts cannot wait on the main thread.");

  messages::Request request;
  request.operation = *VOSSA_FILE::operationOf(form->operation);
  request.url = form->url;
  auto slot = std::make_shared<OutcomeSlot>();
  {
    std::lock_guard guard(mutex_);
    if (closed_) return VOSSA_FILE::noConnection("The script host stopped.");
    waitingScripts_.insert(slot);
  }
  // The task holds the core weakly, so a queued script does not keep it alive. If the core has
  // gone, the task fills the slot itself and the wait still ends.
  executor_.post([self, slot, bundleID = browser->bundleID, request = std::move(request)]() mutable {
    if (auto core = self.lock())
      core->send(bundleID, std::move(request), slot);
    else
      slot->give(VOSSA_FILE::noConnection("The script host stopped."));
  });
  // This limit also covers time spent queued behind other main-thread work, which the deadline in
  // send() does not, as that one starts only once the request is out.
  auto outcome = slot->wait(options_.realTimeLimit);
  {
    std::lock_guard guard(mutex_);
    // The request may still be pending; its entry shares the slot, so a late outcome lands in an
    // object nobody reads.
    waitingScripts_.erase(slot);
  }
  if (!outcome) return VOSSA_FILE::noConnection("The browser extension didn't answer in time.");
  return std::move(*outcome);
}

// An open connection outranks a stored decline. A running browser that was declined and is not
// connected gives consentDenied; once its extension connects it gives consentGranted, although the
// decline is still on file.
std::int32_t ExtensionScriptHost::Core::consentStatus(const std::string& bundleID, bool prompt,
                                                      const std::weak_ptr<Core>& self) {
  const auto browser = KnownBrowser::named(bundleID);
  // An identifier outside the table is kept as given. The sets hold table identifiers only, so it
  // ends as processNotFound.
  const std::string id = browser ? browser->bundleID : bundleID;
  auto decided = [&]() -> std::optional<std::int32_t> {
    std::lock_guard guard(mutex_);
    if (connected_.contains(id)) return consentGranted;
    return std::nullopt;
  };
  if (auto status = decided()) return *status;
  if (!isRunning(id)) return processNotFound;

  if (prompt && browser && browser->family == KnownBrowser::Family::chromium) {
    // The slot only tells that the prompt is over. The status is read again from the shared state
    // below, not from the answer.
    auto slot = std::make_shared<PromptSlot>();
    if (executor_.isMainThread()) {
      ask(*browser, slot, true);
    } else if ([&] {
                 // A new slot always goes in, so this is false only when the host has shut down,
                 // and then no prompt is shown.
                 std::lock_guard guard(mutex_);
                 return !closed_ && waitingPrompts_.insert(slot).second;
               }()) {
      executor_.post([self, slot, browser = *browser] {
        if (auto core = self.lock())
          core->ask(browser, slot, false);
        else
          slot->give(std::nullopt);
      });
      // The user takes as long as they take; a host that shuts down answers for them (shutDown
      // answers every waiting prompt, and none is added once it has).
      slot->wait();
      std::lock_guard guard(mutex_);
      waitingPrompts_.erase(slot);
    }
  }

  // Looked up afresh, because during the prompt the extension may have connected or the decline
  // may have changed.
  std::lock_guard guard(mutex_);
  if (connected_.contains(id)) return consentGranted;
  if (declined_.contains(id)) return consentDenied;
  return consentNotAsked;
}

void ExtensionScriptHost::Core::ask(const KnownBrowser& browser, const std::shared_ptr<PromptSlot>& slot,
                                    bool callerOnMainThread) {
  // The manifest goes in before the prompt is shown. A browser without a known folder, or a failed
  // write, does not hold the prompt back.
  if (auto folder = nativeMessagingFolder(options_.configHome, browser)) {
    if (auto written = writeHostManifest(*folder, options_.hostProgram); !written)
      log_.error("The browser host's manifest for %{public}s wasn't written: %{public}s", browser.name, written.error());
  }
  // With no prompt to show, the caller falls back on the stored decision.
  if (!prompt_) {
    slot->give(std::nullopt);
    return;
  }
  // The answer counts once, whenever it comes; remembering it needs the core still there, which
  // the slot's waiter cannot tell, so the core remembers it here on the main thread.
  prompt_(browser, guarded(alive_, [this, slot, bundleID = browser.bundleID](PromptAnswer answer) {
            // Stored before the slot is filled: the waiting thread reads declined_ as soon as it
            // wakes and has to find this answer there.
            remember(bundleID, answer);
            slot->give(answer);
          }));
  // A caller on the main thread cannot wait: a prompt that answers later leaves it without an
  // answer for now (the answer is still remembered when it comes).
  if (callerOnMainThread && !slot->peek()) slot->give(std::nullopt);
}

// Only declines are kept; another answer removes one. The file is written only on a change, so
// declining twice writes it once.
void ExtensionScriptHost::Core::remember(const std::string& bundleID, PromptAnswer answer) {
  std::lock_guard guard(mutex_);
  const bool changed = answer == PromptAnswer::decline ? declined_.insert(bundleID).second : declined_.erase(bundleID) > 0;
  if (changed) saveDeclined();
}

// A file that is missing or can't be parsed leaves the set as it was, which at construction is
// empty. Entries are collected in a local set first, and identifiers KnownBrowser doesn't know are
// dropped.
void ExtensionScriptHost::Core::loadDeclined() {
  auto text = readFile(options_.consentFile, 1024 * 1024);
  if (!text) return;
  std::set<std::string> declined;
  auto read = json::decodeWith(*text, json::DateStrategy::iso8601, [&](const json::Decoder& d) {
    for (const auto& item : d["declined"].elements()) {
      if (auto browser = KnownBrowser::named(item.string())) declined.insert(browser->bundleID);
    }
  });
  if (!read) {
    log_.error("%{public}s can't be read: %{public}s", options_.consentFile, read.error().description());
    return;
  }
  std::lock_guard guard(mutex_);
  declined_ = std::move(declined);
}

void ExtensionScriptHost::Core::saveDeclined() {
  auto text = json::encodeWith(json::DateStrategy::iso8601, json::Formatting::pretty, [&](json::Encoder& e) {
    e.encodeWith("declined", [&](json::Encoder& list) {
      list.emptyArray();
      for (const auto& id : declined_) list.append(id);
    });
  });
  // A bare "browsers.json" has no slash and "/browsers.json" has it at position 0; neither has a
  // folder to create.
  const auto slash = options_.consentFile.rfind('/');
  std::error_code error;
  if (slash != std::string::npos && slash > 0) error = createDirectories(options_.consentFile.substr(0, slash), 0700);
  // A failed write is only logged, so the decision holds in memory but won't be there after a
  // restart.
  if (!error && text) error = writeFileAtomically(options_.consentFile, *text + "\n", 0600);
  if (error || !text) log_.error("%{public}s wasn't written", options_.consentFile);
}

std::vector<std::string> ExtensionScriptHost::Core::connectedBrowsers() const {
  std::lock_guard guard(mutex_);
  std::vector<std::string> out;
  // Walks the table and not the map, so the result keeps the table's order.
  for (const auto& browser : KnownBrowser::all())
    if (connected_.contains(browser.bundleID)) out.push_back(browser.bundleID);
  return out;
}

// ---- The host --------------------------------------------------------------------------------

std::vector<ExtensionScriptHost::BrowserExecutable> ExtensionScriptHost::installedBrowserExecutables(
    const std::string& root) {
  std::vector<BrowserExecutable> table;
  for (const KnownBrowser& browser : KnownBrowser::all()) {
    if (browser.family != KnownBrowser::Family::chromium) continue;
    // The root goes straight in front: "/tmp/r" and "/usr/bin/x" give "/tmp/r/usr/bin/x", and an
    // empty root leaves the path as it is.
    for (const std::string& path : linuxBrowser(browser).executables) table.push_back({browser.bundleID, root + path});
  }
  return table;
}

Expected<ExtensionScriptHost::Options, std::string> ExtensionScriptHost::standardOptions() {
  auto socket = browserSocketPath();
  if (!socket) return unexpected(socket.error());
  // Only the paths are filled in here; the remaining options keep their defaults.
  Options options;
  options.socketPath = *socket;
  options.configHome = configDirectory();
  options.consentFile = joinPath(joinPath(options.configHome, identity::appBundleID), "browsers.json");
  const std::string program = executablePath();
  const auto slash = program.rfind('/');
  // The host program is expected beside the running one: "/opt/v/bin/app" gives
  // "/opt/v/bin/vossa-browser-host".
  if (slash != std::string::npos) options.hostProgram = program.substr(0, slash) + "/vossa-browser-host";
  return options;
}

ExtensionScriptHost::ExtensionScriptHost(MainExecutor& executor, platform::Workspace& workspace, Options options,
                                         Prompt prompt)
    : executor_(executor),
      core_(std::make_shared<Core>(this, executor, workspace, std::move(options), std::move(prompt))) {}

ExtensionScriptHost::~ExtensionScriptHost() {
  // Comes first, so that notices stop before the host is torn down; it waits for one being told on
  // another thread.
  core_->forgetOwner();
  // The core's watches and timers belong to the main thread; the last user of the host may be a
  // scripting thread, so the core then goes on the main thread.
  if (executor_.isMainThread()) {
    core_.reset();
  } else {
    // Moved and not copied: a reference left in this object would be released on this thread and
    // could be the last one.
    executor_.post([core = std::move(core_)]() mutable { core.reset(); });
  }
}

Expected<void, std::string> ExtensionScriptHost::start() { return core_->start(); }

// Passing core_ gives the core a weak reference to itself for the tasks it posts.
ScriptHost::Outcome ExtensionScriptHost::execute(const std::string& source) { return core_->execute(source, core_); }

std::int32_t ExtensionScriptHost::consentStatus(const std::string& bundleID, bool prompt) {
  return core_->consentStatus(bundleID, prompt, core_);
}

std::vector<std::string> ExtensionScriptHost::connectedBrowsers() const { return core_->connectedBrowsers(); }

// A configHome of "/home/u/.config" and a settings folder "b" give
// "/home/u/.config/b/NativeMessagingHosts". None if either part is empty.
std::optional<std::string> ExtensionScriptHost::nativeMessagingFolder(const std::string& configHome,
                                                                      const KnownBrowser& browser) {
  const std::string& settings = linuxBrowser(browser).settingsFolder;
  if (settings.empty() || configHome.empty()) return std::nullopt;
  return joinPath(joinPath(configHome, settings), "NativeMessagingHosts");
}

// Writes a temporary file and renames it over the manifest, so a browser reads either the old one
// or the complete new one.
Expected<void, std::string> ExtensionScriptHost::writeHostManifest(const std::string& folder,
                                                                   const std::string& hostProgram) {
  auto manifest = messages::hostManifest(hostProgram);
  if (!manifest) return unexpected(manifest.error());
  struct stat st {};
  // The folder is created only if nothing has that name. A dangling link counts as something, and
  // the open below then refuses it.
  if (::lstat(folder.c_str(), &st) != 0) {
    if (auto error = createDirectories(folder, 0700)) return unexpected(folder + ": " + error.message());
  }
  // Opened without following a link, and checked through the descriptor, so that what is checked
  // is what is written into.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    // Linux may report a link opened with these flags as ENOTDIR, the same as a plain file, so one
    // message covers both.
    const bool link = errno == ELOOP || errno == ENOTDIR;
    return unexpected(folder + (link ? ": is a symbolic link or not a folder" : std::string(": ") + std::strerror(errno)));
  }
  // Holds the first failure instead of returning early, so the folder's descriptor is closed in
  // one place at the end.
  std::string failure;
  if (::fstat(dir, &st) != 0 || st.st_uid != ::geteuid()) failure = folder + ": belongs to another user";
  const std::string name = std::string(messages::hostName) + ".json";
  const std::string temporary = "." + name + ".new";
  if (failure.empty()) {
    ::unlinkat(dir, temporary.c_str(), 0);
    // O_EXCL fails on a name that exists, which is why a leftover temporary file is removed first.
    // Names are resolved against the open descriptor, so the file lands in the folder that was
    // checked even if its path changes meanwhile.
    const int file = ::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) {
      failure = folder + ": " + std::strerror(errno);
    } else {
      std::string_view rest = *manifest;
      // write may take only part: if 200 of 300 bytes go out, the next round sends the other 100.
      // An error leaves rest non-empty, which marks the file incomplete.
      while (!rest.empty()) {
        const ssize_t n = ::write(file, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      // Synced before the rename, so that after a crash the final name does not stand for contents
      // that never reached the disk.
      const bool complete = rest.empty() && ::fsync(file) == 0;
      ::close(file);
      // On failure only the temporary file is removed; a manifest already in place stays as it
      // was.
      if (!complete || ::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
        failure = folder + ": the manifest wasn't written";
        ::unlinkat(dir, temporary.c_str(), 0);
      }
    }
  }
  ::close(dir);
  if (!failure.empty()) return unexpected(failure);
  return {};
}

}  // namespace vossa::blocking
