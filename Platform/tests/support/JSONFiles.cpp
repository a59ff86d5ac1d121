/*
 * Parses JSON text or a file's content without throwing: parse errors and unreadable files both
 * come back as a discarded value.
 */
#include "JSONFiles.h"

#include <Foundation/Files.h>

namespace vossa::testsupport {

nlohmann::json parsedJSON(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

nlohmann::json writtenJSON(const std::string& path) {
  auto text = vossa::readFile(path);
  if (!text) return nlohmann::json(nlohmann::json::value_t::discarded);
  return parsedJSON(*text);
}

}  // namespace vossa::testsupport
