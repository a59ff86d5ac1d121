#include <SharedState/KeepAliveState.h>
#include <SharedState/SharedFile.h>
#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Files.h>
#include <Foundation/JSON.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include <support/TempFolder.h>

using namespace vossa;
using namespace vossa::shared;
using vossa::testsupport::TempFolder;

namespace {
namespace VOSSA_FILE {

// A small value with a date, a nested object and a number, written in an order that is not sorted.
struct Sample {
  std::string name;
  Date at;
  std::map<std::string, int> counts;
  double ratio = 0;

  bool operator==(const Sample&) const = default;

  static Sample fromJSON(const json::Decoder& d) {
    return {d.decode<std::string>("name"), d.decode<Date>("at"), d.decode<std::map<std::string, int>>("counts"),
            d.decode<double>("ratio")};
  }
  void toJSON(json::Encoder& e) const {
    e.encode("ratio", ratio);
    e.encode("name", name);
    e.encode("counts", counts);
    e.encode("at", at);
  }
};

// 2026-01-05T09:30:00Z
const Date nineThirty = Date::fromTimeIntervalSince1970(1767605400);

std::string contents(const std::string& path) { return readFile(path).value_or("<none>"); }

std::size_t entriesIn(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// The names of temporary files next to the files of `folder`, other than `keep`.
std::vector<std::string> othersThan(const std::string& folder, const std::string& keep) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename() != keep) out.push_back(entry.path().filename());
  return out;
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Every way of putting deeply nested arrays into the file of a valid value `text`: in place of
// the value of each of its keys, and as the whole file.
std::vector<std::string> deepVariants(const std::string& text) {
  std::vector<std::string> out;
  const auto valid = nlohmann::json::parse(text);
  for (std::size_t depth : {10u, 1000u, 100000u}) {
    for (auto it = valid.begin(); it != valid.end(); ++it) {
      auto changed = valid;
      changed[it.key()] = "@deep@";
      std::string variant = changed.dump();
      variant.replace(variant.find("\"@deep@\""), 8, nested(depth));
      out.push_back(std::move(variant));
    }
    out.push_back(nested(depth));
  }
  out.push_back(std::string(65536, '['));
  return out;
}

// Writes each variant of a valid value's file and expects it to read as absent, then the valid
// file to read again.
template <class T>
void expectDeepNestingReadsAsAbsent(const T& value) {
  TempFolder folder;
  SharedFile<T> file(folder / "file.json");
  ASSERT_TRUE(file.write(value));
  const std::string valid = contents(file.path());
  for (const auto& variant : deepVariants(valid)) {
    ASSERT_FALSE(writeFileAtomically(file.path(), variant));
    EXPECT_EQ(file.read(), std::nullopt) << variant.substr(0, 80);
  }
  ASSERT_FALSE(writeFileAtomically(file.path(), valid));
  EXPECT_EQ(file.read(), value);
}


TEST(SharedFileTests, DeepNestingAnywhereReadsAsAbsentLikeAnyUndecodableFile) {
  expectDeepNestingReadsAsAbsent(Sample{"calm", nineThirty, {{"a", 1}}, 0.5});
  expectDeepNestingReadsAsAbsent(KeepAliveState{4321, "/Applications/Vossa.app", false, nineThirty + 3600, true,
                                                false, false, nineThirty});
  WidgetSnapshot snapshot;
  snapshot.writtenAt = nineThirty;
  snapshot.horizon = nineThirty + 86400;
  expectDeepNestingReadsAsAbsent(snapshot);
}

TEST(SharedFileTests, AFIFOAFolderOrAnOversizedFileInItsPlaceReadsAsAbsentAtOnce) {
  TempFolder folder;
  SharedFile<Sample> file(folder / "sample.json");
  // A FIFO nobody writes to would block a reader that opened it for ever.
  ASSERT_EQ(mkfifo(file.path().c_str(), 0644), 0);
  EXPECT_EQ(file.read(), std::nullopt);
  ASSERT_EQ(std::remove(file.path().c_str()), 0);
  ASSERT_EQ(mkdir(file.path().c_str(), 0755), 0);
  EXPECT_EQ(file.read(), std::nullopt);
  ASSERT_EQ(rmdir(file.path().c_str()), 0);

  // A valid file padded with spaces just past the cap.
  std::string padded = *json::encode(Sample{"x", nineThirty, {}, 1}, json::DateStrategy::iso8601);
  padded.resize(shared_file::maxBytes, ' ');
  ASSERT_FALSE(writeFileAtomically(file.path(), padded));
  EXPECT_TRUE(file.read());
  padded += ' ';
  ASSERT_FALSE(writeFileAtomically(file.path(), padded));
  EXPECT_EQ(file.read(), std::nullopt);
}

// 300 writers killed at random moments: none leaves its temporary file after the next write, and
// the file always holds the last write a writer reported done (or the one it was doing).
TEST(SharedFileTests, WritersKilledAtRandomMomentsLoseNoReportedWriteAndLeaveNoTemporaryFile) {
  TempFolder folder;
  SharedFile<Sample> file(folder / "sample.json");
  ASSERT_TRUE(file.write(Sample{"0", nineThirty, {}, 0}));
  std::srand(7);
  int last = 0;
  for (int round = 0; round < 300; ++round) {
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      close(reports[0]);
      for (int i = last + 1;; ++i) {
        if (!file.write(Sample{std::to_string(i), nineThirty, {}, 0})) _exit(1);
        if (::write(reports[1], &i, sizeof i) != sizeof i) _exit(1);
      }
    }
    close(reports[1]);
    usleep(static_cast<useconds_t>(std::rand() % 3000));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    int reported = last;
    for (int i; read(reports[0], &i, sizeof i) == sizeof i;) reported = i;
    close(reports[0]);
    auto value = file.read();
    ASSERT_TRUE(value) << "round " << round;
    int found = std::stoi(value->name);
    ASSERT_TRUE(found == reported || found == reported + 1) << "round " << round << ": " << found << " after " << reported;
    last = found;
  }
  ASSERT_TRUE(file.write(Sample{"end", nineThirty, {}, 0}));
  EXPECT_EQ(othersThan(folder.path(), "sample.json"), std::vector<std::string>{});
}

TEST(SharedFileTests, WritesCompactSortedJSONWithWholeSecondDatesAndReadsItBack) {
  TempFolder folder;
  SharedFile<Sample> file("sample.json", folder.path());
  EXPECT_EQ(file.path(), folder / "sample.json");
  EXPECT_EQ(SharedFile<Sample>("sample.json", folder.path() + "/"), file);

  Sample value{"calm", nineThirty + 0.75, {{"z", 2}, {"a", 1}}, 0.5};
  ASSERT_TRUE(file.write(value));
  EXPECT_EQ(contents(file.path()),
            R"({"at":"2026-01-05T09:30:00Z","counts":{"a":1,"z":2},"name":"calm","ratio":0.5})");

  // The fraction of a second is not kept.
  Sample expected = value;
  expected.at = nineThirty;
  EXPECT_EQ(file.read(), expected);

  // A second write leaves exactly the second value, and no temporary file next to it.
  value.name = "steady";
  ASSERT_TRUE(file.write(value));
  EXPECT_EQ(file.read()->name, "steady");
  EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(SharedFileTests, ContentThatDoesNotDecodeReadsAsAbsentAndIsLeftAlone) {
  TempFolder folder;
  SharedFile<Sample> file(folder / "sample.json");
  const char* unreadable[] = {
      R"({"at":"2026-01-05T09:30:00.5Z","counts":{},"name":"x","ratio":1})",  // a fraction of a second
      R"({"at":798716400,"counts":{},"name":"x","ratio":1})",                 // another date form
      R"({"at":"2026-01-05T09:30:00Z","counts":{},"ratio":1})",               // a required key missing
      R"({"at":"2026-01-05T09:30:00Z","counts":{},"name":"x","ratio":1)",     // malformed
      "",
  };
  for (const char* text : unreadable) {
    std::ofstream(file.path(), std::ios::trunc) << text;
    EXPECT_EQ(file.read(), std::nullopt) << text;
    EXPECT_EQ(contents(file.path()), text);
  }
  std::ofstream(file.path(), std::ios::trunc) << R"({"at":"2026-01-05T10:30:00+01:00","counts":{},"name":"x","ratio":1,"extra":[]})";
  ASSERT_TRUE(file.read());
  EXPECT_EQ(file.read()->at, nineThirty);
}

TEST(SharedFileTests, MissingFilesFoldersAndUnencodableValues) {
  TempFolder folder;
  SharedFile<Sample> missing(folder / "none.json");
  EXPECT_EQ(missing.read(), std::nullopt);
  missing.remove();  // nothing to remove, nothing happens
  EXPECT_EQ(entriesIn(folder.path()), 0u);

  // Writing into a folder that does not exist fails and creates nothing.
  SharedFile<Sample> nowhere("sample.json", folder / "absent");
  auto result = nowhere.write(Sample{"x", nineThirty, {}, 1});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, SharedFileError::Kind::writing);
  EXPECT_EQ(result.error().code, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
  EXPECT_EQ(entriesIn(folder.path()), 0u);

  // A value that cannot be encoded fails before anything is written.
  SharedFile<Sample> file(folder / "sample.json");
  ASSERT_TRUE(file.write(Sample{"kept", nineThirty, {}, 1}));
  std::string before = contents(file.path());
  auto bad = file.write(Sample{"x", nineThirty, {}, std::numeric_limits<double>::quiet_NaN()});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, SharedFileError::Kind::encoding);
  EXPECT_EQ(contents(file.path()), before);

  file.remove();
  EXPECT_FALSE(std::filesystem::exists(file.path()));
  EXPECT_EQ(file.read(), std::nullopt);
}

// A writer killed at any moment, and readers reading all the while, never see half a file.
TEST(SharedFileTests, AWriterKilledMidWriteNeverLeavesAHalfFile) {
  TempFolder folder;
  SharedFile<Sample> file(folder / "sample.json");
  // Values big enough that a write takes many system calls.
  Sample a{std::string(100000, 'a'), nineThirty, {{"a", 1}}, 1};
  Sample b{std::string(70000, 'b'), nineThirty, {{"b", 2}}, 2};
  ASSERT_TRUE(file.write(a));

  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    for (unsigned i = 0;; ++i) (void)file.write(i % 2 ? a : b);
  }
  for (int i = 0; i < 60; ++i) {
    auto value = file.read();
    ASSERT_TRUE(value) << "read " << i << " saw a file that does not decode";
    EXPECT_TRUE(*value == a || *value == b);
  }
  kill(writer, SIGKILL);
  int status = 0;
  waitpid(writer, &status, 0);
  auto last = file.read();
  ASSERT_TRUE(last);
  EXPECT_TRUE(*last == a || *last == b);
}

}  // namespace VOSSA_FILE
}  // namespace
