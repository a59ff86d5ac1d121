#include <Platform/AgentUnit.h>

#include <Foundation/Text.h>

#include <VossaIdentity.h>

#include <cstdio>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// What systemd accepts in the path of the program it starts.
bool isPlainProgramPath(std::string_view path) {
  if (!text::isValidUTF8(path)) return false;
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '$') return false;
  }
  return true;
}

// One word of a command line in double quotes: C escapes for quotes, backslashes, control
// characters and bytes outside UTF-8; "%%" and "$$" for the characters systemd expands.
std::string quotedWord(std::string_view word, bool escapeDollar) {
  const bool keepHighBytes = text::isValidUTF8(word);
  std::string out = "\"";
  for (unsigned char c : word) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '%') {
      out += "%%";
    } else if (c == '$' && escapeDollar) {
      out += "$$";
    } else if (c < 0x20 || c == 0x7f || (c >= 0x80 && !keepHighBytes)) {
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

}  // namespace VOSSA_FILE
}  // namespace

std::string agentUnitName() { return std::string(identity::keepAliveBundleID) + ".service"; }

std::string execStartOf(std::string_view executable) {
  using namespace VOSSA_FILE;
  // The program's path is taken as written (no variables); its arguments have "$" expanded.
  if (isPlainProgramPath(executable)) return quotedWord(executable, false);
  return "/usr/bin/env " + quotedWord(executable, true);
}

std::string agentUnitText(std::string_view bundlePath) {
  std::string executable(bundlePath);
  while (executable.size() > 1 && executable.back() == '/') executable.pop_back();
  executable += "/Contents/MacOS/VossaKeepAlive";
  return "[Unit]\n"
         "Description=Vossa keep-alive agent\n"
         "PartOf=graphical-session.target\n"
         "After=graphical-session.target\n"
         "\n"
         "[Service]\n"
         "Type=exec\n"
         "ExecStart=" +
         execStartOf(executable) +
         "\n"
         "Restart=always\n"
         "\n"
         "[Install]\n"
         "WantedBy=graphical-session.target\n";
}

}  // namespace vossa::platform
