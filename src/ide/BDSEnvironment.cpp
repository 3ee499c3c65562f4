// Environment table of the BDS installations: rsvars.bat and the IDE's projects folders.
#include "ide/BDSInstallation.h"
#include "ide/IdeReleaseTable.h"
#include "ide/EnvironmentVariables.h"
#include "ide/IdeResourceStrings.h"
#include "platform/KnownFolders.h"
#include "rtl/Text.h"

namespace {
// The release of a BDS version key number.
TIdeRelease BdsRelease(int N) { return IdeReleaseTable::ReleaseOf(brBorlandDevStudio, N); }

// "...\Bin\coreide<package version>." of a BDS version (no number for a key no release uses).
std::wstring CoreIdeModuleBase(std::wstring_view ARootDir, int N) {
    // Package version 290 gives "...\Bin\coreide290.", while 0 gives "...\Bin\coreide.".
    const int package = BdsRelease(N).PackageVersion;
    return std::wstring(ARootDir) + L"\\Bin\\coreide" + (package ? std::to_wstring(package) : L"") + L".";
}
}  // namespace

// Builds the table in one of two ways. With MSBuild, the process environment and rsvars.bat form
// the base and the common variables are laid over it; without it, the common variables are the
// base and only missing folders are added.
const TStringList& TBDSInstallation::GetEnvironmentVariables() const {
    return CachedEnvironmentVariables([this](TStringList& table) {
        AddCommonEnvironmentVariables(table);
        const int n = IDEVersionNumber();
        if (Release().UsesMsBuild()) {
            // Set aside because the table is about to be refilled from rsvars.bat; the loop below
            // then puts these values back on top, so they win over the same names there.
            const TStringList own = table;
            table.Clear();
            GetRADStudioVars(RootDir(), n, table);
            // Expanded against the table as filled so far, so a value can use names from
            // rsvars.bat: with BDS as C:\RS, "$(BDS)\Lib" becomes "C:\RS\Lib".
            for (int i = 0; i < own.Count(); ++i)
                table.SetValue(own.Names(i), ExpandDollarVariables(own.ValueFromIndex(i), table));
        } else {
            // Each of the three names is set only if absent, so a value from the common part is
            // kept.
            if (table.IndexOfName(L"BDS") < 0) table.SetValue(L"BDS", RootDir());
            if (table.IndexOfName(L"BDSPROJECTSDIR") < 0)
                table.SetValue(L"BDSPROJECTSDIR", GetDefaultProjectsDirectory(RootDir(), n));
            if (table.IndexOfName(L"BDSCOMMONDIR") < 0)
                table.SetValue(L"BDSCOMMONDIR", GetCommonProjectsDirectory(RootDir(), n));
        }
    });
}

// Leaves Variables untouched for a release without MSBuild; otherwise it replaces their whole
// content. The lines are applied in file order, each to the table left by those before it.
void TBDSInstallation::GetRADStudioVars(std::wstring_view ARootDir, int AIDEVersionNumber, TStringList& Variables) {
    if (!BdsRelease(AIDEVersionNumber).UsesMsBuild()) return;
    Variables.Clear();
    AddProcessEnvironment(Variables);
    const TStringList lines = ReadTextFileLines(GetRADStudioVarsFileName(ARootDir, AIDEVersionNumber));
    for (const auto& line : lines) ApplyRsVarsLine(line, Variables);
}

std::wstring TBDSInstallation::GetDefaultProjectsDirectory(std::wstring_view ARootDir, int AIDEVersionNumber) {
    // The results are used by position: 0 is the older folder name, 1 and 2 are the two parts of
    // the newer one.
    const std::vector<std::wstring> texts = LookUpIdeResourceStrings(
        CoreIdeModuleBase(ARootDir, AIDEVersionNumber), {L"Borland Studio Projects", L"RAD Studio", L"Projects"});
    const std::wstring documents = Text::IncludeTrailingPathDelimiter(KnownFolders::Documents());
    // "Borland Studio Projects" until the IDE moved to MSBuild, then "RAD Studio\Projects".
    if (!BdsRelease(AIDEVersionNumber).UsesMsBuild()) return documents + texts[0];
    return documents + texts[1] + L"\\" + texts[2];
}

// Tries the sources in order: the default projects folder for a release without MSBuild, then
// BDSCOMMONDIR, then a path built from the common documents folder.
std::wstring TBDSInstallation::GetCommonProjectsDirectory(std::wstring_view ARootDir, int AIDEVersionNumber) {
    if (!BdsRelease(AIDEVersionNumber).UsesMsBuild()) return GetDefaultProjectsDirectory(ARootDir, AIDEVersionNumber);
    TStringList variables;
    GetRADStudioVars(ARootDir, AIDEVersionNumber, variables);
    // This can also come from the process environment, which GetRADStudioVars loads before the
    // batch file's lines.
    const std::wstring common = variables.Values(L"BDSCOMMONDIR");
    if (!common.empty()) return common;
    const std::vector<std::wstring> texts =
        LookUpIdeResourceStrings(CoreIdeModuleBase(ARootDir, AIDEVersionNumber), {L"RAD Studio"});
    // For version 12 and the text "RAD Studio" this ends in "RAD Studio\12.0".
    return Text::Format(L"%ls%ls%d.0", Text::IncludeTrailingPathDelimiter(KnownFolders::CommonDocuments()).c_str(),
                        Text::IncludeTrailingPathDelimiter(texts[0]).c_str(), AIDEVersionNumber);
}
