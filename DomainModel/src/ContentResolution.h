#pragma once
// How Blocks, focus sessions and the Focus filter resolve the lists they name into BlockContent.

#include <DomainModel/Block.h>

#include <vector>

namespace vossa::domain::contentresolution_detail {

// Adds, for each id in order that names a list: the list's apps and categories by set union
// (members already held keep their place and letter case), then its websites, each appended
// unless the same text is already in the content. Ids without a list are skipped.
void appendLists(BlockContent& content, const std::vector<UUID>& listIDs, const AppListsByID& lists);

}  // namespace vossa::domain::contentresolution_detail
