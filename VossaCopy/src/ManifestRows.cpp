/*
 * Expands constant rows into manifest members. Each row's offset and count cut its part out of the
 * shared argument and text tables, and its function becomes the member's evaluator. Offset plus
 * count must stay within the tables passed along, as nothing here checks them.
 */
#include "ManifestRows.h"

#include "EvaluationArguments.h"

namespace vossa::copy::manifest_parts {

void appendRows(std::vector<ManifestMember>& out, std::string_view nameSpace, std::span<const Row> rows,
                std::span<const ManifestArgument> arguments, std::span<const ManifestText> texts) {
  for (const Row& row : rows) {
    ManifestMember member{nameSpace,
                          row.member,
                          row.cppName,
                          row.kind,
                          row.custom,
                          {arguments.begin() + row.arguments, arguments.begin() + row.arguments + row.argumentCount},
                          {texts.begin() + row.texts, texts.begin() + row.texts + row.textCount},
                          row.evaluate};
    if (row.kept) {
      // A member without arguments gets a wrapper that first refuses surplus ones. The lambda
      // captures the function pointer by value, so it doesn't depend on the row afterwards.
      member.evaluate = [kept = row.kept](EvaluationArguments& in) -> std::optional<std::string> {
        in.expectCount(0);
        if (!in.ok()) return std::nullopt;
        return kept();
      };
    } else if (row.made) {
      member.evaluate = [made = row.made](EvaluationArguments& in) -> std::optional<std::string> {
        in.expectCount(0);
        if (!in.ok()) return std::nullopt;
        return made();
      };
    }
    out.push_back(std::move(member));
  }
}

}  // namespace vossa::copy::manifest_parts
