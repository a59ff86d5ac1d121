/*
 * Does the byte-level work for shared files: reads limited by maxBytes, atomic writes with mode
 * 0644, and removal that ignores errors.
 */
#include <SharedState/SharedFile.h>

#include <Foundation/Files.h>

#include <filesystem>

namespace vossa::shared::shared_file {

std::optional<std::string> readBytes(const std::string& path) { return readFile(path, maxBytes); }

std::error_code writeBytes(const std::string& path, std::string_view bytes) {
  return writeFileAtomically(path, bytes, 0644);
}

void removeItem(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace vossa::shared::shared_file
