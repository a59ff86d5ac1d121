// Makes the catalogue's members from its manifest.
//
//   vossa-copy-generate <output folder> <manifest file>...
//
// For every manifest file (one namespace) it writes include/VossaCopy/Generated/<namespace>.h with
// the declarations and src/<namespace>.cpp with the definitions of every member that is not
// marked "custom"; it also writes include/VossaCopy/Generated/All.h (every namespace header) and
// the manifest as data with the evaluator of vossa-copy: src/Manifest.<namespace>.cpp for each
// namespace, src/ManifestParts.h and src/CatalogueManifest.cpp joining them. A file is rewritten
// only when its text changes. The manifest's format is described in manifest/README.md.

#include <Foundation/Files.h>
#include <Foundation/JSON.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using vossa::json::Decoder;

// The namespaces of the catalogue in file order; a manifest naming another one is refused.
const std::vector<std::string> kNamespaceOrder = {
    "Copy.Blocks",   "Copy.BreatheWindow", "Copy",          "Copy.Blocking",  "Copy.Toasts",
    "Copy.Notifications", "Copy.Announce", "Copy.When",     "Copy.ReadyMade", "Copy.FirstRun",
    "Copy.FocusFilter", "Copy.Guard",      "Copy.Insights", "Copy.Lists",     "Copy.Window",
    "Copy.BreatheView", "Copy.Menus",      "Copy.KeyboardMap", "Copy.Pause",  "Copy.Popover",
    "Copy.Settings", "Copy.Sheets",        "Copy.Shortcuts", "Copy.TabPage",  "Copy.Today",
    "Copy.Widgets",  "Copy.Controls",      "Copy.Shell",    "Copy.Keys",      "Format",
    "Copy.ExtensionPrompt",
};

const std::set<std::string> kCppKeywords = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "concept",
    "const", "consteval", "constexpr", "constinit", "continue", "default", "delete", "do", "double", "else",
    "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int",
    "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr", "operator", "or", "private",
    "protected", "public", "register", "requires", "return", "short", "signed", "sizeof", "static",
    "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "while", "xor"};

struct Arg {
  std::string label, name, type;
};

struct Piece {
  bool isArg = false;
  std::string literal;  // a literal piece, or the argument's name
};

struct Case {
  std::string when;           // C++ condition (generated members) or a description (custom ones)
  std::string use;            // another member of the namespace that gives this case's text
  bool hasText = false;
  std::vector<Piece> pieces;  // for a fixed, keyed or constant text: one literal piece
};

struct Text {  // one key of a member
  std::string key, english, condition;
  bool isFormat = false;
  std::vector<std::string> argNames;  // in placeholder order
};

struct Member {
  std::string nameSpace, member, cpp, kind, key;
  bool custom = false;
  std::vector<Arg> args, values;
  std::vector<Case> cases;
  std::vector<Text> texts;
};

struct Failure {
  std::string message;
};

[[noreturn]] void failWith(const std::string& where, const std::string& message) {
  throw Failure{where + ": " + message};
}

void onlyKeys(const Decoder& d, const std::set<std::string>& allowed, const std::string& where) {
  if (!d.isObject()) failWith(where, "expected an object");
  for (const auto& k : d.keys())
    if (!allowed.count(k)) failWith(where, "unknown field \"" + k + "\"");
}

std::string cppType(const std::string& type) {
  if (type == "text") return "std::string_view";
  if (type == "text?") return "std::optional<std::string_view>";
  if (type == "int") return "std::int64_t";
  if (type == "bool") return "bool";
  if (type == "seconds") return "double";
  if (type == "date") return "vossa::Date";
  if (type == "locale") return "const vossa::Locale&";
  if (type == "timeZone") return "const vossa::TimeZone&";
  return {};
}

// The labels of "name(a:_:b:)", or none for a member without an argument list.
std::vector<std::string> labelsOf(const std::string& member, std::string& base) {
  auto open = member.find('(');
  if (open == std::string::npos) {
    base = member;
    return {};
  }
  base = member.substr(0, open);
  std::vector<std::string> labels;
  std::string inner = member.substr(open + 1, member.size() - open - 2);
  std::size_t start = 0;
  while (start < inner.size()) {
    auto colon = inner.find(':', start);
    if (colon == std::string::npos) break;
    labels.push_back(inner.substr(start, colon - start));
    start = colon + 1;
  }
  return labels;
}

std::vector<Piece> readPieces(const Decoder& d, const std::string& where) {
  std::vector<Piece> out;
  if (d.isString()) {
    out.push_back({false, d.string()});
    return out;
  }
  if (!d.isArray()) failWith(where, "a text is a string or a list of pieces");
  for (const auto& e : d.elements()) {
    if (e.isString()) {
      out.push_back({false, e.string()});
    } else {
      onlyKeys(e, {"arg"}, where);
      out.push_back({true, e.decode<std::string>("arg")});
    }
  }
  return out;
}

// The key of a format: literal pieces with "%" doubled, "%@" for a text, "%lld" for an integer.
Text makeText(const Member& m, const std::vector<Piece>& pieces, bool isFormat, const std::string& where) {
  Text t;
  t.isFormat = isFormat;
  for (const auto& p : pieces) {
    if (!p.isArg) {
      if (!isFormat) {
        t.english += p.literal;
        continue;
      }
      for (char c : p.literal) {
        t.english += c;
        if (c == '%') t.english += '%';
      }
      continue;
    }
    if (!isFormat) failWith(where, "a plain text has no arguments");
    const Arg* found = nullptr;
    for (const auto& a : m.args)
      if (a.name == p.literal) found = &a;
    for (const auto& a : m.values)
      if (a.name == p.literal) found = &a;
    if (!found) failWith(where, "no argument or value named \"" + p.literal + "\"");
    if (found->type == "text" || found->type == "text?")
      t.english += "%@";
    else if (found->type == "int")
      t.english += "%lld";
    else
      failWith(where, "only text and int arguments go into a text, not \"" + found->type + "\"");
    t.argNames.push_back(found->name);
  }
  return t;
}

Member readMember(const Decoder& d, const std::string& nameSpace, const std::string& where0) {
  onlyKeys(d, {"member", "cpp", "kind", "key", "custom", "args", "values", "text", "cases"}, where0);
  Member m;
  m.nameSpace = nameSpace;
  m.member = d.decode<std::string>("member");
  const std::string where = nameSpace + "." + m.member;
  m.kind = d.decode<std::string>("kind");
  if (m.kind != "fixed" && m.kind != "func" && m.kind != "keyed" && m.kind != "constant")
    failWith(where, "kind must be fixed, func, keyed or constant");
  m.custom = d.decodeIfPresent<bool>("custom").value_or(false);
  std::string base;
  auto labels = labelsOf(m.member, base);
  m.cpp = d.decodeIfPresent<std::string>("cpp").value_or(base);
  if (kCppKeywords.count(m.cpp)) m.cpp += "_";
  if (auto a = d.ifPresent("args")) {
    for (const auto& e : a->elements()) {
      onlyKeys(e, {"label", "name", "type"}, where);
      Arg arg{e.decode<std::string>("label"), e.decode<std::string>("name"), e.decode<std::string>("type")};
      if (cppType(arg.type).empty()) failWith(where, "unknown argument type \"" + arg.type + "\"");
      m.args.push_back(arg);
    }
  }
  if (auto v = d.ifPresent("values")) {
    if (!m.custom) failWith(where, "only custom members have computed values");
    for (const auto& e : v->elements()) {
      onlyKeys(e, {"name", "type"}, where);
      m.values.push_back({"", e.decode<std::string>("name"), e.decode<std::string>("type")});
    }
  }
  if (labels.size() != m.args.size()) failWith(where, "the member's labels and its args differ in number");
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i] != m.args[i].label) failWith(where, "argument " + std::to_string(i + 1) + " has the label \"" +
                                                          m.args[i].label + "\", the member says \"" + labels[i] + "\"");
  if ((m.kind == "fixed" || m.kind == "constant") && !m.args.empty()) failWith(where, "takes no arguments");
  if (m.kind == "keyed") {
    m.key = d.decode<std::string>("key");
  } else if (d.contains("key")) {
    failWith(where, "only keyed members have a key");
  }
  if (d.contains("text") && d.contains("cases")) failWith(where, "either text or cases");
  if (auto t = d.ifPresent("text")) {
    Case c;
    c.hasText = true;
    c.pieces = readPieces(*t, where);
    m.cases.push_back(c);
  } else if (auto cs = d.ifPresent("cases")) {
    if (m.kind != "func") failWith(where, "only func members have cases");
    auto elements = cs->elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const auto& e = elements[i];
      onlyKeys(e, {"when", "text", "use"}, where);
      Case c;
      c.when = e.decodeIfPresent<std::string>("when").value_or("");
      c.use = e.decodeIfPresent<std::string>("use").value_or("");
      if (auto t = e.ifPresent("text")) {
        c.hasText = true;
        c.pieces = readPieces(*t, where);
      }
      if (c.hasText == !c.use.empty()) failWith(where, "each case has either a text or a member to use");
      if (!m.custom && c.when.empty() && i + 1 != elements.size())
        failWith(where, "only the last case goes without a condition");
      if (!m.custom && !c.when.empty() && i + 1 == elements.size())
        failWith(where, "the last case is the general one and has no condition");
      m.cases.push_back(c);
    }
  } else if (!m.custom) {
    failWith(where, "a member needs a text or cases");
  }
  if (m.kind == "fixed" || m.kind == "constant") {
    if (m.cases.size() != 1 || m.cases[0].pieces.size() != 1 || m.cases[0].pieces[0].isArg)
      failWith(where, "a fixed or constant member has one plain text");
  }
  // The keys.
  for (const auto& c : m.cases) {
    if (!c.hasText) continue;
    bool isFormat = m.kind == "func" || (m.kind == "keyed" && !m.args.empty());
    if (m.kind == "constant") continue;
    Text t = makeText(m, c.pieces, isFormat, where);
    t.key = m.kind == "keyed" ? m.key : t.english;
    t.condition = c.when;
    m.texts.push_back(t);
  }
  return m;
}

std::string literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string cppNamespace(const std::string& nameSpace) {
  std::string out = "vossa::copy::";
  for (char c : nameSpace) out += c == '.' ? std::string("::") : std::string(1, c);
  return out;
}

bool isPlainReturn(const Member& m) {  // kept once, returned by reference
  return m.kind == "fixed" || m.kind == "constant" || (m.kind == "keyed" && m.args.empty());
}

std::string signature(const Member& m) {
  std::string s = (isPlainReturn(m) ? "const std::string& " : "std::string ") + m.cpp + "(";
  for (std::size_t i = 0; i < m.args.size(); ++i) {
    if (i) s += ", ";
    s += cppType(m.args[i].type) + " " + m.args[i].name;
  }
  return s + ")";
}

std::string argumentExpression(const Member& m, const std::string& name) {
  for (const auto& a : m.args)
    if (a.name == name) {
      if (a.type == "text?") return "Argument(*" + name + ")";
      if (a.type == "int") return "Argument(std::int64_t{" + name + "})";
      return "Argument(" + name + ")";
    }
  return "Argument(" + name + ")";
}

std::string lookupCall(const Member& m, const Text& t) {
  if (!t.isFormat) return "lookupText(" + literal(t.key) + ", " + literal(t.english) + ")";
  std::string s = "lookupFormat(" + literal(t.key) + ", " + literal(t.english) + ", {";
  for (std::size_t i = 0; i < t.argNames.size(); ++i) {
    if (i) s += ", ";
    s += argumentExpression(m, t.argNames[i]);
  }
  return s + "})";
}

std::string memberBody(const Member& m) {
  std::string s = signature(m) + " {\n";
  if (m.kind == "constant") {
    s += "  static const std::string kept(" + literal(m.cases[0].pieces[0].literal) + ");\n  return kept;\n";
  } else if (isPlainReturn(m)) {
    s += "  static const std::string kept = " + lookupCall(m, m.texts[0]) + ";\n  return kept;\n";
  } else {
    std::size_t textIndex = 0;
    for (const auto& c : m.cases) {
      std::string result;
      if (c.hasText)
        result = lookupCall(m, m.texts[textIndex++]);
      else
        result = "std::string(" + c.use + "())";
      if (c.when.empty())
        s += "  return " + result + ";\n";
      else
        s += "  if (" + c.when + ") return " + result + ";\n";
    }
  }
  return s + "}\n";
}

void writeIfChanged(const std::string& path, const std::string& text) {
  if (auto old = vossa::readFile(path); old && *old == text) return;
  if (auto dir = path.substr(0, path.rfind('/')); vossa::createDirectories(dir))
    failWith(path, "cannot create the folder");
  if (vossa::writeFileAtomically(path, text)) failWith(path, "cannot write the file");
}

std::string headerFor(const std::string& nameSpace, const std::vector<Member>& members) {
  std::string h = "// Generated from the catalogue's manifest (" + nameSpace + ".json); do not edit.\n#pragma once\n\n";
  bool needsFoundation = false;
  for (const auto& m : members)
    for (const auto& a : m.args)
      if (a.type == "date" || a.type == "locale" || a.type == "timeZone") needsFoundation = true;
  if (needsFoundation)
    h += "#include <Foundation/Date.h>\n#include <Foundation/Locale.h>\n#include <Foundation/TimeZone.h>\n\n";
  h += "#include <cstdint>\n#include <optional>\n#include <string>\n#include <string_view>\n\n";
  h += "namespace " + cppNamespace(nameSpace).substr(0) + " {\n\n";
  for (const auto& m : members) {
    std::string note = "// " + m.member + ": " + m.kind + (m.key.empty() ? "" : " \"" + m.key + "\"") +
                       (m.custom ? ", written by hand" : "");
    if (m.cpp != m.member.substr(0, m.member.find('('))) note += " (C++ name " + m.cpp + ")";
    h += note + "\n";
    for (const auto& t : m.texts)
      h += "//   " + (t.condition.empty() ? std::string() : t.condition + ": ") + t.english + "\n";
    h += signature(m) + ";\n";
  }
  h += "\n}  // namespace " + cppNamespace(nameSpace) + "\n";
  return h;
}

std::string sourceFor(const std::string& nameSpace, const std::vector<Member>& members) {
  std::string s = "// Generated from the catalogue's manifest (" + nameSpace + ".json); do not edit.\n";
  s += "#include <VossaCopy/Generated/" + nameSpace + ".h>\n#include <VossaCopy/Catalogue.h>\n\n";
  s += "namespace " + cppNamespace(nameSpace) + " {\n\n";
  for (const auto& m : members)
    if (!m.custom) s += memberBody(m) + "\n";
  s += "}  // namespace " + cppNamespace(nameSpace) + "\n";
  return s;
}

// The body of the function that calls member `m` with arguments read from text.
std::string evaluatorBody(const Member& m) {
  std::string s;
  std::string call;
  s += "  in.expectCount(" + std::to_string(m.args.size()) + ");\n";
  for (std::size_t i = 0; i < m.args.size(); ++i) {
    const auto& a = m.args[i];
    std::string reader = a.type == "text"    ? "text"
                         : a.type == "text?" ? "optionalText"
                         : a.type == "int"   ? "integer"
                         : a.type == "bool"  ? "boolean"
                         : a.type == "seconds" ? "seconds"
                         : a.type == "date"  ? "date"
                         : a.type == "locale" ? "locale"
                                              : "timeZone";
    s += "  auto a" + std::to_string(i) + " = in." + reader + "(" + std::to_string(i) + ");\n";
    if (i) call += ", ";
    call += "*a" + std::to_string(i);
  }
  s += "  if (!in.ok()) return std::nullopt;\n";
  s += "  return std::string(" + cppNamespace(m.nameSpace) + "::" + m.cpp + "(" + call + "));\n";
  return s;
}

// The name of the function that appends one namespace's members to the manifest.
std::string partFunction(const std::string& nameSpace) {
  std::string out = "append";
  for (char c : nameSpace)
    if (c != '.') out += c;
  return out;
}

// One namespace's members of the manifest as data (src/ManifestRows.h): constant tables of their
// names, arguments and texts, and an evaluator function for each member with arguments. The
// manifest is split by namespace and written as data so that no function and no translation unit
// holds the whole catalogue as code (one initialiser of every member took the compiler minutes and
// gigabytes with the sanitizers on).
std::string manifestPartSource(const std::string& ns, const std::vector<Member>& members) {
  std::string s = "// Generated from the catalogue's manifest (" + ns + ".json); do not edit.\n";
  s += "#include \"ManifestParts.h\"\n\n#include <VossaCopy/Generated/" + ns + ".h>\n\n";
  s += "#include \"EvaluationArguments.h\"\n#include \"ManifestRows.h\"\n\n";
  s += "namespace vossa::copy::manifest_parts {\n\nnamespace {\nnamespace VOSSA_FILE {\n\n";
  std::string arguments, texts, rows, evaluators;
  std::size_t argumentCount = 0, textCount = 0;
  for (std::size_t index = 0; index < members.size(); ++index) {
    const Member& m = members[index];
    std::string call;
    if (!m.args.empty()) {
      call = "evaluate" + std::to_string(index);
      evaluators += "std::optional<std::string> " + call + "(EvaluationArguments& in) {\n" + evaluatorBody(m) + "}\n\n";
    } else {
      // The member itself; its type picks the overload of its name that takes no argument.
      call = std::string(isPlainReturn(m) ? "nullptr, " : "nullptr, nullptr, ") + "&" + cppNamespace(m.nameSpace) +
             "::" + m.cpp;
    }
    rows += "    {" + literal(m.member) + ", " + literal(m.cpp) + ", " + literal(m.kind) + ", " +
            (m.custom ? "true" : "false") + ", " + std::to_string(argumentCount) + ", " + std::to_string(m.args.size()) +
            ", " + std::to_string(textCount) + ", " + std::to_string(m.texts.size()) + ", " + call + "},\n";
    for (const auto& a : m.args) {
      arguments += "    {" + literal(a.label) + ", " + literal(a.name) + ", " + literal(a.type) + "},\n";
      ++argumentCount;
    }
    for (const auto& t : m.texts) {
      texts += "    {" + literal(t.key) + ", " + literal(t.english) + ", " + (t.isFormat ? "true" : "false") + ", " +
               literal(t.condition) + "},\n";
      ++textCount;
    }
  }
  s += evaluators;
  // An empty table still has one element, which no row reaches.
  s += "constexpr ManifestArgument kArguments[] = {\n" + (arguments.empty() ? "    {},\n" : arguments) + "};\n\n";
  s += "constexpr ManifestText kTexts[] = {\n" + (texts.empty() ? "    {},\n" : texts) + "};\n\n";
  s += "const Row kRows[] = {\n" + (rows.empty() ? "    {},\n" : rows) + "};\n\n";
  s += "}  // namespace VOSSA_FILE\n}  // namespace\n\n";
  s += "void " + partFunction(ns) + "(std::vector<ManifestMember>& out) {\n";
  s += "  appendRows(out, " + literal(ns) + ", std::span(VOSSA_FILE::kRows, " + std::to_string(members.size()) +
       "), VOSSA_FILE::kArguments, VOSSA_FILE::kTexts);\n";
  s += "}\n\n}  // namespace vossa::copy::manifest_parts\n";
  return s;
}

std::string manifestPartsHeader(const std::vector<std::pair<std::string, std::vector<Member>>>& all) {
  std::string s = "// Generated from the catalogue's manifest; do not edit.\n#pragma once\n\n";
  s += "#include <VossaCopy/Manifest.h>\n\n#include <vector>\n\nnamespace vossa::copy::manifest_parts {\n\n";
  for (const auto& [ns, members] : all) s += "void " + partFunction(ns) + "(std::vector<ManifestMember>& out);\n";
  s += "\n}  // namespace vossa::copy::manifest_parts\n";
  return s;
}

std::string manifestSource(const std::vector<std::pair<std::string, std::vector<Member>>>& all) {
  std::size_t count = 0;
  for (const auto& [ns, members] : all) count += members.size();
  std::string s = "// Generated from the catalogue's manifest; do not edit.\n";
  s += "#include \"ManifestParts.h\"\n\n";
  s += "namespace vossa::copy {\n\nconst std::vector<ManifestMember>& manifest() {\n";
  s += "  static const std::vector<ManifestMember> members = [] {\n";
  s += "    std::vector<ManifestMember> out;\n    out.reserve(" + std::to_string(count) + ");\n";
  for (const auto& [ns, members] : all) s += "    manifest_parts::" + partFunction(ns) + "(out);\n";
  s += "    return out;\n  }();\n  return members;\n}\n\n}  // namespace vossa::copy\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vossa-copy-generate <output folder> <manifest file>...\n");
    return 2;
  }
  const std::string out = argv[1];
  try {
    std::map<std::string, std::vector<Member>> byNamespace;
    for (int i = 2; i < argc; ++i) {
      const std::string path = argv[i];
      auto text = vossa::readFile(path);
      if (!text) failWith(path, "cannot read the file");
      std::string nameSpace;
      std::vector<Member> members;
      std::optional<Failure> inner;
      auto r = vossa::json::decodeWith(*text, vossa::json::DateStrategy::secondsSince2001, [&](const Decoder& d) {
        try {
          onlyKeys(d, {"namespace", "members"}, path);
          nameSpace = d.decode<std::string>("namespace");
          for (const auto& e : d["members"].elements()) members.push_back(readMember(e, nameSpace, path));
        } catch (const Failure& f) {
          inner = f;
        }
      });
      if (inner) throw *inner;
      if (!r) failWith(path, r.error().description());
      if (std::find(kNamespaceOrder.begin(), kNamespaceOrder.end(), nameSpace) == kNamespaceOrder.end())
        failWith(path, "unknown namespace \"" + nameSpace + "\"");
      std::string fileName = path.substr(path.rfind('/') + 1);
      if (fileName != nameSpace + ".json") failWith(path, "the file of namespace " + nameSpace + " is " + nameSpace + ".json");
      std::set<std::string> seen;
      for (const auto& m : members)
        if (!seen.insert(m.member).second) failWith(path, "member " + m.member + " is listed twice");
      byNamespace[nameSpace] = std::move(members);
    }

    // One key is one text everywhere: a key used as a format and as a plain text must read the
    // same both ways, and a keyed key has one English default.
    std::map<std::string, const Text*> keys;
    for (const auto& [ns, members] : byNamespace)
      for (const auto& m : members)
        for (const auto& t : m.texts) {
          auto [it, added] = keys.emplace(t.key, &t);
          if (!added && (it->second->english != t.english || (it->second->isFormat != t.isFormat &&
                                                              t.english.find('%') != std::string::npos)))
            failWith(ns + "." + m.member, "the key " + literal(t.key) + " has another text elsewhere");
        }

    std::vector<std::pair<std::string, std::vector<Member>>> ordered;
    for (const auto& ns : kNamespaceOrder)
      if (auto it = byNamespace.find(ns); it != byNamespace.end()) ordered.emplace_back(ns, it->second);

    std::string all = "// Generated from the catalogue's manifest; do not edit.\n#pragma once\n\n";
    for (const auto& [ns, members] : ordered) {
      writeIfChanged(out + "/include/VossaCopy/Generated/" + ns + ".h", headerFor(ns, members));
      writeIfChanged(out + "/src/" + ns + ".cpp", sourceFor(ns, members));
      all += "#include <VossaCopy/Generated/" + ns + ".h>\n";
    }
    writeIfChanged(out + "/include/VossaCopy/Generated/All.h", all);
    for (const auto& [ns, members] : ordered)
      writeIfChanged(out + "/src/Manifest." + ns + ".cpp", manifestPartSource(ns, members));
    writeIfChanged(out + "/src/ManifestParts.h", manifestPartsHeader(ordered));
    writeIfChanged(out + "/src/CatalogueManifest.cpp", manifestSource(ordered));
  } catch (const Failure& f) {
    std::fprintf(stderr, "vossa-copy-generate: %s\n", f.message.c_str());
    return 1;
  }
  return 0;
}
