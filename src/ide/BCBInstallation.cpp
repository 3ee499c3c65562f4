/*
 * Describes a classic C++Builder installation: its personalities follow from the command-line
 * tools found, and its environment table is the common one plus BCB.
 */
#include "ide/BCBInstallation.h"

#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"

TBCBInstallation::TBCBInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey)
    : TBorRADToolInstallation(AConfigDataLocation, ARootKey) {
    LoadCommonInformation();
    PersonalitiesRef() = {bpBCBuilder32};
    // A C++Builder that ships the Delphi compiler builds Delphi packages too.
    if (CommandLineTools().Contains(clDcc32)) PersonalitiesRef().Include(bpDelphi32);
}

const TStringList& TBCBInstallation::GetEnvironmentVariables() const {
    return CachedEnvironmentVariables([this](TStringList& table) {
        AddCommonEnvironmentVariables(table);
        // Set after the common variables, so the root folder decides the final value of BCB.
        table.SetValue(L"BCB", RootDir());
    });
}
