// Library, browsing and debug path lists of the BDS installations, by IDE generation (the release's columns).
#include "ide/BDSInstallation.h"

namespace {
const wchar_t kLibrary[] = L"Library";
// Per list (search, browsing, debug DCU): the registry ident, and the EnvOptions.proj property after the
// release's prefix ("Win32" or "Delphi").
const wchar_t* const kIdents[] = {L"Search Path", L"Browsing Path", L"Debug DCU Path"};
const wchar_t* const kProperties[] = {L"LibraryPath", L"BrowsingPath", L"DebugDCUPath"};
}  // namespace

std::wstring TBDSInstallation::ReadPathList(TPathList List, TBDSPlatform APlatform, bool Raw) const {
    RequirePlatform(APlatform);
    const auto i = static_cast<size_t>(List);
    if (!Release().UsesMsBuild()) return ConfigData().ReadString(kLibrary, kIdents[i], L"");
    return ReadEnvOptionsProperty(Release().EnvOptionsPropertyPrefix + kProperties[i], APlatform, Raw);
}

void TBDSInstallation::WritePathList(TPathList List, TBDSPlatform APlatform, const std::wstring& Value) {
    RequirePlatform(APlatform);
    const auto i = static_cast<size_t>(List);
    const std::wstring section =
        Release().SupportsPlatform ? std::wstring(kLibrary) + L"\\" + PlatformFolderName(APlatform) : kLibrary;
    if (!Release().UsesMsBuild()) {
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
        WriteEnvOptionsProperty(Release().EnvOptionsPropertyPrefix + kProperties[i], Value, APlatform);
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
    if (Release().UsesMsBuild())
        return ReadEnvOptionsProperty(Release().EnvOptionsPropertyPrefix + L"DCPOutput", APlatform, false);
    if (Release().HasDcpOutputSetting) return TBorRADToolInstallation::GetDCPOutputPath(APlatform);
    return RootDir() + L"\\lib";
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
