// vossa-breathe: plays one breathing session through the live audio engine, printing its state,
// phase and elapsed time each second.
//
//   vossa-breathe <style> <minutes> [--voice lower|higher] [--ambience none|rain|ocean|roomTone]
//                 [--variant pause]
//   vossa-breathe --script FILE   (a session script; its voice track lies beside it)
//
// Exits 0 when the session played to its end, 1 when it ended early, 2 for bad arguments.
#include <VossaBreathing/BreathSession.h>
#include <VossaBreathing/LiveAudio.h>
#include <VossaBreathing/LiveSessionAudio.h>
#include <VossaBreathing/SessionLibrary.h>
#include <VossaBreathing/WallClock.h>

#include <Foundation/Files.h>
#include <Foundation/PollExecutor.h>

#include <cmath>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace vossa;
using namespace vossa::breathing;

namespace {

// Returns the exit code for bad arguments, so that main can print the help and leave in a single
// return statement.
int usage() {
  std::fprintf(stderr,
               "usage: vossa-breathe <style> <minutes> [--voice lower|higher] "
               "[--ambience none|rain|ocean|roomTone] [--variant pause]\n"
               "       vossa-breathe --script FILE\n");
  return 2;
}

class SilentAnnouncer final : public PhaseAnnouncer {
 public:
  void announce(BreathCue) override {}
};

class NoNowPlaying final : public NowPlayingCenter {
 public:
  void update(const NowPlayingInfo&) override {}
  void clear() override {}
};

// Tests the states one after another; whatever matches none of the four predicates is reported as
// finished.
const char* stateName(const BreathSession::State& state) {
  if (state.isReady()) return "ready";
  if (state.isCountingIn()) return "counting in";
  if (state.isRunning()) return "running";
  if (state.isPaused()) return "paused";
  return "finished";
}

// A bundle whose Sessions folder is the script's own folder, so the voice beside the script is
// found as the session's track. Removed on exit.
struct ScriptBundle {
  std::string root;
  // mkdtemp replaces the X's inside pattern itself, hence the writable data(), and root is set
  // only when the folder was made. The link's target is made absolute because a relative one would
  // be resolved from the temporary folder: for a script at talks/calm.json, Sessions points to the
  // full path of talks.
  explicit ScriptBundle(const std::string& script) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vossa-breathe-XXXXXX").string();
    if (::mkdtemp(pattern.data())) root = pattern;
    std::error_code error;
    std::filesystem::create_directory_symlink(std::filesystem::absolute(script).parent_path(),
                                              std::filesystem::path(root) / "Sessions", error);
  }
  // remove_all deletes the symbolic link without following it, so the script's own folder and the
  // voice in it stay.
  ~ScriptBundle() {
    std::error_code error;
    if (!root.empty()) std::filesystem::remove_all(root, error);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> scriptFile;
  std::optional<domain::BreathStyle> style;
  std::optional<domain::BreathLength> length;
  domain::Voice voice = domain::Voice::lower;
  domain::Ambience ambience = domain::Ambience::none;
  SessionVariant variant = SessionVariant::standard;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the word after the current option and moves i onto it, so the loop doesn't read it
    // again as an argument. When the option is the last word it gives none, which each caller
    // turns into the usage text.
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--script") {
      scriptFile = value();
      if (!scriptFile) return usage();
    } else if (arg == "--voice") {
      const auto v = value();
      const auto parsed = v ? domain::fromRawValue<domain::Voice>(*v) : std::nullopt;
      if (!parsed) return usage();
      voice = *parsed;
    } else if (arg == "--ambience") {
      const auto v = value();
      const auto parsed = v ? domain::fromRawValue<domain::Ambience>(*v) : std::nullopt;
      if (!parsed) return usage();
      ambience = *parsed;
    } else if (arg == "--variant") {
      const auto v = value();
      if (!v || *v != "pause") return usage();
      variant = SessionVariant::pause;
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      positional.push_back(arg);
    }
  }

  std::optional<SessionScript> script;
  // Declared ahead of the audio and the session, so it is destroyed after them and the temporary
  // folder lasts as long as they do.
  std::optional<ScriptBundle> scriptBundle;
  std::optional<SessionResources> resources;
  if (scriptFile) {
    // A script takes the place of the style and the length, so giving both is refused.
    if (!positional.empty()) return usage();
    const auto bytes = readFile(*scriptFile);
    if (!bytes) {
      std::fprintf(stderr, "vossa-breathe: cannot read %s\n", scriptFile->c_str());
      return 2;
    }
    auto decoded = json::decode<SessionScript>(*bytes, json::DateStrategy::secondsSince2001);
    if (!decoded) {
      std::fprintf(stderr, "vossa-breathe: %s is not a session script\n", scriptFile->c_str());
      return 2;
    }
    script = std::move(*decoded);
    // Built in place: a temporary copy would delete the shared folder in its destructor.
    scriptBundle.emplace(*scriptFile);
    resources.emplace(scriptBundle->root, std::nullopt);
  } else {
    if (positional.size() != 2) return usage();
    style = domain::fromRawValue<domain::BreathStyle>(positional[0]);
    char* end = nullptr;
    const long minutes = std::strtol(positional[1].c_str(), &end, 10);
    // The length is set only when strtol read the whole word: "5x" leaves end at the "x", length
    // stays empty and the usage text follows.
    if (end && *end == '\0') length = domain::fromRawValue<domain::BreathLength>(static_cast<int>(minutes));
    if (!style || !length) return usage();
    resources.emplace(SessionLibrary::resources());
    script = resources->script(domain::SessionKey{*style, *length}, variant);
  }

  // Ctrl-C ends the session (and saves nothing): blocked before the engine's threads start, so
  // only the loop's watch receives it.
  sigset_t interruptSignal;
  sigemptyset(&interruptSignal);
  sigaddset(&interruptSignal, SIGINT);
  // A new thread inherits the signal mask of the thread that creates it, so this has to come
  // before anything that may start one.
  pthread_sigmask(SIG_BLOCK, &interruptSignal, nullptr);

  const LiveAudio::Parts sound = LiveAudio::soundServer();
  PollExecutor loop;
  auto audio = std::make_shared<LiveSessionAudio>(loop, sound.engine(), *resources, sound.route);
  const std::string title = script->key().fileStem();
  BreathSession session(loop, *script, domain::BreathEntry::breathe, voice, ambience, true, false, audio,
                        std::make_shared<SilentAnnouncer>(), std::make_shared<NoNowPlaying>(), title,
                        [] { return std::make_shared<WallClock>([] { return Date::now(); }); }, Date::now());
  bool completed = false;
  bool done = false;
  // The one place that stops the loop. It is set before start(), so that a session ending inside
  // start() is noticed too.
  session.onFinish = [&](const domain::BreathRecord& record) {
    completed = record.completed;
    done = true;
    loop.stop();
  };
  // The handler only ends the session; the loop then stops through onFinish, and the record's
  // completed flag still decides the exit code.
  auto interrupt = loop.watchSignal(SIGINT, [&] { session.end(); });
  auto ticks = loop.repeating(0.05, 0, [&] { session.tick(); });
  // No elapsed time starts at second -1, so the line for second 0 is printed as well.
  int printedSecond = -1;
  // Polls more often than it prints: elapsed times 3.0 to 3.9 all floor to 3, and only the first
  // of them gives a line. A finished state passes the check even within the same second.
  auto report = loop.repeating(0.1, 0, [&] {
    const int second = static_cast<int>(std::floor(session.elapsed()));
    if (second == printedSecond && !session.state().isFinished()) return;
    printedSecond = second;
    std::printf("%-12s %-10s %6.1f s\n", stateName(session.state()),
                std::string(domain::rawValue(session.phase())).c_str(), session.elapsed());
    // Output to a pipe or file is block-buffered, so without the flush the lines would arrive in
    // bursts instead of as they happen.
    std::fflush(stdout);
  });
  session.start();
  // onFinish may already have run during start(); the loop is then not entered at all.
  if (!done) loop.run();
  // The loop may stop before the report timer fires again, so the closing state is printed here.
  std::printf("%-12s %-10s %6.1f s\n", stateName(session.state()), std::string(domain::rawValue(session.phase())).c_str(),
              session.elapsed());
  return completed ? 0 : 1;
}
