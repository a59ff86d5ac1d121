#pragma once
// Reading the plain JSON that the encoder writes compactly, straight from its bytes.
//
// The strict decoder (JSON.h) builds a document of the whole text and then looks values up by
// key, which is most of the cost of reading many small texts this system wrote itself. A type may
// also provide
//     static T fromPlainJSON(vossa::json::PlainCursor&);
// reading its members in the order the encoder writes them (ascending keys) from compact text: no
// white space, strings of printable ASCII without escapes, integers of at most 18 digits, finite
// normal numbers, no null. Anything else (another key or order, a missing member, a value of
// another kind or one the type refuses) throws json::NotPlain, and json::readPlain gives nothing:
// the caller then reads the text with the strict decoder, whose values, refusals and messages stay
// the rule. So a plain read must give exactly the value the strict decoder gives for that text.
//
//     if (auto event = json::readPlain<ActivityEvent>(text, strategy)) ...  // else json::decode

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vossa::json {

// What a plain reader throws when the text is not in the plain form it reads.
struct NotPlain {};

// A number token in the plain form: an integer of at most 18 digits (so it fits either sign), or
// a finite normal double from a token with a fraction or an exponent, rounded to nearest.
struct PlainNumber {
  bool whole = true;
  bool negative = false;     // written with a minus
  std::int64_t integer = 0;  // when whole
  double floating = 0;       // when not
  // The value as a double, as the strict decoder takes it.
  double value() const { return whole ? static_cast<double>(integer) : floating; }
};

// The tokens of the plain form, shared by every reader of it. Each takes the token starting at p
// (a string at its opening quote) and gives the position after it, or null when the token is not
// in the plain form.
namespace plain {

inline const char* scanString(const char* p, const char* end, std::string_view& out) {
  const char* start = ++p;
  for (; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') {
      out = std::string_view(start, static_cast<std::size_t>(p - start));
      return p + 1;
    }
    if (c == '\\' || c < 0x20 || c >= 0x80) return nullptr;
  }
  return nullptr;
}

const char* scanNumber(const char* p, const char* end, PlainNumber& out);

}  // namespace plain

template <class T, class Enable = void>
struct PlainCoding;

class PlainCursor {
 public:
  PlainCursor(std::string_view text, DateStrategy strategy)
      : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()), strategy_(strategy) {}

  DateStrategy dateStrategy() const { return strategy_; }
  bool atEnd() const { return p_ == end_; }

  [[noreturn]] static void notPlain() { throw NotPlain{}; }

  // An object: open(), its members one after another, close().
  void open() { expect('{'); }
  void close() { expect('}'); }
  // Takes `"key":` (after a comma unless it is the object's first member) when that comes next.
  bool member(std::string_view key) {
    const char* p = p_;
    if (p == begin_ || p[-1] != '{') {
      if (p == end_ || *p != ',') return false;
      ++p;
    }
    if (static_cast<std::size_t>(end_ - p) < key.size() + 3 || p[0] != '"' || p[key.size() + 1] != '"' ||
        p[key.size() + 2] != ':' || std::string_view(p + 1, key.size()) != key)
      return false;
    p_ = p + key.size() + 3;
    return true;
  }
  // The member under `key`, which must come next.
  template <class T>
  T read(std::string_view key) {
    if (!member(key)) notPlain();
    return as<T>();
  }
  // The member under `key` when it comes next.
  template <class T>
  std::optional<T> readIfPresent(std::string_view key) {
    if (!member(key)) return std::nullopt;
    return as<T>();
  }
  // An enumeration with payloads: an object of one member, keyed by one of `caseNames`. Gives the
  // case's place in the list, inside that object; close() it after reading the payload.
  std::size_t oneCase(std::span<const std::string_view> caseNames) {
    open();
    for (std::size_t i = 0; i < caseNames.size(); ++i)
      if (member(caseNames[i])) return i;
    notPlain();
  }

  template <class T>
  T as() {
    return PlainCoding<T>::read(*this);
  }
  std::string_view string() {
    std::string_view s;
    if (p_ == end_ || *p_ != '"' || !(p_ = plain::scanString(p_, end_, s))) notPlain();
    return s;
  }
  PlainNumber number() {
    PlainNumber n;
    if (p_ == end_ || !(p_ = plain::scanNumber(p_, end_, n))) notPlain();
    return n;
  }
  bool boolean() {
    if (word("true")) return true;
    if (word("false")) return false;
    notPlain();
  }
  Date date();
  UUID uuid();

 private:
  void expect(char c) {
    if (p_ == end_ || *p_ != c) notPlain();
    ++p_;
  }
  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }

  const char* p_;
  const char* begin_;
  const char* end_;
  DateStrategy strategy_;
};

template <class T>
concept PlainReadable = requires(PlainCursor& c) {
  { T::fromPlainJSON(c) } -> std::convertible_to<T>;
};

// The value of a whole text in the plain form, or nothing when the text is not in it.
template <PlainReadable T>
std::optional<T> readPlain(std::string_view text, DateStrategy strategy) {
  PlainCursor cursor(text, strategy);
  try {
    std::optional<T> value(T::fromPlainJSON(cursor));
    if (!cursor.atEnd()) return std::nullopt;
    return value;
  } catch (const NotPlain&) {
    return std::nullopt;
  }
}

// ---- Plain codings of the common types --------------------------------------------------------------

template <PlainReadable T>
struct PlainCoding<T> {
  static T read(PlainCursor& c) { return T::fromPlainJSON(c); }
};

template <>
struct PlainCoding<bool> {
  static bool read(PlainCursor& c) { return c.boolean(); }
};

// An integer only from an integer token, in range.
template <std::integral I>
requires(!std::is_same_v<I, bool>) struct PlainCoding<I> {
  static I read(PlainCursor& c) {
    const PlainNumber n = c.number();
    if (!n.whole || !std::in_range<I>(n.integer)) c.notPlain();
    return static_cast<I>(n.integer);
  }
};

template <>
struct PlainCoding<double> {
  static double read(PlainCursor& c) { return c.number().value(); }
};

template <>
struct PlainCoding<std::string> {
  static std::string read(PlainCursor& c) { return std::string(c.string()); }
};

template <>
struct PlainCoding<Date> {
  static Date read(PlainCursor& c) { return c.date(); }
};

template <>
struct PlainCoding<UUID> {
  static UUID read(PlainCursor& c) { return c.uuid(); }
};

}  // namespace vossa::json
