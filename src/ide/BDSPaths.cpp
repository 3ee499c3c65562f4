// Library, browsing and debug path lists of the BDS installations, by IDE generation.
#include "ide/BDSInstallation.h"

namespace {
const wchar_t kLibrary[] = L"Library";
// Per list (search, browsing, debug DCU): the registry ident, the EnvOptions.proj property up to BDS 7.0 and later.
const wchar_t* const kIdents[] = {L"Search Path", L"Browsing Path", L"Debug DCU Path"};
const wchar_t* const kWin32Properties[] = {L"Win32LibraryPath", L"Win32BrowsingPath", L"Win32DebugDCUPath"};
const wchar_t* const kDelphiProperties[] = {L"DelphiLibraryPath", L"DelphiBrowsingPath", L"DelphiDebugDCUPath"};
}  // namespace

std::wstring TBDSInstallation::ReadPathList(TPathList List, TBDSPlatform APlatform, bool Raw) const {
    RequirePlatform(APlatform);
    const int n = IDEVersionNumber();
    const auto i = static_cast<size_t>(List);
    if (n < 5) return ConfigData().ReadString(kLibrary, kIdents[i], L"");
    return ReadEnvOptionsProperty(n <= 7 ? kWin32Properties[i] : kDelphiProperties[i], APlatform, Raw);
}

void TBDSInstallation::WritePathList(TPathList List, TBDSPlatform APlatform, const std::wstring& Value) {
    RequirePlatform(APlatform);
    const int n = IDEVersionNumber();
    const auto i = static_cast<size_t>(List);
    const std::wstring section = n >= 9 ? std::wstring(kLibrary) + L"\\" + PlatformFolderName(APlatform) : kLibrary;
    if (n < 5) {
        ConfigData().WriteString(section, kIdents[i], Value);
        return;
    }

    // Registry first, then EnvOptions.proj; should the file refuse the change, the registry gets its old value
    // back, so the two stores never disagree. A registry value that already holds the list as text is left as
    // it is (EnvOptions.proj, likewise, is not rewritten when it already says so).
    const wchar_t* const ident = kIdents[i];
    const std::optional<RegValue> stored = ConfigData().TryReadValue(section, ident);
    if (stored && stored->Type != REG_SZ && stored->Type != REG_EXPAND_SZ)
        (void)ConfigData().ReadString(section, ident, L"");  // raises the registry's error for a value not text
    const bool unchanged = stored && stored->Type == REG_SZ && stored->AsText() == Value;
    if (!unchanged) ConfigData().WriteString(section, ident, Value);
    try {
        WriteEnvOptionsProperty(n <= 7 ? kWin32Properties[i] : kDelphiProperties[i], Value, APlatform);
    } catch (...) {
        try {
            if (unchanged) {
                // nothing was written
            } else if (stored) {
                ConfigData().WriteValue(section, *stored);
            } else {
                ConfigData().DeleteKey(section, ident);
            }
        } catch (...) {
            // The EnvOptions.proj error is the one to report.
        }
        throw;
    }
}

std::wstring TBDSInstallation::GetDCPOutputPath(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    const int n = IDEVersionNumber();
    if (n == 3 || n == 4) return TBorRADToolInstallation::GetDCPOutputPath(APlatform);
    if (n < 5) return RootDir() + L"\\lib";
    return ReadEnvOptionsProperty(n <= 7 ? L"Win32DCPOutput" : L"DelphiDCPOutput", APlatform, false);
}

std::wstring TBDSInstallation::GetDebugDCUPath(TBDSPlatform APlatform) const {
    return ReadPathList(TPathList::DebugDCU, APlatform, false);
}
std::wstring TBDSInstallation::GetRawDebugDCUPath(TBDSPlatform APlatform) const {
    return ReadPathList(TPathList::DebugDCU, APlatform, true);
}
void TBDSInstallation::SetRawDebugDCUPath(TBDSPlatform APlatform, const std::wstring& Value) {
    WritePathList(TPathList::DebugDCU, APlatform, Value);
}
std::wstring TBDSInstallation::GetLibrarySearchPath(TBDSPlatform APlatform) const {
    return ReadPathList(TPathList::Search, APlatform, false);
}
std::wstring TBDSInstallation::GetRawLibrarySearchPath(TBDSPlatform APlatform) const {
    return ReadPathList(TPathList::Search, APlatform, true);
}
void TBDSInstallation::SetRawLibrarySearchPath(TBDSPlatform APlatform, const std::wstring& Value) {
    WritePathList(TPathList::Search, APlatform, Value);
}
std::wstring TBDSInstallation::GetLibraryBrowsingPath(TBDSPlatform APlatform) const {
    return ReadPathList(TPathList::Browsing, APlatform, false);
}
std::wstring TBDSInstallation::GetRawLibraryBrowsingPath(TBDSPlatform APlatform) const {
    return ReadPathList(TPathList::Browsing, APlatform, true);
}
void TBDSInstallation::SetRawLibraryBrowsingPath(TBDSPlatform APlatform, const std::wstring& Value) {
    WritePathList(TPathList::Browsing, APlatform, Value);
}
