// The Delphi command-line compilers: option conversion on launch and the package and program builds.
#pragma once
#include <functional>
#include <string>

#include "packaging/BorlandCommandLineTool.h"
#include "rtl/StringList.h"

// Returns name=value environment settings (the IDE's environment table).
using TStringsGetterFunction = std::function<TStringList()>;

// The settings read from a package's project settings file (.dproj, .bdsproj or .dof).
struct TProjectOptions {
    bool UsePackages = false;
    std::wstring UnitOutputDir;
    std::wstring SearchPath;
    std::wstring DynamicPackages;
    std::wstring SearchDcpPath;
    std::wstring Conditionals;
    std::wstring Namespace;
};

class TDCC32 : public TBorlandCommandLineTool {
public:
    TDCC32(std::wstring ABinDirectory, bool ALongPathBug, float ADCCVersion, TCompilerSettingsFormat ACompilerSettingsFormat,
           bool ASupportsNoConfig, bool ASupportsPlatform, std::wstring ADCPSearchPath, std::wstring ALibrarySearchPath,
           std::wstring ALibraryDebugSearchPath, std::wstring ACppSearchPath);

    std::wstring GetExeName() const override { return L"dcc32.exe"; }
    // Runs the compiler with CommandLine followed by the options, path lists re-quoted (see ClassifyPathOption).
    [[nodiscard]] bool Execute(const std::wstring& CommandLine) override;
    virtual std::wstring GetPlatform() const { return L"Win32"; }
    // Clears the options and adds the defaults: --no-config when supported, then the library folders as U options.
    // These are the first options of a build's list (MakePackage, MakeProject); the compiler gets that list as it
    // stands after OnBeforeExecute, so a handler that fills the options itself is the one place they come from.
    virtual void SetDefaultOptions(bool ADebug);

    // Whether option S carries a path list, and the length of its prefix (such as 2 for -U, 3 for -LE).
    [[nodiscard]] bool ClassifyPathOption(const std::wstring& S, int& PrefixLength) const;

    // Compiles one package source (.dpk, full path) into BPLPath (package binary) and DCPPath (compiled package),
    // with the defaults, the package's project settings, the output folders and ExtraOptions as its options
    // unless OnBeforeExecute replaces them.
    [[nodiscard]] bool MakePackage(const std::wstring& PackageName, const std::wstring& BPLPath, const std::wstring& DCPPath,
                     const std::wstring& ExtraOptions, bool ADebug);
    // Compiles one program source into OutputDir.
    [[nodiscard]] bool MakeProject(const std::wstring& ProjectName, const std::wstring& OutputDir, const std::wstring& DcpSearchPath,
                     const std::wstring& ExtraOptions, bool ADebug);
    // Project settings readers: false when the settings file is absent (or not of this IDE's kind for .dproj).
    [[nodiscard]] bool AddDProjOptions(const std::wstring& ProjectFileName, TProjectOptions& ProjectOptions);
    [[nodiscard]] bool AddBDSProjOptions(const std::wstring& ProjectFileName, TProjectOptions& ProjectOptions);
    [[nodiscard]] bool AddDOFOptions(const std::wstring& ProjectFileName, TProjectOptions& ProjectOptions);
    // Adds the options of the first project settings file found beside ProjectFileName (nothing when none is).
    void AddProjectSettings(const std::wstring& ProjectFileName, const std::wstring& DcpPath);
    // Runs the compiler on SourceName, given quoted or not; the name goes on the command line in double quotes.
    [[nodiscard]] bool RunCompiler(const std::wstring& SourceName);

    const std::wstring& DCPSearchPath() const { return FDCPSearchPath; }
    void SetDCPSearchPath(std::wstring Value) { FDCPSearchPath = std::move(Value); }
    const std::wstring& LibrarySearchPath() const { return FLibrarySearchPath; }
    void SetLibrarySearchPath(std::wstring Value) { FLibrarySearchPath = std::move(Value); }
    const std::wstring& LibraryDebugSearchPath() const { return FLibraryDebugSearchPath; }
    void SetLibraryDebugSearchPath(std::wstring Value) { FLibraryDebugSearchPath = std::move(Value); }
    const std::wstring& CppSearchPath() const { return FCppSearchPath; }
    void SetCppSearchPath(std::wstring Value) { FCppSearchPath = std::move(Value); }
    const TStringsGetterFunction& OnEnvironmentVariables() const { return FOnEnvironmentVariables; }
    void SetOnEnvironmentVariables(TStringsGetterFunction Value) { FOnEnvironmentVariables = std::move(Value); }
    bool SupportsNoConfig() const { return FSupportsNoConfig; }
    void SetSupportsNoConfig(bool Value) { FSupportsNoConfig = Value; }
    bool SupportsPlatform() const { return FSupportsPlatform; }
    void SetSupportsPlatform(bool Value) { FSupportsPlatform = Value; }
    float DCCVersion() const { return FDCCVersion; }
    void SetDCCVersion(float Value) { FDCCVersion = Value; }

private:
    // The shared body of MakePackage and MakeProject: folder change, .cfg set aside, options, compile, restore.
    [[nodiscard]] bool Make(const std::wstring& SourceName, const std::wstring& DcpPathForSettings, bool ADebug,
              const std::function<void()>& AddOutputOptions, const std::wstring& ExtraOptions);

    std::wstring FDCPSearchPath;
    std::wstring FLibrarySearchPath;
    std::wstring FLibraryDebugSearchPath;
    std::wstring FCppSearchPath;
    TStringsGetterFunction FOnEnvironmentVariables;
    bool FSupportsNoConfig;
    bool FSupportsPlatform;
    float FDCCVersion;
};

// The 64-bit Delphi compiler.
class TDCC64 : public TDCC32 {
public:
    using TDCC32::TDCC32;
    std::wstring GetExeName() const override { return L"dcc64.exe"; }
    std::wstring GetPlatform() const override { return L"Win64"; }
};

// The Delphi compiler for 32-bit macOS.
class TDCCOSX32 : public TDCC32 {
public:
    using TDCC32::TDCC32;
    std::wstring GetExeName() const override { return L"dccosx.exe"; }
    std::wstring GetPlatform() const override { return L"OSX32"; }
};

// The Delphi compiler for .NET.
class TDCCIL : public TDCC32 {
public:
    using TDCC32::TDCC32;
    std::wstring GetExeName() const override { return L"dccil.exe"; }
};
