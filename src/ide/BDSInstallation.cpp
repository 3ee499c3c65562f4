/*
 * Works out what a BDS installation can build and where its files lie. The constructor has the
 * base load the registry values, release row and compiler set, then derives the personalities from
 * the Personalities key and the compilers found. Library folder queries check the platform against
 * those personalities. The release row decides the rest, above all whether EnvOptions.proj and
 * rsvars.bat can be named and count towards validity.
 */
#include "ide/BDSInstallation.h"
#include "ide/BDSEvaluatedEnvOptions.h"
#include "ide/EnvOptionsFile.h"
#include "ide/IdeReleaseTable.h"
#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "rtl/Text.h"

namespace {
const wchar_t kMSBuildNotSupported[] = L"MSBuild is not supported by this IDE";
}

TBDSInstallation::TBDSInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey)
    : TBorRADToolInstallation(AConfigDataLocation, ARootKey) {
    // Called here and not in the base constructor because loading asks the virtual RadToolKind();
    // during base construction that would reach the base version, which raises EAbstractError.
    LoadCommonInformation();

    TBorPersonalities& p = PersonalitiesRef();
    p = {};
    // Without this key the optional stays empty, has() answers false for every name, and the
    // compilers below decide alone.
    const std::optional<RegKey> personalities = ConfigData().Key().TryOpenChild(L"Personalities");
    auto has = [&personalities](const wchar_t* ident) {
        return personalities && !personalities->ReadString(ident, L"").empty();
    };
    if (has(L"C#Builder")) p.Include(bpCSBuilder32);
    if (has(L"BCB")) p.Include(bpBCBuilder32);
    if (has(L"Delphi.Win32")) p.Include(bpDelphi32);
    if (has(L"Delphi.NET") || has(L"Delphi8")) {
        p.Include(bpDelphiNet32);
        if (Release().DelphiNet64) p.Include(bpDelphiNet64);
    }

    // Compilers only add to the registry's answer: clDcc32 without a Delphi.Win32 value still
    // gives bpDelphi32. The 64-bit and OSX32 personalities for native code come from here alone.
    const TCommandLineTools tools = CommandLineTools();
    if (tools.Contains(clDcc32)) p.Include(bpDelphi32);
    if (tools.Contains(clDcc64)) p.Include(bpDelphi64);
    if (tools.Contains(clDccOSX32)) p.Include(bpDelphiOSX32);
    if (tools.Contains(clBcc64)) p.Include(bpBCBuilder64);
}

std::wstring TBDSInstallation::GetLibFolderName(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    if (Release().PerPlatformLibFolders) return RootFolder() + L"lib\\" + PlatformFolderName(APlatform) + L"\\release\\";
    return TBorRADToolInstallation::GetLibFolderName(APlatform);
}

std::wstring TBDSInstallation::GetLibDebugFolderName(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    if (Release().PerPlatformLibFolders) return RootFolder() + L"lib\\" + PlatformFolderName(APlatform) + L"\\debug\\";
    return TBorRADToolInstallation::GetLibDebugFolderName(APlatform);
}

bool TBDSInstallation::GetValid() const {
    if (!TBorRADToolInstallation::GetValid()) return false;
    // Must come before the file checks, since both file name functions raise for a release without
    // MSBuild.
    if (!Release().UsesMsBuild()) return true;
    return FileSystem::FileExists(EnvOptionsFileName()) &&
           FileSystem::FileExists(GetRADStudioVarsFileName(RootDir(), IDEVersionNumber()));
}

std::wstring TBDSInstallation::ProductName(int AIDEVersionNumber) {
    return IdeReleaseTable::ReleaseOf(brBorlandDevStudio, AIDEVersionNumber).ProductName;
}

std::wstring TBDSInstallation::RadToolName() const {
    if (Release().SoldPerPersonality) {
        // The sets must be equal: bpDelphi32 together with any other personality falls through to
        // the product name.
        if (Personalities() == TBorPersonalities{bpDelphi32}) return L"Delphi";
        if (Personalities() == TBorPersonalities{bpBCBuilder32}) return L"C++Builder";
    }
    return ProductName(IDEVersionNumber());
}

std::wstring TBDSInstallation::EnvOptionsFileName() const {
    if (!Release().UsesMsBuild()) RAISE(EBorRADException, kMSBuildNotSupported);
    // Under the vendor's name, as in the vendor key: "Borland\BDS", "CodeGear\BDS", "Embarcadero\BDS".
    const std::wstring appData = KnownFolders::RoamingAppData() + L"\\";
    // For vendor folder Embarcadero\BDS and version 20 this ends in
    // Embarcadero\BDS\20.0\EnvOptions.proj.
    return Text::Format(L"%ls%ls\\%d.0\\EnvOptions.proj", appData.c_str(), Release().VendorFolder().c_str(),
                        IDEVersionNumber());
}

std::wstring TBDSInstallation::GetRADStudioVarsFileName(std::wstring_view ARootDir, int AIDEVersionNumber) {
    if (!IdeReleaseTable::ReleaseOf(brBorlandDevStudio, AIDEVersionNumber).UsesMsBuild())
        RAISE(EBorRADException, Text::Format(L"Query of RsVars for %ls %d reported the following error \"%ls\"",
                                            ProductName(AIDEVersionNumber).c_str(), AIDEVersionNumber,
                                            kMSBuildNotSupported));
    std::wstring root(ARootDir);
    return Text::Format(L"%ls%lsbin%lsrsvars.bat", root.c_str(), L"\\", L"\\");
}
