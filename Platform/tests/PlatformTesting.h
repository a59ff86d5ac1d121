#pragma once
// Small helpers of the platform tests: the shared temporary folder and scoped environment
// variables, and recording stand-in programs.

#include <support/RunUntil.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace vossa::platform::testing {

using vossa::testsupport::ScopedEnv;
using vossa::testsupport::TempFolder;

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
    vossa::testsupport::eventually([&] { return std::filesystem::exists(file); }, 30);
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
