#pragma once
// How a Block or an app list is recognised wherever it is shown: a colour and a symbol.
//
// Both are enumerations with stored values (see RawValue.h): rawValue(), fromRawValue<E>() and
// allCases<E>() give the stored values, the case with a stored value, and every case in order.
// An IdentitySymbol is stored as the name of a system symbol image ("moon.stars"), not as its
// case name. The symbols offered by the editors are blockSymbols and listSymbols.

#include <DomainModel/RawValue.h>

#include <array>
#include <cstddef>
#include <functional>

namespace vossa::domain {

enum class IdentityColor { lavender, periwinkle, sky, teal, sage, sand, rose, mauve };

enum class IdentitySymbol {
  sun,
  sunrise,
  moon,
  moonStars,
  book,
  leaf,
  cup,
  walk,
  house,
  briefcase,
  bed,
  heart,
  social,
  chat,
  video,
  news,
  games,
  shopping,
  mail,
};

template <>
struct RawValues<IdentityColor> {
  static constexpr std::string_view typeName = "IdentityColor";
  static constexpr std::array<std::pair<IdentityColor, std::string_view>, 8> table{{
      {IdentityColor::lavender, "lavender"},
      {IdentityColor::periwinkle, "periwinkle"},
      {IdentityColor::sky, "sky"},
      {IdentityColor::teal, "teal"},
      {IdentityColor::sage, "sage"},
      {IdentityColor::sand, "sand"},
      {IdentityColor::rose, "rose"},
      {IdentityColor::mauve, "mauve"},
  }};
};

template <>
struct RawValues<IdentitySymbol> {
  static constexpr std::string_view typeName = "IdentitySymbol";
  static constexpr std::array<std::pair<IdentitySymbol, std::string_view>, 19> table{{
      {IdentitySymbol::sun, "sun.max"},
      {IdentitySymbol::sunrise, "sunrise"},
      {IdentitySymbol::moon, "moon"},
      {IdentitySymbol::moonStars, "moon.stars"},
      {IdentitySymbol::book, "book"},
      {IdentitySymbol::leaf, "leaf"},
      {IdentitySymbol::cup, "cup.and.saucer"},
      {IdentitySymbol::walk, "figure.walk"},
      {IdentitySymbol::house, "house"},
      {IdentitySymbol::briefcase, "briefcase"},
      {IdentitySymbol::bed, "bed.double"},
      {IdentitySymbol::heart, "heart"},
      {IdentitySymbol::social, "bubble.left"},
      {IdentitySymbol::chat, "bubble.left.and.bubble.right"},
      {IdentitySymbol::video, "play.rectangle"},
      {IdentitySymbol::news, "newspaper"},
      {IdentitySymbol::games, "gamecontroller"},
      {IdentitySymbol::shopping, "bag"},
      {IdentitySymbol::mail, "envelope"},
  }};
};

// The twelve symbols offered when a Block is made or edited, in declaration order.
inline constexpr std::array<IdentitySymbol, 12> blockSymbols{
    IdentitySymbol::sun,   IdentitySymbol::sunrise, IdentitySymbol::moon,      IdentitySymbol::moonStars,
    IdentitySymbol::book,  IdentitySymbol::leaf,    IdentitySymbol::cup,       IdentitySymbol::walk,
    IdentitySymbol::house, IdentitySymbol::briefcase, IdentitySymbol::bed,     IdentitySymbol::heart,
};

namespace look_detail {
inline constexpr std::array<IdentitySymbol, 7> contentSymbols{
    IdentitySymbol::social, IdentitySymbol::chat,     IdentitySymbol::video, IdentitySymbol::news,
    IdentitySymbol::games,  IdentitySymbol::shopping, IdentitySymbol::mail,
};
constexpr std::array<IdentitySymbol, 19> appendingBlockSymbols() {
  std::array<IdentitySymbol, 19> out{};
  std::size_t i = 0;
  for (auto s : contentSymbols) out[i++] = s;
  for (auto s : blockSymbols) out[i++] = s;
  return out;
}
}  // namespace look_detail

// The symbols offered when an app list is made or edited: the seven content symbols, then
// blockSymbols in their order.
inline constexpr std::array<IdentitySymbol, 19> listSymbols = look_detail::appendingBlockSymbols();

// JSON: {"color": <IdentityColor string>, "symbol": <system symbol name>}, both required.
struct Look {
  IdentityColor color = IdentityColor::lavender;
  IdentitySymbol symbol = IdentitySymbol::sun;

  bool operator==(const Look&) const = default;

  static Look fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::Look> {
  std::size_t operator()(const vossa::domain::Look& l) const noexcept {
    return static_cast<std::size_t>(l.color) * 31u + static_cast<std::size_t>(l.symbol);
  }
};
