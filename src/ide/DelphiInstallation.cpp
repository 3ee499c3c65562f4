/*
 * Sets up a classic Delphi installation with bpDelphi32 as its one personality, and adds DELPHI,
 * set to the root folder, after the common environment variables.
 */
#include "ide/DelphiInstallation.h"

#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"

TDelphiInstallation::TDelphiInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey)
    : TBorRADToolInstallation(AConfigDataLocation, ARootKey) {
    LoadCommonInformation();
    PersonalitiesRef() = {bpDelphi32};
}

const TStringList& TDelphiInstallation::GetEnvironmentVariables() const {
    return CachedEnvironmentVariables([this](TStringList& table) {
        AddCommonEnvironmentVariables(table);
        table.SetValue(L"DELPHI", RootDir());
    });
}
