#pragma once
// Words that no text of the catalogue may hold, by language: Mac key signs (a person reads keys as
// their own keyboard prints them) and the names of macOS places and things, in English and in the
// spellings the translations would use for them. Vossa runs on a Linux desktop: its texts name the
// panel, Settings, Files, startup apps and the Controls window instead. The catalogue's scan and
// the real program's check of its messages read the same lists.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace copy_test {

struct Unwanted {
  std::string_view language;  // "" for every language; "es" holds for "es" and "es-419"
  const char* what;
  std::vector<std::string_view> words;
  // Found only as a whole word ("Mac" is not in "machen"); otherwise also at the start of a longer
  // one, as German joins words ("Menüleisten-Popover").
  bool wholeWords = false;
};

inline const std::vector<Unwanted>& unwantedWords() {
  static const std::vector<Unwanted> lists = {
      {"", "a Mac key sign", {"\u2318", "\u2303", "\u2325", "\u21E7", "\u232B", "fn "}},
      {"", "the name of a macOS thing", {"macOS", "Mac", "Finder", "Dock", "Safari", "Touch ID"}, true},
      {"en",
       "a macOS place",
       {"System Settings", "menu bar", "menu-bar", "Login Items", "App Background Activity", "Control Center",
        "Get Info"}},
      {"de",
       "a macOS place",
       {"Systemeinstellungen", "Anmeldeobjekte", "Menüleiste", "Kontrollzentrum", "App-Hintergrundaktivität"}},
      {"es",
       "a macOS place",
       {"Ajustes del Sistema", "Configuración del Sistema", "barra de menús", "Ítems de inicio",
        "Actividad de apps en segundo plano", "Centro de control", "Obtener información"}},
      {"ja",
       "a macOS place",
       {"システム設定", "メニューバー", "ログイン項目", "バックグラウンドアクティビティ", "コントロールセンター",
        "情報を見る"}},
  };
  return lists;
}

// Whether a list for `listLanguage` holds for texts in `language`.
inline bool holdsFor(std::string_view listLanguage, std::string_view language) {
  if (listLanguage.empty() || listLanguage == language) return true;
  return language.starts_with(listLanguage) && language.size() > listLanguage.size() &&
         language[listLanguage.size()] == '-';
}

namespace unwanted_detail {

inline bool isASCIILetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
inline char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `word` stands in `text` at `at`, ASCII case ignored.
inline bool standsAt(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lowered(text[at + i]) != lowered(word[i])) return false;
  return true;
}

}  // namespace unwanted_detail

// The unwanted words `text` holds in `language`, each with what it is. A word is found with ASCII
// case ignored; one that begins with a letter only where no ASCII letter or digit stands before it
// ("menu bar" is not in "submenu bar").
inline std::vector<std::pair<const char*, std::string_view>> unwantedIn(std::string_view language,
                                                                        std::string_view text) {
  using namespace unwanted_detail;
  std::vector<std::pair<const char*, std::string_view>> found;
  for (const auto& list : unwantedWords()) {
    if (!holdsFor(list.language, language)) continue;
    for (std::string_view word : list.words) {
      const bool startsWord = isASCIILetterOrDigit(word.front());
      const bool endsWord = list.wholeWords && isASCIILetterOrDigit(word.back());
      for (std::size_t at = 0; at < text.size(); ++at) {
        if (!standsAt(text, at, word)) continue;
        if (startsWord && at > 0 && isASCIILetterOrDigit(text[at - 1])) continue;
        const std::size_t end = at + word.size();
        if (endsWord && end < text.size() && isASCIILetterOrDigit(text[end])) continue;
        found.emplace_back(list.what, word);
        break;
      }
    }
  }
  return found;
}

}  // namespace copy_test
