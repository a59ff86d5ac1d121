// The strict JSON decoder under every date strategy, on a value with a field of each kind, and
// the rule that whatever it reads, the encoder can write back.

#include "Fuzz.h"

#include <Foundation/JSON.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace vossa;

namespace {

// A value with a named case: kind keeps the name that oneCase matched, and toJSON hands it back as
// the case to write, with size inside.
struct Shape {
  std::string kind;
  double size = 0;
  static Shape fromJSON(const json::Decoder& d) {
    auto shape = d.oneCase({"circle", "square"});
    return {std::string(shape.name), shape.payload.decode<double>("size")};
  }
  void toJSON(json::Encoder& e) const {
    e.encodeWith(kind, [&](json::Encoder& inner) { inner.encode("size", size); });
  }
};

// Has no equality operator, so fuzzReadAndWriteBack checks only that a decoded value encodes again
// and skips the second read.
struct Everything {
  std::int32_t count = 0;
  std::uint64_t big = 0;
  bool flag = false;
  std::string name;
  Date when;
  std::optional<UUID> id;
  std::vector<double> values;
  std::map<std::string, std::int64_t> table;
  std::optional<Shape> shape;

  // The braces fill the fields by position, so the decode calls must follow the order in which the
  // fields are declared.
  static Everything fromJSON(const json::Decoder& d) {
    return {d.decode<std::int32_t>("count"),       d.decode<std::uint64_t>("big"),
            d.decode<bool>("flag"),                d.decode<std::string>("name"),
            d.decode<Date>("when"),                d.decodeIfPresent<UUID>("id"),
            d.decode<std::vector<double>>("values"), d.decode<std::map<std::string, std::int64_t>>("table"),
            d.decodeIfPresent<Shape>("shape")};
  }
  void toJSON(json::Encoder& e) const {
    e.encode("count", count);
    e.encode("big", big);
    e.encode("flag", flag);
    e.encode("name", name);
    e.encode("when", when);
    e.encodeIfPresent("id", id);
    e.encode("values", values);
    e.encode("table", table);
    e.encodeIfPresent("shape", shape);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzzText(data, size);
  for (auto strategy : {json::DateStrategy::iso8601, json::DateStrategy::secondsSince2001,
                        json::DateStrategy::secondsSince1970}) {
    (void)fuzzReadAndWriteBack<Everything>(text, strategy);
    // Decodes once more because the helper drops the error and returns only an empty optional.
    auto refused = json::decode<Everything>(text, strategy);
    // The driver's mutated inputs run to 128 KiB by default, so a message that quoted a whole long
    // text would pass this limit.
    if (!refused && refused.error().description().size() > 4096)
      vossaFuzzFail("an error message holds too much of the input");
  }
  return 0;
}
