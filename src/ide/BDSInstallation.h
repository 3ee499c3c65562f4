// A Borland/CodeGear/Embarcadero Developer Studio installation (BDS 1.0 and later), found under the
// "BDS" vendor keys. Its personalities come from the per-user "Personalities" section and its compilers.
#pragma once
#include "ide/BorRADToolInstallation.h"

class TBDSInstallation : public TBorRADToolInstallation {
public:
    explicit TBDSInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey = nullptr);

    // The common part, then: BDS 5.0 and later put the definitions of rsvars.bat under it (the user's and the
    // process's variables win and may refer to them); earlier versions add BDS, BDSPROJECTSDIR and
    // BDSCOMMONDIR when missing.
    const TStringList& GetEnvironmentVariables() const override;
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
    // Fills Variables with the process environment and the definitions of rsvars.bat, line by line (BDS 5.0
    // and later; nothing for earlier versions). A missing rsvars.bat throws the file layer's error.
    static void GetRADStudioVars(std::wstring_view ARootDir, int AIDEVersionNumber, TStringList& Variables);
    // The user's projects folder: "Borland Studio Projects" in the documents folder up to BDS 4.0, later
    // "RAD Studio" and in it "Projects"; the names as the IDE's language module translates them.
    static std::wstring GetDefaultProjectsDirectory(std::wstring_view ARootDir, int AIDEVersionNumber);
    // The shared projects folder: as GetDefaultProjectsDirectory up to BDS 4.0; later BDSCOMMONDIR of
    // rsvars.bat, or "RAD Studio" and in it "<N>.0" in the common documents when rsvars.bat sets none.
    static std::wstring GetCommonProjectsDirectory(std::wstring_view ARootDir, int AIDEVersionNumber);
    // Product name of a version number from the release table ("Borland Developer Studio" outside 1..20).
    static std::wstring ProductName(int AIDEVersionNumber);
};
