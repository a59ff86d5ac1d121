#pragma once
// Unicode text services on UTF-8 strings: canonical equivalence, scalar order, default lower-casing,
// grapheme clusters, the white-space and line-break classes, and the two searches of names that
// people type into a search field.
//
// Every function accepts any bytes. Invalid UTF-8 is read as U+FFFD (one per maximal ill-formed
// subsequence), so a result is always valid UTF-8 and nothing ever fails.

#include <Foundation/Locale.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vossa::text {

// The NFC (canonical composition) form.
std::string nfc(std::string_view utf8);

// True when both texts have the same NFC form ("é" precomposed equals "e" + U+0301).
bool canonicallyEqual(std::string_view a, std::string_view b);

// The order of the Unicode scalar values of the NFC forms: negative, 0 or positive.
int compareScalars(std::string_view a, std::string_view b);

// The Unicode default full lower-case mapping, independent of any locale ("İ" becomes "i" + U+0307;
// a final capital sigma becomes "ς").
std::string lowercased(std::string_view utf8);

// The number of extended grapheme clusters (user-perceived characters).
std::size_t graphemeCount(std::string_view utf8);

// The first `count` extended grapheme clusters; the whole text when it has fewer.
std::string graphemePrefix(std::string_view utf8, std::size_t count);

// The "whitespaces" class: general category Zs plus U+0009 (tab).
bool isWhitespace(char32_t c);

// The "newlines" class: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isNewline(char32_t c);

// Either of the two classes above.
bool isWhitespaceOrNewline(char32_t c);

// The text without white space and line breaks at either end.
std::string trimmingWhitespaceAndNewlines(std::string_view utf8);

// The text without white space (not line breaks) at either end.
std::string trimmingWhitespace(std::string_view utf8);

// The Unicode scalar values of the text; invalid bytes become U+FFFD.
std::u32string scalars(std::string_view utf8);

// UTF-8 of the scalars; a surrogate or a value above U+10FFFF becomes U+FFFD.
std::string utf8(std::u32string_view scalars);

// The two searches match whole characters (the "e" of "e" + U+0301 is no "e"), treat canonical
// equivalents alike, and find an empty part in every text.
//
// Whether `part` occurs in `text` when neither case nor accents count: both are decomposed (NFD),
// stripped of their nonspacing marks and fully case-folded, the same in every locale ("cafe" is in
// "Café Time", "STRASSE" in "Straße", "cafe" is not in "Caffè").
bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view part);

// Whether `part` occurs in `text` when case does not count but accents do, as a filter of names
// typed by a person compares them: full case folding, with the locale's rule for the dotted and
// dotless i in Turkish and Azerbaijani ("STRASSE" is in "Straße", "KIŞ" in "kış" in Turkish only,
// "cafe" is not in "Café").
bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part, const Locale& locale);

// True when the bytes are well-formed UTF-8.
bool isValidUTF8(std::string_view bytes);

}  // namespace vossa::text
