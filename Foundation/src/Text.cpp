#include <Foundation/Text.h>
#include <Foundation/TextSearch.h>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vossa::text {

namespace {
namespace VOSSA_FILE {

bool isASCII(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Decodes one scalar at p (n > 0 bytes left). Ill-formed input gives U+FFFD and consumes the
// maximal ill-formed subsequence (at least one byte), as ICU's converters do.
char32_t decodeOne(const unsigned char* p, std::size_t n, std::size_t& length) {
  unsigned char b0 = p[0];
  if (b0 < 0x80) {
    length = 1;
    return b0;
  }
  int trailing;
  char32_t value;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    trailing = 1;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    trailing = 2;
    value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    trailing = 3;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    length = 1;
    return 0xFFFD;
  }
  std::size_t i = 1;
  for (int k = 0; k < trailing; ++k, ++i) {
    if (i >= n) {
      length = i;
      return 0xFFFD;
    }
    unsigned char b = p[i];
    unsigned char low = k == 0 ? lo : 0x80;
    unsigned char high = k == 0 ? hi : 0xBF;
    if (b < low || b > high) {
      length = i;
      return 0xFFFD;
    }
    value = (value << 6) | (b & 0x3F);
  }
  length = i;
  return value;
}

void appendUTF8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

icu::UnicodeString toICU(std::string_view utf8) {
  // fromUTF8 replaces ill-formed bytes with U+FFFD.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(std::min<std::size_t>(
                                                                        utf8.size(), INT32_MAX))));
}

std::string fromICU(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// One character break iterator per thread: making one costs far more than using it.
icu::BreakIterator* characterBreaks() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it.reset();
    return it;
  }();
  return iterator.get();
}

// The UTF-16 offset just after the first `count` clusters of s (the whole length when it has fewer),
// and the number of clusters seen up to there.
std::pair<int32_t, std::size_t> clusterBoundary(const icu::UnicodeString& s, std::size_t count) {
  icu::BreakIterator* it = characterBreaks();
  if (it == nullptr) {  // no break data: count code points, the nearest safe reading
    int32_t cps = s.countChar32();
    std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(cps));
    return {s.moveIndex32(0, static_cast<int32_t>(n)), n};
  }
  it->setText(s);
  std::size_t seen = 0;
  int32_t at = it->first();
  while (seen < count) {
    int32_t next = it->next();
    if (next == icu::BreakIterator::DONE) break;
    at = next;
    ++seen;
  }
  return {at, seen};
}

}  // namespace VOSSA_FILE
}  // namespace

bool isValidUTF8(std::string_view bytes) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size(), i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    char32_t c = VOSSA_FILE::decodeOne(p + i, n - i, len);
    if (c == 0xFFFD && !(len == 3 && p[i] == 0xEF && p[i + 1] == 0xBF && p[i + 2] == 0xBD)) return false;
    i += len;
  }
  return true;
}

std::string nfc(std::string_view utf8) {
  if (VOSSA_FILE::isASCII(utf8)) return std::string(utf8);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString source = VOSSA_FILE::toICU(utf8);
  if (U_FAILURE(status)) return VOSSA_FILE::fromICU(source);
  icu::UnicodeString result = normalizer->normalize(source, status);
  if (U_FAILURE(status)) return VOSSA_FILE::fromICU(source);
  return VOSSA_FILE::fromICU(result);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (VOSSA_FILE::isASCII(a) && VOSSA_FILE::isASCII(b)) return false;
  return nfc(a) == nfc(b);
}

int compareScalars(std::string_view a, std::string_view b) {
  // Byte order of well-formed UTF-8 is the order of its scalar values.
  int c = (VOSSA_FILE::isASCII(a) && VOSSA_FILE::isASCII(b)) ? a.compare(b) : nfc(a).compare(nfc(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string lowercased(std::string_view utf8) {
  if (VOSSA_FILE::isASCII(utf8)) {
    std::string out(utf8);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  icu::UnicodeString s = VOSSA_FILE::toICU(utf8);
  // The root locale applies no language-specific rule (Turkish dotted i, Lithuanian dots) but keeps
  // the language-independent final-sigma context of the default mapping.
  s.toLower(icu::Locale::getRoot());
  return VOSSA_FILE::fromICU(s);
}

std::size_t graphemeCount(std::string_view utf8) {
  if (VOSSA_FILE::isASCII(utf8)) {
    // In ASCII only CR LF joins into one cluster.
    std::size_t n = utf8.size();
    for (std::size_t i = 0; i + 1 < utf8.size(); ++i)
      if (utf8[i] == '\r' && utf8[i + 1] == '\n') --n;
    return n;
  }
  return VOSSA_FILE::clusterBoundary(VOSSA_FILE::toICU(utf8), SIZE_MAX).second;
}

std::string graphemePrefix(std::string_view utf8, std::size_t count) {
  if (VOSSA_FILE::isASCII(utf8)) {
    std::size_t i = 0, seen = 0;
    while (i < utf8.size() && seen < count) {
      i += (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ? 2 : 1;
      ++seen;
    }
    return std::string(utf8.substr(0, i));
  }
  icu::UnicodeString s = VOSSA_FILE::toICU(utf8);
  int32_t end = VOSSA_FILE::clusterBoundary(s, count).first;
  if (end >= s.length() && isValidUTF8(utf8)) return std::string(utf8);
  return VOSSA_FILE::fromICU(s.tempSubString(0, end));
}

bool isWhitespace(char32_t c) {
  if (c == 0x09) return true;
  if (c > 0x10FFFF) return false;
  return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool isWhitespaceOrNewline(char32_t c) { return isNewline(c) || isWhitespace(c); }

namespace {
namespace VOSSA_FILE {

// The text without the scalars of a class at either end.
std::string trimming(std::string_view utf8, bool (*inClass)(char32_t)) {
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t n = utf8.size();
  // Decode once, noting where each scalar starts.
  std::u32string values;
  std::vector<std::size_t> starts;
  values.reserve(n);
  starts.reserve(n + 1);
  bool valid = true;
  for (std::size_t i = 0; i < n;) {
    std::size_t len = 0;
    char32_t c = decodeOne(p + i, n - i, len);
    if (c == 0xFFFD && !(len == 3 && p[i] == 0xEF)) valid = false;
    values.push_back(c);
    starts.push_back(i);
    i += len;
  }
  starts.push_back(n);
  std::size_t first = 0, last = values.size();
  while (first < last && inClass(values[first])) ++first;
  while (last > first && inClass(values[last - 1])) --last;
  if (valid) return std::string(utf8.substr(starts[first], starts[last] - starts[first]));
  return text::utf8(std::u32string_view(values).substr(first, last - first));
}

}  // namespace VOSSA_FILE
}  // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view utf8) {
  return VOSSA_FILE::trimming(utf8, isWhitespaceOrNewline);
}

std::string trimmingWhitespace(std::string_view utf8) { return VOSSA_FILE::trimming(utf8, isWhitespace); }

std::u32string scalars(std::string_view utf8) {
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t n = utf8.size();
  std::u32string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n;) {
    std::size_t len = 0;
    out.push_back(VOSSA_FILE::decodeOne(p + i, n - i, len));
    i += len;
  }
  return out;
}

std::string utf8(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t c : scalars) VOSSA_FILE::appendUTF8(out, c);
  return out;
}

namespace {
namespace VOSSA_FILE {

// The text as the searches compare it, fully case-folded ("ß" becomes "ss") and decomposed (NFD):
// without accents, the nonspacing marks of its decomposition are dropped before folding; with
// them, it is folded from its composed form (NFC), so that the Turkic rule folds "İ" to "i" and
// "I" to "ı" whichever way the letter was written.
icu::UnicodeString searchForm(std::string_view utf8, bool withoutAccents, bool turkic) {
  icu::UnicodeString s = toICU(utf8);
  auto normalize = [&s](bool composed) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* form =
        composed ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return;
    icu::UnicodeString normalized = form->normalize(s, status);
    if (U_SUCCESS(status)) s = std::move(normalized);
  };
  if (withoutAccents) {
    normalize(false);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < s.length();) {
      const UChar32 c = s.char32At(i);
      if ((U_GET_GC_MASK(c) & U_GC_MN_MASK) == 0) kept.append(c);
      i += U16_LENGTH(c);
    }
    s = std::move(kept);
  } else {
    normalize(true);
  }
  s.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
  normalize(false);
  return s;
}

// Whether `part` occurs in `text` as whole characters: a match that starts or ends inside a
// character (the "e" of "e" + U+0301) does not count. An empty part occurs everywhere.
bool containsWhole(const icu::UnicodeString& text, const icu::UnicodeString& part) {
  if (part.isEmpty()) return true;
  int32_t at = text.indexOf(part);
  if (at < 0) return false;
  // Most texts searched hold no match at all: the boundaries are looked up only for a match.
  icu::BreakIterator* breaks = characterBreaks();
  if (breaks == nullptr) return true;
  breaks->setText(text);
  for (; at >= 0; at = text.indexOf(part, at + 1)) {
    if (breaks->isBoundary(at) && breaks->isBoundary(at + part.length())) return true;
  }
  return false;
}

}  // namespace VOSSA_FILE
}  // namespace

struct DiacriticInsensitiveSearch::Form {
  icu::UnicodeString value;
};

DiacriticInsensitiveSearch::DiacriticInsensitiveSearch(std::string_view part)
    : part_(std::make_unique<Form>(Form{VOSSA_FILE::searchForm(part, true, false)})) {}

DiacriticInsensitiveSearch::~DiacriticInsensitiveSearch() = default;

bool DiacriticInsensitiveSearch::foundIn(std::string_view text) const {
  return VOSSA_FILE::containsWhole(VOSSA_FILE::searchForm(text, true, false), part_->value);
}

struct SearchableText::Form {
  icu::UnicodeString value;
};

SearchableText::SearchableText(std::string_view text)
    : form_(std::make_unique<Form>(Form{VOSSA_FILE::searchForm(text, true, false)})) {}
SearchableText::~SearchableText() = default;
SearchableText::SearchableText(SearchableText&&) noexcept = default;
SearchableText& SearchableText::operator=(SearchableText&&) noexcept = default;

bool DiacriticInsensitiveSearch::foundIn(const SearchableText& text) const {
  return VOSSA_FILE::containsWhole(text.form_->value, part_->value);
}

bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view part) {
  return DiacriticInsensitiveSearch(part).foundIn(text);
}

bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part, const Locale& locale) {
  const std::string language = icu::Locale::createCanonical(locale.identifier().c_str()).getLanguage();
  const bool turkic = language == "tr" || language == "az";
  return VOSSA_FILE::containsWhole(VOSSA_FILE::searchForm(text, false, turkic),
                                   VOSSA_FILE::searchForm(part, false, turkic));
}

}  // namespace vossa::text
