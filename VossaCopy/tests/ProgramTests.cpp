// vossa-copy as a user runs it: the language state of a whole process, a fixture table read by
// the real members, and a missing resource bundle.

#include "TestSupport.h"

#include <gtest/gtest.h>

using copy_test::run;
using vossa::testsupport::TempFolder;
using copy_test::writeTable;

namespace {
namespace VOSSA_FILE {

const std::string kTool = VOSSA_COPY_TOOL;

// vossa-copy copied into a folder of its own, next to a fixture bundle (or none).
struct CopiedTool {
  // Must stay the first member: the two paths below are built from folder.path(), and members
  // initialise in declaration order.
  TempFolder folder;
  std::string tool = vossa::joinPath(folder.path(), "vossa-copy");
  // Only a path until writeTable creates files under it, so a test that writes none runs without a
  // bundle.
  std::string bundle = vossa::joinPath(folder.path(), "VossaKit_VossaCopy.bundle");
  CopiedTool() { std::filesystem::copy_file(kTool, tool); }
};


TEST(VossaCopyProgram, ForcedLanguageAndWebsite) {
  auto r = run(kTool, {"lang"}, {{"VOSSA_LANGUAGE", "es-419"}});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("language: es-419\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("shownLanguage: es-419\n"), std::string::npos) << r.output;

  // Latin American Spanish shares the site's "es" pages, and the fragment passes through
  // unescaped.
  r = run(kTool, {"website", "faq#g-ultra"}, {{"VOSSA_LANGUAGE", "es-419"}});
  EXPECT_EQ(r.output, "https://vossa.example/es/faq#g-ultra\n");
  r = run(kTool, {"website", "faq"}, {{"VOSSA_LANGUAGE", "de"}});
  EXPECT_EQ(r.output, "https://vossa.example/de/faq\n");
  // An empty page gives the language's root, with its trailing slash.
  r = run(kTool, {"website", ""}, {{"VOSSA_LANGUAGE", "ja"}});
  EXPECT_EQ(r.output, "https://vossa.example/ja/\n");

  // Values must match exactly: upper case, an unsupported language, an empty value and a trailing
  // space all count as no language. LANG=C.UTF-8 names none either, so English is shown.
  for (const std::string value : {"ES", "fr", "", "de "}) {
    r = run(kTool, {"lang"}, {{"VOSSA_LANGUAGE", value}, {"LANG", "C.UTF-8"}});
    EXPECT_NE(r.output.find("language: (none)\nshownLanguage: en\n"), std::string::npos) << value << r.output;
  }
  // Without VOSSA_LANGUAGE the language comes from LANG, here es_ES.UTF-8 read as "es".
  r = run(kTool, {"website", "faq"}, {{"LANG", "es_ES.UTF-8"}});
  EXPECT_EQ(r.output, "https://vossa.example/es/faq\n");
}

TEST(VossaCopyProgram, EvaluatesMembersInTheShownLanguage) {
  auto r = run(kTool, {"eval", "Copy.When.on(_:at:)", "Montag", "09:00"}, {{"VOSSA_LANGUAGE", "de"}});
  EXPECT_EQ(r.output, "am Montag um 09:00\n");
  // 5400 seconds are 1 hour 30 minutes.
  r = run(kTool, {"eval", "Format.remaining", "5400"}, {{"VOSSA_LANGUAGE", "ja"}});
  EXPECT_EQ(r.output, "1時間30分\n");
  // New York is five hours behind UTC in January, so 21:15 becomes 16:15, in the 24-hour form of
  // en_GB.
  r = run(kTool, {"eval", "Format.time", "2024-01-15T21:15:00Z", "en_GB", "America/New_York"});
  EXPECT_EQ(r.output, "16:15\n");
  // Wrong arguments are refused with a message, not a crash.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"eval", "Format.remaining", "soon"}, {"eval", "Copy.When.at"},
        {"eval", "Copy.When.nothing"}, {"eval", "Format.time", "x", "en_GB", "UTC"},
        {"eval", "Format.time", "2024-01-15T21:15:00Z", "en_GB", "Mars/Olympus"}, {"unknown"}}) {
    r = run(kTool, bad);
    // A crash cannot pass for a refusal: a signal shows up as -1 from run or as the shell's 128
    // plus the signal number.
    EXPECT_EQ(r.status, 2) << bad[0] << " " << r.output;
  }
}

TEST(VossaCopyProgram, ListsEveryMemberAndKey) {
  auto r = run(kTool, {"members"});
  ASSERT_EQ(r.status, 0);
  // Rows are tab-separated and looked up singly, so adding members does not break the test.
  EXPECT_NE(r.output.find("Copy\tfocusName\tfixed\n"), std::string::npos);
  EXPECT_NE(r.output.find("Copy.When\ton(_:at:)\tfunc\n"), std::string::npos);
  EXPECT_NE(r.output.find("Format\tcountdown(_:)\tfunc\n"), std::string::npos);
  r = run(kTool, {"keys"});
  // Here the kind comes first, then the key, then the member that uses it.
  EXPECT_NE(r.output.find("keyed\tsentence.join\tCopy.sentences(_:_:)\n"), std::string::npos);
  EXPECT_NE(r.output.find("func\t%lld h %lld m\tFormat.screenTime(_:)\n"), std::string::npos);
  EXPECT_NE(r.output.find("fixed\tGames\tCopy.ReadyMade.games\n"), std::string::npos);
  r = run(kTool, {"check"});
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(VossaCopyProgram, FixtureTableReordersSentencesAndLosesBadFormats) {
  CopiedTool copied;
  // A failed ASSERT inside writeTable leaves only that helper, so the test would run on without
  // its table.
  writeTable(copied.bundle, "de", "Copy.json", R"({"sentence.join": "%2$@ %1$@"})");
  // Both formats clash with their keys: the first wants an integer where "at %@" takes text, the
  // second three arguments where the key has one.
  writeTable(copied.bundle, "de", "Copy.When.json", R"({"at %@": "um %lld Uhr", "tomorrow at %@": "%@ %@ %@"})");
  auto r = run(copied.tool, {"eval", "Copy.sentences", "A.", "B."}, {{"VOSSA_LANGUAGE", "de"}});
  EXPECT_EQ(r.output, "B. A.\n");
  r = run(copied.tool, {"eval", "Copy.When.at", "%@ %lld"}, {{"VOSSA_LANGUAGE", "de"}});
  // The English key is used instead of the German format, and the argument's own "%@ %lld" is not
  // filled again.
  EXPECT_EQ(r.output, "at %@ %lld\n");
  r = run(copied.tool, {"eval", "Copy.When.tomorrow", "9:00"}, {{"VOSSA_LANGUAGE", "de"}});
  EXPECT_EQ(r.output, "tomorrow at 9:00\n");
}

TEST(VossaCopyProgram, MissingResourceBundleStopsTheProgram) {
  CopiedTool copied;  // no bundle next to it
  // The first element spells out its type because nested braces alone give the loop nothing to
  // deduce from. "lang" asks for no text, yet it needs the bundle too.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"eval", "Copy.focusName"}, {"lang"}}) {
    auto r = run(copied.tool, arguments);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("unable to find bundle named VossaKit_VossaCopy"), std::string::npos) << r.output;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
