#pragma once
// JSON in tests: what code under test wrote, parsed so tests compare it by value (key order and
// number spelling aside), and the stored text of a value.

#include <Foundation/JSON.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace vossa::testsupport {

// The parsed text; a discarded value (is_discarded()) when it is not JSON.
nlohmann::json parsedJSON(const std::string& text);
// The parsed content of the file; a discarded value when it cannot be read or is not JSON.
nlohmann::json writtenJSON(const std::string& path);

// The value's JSON text as the store writes it (dates as seconds since 2001, or `strategy`); a
// value that cannot be written fails the test and gives an empty text.
template <class T>
std::string written(const T& value, json::DateStrategy strategy = json::DateStrategy::secondsSince2001) {
  auto text = json::encode(value, strategy);
  EXPECT_TRUE(text) << text.error().description();
  return text ? *text : std::string();
}

}  // namespace vossa::testsupport
