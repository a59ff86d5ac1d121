/*
 * Splits a format into literal text and placeholders and puts the pieces to two uses. The
 * tokenizer reads one piece at an index and moves the index past it, so both loops end at the
 * format's size. placeholderSignature is strict: it gives the kinds in argument order, or nothing
 * for a format it refuses. fillFormat is lenient: a placeholder it can't fill costs that value,
 * not the whole text.
 */
#include <VossaCopy/Placeholders.h>

#include <charconv>

namespace vossa::copy {
namespace {
namespace VOSSA_FILE {

// One piece of a format: literal text, or a placeholder (position 0 when it is a plain one).
struct Token {
  enum class Type { literal, placeholder, invalid } type = Type::literal;
  std::string_view text;  // the literal (for a "%%": "%")
  PlaceholderKind kind = PlaceholderKind::text;
  int position = 0;
};

// Reads the token at `i` and moves `i` past it.
Token next(std::string_view f, std::size_t& i) {
  if (f[i] != '%') {
    std::size_t end = f.find('%', i);
    if (end == std::string_view::npos) end = f.size();
    Token t{Token::Type::literal, f.substr(i, end - i)};
    i = end;
    return t;
  }
  std::size_t j = i + 1;
  if (j < f.size() && f[j] == '%') {
    i = j + 1;
    return {Token::Type::literal, "%"};
  }
  int position = 0;
  if (j < f.size() && f[j] >= '1' && f[j] <= '9') {
    std::size_t k = j;
    while (k < f.size() && f[k] >= '0' && f[k] <= '9' && k - j < 3) ++k;
    // Positions run from 1 to 99: "%12$@" is read, while "%123$@" and "%5@" leave j on the digit
    // and end as invalid.
    if (k < f.size() && f[k] == '$' && k - j <= 2) {
      std::from_chars(f.data() + j, f.data() + k, position);
      j = k + 1;
    }
  }
  // A "%" at the very end leaves j equal to the size, where substr gives an empty piece instead of
  // throwing.
  if (f.substr(j, 1) == "@") {
    i = j + 1;
    return {Token::Type::placeholder, {}, PlaceholderKind::text, position};
  }
  if (f.substr(j, 3) == "lld") {
    i = j + 3;
    return {Token::Type::placeholder, {}, PlaceholderKind::integer, position};
  }
  // Steps past the "%" alone, so what follows is read as literal text and fillFormat writes both
  // unchanged.
  i = i + 1;
  return {Token::Type::invalid, "%"};
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<PlaceholderSignature> placeholderSignature(std::string_view format) {
  using VOSSA_FILE::Token;
  PlaceholderSignature plain;
  std::vector<std::optional<PlaceholderKind>> positional;
  bool sawPlain = false, sawPositional = false;
  std::size_t i = 0;
  while (i < format.size()) {
    Token t = VOSSA_FILE::next(format, i);
    if (t.type == Token::Type::invalid) return std::nullopt;
    if (t.type != Token::Type::placeholder) continue;
    if (t.position == 0) {
      sawPlain = true;
      plain.kinds.push_back(t.kind);
      continue;
    }
    sawPositional = true;
    auto index = static_cast<std::size_t>(t.position - 1);
    if (positional.size() <= index) positional.resize(index + 1);
    // A position may repeat, as in "%1$@ %1$@", but with one kind.
    if (positional[index] && *positional[index] != t.kind) return std::nullopt;
    positional[index] = t.kind;
  }
  if (sawPlain && sawPositional) return std::nullopt;
  if (!sawPositional) return plain;
  PlaceholderSignature out;
  for (const auto& k : positional) {
    // A gap is refused: "%2$@" alone says nothing of argument 1.
    if (!k) return std::nullopt;
    out.kinds.push_back(*k);
  }
  return out;
}

std::string fillFormat(std::string_view format, std::span<const Argument> arguments) {
  using VOSSA_FILE::Token;
  std::string out;
  out.reserve(format.size() + 16);
  std::size_t nextPlain = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    Token t = VOSSA_FILE::next(format, i);
    if (t.type != Token::Type::placeholder) {
      out += t.text;
      continue;
    }
    std::size_t index = t.position == 0 ? nextPlain++ : static_cast<std::size_t>(t.position - 1);
    if (index >= arguments.size()) continue;
    const Argument& a = arguments[index];
    if (t.kind == PlaceholderKind::text) {
      if (auto s = std::get_if<std::string_view>(&a)) out += *s;
    } else if (auto n = std::get_if<std::int64_t>(&a)) {
      // The longest value, the smallest 64-bit integer, takes 20 characters.
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, *n);
      out.append(buf, r.ptr);
    }
  }
  return out;
}

}  // namespace vossa::copy
