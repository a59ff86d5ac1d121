/*
 * Checks the text functions on literal inputs: normal form and ordering, lowercasing, grapheme
 * clusters, character classes and trimming, UTF-8 decoding, and searching. Expected results are
 * written as escapes where the exact scalars matter, since two strings can look alike and differ
 * in bytes. Malformed UTF-8 runs through many of the cases, because these functions answer it with
 * U+FFFD in place of the bad bytes instead of failing; only isValidUTF8 reports it.
 */
#include <Foundation/Text.h>

#include <support/Scoped.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vossa;

namespace {
namespace VOSSA_FILE {

// Cycles through six flags, so each occurs five times. A flag is two scalars of four UTF-8 bytes
// each, which makes 30 * 8 = 240 bytes in all, and a prefix of n flags ends at byte n * 8.
std::string thirtyFlags() {
  // Thirty regional-indicator pairs, several different countries.
  const char* flags[] = {"🇩🇪", "🇫🇷", "🇬🇧", "🇺🇸", "🇯🇵", "🇮🇹"};
  std::string s;
  for (int i = 0; i < 30; ++i) s += flags[i % 6];
  return s;
}


TEST(Text, CanonicalEquivalenceUsesTheNFCForm) {
  EXPECT_TRUE(text::canonicallyEqual("\u00E9", "e\u0301"));
  EXPECT_TRUE(text::canonicallyEqual("Caf\u00E9 \u212B", "Cafe\u0301 \u00C5"));  // Angstrom sign is A-ring
  EXPECT_FALSE(text::canonicallyEqual("\u00E9", "e"));
  EXPECT_FALSE(text::canonicallyEqual("Name", "name"));
  EXPECT_EQ(text::nfc("e\u0301"), "\u00E9");
  EXPECT_EQ(text::nfc("plain"), "plain");
}

TEST(Text, CompareScalarsOrdersByScalarValuesOfTheNFCForms) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // The U+FF21 row tells the two orders apart: in UTF-16, U+1F600 starts with the unit 0xD83D,
  // which is below 0xFF21, so comparing code units would give 1 where comparing scalars gives -1.
  const Case cases[] = {
      {"a", "b", -1},
      {"b", "a", 1},
      {"\u00E9", "e\u0301", 0},          // canonically equal
      {"Z", "a", -1},                    // no case folding
      {"\u00E9", "f", 1},                // U+00E9 sorts after U+0066
      {"e\u0301", "f", 1},               // compared as its NFC form, not as "e" first
      {"\uFF21", "\U0001F600", -1},      // scalar order, not UTF-16 code-unit order
      {"ab", "abc", -1},
      {"", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(text::compareScalars(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Text, LowercasingIsTheDefaultMappingWhateverTheLocale) {
  const testsupport::ScopedDefaultLocale turkish("tr_TR");  // a Turkish rule here would turn "I" into dotless "ı"
  // One scalar becomes two, i and a combining dot, so the result can be longer than the input:
  // here two bytes turn into three.
  EXPECT_EQ(text::lowercased("\u0130STANBUL"), "i\u0307stanbul");
  EXPECT_EQ(text::lowercased("ISTANBUL"), "istanbul");
  EXPECT_EQ(text::lowercased("\u03A3\u039F\u03A6\u039F\u03A3"), "\u03C3\u03BF\u03C6\u03BF\u03C2");  // final sigma
  EXPECT_EQ(text::lowercased("com.apple.MobileSMS"), "com.apple.mobilesms");
  EXPECT_EQ(text::lowercased("\u1E9E"), "\u00DF");
}

TEST(Text, GraphemeClusters) {
  const std::string flags = thirtyFlags();
  EXPECT_EQ(text::graphemeCount(flags), 30u);
  EXPECT_EQ(text::graphemePrefix(flags, 2), "🇩🇪🇫🇷");
  EXPECT_EQ(text::graphemePrefix(flags, 24), flags.substr(0, 24 * 8));

  EXPECT_EQ(text::graphemeCount("e\u0301"), 1u);
  EXPECT_EQ(text::graphemeCount("👩‍👩‍👧‍👦"), 1u);  // one family sequence
  // CR and LF together form one cluster, so the three are a, CR LF and b. A prefix never cuts
  // between them.
  EXPECT_EQ(text::graphemeCount("a\r\nb"), 3u);
  EXPECT_EQ(text::graphemeCount(""), 0u);
  EXPECT_EQ(text::graphemePrefix("he\u0301llo", 2), "he\u0301");
  EXPECT_EQ(text::graphemePrefix("a\r\nb", 2), "a\r\n");
  EXPECT_EQ(text::graphemePrefix("short", 24), "short");
  EXPECT_EQ(text::graphemePrefix("👍🏽👍", 1), "👍🏽");
  EXPECT_EQ(text::graphemePrefix("anything", 0), "");
}

TEST(Text, WhitespaceAndNewlineClasses) {
  struct Case {
    char32_t c;
    bool whitespace;
    bool newline;
  };
  // No character is in both classes: tab counts as white space, while vertical tab and form feed
  // count as newlines. The last two values lie above U+10FFFF and must be answered with false like
  // any other non-member.
  const Case cases[] = {
      {U' ', true, false},      {U'\t', true, false},     {0x00A0, true, false},  // no-break space is Zs
      {0x3000, true, false},    {0x2009, true, false},    {U'\n', false, true},
      {U'\r', false, true},     {0x0B, false, true},      {0x0C, false, true},
      {0x0085, false, true},    {0x2028, false, true},    {0x2029, false, true},
      {0x200B, false, false},   {0xFEFF, false, false},   {U'a', false, false},
      {0x110000, false, false}, {0xFFFFFFFF, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::isWhitespace(c.c), c.whitespace) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(text::isNewline(c.c), c.newline) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(text::isWhitespaceOrNewline(c.c), c.whitespace || c.newline) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(Text, TrimmingRemovesBothClassesAtTheEndsOnly) {
  EXPECT_EQ(text::trimmingWhitespaceAndNewlines("\u00A0 Deep  work\u2028\n\t"), "Deep  work");
  EXPECT_EQ(text::trimmingWhitespaceAndNewlines(" \u3000\r\n\u2029"), "");
  EXPECT_EQ(text::trimmingWhitespaceAndNewlines("\u200BName"), "\u200BName");  // zero-width space stays
  EXPECT_EQ(text::trimmingWhitespaceAndNewlines(""), "");
  // White space alone leaves line breaks where they are.
  EXPECT_EQ(text::trimmingWhitespace("\t\u00A0 a b\u3000 "), "a b");
  // The outermost characters are line breaks, which this function does not remove, so the spaces
  // behind them are never reached.
  EXPECT_EQ(text::trimmingWhitespace("\n a \r"), "\n a \r");
}

TEST(Text, ScalarsRoundTripAndReplaceInvalidInput) {
  EXPECT_EQ(text::scalars("a\u00E9\U0001F600"), (std::u32string{U'a', 0xE9, 0x1F600}));
  EXPECT_EQ(text::utf8(U"a\u00E9\U0001F600"), "a\u00E9\U0001F600");
  // A surrogate and a value above U+10FFFF cannot be encoded, so each becomes one U+FFFD and the x
  // after them survives.
  EXPECT_EQ(text::utf8(std::u32string{0xD800, 0x110000, U'x'}), "\uFFFD\uFFFDx");

  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  // The number of replacements follows how far a sequence was valid. F0 9F 98 is a correct start
  // that was cut short and gives one; in E0 80 80 the second byte is not allowed after E0, so the
  // three bytes are replaced one by one.
  const Case cases[] = {
      {"\xFF", U"\uFFFD"},
      {"a\xC3", U"a\uFFFD"},                        // truncated two-byte sequence
      {"\xF0\x9F\x98", U"\uFFFD"},                  // truncated four-byte sequence: one replacement
      {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},      // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},      // encoded surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xC0\xAF", U"\uFFFD\uFFFD"},
      {"\xEF\xBF\xBD", U"\uFFFD"},                  // a real U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(text::scalars(c.bytes), c.expected);
  EXPECT_TRUE(text::isValidUTF8("\xEF\xBF\xBD caf\u00E9"));
  EXPECT_FALSE(text::isValidUTF8("caf\xC3"));
}

TEST(Text, InvalidUTF8NeverBreaksAnyService) {
  // The explicit length keeps the NUL and the b after it; without it the string would end at the
  // a.
  const std::vector<std::string> inputs = {"\xFF\xFE", "Name\xC3", "\xE0\x80\x80 x", "\xED\xA0\x80",
                                           std::string("a\0b", 3), " \xF0\x9F\x98 ", "\xC3\xA9\xCC"};
  for (const auto& s : inputs) {
    EXPECT_TRUE(text::isValidUTF8(text::nfc(s)));
    EXPECT_TRUE(text::isValidUTF8(text::lowercased(s)));
    EXPECT_TRUE(text::isValidUTF8(text::graphemePrefix(s, 2)));
    EXPECT_TRUE(text::isValidUTF8(text::trimmingWhitespaceAndNewlines(s)));
    EXPECT_GT(text::graphemeCount(s), 0u);
    EXPECT_TRUE(text::canonicallyEqual(s, s));
    EXPECT_EQ(text::compareScalars(s, s), 0);
  }
  // The spaces are trimmed and the bad byte is replaced as well, so trimming can change what lies
  // between the ends.
  EXPECT_EQ(text::trimmingWhitespaceAndNewlines(" \xFF "), "\uFFFD");
  EXPECT_EQ(text::graphemePrefix("\xFF\xFFrest", 2), "\uFFFD\uFFFD");
}

TEST(TextSearch, FindsNamesWhateverTheirCaseAndTheirAccentsWhereAsked) {
  // The two searches differ on accents: a part that is only an accent folds to nothing and matches
  // like the empty part, but the localized search still looks for it. Sharp s folds to ss in both,
  // so the match can differ in length from the part. Spaces are matched literally: two in the part
  // need two in the text.
  const struct {
    const char* text;
    const char* part;
    bool ignoringAccents;  // containsIgnoringCaseAndDiacritics
    bool localized;        // localizedCaseInsensitiveContains in en_GB
  } cases[] = {
      {"Café Time", "cafe", true, false},
      {"Straße", "STRASSE", true, true},
      {"Caffè", "cafe", false, false},
      {"Slack", "sLACK", true, true},
      {"cafe\u0301 crème", "CAFÉ CR", true, true},  // decomposed and precomposed alike
      {"İstanbul", "istanbul", true, false},
      {"Notes", "Notes app", false, false},
      {"Mail", "", true, true},
      {"Mail", "\u0301", true, false},  // nothing but an accent
      {"cafe\u0301", "cafe", true, false},    // the accent belongs to the last letter
      {"Caf\xFF time", "caf", true, true},
      {"\xFF\xFE", "\xC3", true, true},  // both read as U+FFFD
      {"Google Chrome", "  ", false, false},
      {"Google  Chrome", "  ", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::containsIgnoringCaseAndDiacritics(c.text, c.part), c.ignoringAccents) << c.text << " / " << c.part;
    EXPECT_EQ(text::localizedCaseInsensitiveContains(c.text, c.part, Locale("en_GB")), c.localized)
        << c.text << " / " << c.part;
  }
  // The locale's own letters: a capital I is the dotless ı's in Turkish, not in English.
  EXPECT_TRUE(text::localizedCaseInsensitiveContains("kış", "KIŞ", Locale("tr_TR")));
  EXPECT_FALSE(text::localizedCaseInsensitiveContains("kış", "KIŞ", Locale("en_GB")));
  EXPECT_TRUE(text::localizedCaseInsensitiveContains("Straßenbahn", "STRASSE", Locale("de_DE")));
  EXPECT_TRUE(text::localizedCaseInsensitiveContains("İzmir", "izmir", Locale("tr")));
}

TEST(TextValidity, RefusesMalformedUTF8) {
  using vossa::text::isValidUTF8;
  EXPECT_TRUE(isValidUTF8("plain é ✓ 😀"));
  EXPECT_TRUE(isValidUTF8("\xEF\xBF\xBD"));  // U+FFFD itself
  // In order: a lead byte without its continuation, two overlong forms, a surrogate, a value above
  // U+10FFFF, a byte that UTF-8 does not use, and a truncated sequence.
  for (const char* bad : {"\xC3\x28", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\xE2\x82"})
    EXPECT_FALSE(isValidUTF8(bad)) << bad;
}

}  // namespace VOSSA_FILE
}  // namespace
