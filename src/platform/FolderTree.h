// Deleting and copying whole folder trees through the shell's file operation, safely: the arguments are checked
// first (FolderPathCheck: no drive roots, relative paths, "." or ".." segments, no copy into itself), and the
// links inside a tree are removed as links before the shell deletes the rest (FolderLinks), so that nothing
// outside the folder named is reached. Refused arguments never reach the shell.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string_view>

#include "platform/FolderPathCheck.h"

namespace FolderTree {

// Result of a refused argument (FolderPathCheck::Refusal or Overlap says why).
constexpr int kRefused = ERROR_BAD_PATHNAME;
// Result when a link inside the tree could not be removed; nothing else was deleted.
constexpr int kLinkNotRemoved = ERROR_CANT_RESOLVE_FILENAME;

// Deletes path (a folder with everything in it, or a file; with InLastElement the entries matching a pattern in
// its last segment). A link is removed itself; the links inside a folder first, then the rest through the shell
// with the given flags and owner window. Returns 0 on success, kRefused, kLinkNotRemoved or the shell's result.
int Delete(HWND owner, std::wstring_view path, FILEOP_FLAGS flags,
           FolderPathCheck::Wildcards wildcards = FolderPathCheck::Wildcards::Refused);

// Whether Delete would remove links: path is one, or a folder it reaches holds one.
bool ReachesLinks(std::wstring_view path, FolderPathCheck::Wildcards wildcards = FolderPathCheck::Wildcards::Refused);

// Copies the folder from to the folder to (created under that name when missing, else copied into it as a
// subfolder) through the shell with the given flags. Refused (kRefused) when either argument is refused or when
// one of them is the other or lies inside it. Returns 0 on success, kRefused or the shell's result.
int Copy(std::wstring_view from, std::wstring_view to, FILEOP_FLAGS flags);

}  // namespace FolderTree
