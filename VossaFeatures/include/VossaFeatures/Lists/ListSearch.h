#pragma once
// What the search field of the Lists section may have meant as a website to block, and which of
// the user's lists it would belong in. A pure function over its inputs and the built-in ready-made
// catalogue; it holds no state.
//
// Names: ListSearch.suggestion(for:lists:) is ListSearch::suggestion(text, lists).

#include <DomainModel/AppList.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::features::ListSearch {

// A website that could be blocked. Equal when both fields are equal.
struct Suggestion {
  std::string domain;  // a bare lower-case domain
  // The user's list made from the ready-made list that holds the domain; none when there is none.
  std::optional<UUID> list;
  bool operator==(const Suggestion&) const = default;
};

// The text trimmed and lower-cased; none for fewer than two characters. With a dot and a website
// in it, its domain; otherwise the first catalogue website (catalogue order, then each entry's
// order) that begins with it; none when neither gives one.
std::optional<Suggestion> suggestion(std::string_view text, const std::vector<domain::AppList>& lists);

}  // namespace vossa::features::ListSearch
