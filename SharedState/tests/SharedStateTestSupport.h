#pragma once
// Small helpers shared by the SharedState tests.

#include <Foundation/InfoDictionary.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace vossa::shared::testing {

// A fresh folder under /tmp, removed with everything in it at the end of the test.
struct TempFolder {
  std::string path;
  TempFolder() {
    char tmpl[] = "/tmp/vossa-sharedtest-XXXXXX";
    if (char* made = mkdtemp(tmpl)) path = made;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Installs an information dictionary for the test and puts the previous one back afterwards.
struct ScopedInfo {
  InfoDictionary previous = InfoDictionary::main();
  explicit ScopedInfo(const std::string& json) { InfoDictionary::setMain(*InfoDictionary::parse(json)); }
  ~ScopedInfo() { InfoDictionary::setMain(previous); }
};

// Sets an environment variable for the test and restores it afterwards.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> previous;
  ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) previous = v;
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (previous)
      setenv(name.c_str(), previous->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

}  // namespace vossa::shared::testing
