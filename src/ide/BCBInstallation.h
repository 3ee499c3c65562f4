// A classic C++Builder installation, found under "\SOFTWARE\Borland\C++Builder".
#pragma once
#include "ide/BorRADToolInstallation.h"

class TBCBInstallation : public TBorRADToolInstallation {
public:
    explicit TBCBInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey = nullptr);

    // The common part plus BCB = RootDir.
    const TStringList& GetEnvironmentVariables() const override;
    TBorRADToolKind RadToolKind() const override { return brCppBuilder; }
    std::wstring RadToolName() const override { return L"C++Builder"; }
};
