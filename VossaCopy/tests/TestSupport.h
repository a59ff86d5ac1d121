#pragma once
// Helpers of the catalogue's tests: temporary folders with fixture bundles, and running vossa-copy.

#include <Foundation/Files.h>
#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Manifest.h>

#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace copy_test {

// Writes `<bundle>/<language>.lproj/<file>` with the text.
inline void writeTable(const std::string& bundle, const std::string& language, const std::string& file,
                       const std::string& text) {
  const std::string folder = vossa::joinPath(bundle, language + ".lproj");
  ASSERT_FALSE(vossa::createDirectories(folder));
  ASSERT_FALSE(vossa::writeFileAtomically(vossa::joinPath(folder, file), text));
}

struct ProgramResult {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

inline std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the program with only the given environment.
inline ProgramResult run(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {}) {
  std::string command = "env -i";
  for (const auto& [k, v] : environment) command += " " + shellQuoted(k + "=" + v);
  command += " " + shellQuoted(program);
  for (const auto& a : arguments) command += " " + shellQuoted(a);
  command += " 2>&1";
  ProgramResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// One member's text through a vossa-copy program and its resource bundle, in a forced language
// (English for ""): the member's name followed by its arguments.
inline std::string evaluatedIn(const std::string& language, const std::vector<std::string>& memberAndArguments,
                               const std::string& tool = VOSSA_COPY_TOOL) {
  std::vector<std::string> arguments{"eval"};
  arguments.insert(arguments.end(), memberAndArguments.begin(), memberAndArguments.end());
  std::map<std::string, std::string> environment;
  if (!language.empty()) environment["VOSSA_LANGUAGE"] = language;
  auto r = run(tool, arguments, environment);
  EXPECT_EQ(r.status, 0) << (memberAndArguments.empty() ? "" : memberAndArguments[0]) << ": " << r.output;
  if (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
  return r.output;
}

// The text of one member of a namespace (its first text) in a forced language (English for ""),
// read in this process through the bundle built next to the test program; `argument`, when given,
// fills a format's one text argument.
inline std::string memberText(const std::string& language, const std::string& nameSpace, const std::string& member,
                              const std::string& argument = "") {
  using namespace vossa::copy;
  vossa::LanguageEnvironment environment;
  if (!language.empty()) environment.vossaLanguage = language;
  const auto bundle = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "VossaKit_VossaCopy.bundle";
  auto catalogue = Catalogue::open(bundle.string(), environment);
  if (!catalogue) return "(no bundle)";
  for (const auto& m : manifest()) {
    if (m.nameSpace != nameSpace || m.member != member || m.texts.empty()) continue;
    const auto& t = m.texts[0];
    if (argument.empty()) return catalogue->text(t.key, t.english);
    const Argument args[] = {Argument(std::string_view(argument))};
    return catalogue->format(t.key, t.english, args);
  }
  return "(no member " + member + ")";
}

}  // namespace copy_test
