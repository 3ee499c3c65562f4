// A Borland/CodeGear/Embarcadero Developer Studio installation (BDS 1.0 and later), found under the
// "BDS" vendor keys. Its personalities come from the per-user "Personalities" section and its compilers.
#pragma once
#include "ide/BorRADToolInstallation.h"

class TBDSInstallation : public TBorRADToolInstallation {
public:
    explicit TBDSInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey = nullptr);

    std::wstring GetLibFolderName(TBDSPlatform APlatform) const override;
    std::wstring GetLibDebugFolderName(TBDSPlatform APlatform) const override;
    // BDS 5.0 and later also need their EnvOptions.proj and rsvars.bat.
    bool GetValid() const override;
    TBorRADToolKind RadToolKind() const override { return brBorlandDevStudio; }
    std::wstring RadToolName() const override;

    // The per-user MSBuild options file in the roaming application-data folder (BDS 5.0 and later).
    std::wstring EnvOptionsFileName() const;
    // RootDir + "\bin\rsvars.bat" (BDS 5.0 and later).
    static std::wstring GetRADStudioVarsFileName(std::wstring_view ARootDir, int AIDEVersionNumber);
    // Product name of a version number from the release table ("Borland Developer Studio" outside 1..20).
    static std::wstring ProductName(int AIDEVersionNumber);
};
