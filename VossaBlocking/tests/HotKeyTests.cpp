/*
 * Checks how a hot key converts between Vossa's modifier flags and Carbon modifier bits, and how
 * it is written to and read from JSON. The first test builds keys from flags or from raw Carbon
 * bits and reads both forms back. The JSON tests then compare parsed documents instead of text, so
 * the order of keys in the output does not matter, and make sure a refused document names the key
 * at fault.
 */
#include <VossaBlocking/HotKey.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace vossa;
using namespace vossa::blocking;

TEST(HotKeyTests, ModifierFlagsMapToCarbonBitsAndBack) {
  struct Case {
    ModifierFlags flags;
    std::uint32_t carbon;
  };
  // Combined flags are the sum of their single bits: control, option and command give 4096 + 2048
  // + 256 = 6400.
  const Case cases[] = {
      {ModifierFlags::none, 0},
      {ModifierFlags::command, 256},
      {ModifierFlags::shift, 512},
      {ModifierFlags::option, 2048},
      {ModifierFlags::control, 4096},
      {ModifierFlags::command | ModifierFlags::shift, 768},
      {ModifierFlags::control | ModifierFlags::option | ModifierFlags::command, 6400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.carbon);
    HotKey key(11, c.flags);
    EXPECT_EQ(key.keyCode, 11u);
    EXPECT_EQ(key.carbonModifiers, c.carbon);
    EXPECT_EQ(key.modifierFlags(), c.flags);
  }
  // Flags without a Carbon bit (caps lock, the numeric pad) are dropped; Carbon bits without a
  // flag are not turned into one.
  EXPECT_EQ(HotKey(3, ModifierFlags::command | static_cast<ModifierFlags>(0x10000 | 0x200000)).carbonModifiers, 256u);
  // 1024 has no matching flag, so 256 | 1024 reads back as command alone.
  EXPECT_EQ(HotKey(3, std::uint32_t{256 | 1024}).modifierFlags(), ModifierFlags::command);
}

TEST(HotKeyTests, DefaultsAndTheirJSON) {
  EXPECT_EQ(HotKey::breatheNow(), HotKey(11, ModifierFlags::control | ModifierFlags::option | ModifierFlags::command));
  EXPECT_EQ(HotKey::focusNow(), HotKey(3, std::uint32_t{6400}));
  auto text = json::encode(HotKey::breatheNow(), json::DateStrategy::secondsSince2001);
  ASSERT_TRUE(text);
  EXPECT_EQ(nlohmann::json::parse(*text), nlohmann::json::parse(R"({"carbonModifiers":6400,"keyCode":11})"));
  // 4294967295 is the largest unsigned 32-bit value and must still decode; the next test refuses
  // 4294967296.
  auto back = json::decode<HotKey>(R"({"keyCode":4294967295,"carbonModifiers":0})", json::DateStrategy::secondsSince2001);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, HotKey(4294967295u, std::uint32_t{0}));
}

TEST(HotKeyTests, DecodingRefusesNumbersOutsideUnsigned32BitIntegers) {
  struct Case {
    const char* json;
    const char* path;  // the key the error must name
  };
  // 6400.0 is refused although its value is whole, because a number written with a fraction does
  // not count as an integer here. A missing key and a null are reported under the same path as a
  // bad number.
  const Case cases[] = {
      {R"({"keyCode":-1,"carbonModifiers":6400})", "keyCode"},
      {R"({"keyCode":11,"carbonModifiers":4294967296})", "carbonModifiers"},
      {R"({"keyCode":11.5,"carbonModifiers":6400})", "keyCode"},
      {R"({"keyCode":11,"carbonModifiers":6400.0})", "carbonModifiers"},
      {R"({"keyCode":"11","carbonModifiers":6400})", "keyCode"},
      {R"({"keyCode":true,"carbonModifiers":6400})", "keyCode"},
      {R"({"carbonModifiers":6400})", "keyCode"},
      {R"({"keyCode":11,"carbonModifiers":null})", "carbonModifiers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto decoded = json::decode<HotKey>(c.json, json::DateStrategy::secondsSince2001);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().path, c.path);
  }
}
