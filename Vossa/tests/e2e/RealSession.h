#pragma once
// What the end-to-end tests of the real programs share: generous waits, desktop entries that make
// vossa-testapp's windows another app's, the keep-alive record and the activity log a session's
// programs wrote, a process's command line, a loopback server standing in for websites, GETs
// through curl, and a process group killed whole (Chromium and its helpers).

#include "AppProcesses.h"
#include "XTree.h"

#include <DomainModel/ActivityEvent.h>
#include <SharedState/KeepAliveState.h>
#include <VossaData/DatabaseStore.h>
#include <VossaIdentity.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits up to `seconds` for `done`, polling every 50 ms.
inline bool within(int seconds, const std::function<bool()>& done) {
  return apptest::eventually(done, seconds, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
}

// The desktop entry that makes vossa-testapp's windows the app of desktop id `id` named `name`
// ("slack" is Slack's desktop id).
inline void installDesktopEntry(const apptest::Session& session, const std::string& id, const std::string& name) {
  std::filesystem::create_directories(session.data + "/applications");
  std::ofstream(session.data + "/applications/" + id + ".desktop")
      << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=vossa-testapp --id " << id << "\n";
}

inline std::optional<vossa::shared::KeepAliveState> keepAliveRecord(const apptest::Session& session) {
  const std::string container = session.data + "/" + std::string(vossa::identity::appGroup);
  return vossa::shared::SharedFile<vossa::shared::KeepAliveState>("keepalive.json", container).read();
}

// The session's store, opened beside the running programs; none while there is none or it cannot
// be opened.
inline std::unique_ptr<vossa::data::VossaStore> openStore(const apptest::Session& session) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(session.data, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename() != "Vossa.store") continue;
    auto store = vossa::data::DatabaseStore::open(it->path().string());
    if (!store) return nullptr;
    return std::move(*store);
  }
  return nullptr;
}

// The activity events in the session's store; none while there is no store or it cannot be read.
inline std::optional<std::vector<vossa::domain::ActivityEvent>> storedEvents(const apptest::Session& session) {
  auto store = openStore(session);
  if (!store) return std::nullopt;
  return store->events(vossa::Date::distantPast());
}

// The stored activity events once `done` holds for them, or as they stand after `seconds`.
inline std::vector<vossa::domain::ActivityEvent> storedEventsOnce(
    const apptest::Session& session, const std::function<bool(const std::vector<vossa::domain::ActivityEvent>&)>& done,
    int seconds = 30) {
  std::vector<vossa::domain::ActivityEvent> out;
  within(seconds, [&] {
    auto stored = storedEvents(session);
    if (!stored) return false;
    out = std::move(*stored);
    return done(out);
  });
  return out;
}

inline std::vector<std::string> commandLine(pid_t pid) {
  std::vector<std::string> out;
  const std::string text = apptest::readText("/proc/" + std::to_string(pid) + "/cmdline");
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\0', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// A window of the process `pid`, once the window manager manages it.
inline std::optional<xcb_window_t> windowOf(apptest::XTree& x, pid_t pid) {
  std::optional<xcb_window_t> found;
  within(30, [&] {
    for (xcb_window_t w : x.stacking())
      if (x.pidOf(w) == pid) found = w;
    return found.has_value();
  });
  return found;
}

// A loopback server answering every request with a small page: the websites, as the browser's
// host resolver rules send them here.
class PageServer {
 public:
  PageServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0) return;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) break;
        char buffer[4096];
        [[maybe_unused]] auto n = ::read(client, buffer, sizeof buffer);
        const std::string page = "<!doctype html><title>Example Domain</title><p>Reading";
        const std::string reply =
            "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) +
            "\r\nConnection: close\r\n\r\n" + page;
        [[maybe_unused]] auto m = ::write(client, reply.data(), reply.size());
        ::close(client);
      }
    });
  }
  ~PageServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The body and status of a GET through curl; status 0 when curl failed.
inline std::pair<int, std::string> get(const std::string& url) {
  const std::string command = "curl -s -m 10 -o - -w '\\n%{http_code}' '" + url + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  const auto newline = out.rfind('\n');
  if (newline == std::string::npos) return {0, out};
  return {std::atoi(out.c_str() + newline + 1), out.substr(0, newline)};
}

// The first page of a browser, as its remote debugging address (http://127.0.0.1:PORT) lists it;
// empty while it answers nothing.
struct Page {
  std::string title, url;
};
inline Page firstPage(const std::string& devtools) {
  const auto [status, body] = get(devtools + "/json/list");
  static const std::regex entry("\"title\": \"([^\"]*)\",\\s*\"type\": \"page\",\\s*\"url\": \"([^\"]*)\"");
  std::smatch match;
  if (status != 200 || !std::regex_search(body, match, entry)) return {};
  return {match[1].str(), match[2].str()};
}

// A process group of its own (Chromium and its helpers), killed whole at the end.
struct Group {
  pid_t leader = 0;
  ~Group() {
    if (leader > 0) ::kill(-leader, SIGKILL);
  }
};

}  // namespace e2e
