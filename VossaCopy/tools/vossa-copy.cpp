// vossa-copy: the text catalogue from the command line.
//
//   vossa-copy lang                       the language state and the resource bundle in use
//   vossa-copy website <path>             Copy.website(path)
//   vossa-copy eval <member> [args...]    a member's text: "Copy.When.on" or "Copy.When.on(_:at:)";
//                                         texts as given ("" is none for an optional one), integers
//                                         in decimal, flags true/false, seconds as numbers, dates
//                                         as ISO 8601, locales and zones by identifier
//   vossa-copy members                    every member: namespace, member, kind
//   vossa-copy keys                       every key with its kind and its member
//   vossa-copy check [bundle folder]      checks the translation tables (default: the bundle in use)

#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Manifest.h>

#include "EvaluationArguments.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace vossa::copy;

// Keeps one line per entry: line breaks and tabs inside a text are written as \n and \t.
std::string oneLine(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

int usage() {
  std::fputs(
      "usage: vossa-copy lang | website <path> | eval <member> [args...] | members | keys | check [bundle]\n",
      stderr);
  return 2;
}

int evaluate(const std::string& name, const std::vector<std::string>& args) {
  const std::string_view full = name;
  const auto open = full.find('(');
  const auto dot = full.substr(0, open).rfind('.');
  if (dot == std::string_view::npos) {
    std::fprintf(stderr, "vossa-copy: name a member with its namespace, like Copy.When.at\n");
    return 2;
  }
  const std::string_view nameSpace = full.substr(0, dot), member = full.substr(dot + 1);
  std::vector<const ManifestMember*> found;
  for (const auto& m : manifest())
    if (m.nameSpace == nameSpace && (m.member == member || m.cppName == member)) found.push_back(&m);
  if (found.size() > 1) {
    std::erase_if(found, [&](const ManifestMember* m) { return m->arguments.size() != args.size(); });
  }
  if (found.empty()) {
    std::fprintf(stderr, "vossa-copy: no member %s\n", name.c_str());
    return 2;
  }
  if (found.size() > 1) {
    std::fprintf(stderr, "vossa-copy: %s names several members; give its argument labels\n", name.c_str());
    return 2;
  }
  EvaluationArguments in(args);
  auto text = found.front()->evaluate(in);
  if (!text) {
    std::fprintf(stderr, "vossa-copy: %s: %s\n", name.c_str(), in.error().c_str());
    return 2;
  }
  std::printf("%s\n", text->c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  const std::vector<std::string> rest(argv + 2, argv + argc);

  if (command == "lang" && rest.empty()) {
    std::string languages;
    for (const auto& l : Copy::languages()) languages += (languages.empty() ? "" : " ") + l;
    const auto& forced = Copy::language();
    std::printf("languages: %s\n", languages.c_str());
    std::printf("language: %s\n", forced ? forced->c_str() : "(none)");
    std::printf("shownLanguage: %s\n", std::string(Copy::shownLanguage()).c_str());
    std::printf("table: %s\n", Catalogue::shared().tableLanguage().c_str());
    std::printf("resourceBundle: %s\n", Catalogue::shared().resourceBundlePath().c_str());
    return 0;
  }
  if (command == "website" && rest.size() <= 1) {
    std::printf("%s\n", Copy::website(rest.empty() ? std::string_view() : std::string_view(rest[0])).c_str());
    return 0;
  }
  if (command == "eval" && !rest.empty()) {
    return evaluate(rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()));
  }
  if (command == "members" && rest.empty()) {
    for (const auto& m : manifest())
      std::printf("%s\t%s\t%s\n", std::string(m.nameSpace).c_str(), std::string(m.member).c_str(),
                  std::string(m.kind).c_str());
    return 0;
  }
  if (command == "keys" && rest.empty()) {
    for (const auto& m : manifest()) {
      for (const auto& t : m.texts)
        std::printf("%s\t%s\t%s.%s\n", std::string(m.kind).c_str(), oneLine(t.key).c_str(),
                    std::string(m.nameSpace).c_str(), std::string(m.member).c_str());
    }
    return 0;
  }
  if (command == "check" && rest.size() <= 1) {
    const std::string bundle = rest.empty() ? Catalogue::shared().resourceBundlePath() : rest[0];
    const auto problems = checkTables(bundle);
    for (const auto& p : problems) std::printf("%s\n", oneLine(p).c_str());
    if (problems.empty()) std::printf("every table of %s is sound\n", bundle.c_str());
    return problems.empty() ? 0 : 1;
  }
  return usage();
}
