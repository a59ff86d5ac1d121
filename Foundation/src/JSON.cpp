#include <Foundation/JSON.h>
#include <Foundation/PlainJSON.h>
#include <Foundation/Text.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vossa::json {

using nlohmann::json;

std::string Error::description() const { return path.empty() ? message : path + ": " + message; }

DecodeError::DecodeError(Error e) : std::runtime_error(e.description()), error(std::move(e)) {}
EncodeError::EncodeError(Error e) : std::runtime_error(e.description()), error(std::move(e)) {}

namespace {
namespace VOSSA_FILE {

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

}  // namespace VOSSA_FILE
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
namespace VOSSA_FILE {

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

}  // namespace VOSSA_FILE
}  // namespace

// ---- Dates ---------------------------------------------------------------------------

namespace {
namespace VOSSA_FILE {
// The instants the shared-file form can write: 0001-01-01T00:00:00Z up to the end of 9999, UTC.
constexpr double firstISOSecond = -62135596800.0;
constexpr double endOfISOSeconds = 253402300800.0;
}  // namespace VOSSA_FILE
}  // namespace

std::optional<std::string> iso8601String(Date d) {
  double t = std::floor(d.timeIntervalSince1970());
  if (!(t >= VOSSA_FILE::firstISOSecond && t < VOSSA_FILE::endOfISOSeconds)) return std::nullopt;
  auto secs = static_cast<std::int64_t>(t);
  std::int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  std::int64_t rem = secs - days * 86400;
  std::int64_t y;
  unsigned m, day;
  VOSSA_FILE::civilFromDays(days, y, m, day);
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
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > static_cast<int>(VOSSA_FILE::daysInMonth(y, static_cast<unsigned>(mo))) ||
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
  std::int64_t days = VOSSA_FILE::daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  std::int64_t secs = days * 86400 + h * 3600 + mi * 60 + se - offset;
  // An offset can carry a written date out of the years 1 to 9999 in UTC, where the form cannot
  // write it back: what is read must be writable.
  auto t = static_cast<double>(secs);
  if (!(t >= VOSSA_FILE::firstISOSecond && t < VOSSA_FILE::endOfISOSeconds)) return std::nullopt;
  return Date::fromTimeIntervalSince1970(t);
}

// ---- Document ------------------------------------------------------------------------------------

namespace detail {

// A parsed JSON text as one flat array of values in document order: a container is followed by
// its members or elements, each with everything inside it, and knows where that run ends. Every
// value knows its container and its key (a member) or place (an element), so a path is worked out
// only when a message needs it. Texts (strings and keys, unescaped) live in one buffer. The parser
// is the same as for a whole document, fed through its event interface, so what is accepted and
// every message about text that is not JSON are the same as before; only the value tree and its
// many small allocations are gone.
class Document {
 public:
  enum class Kind : std::uint8_t { null, boolean, integer, unsignedInteger, floating, string, object, array };
  static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

  struct Value {
    Kind kind = Kind::null;
    bool boolean = false;
    std::uint32_t parent = none;
    std::uint32_t end = 0;    // one past the last value inside it (itself + 1 for a scalar)
    std::uint32_t count = 0;  // members or elements of a container
    std::uint32_t keyAt = 0, keyLength = 0;  // a member's key in the texts; an element's place in keyAt
    std::uint32_t textAt = 0, textLength = 0;  // a string's text
    union {
      std::int64_t integer;
      std::uint64_t unsignedInteger;
      double floating = 0;
    };
  };

  const Value& at(std::uint32_t i) const { return values_[i]; }
  std::string_view text(std::uint32_t at, std::uint32_t length) const { return {texts_.data() + at, length}; }
  std::string_view key(const Value& v) const { return text(v.keyAt, v.keyLength); }
  std::string_view string(const Value& v) const { return text(v.textAt, v.textLength); }

  // The member with this key; of several with one key the last, as a whole document keeps it.
  std::uint32_t member(std::uint32_t object, std::string_view key) const {
    std::uint32_t found = none;
    for (std::uint32_t i = object + 1; i < values_[object].end; i = values_[i].end) {
      const Value& v = values_[i];
      // Length and first byte first: most keys differ there, and the keys are short.
      if (v.keyLength == key.size() && (key.empty() || (texts_[v.keyAt] == key[0] && this->key(v) == key))) found = i;
    }
    return found;
  }

  // The path of a value: its container's path, then ".key" or "[place]".
  std::string path(std::uint32_t i) const {
    const Value& v = values_[i];
    if (v.parent == none) return {};
    std::string p = path(v.parent);
    if (values_[v.parent].kind == Kind::array) {
      p += '[';
      p += std::to_string(v.keyAt);
      p += ']';
    } else {
      if (!p.empty()) p += '.';
      p += key(v);
    }
    return p;
  }

  // A scalar as a value of the whole-document library, for messages that render it as before.
  nlohmann::json scalar(std::uint32_t i) const {
    const Value& v = values_[i];
    switch (v.kind) {
      case Kind::boolean: return v.boolean;
      case Kind::integer: return v.integer;
      case Kind::unsignedInteger: return v.unsignedInteger;
      case Kind::floating: return v.floating;
      case Kind::string: return std::string(string(v));
      default: return nullptr;
    }
  }

  // Reads plain text straight from its bytes (see PlainReader); false leaves the document empty
  // and the text to parse().
  bool parsePlain(std::string_view text);
  // Reads the text with the parser; gives the parser's message when it is not JSON.
  std::optional<std::string> parse(std::string_view text);

  // Empties the document, keeping its room for the next text unless that room has grown large.
  void clear() {
    constexpr std::size_t keptBytes = 64 * 1024;
    if (texts_.capacity() > keptBytes || values_.capacity() * sizeof(Value) > keptBytes) {
      values_ = {};
      texts_ = {};
    }
    values_.clear();
    texts_.clear();
  }

 private:
  friend class DocumentBuilder;
  std::vector<Value> values_;
  std::string texts_;
};

// Fills a document value by value, in document order; both readers below drive it.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(Document& d) : d_(d) {}

  void addNull() { add(Document::Kind::null); }
  void addBoolean(bool b) { add(Document::Kind::boolean).boolean = b; }
  void addInteger(std::int64_t i) { add(Document::Kind::integer).integer = i; }
  void addUnsigned(std::uint64_t u) { add(Document::Kind::unsignedInteger).unsignedInteger = u; }
  void addFloating(double f) { add(Document::Kind::floating).floating = f; }
  void addString(std::string_view s) {
    Document::Value& v = add(Document::Kind::string);
    v.textAt = static_cast<std::uint32_t>(d_.texts_.size());
    v.textLength = static_cast<std::uint32_t>(s.size());
    d_.texts_ += s;
  }
  // The key of the member that comes next.
  void key(std::string_view k) {
    keyAt_ = static_cast<std::uint32_t>(d_.texts_.size());
    keyLength_ = static_cast<std::uint32_t>(k.size());
    d_.texts_ += k;
  }
  void open(Document::Kind kind) {
    add(kind);
    open_ = static_cast<std::uint32_t>(d_.values_.size() - 1);
  }
  void close() {
    d_.values_[open_].end = static_cast<std::uint32_t>(d_.values_.size());
    open_ = d_.values_[open_].parent;
  }

 private:
  Document::Value& add(Document::Kind kind) {
    const auto index = static_cast<std::uint32_t>(d_.values_.size());
    Document::Value& v = d_.values_.emplace_back();
    v.kind = kind;
    v.end = index + 1;
    if (open_ != Document::none) {
      Document::Value& container = d_.values_[open_];
      v.parent = open_;
      if (container.kind == Document::Kind::object) {
        v.keyAt = keyAt_;
        v.keyLength = keyLength_;
      } else {
        v.keyAt = container.count;
      }
      ++container.count;
    }
    return v;
  }

  Document& d_;
  std::uint32_t open_ = Document::none;  // the innermost open container
  std::uint32_t keyAt_ = 0, keyLength_ = 0;
};

// The parser's events, handed to a builder.
class ParserEvents {
 public:
  using Json = nlohmann::json;
  explicit ParserEvents(DocumentBuilder& b) : b_(b) {}

  bool null() { return b_.addNull(), true; }
  bool boolean(bool b) { return b_.addBoolean(b), true; }
  bool number_integer(Json::number_integer_t i) { return b_.addInteger(i), true; }
  bool number_unsigned(Json::number_unsigned_t u) { return b_.addUnsigned(u), true; }
  bool number_float(Json::number_float_t f, const Json::string_t&) { return b_.addFloating(f), true; }
  bool string(Json::string_t& s) { return b_.addString(s), true; }
  bool binary(Json::binary_t&) { return true; }  // never in JSON text
  bool start_object(std::size_t) { return b_.open(Document::Kind::object), true; }
  bool key(Json::string_t& k) { return b_.key(k), true; }
  bool end_object() { return b_.close(), true; }
  bool start_array(std::size_t) { return b_.open(Document::Kind::array), true; }
  bool end_array() { return b_.close(), true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = e.what();
    return false;
  }

  std::optional<std::string> error;

 private:
  DocumentBuilder& b_;
};

// Reads the plain JSON the coder itself writes straight from its bytes: strings of printable
// ASCII without escapes, integers of up to 18 digits, finite normal floating-point numbers, and
// little nesting. It gives up on anything else (an escape, other text, a long or tiny number,
// deep nesting, any mistake) and leaves that text to the parser, which reads it again from the
// start; so what is accepted, every value read and every message stay the parser's. Of the texts
// it reads, each value is the one the parser gives: integers come out signed when written with a
// minus and unsigned otherwise, and numbers with a fraction or an exponent are rounded to the
// nearest double as the parser's strtod does.
class PlainReader {
 public:
  PlainReader(std::string_view text, DocumentBuilder& builder)
      : p_(text.data()), end_(text.data() + text.size()), b_(builder) {}

  bool read() {
    skipSpace();
    if (!value(0)) return false;
    skipSpace();
    return p_ == end_;
  }

 private:
  static constexpr int maxDepth = 32;

  bool at(char c) const { return p_ != end_ && *p_ == c; }
  void skipSpace() {
    if (p_ != end_ && static_cast<unsigned char>(*p_) > ' ') return;
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool value(int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return container(depth + 1, Document::Kind::object);
      case '[': return container(depth + 1, Document::Kind::array);
      case '"': {
        std::string_view s;
        if (!string(s)) return false;
        b_.addString(s);
        return true;
      }
      case 't': return word("true") && (b_.addBoolean(true), true);
      case 'f': return word("false") && (b_.addBoolean(false), true);
      case 'n': return word("null") && (b_.addNull(), true);
      default: return number();
    }
  }

  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }

  // At the opening quote; stops after the closing one.
  bool string(std::string_view& out) { return (p_ = plain::scanString(p_, end_, out)) != nullptr; }

  // An object or an array: at its opening bracket; stops after the closing one.
  bool container(int depth, Document::Kind kind) {
    if (depth > maxDepth) return false;
    const bool keyed = kind == Document::Kind::object;
    const char closer = keyed ? '}' : ']';
    ++p_;
    b_.open(kind);
    skipSpace();
    if (at(closer)) {
      ++p_;
      b_.close();
      return true;
    }
    for (;;) {
      if (keyed) {
        std::string_view k;
        if (!at('"') || !string(k)) return false;
        b_.key(k);
        skipSpace();
        if (!at(':')) return false;
        ++p_;
        skipSpace();
      }
      if (!value(depth)) return false;
      skipSpace();
      if (at(',')) {
        ++p_;
        skipSpace();
        continue;
      }
      if (!at(closer)) return false;
      ++p_;
      b_.close();
      return true;
    }
  }

  bool number() {
    PlainNumber n;
    if (!(p_ = plain::scanNumber(p_, end_, n))) return false;
    if (!n.whole)
      b_.addFloating(n.floating);
    else if (n.negative)
      b_.addInteger(n.integer);
    else
      b_.addUnsigned(static_cast<std::uint64_t>(n.integer));
    return true;
  }

  const char* p_;
  const char* end_;
  DocumentBuilder& b_;
};

bool Document::parsePlain(std::string_view text) {
  if (text.size() >= none) return false;
  texts_.reserve(text.size());
  values_.reserve(text.size() / 12 + 2);
  DocumentBuilder builder(*this);
  if (PlainReader(text, builder).read()) return true;
  clear();
  return false;
}

std::optional<std::string> Document::parse(std::string_view text) {
  if (text.size() >= none) return "The text is too long.";
  clear();
  DocumentBuilder builder(*this);
  ParserEvents events(builder);
  nlohmann::json::sax_parse(text, &events);
  return events.error;
}

}  // namespace detail

// ---- Decoder ---------------------------------------------------------------------------------------

using detail::Document;

namespace {
namespace VOSSA_FILE {

// preview() for a value of a document.
std::string preview(const Document& d, std::uint32_t i) {
  const Document::Value& v = d.at(i);
  switch (v.kind) {
    case Document::Kind::object: return v.count == 0 ? "an empty object" : "an object";
    case Document::Kind::array: return v.count == 0 ? "an empty array" : "an array";
    default: return preview(d.scalar(i));
  }
}

}  // namespace VOSSA_FILE
}  // namespace

Decoder::Decoder(const Document& document, std::uint32_t node, DateStrategy strategy)
    : document_(&document), node_(node), strategy_(strategy) {}

const std::string& Decoder::path() const {
  if (!path_) path_ = document_->path(node_);
  return *path_;
}

bool Decoder::isNull() const { return document_->at(node_).kind == Document::Kind::null; }
bool Decoder::isObject() const { return document_->at(node_).kind == Document::Kind::object; }
bool Decoder::isArray() const { return document_->at(node_).kind == Document::Kind::array; }
bool Decoder::isString() const { return document_->at(node_).kind == Document::Kind::string; }
bool Decoder::isNumber() const {
  const auto k = document_->at(node_).kind;
  return k == Document::Kind::integer || k == Document::Kind::unsignedInteger || k == Document::Kind::floating;
}
bool Decoder::isBoolean() const { return document_->at(node_).kind == Document::Kind::boolean; }

void Decoder::fail(std::string message) const { throw DecodeError(Error{path(), std::move(message)}); }

void Decoder::failKind(std::string_view expected) const {
  fail("Expected to decode " + std::string(expected) + " but found " + VOSSA_FILE::preview(*document_, node_));
}

void Decoder::failOutOfRange() const {
  fail("Parsed JSON number <" + VOSSA_FILE::preview(*document_, node_) + "> does not fit.");
}

std::string Decoder::dump() const { return VOSSA_FILE::preview(*document_, node_); }

bool Decoder::contains(std::string_view key) const {
  if (!isObject()) return false;
  const std::uint32_t m = document_->member(node_, key);
  return m != Document::none && document_->at(m).kind != Document::Kind::null;
}

Decoder Decoder::operator[](std::string_view key) const {
  if (!isObject()) failKind("a keyed container (object)");
  const std::uint32_t m = document_->member(node_, key);
  if (m == Document::none || document_->at(m).kind == Document::Kind::null)
    throw DecodeError(Error{VOSSA_FILE::childPath(path(), key), "No value associated with key \"" + std::string(key) + "\"."});
  return Decoder(*document_, m, strategy_);
}

std::optional<Decoder> Decoder::ifPresent(std::string_view key) const {
  if (!isObject()) failKind("a keyed container (object)");
  const std::uint32_t m = document_->member(node_, key);
  if (m == Document::none || document_->at(m).kind == Document::Kind::null) return std::nullopt;
  return Decoder(*document_, m, strategy_);
}

std::vector<std::string> Decoder::keys() const {
  if (!isObject()) failKind("a keyed container (object)");
  std::vector<std::string> out;
  const Document::Value& object = document_->at(node_);
  for (std::uint32_t i = node_ + 1; i < object.end; i = document_->at(i).end)
    out.emplace_back(document_->key(document_->at(i)));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<Decoder> Decoder::elements() const {
  if (!isArray()) failKind("an unkeyed container (array)");
  const Document::Value& array = document_->at(node_);
  std::vector<Decoder> out;
  out.reserve(array.count);
  for (std::uint32_t i = node_ + 1; i < array.end; i = document_->at(i).end) out.emplace_back(*document_, i, strategy_);
  return out;
}

bool Decoder::boolean() const {
  if (!isBoolean()) failKind("Bool");
  return document_->at(node_).boolean;
}

std::string Decoder::string() const {
  if (!isString()) failKind("String");
  return std::string(document_->string(document_->at(node_)));
}

double Decoder::number() const {
  const Document::Value& v = document_->at(node_);
  switch (v.kind) {
    case Document::Kind::integer:
      return static_cast<double>(v.integer);
    case Document::Kind::unsignedInteger:
      return static_cast<double>(v.unsignedInteger);
    case Document::Kind::floating:
      if (!std::isfinite(v.floating)) failOutOfRange();
      return v.floating;
    default:
      failKind("Double");
  }
}

std::int64_t Decoder::int64() const {
  const Document::Value& v = document_->at(node_);
  switch (v.kind) {
    case Document::Kind::integer:
      return v.integer;
    case Document::Kind::unsignedInteger:
      if (v.unsignedInteger > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) failOutOfRange();
      return static_cast<std::int64_t>(v.unsignedInteger);
    case Document::Kind::floating:
      fail("Parsed JSON number <" + VOSSA_FILE::preview(*document_, node_) + "> does not fit in an integer.");
    default:
      failKind("an integer");
  }
}

std::uint64_t Decoder::uint64() const {
  const Document::Value& v = document_->at(node_);
  switch (v.kind) {
    case Document::Kind::integer:
      if (v.integer < 0) failOutOfRange();
      return static_cast<std::uint64_t>(v.integer);
    case Document::Kind::unsignedInteger:
      return v.unsignedInteger;
    case Document::Kind::floating:
      fail("Parsed JSON number <" + VOSSA_FILE::preview(*document_, node_) + "> does not fit in an integer.");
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
      if (!isString()) failKind("a date string");
      auto d = parseISO8601(document_->string(document_->at(node_)));
      if (!d) fail("Expected date string to be ISO8601-formatted.");
      return *d;
    }
  }
  fail("Unknown date strategy");
}

OneCase Decoder::oneCase(std::span<const std::string_view> caseNames) const {
  if (!isObject()) failKind("a keyed container (object)");
  std::size_t found = 0;
  std::uint32_t member = Document::none;
  int count = 0;
  for (std::size_t i = 0; i < caseNames.size(); ++i) {
    const std::uint32_t m = document_->member(node_, caseNames[i]);
    if (m == Document::none) continue;
    found = i;
    member = m;
    ++count;
  }
  if (count != 1) fail("Invalid number of keys found, expected one.");
  if (document_->at(member).kind == Document::Kind::null) (*this)[caseNames[found]];  // fails as missing
  return OneCase{found, caseNames[found], Decoder(*document_, member, strategy_)};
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
  Encoder e(child, strategy_, VOSSA_FILE::childPath(path_, key));
  body(e);
  (*node_)[k] = std::move(child);
}

void Encoder::appendWith(const std::function<void(Encoder&)>& body) {
  if (!node_->is_array()) *node_ = json::array();
  json child;
  Encoder e(child, strategy_, VOSSA_FILE::indexPath(path_, node_->size()));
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
    refusal = VOSSA_FILE::parseBounded(jsonText, parsed);
  } catch (const std::exception& e) {
    refusal = e.what();
  }
  if (refusal) fail("Invalid JSON text: " + *refusal);
  *node_ = std::move(parsed);
}

// ---- Entry points ----------------------------------------------------------------------------------

namespace {
namespace VOSSA_FILE {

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

}  // namespace VOSSA_FILE
}  // namespace

Expected<void, Error> decodeWith(std::string_view text, DateStrategy strategy,
                                 const std::function<void(const Decoder&)>& body) {
  // Each thread keeps one document for the next text to reuse, so reading many small texts does
  // not allocate a document's buffers every time; a decode inside a decode gets its own.
  thread_local Document spare;
  thread_local bool spareInUse = false;
  Document own;
  Document& document = spareInUse ? own : spare;
  struct Release {
    Document& document;
    bool& inUse;
    bool held;
    ~Release() {
      if (!held) return;
      document.clear();
      inUse = false;
    }
  } release{document, spareInUse, !spareInUse};
  spareInUse = true;
  // Text the plain reader takes is JSON nested no deeper than the bound, so only the rest needs
  // the nesting check and the parser.
  if (!document.parsePlain(text)) {
    if (nestsTooDeep(text))
      return unexpected(Error{"", "The given data was not valid JSON. Arrays and objects are nested more than " +
                                      std::to_string(maxNestingDepth) + " levels deep."});
    try {
      if (auto refusal = document.parse(text))
        return unexpected(Error{"", "The given data was not valid JSON. " + VOSSA_FILE::parserMessage(refusal->c_str())});
    } catch (const json::exception& e) {
      return unexpected(Error{"", "The given data was not valid JSON. " + VOSSA_FILE::parserMessage(e.what())});
    }
  }
  try {
    body(Decoder(document, 0, strategy));
  } catch (const DecodeError& e) {
    return unexpected(e.error);
  } catch (const json::exception& e) {
    return unexpected(Error{"", VOSSA_FILE::parserMessage(e.what())});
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
