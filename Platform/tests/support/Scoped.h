#pragma once
// Settings of the process that a test changes for its own duration and puts back afterwards.

#include <Foundation/InfoDictionary.h>

#include <optional>
#include <string>

namespace vossa::testsupport {

// Sets (or, given nullopt, unsets) an environment variable; the previous state comes back at the end.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Installs an information dictionary as the main one; the previous one comes back at the end.
// JSON text that does not parse installs an empty dictionary.
class ScopedInfo {
 public:
  explicit ScopedInfo(const std::string& json);
  explicit ScopedInfo(InfoDictionary info);
  ~ScopedInfo();
  ScopedInfo(const ScopedInfo&) = delete;
  ScopedInfo& operator=(const ScopedInfo&) = delete;

 private:
  InfoDictionary previous_;
};

// Sets ICU's default locale, which a process takes from the system's language (LANG) when it
// starts; the previous default comes back at the end.
class ScopedDefaultLocale {
 public:
  explicit ScopedDefaultLocale(const char* name);
  ~ScopedDefaultLocale();
  ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
  ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

 private:
  std::string previous_;
};

}  // namespace vossa::testsupport
