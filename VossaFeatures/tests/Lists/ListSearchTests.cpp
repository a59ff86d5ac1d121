#include <VossaFeatures/Lists/ListSearch.h>

#include <DomainModel/ReadyMade.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using domain::ReadyMadeListID;

TEST(ListSearch, SuggestsAWebsiteAndTheUsersListThatWouldHoldIt) {
  // The user made the video and news lists (news twice: the first one counts) and one of their own.
  const std::vector<domain::AppList> lists{
      domain::AppList(UUID(), "Mine", domain::Look{}, std::nullopt, {}, {}, {"youtube.com"}, Date(0)),
      domain::AppList::makeReadyMade(ReadyMadeListID::video, "Video", Date(0), UUID()),
      domain::AppList::makeReadyMade(ReadyMadeListID::news, "News", Date(0), UUID()),
      domain::AppList::makeReadyMade(ReadyMadeListID::news, "News again", Date(0), UUID()),
  };
  const UUID video = lists[1].id, news = lists[2].id;
  struct Row {
    const char* typed;
    std::optional<std::string> domain;  // none: no suggestion
    std::optional<UUID> list;
  };
  const Row rows[] = {
      {"y", std::nullopt, std::nullopt},
      {" \t\n ", std::nullopt, std::nullopt},
      {"  YouTube.COM \n", "youtube.com", video},
      {"youtube.com", "youtube.com", video},
      {"HTTPS://www.nytimes.com/section/world?x=1", "nytimes.com", news},
      {"https://www.instagram.com/reel/1", "instagram.com", std::nullopt},  // social was never made
      {"news.example/today", "news.example", std::nullopt},                 // in no catalogue entry
      {"th", "threads.com", std::nullopt},      // social's comes before news's theguardian.com
      {"the", "theguardian.com", news},
      {"ne", "netflix.com", video},             // video's comes before news.google.com
      {"youtube.", "youtube.com", video},       // a dot, yet no website: the prefix search
      {"zzz", std::nullopt, std::nullopt},
      {"zz.1", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    std::optional<ListSearch::Suggestion> expected;
    if (row.domain) expected = ListSearch::Suggestion{*row.domain, row.list};
    EXPECT_EQ(ListSearch::suggestion(row.typed, lists), expected);
  }
  EXPECT_EQ(ListSearch::suggestion("the", {}), (ListSearch::Suggestion{"theguardian.com", std::nullopt}));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
