#pragma once
// The catalogue's manifest as data: every member of every namespace with its kind, arguments and
// keys. Made by the generator from manifest/*.json together with the members themselves, so the
// two can never disagree. The table checker, the loader and vossa-copy read it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::copy {

class EvaluationArguments;

struct ManifestArgument {
  std::string_view label;  // "_" for an unlabelled argument
  std::string_view name;
  std::string_view type;  // text, text?, int, bool, seconds, date, locale, timeZone
};

struct ManifestText {
  std::string_view key;      // the key in the tables
  std::string_view english;  // the English text (for a format: with "%@", "%lld" and "%%")
  bool isFormat = false;     // a format whose arguments are filled in, or a plain text used as it is
  std::string_view condition;  // the case that picks this text; empty for the general one
};

struct ManifestMember {
  std::string_view nameSpace;  // "Copy.When"
  std::string_view member;     // "on(_:at:)"
  std::string_view cppName;    // "on"
  std::string_view kind;       // fixed, func, keyed, constant
  bool custom = false;         // written by hand in src/ rather than made by the generator
  std::vector<ManifestArgument> arguments;
  std::vector<ManifestText> texts;
  // Calls the member with arguments given as text (vossa-copy); none when an argument does not read.
  std::function<std::optional<std::string>(EvaluationArguments&)> evaluate;
};

// Every member, namespaces in file order, members in manifest order.
const std::vector<ManifestMember>& manifest();

}  // namespace vossa::copy
