// Library, browsing and debug path lists of the classic installations (the per-user "Library" and
// "Debugging" sections), and the merge that every kind's AddTo... operations share.
#include "ide/BorRADToolInstallation.h"
#include "ide/PathList.h"

namespace {
// These names address settings shared with the IDE. With a changed name, reads would give the
// empty default and writes would go to an entry of that other name.
const wchar_t kLibrary[] = L"Library";
const wchar_t kDebugging[] = L"Debugging";
const wchar_t kSearchPath[] = L"Search Path";
const wchar_t kBrowsingPath[] = L"Browsing Path";
const wchar_t kDebugDCUsPath[] = L"Debug DCUs Path";
const wchar_t kPackageDCPOutput[] = L"Package DCP Output";
}  // namespace

// The only getter here that expands "$(...)" references; a missing entry gives an empty path.
std::wstring TBorRADToolInstallation::GetDCPOutputPath(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    return SubstitutePath(ConfigData().ReadString(kLibrary, kPackageDCPOutput, L""));
}

// Returns the stored text as it is, so a caller that needs real folders has to expand the
// references itself.
std::wstring TBorRADToolInstallation::GetDebugDCUPath(TBDSPlatform APlatform) const {
    return GetRawDebugDCUPath(APlatform);
}

std::wstring TBorRADToolInstallation::GetRawDebugDCUPath(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    return ConfigData().ReadString(kDebugging, kDebugDCUsPath, L"");
}

// Replaces the whole list. AddToDebugDCUPath is the way to keep the present folders.
void TBorRADToolInstallation::SetRawDebugDCUPath(TBDSPlatform APlatform, const std::wstring& Value) {
    RequirePlatform(APlatform);
    ConfigData().WriteString(kDebugging, kDebugDCUsPath, Value);
}

std::wstring TBorRADToolInstallation::GetLibrarySearchPath(TBDSPlatform APlatform) const {
    return GetRawLibrarySearchPath(APlatform);
}

std::wstring TBorRADToolInstallation::GetRawLibrarySearchPath(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    return ConfigData().ReadString(kLibrary, kSearchPath, L"");
}

// Overwrites the stored list without merging; the value may contain "$(...)" references, which are
// written unexpanded.
void TBorRADToolInstallation::SetRawLibrarySearchPath(TBDSPlatform APlatform, const std::wstring& Value) {
    RequirePlatform(APlatform);
    ConfigData().WriteString(kLibrary, kSearchPath, Value);
}

std::wstring TBorRADToolInstallation::GetLibraryBrowsingPath(TBDSPlatform APlatform) const {
    return GetRawLibraryBrowsingPath(APlatform);
}

std::wstring TBorRADToolInstallation::GetRawLibraryBrowsingPath(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    return ConfigData().ReadString(kLibrary, kBrowsingPath, L"");
}

void TBorRADToolInstallation::SetRawLibraryBrowsingPath(TBDSPlatform APlatform, const std::wstring& Value) {
    RequirePlatform(APlatform);
    ConfigData().WriteString(kLibrary, kBrowsingPath, Value);
}

// Reads the raw list, merges Path into it and writes it back, so references such as "$(BDS)\lib"
// survive the round trip. True means that the list was written, not that it grew.
bool TBorRADToolInstallation::AddToLibrarySearchPath(const std::wstring& Path, TBDSPlatform APlatform) {
    RequirePlatform(APlatform);
    // An empty Path leaves the setting untouched. The platform is checked before this, so an
    // unsupported one is refused even then.
    if (Path.empty()) return false;
    SetRawLibrarySearchPath(APlatform, MergePathList(GetRawLibrarySearchPath(APlatform), Path));
    return true;
}

// Same read, merge and write sequence as for the search path, on the browsing list.
bool TBorRADToolInstallation::AddToLibraryBrowsingPath(const std::wstring& Path, TBDSPlatform APlatform) {
    RequirePlatform(APlatform);
    if (Path.empty()) return false;
    SetRawLibraryBrowsingPath(APlatform, MergePathList(GetRawLibraryBrowsingPath(APlatform), Path));
    return true;
}

bool TBorRADToolInstallation::AddToDebugDCUPath(const std::wstring& Path, TBDSPlatform APlatform) {
    RequirePlatform(APlatform);
    if (Path.empty()) return false;
    // Merges into the raw text, because writing back an expanded list would fix the folders of
    // today's variables in the setting.
    SetRawDebugDCUPath(APlatform, MergePathList(GetRawDebugDCUPath(APlatform), Path));
    return true;
}
