#pragma once
// The one JSON coder of the stores and the secure stores: compact JSON with the keys of every
// object in ascending order, dates as numbers of seconds since 2001-01-01T00:00:00Z (with
// fraction), identifiers as upper-case text. A value holding a non-finite number fails to encode.
//
//     auto bytes = StoreCoding::encoder.encode(value);          // Expected<std::string, json::Error>
//     auto back  = StoreCoding::decoder.decode<T>(*bytes);      // Expected<T, json::Error>
//
// Both are stateless constants, so every store of the process shares them. Neither throws.

#include <Foundation/Expected.h>
#include <Foundation/JSON.h>
#include <Foundation/PlainJSON.h>

#include <string>
#include <string_view>
#include <utility>

namespace vossa::data::StoreCoding {

inline constexpr json::DateStrategy dateStrategy = json::DateStrategy::secondsSince2001;

struct Encoder {
  template <class T>
  Expected<std::string, json::Error> encode(const T& value) const {
    return json::encode(value, dateStrategy, json::Formatting::compact);
  }
};

struct Decoder {
  template <class T>
  Expected<T, json::Error> decode(std::string_view bytes) const {
    // What the encoder wrote is read straight from its bytes where the type can; anything else
    // goes to the strict decoder, which has the last word.
    if constexpr (json::PlainReadable<T>)
      if (auto plain = json::readPlain<T>(bytes, dateStrategy)) return std::move(*plain);
    return json::decode<T>(bytes, dateStrategy);
  }
};

inline constexpr Encoder encoder{};
inline constexpr Decoder decoder{};

}  // namespace vossa::data::StoreCoding
