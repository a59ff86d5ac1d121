/*
 * Translates freedesktop.org menu category words into the public.app-category identifiers that
 * macOS uses for applications. An ordered table of pairs holds the whole mapping, and the lookup
 * walks it from the top, checking each row against the words an application lists. The order of
 * the rows therefore decides the result when several words match: specific words stand above the
 * broad main categories, and the order of the application's own list has no influence. The table
 * is built once and shared by later calls, and an application without a known word gets no
 * category.
 */
#include <Platform/AppCategories.h>

namespace vossa::platform {

// Hands out a reference to one shared table, so callers can iterate without copying it. Row order
// matters to appCategoryFor: a new specific word belongs above the broad word it refines, or the
// broad row would win. Several words may share a category, as BlocksGame and LogicGame do with
// puzzle-games, so a category cannot be turned back into a single word.
const std::vector<CategoryMapping>& categoryMappings() {
  // A function-local static is initialised on first use, and the language guards that step when
  // threads race to it.
  static const std::vector<CategoryMapping> table{
      // Game genres.
      {"ActionGame", "public.app-category.action-games"},
      {"AdventureGame", "public.app-category.adventure-games"},
      {"ArcadeGame", "public.app-category.arcade-games"},
      {"BoardGame", "public.app-category.board-games"},
      {"BlocksGame", "public.app-category.puzzle-games"},
      {"CardGame", "public.app-category.card-games"},
      {"KidsGame", "public.app-category.kids-games"},
      {"LogicGame", "public.app-category.puzzle-games"},
      {"RolePlaying", "public.app-category.role-playing-games"},
      {"Shooter", "public.app-category.action-games"},
      {"Simulation", "public.app-category.simulation-games"},
      {"SportsGame", "public.app-category.sports-games"},
      {"StrategyGame", "public.app-category.strategy-games"},
      // Other additional categories.
      {"InstantMessaging", "public.app-category.social-networking"},
      {"Chat", "public.app-category.social-networking"},
      {"IRCClient", "public.app-category.social-networking"},
      {"VideoConference", "public.app-category.social-networking"},
      {"Telephony", "public.app-category.social-networking"},
      {"News", "public.app-category.news"},
      {"Feed", "public.app-category.news"},
      {"Finance", "public.app-category.finance"},
      {"Economy", "public.app-category.finance"},
      {"Photography", "public.app-category.photography"},
      {"MedicalSoftware", "public.app-category.medical"},
      {"Sports", "public.app-category.sports"},
      {"Maps", "public.app-category.travel"},
      {"Music", "public.app-category.music"},
      {"Midi", "public.app-category.music"},
      {"Mixer", "public.app-category.music"},
      {"Sequencer", "public.app-category.music"},
      {"Tuner", "public.app-category.music"},
      {"TV", "public.app-category.video"},
      {"AudioVideoEditing", "public.app-category.video"},
      {"2DGraphics", "public.app-category.graphics-design"},
      {"3DGraphics", "public.app-category.graphics-design"},
      {"VectorGraphics", "public.app-category.graphics-design"},
      {"RasterGraphics", "public.app-category.graphics-design"},
      {"Publishing", "public.app-category.graphics-design"},
      {"IDE", "public.app-category.developer-tools"},
      {"Debugger", "public.app-category.developer-tools"},
      {"Profiling", "public.app-category.developer-tools"},
      {"RevisionControl", "public.app-category.developer-tools"},
      {"GUIDesigner", "public.app-category.developer-tools"},
      {"WebDevelopment", "public.app-category.developer-tools"},
      {"Building", "public.app-category.developer-tools"},
      {"Translation", "public.app-category.developer-tools"},
      {"Dictionary", "public.app-category.reference"},
      {"Documentation", "public.app-category.reference"},
      {"Literature", "public.app-category.reference"},
      {"Languages", "public.app-category.education"},
      {"Astronomy", "public.app-category.education"},
      {"Biology", "public.app-category.education"},
      {"Chemistry", "public.app-category.education"},
      {"Geography", "public.app-category.education"},
      {"History", "public.app-category.education"},
      {"Math", "public.app-category.education"},
      {"Physics", "public.app-category.education"},
      {"WebBrowser", "public.app-category.productivity"},
      {"Email", "public.app-category.productivity"},
      {"Calendar", "public.app-category.productivity"},
      {"ContactManagement", "public.app-category.productivity"},
      {"ProjectManagement", "public.app-category.productivity"},
      {"Presentation", "public.app-category.productivity"},
      {"Spreadsheet", "public.app-category.productivity"},
      {"WordProcessor", "public.app-category.productivity"},
      {"Amusement", "public.app-category.entertainment"},
      // Main categories.
      {"Game", "public.app-category.games"},
      {"Development", "public.app-category.developer-tools"},
      {"Education", "public.app-category.education"},
      {"Science", "public.app-category.education"},
      {"Graphics", "public.app-category.graphics-design"},
      {"Office", "public.app-category.productivity"},
      {"Audio", "public.app-category.music"},
      {"Video", "public.app-category.video"},
      {"AudioVideo", "public.app-category.entertainment"},
      {"Utility", "public.app-category.utilities"},
      {"System", "public.app-category.utilities"},
      {"Settings", "public.app-category.utilities"},
  };
  return table;
}

std::optional<std::string> appCategoryFor(const std::vector<std::string>& freedesktopCategories) {
  // The outer loop runs over rows, not words, which gives the table's order priority. For the
  // words Game, ActionGame the ActionGame row is reached first and yields
  // public.app-category.action-games; with the loops swapped, Game would be tried first and yield
  // the general games category.
  for (const auto& row : categoryMappings()) {
    for (const auto& word : freedesktopCategories) {
      // The comparison is exact and case-sensitive, so "game" matches no row.
      if (word == row.freedesktop) return std::string(row.category);
    }
  }
  // Reached for an empty list as well as for one whose words are all unknown.
  return std::nullopt;
}

}  // namespace vossa::platform
