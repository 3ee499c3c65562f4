/*
 * Copies and deletes through the shell's SHFileOperationW. Copy and Delete check their paths, and
 * Run builds the shell's structure; the result is zero on success, otherwise an error code.
 */
#include "platform/ShellFileOperation.h"

#include <string>

namespace ShellFileOperation {

namespace {

// A NUL inside a path would end it early, and the shell would take the rest as another item of the
// list.
bool Acceptable(std::wstring_view path) { return !path.empty() && path.find(L'\0') == std::wstring_view::npos; }

// "path\0\0": the shell reads a list of paths, each ended by a NUL, the list ended by a further NUL.
std::wstring OneItemList(std::wstring_view path) {
    std::wstring list(path);
    list.append(2, L'\0');
    return list;
}

// A null toList means no destination, as for a deletion. Both lists must outlive the call, since
// the structure only points to them.
int Run(HWND owner, UINT operation, std::wstring_view from, const std::wstring* toList, FILEOP_FLAGS flags) {
    std::wstring fromList = OneItemList(from);
    SHFILEOPSTRUCTW op{};
    op.hwnd = owner;
    op.wFunc = operation;
    op.pFrom = fromList.c_str();
    op.pTo = toList ? toList->c_str() : nullptr;
    op.fFlags = flags;
    return SHFileOperationW(&op);
}

}  // namespace

bool HasWildcard(std::wstring_view path) { return path.find_first_of(L"*?") != std::wstring_view::npos; }

int Copy(std::wstring_view from, std::wstring_view to, FILEOP_FLAGS flags) {
    if (!Acceptable(from) || !Acceptable(to)) return ERROR_INVALID_PARAMETER;
    std::wstring toList = OneItemList(to);
    return Run(nullptr, FO_COPY, from, &toList, flags);
}

int Delete(std::wstring_view path, FILEOP_FLAGS flags) { return Delete(nullptr, path, flags); }

int Delete(HWND owner, std::wstring_view path, FILEOP_FLAGS flags) {
    if (!Acceptable(path)) return ERROR_INVALID_PARAMETER;
    return Run(owner, FO_DELETE, path, nullptr, flags);
}

}  // namespace ShellFileOperation
