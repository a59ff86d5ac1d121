// Lists joined by ICU's list formatter.
#include <Foundation/ListFormat.h>

#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace vossa {

namespace {
namespace VOSSA_FILE {

std::string plainJoin(std::span<const std::string> items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += items[i];
  }
  return out;
}

}  // namespace VOSSA_FILE
}  // namespace

// An empty list gives an empty string. The locale decides the separators and the word before the
// last item.
std::string joinedList(std::span<const std::string> items, const Locale& locale) {
  using namespace VOSSA_FILE;
  if (items.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(
      icu::Locale(locale.identifier().c_str()), ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
  // Without a formatter the items are still shown, as "a, b, c" with no joining word.
  if (U_FAILURE(status) || !formatter) return plainJoin(items);
  std::vector<icu::UnicodeString> texts;
  texts.reserve(items.size());
  // ICU works on UTF-16, so the UTF-8 items are converted here and the result is converted back
  // below.
  for (const std::string& item : items) texts.push_back(icu::UnicodeString::fromUTF8(item));
  icu::UnicodeString joined;
  formatter->format(texts.data(), static_cast<int32_t>(texts.size()), joined, status);
  if (U_FAILURE(status)) return plainJoin(items);
  std::string out;
  // toUTF8String appends to its argument, so out starts empty.
  joined.toUTF8String(out);
  return out;
}

}  // namespace vossa
