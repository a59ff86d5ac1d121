#pragma once
// JSON that code under test wrote, parsed so tests compare it by value (key order and number
// spelling aside).

#include <nlohmann/json.hpp>

#include <string>

namespace vossa::testsupport {

// The parsed text; a discarded value (is_discarded()) when it is not JSON.
nlohmann::json parsedJSON(const std::string& text);
// The parsed content of the file; a discarded value when it cannot be read or is not JSON.
nlohmann::json writtenJSON(const std::string& path);

}  // namespace vossa::testsupport
