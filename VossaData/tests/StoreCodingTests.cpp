/*
 * Checks the JSON text that stored values become and the keys they are filed under. A sample
 * holding a string, a number, a date and an id goes through the encoder to bytes and back through
 * the decoder, and the exact text is compared as well as the value. Values or bytes that cannot be
 * converted must give an empty result, not an exception. The key tests pin the names as literal
 * text and check that equality and hashing follow the name.
 */
#include <VossaData/StoreCoding.h>
#include <VossaData/StoredKey.h>

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

using namespace vossa;
using namespace vossa::data;

namespace {
namespace VOSSA_FILE {

// Written in a deliberately unsorted key order.
struct Sample {
  std::string zeta;
  double alpha;
  Date when;
  UUID id;

  bool operator==(const Sample&) const = default;
  static Sample fromJSON(const json::Decoder& d) {
    return Sample{d.decode<std::string>("zeta"), d.decode<double>("alpha"), d.decode<Date>("when"),
                  d.decode<UUID>("id")};
  }
  void toJSON(json::Encoder& e) const {
    e.encode("zeta", zeta);
    e.encode("alpha", alpha);
    e.encode("when", when);
    e.encode("id", id);
  }
};

const UUID sampleID = *UUID::parse("6b29fc40-ca47-1067-b31d-00dd010662da");

TEST(StoreCoding, WritesCompactSortedJSONWithDatesSince2001AndUpperCaseIds) {
  Sample s{"z", 1, Date(789264000.5), sampleID};
  auto bytes = StoreCoding::encoder.encode(s);
  ASSERT_TRUE(bytes);
  // toJSON writes zeta, alpha, when, id, so the alphabetical order here must come from the
  // encoder. The id was parsed from lower-case text and still comes out in upper case.
  EXPECT_EQ(*bytes, R"({"alpha":1,"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","when":789264000.5,"zeta":"z"})");
  EXPECT_EQ(StoreCoding::encoder.encode(s).value(), *bytes);  // the same value gives the same bytes
  EXPECT_EQ(StoreCoding::decoder.decode<Sample>(*bytes).value(), s);
}

TEST(StoreCoding, SubSecondDatesSurviveBitForBit) {
  // The values cover a fraction, a moment just before the reference date, a number needing an
  // exponent, and dates about 2000 years either side of 2001. Near 789264000 doubles lie about
  // 1.2e-7 apart, so the first literal is already rounded before it is encoded.
  for (double seconds : {789264000.123456789, -0.000001, 1e-300, 63113904000.0, -63114076800.0}) {
    auto bytes = StoreCoding::encoder.encode(Date(seconds));
    ASSERT_TRUE(bytes) << seconds;
    auto back = StoreCoding::decoder.decode<Date>(*bytes);
    ASSERT_TRUE(back) << *bytes;
    EXPECT_EQ(back->timeIntervalSinceReferenceDate(), seconds) << *bytes;
  }
}

TEST(StoreCoding, NonFiniteNumbersFailToEncode) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    // JSON has no form for NaN or infinity. The bad number is tried as a plain field and then
    // inside a date, since either one must fail the whole value.
    EXPECT_FALSE(StoreCoding::encoder.encode(Sample{"z", bad, Date(0), sampleID}));
    EXPECT_FALSE(StoreCoding::encoder.encode(Sample{"z", 0, Date(bad), sampleID}));
  }
}

TEST(StoreCoding, DatesMustBeNumbersAndBadBytesFailQuietly) {
  EXPECT_FALSE(StoreCoding::decoder.decode<Date>(R"("2026-01-05T09:30:00Z")"));
  // In turn: no bytes, a cut-off object, invalid UTF-8, an object lacking the other fields, a
  // null, and a number too large for a double.
  for (const char* bad : {"", "{", "\xff\xfe", R"({"alpha":1})", "null", "1e999"})
    EXPECT_FALSE(StoreCoding::decoder.decode<Sample>(bad)) << bad;
}

TEST(StoredKey, TheStoresOwnKeysAndTheirNames) {
  using namespace vossa::domain;
  // The names are part of the stored data: after a rename, a value kept under the old name would
  // no longer be found.
  EXPECT_EQ(StoredKey<FocusSession>::focus().name, "focus");
  EXPECT_EQ(StoredKey<std::vector<UltraHardRun>>::ultraHardRuns().name, "ultraHardRuns");
  EXPECT_EQ(StoredKey<TrustedCheckpoint>::trustedCheckpoint().name, "trustedCheckpoint");
  EXPECT_EQ(StoredKey<std::vector<UnlockGrant>>::unlockGrants().name, "unlockGrants");
  EXPECT_EQ(StoredKey<std::vector<EndedOccurrence>>::endedOccurrences().name, "endedOccurrences");
  EXPECT_EQ(StoredKey<FocusMemory>::focusMemory().name, "focusMemory");
  EXPECT_EQ(StoredKey<ScreenTime>::screenTime().name, "screenTime");
  EXPECT_EQ(StoredKey<UnlockWindow>::lastUnlockWindow().name, "lastUnlockWindow");
}

TEST(StoredKey, IdentityIsTheName) {
  EXPECT_EQ(StoredKey<Date>("firstUse"), StoredKey<Date>("firstUse"));
  EXPECT_NE(StoredKey<Date>("firstUse"), StoredKey<Date>("ultraHardBypassNoted"));
  // Equal keys must also hash alike, or the second "a" would be kept and the size would be 3.
  std::unordered_set<StoredKey<Date>> keys{StoredKey<Date>("a"), StoredKey<Date>("a"), StoredKey<Date>("b")};
  EXPECT_EQ(keys.size(), 2u);
}

}  // namespace VOSSA_FILE
}  // namespace
