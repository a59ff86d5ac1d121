#pragma once
// The sentence the Block editor shows for a problem that stands in the way of saving a Block.
// Everything that turns a refused save into words goes through here, so the editor and the
// shortcuts say the same.

#include <DomainModel/Block.h>

#include <string>

namespace vossa::appcore {

// "Give it a name.", "Pick at least one List.", "Pick at least one day.", the too-many-websites
// sentence with the count, or the Block-limit sentence, in the shown language.
std::string problemText(const domain::BlockProblem& problem);

}  // namespace vossa::appcore
