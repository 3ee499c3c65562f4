// Links inside folder trees: junctions and symbolic links on Windows, Unix symbolic links under Wine (which shows
// them as reparse points without a tag). A routine that deletes a tree removes them as links, so that it never
// reaches the folders they point to. Other reparse points (cloud placeholders, deduplicated files) are not links.
#pragma once
#include <windows.h>

#include <string_view>

namespace FolderLinks {

// Whether an entry with these attributes and reparse tag (WIN32_FIND_DATAW's dwReserved0) is a link.
bool IsLink(DWORD attributes, DWORD reparseTag);
// Whether path itself is a link.
bool IsLink(std::wstring_view path);

// Removes the link at path, never what it points to; false when it cannot (or path is no link).
[[nodiscard]] bool RemoveLink(std::wstring_view path);

// Whether any folder inside folder, at any depth, is a link (links are not looked into).
bool HoldsFolderLinks(std::wstring_view folder);
// Removes every folder link inside folder (looking into none of them); false when one of them could not be removed.
[[nodiscard]] bool RemoveFolderLinks(std::wstring_view folder);

}  // namespace FolderLinks
