/*
 * Rebuilds the compiler's option list from empty: switches first, then the path options, then the
 * unit scope names.
 */
#include "install/WizardCompilerOptions.h"

#include "ide/BorRADToolInstallation.h"
#include "packaging/BorlandCommandLineTool.h"

void FillWizardCompilerOptions(TBorlandCommandLineTool& Tool, const TBorRADToolInstallation& Installation,
                               TBDSPlatform Platform, const std::wstring& LibraryFolder) {
    // A reference to the tool's own list, so clearing and adding take effect in the tool at once.
    TStringList& options = Tool.Options();
    options.Clear();
    if (Installation.SupportsNoConfig()) options.Add(L"--no-config");
    for (const wchar_t* option : {L"-B", L"-$O-", L"-$W+", L"-$Y-", L"-M", L"-Q", L"-H-", L"-W-", L"-DRELEASE"})
        options.Add(option);
    Tool.AddPathOption(L"U", Installation.GetLibFolderName(Platform));
    const std::wstring searchPath = Installation.GetLibrarySearchPath(Platform);
    Tool.AddPathOption(L"U", searchPath);
    Tool.AddPathOption(L"U", LibraryFolder);
    Tool.AddPathOption(L"I", searchPath);
    Tool.AddPathOption(L"R", searchPath);
    // Compiled units go to the folder that is also on the unit search path above, so a package
    // compiled later can find the units of an earlier one.
    Tool.AddPathOption(L"N0", LibraryFolder);
    Tool.AddPathOption(L"LE", LibraryFolder);
    Tool.AddPathOption(L"LN", LibraryFolder);
    const std::wstring& scopeNames = Installation.Release().UnitScopeNames;
    if (!scopeNames.empty()) options.Add(L"-NS" + scopeNames);
}
