#pragma once
// One wording for times of day and durations, used everywhere:
//   time(date, locale, timeZone)  the short time of day of the locale ("21:15", "9:15 PM")
//   remaining(seconds)            a time left: "under a minute", "5 m", "1 h", "1 h 30 m"
//   countdown(seconds)            a running clock: "90:01"
//   shortMinutes(seconds)         compact minutes: "25m"
//   screenTime(seconds)           a total of time spent: "0 m", "1 h 0 m"
// Durations are seconds; a negative or NaN duration counts as none and an infinite or huge one is
// clamped (to 9e18 seconds), so every whole number stays within 64 bits.

#include <VossaCopy/Generated/Format.h>
