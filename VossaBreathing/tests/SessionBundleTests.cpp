// The breathing resources the build makes (VossaBreathing_VossaBreathing.bundle): every script,
// voice track, tones track and ambience loop, met the way the session library and the audio
// decoder meet them; and the maker's cache, which must copy without running any audio tool.

#include <VossaBreathing/SessionLibrary.h>

#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <Foundation/Text.h>

#include <support/JSONFiles.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Handed to posix_spawnp below, so a child sees the environment as it stands at the call. That is
// how the PATH and XDG_CACHE_HOME set by the maker tests reach the maker.
extern char** environ;

using namespace vossa;
using namespace vossa::breathing;
using domain::Ambience;
using domain::SessionKey;
using domain::Voice;
namespace fs = std::filesystem;

namespace {
namespace VOSSA_FILE {

const std::string bundle = VOSSA_BUILT_BREATHING_BUNDLE;
// No value stands for English, whose files sit directly in Sessions; each of the others has a
// folder of its own there.
const std::vector<std::optional<std::string>> languages = {std::nullopt, "es", "de", "ja"};
constexpr SessionVariant variants[] = {SessionVariant::standard, SessionVariant::pause};
constexpr Voice voices[] = {Voice::lower, Voice::higher};
constexpr Ambience ambiences[] = {Ambience::rain, Ambience::ocean, Ambience::roomTone};

std::string languageName(const std::optional<std::string>& language) { return language.value_or("en"); }

// No language gives ".../Sessions"; "de" gives ".../Sessions/de".
std::string folderOf(const std::optional<std::string>& language) {
  return bundle + "/Sessions" + (language ? "/" + *language : "");
}

struct Finished {
  int status = -1;     // the exit code, or -1 when it did not exit normally
  std::string output;  // standard output, then standard error when asked for
};

// Runs a program found on PATH with this process's environment, collecting what it prints.
Finished runProgram(const std::vector<std::string>& argv, bool withErrors = false) {
  int pipes[2];
  // The original pipe ends close when the child starts its program, while the copies made by dup2
  // lose the close-on-exec flag and stay open as its standard output and standard error.
  if (pipe2(pipes, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
  if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipes[1], 2);
  std::vector<char*> args;
  // posix_spawnp wants pointers to non-const char but does not write through them. They point into
  // the strings of argv, which outlive the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the loop reads: while it is open, read never reports
  // the end of the output and the loop would hang.
  close(pipes[1]);
  Finished result;
  char buffer[65536];
  // Everything is read before the child is waited for. The other way round, a child that prints
  // more than the pipe holds would block on writing while this process blocks on waiting.
  for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipes[0]);
  // Without a child there is nothing to wait for, and the status stays -1.
  if (spawned != 0) return result;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal also gives -1, so a check for status 0 fails for it too.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Decodes audio files to the end in one ffmpeg run (starting ffmpeg costs more than decoding a
// track) and gives the length of each as its container states it, to 0.01 s; NaN for a file that
// is missing from the report. Nothing at all when any file fails to decode.
std::vector<double> decodedSeconds(const std::vector<std::string>& paths) {
  // With -xerror, ffmpeg stops with a failing exit code on an error instead of carrying on, which
  // is what makes the status check below meaningful.
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-xerror"};
  for (const auto& path : paths) argv.insert(argv.end(), {"-i", path});
  // Every input gets a null output of its own: the third path becomes "-map 2:a -f null
  // /dev/null". Without the explicit maps ffmpeg would choose the streams itself and not decode
  // every file.
  for (std::size_t i = 0; i < paths.size(); ++i)
    argv.insert(argv.end(), {"-map", std::to_string(i) + ":a", "-f", "null", "/dev/null"});
  // ffmpeg writes its report to standard error, so that has to be collected as well.
  const auto decoded = runProgram(argv, true);
  EXPECT_EQ(decoded.status, 0) << decoded.output;
  if (decoded.status != 0) return {};
  // "Input #3, mov,mp4,m4a,3gp,3g2,mj2, from '...':" then "  Duration: 00:05:00.00, start: ..."
  std::vector<double> seconds(paths.size(), NAN);
  // An index of paths.size() means that no input header has been met yet; a duration line is
  // ignored until one has.
  std::size_t input = paths.size();
  std::size_t at = 0;
  while (at < decoded.output.size()) {
    // For a last line without a newline, find gives npos and the minimum turns it into the end of
    // the text. The next start then lies past the end, which stops the loop.
    const auto end = std::min(decoded.output.find('\n', at), decoded.output.size());
    const auto line = decoded.output.substr(at, end - at);
    at = end + 1;
    // A header sets the input that the next duration belongs to. "Input #3," followed by "
    // Duration: 00:05:00.00" stores 0 * 3600 + 5 * 60 + 0 = 300 in seconds[3]; the leading space
    // in the second pattern matches any indentation.
    unsigned index = 0, hours = 0, minutes = 0;
    double rest = 0;
    if (std::sscanf(line.c_str(), "Input #%u,", &index) == 1) input = index;
    else if (input < paths.size() && std::sscanf(line.c_str(), " Duration: %u:%u:%lf", &hours, &minutes, &rest) == 3)
      seconds[input] = hours * 3600.0 + minutes * 60.0 + rest;
  }
  // An entry still NaN makes the caller's EXPECT_NEAR fail, since no comparison with NaN holds.
  return seconds;
}

// The script file as written (the library would fall back silently on a bad one).
std::optional<SessionScript> scriptFile(const std::string& path) {
  const auto bytes = readFile(path);
  if (!bytes) return std::nullopt;
  auto script = json::decode<SessionScript>(*bytes, json::DateStrategy::secondsSince2001);
  if (!script) return std::nullopt;
  return *script;
}

// A bad file is recorded as a failure, but the caller still gets a script to go on with.
// ASSERT_TRUE is no choice here, as it can only be used in functions returning void.
SessionScript loadedScript(const std::optional<std::string>& language, const SessionKey& key, SessionVariant variant) {
  const auto path = folderOf(language) + "/" + SessionLibrary::baseName(key, variant) + ".json";
  auto script = scriptFile(path);
  EXPECT_TRUE(script) << path << " is missing or does not decode";
  return script.value_or(SessionLibrary::builtInScript(key));
}

// Lists one level only. Folders get a trailing slash, so a folder "de/" never equals a file named
// "de".
std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
  return names;
}


// Comparing whole sets makes a leftover file fail just as a missing one does. For one key the
// names run like calm-3.json, calm-3-lower.m4a, calm-3-pause.json and calm-3-pause-lower.m4a.
TEST(SessionBundleTests, HoldsExactlyTheFilesTheLibraryNames) {
  for (const auto& language : languages) {
    std::set<std::string> expected;
    for (const auto& key : SessionKey::all()) {
      for (auto variant : variants) {
        const auto name = SessionLibrary::baseName(key, variant);
        expected.insert(name + ".json");
        for (auto voice : voices) expected.insert(name + "-" + std::string(domain::rawValue(voice)) + ".m4a");
      }
      // The tones follow the markers, which every language shares: made once, at the top.
      if (!language) expected.insert(key.fileStem() + "-tones.m4a");
    }
    if (!language) {
      for (auto ambience : ambiences) expected.insert("ambience-" + std::string(domain::rawValue(ambience)) + ".caf");
      for (const auto& other : languages)
        if (other) expected.insert(*other + "/");
    }
    EXPECT_EQ(filesIn(folderOf(language)), expected) << languageName(language);
  }
}

TEST(SessionBundleTests, EveryScriptIsSoundAndIsWhatTheLibraryLoads) {
  for (const auto& language : languages) {
    const SessionResources resources(bundle, language);
    for (const auto& key : SessionKey::all()) {
      for (auto variant : variants) {
        const auto name = SessionLibrary::baseName(key, variant);
        SCOPED_TRACE(languageName(language) + "/" + name);
        const auto path = folderOf(language) + "/" + name + ".json";
        EXPECT_EQ(resources.resourceURL(name, "json"), path);
        const auto script = loadedScript(language, key, variant);
        // The library's answer is compared with the file decoded directly, so a fallback to
        // another script shows up as a difference.
        EXPECT_EQ(resources.script(key, variant), script);

        EXPECT_EQ(script.key(), key);
        const double end = script.duration();
        EXPECT_EQ(end, domain::seconds(key.length));
        // A standard script states no variant at all, rather than "standard".
        EXPECT_EQ(script.variant(), variant == SessionVariant::pause ? std::optional<std::string>("pause")
                                                                     : std::nullopt);
        const auto& markers = script.markers();
        // This has to stop the test, because front, back and the neighbour comparison below need
        // markers to look at.
        ASSERT_GE(markers.size(), 2u);
        EXPECT_EQ(markers.front().t, 0);
        EXPECT_EQ(markers.front().phase, BreathPhase::settle);
        // Times rise strictly, so two markers at the same moment fail.
        for (std::size_t i = 1; i < markers.size(); ++i) EXPECT_LT(markers[i - 1].t, markers[i].t) << "marker " << i;
        EXPECT_LT(markers.back().t, end);

        // The first guided breaths are spoken, the later ones quieter; the 5-minute sessions, and
        // only they, end in a meditation of natural breathing.
        std::vector<bool> spoken;
        // Only guided breaths count here; settling and natural breathing are left out, whatever
        // their spoken flag says.
        for (const auto& m : markers)
          if (m.phase != BreathPhase::settle && !m.isNatural) spoken.push_back(m.isSpoken);
        ASSERT_FALSE(spoken.empty());
        EXPECT_TRUE(spoken.front());
        EXPECT_FALSE(spoken.back());
        // Sorting by greater puts true before false: true, true, false passes and true, false,
        // true fails. With the first spoken and the last not, there is exactly one change from
        // spoken to quiet.
        EXPECT_TRUE(std::is_sorted(spoken.begin(), spoken.end(), std::greater<>())) << "spoken breaths come first";
        const bool meditates = key.length == domain::BreathLength::five;
        // For the shorter sessions this only says that the last marker is not both at once; the
        // loop below, which ties the two flags together, then makes it neither.
        EXPECT_EQ(markers.back().isMeditation() && markers.back().isNatural, meditates);
        for (const auto& m : markers) EXPECT_EQ(m.isNatural, m.isMeditation()) << "at " << m.t;

        ASSERT_FALSE(script.captions().empty());
        EXPECT_EQ(script.captions().front().t, 0) << "an opening caption";
        for (const auto& c : script.captions()) {
          EXPECT_GE(c.t, 0);
          EXPECT_LT(c.t, c.until);
          EXPECT_LE(c.until, end);
          EXPECT_FALSE(c.text.empty());
        }
      }
    }
  }
}

// English standard is the reference. Each language's standard script is held against it, and each
// pause script against the standard one of its own language, so all of them share one timeline.
TEST(SessionBundleTests, PauseScriptsAndLanguagesKeepTheStandardTimeline) {
  for (const auto& key : SessionKey::all()) {
    SCOPED_TRACE(key.fileStem());
    const auto english = loadedScript(std::nullopt, key, SessionVariant::standard);
    for (const auto& language : languages) {
      SCOPED_TRACE(languageName(language));
      const auto standard = loadedScript(language, key, SessionVariant::standard);
      const auto pause = loadedScript(language, key, SessionVariant::pause);
      EXPECT_EQ(standard.markers(), english.markers());
      EXPECT_EQ(standard.duration(), english.duration());
      EXPECT_EQ(pause.markers(), standard.markers());
      EXPECT_EQ(pause.duration(), standard.duration());

      // The pause variant differs only in its opening caption; a language only in its texts.
      ASSERT_EQ(pause.captions().size(), standard.captions().size());
      ASSERT_EQ(standard.captions().size(), english.captions().size());
      for (std::size_t i = 0; i < standard.captions().size(); ++i) {
        const auto& mine = standard.captions()[i];
        const auto& paused = pause.captions()[i];
        const auto& original = english.captions()[i];
        EXPECT_EQ(std::pair(paused.t, paused.until), std::pair(mine.t, mine.until));
        // One line checks both directions: the texts must differ for caption 0 and be equal for
        // every later one.
        EXPECT_EQ(paused.text == mine.text, i > 0) << "caption " << i;
        EXPECT_EQ(std::pair(mine.t, mine.until), std::pair(original.t, original.until));
        // English is skipped because it would be compared with itself.
        if (language) {
          EXPECT_NE(mine.text, original.text) << "caption " << i << " is not translated";
        }
      }
    }
  }
}

// Taking the language as a parameter gives each one its own test, and so its own ffmpeg run and
// its own failure.
class SessionBundleVoiceTests : public testing::TestWithParam<std::optional<std::string>> {};

// The voice is the session's clock: each track must last exactly as long as its script.
TEST_P(SessionBundleVoiceTests, VoiceTracksLastAsLongAsTheirScripts) {
  const auto& language = GetParam();
  const SessionResources resources(bundle, language);
  std::vector<std::string> tracks;
  std::vector<double> durations;
  for (const auto& key : SessionKey::all()) {
    for (auto variant : variants) {
      const auto duration = loadedScript(language, key, variant).duration();
      for (auto voice : voices) {
        const auto path = folderOf(language) + "/" + SessionLibrary::baseName(key, variant) + "-" +
                          std::string(domain::rawValue(voice)) + ".m4a";
        // The library can fall back to another track, so the exact path is checked: a pause
        // session must get its own pause track in its own language.
        EXPECT_EQ(resources.voiceURL(key, voice, variant), path);
        // Both lists grow together, so durations[i] belongs to tracks[i] when the results are
        // compared.
        tracks.push_back(path);
        durations.push_back(duration);
      }
    }
  }
  const auto decoded = decodedSeconds(tracks);
  // decodedSeconds gives an empty list when decoding failed; stopping here keeps the loop below
  // from reading past its end.
  ASSERT_EQ(decoded.size(), tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) EXPECT_NEAR(decoded[i], durations[i], 0.05) << tracks[i];
}

// What the voice says lines up with the script: speech right after every spoken marker and
// every caption, and silence wherever neither is due.
TEST_P(SessionBundleVoiceTests, TheVoiceSpeaksAtTheScriptsTimes) {
  const auto& language = GetParam();
  const SessionKey key{domain::BreathStyle::reset, domain::BreathLength::three};
  const auto script = loadedScript(language, key, SessionVariant::pause);
  const auto path = *SessionResources(bundle, language).voiceURL(key, Voice::lower, SessionVariant::pause);
  // Asks for bare 16-bit little-endian samples, one channel at 8000 a second, on standard output.
  // Standard error is left out of the result, since any message would be mixed in with the
  // samples.
  const auto decoded =
      runProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "8000", "-"});
  ASSERT_EQ(decoded.status, 0);
  constexpr double rate = 8000;
  std::vector<int> level(decoded.output.size() / 2);
  for (std::size_t i = 0; i < level.size(); ++i) {
    std::int16_t sample;
    std::memcpy(&sample, decoded.output.data() + 2 * i, 2);
    // Widening to int first matters for -32768, whose absolute value does not fit in 16 bits.
    level[i] = std::abs(int{sample});
  }
  // Gives the highest level between two times: 2.0 to 2.5 covers samples 16000 up to, but not
  // including, 20000. Times past the end are cut to it, and an empty span counts as 0, so a track
  // that ends early fails the speech checks.
  const auto loudest = [&](double from, double to) {
    const auto begin = std::min(level.size(), static_cast<std::size_t>(from * rate));
    const auto end = std::min(level.size(), static_cast<std::size_t>(to * rate));
    return begin < end ? *std::max_element(level.begin() + begin, level.begin() + end) : 0;
  };
  // Levels are out of 32768. One between the two limits passes neither as speech nor as silence.
  constexpr int speech = 2000;
  constexpr int silence = 300;

  std::vector<std::pair<double, double>> due;  // where speech may be
  for (const auto& m : script.markers())
    if (m.isSpoken) {
      EXPECT_GT(loudest(m.t, m.t + 0.5), speech) << "no cue word at " << m.t;
      // The cue has to be heard within half a second, but it may go on for a whole one before
      // silence is expected.
      due.emplace_back(m.t, m.t + 1.0);
    }
  for (const auto& c : script.captions()) {
    EXPECT_GT(loudest(c.t, c.t + 1.5), speech) << "the caption at " << c.t << " is not spoken";
    due.emplace_back(c.t, c.until);
  }
  for (double t = 0; t + 0.5 <= script.duration(); t += 0.5) {
    // A window that overlaps a span is left unchecked, one that only touches it is not. For a span
    // from 10.2 to 14, the window from 10 to 10.5 is due, while the one from 14 to 14.5 must be
    // silent.
    const bool isDue = std::any_of(due.begin(), due.end(), [&](auto span) { return t + 0.5 > span.first && t < span.second; });
    if (!isDue) {
      EXPECT_LT(loudest(t, t + 0.5), silence) << "speech at " << t;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SessionBundleVoiceTests, testing::ValuesIn(languages),
                         [](const auto& info) { return languageName(info.param); });

TEST(SessionBundleTests, TonesAndAmbienceComeFromTheTopFolderWithTheirLengths) {
  std::vector<std::string> files;
  std::vector<double> durations;
  for (const auto& key : SessionKey::all()) {
    const auto tones = bundle + "/Sessions/" + key.fileStem() + "-tones.m4a";
    // Tones and ambience are asked for in every language and must lead to the same file in the top
    // folder.
    for (const auto& language : languages) EXPECT_EQ(SessionResources(bundle, language).tonesURL(key), tones);
    files.push_back(tones);
    durations.push_back(domain::seconds(key.length));
  }
  for (auto ambience : ambiences) {
    const auto loop = bundle + "/Sessions/ambience-" + std::string(domain::rawValue(ambience)) + ".caf";
    for (const auto& language : languages) EXPECT_EQ(SessionResources(bundle, language).ambienceURL(ambience), loop);
    files.push_back(loop);
    durations.push_back(60);
  }
  const auto decoded = decodedSeconds(files);
  ASSERT_EQ(decoded.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_NEAR(decoded[i], durations[i], 0.05) << files[i];
}

// A loop repeats without a seam: the step from its last sample back to its first is no larger
// than the largest step inside it (noise cut anywhere else jumps far further, brown noise above all).
TEST(SessionBundleTests, AmbienceLoopsRepeatWithoutASeam) {
  for (auto ambience : ambiences) {
    const auto loop = bundle + "/Sessions/ambience-" + std::string(domain::rawValue(ambience)) + ".caf";
    const auto decoded = runProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", loop, "-f", "s16le", "-"});
    ASSERT_EQ(decoded.status, 0) << loop;
    std::vector<std::int16_t> samples(decoded.output.size() / 2);
    std::memcpy(samples.data(), decoded.output.data(), samples.size() * 2);
    // The samples are interleaved in pairs; this makes sure that there are steps to measure and
    // that the index of the last pair is valid.
    ASSERT_GT(samples.size(), 4u);
    // Each channel is measured on its own by stepping two samples at a time. With 8 samples,
    // channel 1 compares 3 with 1, 5 with 3 and 7 with 5, and its seam is the step between 7 and
    // 1.
    for (std::size_t channel = 0; channel < 2; ++channel) {
      int largest = 0;
      for (std::size_t i = channel + 2; i < samples.size(); i += 2)
        largest = std::max(largest, std::abs(samples[i] - samples[i - 2]));
      const int seam = std::abs(samples[channel] - samples[samples.size() - 2 + channel]);
      EXPECT_LE(seam, largest) << loop << " channel " << channel;
    }
  }
}

// espeak-ng reads only kana: every Japanese text the voice says, cue words and captions, must
// have a kana reading in the maker's texts.
TEST(SessionBundleTests, JapaneseSpeechHasKanaReadings) {
  const std::string source = std::getenv("VOSSA_TEST_SOURCE_DIR") ? std::getenv("VOSSA_TEST_SOURCE_DIR") : ".";
  const auto texts = testsupport::writtenJSON(source + "/Resources/SessionTexts.json");
  const auto cues = testsupport::writtenJSON(std::string(VOSSA_COPY_SOURCE) +
                                             "/Resources/VossaKit_VossaCopy.bundle/ja.lproj/Copy.Announce.json");
  ASSERT_FALSE(texts.is_discarded());
  ASSERT_FALSE(cues.is_discarded());
  // Accepts the hiragana and katakana blocks, spaces and the two Japanese punctuation marks.
  // Kanji, digits and Latin letters fail, and so does an empty reading.
  const auto isKana = [](const std::string& text) {
    const auto scalars = text::scalars(text);
    return !scalars.empty() && std::all_of(scalars.begin(), scalars.end(), [](char32_t c) {
      return (c >= 0x3041 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF) || c == U' ' || c == U'、' || c == U'。';
    });
  };

  std::map<std::string, std::string> readings;
  for (const auto& entry : texts["captions"]["ja"])
    if (entry.is_object()) readings[entry["text"].get<std::string>()] = entry["reading"].get<std::string>();
  // Cue readings go in last, so they replace a caption's reading for the same text.
  for (const auto& item : texts["cueReadings"]["ja"].items()) readings[item.key()] = item.value().get<std::string>();

  // A set, because the standard and pause scripts share most of their captions and each text needs
  // only one check.
  std::set<std::string> spoken;
  for (const auto& word : cues) spoken.insert(word.get<std::string>());
  for (const auto& key : SessionKey::all())
    for (auto variant : variants)
      for (const auto script = loadedScript("ja", key, variant); const auto& c : script.captions())
        spoken.insert(c.text);
  for (const auto& text : spoken) {
    // Has to stop the test before the lookup below, as operator[] would add an empty reading for a
    // missing text.
    ASSERT_TRUE(readings.count(text)) << text << " has no reading";
    EXPECT_TRUE(isKana(readings[text])) << text << ": " << readings[text];
  }
}

namespace {
namespace VOSSA_FILE {

// A folder of stand-ins for the audio tools that only note that they were run, and fail.
class ToolTraps {
 public:
  // The folder goes in front of the existing PATH, so the four tools are found here first while
  // every other program is still found as usual.
  ToolTraps() : path_("PATH", folder_.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")) {
    for (const char* tool : {"espeak-ng", "sox", "ffmpeg", "ffprobe"}) {
      const auto trap = folder_ / tool;
      // The stream is a temporary that closes at the end of the statement, so the script is
      // completely written before it is made executable. Each run adds the tool's name to the log.
      std::ofstream(trap) << "#!/bin/sh\necho " << tool << " >> " << log() << "\nexit 1\n";
      fs::permissions(trap, fs::perms::owner_all);
    }
  }
  std::string log() const { return folder_ / "ran.log"; }
  // No log file means that no trap has run, which reads as an empty string.
  std::string ran() const { return readFile(log()).value_or(""); }

 private:
  // The folder has to be declared before the variable: the PATH value is built from it, and on
  // destruction PATH is put back before the folder goes.
  testsupport::TempFolder folder_;
  testsupport::ScopedEnv path_;
};

// An empty XDG_CACHE_HOME counts as unset, and the cache is then under .cache in HOME. The
// variable is read at each call, so a test that redirects the cache has to call this first.
std::string realCacheRoot() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const std::string root = xdg && *xdg ? xdg : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.cache";
  return root + "/vossa/assets";
}

Finished makeSessions(const std::string& out) {
  return runProgram({VOSSA_PYTHON, VOSSA_MAKE_SESSIONS, "--copy", VOSSA_COPY_SOURCE, "--out", out}, true);
}

// Compares the relative names on both sides, then the bytes of each file. Once the names are
// equal, walking one side covers both; folders need only be present.
bool sameTree(const std::string& a, const std::string& b) {
  std::set<std::string> left, right;
  for (const auto& e : fs::recursive_directory_iterator(a)) left.insert(fs::relative(e.path(), a).string());
  for (const auto& e : fs::recursive_directory_iterator(b)) right.insert(fs::relative(e.path(), b).string());
  if (left != right) return false;
  return std::all_of(left.begin(), left.end(), [&](const std::string& name) {
    return fs::is_directory(a + "/" + name) || readFile(a + "/" + name) == readFile(b + "/" + name);
  });
}


// The build filled the cache; a run in another place (a fresh clone) only copies from it.
TEST(SessionBundleMakerTests, AWarmRunCopiesFromTheCacheAndRunsNoAudioTool) {
  testsupport::TempFolder place;
  // Set before the maker runs, so any audio tool it looked up on PATH would leave its name in the
  // log and fail.
  const ToolTraps traps;
  const auto out = place / "VossaBreathing_VossaBreathing.bundle";
  const auto made = makeSessions(out);
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_NE(made.output.find("copied"), std::string::npos) << made.output;
  EXPECT_EQ(traps.ran(), "");
  EXPECT_TRUE(sameTree(out, bundle));
}

// A cached file that no longer has its listed sum is never copied: the maker sets out to make
// the resources again (here it meets the traps and fails).
TEST(SessionBundleMakerTests, ADamagedCacheEntryIsMadeAgainNotCopied) {
  testsupport::TempFolder place;
  // This first run uses the real cache, and its output tells which entry holds the resources.
  const auto warm = makeSessions(place / "first.bundle");
  ASSERT_EQ(warm.status, 0) << warm.output;
  const auto words = warm.output.find("copied ");
  ASSERT_NE(words, std::string::npos) << warm.output;
  // "copied " is 7 characters long, so the digest starts at words + 7 and runs to the next space:
  // "copied abc from" gives "abc".
  const auto digest = warm.output.substr(words + 7, warm.output.find(' ', words + 7) - words - 7);

  // Worked out before XDG_CACHE_HOME changes below, while it still leads to the filled cache. Only
  // the copy gets damaged; the real cache stays as it was for other runs.
  const auto filled = realCacheRoot() + "/" + digest;
  const testsupport::ScopedEnv cache("XDG_CACHE_HOME", place / "cache");
  const auto entry = place / "cache/vossa/assets/" + digest;
  // Creates the folders above the entry, as fs::copy makes the entry itself but not its missing
  // parents.
  fs::create_directories(fs::path(entry).parent_path());
  fs::copy(filled, entry, fs::copy_options::recursive);
  {
    std::fstream damaged(entry + "/VossaBreathing_VossaBreathing.bundle/Sessions/de/calm-1-lower.m4a",
                         std::ios::in | std::ios::out | std::ios::binary);
    // Inverting all the bits always changes the byte, and writing it back in place keeps the
    // file's size, so only a check of the contents can notice. The enclosing block closes the
    // file, and so writes it out, before the maker reads it.
    damaged.seekg(400);
    const char byte = static_cast<char>(damaged.get());
    damaged.seekp(400);
    damaged.put(static_cast<char>(~byte));
  }
  // Comes after the first run, so the log can only hold tools started by the second.
  const ToolTraps traps;
  const auto out = place / "VossaBreathing_VossaBreathing.bundle";
  const auto made = makeSessions(out);
  EXPECT_NE(made.status, 0);
  EXPECT_NE(made.output.find("damaged"), std::string::npos) << made.output;
  // A failing status alone could have other causes; an entry in the log shows that the maker
  // really started to make the resources again.
  EXPECT_NE(traps.ran(), "");
  // A failed run must not leave a bundle behind at the place asked for.
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace VOSSA_FILE
}  // namespace

}  // namespace VOSSA_FILE
}  // namespace
