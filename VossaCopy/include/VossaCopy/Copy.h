#pragma once
// The text catalogue: every user-facing text as a member of a namespace under Copy (made from the
// manifest, see VossaCopy/Generated/), plus the language state and the link to the web site.
//
// Members are functions: `Copy::Blocks::gentle()`, `Copy::When::at(time)`. A member named like a
// C++ keyword takes a trailing underscore (`delete_`).

#include <VossaCopy/Generated/All.h>

#include <Foundation/Locale.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::copy::Copy {

// The languages that can be forced with VOSSA_LANGUAGE: "es", "es-419", "de", "ja".
const std::vector<std::string>& languages();
// The forced language, or none.
const std::optional<std::string>& language();
// The language the interface shows.
std::string_view shownLanguage();
// The address of a page of the maker's web site in the shown language: the site root, the
// language's prefix ("es/", "de/", "ja/", none for English) and the path ("", "faq#g-ultra").
// "file:///" when the joined text is not a valid address.
std::string website(std::string_view path);
// The locale of the texts written beside the catalogue's (times, weekday names, names joined into
// a list): `preferred` (the environment's locale) when it speaks the shown language, else the
// shown language's own locale ("de" for a German interface on an English system), so that one line
// never mixes two languages.
Locale interfaceLocale(const Locale& preferred);

}  // namespace vossa::copy::Copy
