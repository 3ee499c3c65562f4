/*
 * Asks the shell for one folder path per function, with failures raised through THROW_WIN32 under
 * the folder's description.
 */
#include "platform/KnownFolders.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/Win32Error.h"

namespace KnownFolders {
namespace {
std::wstring Folder(int csidl, const wchar_t* what) {
    wchar_t buffer[MAX_PATH] = {};
    // SHGFP_TYPE_CURRENT asks for where the folder is now, so a redirected one is followed.
    HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
    if (FAILED(hr)) THROW_WIN32(hr, "SHGetFolderPathW", what);
    return buffer;
}
}  // namespace

std::wstring RoamingAppData() { return Folder(CSIDL_APPDATA, L"application data"); }
std::wstring Documents() { return Folder(CSIDL_PERSONAL, L"documents"); }
std::wstring CommonDocuments() { return Folder(CSIDL_COMMON_DOCUMENTS, L"common documents"); }
}  // namespace KnownFolders
