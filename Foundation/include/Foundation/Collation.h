#pragma once
// Orders names as people read them: the locale's alphabetical rules (ICU collation), with runs of
// digits compared by their numeric value, so "App 9" comes before "App 10" as file managers list
// them. Plain byte or scalar order (text::compareScalars) is for data, this is for names shown.

#include <Foundation/Locale.h>

#include <memory>
#include <string>
#include <string_view>

namespace vossa {

class NameCollator {
 public:
  explicit NameCollator(const Locale& locale);
  ~NameCollator();
  NameCollator(NameCollator&&) noexcept;
  NameCollator& operator=(NameCollator&&) noexcept;

  // Negative when `a` sorts first, zero when the two sort alike, positive otherwise. Invalid UTF-8
  // sorts as if each bad sequence were U+FFFD.
  int compare(std::string_view a, std::string_view b) const;
  // A byte string whose plain order (std::string's <) is the order of compare(): for sorting many
  // names, each key made once.
  std::string sortKey(std::string_view utf8) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vossa
