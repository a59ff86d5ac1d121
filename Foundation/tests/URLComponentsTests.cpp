/*
 * Checks the strict number readers and the splitting of URLs into parts. Both readers take the
 * whole string or return nullopt, so a stray space or trailing character is a refusal.
 * URLComponents::parse only splits and keeps the text percent-encoded; path() and queryItems()
 * decode later and can fail on a URL that parsed.
 */
#include <Foundation/Numbers.h>
#include <Foundation/URLComponents.h>

#include <gtest/gtest.h>

#include <limits>

using namespace vossa;

TEST(NumbersTests, ReadIntegerTakesASignAndDigitsWithin64BitsAndNothingElse) {
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto highest = std::numeric_limits<std::int64_t>::max();
  // The negative range reaches one further than the positive: 9223372036854775808 is accepted only
  // with a minus sign, so the sign has to be considered before the range is judged.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+42", 42},
      {"-42", -42},
      {"007", 7},
      {"9223372036854775807", highest},
      {"-9223372036854775808", lowest},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"١", std::nullopt},  // an Arabic-Indic digit is not a decimal digit here
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(readInteger(text), expected) << text;
}

TEST(NumbersTests, ReadDecimalTakesDigitsPointFractionAndExponentAndNothingElse) {
  // A point needs a digit before it but not after it: "5." reads as 5 and ".5" is refused. A value
  // too small for a double, 1e-999, is refused like one too large, not rounded to 0.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"0", 0.0},
      {"12.5", 12.5},
      {"-3.25", -3.25},
      {"+7", 7.0},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"2.5E-1", 0.25},
      {"1e+2", 100.0},
      {"0.1", 0.1},
      {"1e308", 1e308},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1.2.3", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1e999", std::nullopt},
      {"-1e999", std::nullopt},
      {"1e-999", std::nullopt},
      {"1,5", std::nullopt},
      {"١", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(readDecimal(text), expected) << text;
}

TEST(URLComponentsTests, SplitsEveryPartAsWritten) {
  auto url = URLComponents::parse("http://user:pw@127.0.0.1:8080/a%20b/c?x=1&y#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "http");
  EXPECT_EQ(url->host, "127.0.0.1");
  EXPECT_EQ(url->port, 8080);
  EXPECT_EQ(url->percentEncodedPath, "/a%20b/c");
  EXPECT_EQ(url->path(), "/a b/c");
  EXPECT_EQ(url->percentEncodedQuery, "x=1&y");
  EXPECT_EQ(url->fragment, "frag");

  auto v6 = URLComponents::parse("http://[::1]:80");
  ASSERT_TRUE(v6);
  // The brackets stay part of the host, and the colons inside them do not start a port.
  EXPECT_EQ(v6->host, "[::1]");
  EXPECT_EQ(v6->port, 80);
  EXPECT_EQ(v6->percentEncodedPath, "");

  // Without "//" there is no authority, so the host is nullopt and the rest after the colon is the
  // path.
  auto bare = URLComponents::parse("vossa:today");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->scheme, "vossa");
  EXPECT_EQ(bare->host, std::nullopt);
  EXPECT_EQ(bare->percentEncodedPath, "today");

  // The slash comes before the colon, so the colon belongs to the path and ends no scheme.
  auto relative = URLComponents::parse("/p:q?r");
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->scheme, std::nullopt);
  EXPECT_EQ(relative->percentEncodedPath, "/p:q");
  EXPECT_EQ(relative->percentEncodedQuery, "r");

  auto emptyPort = URLComponents::parse("http://h:/x");
  ASSERT_TRUE(emptyPort);
  EXPECT_EQ(emptyPort->host, "h");
  EXPECT_EQ(emptyPort->port, std::nullopt);
}

TEST(URLComponentsTests, AMalformedAuthorityDoesNotSplit) {
  // A signed port is refused here, although readInteger accepts "+1" and "-1". The bracket cases
  // fail on a missing close or on text after it that is not a port.
  for (const char* bad : {"http://h:x/", "http://h:+1/", "http://h:-1/", "http://h:99999999999999999999/",
                          "http://[::1/", "http://[::1]x/", "http://[::1]:a/"})
    EXPECT_FALSE(URLComponents::parse(bad)) << bad;
}

TEST(URLComponentsTests, QueryItemsDecodeInOrderAndKeepPlus) {
  // The query is split at & and = before decoding, so a%3Db=c%26d yields the name a=b and the
  // value c&d. "flag" and "e=" both give an empty value and cannot be told apart afterwards.
  auto url = URLComponents::parse("x://h?r=1&flag&r=2&a%3Db=c%26d&p=a+b&e=&=v");
  ASSERT_TRUE(url);
  std::vector<URLQueryItem> expected = {{"r", "1"}, {"flag", ""}, {"r", "2"}, {"a=b", "c&d"},
                                        {"p", "a+b"}, {"e", ""},  {"", "v"}};
  EXPECT_EQ(url->queryItems(), expected);

  auto none = URLComponents::parse("x://h/p");
  ASSERT_TRUE(none);
  // A URL without a query gives an empty list; nullopt is kept for a query that does not decode.
  EXPECT_EQ(none->queryItems(), std::vector<URLQueryItem>{});
}

TEST(URLComponentsTests, BrokenEscapesAndBytesThatAreNotUTF8DoNotDecode) {
  // The first four are broken escapes; the others are well-formed escapes whose bytes are not
  // UTF-8.
  const char* badTexts[] = {"%", "%4", "%zz", "a%g1", "%FF", "%C3", "%C3%28", "%ED%A0%80"};
  for (const char* bad : badTexts) {
    EXPECT_EQ(percentDecoded(bad), std::nullopt) << bad;
    auto inPath = URLComponents::parse(std::string("x://h/") + bad);
    ASSERT_TRUE(inPath) << bad;  // the split itself does not decode
    EXPECT_EQ(inPath->path(), std::nullopt) << bad;
    // One bad item, as a value, as a name or after a good item, makes the whole list nullopt.
    for (std::string query : {std::string("a=") + bad, std::string(bad) + "=1", std::string("ok=1&") + bad}) {
      auto inQuery = URLComponents::parse("x://h/?" + query);
      ASSERT_TRUE(inQuery) << query;
      EXPECT_EQ(inQuery->queryItems(), std::nullopt) << query;
    }
  }
  EXPECT_EQ(percentDecoded("%C3%A9t%c3%a9%2B+"), "été++");
}
