// The per-user and shared folders the shell reports (no trailing backslash).
#pragma once
#include <string>

namespace KnownFolders {
std::wstring RoamingAppData();   // CSIDL_APPDATA
std::wstring Documents();        // CSIDL_PERSONAL
std::wstring CommonDocuments();  // CSIDL_COMMON_DOCUMENTS
}  // namespace KnownFolders
