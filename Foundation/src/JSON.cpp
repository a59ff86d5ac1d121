#include <Foundation/JSON.h>
#include <Foundation/Text.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace vossa::json {

using nlohmann::json;

std::string Error::description() const { return path.empty() ? message : path + ": " + message; }

DecodeError::DecodeError(Error e) : std::runtime_error(e.description()), error(std::move(e)) {}
EncodeError::EncodeError(Error e) : std::runtime_error(e.description()), error(std::move(e)) {}

namespace {

std::string childPath(const std::string& parent, std::string_view key) {
  if (parent.empty()) return std::string(key);
  std::string p = parent;
  p += '.';
  p += key;
  return p;
}

std::string indexPath(const std::string& parent, std::size_t index) {
  return parent + "[" + std::to_string(index) + "]";
}

// A short rendering of a value for error messages, never longer than about 60 characters and
// never walking into the value: a scalar's text (a long string cut to a prefix), or just the
// kind of a container. Rendering a container whole would copy outside data into the message and
// recurse as deep as the value is nested.
std::string preview(const json& v) {
  constexpr std::size_t limit = 60;
  switch (v.type()) {
    case json::value_t::object:
      return v.empty() ? "an empty object" : "an object";
    case json::value_t::array:
      return v.empty() ? "an empty array" : "an array";
    case json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      if (s.size() <= limit) return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
      std::string head = json(s.substr(0, limit - 3)).dump(-1, ' ', false, json::error_handler_t::replace);
      head.pop_back();  // the closing quote: the text goes on
      return head + "...";
    }
    default:
      return v.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

}  // namespace

bool nestsTooDeep(std::string_view text) {
  // Counts brackets outside strings only; malformed text is left for the parser to refuse.
  const std::size_t limit = maxNestingDepth;
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

namespace {

// Parses text, refusing nesting beyond maxNestingDepth; throws json::exception or gives the
// message of a refusal.
std::optional<std::string> parseBounded(std::string_view text, json& out) {
  if (nestsTooDeep(text))
    return "Arrays and objects are nested more than " + std::to_string(maxNestingDepth) + " levels deep.";
  out = json::parse(text);
  return std::nullopt;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

}  // namespace

// ---- Dates ---------------------------------------------------------------------------

namespace {
// The instants the shared-file form can write: 0001-01-01T00:00:00Z up to the end of 9999, UTC.
constexpr double firstISOSecond = -62135596800.0;
constexpr double endOfISOSeconds = 253402300800.0;
}  // namespace

std::optional<std::string> iso8601String(Date d) {
  double t = std::floor(d.timeIntervalSince1970());
  if (!(t >= firstISOSecond && t < endOfISOSeconds)) return std::nullopt;
  auto secs = static_cast<std::int64_t>(t);
  std::int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  std::int64_t rem = secs - days * 86400;
  std::int64_t y;
  unsigned m, day;
  civilFromDays(days, y, m, day);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, day,
                static_cast<long long>(rem / 3600), static_cast<long long>(rem / 60 % 60),
                static_cast<long long>(rem % 60));
  return std::string(buf);
}

std::optional<Date> parseISO8601(std::string_view s) {
  auto digits = [&](std::size_t pos, std::size_t count, int& out) {
    if (pos + count > s.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, se;
  if (s.size() < 20) return std::nullopt;
  if (!digits(0, 4, y) || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d) ||
      (s[10] != 'T' && s[10] != 't') || !digits(11, 2, h) || s[13] != ':' || !digits(14, 2, mi) || s[16] != ':' ||
      !digits(17, 2, se))
    return std::nullopt;
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > static_cast<int>(daysInMonth(y, static_cast<unsigned>(mo))) ||
      h > 23 || mi > 59 || se > 59)
    return std::nullopt;
  int offset = 0;
  std::string_view zone = s.substr(19);
  if (zone == "Z" || zone == "z") {
    offset = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    int oh, om;
    if (!digits(20, 2, oh) || !digits(23, 2, om) || oh > 23 || om > 59) return std::nullopt;
    offset = (oh * 3600 + om * 60) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  std::int64_t secs = days * 86400 + h * 3600 + mi * 60 + se - offset;
  // An offset can carry a written date out of the years 1 to 9999 in UTC, where the form cannot
  // write it back: what is read must be writable.
  auto t = static_cast<double>(secs);
  if (!(t >= firstISOSecond && t < endOfISOSeconds)) return std::nullopt;
  return Date::fromTimeIntervalSince1970(t);
}

// ---- Decoder ---------------------------------------------------------------------------------------

Decoder::Decoder(const json& value, DateStrategy strategy, std::string path)
    : value_(&value), strategy_(strategy), path_(std::move(path)) {}

bool Decoder::isNull() const { return value_->is_null(); }
bool Decoder::isObject() const { return value_->is_object(); }
bool Decoder::isArray() const { return value_->is_array(); }
bool Decoder::isString() const { return value_->is_string(); }
bool Decoder::isNumber() const { return value_->is_number(); }
bool Decoder::isBoolean() const { return value_->is_boolean(); }

void Decoder::fail(std::string message) const { throw DecodeError(Error{path_, std::move(message)}); }

void Decoder::failKind(std::string_view expected) const {
  fail("Expected to decode " + std::string(expected) + " but found " + preview(*value_));
}

void Decoder::failOutOfRange() const {
  fail("Parsed JSON number <" + preview(*value_) + "> does not fit.");
}

std::string Decoder::dump() const { return preview(*value_); }

bool Decoder::contains(std::string_view key) const {
  if (!value_->is_object()) return false;
  auto it = value_->find(key);
  return it != value_->end() && !it->is_null();
}

Decoder Decoder::operator[](std::string_view key) const {
  if (!value_->is_object()) failKind("a keyed container (object)");
  auto it = value_->find(key);
  if (it == value_->end() || it->is_null())
    throw DecodeError(Error{childPath(path_, key), "No value associated with key \"" + std::string(key) + "\"."});
  return Decoder(*it, strategy_, childPath(path_, key));
}

std::optional<Decoder> Decoder::ifPresent(std::string_view key) const {
  if (!value_->is_object()) failKind("a keyed container (object)");
  auto it = value_->find(key);
  if (it == value_->end() || it->is_null()) return std::nullopt;
  return Decoder(*it, strategy_, childPath(path_, key));
}

std::vector<std::string> Decoder::keys() const {
  if (!value_->is_object()) failKind("a keyed container (object)");
  std::vector<std::string> out;
  for (auto it = value_->begin(); it != value_->end(); ++it) out.push_back(it.key());
  return out;
}

std::vector<Decoder> Decoder::elements() const {
  if (!value_->is_array()) failKind("an unkeyed container (array)");
  std::vector<Decoder> out;
  out.reserve(value_->size());
  std::size_t i = 0;
  for (const auto& element : *value_) out.emplace_back(element, strategy_, indexPath(path_, i++));
  return out;
}

bool Decoder::boolean() const {
  if (!value_->is_boolean()) failKind("Bool");
  return value_->get<bool>();
}

std::string Decoder::string() const {
  if (!value_->is_string()) failKind("String");
  return value_->get<std::string>();
}

double Decoder::number() const {
  switch (value_->type()) {
    case json::value_t::number_integer:
      return static_cast<double>(value_->get<std::int64_t>());
    case json::value_t::number_unsigned:
      return static_cast<double>(value_->get<std::uint64_t>());
    case json::value_t::number_float: {
      double d = value_->get<double>();
      if (!std::isfinite(d)) failOutOfRange();
      return d;
    }
    default:
      failKind("Double");
  }
}

std::int64_t Decoder::int64() const {
  switch (value_->type()) {
    case json::value_t::number_integer:
      return value_->get<std::int64_t>();
    case json::value_t::number_unsigned: {
      auto u = value_->get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) failOutOfRange();
      return static_cast<std::int64_t>(u);
    }
    case json::value_t::number_float:
      fail("Parsed JSON number <" + preview(*value_) + "> does not fit in an integer.");
    default:
      failKind("an integer");
  }
}

std::uint64_t Decoder::uint64() const {
  switch (value_->type()) {
    case json::value_t::number_integer: {
      auto i = value_->get<std::int64_t>();
      if (i < 0) failOutOfRange();
      return static_cast<std::uint64_t>(i);
    }
    case json::value_t::number_unsigned:
      return value_->get<std::uint64_t>();
    case json::value_t::number_float:
      fail("Parsed JSON number <" + preview(*value_) + "> does not fit in an integer.");
    default:
      failKind("an unsigned integer");
  }
}

Date Decoder::date() const {
  switch (strategy_) {
    case DateStrategy::secondsSince2001:
      return Date(number());
    case DateStrategy::secondsSince1970:
      return Date::fromTimeIntervalSince1970(number());
    case DateStrategy::iso8601: {
      if (!value_->is_string()) failKind("a date string");
      auto d = parseISO8601(value_->get_ref<const std::string&>());
      if (!d) fail("Expected date string to be ISO8601-formatted.");
      return *d;
    }
  }
  fail("Unknown date strategy");
}

OneCase Decoder::oneCase(std::span<const std::string_view> caseNames) const {
  if (!value_->is_object()) failKind("a keyed container (object)");
  std::size_t found = 0;
  int count = 0;
  for (std::size_t i = 0; i < caseNames.size(); ++i) {
    if (value_->find(caseNames[i]) == value_->end()) continue;
    found = i;
    ++count;
  }
  if (count != 1) fail("Invalid number of keys found, expected one.");
  return OneCase{found, caseNames[found], (*this)[caseNames[found]]};
}

UUID Coding<UUID>::decode(const Decoder& d) {
  std::string s = d.string();
  auto u = UUID::parse(s);
  if (!u) d.fail("Attempted to decode UUID from invalid UUID string.");
  return *u;
}

// ---- Encoder ---------------------------------------------------------------------------------------

Encoder::Encoder(json& node, DateStrategy strategy, std::string path)
    : node_(&node), strategy_(strategy), path_(std::move(path)) {}

void Encoder::fail(std::string message) const { throw EncodeError(Error{path_, std::move(message)}); }

void Encoder::encodeWith(std::string_view key, const std::function<void(Encoder&)>& body) {
  if (!node_->is_object()) *node_ = json::object();
  std::string k(key);
  if (!text::isValidUTF8(k)) fail("Invalid UTF-8 in a key.");
  json child;
  Encoder e(child, strategy_, childPath(path_, key));
  body(e);
  (*node_)[k] = std::move(child);
}

void Encoder::appendWith(const std::function<void(Encoder&)>& body) {
  if (!node_->is_array()) *node_ = json::array();
  json child;
  Encoder e(child, strategy_, indexPath(path_, node_->size()));
  body(e);
  node_->push_back(std::move(child));
}

void Encoder::emptyArray() {
  if (!node_->is_array()) *node_ = json::array();
}
void Encoder::emptyObject() {
  if (!node_->is_object()) *node_ = json::object();
}
void Encoder::null() { *node_ = nullptr; }
void Encoder::boolean(bool b) { *node_ = b; }
void Encoder::integer(std::int64_t i) { *node_ = i; }
void Encoder::unsignedInteger(std::uint64_t u) { *node_ = u; }

void Encoder::number(double d) {
  if (!std::isfinite(d)) fail("Unable to encode " + std::to_string(d) + " directly in JSON.");
  constexpr double limit = 9007199254740992.0;  // 2^53
  if (d == std::trunc(d) && std::fabs(d) <= limit)
    *node_ = static_cast<std::int64_t>(d);
  else
    *node_ = d;
}

void Encoder::string(std::string_view s) {
  if (!text::isValidUTF8(s)) fail("Invalid UTF-8 in a string.");
  *node_ = std::string(s);
}

void Encoder::date(Date d) {
  switch (strategy_) {
    case DateStrategy::secondsSince2001:
      if (!d.isFinite()) fail("Unable to encode a non-finite date.");
      number(d.timeIntervalSinceReferenceDate());
      return;
    case DateStrategy::secondsSince1970:
      if (!d.isFinite()) fail("Unable to encode a non-finite date.");
      number(d.timeIntervalSince1970());
      return;
    case DateStrategy::iso8601: {
      auto s = iso8601String(d);
      if (!s) fail("Unable to encode the date as ISO 8601 text.");
      *node_ = *s;
      return;
    }
  }
}

void Encoder::raw(std::string_view jsonText) {
  json parsed;
  std::optional<std::string> refusal;
  try {
    refusal = parseBounded(jsonText, parsed);
  } catch (const std::exception& e) {
    refusal = e.what();
  }
  if (refusal) fail("Invalid JSON text: " + *refusal);
  *node_ = std::move(parsed);
}

// ---- Entry points ----------------------------------------------------------------------------------

namespace {

// The parser's own message names the last token it read, which can be the whole of a long input
// (an unterminated string, say): keep a prefix, cut at a character boundary.
std::string parserMessage(const char* what) {
  constexpr std::size_t limit = 240;
  std::string message(what);
  if (message.size() <= limit) return message;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
  message.resize(cut);
  return message + "...";
}

}  // namespace

Expected<void, Error> decodeWith(std::string_view text, DateStrategy strategy,
                                 const std::function<void(const Decoder&)>& body) {
  json root;
  try {
    if (auto refusal = parseBounded(text, root))
      return unexpected(Error{"", "The given data was not valid JSON. " + *refusal});
  } catch (const json::exception& e) {
    return unexpected(Error{"", "The given data was not valid JSON. " + parserMessage(e.what())});
  }
  try {
    body(Decoder(root, strategy));
  } catch (const DecodeError& e) {
    return unexpected(e.error);
  } catch (const json::exception& e) {
    return unexpected(Error{"", parserMessage(e.what())});
  }
  return {};
}

Expected<std::string, Error> encodeWith(DateStrategy strategy, Formatting formatting,
                                        const std::function<void(Encoder&)>& body) {
  json root;
  try {
    Encoder e(root, strategy);
    body(e);
    return root.dump(formatting == Formatting::pretty ? 2 : -1);
  } catch (const EncodeError& e) {
    return unexpected(e.error);
  } catch (const json::exception& e) {
    return unexpected(Error{"", e.what()});
  }
}

}  // namespace vossa::json
