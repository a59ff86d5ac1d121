#include <Foundation/Collation.h>
#include <Foundation/Text.h>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <vector>

namespace vossa {

struct NameCollator::Impl {
  // Null when ICU could not open a collator for the locale (nor the root one): then names sort by
  // their scalar values, still in one total order.
  std::unique_ptr<icu::Collator> collator;
};

NameCollator::NameCollator(const Locale& locale) : impl_(std::make_unique<Impl>()) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::createCanonical(locale.identifier().c_str()), status));
  if (U_FAILURE(status) || !collator) return;
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  if (U_FAILURE(status)) return;
  impl_->collator = std::move(collator);
}

NameCollator::~NameCollator() = default;
NameCollator::NameCollator(NameCollator&&) noexcept = default;
NameCollator& NameCollator::operator=(NameCollator&&) noexcept = default;

int NameCollator::compare(std::string_view a, std::string_view b) const {
  if (!impl_->collator) return text::compareScalars(a, b);
  UErrorCode status = U_ZERO_ERROR;
  const auto result = impl_->collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                   icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  if (U_FAILURE(status)) return text::compareScalars(a, b);
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

std::string NameCollator::sortKey(std::string_view utf8) const {
  if (!impl_->collator) {
    // The byte order of UTF-8 is the order of its scalar values.
    return text::nfc(utf8);
  }
  const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::vector<uint8_t> key(64);
  int32_t length = impl_->collator->getSortKey(text, key.data(), static_cast<int32_t>(key.size()));
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(length));
    length = impl_->collator->getSortKey(text, key.data(), length);
  }
  // The key ends in a zero byte, which plays no part in the order.
  if (length > 0) --length;
  return std::string(reinterpret_cast<const char*>(key.data()), static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace vossa
