// The widget host's placements: the kinds and sizes a request may name, and the file that keeps
// them (what a bad file gives, the limit of 16, the round trip).

#include <VossaWidgets/WidgetPlacements.h>

#include <Foundation/Files.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vossa::widgets {
namespace {

// A request is a kind, or a kind and a size joined by a colon. Without a size the kind's own
// default is taken: "status" gives medium, "breathe" gives small.
TEST(WidgetPlacements, RequestsTakeTheKindsAndTheirSizes) {
  struct Case {
    std::string asked;
    std::optional<Placement> placement;  // none: refused
    std::string refusalNames = {};      // the refusal names the accepted values
  };
  // A colon with nothing after it is not the same as no colon: "status:" is refused over its size,
  // while "status" gets medium. An empty request is refused over its kind.
  const std::vector<Case> cases = {
      {"status", Placement{HostedKind::status, "medium"}},
      {"status:large", Placement{HostedKind::status, "large"}},
      {"status:small", Placement{HostedKind::status, "small"}},
      {"breathe", Placement{HostedKind::breathe, "small"}},
      {"controls", Placement{HostedKind::controls, "medium"}},
      {"controls:bar", Placement{HostedKind::controls, "bar"}},
      {"clock", std::nullopt, "accepted: status, breathe, controls"},
      {"breathe:large", std::nullopt, "accepted: small"},
      {"controls:large", std::nullopt, "accepted: medium, small, bar"},
      {"status:", std::nullopt, "accepted: medium, small, large"},
      {"", std::nullopt, "accepted: status, breathe, controls"},
  };
  for (const Case& c : cases) {
    const auto got = placements::request(c.asked);
    if (c.placement) {
      ASSERT_TRUE(got) << c.asked << ": " << got.error();
      EXPECT_EQ(*got, *c.placement) << c.asked;
    } else {
      ASSERT_FALSE(got) << c.asked;
      // Only the list of accepted values is looked for within the message, so the wording around
      // it may change without breaking the test.
      EXPECT_NE(got.error().find(c.refusalNames), std::string::npos) << c.asked << ": " << got.error();
    }
  }
}

TEST(WidgetPlacements, AFileThatDoesNotServeGivesTheDefaultLayout) {
  testsupport::TempFolder folder;
  const std::vector<Placement> defaults = {Placement{HostedKind::status, "medium"},
                                           Placement{HostedKind::controls, "medium"}};
  EXPECT_EQ(placements::read(folder / "missing.json"), defaults);
  // Each text fails for a different reason. The bad entries stand alone in their lists, and the
  // result is still the defaults, not an empty list. The oversized text is well-formed JSON whose
  // padding alone fills maxFileBytes, so the characters around it push it over the limit.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"undecodable", "{"},
      {"not an object", "[]"},
      {"no list", "{\"widgets\": []}"},
      {"unknown kind", R"({"placements": [{"kind": "clock", "size": "small"}]})"},
      {"size the kind has not", R"({"placements": [{"kind": "breathe", "size": "large"}]})"},
      {"unknown look", R"({"placements": [{"kind": "status", "size": "small", "look": "neon"}]})"},
      {"a place out of range", R"({"placements": [{"kind": "status", "size": "small", "x": 1e12, "y": 0}]})"},
      {"oversized", "{\"placements\": [], \"pad\": \"" + std::string(placements::maxFileBytes, 'x') + "\"}"},
  };
  for (const auto& [name, text] : bad) {
    // A failed write has to stop the test, because the file of the previous case would otherwise
    // be read again and pass for this one.
    ASSERT_FALSE(writeFileAtomically(folder / "bad.json", text)) << name;
    EXPECT_EQ(placements::read(folder / "bad.json"), defaults) << name;
  }
  // A folder where the file should be cannot be read either.
  std::filesystem::create_directories(folder / "folder.json");
  EXPECT_EQ(placements::read(folder / "folder.json"), defaults);
}

TEST(WidgetPlacements, TheFileKeepsWhatWasPlacedAndAtMostSixteen) {
  testsupport::TempFolder folder;
  const std::string path = folder / "config/app.vossa.Vossa/widget-host.json";
  std::vector<Placement> list;
  // The different divisors mix kinds, looks and positions: entry 0 is a large status in clear
  // without a position, entry 1 a small breathe in mono at (10, -1). Negative coordinates
  // therefore make the round trip too.
  for (int i = 0; i < 20; ++i)
    list.push_back(Placement{i % 2 ? HostedKind::breathe : HostedKind::status, i % 2 ? "small" : "large",
                             i % 3 ? HostLook::mono : HostLook::clear,
                             i % 4 ? std::optional(std::pair{i * 10, -i}) : std::nullopt});
  // Twenty entries are four over the limit, yet writing them reports no error.
  ASSERT_EQ(placements::write(path, list), std::nullopt);  // the folders are made
  const auto read = placements::read(path);
  ASSERT_EQ(read.size(), placements::maxPlacements);
  // This alone does not tell whether write or read cuts the list; the hand-written file below
  // shows that read does so by itself.
  EXPECT_EQ(read, std::vector<Placement>(list.begin(), list.begin() + placements::maxPlacements));

  // A hand-written file of 20 keeps its first 16.
  std::string text = "{\"placements\": [";
  // x counts the entries from 0, so the last one kept can be recognised by its x of 15.
  for (int i = 0; i < 20; ++i) text += std::string(i ? "," : "") + "{\"kind\": \"breathe\", \"size\": \"small\", \"x\": " + std::to_string(i) + ", \"y\": 0}";
  ASSERT_FALSE(writeFileAtomically(path, text + "]}"));
  const auto kept = placements::read(path);
  ASSERT_EQ(kept.size(), 16u);
  EXPECT_EQ(kept.back().position, std::optional(std::pair{15, 0}));
  EXPECT_EQ(kept.front().look, HostLook::automatic);  // a look left out is automatic
}

}  // namespace
}  // namespace vossa::widgets
