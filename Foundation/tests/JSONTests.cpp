/*
 * Exercises the JSON coder in both directions: values are encoded, decoded and compared, and
 * refusals are checked by whether they occur and often by the path and message they carry. The
 * small types defined here supply the fromJSON, toJSON and fromPlainJSON hooks that the coder's
 * templates call. Two comparisons build on each other: the strict decoder must agree with
 * nlohmann::json on a table of edge texts, and the plain reader must agree with the strict decoder
 * on the same table and more. A text added to that table is therefore tried against both readers.
 */
#include <Foundation/JSON.h>
#include <Foundation/PlainJSON.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <limits>
#include <span>

using namespace vossa;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

// One member for each way of coding the tests need: a required integer, an optional, a date that
// depends on the strategy, and an array. It stays an aggregate because the tests fill it by
// position, as in Sample{1, std::nullopt, jan5, {}}, so reordering the members changes what those
// tests build.
struct Sample {
  std::int64_t count = 0;
  std::optional<std::string> note;
  Date when;
  std::vector<double> values;

  // No result is checked between the calls; a member that fails to decode surfaces in the result
  // of json::decode, with its key as the path.
  static Sample fromJSON(const json::Decoder& d) {
    Sample s;
    s.count = d.decode<std::int64_t>("count");
    s.note = d.decodeIfPresent<std::string>("note");
    s.when = d.decode<Date>("when");
    s.values = d.decode<std::vector<double>>("values");
    return s;
  }
  // The order of these calls is not the order of the output: keys come out sorted, so "values" is
  // written before "when".
  void toJSON(json::Encoder& e) const {
    e.encode("count", count);
    e.encodeIfPresent("note", note);
    e.encode("when", when);
    e.encode("values", values);
  }
  bool operator==(const Sample&) const = default;
};

// An enumeration with payloads, in the one-key form.
struct Shape {
  // This member has no default, so whoever builds a Shape must set it; both factories and toJSON
  // depend on it to tell which payload is in use.
  enum class Kind { circle, label } kind;
  double radius = 0;
  std::string text;

  static Shape fromJSON(const json::Decoder& d) {
    // Only the listed names count as cases. Other keys are passed over, and finding none or both
    // of the two is refused before a payload is read.
    auto found = d.oneCase({"circle", "label"});
    if (found.name == "circle") return {Kind::circle, found.payload.decode<double>("radius"), ""};
    // Reached for whatever is not "circle", which can only be "label" because oneCase was given
    // just these two names. A third name in that list would need its own branch here.
    return {Kind::label, 0, found.payload.decode<std::string>(json::payloadKey)};
  }
  void toJSON(json::Encoder& e) const {
    // The two cases use the two payload forms: named members, as in {"circle":{"radius":2}}, and a
    // single unnamed value, as in {"label":{"_0":"hi"}}.
    if (kind == Kind::circle)
      e.encodeWith("circle", [&](json::Encoder& p) { p.encode("radius", radius); });
    else
      e.encodeCase("label", text);
  }
};

// A member whose identity is a lower-cased key, so sets can hold two spellings of one key.
struct Tag {
  std::string raw;
  std::string key() const {
    std::string k = raw;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, and a plain char holding a byte from 0x80 up may be negative.
    for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
  }
  // Compares keys and ignores the spelling, so "Mail" and "mail" are equivalent to a std::set
  // although their raw texts differ.
  bool operator<(const Tag& o) const { return key() < o.key(); }
  static Tag fromJSON(const json::Decoder& d) { return {d.string()}; }
  void toJSON(json::Encoder& e) const { e.string(raw); }
};

// Lets texts be compared by structure, apart from spacing and key order. It throws on malformed
// text, so it is for output already known to be JSON.
nlohmann::json parsed(const std::string& s) { return nlohmann::json::parse(s); }

// Dereferenced without a check while the program's globals are set up, so the text has to stay a
// valid date. It is 789264000 seconds after the start of 2001.
const Date jan5 = *json::parseISO8601("2026-01-05T00:00:00Z");


TEST(JSONDates, StrategiesWriteTheExpectedForms) {
  // The same instant in two epochs: 1767571200 - 789264000 = 978307200, the seconds from the start
  // of 1970 to the start of 2001. Whole seconds are written without a fraction.
  EXPECT_EQ(*json::encode(jan5, DateStrategy::secondsSince2001), "789264000");
  EXPECT_EQ(*json::encode(jan5, DateStrategy::iso8601), "\"2026-01-05T00:00:00Z\"");
  EXPECT_EQ(*json::encode(jan5, DateStrategy::secondsSince1970), "1767571200");
  EXPECT_EQ(*json::encode(Date(0.5), DateStrategy::secondsSince2001), "0.5");
}

TEST(JSONDates, FractionsRoundTripUnderTheStoreStrategyAndAreDroppedInSharedFiles) {
  // Doubles of this size lie 2^-23 apart, about 0.00000012, so the last digits of the literal are
  // already rounded away in d. The exact comparison below is with that rounded value, and holds
  // only if the text carries enough digits to restore it.
  Date d(789264000.123456789);
  auto text = json::encode(d, DateStrategy::secondsSince2001);
  ASSERT_TRUE(text);
  auto back = json::decode<Date>(*text, DateStrategy::secondsSince2001);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->timeIntervalSinceReferenceDate(), d.timeIntervalSinceReferenceDate());

  auto iso = json::encode(d, DateStrategy::iso8601);
  EXPECT_EQ(*iso, "\"2026-01-05T00:00:00Z\"");
  // A date with a fraction of a second does not decode in the shared-file form.
  EXPECT_FALSE(json::decode<Date>("\"2026-01-05T00:00:00.5Z\"", DateStrategy::iso8601));
  // An offset is subtracted to reach UTC: 01:00 at +01:00 is 00:00Z, which is jan5.
  EXPECT_EQ(*json::decode<Date>("\"2026-01-05T01:00:00+01:00\"", DateStrategy::iso8601), jan5);
  // Dates before 1970 round down, not toward zero.
  EXPECT_EQ(*json::iso8601String(Date::fromTimeIntervalSince1970(-0.5)), "1969-12-31T23:59:59Z");
  EXPECT_EQ(*json::iso8601String(Date::distantFuture()), "4001-01-01T00:00:00Z");
}

TEST(JSONDates, InvalidISOTextIsRefused) {
  // The first text names a day February lacks, and the others break the separator, the hour range,
  // the zone, the digit counts or the kind. The last two are well formed, but taking off the
  // offset gives 23:00 in year 0 and 00:00:59 in year 10000.
  for (const char* bad : {"\"2026-02-30T00:00:00Z\"", "\"2026-01-05 00:00:00Z\"", "\"2026-01-05T24:00:00Z\"",
                          "\"2026-01-05T00:00:00\"", "\"2026-1-5T00:00:00Z\"", "789264000",
                          // Offsets that carry the instant out of the years the form can write.
                          "\"0001-01-01T00:00:00+01:00\"", "\"9999-12-31T23:59:59-00:01\""}) {
    EXPECT_FALSE(json::decode<Date>(bad, DateStrategy::iso8601)) << bad;
  }
  // The first and last writable seconds read and write back unchanged.
  for (const char* edge : {"\"0001-01-01T00:00:00Z\"", "\"9999-12-31T23:59:59Z\"", "\"0001-01-01T00:59:00+00:59\""}) {
    // The third text lands exactly on the lower limit: 00:59 less 59 minutes is
    // 0001-01-01T00:00:00Z. With one more minute of offset it would fall into year 0.
    auto d = json::decode<Date>(edge, DateStrategy::iso8601);
    ASSERT_TRUE(d) << edge;
    EXPECT_TRUE(json::encode(*d, DateStrategy::iso8601)) << edge;
  }
}

TEST(JSONEncoder, RefusesNonFiniteNumbersAndInvalidUTF8) {
  // Such a number has no form in JSON. A Date holding one is refused under both strategies, even
  // though the ISO form would be a string.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    auto r = json::encode(bad, DateStrategy::secondsSince2001);
    EXPECT_FALSE(r);
    EXPECT_FALSE(json::encode(Date(bad), DateStrategy::secondsSince2001));
    EXPECT_FALSE(json::encode(Date(bad), DateStrategy::iso8601));
  }
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is "(" and no continuation byte, so the string
  // is not valid UTF-8.
  Sample s{1, std::string("bad \xC3\x28 text"), jan5, {}};
  auto r = json::encode(s, DateStrategy::secondsSince2001);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().path, "note");
  Sample n{1, std::nullopt, jan5, {1.0, std::nan("")}};
  auto r2 = json::encode(n, DateStrategy::secondsSince2001);
  ASSERT_FALSE(r2);
  // Indexes in a path count from zero: 1.0 at values[0] is accepted and the NaN after it is the
  // one named.
  EXPECT_EQ(r2.error().path, "values[1]");
}

TEST(JSONEncoder, WritesSortedKeysIntegralDoublesAndOmitsAbsentOptionals) {
  Sample s{3, std::nullopt, Date(12.0), {2.0, 2.5, 9007199254740992.0, 1e300}};
  auto text = json::encode(s, DateStrategy::secondsSince2001);
  ASSERT_TRUE(text);
  // "note" is left out entirely rather than written as null. Doubles with a whole value lose their
  // fraction, 2.0 becoming 2 and 2^53 keeping all its digits, while 1e300 is written with an
  // exponent.
  EXPECT_EQ(*text, R"({"count":3,"values":[2,2.5,9007199254740992,1e+300],"when":12})");
  auto pretty = json::encode(s, DateStrategy::secondsSince2001, json::Formatting::pretty);
  EXPECT_NE(pretty->find("\n  \"count\": 3"), std::string::npos);
}

TEST(JSONDecoder, RoundTripsAValue) {
  // The values are picked to show losses: text beyond ASCII, 0.1, which has no exact binary form,
  // and -3, which is written without a fraction and must still read back as a double.
  Sample s{-42, std::string("é ✓"), Date(789264000.25), {0.1, -3}};
  auto text = json::encode(s, DateStrategy::secondsSince2001);
  auto back = json::decode<Sample>(*text, DateStrategy::secondsSince2001);
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(*back, s);
  EXPECT_EQ(parsed(*json::encode(*back, DateStrategy::secondsSince2001)), parsed(*text));
}

TEST(JSONDecoder, RefusesWrongKindsAndNamesThePath) {
  struct Case {
    const char* text;
    const char* path;
  };
  // The integer rows refuse a fraction, a boolean, 2^64 - 1, which is past the signed range, and
  // digits in quotes. A missing key and a null are both reported at the key itself, and a bad
  // element at its index.
  const Case cases[] = {
      {R"({"count":2.5,"when":0,"values":[]})", "count"},
      {R"({"count":true,"when":0,"values":[]})", "count"},
      {R"({"count":18446744073709551615,"when":0,"values":[]})", "count"},
      {R"({"count":"1","when":0,"values":[]})", "count"},
      {R"({"when":0,"values":[]})", "count"},
      {R"({"count":null,"when":0,"values":[]})", "count"},
      {R"({"count":1,"when":0,"values":[1,true]})", "values[1]"},
      {R"({"count":1,"when":"0","values":[]})", "when"},
      {R"({"count":1,"when":0,"values":[],"note":7})", "note"},
  };
  for (const auto& c : cases) {
    auto r = json::decode<Sample>(c.text, DateStrategy::secondsSince2001);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().path, c.path) << c.text;
    EXPECT_NE(r.error().description().find(c.path), std::string::npos);
  }
  // Unknown keys are ignored; a null optional reads as absent.
  auto ok = json::decode<Sample>(R"({"count":1,"when":0,"values":[],"note":null,"extra":[1]})",
                                 DateStrategy::secondsSince2001);
  ASSERT_TRUE(ok);
  // "note" is null in the text and reads as empty, whereas the null "count" in the table above is
  // an error: only members read with decodeIfPresent allow it.
  EXPECT_FALSE(ok->note);
}

TEST(JSONDecoder, ChecksIntegerRanges) {
  EXPECT_EQ(*json::decode<std::int64_t>("-9223372036854775808", DateStrategy::secondsSince2001),
            std::numeric_limits<std::int64_t>::min());
  // One past the largest signed value, 2^63 - 1. The same digits would fit in an unsigned integer,
  // so the limit follows the requested type.
  EXPECT_FALSE(json::decode<std::int64_t>("9223372036854775808", DateStrategy::secondsSince2001));
  EXPECT_EQ(*json::decode<std::uint64_t>("18446744073709551615", DateStrategy::secondsSince2001),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(json::decode<std::uint64_t>("-1", DateStrategy::secondsSince2001));
  EXPECT_FALSE(json::decode<std::int32_t>("2147483648", DateStrategy::secondsSince2001));
  EXPECT_FALSE(json::decode<std::uint8_t>("256", DateStrategy::secondsSince2001));
  // An integer has to be written as one: 2.0 is refused although its value is whole. The reverse
  // is allowed, as the last check reads 7 as the double 7.0.
  EXPECT_FALSE(json::decode<std::int64_t>("2.0", DateStrategy::secondsSince2001));
  EXPECT_FALSE(json::decode<bool>("1", DateStrategy::secondsSince2001));
  EXPECT_EQ(*json::decode<double>("7", DateStrategy::secondsSince2001), 7.0);
}

TEST(JSONDecoder, MalformedTextAndInvalidUTF8FailWithoutThrowing) {
  // Each text fails for its own reason: an unclosed object, a byte that is not UTF-8, no text, a
  // trailing comma, a number past the range of a double, and nesting far beyond the limit.
  for (std::string bad : {std::string("{"), std::string("\"\xff\""), std::string(""), std::string("[1,]"), std::string("[1e400]"),
                          std::string(100000, '[')}) {
    auto r = json::decode<std::vector<int>>(bad, DateStrategy::secondsSince2001);
    EXPECT_FALSE(r);
  }
}

// Wraps inner in depth arrays: nested(2, "7") is [[7]]. Without inner the innermost array is
// empty, so nested(3) is [[[]]] and still counts as three levels.
std::string nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(JSONDecoder, NestingIsBoundedAndAMessageNeverHoldsTheValueWhole) {
  // Where a number is expected, any depth fails at that key, naming the kind found.
  for (std::size_t depth : {10u, 1000u, 100000u}) {
    // The surrounding object adds one level, so a depth of 10 makes a text 11 levels deep. The
    // depths chosen stay well away from the limit, where that extra level would decide the
    // outcome.
    auto r = json::decode<Sample>(R"({"count":)" + nested(depth) + R"(,"when":0,"values":[]})",
                                  DateStrategy::secondsSince2001);
    ASSERT_FALSE(r) << depth;
    EXPECT_LT(r.error().description().size(), 200u) << depth;
    // Within the limit the text is accepted and the error arises at the member. Beyond it the text
    // is refused as a whole, before a key is involved, so the path is empty.
    if (depth <= json::maxNestingDepth) {
      EXPECT_EQ(r.error().path, "count");
      EXPECT_EQ(r.error().message, "Expected to decode an integer but found an array");
    } else {
      EXPECT_EQ(r.error().path, "");
      EXPECT_NE(r.error().message.find("nested more than 512 levels"), std::string::npos) << r.error().message;
    }
  }
  // A 64 KiB run of "[" and the deepest accepted value; brackets inside strings do not count.
  EXPECT_FALSE(json::decodeWith(std::string(65536, '['), DateStrategy::iso8601, [](const json::Decoder&) {}));
  // This line and the next pin the limit from both sides: exactly maxNestingDepth levels pass and
  // one more fails.
  EXPECT_TRUE(json::decodeWith(nested(json::maxNestingDepth), DateStrategy::iso8601, [](const json::Decoder&) {}));
  EXPECT_FALSE(json::decodeWith(nested(json::maxNestingDepth + 1), DateStrategy::iso8601, [](const json::Decoder&) {}));
  // The arrays already use up the whole limit, so counting even one bracket of the string would
  // refuse the text. The escaped quote inside catches a scan that takes it for the end of the
  // string and counts the two brackets after it.
  EXPECT_TRUE(json::decodeWith(nested(json::maxNestingDepth, R"("[[[{{\"[[")"), DateStrategy::iso8601,
                               [](const json::Decoder&) {}));
  // The encoder's raw insertion keeps the same bound.
  EXPECT_FALSE(json::encodeWith(DateStrategy::iso8601, json::Formatting::compact,
                                [](json::Encoder& e) { e.raw(nested(json::maxNestingDepth + 1)); }));

  // A long string where a number is expected shows only its beginning.
  auto r = json::decode<Sample>(R"({"count":")" + std::string(100000, 'x') + R"(","when":0,"values":[]})",
                                DateStrategy::secondsSince2001);
  ASSERT_FALSE(r);
  // What is shown is the opening quote and 57 characters, then the dots; the closing quote is cut
  // off with the rest.
  EXPECT_EQ(r.error().message, "Expected to decode an integer but found \"" + std::string(57, 'x') + "...");
}

// A decoded value rebuilt as a whole-document value: members (null ones too), elements, strings
// whole, and numbers through their rendering, which tells an integer from a floating-point number.
nlohmann::json rebuilt(const json::Decoder& d) {
  if (d.isObject()) {
    auto out = nlohmann::json::object();
    for (const auto& key : d.keys()) {
      // An empty result here can only mean a null member, since the key came from the object
      // itself and cannot be absent. Writing the null keeps the member in the rebuilt object.
      auto member = d.ifPresent(key);
      out[key] = member ? rebuilt(*member) : nullptr;
    }
    return out;
  }
  if (d.isArray()) {
    auto out = nlohmann::json::array();
    for (const auto& element : d.elements()) out.push_back(rebuilt(element));
    return out;
  }
  if (d.isString()) return d.string();
  if (d.isNull()) return nullptr;
  // Numbers and booleans are what is left at this point. The texts are later compared as dumped,
  // so 0.0 has to come back as 0.0 and not as 0.
  return nlohmann::json::parse(d.dump());
}

// Plain texts as the coder writes them, and every way a text can step off that path: spacing,
// escapes, other text, numbers at and past each limit, deep nesting, mistakes of every kind.
std::span<const std::string> edgeTexts() {
  // clang-format off
  static const std::string texts[] = {
      R"({"reachedFor":{"at":789264000.123,"target":{"app":{"_0":"com.example.App3"}}}})",
      R"({"breath":{"_0":{"completed":true,"id":"53C7D4A6-8290-4FF2-8BE1-DFBDB01F0E75","mood":null,"n":180}}})",
      R"({"a":1,"a":2,"b":[],"c":{},"d":[[],{}],"e":false})",
      " \t\n\r{ \"a\" : [ 1 , 2 ] , \"b\" : \"x\" } \n",
      R"("a\"b\\c\u00e9\n")", "\"\xc3\xa9 \xe2\x9c\x93\"", "\"\x7f ~\"", "\"\xff\"", "\"\xc3\"", "\"a\x01\"",
      "\xEF\xBB\xBF{\"a\":1}", "\xEF\xBB{}",
      "0", "-0", "7", "-7", "123456789012345678", "-123456789012345678", "1234567890123456789",
      "-9223372036854775808", "-9223372036854775809", "18446744073709551615", "18446744073709551616",
      "0.1", "-2.5", "1e5", "1E+5", "2.5e-3", "789264000.123", "0.0", "-0.0", "0e0", "1e400", "-1e400", "1e-400",
      "4.9e-324", "2.2250738585072014e-308", "1.7976931348623157e308", "0.30000000000000004",
      "01", "1.", ".5", "+1", "-", "1e", "1e+", "-a", "1.5x",
      "", " ", "{", "}", "[1,]", "[1 2]", "{\"a\" 1}", "{\"a\":1,}", "{1:2}", "{\"a\"}", "\"abc", "tru", "nul", "falsey",
      "true", "null", "[true,false,null]", "{} x", "[]]", std::string(40, '[') + std::string(40, ']'),
      std::string(40, '[') + std::string(39, ']'), std::string("[\"a\0b\"]", 7), std::string("[1]\0", 4),
  };  // clang-format on

  // The array is static, so the span stays valid after the return. Its last two strings are given
  // explicit lengths because they hold a zero byte, at which a construction from the literal alone
  // would stop.
  return texts;
}

TEST(JSONDecoder, ReadsEveryTextAsTheWholeDocumentParserDoes) {
  for (const auto& text : edgeTexts()) {
    nlohmann::json whole;
    // Holds a copy of the reference parser's message, as the exception is gone once its handler
    // ends. Being empty means the text was accepted.
    std::optional<std::string> refusal;
    try {
      whole = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
      refusal = e.what();
    }
    nlohmann::json read;
    auto r = json::decodeWith(text, DateStrategy::secondsSince2001, [&](const json::Decoder& d) { read = rebuilt(d); });
    if (refusal) {
      ASSERT_FALSE(r) << text;
      EXPECT_EQ(r.error().path, "") << text;
      // The refusal has to repeat the reference parser's own words after the prefix, so a
      // difference in the reported position or cause fails as well.
      EXPECT_EQ(r.error().message, "The given data was not valid JSON. " + *refusal) << text;
    } else {
      ASSERT_TRUE(r) << text << ": " << r.error().description();
      // Dumps are compared instead of values because nlohmann::json treats 1 and 1.0 as equal,
      // while their dumps differ.
      EXPECT_EQ(read.dump(), whole.dump()) << text;
    }
  }
}

// One value of T read by either reader.
template <class T>
struct Scalar {
  T value;
  static Scalar fromJSON(const json::Decoder& d) { return {d.as<T>()}; }
  void toJSON(json::Encoder& e) const { e.value(value); }
  static Scalar fromPlainJSON(json::PlainCursor& c) { return {c.as<T>()}; }
};

// Whether the plain reader took the text as a T; when it did, the strict decoder must read the
// same value, to the bit.
template <class T>
bool plainAgrees(const std::string& text, DateStrategy strategy = DateStrategy::secondsSince2001) {
  auto quick = json::readPlain<Scalar<T>>(text, strategy);
  // Leaving a text alone is no failure by itself, so nothing is recorded; a caller that needs the
  // text taken checks the returned value.
  if (!quick) return false;
  auto strict = json::decode<Scalar<T>>(text, strategy);
  EXPECT_TRUE(strict) << text << " as " << typeid(T).name() << ": " << strict.error().description();
  // The failure is already recorded by the line above. The return avoids reading a value that is
  // not there, and is true because the plain reader did take the text.
  if (!strict) return true;
  // Floating-point values are compared by their bits, since == would let -0.0 pass for 0.0.
  if constexpr (std::is_same_v<T, double>)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(quick->value), std::bit_cast<std::uint64_t>(strict->value)) << text;
  else if constexpr (std::is_same_v<T, Date>)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(quick->value.timeIntervalSinceReferenceDate()),
              std::bit_cast<std::uint64_t>(strict->value.timeIntervalSinceReferenceDate()))
        << text;
  else
    EXPECT_EQ(quick->value, strict->value) << text;
  return true;
}

TEST(JSONPlainForm, ReadsEveryScalarAsTheStrictDecoderDoesOrLeavesIt) {
  std::vector<std::string> texts(edgeTexts().begin(), edgeTexts().end());
  for (const char* more :
       {"255", "256", "-1", "-128", "-129", "\"2026-01-05T09:30:00Z\"", "\"2026-01-05T09:30:00+01:00\"",
        "\"2026-02-30T00:00:00Z\"", "\"53C7D4A6-8290-4FF2-8BE1-DFBDB01F0E75\"",
        "\"53c7d4a6-8290-4ff2-8be1-dfbdb01f0e75\"", "\"53C7D4A6\""})
    texts.emplace_back(more);
  // Each text is tried as each type, fitting or not. The results are dropped on purpose: the
  // checks inside plainAgrees fail if the plain reader takes a text the strict decoder refuses or
  // reads differently.
  for (const auto& text : texts) {
    plainAgrees<double>(text);
    plainAgrees<std::int64_t>(text);
    plainAgrees<std::uint64_t>(text);
    plainAgrees<std::uint8_t>(text);
    plainAgrees<std::int8_t>(text);
    plainAgrees<bool>(text);
    plainAgrees<std::string>(text);
    plainAgrees<UUID>(text);
    plainAgrees<Date>(text);
    plainAgrees<Date>(text, DateStrategy::secondsSince1970);
    plainAgrees<Date>(text, DateStrategy::iso8601);
  }
  // What the store writes is taken.
  EXPECT_TRUE(plainAgrees<double>("789264000.123"));
  EXPECT_TRUE(plainAgrees<double>("-7"));
  EXPECT_TRUE(plainAgrees<std::int64_t>("-123456789012345678"));
  EXPECT_TRUE(plainAgrees<std::uint8_t>("255"));
  EXPECT_TRUE(plainAgrees<bool>("false"));
  // 0x7F needs no escape in JSON, which requires one just for the quote, the backslash and the
  // characters below 0x20.
  EXPECT_TRUE(plainAgrees<std::string>("\"\x7f ~\""));
  // Lower-case digits are taken too, although the encoder writes a UUID in upper case.
  EXPECT_TRUE(plainAgrees<UUID>("\"53c7d4a6-8290-4ff2-8be1-dfbdb01f0e75\""));
  EXPECT_TRUE(plainAgrees<Date>("\"2026-01-05T09:30:00+01:00\"", DateStrategy::iso8601));
  // Numbers the strict parser must judge, and values of another kind, are left to it.
  for (const char* text :
       {"1234567890123456789", "0.0", "-0.0", "4.9e-324", "1e400", "01", "2.0", "256", "-1", "\"x\""})
    EXPECT_FALSE(plainAgrees<std::uint8_t>(text)) << text;
  EXPECT_FALSE(plainAgrees<std::int64_t>("2.0"));
  EXPECT_FALSE(plainAgrees<double>("0.0"));
  // Nineteen digits are left to the strict decoder, while the eighteen-digit integer above is
  // taken.
  EXPECT_FALSE(plainAgrees<double>("1234567890123456789"));
  // An escape means the string's value differs from its bytes in the text, and such a string is
  // left alone.
  EXPECT_FALSE(plainAgrees<std::string>(R"("a\"b")"));
}

// An object of a required and an optional member, in ascending order.
struct Pair {
  std::int64_t a = 0;
  std::optional<std::string> b;
  static Pair fromPlainJSON(json::PlainCursor& c) {
    c.open();
    // The braces matter: members in a braced list are evaluated left to right, which arguments in
    // a function call are not. The cursor therefore meets "a" before "b", as the text must have
    // them.
    Pair p{c.read<std::int64_t>("a"), c.readIfPresent<std::string>("b")};
    // Must follow the last read. In {"a":1,"c":2} the key "c" is not "b", so it is still ahead
    // when the object should end, and the text is refused.
    c.close();
    return p;
  }
};

// Several refused texts are valid JSON that the strict decoder could read: members in another
// order, a space, an unknown key, or a null where the encoder would omit the member. An empty
// result means the text is not in the plain form, not that it is wrong.
TEST(JSONPlainForm, TakesObjectsOnlyInTheEncodersOwnForm) {
  auto read = [](const char* text) { return json::readPlain<Pair>(text, DateStrategy::secondsSince2001); };
  ASSERT_TRUE(read(R"({"a":1})"));
  EXPECT_EQ(read(R"({"a":1})")->b, std::nullopt);
  ASSERT_TRUE(read(R"({"a":-2,"b":"x"})"));
  EXPECT_EQ(read(R"({"a":-2,"b":"x"})")->b, "x");
  for (const char* text :
       {R"({"b":"x","a":1})", R"({"a":1,"b":null})", R"({"a":1,"c":2})", R"({"a":1,})", R"({"a":1}x)", R"({ "a":1})",
        R"({"a":1,"a":2})", R"({"a":1,"b":"x")", R"({"a":1 })", R"({"ab":1})", R"({"a"  :1})", R"({})", R"([])", ""})
    EXPECT_FALSE(read(text)) << text;
}

TEST(JSONEnumerations, OneKeyFormAndItsExactError) {
  auto circle = json::decode<Shape>(R"({"circle":{"radius":2}})", DateStrategy::secondsSince2001);
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->radius, 2);
  auto label = json::decode<Shape>(R"({"label":{"_0":"hi"}})", DateStrategy::secondsSince2001);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "hi");
  EXPECT_EQ(*json::encode(*label, DateStrategy::secondsSince2001), R"({"label":{"_0":"hi"}})");

  // Keys that name no case are ignored.
  auto withExtra = json::decode<Shape>(R"({"note":1,"circle":{"radius":3}})", DateStrategy::secondsSince2001);
  ASSERT_TRUE(withExtra);
  EXPECT_EQ(withExtra->radius, 3);

  // All three give the same message because only known cases are counted: none in {}, two in the
  // second text, and none again in the third, where "square" is passed over.
  for (const char* bad : {R"({})", R"({"circle":{"radius":2},"label":{"_0":"x"}})", R"({"square":{}})"}) {
    auto r = json::decode<Shape>(bad, DateStrategy::secondsSince2001);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().message, "Invalid number of keys found, expected one.");
  }
  // A case present with null is a missing payload; a value that is no object names what it found.
  auto nullCase = json::decode<Shape>(R"({"circle":null})", DateStrategy::secondsSince2001);
  ASSERT_FALSE(nullCase);
  // The case itself was found, so the error points at its key instead of speaking of the number of
  // keys.
  EXPECT_EQ(nullCase.error().path, "circle");
  auto array = json::decode<Shape>(R"([])", DateStrategy::secondsSince2001);
  ASSERT_FALSE(array);
  EXPECT_NE(array.error().message.find("keyed container"), std::string::npos) << array.error().message;
}

TEST(JSONEnumerations, RawValueTable) {
  enum class Mode { gentle, firm };
  // Being static, the table can be used in the lambdas below without a capture; only got is
  // captured, by reference.
  static constexpr json::EnumTable<Mode, 2> table{{{{Mode::gentle, "gentle"}, {Mode::firm, "firm"}}}};
  std::optional<Mode> got;
  auto ok = json::decodeWith("\"firm\"", DateStrategy::secondsSince2001,
                             [&](const json::Decoder& d) { got = table.decode(d); });
  ASSERT_TRUE(ok);
  EXPECT_EQ(got, Mode::firm);
  auto bad = json::decodeWith("\"strict\"", DateStrategy::secondsSince2001,
                              [&](const json::Decoder& d) { got = table.decode(d); });
  EXPECT_FALSE(bad);
}

TEST(JSONCollections, SetsKeepTheFirstMemberOfAKeyAndUUIDsAreUpperCase) {
  auto tags = json::decode<std::set<Tag>>(R"(["Mail","mail","Web"])", DateStrategy::secondsSince2001);
  ASSERT_TRUE(tags);
  ASSERT_EQ(tags->size(), 2u);
  // The second spelling is dropped because the set already holds an equivalent member, and "Mail"
  // comes first because its key "mail" sorts before "web".
  EXPECT_EQ(tags->begin()->raw, "Mail");

  auto id = UUID::parse("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
  EXPECT_EQ(*json::encode(*id, DateStrategy::secondsSince2001), "\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\"");
  // The text is a JSON string but just the first group of a UUID, and a partial one is refused.
  EXPECT_FALSE(json::decode<UUID>("\"3f2504e0\"", DateStrategy::secondsSince2001));

  std::map<std::string, int> m{{"b", 2}, {"a", 1}};
  EXPECT_EQ(*json::encode(m, DateStrategy::secondsSince2001), R"({"a":1,"b":2})");
}

}  // namespace VOSSA_FILE
}  // namespace
