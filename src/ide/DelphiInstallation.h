// A classic Delphi installation (versions 3 to 7), found under "\SOFTWARE\Borland\Delphi".
#pragma once
#include "ide/BorRADToolInstallation.h"

class TDelphiInstallation : public TBorRADToolInstallation {
public:
    explicit TDelphiInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey = nullptr);

    // The common part plus DELPHI = RootDir.
    const TStringList& GetEnvironmentVariables() const override;
    TBorRADToolKind RadToolKind() const override { return brDelphi; }
    std::wstring RadToolName() const override { return L"Delphi"; }
};
