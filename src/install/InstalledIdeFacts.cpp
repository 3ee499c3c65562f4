#include "install/InstalledIdeFacts.h"

#include "ide/BorRADToolInstallation.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/VersionResource.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace InstalledIdeFacts {

const wchar_t kFileName[] = L"QZInstaller.ide.ini";

namespace {
const wchar_t kSection[] = L"IDE";
}

std::wstring LibraryFolderOf(const std::wstring& RootFolder, const TBorRADToolInstallation& Installation,
                             TBDSPlatform Platform) {
    return Text::IncludeTrailingPathDelimiter(RootFolder) + L"Lib\\Delphi\\Lib" +
           Text::AnsiUpperCase(Installation.IDEVersionNumberStr()) + (Platform == bpWin64 ? L"x64" : L"");
}

std::wstring IdeExecutable(const TBorRADToolInstallation& Installation, TBDSPlatform Platform) {
    if (Platform == bpWin64 && Installation.Has64BitIde()) return Installation.Ide64FileName();
    return Installation.Globals().Values(L"App");
}

TIdeFacts Current(const TBorRADToolInstallation& Installation, TBDSPlatform Platform) {
    TIdeFacts facts;
    facts.Executable = IdeExecutable(Installation, Platform);
    if (!facts.Executable.empty() && FileSystem::FileExists(facts.Executable)) {
        try {
            facts.FileVersion = VersionResource::ReadFileVersion(facts.Executable).ToString();
        } catch (const Win32Error&) {
            // An executable without a version resource: its version is not known.
        }
    }
    return facts;
}

void Record(const TBorRADToolInstallation& Installation, TBDSPlatform Platform, const std::wstring& LibraryFolder) {
    const TIdeFacts facts = Current(Installation, Platform);
    const IniFile ini(Text::IncludeTrailingPathDelimiter(LibraryFolder) + kFileName);
    ini.WriteString(kSection, L"Executable", facts.Executable);
    ini.WriteString(kSection, L"Version", facts.FileVersion);
}

std::optional<TIdeFacts> Read(const std::wstring& LibraryFolder) {
    const std::wstring file = Text::IncludeTrailingPathDelimiter(LibraryFolder) + kFileName;
    if (!FileSystem::FileExists(file)) return std::nullopt;
    const IniFile ini(file);
    TIdeFacts facts;
    facts.Executable = ini.ReadString(kSection, L"Executable");
    facts.FileVersion = ini.ReadString(kSection, L"Version");
    return facts;
}

}  // namespace InstalledIdeFacts
