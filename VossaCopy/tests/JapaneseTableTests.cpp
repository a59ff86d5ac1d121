// The Japanese table as the interface reads it: keyed texts worded apart from their plain twins,
// one word for each term on every screen, and sentences whose arguments change places.

#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

using copy_test::run;

namespace {
namespace VOSSA_FILE {

const std::string kTool = VOSSA_COPY_TOOL;

// One member's text through vossa-copy and the built resource bundle, with Japanese forced.
std::string japanese(const std::vector<std::string>& memberAndArguments) {
  return copy_test::evaluatedIn("ja", memberAndArguments);
}

// Every entry of the Japanese table of the bundle next to vossa-copy, all files together.
std::map<std::string, std::string> japaneseTable() {
  std::map<std::string, std::string> table;
  const auto folder = std::filesystem::path(kTool).parent_path() / "VossaKit_VossaCopy.bundle" / "ja.lproj";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    auto text = vossa::readFile(entry.path().string());
    EXPECT_TRUE(text) << entry.path();
    if (!text) continue;
    auto part = vossa::json::decode<std::map<std::string, std::string>>(
        *text, vossa::json::DateStrategy::secondsSince2001);
    EXPECT_TRUE(part) << entry.path();
    if (part) table.insert(part->begin(), part->end());
  }
  return table;
}


using VOSSA_FILE::japanese;

// The three lengths named "Reset" read the keyed text, the breathing style its plain key; the
// Japanese table words the two apart.
TEST(JapaneseTable, KeyedResetAndTheStyleResetReadTheirOwnKeys) {
  const auto table = VOSSA_FILE::japaneseTable();
  ASSERT_TRUE(table.contains("length.reset"));
  ASSERT_TRUE(table.contains("Reset"));
  for (const std::string member : {"Copy.BreatheView.lengthOne", "Copy.Pause.reset", "Copy.TabPage.reset"})
    EXPECT_EQ(japanese({member}), table.at("length.reset")) << member;
  EXPECT_EQ(japanese({"Copy.BreatheWindow.reset"}), table.at("Reset"));
  EXPECT_NE(table.at("length.reset"), table.at("Reset"));
}

// Each glossary term reads the same on every screen that shows it.
TEST(JapaneseTable, TermsReadAlikeOnEveryScreen) {
  struct Term {
    std::string japanese;
    std::vector<std::vector<std::string>> members;
  };
  const Term terms[] = {
      {"ソフト", {{"Copy.Blocks.gentle"}, {"Copy.FocusFilter.gentle"}, {"Copy.Popover.gentle"}, {"Copy.Widgets.gentle"}}},
      {"ハード", {{"Copy.Blocks.firm"}, {"Copy.Sheets.firm"}, {"Copy.Widgets.firm"}}},
      {"ウルトラハード", {{"Copy.Widgets.ultraHard"}}},
      {"集中モード", {{"Copy.focusName"}, {"Copy.Today.focus"}, {"Copy.Widgets.focus"}, {"Copy.FocusFilter.name"}}},
      {"ゆったり", {{"Copy.BreatheWindow.calm"}, {"Copy.BreatheView.calm"}, {"Copy.Menus.calm"}, {"Copy.Widgets.style", "calm"}}},
      {"リセット", {{"Copy.BreatheView.reset"}, {"Copy.Menus.reset"}, {"Copy.Widgets.style", "reset"}}},
      {"安定", {{"Copy.BreatheWindow.ground"}, {"Copy.BreatheView.ground"}, {"Copy.Widgets.style", "ground"}}},
      {"開かずにいる", {{"Copy.KeyboardMap.stayOff"}, {"Copy.Pause.stayOff"}, {"Copy.TabPage.stayOff"}}},
      {"フローティングオーブに縮小", {{"Copy.BreatheWindow.shrink"}, {"Copy.KeyboardMap.shrink"}}},
  };
  for (const auto& term : terms)
    for (const auto& member : term.members) EXPECT_EQ(japanese(member), term.japanese) << member[0];
  // The player names its style with the same word as the style picker.
  EXPECT_EQ(japanese({"Copy.Pause.playerLabel", "1", "40"}), "ゆったり呼吸、1分、40%完了");
  EXPECT_EQ(japanese({"Copy.BreatheWindow.playerLabel", "安定", "3", "0"}), "安定呼吸、3分、0%完了");
}

TEST(JapaneseTable, SentencesPlaceCountersAndReorderArguments) {
  // Counters follow the noun, and the sentence ends with its verb.
  EXPECT_EQ(japanese({"Copy.Blocks.blocksSummary", "3", "1", "true"}),
            "アプリ3個とWebサイト1件をブロックします。定番リストには、新しくインストールしたアプリも追加されます。");
  EXPECT_EQ(japanese({"Copy.Popover.spoken", "3660"}), "1時間1分");
  // Arguments change places: the whole comes before the part, the days before the hours.
  EXPECT_EQ(japanese({"Copy.Settings.browsersCovered", "2", "3"}), "3個中2個のブラウザに対応");
  EXPECT_EQ(japanese({"Copy.Insights.daysOf", "4", "7"}), "7日中4日");
  EXPECT_EQ(japanese({"Copy.Blocks.overlap", "朝", "7:00", "9:00", "毎日"}),
            "毎日の7:00〜9:00に朝と重なっています。重なる時間帯では、Vossaはより厳しい方に従います。");
  EXPECT_EQ(japanese({"Copy.Popover.next", "夜", "明日の21:00に"}), "次：夜（明日の21:00に開始）");
  // The pause's announcement joins two Japanese sentences without a space.
  EXPECT_EQ(japanese({"Copy.Pause.arrival", "Puzzleは仕事により17:00までブロックされています。", "まずは呼吸を"}),
            "Puzzleは仕事により17:00までブロックされています。まずは呼吸を。");
  // Spoken positions use counters, never "2/3", which a screen reader reads as a fraction.
  EXPECT_EQ(japanese({"Copy.FirstRun.phaseLabel(_:of:name:)", "2", "3", "このコンピュータ"}), "全3ステップ中2ステップ目、このコンピュータ");
  EXPECT_EQ(japanese({"Copy.Pause.tileLabel(minutes:name:position:of:)", "3", "落ち着く", "2", "3"}),
            "3分、落ち着く、全3件中2件目");
  EXPECT_EQ(japanese({"Copy.Pause.tileLabel(minutes:name:position:of:)", "1", "リセット", "1", "3"}),
            "1分、リセット、全3件中1件目");
  // The product name stays as it is.
  EXPECT_EQ(japanese({"Copy.Menus.quit"}), "Vossaを終了");
}

}  // namespace VOSSA_FILE
}  // namespace
