// One Delphi-family IDE installation: its version and tag, folders, personalities, command-line tools and
// per-user configuration. Only the three kinds (TDelphiInstallation, TBCBInstallation, TBDSInstallation)
// are ever created; each kind overrides the virtual operations that differ between IDE generations.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ide/EBorRADException.h"
#include "ide/IdeReleaseTable.h"
#include "ide/IdeTypes.h"
#include "ide/RegistryConfigData.h"
#include "packaging/BorlandCommandLineTool.h"
#include "packaging/PackagingTypes.h"
#include "rtl/StringList.h"

class TBorRADToolIdePackages;
class TBCC32;
class TBorlandMake;
class TBpr2Mak;
class TDCC32;

class TBorRADToolInstallation {
public:
    virtual ~TBorRADToolInstallation();
    TBorRADToolInstallation(const TBorRADToolInstallation&) = delete;
    TBorRADToolInstallation& operator=(const TBorRADToolInstallation&) = delete;

    // Compiles a package source (.dpk) with DCC into BPLPath (package binary) and DCPPath (compiled package),
    // reporting "Compiling package %s" and then "Compilation success" or "Compilation failure". A name that is
    // not a .dpk raises "%s not a Delphi package source file".
    [[nodiscard]] virtual bool BuildDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                    const std::wstring& DCPPath);
    [[nodiscard]] virtual bool BuildDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                    const std::wstring& DCPPath, const std::wstring& ExtraOptions);
    // The same for a platform: the build goes through that platform's Delphi compiler (DelphiCompiler).
    [[nodiscard]] bool BuildDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath, const std::wstring& DCPPath,
                            const std::wstring& ExtraOptions, TBDSPlatform APlatform);
    // Builds the package and registers its binary in "Known Packages", between "Installing package %s" and
    // "Installation of package finished". A run-only package raises before anything is compiled.
    [[nodiscard]] virtual bool CompileAndRegisterDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                                 const std::wstring& DCPPath);
    // The same for a platform: built with that platform's compiler and registered with the IDE that loads
    // the platform's packages (IdePackages(APlatform)).
    [[nodiscard]] bool CompileAndRegisterDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                         const std::wstring& DCPPath, TBDSPlatform APlatform);
    // The DCP output folder (the "Package DCP Output" setting with variables substituted).
    virtual std::wstring GetDCPOutputPath(TBDSPlatform APlatform) const;
    // The environment table the IDE itself sees: the process environment, the IDE's common folder and
    // the user's "Environment Variables" (and, per kind, the IDE's own variables). Built on the first call
    // and kept; a build that fails leaves nothing cached.
    virtual const TStringList& GetEnvironmentVariables() const;
    // Stores the callback that receives every line the installation and its tools report, and hands it to the
    // tools made so far; a tool made later gets it when it is made. No tool is made here.
    virtual void SetOutputCallback(TTextHandler CallbackMethod);

    // The three path lists of a platform: evaluated (variables replaced where the IDE stores evaluated
    // values), raw (as stored), and the raw setter that stores a list unchanged in every store of it.
    virtual std::wstring GetDebugDCUPath(TBDSPlatform APlatform) const;
    virtual std::wstring GetRawDebugDCUPath(TBDSPlatform APlatform) const;
    virtual void SetRawDebugDCUPath(TBDSPlatform APlatform, const std::wstring& Value);
    virtual std::wstring GetLibrarySearchPath(TBDSPlatform APlatform) const;
    virtual std::wstring GetRawLibrarySearchPath(TBDSPlatform APlatform) const;
    virtual void SetRawLibrarySearchPath(TBDSPlatform APlatform, const std::wstring& Value);
    virtual std::wstring GetLibraryBrowsingPath(TBDSPlatform APlatform) const;
    virtual std::wstring GetRawLibraryBrowsingPath(TBDSPlatform APlatform) const;
    virtual void SetRawLibraryBrowsingPath(TBDSPlatform APlatform, const std::wstring& Value);

    // Folder names of the platform's library files; each ends with a backslash and first checks the platform.
    virtual std::wstring GetLibFolderName(TBDSPlatform APlatform) const;
    // GetLibFolderName followed by "obj\" when that folder exists, else empty.
    virtual std::wstring GetObjFolderName(TBDSPlatform APlatform) const;
    virtual std::wstring GetLibDebugFolderName(TBDSPlatform APlatform) const;
    // Whether the installation is usable: location and root known, the "App" file present.
    virtual bool GetValid() const;
    // The base class leaves both to the three kinds (EAbstractError).
    virtual TBorRADToolKind RadToolKind() const;
    virtual std::wstring RadToolName() const;
    // By extension: ".dpk" compiles (BuildDelphiPackage) or installs (CompileAndRegisterDelphiPackage); any other
    // raises "%s not a known package extension" (C++Builder packages are not built by this system).
    // Without a platform both work for Win32, with the 32-bit compiler and the 32-bit IDE.
    [[nodiscard]] virtual bool CompilePackage(const std::wstring& PackageName, const std::wstring& BPLPath, const std::wstring& DCPPath);
    [[nodiscard]] virtual bool InstallPackage(const std::wstring& PackageName, const std::wstring& BPLPath, const std::wstring& DCPPath);
    [[nodiscard]] bool CompilePackage(const std::wstring& PackageName, const std::wstring& BPLPath, const std::wstring& DCPPath,
                        TBDSPlatform APlatform);
    [[nodiscard]] bool InstallPackage(const std::wstring& PackageName, const std::wstring& BPLPath, const std::wstring& DCPPath,
                        TBDSPlatform APlatform);
    // Registers a built package file under Description (its base name when empty), reporting
    // "Registering package %s" and "Registration ok" or "Registration failed".
    [[nodiscard]] virtual bool RegisterPackage(const std::wstring& BinaryFileName, const std::wstring& Description);
    // The same with the IDE that loads the platform's packages; the 32-bit form is this one with bpWin32.
    [[nodiscard]] virtual bool RegisterPackage(const std::wstring& BinaryFileName, const std::wstring& Description,
                                 TBDSPlatform APlatform);

    // The command-line tools, created on first use from the installation's settings; reading one whose
    // executable is missing raises "%s not found".
    TDCC32& DCC32();
    // The handler the platform's own Delphi compiler (DCC32 for Win32, dcc64 for Win64, dccosx for OSX32) calls
    // right before each run: set on the tool now when it exists, else when it is made, so setting it makes no
    // tool. Raises what making the tool would: "%s not found" when its executable is missing, or the platform
    // error.
    void SetDelphiCompilerBeforeExecute(TBDSPlatform APlatform, TBorlandCommandLineToolEvent Handler);
    // The tool all Win32 compiling goes through: the substitute when one was set, else DCC32.
    TDCC32& DCC();
    // The Delphi compiler that builds for the platform: DCC for Win32; for Win64 the installation's dcc64
    // (BDS only). A platform without a compiler raises EBorRADException ("dcc64.exe not found", or the
    // platform error).
    virtual TDCC32& DelphiCompiler(TBDSPlatform APlatform);
    void SetDCC(std::unique_ptr<TDCC32> Value);
    TBCC32& BCC32();
    TBpr2Mak& Bpr2Mak();
    TBorlandMake& Make();
    const TTextHandler& OutputCallback() const { return FOutputCallback; }
    // Hands Text to the output callback, when one is set.
    void EmitOutput(const std::wstring& Text) const;

    // Add the items of Path that the list does not hold yet (same path: equal long forms, letter case
    // ignored) and store the list; false, with nothing changed, when Path is empty.
    [[nodiscard]] bool AddToLibrarySearchPath(const std::wstring& Path, TBDSPlatform APlatform);
    [[nodiscard]] bool AddToLibraryBrowsingPath(const std::wstring& Path, TBDSPlatform APlatform);
    [[nodiscard]] bool AddToDebugDCUPath(const std::wstring& Path, TBDSPlatform APlatform);

    // Path with $(NAME) references replaced from the environment table in one pass over the table (a value
    // that holds a reference is expanded only when its variable comes later), then every double backslash
    // made single, except the two that begin a network path (\\server\share).
    std::wstring SubstitutePath(const std::wstring& Path) const;
    // The package registry view of the 32-bit IDE, created on first use.
    TBorRADToolIdePackages& IdePackages();
    // The package registry view of the IDE that loads design-time packages for the platform: the 32-bit IDE's
    // for bpWin32, the 64-bit IDE's for bpWin64 (raises EBorRADException without a 64-bit IDE, and for other
    // platforms, which no IDE loads).
    TBorRADToolIdePackages& IdePackages(TBDSPlatform AIdePlatform);
    // Whether an IDE of this installation loads design-time packages built for the platform.
    bool HasIdeFor(TBDSPlatform APlatform) const;

    bool Valid() const { return GetValid(); }

    // Throws EBorRADException unless the installation can build for the platform.
    void RequirePlatform(TBDSPlatform APlatform) const;
    // "Win32", "Win64" or "OSX32"; another value throws EBorRADException.
    static std::wstring PlatformFolderName(TBDSPlatform APlatform);

    bool SupportsNoConfig() const;
    bool SupportsPlatform() const;
    bool LongPathBug() const;
    TCompilerSettingsFormat CompilerSettingsFormat() const;

    // The registry key path the installation was found under, such as "\SOFTWARE\Embarcadero\BDS\20.0";
    // the same path under RootKey is the per-user key.
    const std::wstring& ConfigDataLocation() const { return FConfigDataLocation; }
    HKEY RootKey() const { return FRootKey; }
    // The per-user key as sections and idents, open for reading and writing while the installation lives.
    TRegistryConfigData& ConfigData() const { return *FConfigData; }
    // name=value pairs of the per-user and machine keys; the first entry of a name wins.
    const TStringList& Globals() const { return FGlobals; }
    // Installation folder without a trailing backslash; BinFolderName is RootDir + "\bin\".
    const std::wstring& RootDir() const { return FRootDir; }
    const std::wstring& BinFolderName() const { return FBinFolderName; }
    // Number of the version key ("20.0" -> 20; 0 when not whole) and the version tag ("d26").
    int IDEVersionNumber() const { return FIDEVersionNumber; }
    const std::wstring& IDEVersionNumberStr() const { return FIDEVersionNumberStr; }
    float DCCVersion() const { return FDCCVersion; }
    // The release the version key names (its row of the release table, see IdeReleaseTable::ReleaseOf).
    const TIdeRelease& Release() const { return FRelease; }
    // Whether a 64-bit IDE is installed beside the 32-bit one: the release ships one and the machine key's
    // "App64" names an existing file or RootDir\bin64\bds.exe exists. It loads Win64 design-time packages only
    // and keeps its own package lists.
    bool Has64BitIde() const { return FHas64BitIde; }
    // The 64-bit IDE's executable ("App64", else RootDir\bin64\bds.exe); empty without a 64-bit IDE.
    const std::wstring& Ide64FileName() const { return FIde64FileName; }
    TCommandLineTools CommandLineTools() const { return FCommandLineTools; }
    TBorPersonalities Personalities() const { return FPersonalities; }

protected:
    // Opens (creating when missing) the per-user key AConfigDataLocation under ARootKey, or under
    // HKEY_CURRENT_USER when ARootKey is null. Descendants then call LoadCommonInformation.
    TBorRADToolInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey);

    // Loads Globals, the version fields, RootDir and the command-line tools; uses RadToolKind.
    void LoadCommonInformation();
    TBorPersonalities& PersonalitiesRef() { return FPersonalities; }
    // Creates a Delphi compiler tool of class T with the compiler settings of the platform.
    template <typename T>
    std::unique_ptr<T> CreateDelphiCompiler(TBDSPlatform APlatform) const;
    // The tool's executable must be in CommandLineTools.
    void RequireTool(TCommandLineTool Tool) const;
    // The platform's own Delphi compiler when it has been made (DCC32 for Win32), else null.
    virtual TDCC32* MadeDelphiCompiler(TBDSPlatform APlatform) const;
    // The handler a newly made Delphi compiler of the platform gets (SetDelphiCompilerBeforeExecute).
    const TBorlandCommandLineToolEvent& DelphiCompilerBeforeExecute(TBDSPlatform APlatform) const {
        return FCompilerBeforeExecute[APlatform];
    }
    // RootDir followed by one backslash.
    std::wstring RootFolder() const { return FRootDir + L"\\"; }

    // Fills the table with the part of the environment table common to all kinds.
    void AddCommonEnvironmentVariables(TStringList& Table) const;
    // The cached environment table, built with Build on the first call (and stored only when Build succeeds).
    const TStringList& CachedEnvironmentVariables(const std::function<void(TStringList&)>& Build) const;

private:
    void LoadIdeInformation();
    void LoadCommandLineTools();
    void Load64BitIde();

    std::wstring FConfigDataLocation;
    HKEY FRootKey;
    std::unique_ptr<TRegistryConfigData> FConfigData;
    TStringList FGlobals;
    std::wstring FRootDir;
    std::wstring FBinFolderName;
    int FIDEVersionNumber = 0;
    std::wstring FIDEVersionNumberStr;
    float FDCCVersion = 0.0f;
    TIdeRelease FRelease;
    bool FHas64BitIde = false;
    std::wstring FIde64FileName;
    TCommandLineTools FCommandLineTools;
    TBorPersonalities FPersonalities;
    mutable std::unique_ptr<TStringList> FEnvironmentVariables;
    std::unique_ptr<TBorRADToolIdePackages> FIdePackages;
    std::unique_ptr<TBorRADToolIdePackages> FIdePackages64;
    std::unique_ptr<TBCC32> FBCC32;
    std::unique_ptr<TDCC32> FDCC32;
    std::unique_ptr<TBpr2Mak> FBpr2Mak;
    std::unique_ptr<TBorlandMake> FMake;
    std::unique_ptr<TDCC32> FDCC;
    TTextHandler FOutputCallback;
    TBorlandCommandLineToolEvent FCompilerBeforeExecute[bpOSX32 + 1];
};
