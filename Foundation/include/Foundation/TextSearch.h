#pragma once
// A part searched for in many texts, prepared once: its search form is worked out when it is
// made, not again for every text. The match is the one of text::containsIgnoringCaseAndDiacritics
// (Text.h), which searches one text this way.

#include <memory>
#include <string_view>

namespace vossa::text {

// A text searched many times, in its search form worked out once (for an index kept while the
// texts do not change).
class SearchableText {
 public:
  explicit SearchableText(std::string_view text);
  ~SearchableText();
  SearchableText(SearchableText&&) noexcept;
  SearchableText& operator=(SearchableText&&) noexcept;

 private:
  friend class DiacriticInsensitiveSearch;
  struct Form;
  std::unique_ptr<Form> form_;
};

class DiacriticInsensitiveSearch {
 public:
  explicit DiacriticInsensitiveSearch(std::string_view part);
  ~DiacriticInsensitiveSearch();
  DiacriticInsensitiveSearch(const DiacriticInsensitiveSearch&) = delete;
  DiacriticInsensitiveSearch& operator=(const DiacriticInsensitiveSearch&) = delete;

  // Whether the part occurs in `text` when neither case nor accents count.
  bool foundIn(std::string_view text) const;
  // The same for a text whose search form was worked out before.
  bool foundIn(const SearchableText& text) const;

 private:
  struct Form;
  std::unique_ptr<Form> part_;
};

}  // namespace vossa::text
