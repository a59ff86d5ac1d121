#pragma once
// Joining names into one phrase the way a locale writes a list: "Work and Read", "A, B and C" in
// en_GB, "A und B" in de. Backed by ICU's list formatter (the "and" list, wide form).
//
// Names: the list formatter's localizedString(byJoining:) for a locale is joinedList(items, locale).

#include <Foundation/Locale.h>

#include <span>
#include <string>

namespace vossa {

// The items joined for the locale: "" for none, the item itself for one. Items are UTF-8 (invalid
// bytes read as U+FFFD); should ICU fail, the items are joined by ", ".
std::string joinedList(std::span<const std::string> items, const Locale& locale);

}  // namespace vossa
