#pragma once
// Enumerations with a stored ("raw") value: one table per enumeration gives every case, in
// declaration order, with its stored value (text or an integer). From that table come
//     rawValue(e)              the stored value of a case,
//     fromRawValue<E>(raw)     the case with that stored value, or nothing (text compared exactly),
//     allCases<E>()            every case in declaration order,
// and the JSON form: the stored value as a JSON string or number; reading anything else fails.
//
// An enumeration takes part by specialising RawValues<E> with
//     static constexpr std::string_view typeName;
//     static constexpr std::array<std::pair<E, Raw>, N> table;   // Raw = std::string_view or int

#include <Foundation/Fatal.h>
#include <Foundation/JSON.h>
#include <Foundation/PlainJSON.h>

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vossa::domain {

template <class E>
struct RawValues;

template <class E>
concept RawRepresentable = std::is_enum_v<E> && requires {
  RawValues<E>::typeName;
  RawValues<E>::table;
};

template <RawRepresentable E>
using RawValueType = typename std::remove_cvref_t<decltype(RawValues<E>::table[0])>::second_type;

template <RawRepresentable E>
constexpr RawValueType<E> rawValue(E value) {
  for (const auto& [c, raw] : RawValues<E>::table)
    if (c == value) return raw;
  fatal("rawValue: a value outside its enumeration");
}

template <RawRepresentable E>
constexpr std::optional<E> fromRawValue(RawValueType<E> raw) {
  for (const auto& [c, r] : RawValues<E>::table)
    if (r == raw) return c;
  return std::nullopt;
}

// Integer stored values can be asked for with any integer (a JSON number is 64-bit).
template <RawRepresentable E, std::integral I>
  requires(std::is_same_v<RawValueType<E>, int> && !std::is_same_v<I, int> && !std::is_same_v<I, bool>)
constexpr std::optional<E> fromRawValue(I raw) {
  for (const auto& [c, r] : RawValues<E>::table)
    if (std::cmp_equal(r, raw)) return c;
  return std::nullopt;
}

template <RawRepresentable E>
constexpr auto allCases() {
  constexpr auto& table = RawValues<E>::table;
  std::array<E, table.size()> out{};
  for (std::size_t i = 0; i < table.size(); ++i) out[i] = table[i].first;
  return out;
}

}  // namespace vossa::domain

namespace vossa::json {

template <domain::RawRepresentable E>
struct Coding<E> {
  static E decode(const Decoder& d) {
    using Raw = domain::RawValueType<E>;
    if constexpr (std::is_same_v<Raw, std::string_view>) {
      std::string s = d.string();
      if (auto v = domain::fromRawValue<E>(std::string_view(s))) return *v;
      d.fail("Cannot initialize " + std::string(domain::RawValues<E>::typeName) +
             " from invalid String value " + s);
    } else {
      std::int64_t n = d.int64();
      if (auto v = domain::fromRawValue<E>(n)) return *v;
      d.fail("Cannot initialize " + std::string(domain::RawValues<E>::typeName) +
             " from invalid Int value " + std::to_string(n));
    }
  }
  static void encode(Encoder& e, E value) {
    auto raw = domain::rawValue(value);
    if constexpr (std::is_same_v<decltype(raw), std::string_view>)
      e.string(raw);
    else
      e.integer(raw);
  }
};

template <domain::RawRepresentable E>
struct PlainCoding<E> {
  static E read(PlainCursor& c) {
    std::optional<E> value;
    if constexpr (std::is_same_v<domain::RawValueType<E>, std::string_view>)
      value = domain::fromRawValue<E>(c.string());
    else
      value = domain::fromRawValue<E>(c.as<std::int64_t>());
    if (!value) c.notPlain();
    return *value;
  }
};

}  // namespace vossa::json
