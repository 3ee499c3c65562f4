// Folder copy and delete through the shell's file operation (SHFileOperationW).
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string_view>

namespace ShellFileOperation {

// True when the path holds a character the shell reads as a wildcard ("*" or "?").
bool HasWildcard(std::wstring_view path);

// One FO_COPY / FO_DELETE of a single source path, with no owner window. Each path is passed as a
// list of one item ended by two NULs, built from the whole path whatever its length.
// Returns SHFileOperationW's result: 0 on success. A path that is empty or holds a NUL is refused
// with ERROR_INVALID_PARAMETER before the shell is called.
[[nodiscard]] int Copy(std::wstring_view from, std::wstring_view to, FILEOP_FLAGS flags);
[[nodiscard]] int Delete(std::wstring_view path, FILEOP_FLAGS flags);
// As Delete, with the shell's dialogs (confirmation, progress, errors) owned by the given window.
[[nodiscard]] int Delete(HWND owner, std::wstring_view path, FILEOP_FLAGS flags);

}  // namespace ShellFileOperation
