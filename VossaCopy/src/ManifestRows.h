#pragma once
// The manifest's members as constant rows: the generator writes, for each namespace, tables of the
// members' names, arguments and texts and one evaluator for each member that takes arguments, and
// appendRows turns them into ManifestMembers. Keeping the manifest as data keeps the generated
// sources quick to compile.

#include <VossaCopy/Manifest.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::copy::manifest_parts {

using Evaluator = std::optional<std::string> (*)(EvaluationArguments&);

struct Row {
  std::string_view member, cppName, kind;
  bool custom = false;
  // The member's arguments and texts: `argumentCount` entries of the namespace's argument table
  // from `arguments` on, `textCount` of its text table from `texts` on.
  std::size_t arguments = 0, argumentCount = 0, texts = 0, textCount = 0;
  // Exactly one of these: the evaluator of a member with arguments, or the member itself when it
  // takes none (returning a kept text or a new one).
  Evaluator evaluate = nullptr;
  const std::string& (*kept)() = nullptr;
  std::string (*made)() = nullptr;
};

// Appends one member for each row, in order.
void appendRows(std::vector<ManifestMember>& out, std::string_view nameSpace, std::span<const Row> rows,
                std::span<const ManifestArgument> arguments, std::span<const ManifestText> texts);

}  // namespace vossa::copy::manifest_parts
