#pragma once
// A temporary folder for fixture desktop entries, and a scoped environment variable.

#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vossa::platform::testing {

class EntryFolders {
 public:
  EntryFolders() : folder_({.prefix = "vossa-entries"}) {}

  const std::string& root() const { return folder_.path(); }
  std::string path(std::string_view relative) const { return folder_.path() + "/" + std::string(relative); }

  // Writes the file (making its folders) and gives its path.
  std::string write(std::string_view relative, std::string_view content) const {
    const std::string p = path(relative);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

 private:
  testsupport::TempFolder folder_;
};

using ScopedEnvironment = testsupport::ScopedEnv;

}  // namespace vossa::platform::testing
