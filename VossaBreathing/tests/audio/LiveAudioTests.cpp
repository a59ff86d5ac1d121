// The live engine, decoder and route reader on a private PulseAudio daemon with a null sink
// (scripts/services/pulseaudio.sh). Fixtures are made here by sox and ffmpeg.
#include <VossaBreathing/AudioDecoder.h>
#include <VossaBreathing/LiveAudio.h>
#include <VossaBreathing/LiveSessionAudio.h>

#include <Foundation/Files.h>
#include <Foundation/PollExecutor.h>
#include <support/RunUntil.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace vossa;
using namespace vossa::breathing;
using platform::PlayerNode;
using testsupport::TempFolder;

namespace {
namespace VOSSA_FILE {

// Single quotes keep the shell from splitting or expanding the text, which must hold no single
// quote itself.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Whether a library whose file name holds `name` is mapped into this process.
bool mapped(const std::string& name) {
  // The kernel lists the files mapped into the process here. An unreadable list counts as not
  // mapped.
  const auto maps = readFile("/proc/self/maps");
  return maps && maps->find(name) != std::string::npos;
}

// True only when the shell could run the command and it exited with 0. Its output is dropped, so
// callers add their own words to a failure.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Makes an audio file: sox writes a WAV from `soxArgs` (its format before "|", its effects after
// it), ffmpeg encodes it as AAC for ".m4a" and as PCM otherwise.
std::string makeTrack(const TempFolder& folder, const std::string& name, const std::string& soxArgs) {
  // The name may contain a folder, which must exist already. The arguments must contain a "|":
  // without one, find gives npos, npos + 1 wraps to 0, and both halves would be the whole text.
  // "-r 44100 -c 1|synth 0.5 sine 440" becomes sox -n -r 44100 -c 1 '<wav>' synth 0.5 sine 440,
  // where -n stands for no input file.
  const std::string wav = folder / (name + ".wav");
  const std::string out = (folder / name);
  EXPECT_TRUE(run("sox -n " + soxArgs.substr(0, soxArgs.find('|')) + " " + quoted(wav) + " " +
                  soxArgs.substr(soxArgs.find('|') + 1)))
      << soxArgs;
  const bool aac = name.ends_with(".m4a");
  EXPECT_TRUE(run("ffmpeg -nostdin -y -loglevel error -i " + quoted(wav) + (aac ? " -c:a aac -b:a 96k " : " -c:a pcm_s16le ") +
                  quoted(out)))
      << name;
  // The path is returned even after a failed step; the expectations above have then already marked
  // the test as failed.
  return out;
}

// Skips where no private daemon runs on a developer's machine (scripts/test starts one); under CI
// (CI set, as CI services do) a missing daemon is a failure.
#define REQUIRE_PULSE()                                                                         \
  do {                                                                                          \
    if (!std::getenv("VOSSA_TEST_PULSE_SERVER")) {                                              \
      if (std::getenv("CI")) FAIL() << "the private PulseAudio daemon did not start";           \
      GTEST_SKIP() << "no private PulseAudio daemon: run through scripts/test";                 \
    }                                                                                           \
  } while (0)

// Samples of all channels are pooled and summed in double. An empty buffer gives 0 instead of
// dividing by zero. A sine of amplitude 0.5 comes to about 0.35.
float rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float s : samples) sum += double(s) * s;
  return samples.empty() ? 0.f : static_cast<float>(std::sqrt(sum / samples.size()));
}

bool pactl(const std::string& args) { return run("pactl " + args); }

// Loads a null sink for the test's duration and restores the default one after it.
class ExtraSink {
 public:
  // pactl prints the new module's index, which the destructor needs for unloading. If nothing is
  // printed module_ stays -1, and text that is no number gives 0; loaded() refuses both.
  explicit ExtraSink(const std::string& name, const std::string& properties = "") : name_(name) {
    std::string args = "load-module module-null-sink sink_name=" + name;
    if (!properties.empty()) args += " sink_properties=" + properties;
    const std::string command = "pactl " + args;
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[64] = {};
    if (pipe && std::fgets(line, sizeof line, pipe)) module_ = std::atoi(line);
    if (pipe) ::pclose(pipe);
  }
  ~ExtraSink() {
    // The default goes back to vossa_null before the module is unloaded, so it does not name a
    // sink that is about to vanish. This runs even if the sink was not made default.
    pactl("set-default-sink vossa_null");
    if (module_ > 0) pactl("unload-module " + std::to_string(module_));
  }
  bool loaded() const { return module_ > 0; }
  bool makeDefault() const { return pactl("set-default-sink " + name_); }

 private:
  std::string name_;
  int module_ = -1;
};

TEST(AudioDecoding, FixturesDecodeToTheirFrameCountAndRate) {
  TempFolder folder;
  struct Case {
    const char* name;
    const char* sox;  // before | goes the format, after it the effects
    double rate;
    int channels;
  };
  const Case cases[] = {
      {"voice.m4a", "-r 44100 -c 1|synth 0.5 sine 440", 44100, 1},
      {"ambience.caf", "-r 48000 -c 2|synth 0.5 pinknoise", 48000, 2},
  };
  // The engine is made before the library check, so the check covers its construction too. A file
  // read earlier in the same process could already have mapped the library, so the order of tests
  // matters here.
  const auto engine = makePulseAudioEngine();
  // FFmpeg comes with the first file read, not with the program (nor with the engine).
  EXPECT_FALSE(mapped("libavformat.so"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = makeTrack(folder, c.name, c.sox);
    const auto file = engine->openFile(path);
    ASSERT_TRUE(file) << file.error();
    // Half a second is 22050 frames at 44100 Hz and 24000 at 48000 Hz. AAC codes blocks of 1024
    // frames and 22050 is no multiple of that, so the exact count shows that the encoder's padding
    // is left out.
    EXPECT_EQ((*file)->frameCount, static_cast<std::int64_t>(c.rate * 0.5));
    EXPECT_EQ((*file)->sampleRate, c.rate);
    EXPECT_EQ((*file)->channels, c.channels);
    const auto buffer = engine->readAll(**file, static_cast<std::uint32_t>((*file)->frameCount));
    ASSERT_TRUE(buffer) << buffer.error();
    EXPECT_EQ((*buffer)->frameCount, (*file)->frameCount);
    // Samples are counted per channel: the stereo file's 24000 frames make 48000 floats.
    EXPECT_EQ((*buffer)->samples.size(), std::size_t((*buffer)->frameCount) * c.channels);
    EXPECT_GT(rms((*buffer)->samples), 0.05f);
  }
  EXPECT_TRUE(mapped("libavformat.so"));
}

TEST(AudioDecoding, FilesThatDoNotDecodeFailToOpen) {
  TempFolder folder;
  const auto engine = makePulseAudioEngine();
  const auto missing = engine->openFile((folder / "missing.m4a"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
  const std::string text = (folder / "text.m4a");
  // writeFileAtomically returns something true on failure, hence ASSERT_FALSE. The file is there
  // afterwards, so it is its content, not its name, that keeps it from opening.
  ASSERT_FALSE(writeFileAtomically(text, "not audio at all"));
  EXPECT_FALSE(engine->openFile(text));
}

TEST(AudioDecoding, ASegmentStartsExactlyAtItsFirstFrame) {
  TempFolder folder;
  // One second of silence, then one second of tone.
  const auto path = makeTrack(folder, "step.m4a", "-r 48000 -c 1|synth 1 sine 440 vol 0 : synth 1 sine 440 vol 0.5");
  struct Case {
    double from;
    bool loud;
  };
  for (const Case c : {Case{1.0, true}, Case{0.5, false}}) {
    SCOPED_TRACE(c.from);
    auto decoder = AudioDecoder::open(path, liveOutputRate, liveOutputChannels);
    ASSERT_TRUE(decoder) << decoder.error();
    // The position is in frames: 1.0 s is frame 48000 and 0.5 s is frame 24000.
    ASSERT_TRUE((*decoder)->seek(static_cast<std::int64_t>(c.from * 48000)));
    std::vector<float> first(480 * liveOutputChannels);  // 10 ms
    ASSERT_EQ((*decoder)->read(first.data(), 480), 480u);
    // Ten milliseconds are shorter than one AAC block, about 21 ms. Frame 48000 lies inside the
    // block that starts at 47104, so a decoder that began at the block's start would return
    // silence here and fail the loud case.
    if (c.loud) EXPECT_GT(rms(first), 0.1f);
    else EXPECT_LT(rms(first), 0.01f);
  }
}

// A session's sound on the live engine, its voice track made by sox.
class LiveSessionOnPulse : public ::testing::Test {
 protected:
  static constexpr domain::SessionKey key{domain::BreathStyle::calm, domain::BreathLength::three};

  // The track's name has to match what the tests prepare: style calm, length three, the lower
  // voice. The folder comes first because makeTrack does not create it.
  void SetUp() override {
    std::filesystem::create_directories(folder / "Sessions");
    makeTrack(folder, "Sessions/calm-3-lower.m4a", "-r 48000 -c 1|synth 2 sine 330 vol 0.3");
  }

  // The engine is shared, so a test can keep its own handle and watch it while the session uses
  // it.
  std::unique_ptr<LiveSessionAudio> makeAudio(std::shared_ptr<platform::AudioEngine> engine) {
    auto audio = std::make_unique<LiveSessionAudio>(loop, std::move(engine),
                                                    SessionResources(folder.path(), std::nullopt));
    // Counts the calls instead of setting a flag, so that a second report of the end would show.
    audio->onFinished = [this] { ++finished; };
    return audio;
  }

  TempFolder folder;
  // A fixture member, so it outlives the audio objects that the tests create as locals and that
  // are given this loop.
  PollExecutor loop;
  int finished = 0;
};

TEST_F(LiveSessionOnPulse, ElapsedFollowsWhatWasHeardThroughPauseToTheEnd) {
  REQUIRE_PULSE();
  auto audio = makeAudio(makePulseAudioEngine());
  ASSERT_TRUE(audio->prepare(key, SessionVariant::standard, domain::Voice::lower, domain::Ambience::none));
  EXPECT_DOUBLE_EQ(audio->length(), 2.0);
  audio->start();
  ASSERT_TRUE(audio->isRunning());
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return audio->elapsed() > 0.3; }));
  audio->pause();
  const double paused = audio->elapsed();
  // The condition is never true, so the loop runs for the full half second. Elapsed time must then
  // be exactly what it was, not merely close.
  testsupport::runUntil(loop, [] { return false; }, 0.5);
  EXPECT_EQ(audio->elapsed(), paused);
  audio->resume();
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return audio->elapsed() > paused + 0.2; }));
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return finished > 0; }));
  // Keeps the loop running after the end, so that a second onFinished would be counted before the
  // check.
  testsupport::runUntil(loop, [] { return false; }, 0.3);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(audio->elapsed(), 2.0);
  EXPECT_TRUE(audio->hasEnded());
}

TEST_F(LiveSessionOnPulse, ANewDefaultSinkIsAConfigurationChangeAndPlaybackGoesOn) {
  REQUIRE_PULSE();
  auto engine = makePulseAudioEngine();
  auto audio = makeAudio(engine);
  ASSERT_TRUE(audio->prepare(key, SessionVariant::standard, domain::Voice::lower, domain::Ambience::none));
  audio->start();
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return audio->elapsed() > 0.3; }));
  ExtraSink second("vossa_second");
  ASSERT_TRUE(second.loaded());
  // Taken before the switch as a lower bound: the restart may not throw the session back behind
  // what was already heard.
  const double before = audio->elapsed();
  ASSERT_TRUE(second.makeDefault());
  // The engine stops on the change; the session restarts it from the furthest position.
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return finished > 0; }));
  EXPECT_GE(audio->elapsed(), before);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(audio->elapsed(), 2.0);
}

TEST(PulseEngine, ConfigurationChangesAreReported) {
  REQUIRE_PULSE();
  auto engine = makePulseAudioEngine();
  // Atomic, so the count holds whichever thread the handler runs on.
  std::atomic<int> changes = 0;
  // Set before the engine starts, so that no change can slip by uncounted.
  engine->setConfigurationChangeHandler([&] { ++changes; });
  ASSERT_TRUE(engine->start());
  ExtraSink second("vossa_other");
  ASSERT_TRUE(second.loaded());
  PollExecutor loop;
  testsupport::runUntil(loop, [] { return false; }, 0.3);
  EXPECT_EQ(changes, 0) << "loading a sink alone changes nothing";
  ASSERT_TRUE(second.makeDefault());
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return changes > 0; }));
  // The engine stops itself on a change and does not start again alone; restarting is left to its
  // user.
  EXPECT_FALSE(engine->isRunning());
  // Started again on the new default, the loss of its sink is a change too.
  ASSERT_TRUE(engine->start());
  // The count is already above 0, so the next change has to be measured against this value.
  const int seen = changes;
  // vossa_other is still loaded at this point; what changes is the default sink.
  ASSERT_TRUE(pactl("set-default-sink vossa_null"));
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return changes > seen; }));
}

TEST(PulseRoute, TheDefaultSinkIsPrivateListeningOnlyWhenItsBusSaysSo) {
  REQUIRE_PULSE();
  // One reader serves both questions, so it has to look at the present default each time and not
  // keep its first answer.
  const PulseRouteReader reader;
  const auto plain = reader.defaultOutputDevice();
  ASSERT_TRUE(plain);
  EXPECT_FALSE(AudioRoute::isPrivateListening(plain));

  // The property is set on a null sink, so the test needs no USB device.
  ExtraSink usb("vossa_usb", "device.bus=usb");
  ASSERT_TRUE(usb.loaded());
  ASSERT_TRUE(usb.makeDefault());
  const auto worn = reader.defaultOutputDevice();
  ASSERT_TRUE(worn);
  EXPECT_EQ(worn->bus, "usb");
  EXPECT_TRUE(AudioRoute::isPrivateListening(worn));
}

TEST(PulseWithoutServer, NothingPlaysAndTheRouteIsNotPrivate) {
  TempFolder folder;
  // Points clients at a socket that does not exist. It is set before the reader and the engine are
  // made, and the test needs no daemon.
  testsupport::ScopedEnv server("PULSE_SERVER", "unix:" + (folder / "no-server"));
  EXPECT_EQ(PulseRouteReader().defaultOutputDevice(), std::nullopt);

  auto engine = makePulseAudioEngine();
  const auto started = engine->start();
  ASSERT_FALSE(started);
  EXPECT_FALSE(started.error().empty());
  EXPECT_FALSE(engine->isRunning());

  std::filesystem::create_directories(folder / "Sessions");
  makeTrack(folder, "Sessions/calm-3-lower.m4a", "-r 48000 -c 1|synth 1 sine 330");
  PollExecutor loop;
  LiveSessionAudio audio(loop, engine, SessionResources(folder.path(), std::nullopt));
  // Preparing succeeds without a server, because the track can be read; only starting the engine
  // needs one.
  ASSERT_TRUE(audio.prepare({domain::BreathStyle::calm, domain::BreathLength::three}, SessionVariant::standard,
                            domain::Voice::lower, domain::Ambience::none));
  audio.start();
  testsupport::runUntil(loop, [] { return false; }, 0.3);
  // A session that could not start stays at 0 and does not count as ended, so it cannot pass for a
  // finished one.
  EXPECT_EQ(audio.elapsed(), 0.0);
  EXPECT_FALSE(audio.hasEnded());
}

// A daemon of the test's own (the shared one must stay up), which the test can take away.
class OwnDaemon {
 public:
  // Builds private folders, starts the daemon in the background and waits until it answers. The
  // wait's result is not kept, so a test must check ready() before it uses the server.
  OwnDaemon() {
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    const std::string socket = folder / "native";
    server = "unix:" + socket;
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    // Off any session bus: a daemon there refuses to start beside the shared one.
    run("env -u DBUS_SESSION_BUS_ADDRESS HOME=" + quoted(folder.path()) + " XDG_RUNTIME_DIR=" + quoted(folder / "runtime") +
        " XDG_CONFIG_HOME=" + quoted(folder.path()) +
        " sh -c 'pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no"
        " --load=\"module-native-protocol-unix socket=" + socket + " auth-anonymous=1\""
        " --load=module-null-sink >/dev/null 2>&1 & echo $! >" + quoted(folder / "pid") + "'");
    const auto pidText = readFile(folder / "pid");
    pid = pidText ? std::atoi(pidText->c_str()) : 0;
    testsupport::eventually([&] { return ready(); });
  }
  ~OwnDaemon() { stop(); }
  // Sets the server for this one command, so it works before the test changes its own environment.
  bool ready() const { return pid > 0 && run("PULSE_SERVER=" + quoted(server) + " pactl info"); }
  void stop() {
    // Process id 0 would make kill signal the test's own process group. The check also lets the
    // destructor follow an explicit stop() without effect.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // Signal 0 only asks whether the process exists. Waiting for it to go means that after stop()
    // the server is really gone.
    testsupport::eventually([&] { return ::kill(pid, 0) != 0; }, 5);
    pid = 0;
  }

  TempFolder folder;
  std::string server;
  pid_t pid = 0;
};

TEST(PulseServerLoss, ASessionStandsStillWhenItsServerGoesAway) {
  REQUIRE_PULSE();
  OwnDaemon daemon;
  ASSERT_TRUE(daemon.ready());
  // Declared after the daemon, so it is destroyed first. It has to be set before the engine
  // connects.
  testsupport::ScopedEnv server("PULSE_SERVER", daemon.server);
  TempFolder folder;
  std::filesystem::create_directories(folder / "Sessions");
  // Three seconds leave plenty of sound unplayed when the server goes, so standing still cannot be
  // confused with reaching the end.
  makeTrack(folder, "Sessions/calm-3-lower.m4a", "-r 48000 -c 1|synth 3 sine 330 vol 0.3");
  PollExecutor loop;
  auto engine = makePulseAudioEngine();
  LiveSessionAudio audio(loop, engine, SessionResources(folder.path(), std::nullopt));
  ASSERT_TRUE(audio.prepare({domain::BreathStyle::calm, domain::BreathLength::three}, SessionVariant::standard,
                            domain::Voice::lower, domain::Ambience::none));
  audio.start();
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return audio.elapsed() > 0.3; }));
  daemon.stop();
  // The loss is a configuration change; the restart fails, so nothing plays and time stands still.
  ASSERT_TRUE(testsupport::runUntil(loop, [&] { return !engine->isRunning(); }));
  // Gives the failed restart time to play out before the position is read.
  testsupport::runUntil(loop, [] { return false; }, 0.3);
  const double reached = audio.elapsed();
  testsupport::runUntil(loop, [] { return false; }, 0.5);
  EXPECT_EQ(audio.elapsed(), reached);
  // The position reached is kept, not reset to 0, when the server is lost.
  EXPECT_GT(reached, 0.3);
  EXPECT_FALSE(audio.hasEnded());
}

TEST(VossaBreathe, PlaysAShortScriptToTheEnd) {
  REQUIRE_PULSE();
  TempFolder folder;
  // A three-second session: its script, and its voice track beside it.
  ASSERT_FALSE(writeFileAtomically(folder / "calm-1.json", R"({"key": {"style": "calm", "length": 1},
      "duration": 3, "captions": [],
      "markers": [{"t": 0, "phase": "inhale"}, {"t": 1.5, "phase": "exhale"}]})"));
  // Lies directly beside the script, without a Sessions folder, and is named after the script's
  // key and the lower voice, since the command line names no voice.
  makeTrack(folder, "calm-1-lower.m4a", "-r 48000 -c 1|synth 3 sine 330 vol 0.3");
  const std::string output = folder / "output.txt";
  const int status = std::system((std::string(VOSSA_BREATHE) + " --script " + quoted(folder / "calm-1.json") +
                                  " >" + quoted(output) + " 2>&1")
                                     .c_str());
  // Read before the status is checked, so that a failure can show what the program printed.
  const auto printed = readFile(output);
  ASSERT_TRUE(printed);
  EXPECT_EQ(status, 0) << *printed;
  EXPECT_NE(printed->find("running"), std::string::npos) << *printed;
  EXPECT_NE(printed->find("finished"), std::string::npos) << *printed;
  EXPECT_NE(printed->find("3.0 s"), std::string::npos) << *printed;
}

TEST(VossaBreathe, RefusesBadArguments) {
  // In turn: nothing, a missing length, an unknown length, an unknown style, an unknown voice and
  // an unknown variant.
  for (const char* args : {"", "calm", "calm 2", "stormy 1", "calm 1 --voice loud", "calm 1 --variant long"}) {
    SCOPED_TRACE(args);
    const int status = std::system((std::string(VOSSA_BREATHE) + " " + args + " >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // Refused arguments have an exit status of their own, 2, so a crash or another failure does
    // not pass for a refusal.
    EXPECT_EQ(WEXITSTATUS(status), 2);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
