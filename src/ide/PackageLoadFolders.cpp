/*
 * Builds the ordered list of existing folders an IDE can load packages from. PackageLoadFolders
 * adds the executable's folder, the system folder, the two package output folders and then the
 * PATH items, so a folder reached twice keeps its earlier kind. The PATH text comes from
 * IdePathVariable, which takes the IDE's own override when there is one and otherwise joins the
 * machine and user values from the registry.
 */
#include "ide/PackageLoadFolders.h"

#include <set>

#include "ide/BorRADToolInstallation.h"
#include "platform/FileSystem.h"
#include "platform/ProcessEnvironment.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

namespace {

const wchar_t kMachineEnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const wchar_t kUserEnvironmentKey[] = L"Environment";

// A missing key, a missing value and a value that is not text all give an empty string, which
// InheritedPathVariable takes as no PATH.
std::wstring ReadPath(HKEY root, const wchar_t* key) {
    // Windows' own keys, in the process's own view.
    const auto opened = RegKey::TryOpen(root, key, RegAccess::Read, RegView::ProcessOwn);
    if (!opened) return {};
    const auto value = opened->TryReadValue(L"Path");
    if (!value || (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ)) return {};
    return ProcessEnvironment::ExpandVariables(value->AsText());
}

// The BDSCOMMONDIR the IDE sees; for the classic IDEs, their Projects folder.
std::wstring CommonFolder(const TBorRADToolInstallation& installation) {
    std::wstring common;
    try {
        common = installation.GetEnvironmentVariables().Values(L"BDSCOMMONDIR");
    } catch (const Exception&) {
        // An environment that cannot be built (rsvars.bat unreadable) names no common folder.
    }
    if (common.empty()) common = installation.RootDir() + L"\\Projects";
    return Text::ExcludeTrailingPathDelimiter(common);
}

}  // namespace

std::wstring InheritedPathVariable() {
    const std::wstring machine = ReadPath(HKEY_LOCAL_MACHINE, kMachineEnvironmentKey);
    const std::wstring user = ReadPath(HKEY_CURRENT_USER, kUserEnvironmentKey);
    // The separator is written only between two non-empty halves, so a missing half adds no empty
    // item.
    if (machine.empty()) return user;
    if (user.empty()) return machine;
    return machine + L";" + user;
}

// An override stored as empty text is still an override: IdePathVariable then returns the empty
// text, not the inherited PATH.
std::optional<std::wstring> IdePathOverride(const TBorRADToolInstallation& Installation) {
    for (const auto& [name, text] : Installation.ConfigData().ReadSectionTexts(L"Environment Variables"))
        if (Text::SameText(name, L"PATH")) return text;
    return std::nullopt;
}

std::wstring IdePathVariable(const TBorRADToolInstallation& Installation) {
    const auto override = IdePathOverride(Installation);
    if (!override) return InheritedPathVariable();
    // Replaced before SubstitutePath runs, so that $(PATH) gets the inherited value:
    // "C:\T;$(PATH)" with "C:\W" inherited becomes "C:\T;C:\W", which has no "$(" left and is
    // returned as it is.
    const std::wstring withPath = Text::ReplaceAll(*override, L"$(PATH)", InheritedPathVariable(), true);
    if (withPath.find(L"$(") == std::wstring::npos) return withPath;
    try {
        return Installation.SubstitutePath(withPath);
    } catch (const Exception&) {
        return withPath;
    }
}

std::vector<TLoadFolder> PackageLoadFolders(const TBorRADToolInstallation& Installation, TBDSPlatform IdePlatform) {
    std::vector<TLoadFolder> folders;
    std::set<std::wstring> seen;
    auto add = [&](TLoadFolderKind kind, std::wstring path, std::wstring name) {
        path = Text::ExcludeTrailingPathDelimiter(Text::Trim(path));
        if (path.size() < 3 || !FileSystem::DirectoryExists(path)) return;
        // Long form and upper case make an 8.3 alias or another letter case of a listed folder
        // count as a repeat.
        const std::wstring key = Text::UpperCaseOrdinal(FileSystem::LongPathName(path));
        if (!seen.insert(key).second) return;
        folders.push_back({kind, path, name.empty() ? path : Text::ExcludeTrailingPathDelimiter(name)});
    };

    const bool win64 = IdePlatform == bpWin64;
    if (win64) {
        const std::wstring ide64 = Installation.Ide64FileName();
        if (!ide64.empty()) add(TLoadFolderKind::lfIdeBin, Text::ExtractFileDir(ide64), {});
    } else {
        add(TLoadFolderKind::lfIdeBin, Text::ExcludeTrailingPathDelimiter(Installation.BinFolderName()), {});
    }
    // Windows searches the system folder right after the executable's.
    const SystemFolders::TSystemFolder system =
        win64 ? SystemFolders::For64BitPrograms() : SystemFolders::For32BitPrograms();
    if (!system.Path.empty()) add(TLoadFolderKind::lfSystem, system.Path, system.Name);

    const std::wstring common = CommonFolder(Installation);
    add(TLoadFolderKind::lfPackageOutput, common + (win64 ? L"\\Bpl\\Win64" : L"\\Bpl"), {});
    add(TLoadFolderKind::lfDcpOutput, common + (win64 ? L"\\Dcp\\Win64" : L"\\Dcp"), {});

    for (const std::wstring& entry : Text::Split(IdePathVariable(Installation), L';')) {
        std::wstring folder = Text::Trim(entry);
        // A quoted item is stripped: "C:\Tools" in quotes has 10 characters, and the 8 from
        // position 1 remain. The length test keeps a lone quote from matching as both ends.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
        add(TLoadFolderKind::lfPath, folder, {});
    }
    return folders;
}
