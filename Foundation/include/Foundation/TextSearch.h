#pragma once
// A part searched for in many texts, prepared once: its search form is worked out when it is
// made, not again for every text. The match is the one of text::containsIgnoringCaseAndDiacritics
// (Text.h), which searches one text this way.

#include <memory>
#include <string_view>

namespace vossa::text {

class DiacriticInsensitiveSearch {
 public:
  explicit DiacriticInsensitiveSearch(std::string_view part);
  ~DiacriticInsensitiveSearch();
  DiacriticInsensitiveSearch(const DiacriticInsensitiveSearch&) = delete;
  DiacriticInsensitiveSearch& operator=(const DiacriticInsensitiveSearch&) = delete;

  // Whether the part occurs in `text` when neither case nor accents count.
  bool foundIn(std::string_view text) const;

 private:
  struct Form;
  std::unique_ptr<Form> part_;
};

}  // namespace vossa::text
