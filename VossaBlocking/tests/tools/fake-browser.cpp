// The tests' browser, built under the name "chromium": it starts the native-messaging host as its
// child, as a browser does for an extension, and plays our extension's part. Its exit status is
// the host's (100 + the signal when the host was killed).
//
//   chromium --host HOST --state FILE   answers requests from the windows in FILE (JSON, below),
//                                        writing FILE again after each request
//   chromium --host HOST --send HEX     writes the bytes to the host's input and waits for its end
//   chromium --host HOST --send-and-close HEX   the same, then ends the host's input
//   chromium --peer SOCKET --send HEX   a child of this program connects to SOCKET itself, writes
//                                        the bytes and waits until the other side closes
//
// FILE: {"windows": [{"url": "...", "back": ["..."], "mode": "normal"}], "answers": "normal"}, front
// window first, one tab each; "answers" is "normal", "silent" (never answers) or "malformed"
// (answers with an id that is text); the program adds "handled", the number of requests it had.

#include <VossaBlocking/BrowserHost.h>
#include <VossaBlocking/BrowserMessages.h>

#include <Foundation/Files.h>
#include <Foundation/JSON.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace vossa;
namespace messages = vossa::blocking::browser_messages;

namespace {

struct Window {
  std::string url;
  std::vector<std::string> back;
  std::string mode = "normal";
};

struct State {
  std::vector<Window> windows;
  std::string answers = "normal";
  int handled = 0;  // requests answered (or not) so far
};

State readState(const std::string& path) {
  State state;
  auto text = readFile(path);
  if (!text) return state;
  auto done = json::decodeWith(*text, json::DateStrategy::iso8601, [&](const json::Decoder& d) {
    for (const auto& w : d["windows"].elements()) {
      Window window;
      window.url = w.decode<std::string>("url");
      if (auto back = w.ifPresent("back"))
        for (const auto& item : back->elements()) window.back.push_back(item.string());
      window.mode = w.decodeIfPresent<std::string>("mode").value_or("normal");
      state.windows.push_back(std::move(window));
    }
    state.answers = d.decodeIfPresent<std::string>("answers").value_or("normal");
    state.handled = d.decodeIfPresent<int>("handled").value_or(0);
  });
  if (!done) std::fprintf(stderr, "fake browser: %s\n", done.error().description().c_str());
  return state;
}

void writeState(const std::string& path, const State& state) {
  auto text = json::encodeWith(json::DateStrategy::iso8601, json::Formatting::compact, [&](json::Encoder& e) {
    e.encodeWith("windows", [&](json::Encoder& list) {
      list.emptyArray();
      for (const auto& window : state.windows)
        list.appendWith([&](json::Encoder& w) {
          w.encode("url", window.url);
          w.encode("back", window.back);
          w.encode("mode", window.mode);
        });
    });
    e.encode("answers", state.answers);
    e.encode("handled", state.handled);
  });
  if (text) writeFileAtomically(path, *text);
}

messages::Answer act(State& state, const messages::Request& request) {
  using Op = messages::Operation;
  messages::Answer answer;
  answer.id = request.id;
  Window* front = state.windows.empty() ? nullptr : &state.windows.front();
  switch (request.operation) {
    case Op::activeTabURL:
      if (front && !front->url.empty()) answer.result = front->url;
      break;
    case Op::windowMode:
      if (front) answer.result = front->mode;
      break;
    case Op::setActiveTabURL:
      if (!front) return answer.error = messages::Answer::Error::noWindow, answer;
      front->back.push_back(front->url);
      front->url = request.url;
      break;
    case Op::closeActiveTab:
      if (!front) return answer.error = messages::Answer::Error::noWindow, answer;
      state.windows.erase(state.windows.begin());
      break;
    case Op::goBack:
      if (!front) return answer.error = messages::Answer::Error::noWindow, answer;
      if (!front->back.empty()) {
        front->url = front->back.back();
        front->back.pop_back();
      }
      break;
  }
  return answer;
}

std::string fromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

int statusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 100 + WTERMSIG(status);
  return 99;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 98;
  return statusOf(status);
}

// Starts the host with pipes to and from it, under a name that claims another browser: the
// application must go by this process, not by what the host says it is.
pid_t startHost(const std::string& host, int& toHost, int& fromHost) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    const char* argv[] = {"com.google.Chrome", "chrome-extension://abcdefghijklmnopabcdefghijklmnop/", nullptr};
    ::execv(host.c_str(), const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  toHost = in[1];
  fromHost = out[0];
  return pid;
}

int playExtension(const std::string& host, const std::string& stateFile) {
  State state = readState(stateFile);
  int toHost = -1, fromHost = -1;
  const pid_t pid = startHost(host, toHost, fromHost);
  if (pid < 0) return 97;
  messages::FrameReader reader(messages::maxToBrowser);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fromHost, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    for (;;) {
      auto body = reader.next();
      if (!body || !*body) break;
      auto request = messages::decodeRequest(**body);
      if (!request) continue;
      state = readState(stateFile);  // the test may have changed it meanwhile
      auto answer = act(state, *request);
      ++state.handled;
      writeState(stateFile, state);
      if (state.answers == "silent") continue;
      std::string text = state.answers == "malformed" ? "{\"id\":\"" + std::to_string(request->id) + "\"}"
                                                      : messages::encode(answer).value_or("{}");
      writeAll(toHost, messages::frame(text));
    }
  }
  ::close(toHost);
  ::close(fromHost);
  return waitFor(pid);
}

int sendToHost(const std::string& host, const std::string& bytes, bool closeAfter) {
  int toHost = -1, fromHost = -1;
  const pid_t pid = startHost(host, toHost, fromHost);
  if (pid < 0) return 97;
  writeAll(toHost, bytes);
  if (closeAfter) ::close(toHost);
  char buffer[4096];
  while (::read(fromHost, buffer, sizeof buffer) > 0) {
  }
  const int status = waitFor(pid);
  if (!closeAfter) ::close(toHost);
  return status;
}

int sendAsPeer(const std::string& socketPath, const std::string& bytes) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
    writeAll(fd, bytes);
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::_exit(0);
  }
  return waitFor(pid);
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  std::string host, state, peer, bytes;
  bool send = false, closeAfter = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--host") host = value;
    else if (option == "--state") state = value;
    else if (option == "--peer") peer = value;
    else if (option == "--send") send = true, bytes = fromHex(value);
    else if (option == "--send-and-close") send = closeAfter = true, bytes = fromHex(value);
  }
  if (!peer.empty()) return sendAsPeer(peer, bytes);
  if (host.empty()) return 96;
  if (send) return sendToHost(host, bytes, closeAfter);
  return playExtension(host, state);
}
