#include <SharedState/SharedFile.h>

#include <Foundation/Files.h>
#include <Foundation/JSON.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include <support/TempFolder.h>

using namespace vossa;
using namespace vossa::shared;
using vossa::testsupport::TempFolder;

namespace {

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

}  // namespace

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
