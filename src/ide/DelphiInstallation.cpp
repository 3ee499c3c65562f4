#include "ide/DelphiInstallation.h"

TDelphiInstallation::TDelphiInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey)
    : TBorRADToolInstallation(AConfigDataLocation, ARootKey) {
    LoadCommonInformation();
    PersonalitiesRef() = {bpDelphi32};
}
