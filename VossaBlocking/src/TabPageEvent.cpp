/*
 * Turns the text fields of a tab page's request into one typed event, or none if the event is
 * missing, unknown or lacks a field it needs.
 */
#include <VossaBlocking/TabPageEvent.h>

#include <Foundation/Numbers.h>

namespace vossa::blocking {

std::optional<TabPageEvent> TabPageEvent::fromFields(const std::map<std::string, std::string>& fields) {
  auto item = [&](const char* name) -> const std::string* {
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  };
  auto integer = [&](const char* name) -> std::optional<std::int64_t> {
    const std::string* text = item(name);
    // An absent number and an unreadable one look the same to the callers below.
    return text ? readInteger(*text) : std::nullopt;
  };
  auto flag = [&](const char* name) {
    const std::string* text = item(name);
    // Only the exact text "true" counts; "True" and "1" are false.
    return text && *text == "true";
  };

  const std::string* event = item("event");
  if (!event) return std::nullopt;
  if (*event == "begin") return Begin{integer("minutes").value_or(1)};
  if (*event == "finished") {
    const std::string* seconds = item("seconds");
    return Finished{flag("completed"), seconds ? readDecimal(*seconds).value_or(0) : 0,
                    integer("minutes").value_or(1)};
  }
  if (*event == "stayOff") return StayOff{flag("checkIn")};
  if (*event == "mood") {
    const std::string* mood = item("mood");
    if (!mood) return std::nullopt;
    return Mood{*mood};
  }
  if (*event == "open") {
    // Unlike "begin", which falls back to 1, opening without a readable number of minutes is
    // refused.
    auto minutes = integer("minutes");
    if (!minutes) return std::nullopt;
    return Open{*minutes};
  }
  return std::nullopt;
}

}  // namespace vossa::blocking
