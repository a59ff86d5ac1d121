#pragma once
// The built-in catalogue of common distractions: five entries (social, chat, video, news, games),
// each with a look, applications, categories and websites. A user's list made from an entry keeps
// the entry's ReadyMadeListID so its applications or websites can be reset to the entry's.
//
// ReadyMadeListID is an enumeration with stored values (see RawValue.h): stored as its case name;
// fromRawValue<ReadyMadeListID>() compares text exactly ("Social" gives nothing); allCases() lists
// the five in catalogue order. ReadyMadeList has no JSON form: only lists made from it are stored.

#include <DomainModel/AppID.h>
#include <DomainModel/Look.h>
#include <DomainModel/RawValue.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace vossa::domain {

enum class ReadyMadeListID { social, chat, video, news, games };

template <>
struct RawValues<ReadyMadeListID> {
  static constexpr std::string_view typeName = "ReadyMadeListID";
  static constexpr std::array<std::pair<ReadyMadeListID, std::string_view>, 5> table{{
      {ReadyMadeListID::social, "social"},
      {ReadyMadeListID::chat, "chat"},
      {ReadyMadeListID::video, "video"},
      {ReadyMadeListID::news, "news"},
      {ReadyMadeListID::games, "games"},
  }};
};

// One catalogue entry. Equal when all fields are equal (apps in order by key and name, categories
// as sets by key, websites in order as exact text).
struct ReadyMadeList {
  ReadyMadeListID id = ReadyMadeListID::social;
  Look look;
  std::vector<AppRef> apps;
  std::set<AppCategory> categories;
  std::vector<std::string> websites;

  bool operator==(const ReadyMadeList&) const = default;
};

namespace ReadyMadeCatalog {

// The five entries in the order social, chat, video, news, games; made once, on first use, safely
// under concurrent first use.
const std::array<ReadyMadeList, 5>& all();

// The entry of an identifier.
const ReadyMadeList& list(ReadyMadeListID id);

}  // namespace ReadyMadeCatalog

}  // namespace vossa::domain
