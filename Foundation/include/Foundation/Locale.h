#pragma once
// Locales by identifier ("en_GB"), as ICU reads them.
//
// Names: `Locale(identifier:)` is the constructor; `Locale.current` is `Locale::current()`.

#include <string>
#include <string_view>

namespace vossa {

class Locale {
 public:
  // Any identifier makes a locale; one ICU does not know behaves as the root locale.
  explicit Locale(std::string_view identifier);
  // The user's locale as the environment sets it (LC_ALL, LC_MESSAGES, LANG).
  static Locale current();

  // The identifier in ICU's canonical form ("en-GB" reads as "en_GB").
  const std::string& identifier() const { return identifier_; }
  // The first day of the week in this locale: 1 = Sunday ... 7 = Saturday (en_US 1, en_GB 2).
  int firstWeekday() const;

  bool operator==(const Locale&) const = default;

 private:
  std::string identifier_;
};

}  // namespace vossa
