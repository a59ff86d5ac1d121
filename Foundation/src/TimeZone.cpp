/*
 * Wraps ICU time zones in a value type whose copies share one immutable Impl. The factories pair
 * an ICU zone with the identifier to report, and refuse input they cannot represent; the host's
 * zone falls back to UTC when ICU cannot name it. Offsets are then computed by the ICU zone for a
 * given date.
 */
#include <Foundation/TimeZone.h>

#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vossa {

// Shared between copies, so it must not change once a TimeZone holds it.
struct TimeZone::Impl {
  std::string identifier;
  std::unique_ptr<const icu::TimeZone> zone;
};

namespace {
namespace VOSSA_FILE {

std::string utf8Of(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

bool isUnknownZone(const icu::TimeZone& zone) {
  icu::UnicodeString id;
  zone.getID(id);
  return id == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID, -1, US_INV);
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<TimeZone> TimeZone::fromIdentifier(std::string_view identifier) {
  // The length limit also keeps the cast to int32_t below lossless.
  if (identifier.empty() || identifier.size() > 200) return std::nullopt;
  icu::UnicodeString id = icu::UnicodeString::fromUTF8(
      icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())));
  // ICU answers an unknown identifier with a copy of "Etc/Unknown" (which behaves as GMT); that is
  // no zone here, and neither is asking for "Etc/Unknown" itself.
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  if (!zone || VOSSA_FILE::isUnknownZone(*zone)) return std::nullopt;
  auto impl = std::make_shared<Impl>();
  // Keeps the caller's spelling, not an ID read back from ICU.
  impl->identifier = std::string(identifier);
  impl->zone = std::move(zone);
  return TimeZone(std::move(impl));
}

std::optional<TimeZone> TimeZone::fromSecondsFromGMT(int seconds) {
  // Eighteen hours either way, both ends included.
  constexpr int limit = 18 * 3600;
  if (seconds < -limit || seconds > limit) return std::nullopt;
  std::string identifier = "GMT";
  if (seconds != 0) {
    int magnitude = std::abs(seconds);
    char buffer[32];
    // -19800 splits into 5, 30 and 0 and is named "GMT-0530"; 20 has leftover seconds and becomes
    // "GMT+000020". Zero stays plain "GMT".
    int h = magnitude / 3600, m = magnitude / 60 % 60, s = magnitude % 60;
    if (s == 0)
      std::snprintf(buffer, sizeof buffer, "%c%02d%02d", seconds < 0 ? '-' : '+', h, m);
    else
      std::snprintf(buffer, sizeof buffer, "%c%02d%02d%02d", seconds < 0 ? '-' : '+', h, m, s);
    identifier += buffer;
  }
  auto impl = std::make_shared<Impl>();
  impl->identifier = identifier;
  // ICU takes milliseconds; the limit above keeps the product within 64800000, well inside an int.
  impl->zone = std::make_unique<icu::SimpleTimeZone>(seconds * 1000, icu::UnicodeString::fromUTF8(identifier));
  return TimeZone(std::move(impl));
}

TimeZone TimeZone::current() {
  // Detected afresh on each call, with no result kept here.
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  if (host && !VOSSA_FILE::isUnknownZone(*host)) {
    icu::UnicodeString id;
    host->getID(id);
    auto impl = std::make_shared<Impl>();
    impl->identifier = VOSSA_FILE::utf8Of(id);
    impl->zone = std::move(host);
    return TimeZone(std::move(impl));
  }
  return utc();
}

TimeZone TimeZone::utc() {
  // Made once; every copy shares the immutable zone.
  static const std::shared_ptr<const Impl> shared = [] {
    auto impl = std::make_shared<Impl>();
    impl->identifier = "UTC";
    impl->zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC", -1, US_INV)));
    return std::shared_ptr<const Impl>(std::move(impl));
  }();
  return TimeZone(shared);
}

const std::string& TimeZone::identifier() const { return impl_->identifier; }

std::optional<int> TimeZone::secondsFromGMT(Date date) const {
  double t = date.timeIntervalSinceReferenceDate();
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The two
  // bounds themselves are also outside.
  if (!(t > Date::distantPast().timeIntervalSinceReferenceDate() &&
        t < Date::distantFuture().timeIntervalSinceReferenceDate()))
    return std::nullopt;
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // ICU counts milliseconds from 1970, hence the shift from the 2001 reference date; false says
  // the time is GMT, not local wall time.
  impl_->zone->getOffset((t + Date::secondsFrom1970To2001) * 1000.0, false, raw, dst, status);
  if (U_FAILURE(status)) return std::nullopt;
  // The standard offset and the daylight saving part are summed before the division: 3600000 +
  // 3600000 gives 7200.
  return static_cast<int>((static_cast<int64_t>(raw) + dst) / 1000);
}

// Returns a new copy that the caller must delete; the shared zone stays untouched.
icu::TimeZone* TimeZone::makeICUZone() const { return impl_->zone->clone(); }

}  // namespace vossa
