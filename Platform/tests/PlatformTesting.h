#pragma once
// Small helpers of the platform tests: a temporary folder and scoped environment variables.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vossa::platform::testing {

// A new empty folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vossa-platform-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets (or with no value, removes) an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Stand-ins of programs in a folder that becomes the whole PATH: each run writes its argv (its
// own name first), one word a line, to a record named after the program.
class RecordingPrograms {
 public:
  explicit RecordingPrograms(std::initializer_list<const char*> programs = {}) : path_("PATH", bin_.path()) {
    for (const char* program : programs) add(program);
  }

  // Adds a recording stand-in, or a program with the given script.
  void add(const std::string& program, const std::string& script = {}) {
    const std::string file = bin_ / program;
    std::ofstream(file) << (script.empty() ? "#!/bin/sh\n"
                                             "out=\"" + records_.path() + "/${0##*/}\"\n"
                                             "printf '%s\\n' \"${0##*/}\" \"$@\" > \"$out.tmp\"\n"
                                             "/bin/mv \"$out.tmp\" \"$out\"\n"
                                           : script);
    ::chmod(file.c_str(), 0755);
  }

  // The argv a stand-in ran with, waiting generously for it to finish writing; none when it
  // never ran.
  std::optional<std::vector<std::string>> recorded(const std::string& program) const {
    const std::string file = records_ / program;
    for (int i = 0; i < 3000 && !std::filesystem::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::vector<std::string> argv;
    for (std::string line; std::getline(in, line);) argv.push_back(line);
    return argv;
  }
  // Whether a stand-in has run (without waiting).
  bool ran(const std::string& program) const { return std::filesystem::exists(records_ / program); }

 private:
  TempFolder bin_, records_;
  ScopedEnv path_;
};

}  // namespace vossa::platform::testing
