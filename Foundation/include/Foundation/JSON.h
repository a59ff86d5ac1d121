#pragma once
// Strict JSON coding for every stored and exchanged value.
//
// A type T takes part by providing
//     static T fromJSON(const vossa::json::Decoder&);
//     void toJSON(vossa::json::Encoder&) const;
// or by a specialisation of vossa::json::Coding<T>. The entry points json::decode and json::encode
// never throw: every failure comes back as a json::Error naming the key path and what was found
// there, never the value whole; text nested deeper than json::maxNestingDepth is refused.
//
// Inside fromJSON/toJSON the accessors of Decoder and Encoder report a failure by throwing
// json::DecodeError / json::EncodeError; the entry points catch them. Do not call fromJSON or
// toJSON other than through Decoder, Encoder or the entry points.
//
// Rules the decoder enforces: an integer only from an integer token in range (not 2.5, not true,
// not 2^64-1 for a 64-bit signed field); a Boolean only from a Boolean; a double only from a finite
// number; a string only from a string. The encoder writes sorted keys, integral doubles within
// +-2^53 without ".0", and refuses non-finite numbers and invalid UTF-8.

#include <Foundation/Date.h>
#include <Foundation/Expected.h>
#include <Foundation/UUID.h>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vossa::json {

// How dates are written and read.
enum class DateStrategy {
  secondsSince2001,  // a number of seconds since 2001-01-01T00:00:00Z (the store, the secure store)
  iso8601,           // "2026-01-05T09:30:00Z", whole seconds, UTC (shared files)
  secondsSince1970,  // a number of seconds since 1970-01-01T00:00:00Z (the helper's file)
};

enum class Formatting { compact, pretty };

struct Error {
  std::string path;     // "blocks[0].name"; empty for the whole value
  std::string message;  // what went wrong there
  // "blocks[0].name: <message>", or just the message for the whole value.
  std::string description() const;
};

struct DecodeError : std::runtime_error {
  Error error;
  explicit DecodeError(Error e);
};
struct EncodeError : std::runtime_error {
  Error error;
  explicit EncodeError(Error e);
};

class Decoder;
class Encoder;
struct OneCase;

// The key under which an enumeration case stores its unlabelled payload: {"case": {"_0": payload}}.
inline constexpr std::string_view payloadKey = "_0";

template <class T>
concept SelfCoding = requires(const Decoder& d, Encoder& e, const T& t) {
  { T::fromJSON(d) } -> std::convertible_to<T>;
  t.toJSON(e);
};

// Coding<T>::decode(const Decoder&) -> T and Coding<T>::encode(Encoder&, const T&).
template <class T, class Enable = void>
struct Coding;

namespace detail {
// A parsed JSON text, read straight from its bytes into one flat array of values (see JSON.cpp).
class Document;
}  // namespace detail

// A read-only view of one JSON value and where it sits in the document.
class Decoder {
 public:
  // The value at `node` of the document (decodeWith makes the root's decoder).
  Decoder(const detail::Document& document, std::uint32_t node, DateStrategy strategy);

  // Where the value sits: "blocks[0].name", empty for the whole value. Worked out when first asked.
  const std::string& path() const;
  DateStrategy dateStrategy() const { return strategy_; }

  bool isNull() const;
  bool isObject() const;
  bool isArray() const;
  bool isString() const;
  bool isNumber() const;
  bool isBoolean() const;

  // Objects. A key whose value is null counts as missing.
  bool contains(std::string_view key) const;
  Decoder operator[](std::string_view key) const;  // a missing key fails
  std::optional<Decoder> ifPresent(std::string_view key) const;
  std::vector<std::string> keys() const;  // in ascending order
  template <class T>
  T decode(std::string_view key) const { return (*this)[key].template as<T>(); }
  template <class T>
  std::optional<T> decodeIfPresent(std::string_view key) const {
    auto child = ifPresent(key);
    if (!child) return std::nullopt;
    return child->template as<T>();
  }

  // Arrays.
  std::vector<Decoder> elements() const;

  // Single values.
  template <class T>
  T as() const { return Coding<T>::decode(*this); }
  bool boolean() const;
  std::string string() const;
  double number() const;  // finite; an integer token is taken as its double value
  std::int64_t int64() const;
  std::uint64_t uint64() const;
  template <std::integral I>
  I integer() const {
    if constexpr (std::is_same_v<I, bool>) {
      return boolean();
    } else if constexpr (std::is_signed_v<I>) {
      std::int64_t v = int64();
      if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) failOutOfRange();
      return static_cast<I>(v);
    } else {
      std::uint64_t v = uint64();
      if (v > std::numeric_limits<I>::max()) failOutOfRange();
      return static_cast<I>(v);
    }
  }
  Date date() const;  // by the document's date strategy

  // An enumeration with payloads: an object in which exactly one key is one of `caseNames`; other
  // keys are ignored. Gives that case and the value under it. No case key or several fail with
  // "Invalid number of keys found, expected one."; a case key whose value is null fails as missing.
  OneCase oneCase(std::span<const std::string_view> caseNames) const;
  OneCase oneCase(std::initializer_list<std::string_view> caseNames) const;

  // Fails the whole value at this path.
  [[noreturn]] void fail(std::string message) const;

  // A short description of the value for messages: a scalar's text (a long string cut to a
  // prefix) or the kind of a container, never the value whole.
  std::string dump() const;

 private:
  [[noreturn]] void failOutOfRange() const;
  [[noreturn]] void failKind(std::string_view expected) const;
  const detail::Document* document_;
  std::uint32_t node_;
  DateStrategy strategy_;
  mutable std::optional<std::string> path_;
};

// The case Decoder::oneCase found: its place in the list of case names, its name and its value.
struct OneCase {
  std::size_t index;
  std::string_view name;  // the entry of the case names given
  Decoder payload;
};

inline OneCase Decoder::oneCase(std::initializer_list<std::string_view> caseNames) const {
  return oneCase(std::span<const std::string_view>(caseNames.begin(), caseNames.size()));
}

// Writes one JSON value. Keyed calls make it an object, append calls make it an array.
class Encoder {
 public:
  Encoder(nlohmann::json& node, DateStrategy strategy, std::string path = {});

  DateStrategy dateStrategy() const { return strategy_; }
  const std::string& path() const { return path_; }

  template <class T>
  void encode(std::string_view key, const T& value) {
    encodeWith(key, [&](Encoder& child) { Coding<T>::encode(child, value); });
  }
  // Leaves the key out when the value is absent.
  template <class T>
  void encodeIfPresent(std::string_view key, const std::optional<T>& value) {
    if (value) encode(key, *value);
  }
  void encodeWith(std::string_view key, const std::function<void(Encoder&)>& body);
  // An enumeration case with an unlabelled payload: {"caseName": {"_0": payload}}.
  template <class T>
  void encodeCase(std::string_view caseName, const T& payload) {
    encodeWith(caseName, [&](Encoder& inner) { inner.encode(payloadKey, payload); });
  }

  template <class T>
  void append(const T& value) {
    appendWith([&](Encoder& child) { Coding<T>::encode(child, value); });
  }
  void appendWith(const std::function<void(Encoder&)>& body);
  void emptyArray();
  void emptyObject();

  template <class T>
  void value(const T& v) { Coding<T>::encode(*this, v); }
  void null();
  void boolean(bool b);
  void integer(std::int64_t i);
  void unsignedInteger(std::uint64_t u);
  void number(double d);  // non-finite fails; integral values within +-2^53 are written without ".0"
  void string(std::string_view s);  // invalid UTF-8 fails
  void date(Date d);  // by the document's date strategy
  // Inserts already-encoded JSON text as this value (it must parse).
  void raw(std::string_view jsonText);

  [[noreturn]] void fail(std::string message) const;

 private:
  nlohmann::json* node_;
  DateStrategy strategy_;
  std::string path_;
};

// ---- Entry points ----------------------------------------------------------------------------

// Text that nests arrays and objects deeper than this is refused as invalid JSON before a value
// is built, so nothing that walks a value recursively can run out of stack.
inline constexpr std::size_t maxNestingDepth = 512;
// Whether the text opens more than maxNestingDepth arrays or objects inside one another. The
// parser builds a value without recursion, but copying, comparing, writing and decoding one walk
// it recursively; every reader of JSON text refuses such text before building a value.
bool nestsTooDeep(std::string_view text);

Expected<void, Error> decodeWith(std::string_view text, DateStrategy strategy,
                                 const std::function<void(const Decoder&)>& body);
Expected<std::string, Error> encodeWith(DateStrategy strategy, Formatting formatting,
                                        const std::function<void(Encoder&)>& body);

template <class T>
Expected<T, Error> decode(std::string_view text, DateStrategy strategy) {
  std::optional<T> out;
  auto r = decodeWith(text, strategy, [&](const Decoder& d) { out.emplace(d.as<T>()); });
  if (!r) return unexpected(r.error());
  return std::move(*out);
}

template <class T>
Expected<std::string, Error> encode(const T& value, DateStrategy strategy,
                                    Formatting formatting = Formatting::compact) {
  return encodeWith(strategy, formatting, [&](Encoder& e) { Coding<T>::encode(e, value); });
}

// Text of a date in the shared-file form, "2026-01-05T09:30:00Z" (seconds rounded down); absent
// outside the years 1 to 9999 or for NaN.
std::optional<std::string> iso8601String(Date d);
// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+hh:mm"/"-hh:mm"; no fraction of a second.
std::optional<Date> parseISO8601(std::string_view text);

// ---- Raw-value enumerations --------------------------------------------------------------------

// A table from the cases of an enumeration to their stored names.
template <class E, std::size_t N>
struct EnumTable {
  std::array<std::pair<E, std::string_view>, N> entries;

  std::string_view name(E value) const {
    for (const auto& [v, n] : entries)
      if (v == value) return n;
    return {};
  }
  std::optional<E> value(std::string_view name) const {
    for (const auto& [v, n] : entries)
      if (n == name) return v;
    return std::nullopt;
  }
  E decode(const Decoder& d) const {
    std::string s = d.string();
    if (auto v = value(s)) return *v;
    d.fail("Cannot initialize from invalid raw value \"" + s + "\"");
  }
  void encode(Encoder& e, E value) const { e.string(name(value)); }
};

// ---- Codings of the common types -----------------------------------------------------------------

template <SelfCoding T>
struct Coding<T> {
  static T decode(const Decoder& d) { return T::fromJSON(d); }
  static void encode(Encoder& e, const T& v) { v.toJSON(e); }
};

template <>
struct Coding<bool> {
  static bool decode(const Decoder& d) { return d.boolean(); }
  static void encode(Encoder& e, bool v) { e.boolean(v); }
};

template <std::integral I>
  requires(!std::is_same_v<I, bool>)
struct Coding<I> {
  static I decode(const Decoder& d) { return d.integer<I>(); }
  static void encode(Encoder& e, I v) {
    if constexpr (std::is_signed_v<I>)
      e.integer(v);
    else
      e.unsignedInteger(v);
  }
};

template <>
struct Coding<double> {
  static double decode(const Decoder& d) { return d.number(); }
  static void encode(Encoder& e, double v) { e.number(v); }
};

template <>
struct Coding<std::string> {
  static std::string decode(const Decoder& d) { return d.string(); }
  static void encode(Encoder& e, const std::string& v) { e.string(v); }
};

template <>
struct Coding<Date> {
  static Date decode(const Decoder& d) { return d.date(); }
  static void encode(Encoder& e, Date v) { e.date(v); }
};

template <>
struct Coding<UUID> {
  static UUID decode(const Decoder& d);
  static void encode(Encoder& e, const UUID& v) { e.string(v.uuidString()); }
};

template <class T>
struct Coding<std::optional<T>> {
  static std::optional<T> decode(const Decoder& d) {
    if (d.isNull()) return std::nullopt;
    return d.as<T>();
  }
  static void encode(Encoder& e, const std::optional<T>& v) {
    if (v)
      Coding<T>::encode(e, *v);
    else
      e.null();
  }
};

template <class T, class A>
struct Coding<std::vector<T, A>> {
  static std::vector<T, A> decode(const Decoder& d) {
    std::vector<T, A> out;
    for (const auto& element : d.elements()) out.push_back(element.as<T>());
    return out;
  }
  static void encode(Encoder& e, const std::vector<T, A>& v) {
    e.emptyArray();
    for (const auto& x : v) e.append(x);
  }
};

// Sets are arrays; a repeated member (by the set's own order) keeps the first one read.
template <class T, class C, class A>
struct Coding<std::set<T, C, A>> {
  static std::set<T, C, A> decode(const Decoder& d) {
    std::set<T, C, A> out;
    for (const auto& element : d.elements()) out.insert(element.as<T>());
    return out;
  }
  static void encode(Encoder& e, const std::set<T, C, A>& v) {
    e.emptyArray();
    for (const auto& x : v) e.append(x);
  }
};

// Objects keyed by text.
template <class T, class C, class A>
struct Coding<std::map<std::string, T, C, A>> {
  static std::map<std::string, T, C, A> decode(const Decoder& d) {
    std::map<std::string, T, C, A> out;
    if (!d.isObject()) d.fail("Expected to decode a dictionary but found " + d.dump());
    for (const auto& key : d.keys()) out.emplace(key, d[key].template as<T>());
    return out;
  }
  static void encode(Encoder& e, const std::map<std::string, T, C, A>& v) {
    e.emptyObject();
    for (const auto& [key, x] : v) e.encode(key, x);
  }
};

}  // namespace vossa::json
