#pragma once
// Application categories: a desktop entry lists freedesktop `Categories` ("Game;BoardGame;"), the
// system's own lists speak of "public.app-category.*" identifiers. One table maps the first onto
// the second.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::platform {

struct CategoryMapping {
  std::string_view freedesktop;  // a word of the Categories key ("BoardGame")
  std::string_view category;     // "public.app-category.board-games"
};

// The table, most specific words first: the additional categories (game genres first) before the
// main ones, so "Game;BoardGame;" is a board game and "Game;" only a game.
const std::vector<CategoryMapping>& categoryMappings();

// The category of an entry's Categories words: the one of the word that stands earliest in the
// table, or none when no word is in it. Words compare exactly, as the freedesktop list spells them.
std::optional<std::string> appCategoryFor(const std::vector<std::string>& freedesktopCategories);

}  // namespace vossa::platform
