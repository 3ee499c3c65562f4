// A Borland/CodeGear/Embarcadero Developer Studio installation (BDS 1.0 and later), found under the
// "BDS" vendor keys. Its personalities come from the per-user "Personalities" section and its compilers.
#pragma once
#include "ide/BorRADToolInstallation.h"

class TBCC64;
class TDCC64;
class TEnvOptionsFile;
class TDCCIL;
class TDCCOSX32;

class TBDSInstallation : public TBorRADToolInstallation {
public:
    explicit TBDSInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey = nullptr);
    ~TBDSInstallation() override;

    using TBorRADToolInstallation::BuildDelphiPackage;
    // Dual (Win32 and .NET) packages are never built here: the base build.
    [[nodiscard]] bool BuildDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath, const std::wstring& DCPPath,
                            const std::wstring& ExtraOptions) override;
    // Registry "Library" and "Debug DCU Path" below BDS 5.0; from 5.0 on the EnvOptions.proj property (evaluated
    // for Win32DCPOutput / DelphiDCPOutput); RootDir\lib for BDS 1.0 and 2.0.
    std::wstring GetDCPOutputPath(TBDSPlatform APlatform) const override;
    // The common part, then: BDS 5.0 and later put the definitions of rsvars.bat under it (the user's and the
    // process's variables win and may refer to them); earlier versions add BDS, BDSPROJECTSDIR and
    // BDSCOMMONDIR when missing.
    const TStringList& GetEnvironmentVariables() const override;
    // Below BDS 5.0 the lists live in the per-user "Library" section. From 5.0 on they are read from EnvOptions.proj
    // ("Win32LibraryPath"... up to 7.0, "DelphiLibraryPath"... later, per platform from 9.0) and written to the
    // registry ("Library", or "Library\<platform>" from 9.0) and then to EnvOptions.proj; when the EnvOptions.proj
    // write fails, the registry value is put back and the error passed on.
    std::wstring GetDebugDCUPath(TBDSPlatform APlatform) const override;
    std::wstring GetRawDebugDCUPath(TBDSPlatform APlatform) const override;
    void SetRawDebugDCUPath(TBDSPlatform APlatform, const std::wstring& Value) override;
    std::wstring GetLibrarySearchPath(TBDSPlatform APlatform) const override;
    std::wstring GetRawLibrarySearchPath(TBDSPlatform APlatform) const override;
    void SetRawLibrarySearchPath(TBDSPlatform APlatform, const std::wstring& Value) override;
    std::wstring GetLibraryBrowsingPath(TBDSPlatform APlatform) const override;
    std::wstring GetRawLibraryBrowsingPath(TBDSPlatform APlatform) const override;
    void SetRawLibraryBrowsingPath(TBDSPlatform APlatform, const std::wstring& Value) override;
    // The base hand-over, then DCC64, DCCOSX32, BCC64 and DCCIL as far as they are made (a tool made later takes it).
    void SetOutputCallback(TTextHandler CallbackMethod) override;
    std::wstring GetLibFolderName(TBDSPlatform APlatform) const override;
    std::wstring GetLibDebugFolderName(TBDSPlatform APlatform) const override;
    // BDS 5.0 and later also need their EnvOptions.proj and rsvars.bat.
    bool GetValid() const override;
    TBorRADToolKind RadToolKind() const override { return brBorlandDevStudio; }
    std::wstring RadToolName() const override;
    using TBorRADToolInstallation::RegisterPackage;
    // From BDS 3.0 on, first cleans the package's entry of the IDE's package cache (the one "Package Cache"
    // key, for either IDE).
    [[nodiscard]] bool RegisterPackage(const std::wstring& BinaryFileName, const std::wstring& Description,
                         TBDSPlatform APlatform) override;
    // DCC64 for Win64, DCCOSX32 for OSX32, else the base choice.
    TDCC32& DelphiCompiler(TBDSPlatform APlatform) override;
    // Deletes the per-user key "Package Cache\<file name>" (from BDS 3.0 on), reporting "Cleaning package cache
    // for %s" and "Cleaning ok" or "Cleaning failed"; never raises.
    [[nodiscard]] bool CleanPackageCache(const std::wstring& BinaryFileName);

    TDCC64& DCC64();
    TDCCOSX32& DCCOSX32();
    TDCCIL& DCCIL();
    TBCC64& BCC64();

    // One property of EnvOptions.proj (BDS 5.0 and later), evaluated with environment.proj beside it imported,
    // the process environment (with the environment table's values) and, where the IDE has platforms, Platform
    // set: Raw gives the text of the element bound to Name, else its evaluated value (empty when undefined).
    // The file is parsed once and its document used again while the file on disk stays the same (TEnvOptionsFile).
    std::wstring ReadEnvOptionsProperty(const std::wstring& Name, TBDSPlatform APlatform, bool Raw) const;
    // Sets the text of the element bound to Name (or adds Name to the first property group) and saves the file:
    // the new contents go to a temporary file in the same folder that then replaces EnvOptions.proj in one step,
    // so a failure leaves the file as it was. Nothing but that element's text changes in the file, and the XML
    // declaration line is left out. When the element already holds Value, nothing is written.
    void WriteEnvOptionsProperty(const std::wstring& Name, const std::wstring& Value, TBDSPlatform APlatform);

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
    // Product name of a version number from the release table ("Borland Developer Studio" for a key no release uses).
    static std::wstring ProductName(int AIDEVersionNumber);

protected:
    TDCC32* MadeDelphiCompiler(TBDSPlatform APlatform) const override;

private:
    // Throws EBorRADException below BDS 5.0, which keeps no MSBuild options.
    void RequireMsBuild() const;
    enum class TPathList { Search, Browsing, DebugDCU };
    std::wstring ReadPathList(TPathList List, TBDSPlatform APlatform, bool Raw) const;
    void WritePathList(TPathList List, TBDSPlatform APlatform, const std::wstring& Value);

    // EnvOptions.proj as last read or written.
    TEnvOptionsFile& EnvOptionsFile() const;
    mutable std::unique_ptr<TEnvOptionsFile> FEnvOptionsFile;
    // The IDE's environment.proj beside it, which every evaluation imports: kept the same way, only read.
    TEnvOptionsFile& EnvironmentProjFile(const std::wstring& fileName) const;
    mutable std::unique_ptr<TEnvOptionsFile> FEnvironmentProjFile;
    // The last evaluation a read made, used again by the next read while its inputs are the same (the two files'
    // documents, the environment handed to it, the platform), and by a write where it binds as the write's own
    // evaluation would. A write's change of an element's text is followed where it reaches no other property.
    struct TEvaluatedEnvOptions;
    mutable std::unique_ptr<TEvaluatedEnvOptions> FEvaluated;
    // Whether FEvaluated stands for file's document as it is now, following the element texts set since it was
    // made; drops it when it cannot.
    bool KeptEvaluationFollows(const TEnvOptionsFile& file) const;

    std::unique_ptr<TDCCIL> FDCCIL;
    std::unique_ptr<TDCC64> FDCC64;
    std::unique_ptr<TDCCOSX32> FDCCOSX32;
    std::unique_ptr<TBCC64> FBCC64;
};
