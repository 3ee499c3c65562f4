// Compile and install of packages, and the command-line tools and output callback they use.
#include "ide/BorRADToolIdePackages.h"
#include "ide/BorRADToolInstallation.h"
#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"
#include "packaging/PackageSource.h"
#include "rtl/Text.h"

// Stops a tool from being made when its executable is not in the installation's tool set, so the
// error names the missing program at once. The lazy getters below call it before construction, as
// CreateDelphiCompiler does no such check itself.
void TBorRADToolInstallation::RequireTool(TCommandLineTool Tool) const {
    if (!CommandLineTools().Contains(Tool))
        RAISE(EBorRADException, Text::Format(L"%ls not found", CommandLineToolExeName(Tool)));
}

// Keeps in one place the constructor arguments that the Delphi compiler classes share, so T must
// accept this list in this order. The DCP, library, debug library and object folders depend on
// APlatform; the rest comes from the installation alone. Callbacks and events are not set here:
// the caller attaches them, as DCC32 does.
template <typename T>
std::unique_ptr<T> TBorRADToolInstallation::CreateDelphiCompiler(TBDSPlatform APlatform) const {
    return std::make_unique<T>(BinFolderName(), LongPathBug(), DCCVersion(), CompilerSettingsFormat(), SupportsNoConfig(),
                               SupportsPlatform(), GetDCPOutputPath(APlatform), GetLibFolderName(APlatform),
                               GetLibDebugFolderName(APlatform), GetObjFolderName(APlatform));
}

// The template's body stands in this source file, so other source files can link only to the types
// instantiated here. TDCC32 needs no line, because DCC32 below instantiates it by using it.
template std::unique_ptr<TDCC64> TBorRADToolInstallation::CreateDelphiCompiler<TDCC64>(TBDSPlatform) const;
template std::unique_ptr<TDCCOSX32> TBorRADToolInstallation::CreateDelphiCompiler<TDCCOSX32>(TBDSPlatform) const;
template std::unique_ptr<TDCCIL> TBorRADToolInstallation::CreateDelphiCompiler<TDCCIL>(TBDSPlatform) const;

// Makes the Win32 compiler on first use and keeps it. FDCC32 is assigned last, so if the tool is
// missing or its setup raises, the member stays null and the next call starts afresh.
TDCC32& TBorRADToolInstallation::DCC32() {
    if (!FDCC32) {
        RequireTool(clDcc32);
        auto tool = CreateDelphiCompiler<TDCC32>(bpWin32);
        // The table is built when the compiler asks for it, not when the compiler is made. The
        // lambda returns a copy of the cached table and captures this, so the compiler must not
        // outlive the installation.
        tool->SetOnEnvironmentVariables([this] { return GetEnvironmentVariables(); });
        if (FOutputCallback) tool->SetOutputCallback(FOutputCallback);
        // A handler set before the compiler existed has waited in FCompilerBeforeExecute and is
        // attached here.
        if (FCompilerBeforeExecute[bpWin32]) tool->SetOnBeforeExecute(FCompilerBeforeExecute[bpWin32]);
        FDCC32 = std::move(tool);
    }
    return *FDCC32;
}

// Stores the handler for the platform and hands it to the compiler if one is already made. Both
// checks come before the store, so a refused platform keeps the handler it had.
void TBorRADToolInstallation::SetDelphiCompilerBeforeExecute(TBDSPlatform APlatform,
                                                             TBorlandCommandLineToolEvent Handler) {
    switch (APlatform) {
        case bpWin32: RequireTool(clDcc32); break;
        case bpWin64: RequireTool(clDcc64); break;
        case bpOSX32: RequireTool(clDccOSX32); break;
    }
    RequirePlatform(APlatform);
    FCompilerBeforeExecute[APlatform] = std::move(Handler);
    if (TDCC32* made = MadeDelphiCompiler(APlatform)) made->SetOnBeforeExecute(FCompilerBeforeExecute[APlatform]);
}

// Looks without making: unlike DCC32, it neither creates a compiler nor raises. Null means that
// none is made yet, or that the platform is not Win32.
TDCC32* TBorRADToolInstallation::MadeDelphiCompiler(TBDSPlatform APlatform) const {
    return APlatform == bpWin32 ? FDCC32.get() : nullptr;
}

// A compiler given to SetDCC takes precedence over the lazily made one, which is not even created
// while FDCC is set.
TDCC32& TBorRADToolInstallation::DCC() { return FDCC ? *FDCC : DCC32(); }

TDCC32& TBorRADToolInstallation::DelphiCompiler(TBDSPlatform APlatform) {
    if (APlatform == bpWin32) return DCC();
    // The classic kinds have no compiler for another platform; RequirePlatform says so for them.
    RequirePlatform(APlatform);
    // Reached only if RequirePlatform accepts a platform other than Win32, for which this method
    // has no compiler to return.
    RAISE(EBorRADException, L"This installation cannot generate binaries for an unknown platform");
}

// Takes ownership and destroys the compiler held before, so references to it obtained from DCC()
// become invalid. A null Value makes DCC() fall back to DCC32().
void TBorRADToolInstallation::SetDCC(std::unique_ptr<TDCC32> Value) { FDCC = std::move(Value); }

TBCC32& TBorRADToolInstallation::BCC32() {
    if (!FBCC32) {
        RequireTool(clBcc32);
        FBCC32 = std::make_unique<TBCC32>(BinFolderName(), LongPathBug(), CompilerSettingsFormat());
        if (FOutputCallback) FBCC32->SetOutputCallback(FOutputCallback);
    }
    return *FBCC32;
}

TBpr2Mak& TBorRADToolInstallation::Bpr2Mak() {
    if (!FBpr2Mak) {
        RequireTool(clProj2Mak);
        FBpr2Mak = std::make_unique<TBpr2Mak>(BinFolderName(), LongPathBug(), CompilerSettingsFormat());
        if (FOutputCallback) FBpr2Mak->SetOutputCallback(FOutputCallback);
    }
    return *FBpr2Mak;
}

TBorlandMake& TBorRADToolInstallation::Make() {
    if (!FMake) {
        RequireTool(clMake);
        auto tool = std::make_unique<TBorlandMake>(BinFolderName(), LongPathBug(), CompilerSettingsFormat());
        // Added once, when the tool is made, so repeated calls of Make() do not pile up copies of
        // the option.
        tool->Options().Add(L"-l+");
        if (FOutputCallback) tool->SetOutputCallback(FOutputCallback);
        FMake = std::move(tool);
    }
    return *FMake;
}

void TBorRADToolInstallation::SetOutputCallback(TTextHandler CallbackMethod) {
    // Making every tool here would read the IDE's settings (its EnvOptions.proj among them) for each installation at
    // start-up; a tool made later takes the callback when it is made.
    FOutputCallback = std::move(CallbackMethod);
    // Tools that exist already hold their own copy of the earlier callback, so the new one has to
    // be passed on to them.
    if (FBCC32) FBCC32->SetOutputCallback(FOutputCallback);
    if (FDCC32) FDCC32->SetOutputCallback(FOutputCallback);
    if (FMake) FMake->SetOutputCallback(FOutputCallback);
    if (FBpr2Mak) FBpr2Mak->SetOutputCallback(FOutputCallback);
}

void TBorRADToolInstallation::EmitOutput(const std::wstring& Text) const {
    if (FOutputCallback) FOutputCallback(Text);
}

// Chooses the build by file extension, ignoring letter case: "P.DPK" is built, "P.bpk" raises.
// False means that the compiler ran into a failure, while an exception means that the package was
// refused or could not be tried.
bool TBorRADToolInstallation::CompilePackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                             const std::wstring& DCPPath) {
    const std::wstring ext = Text::ExtractFileExt(PackageName);
    if (Text::SameText(ext, L".dpk")) return BuildDelphiPackage(PackageName, BPLPath, DCPPath);
    RAISE(EBorRADException, Text::Format(L"%ls not a known package extension", ext.c_str()));
}

bool TBorRADToolInstallation::InstallPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                             const std::wstring& DCPPath) {
    const std::wstring ext = Text::ExtractFileExt(PackageName);
    if (Text::SameText(ext, L".dpk")) return CompileAndRegisterDelphiPackage(PackageName, BPLPath, DCPPath);
    RAISE(EBorRADException, Text::Format(L"%ls not a known package extension", ext.c_str()));
}

bool TBorRADToolInstallation::CompilePackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                             const std::wstring& DCPPath, TBDSPlatform APlatform) {
    // Win32 goes through the overload without a platform, so both ways of asking for it follow the
    // same path.
    if (APlatform == bpWin32) return CompilePackage(PackageName, BPLPath, DCPPath);
    const std::wstring ext = Text::ExtractFileExt(PackageName);
    if (Text::SameText(ext, L".dpk")) return BuildDelphiPackage(PackageName, BPLPath, DCPPath, L"", APlatform);
    RAISE(EBorRADException, Text::Format(L"%ls not a known package extension", ext.c_str()));
}

bool TBorRADToolInstallation::InstallPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                             const std::wstring& DCPPath, TBDSPlatform APlatform) {
    if (APlatform == bpWin32) return InstallPackage(PackageName, BPLPath, DCPPath);
    const std::wstring ext = Text::ExtractFileExt(PackageName);
    if (Text::SameText(ext, L".dpk")) return CompileAndRegisterDelphiPackage(PackageName, BPLPath, DCPPath, APlatform);
    RAISE(EBorRADException, Text::Format(L"%ls not a known package extension", ext.c_str()));
}

bool TBorRADToolInstallation::BuildDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                                 const std::wstring& DCPPath) {
    return BuildDelphiPackage(PackageName, BPLPath, DCPPath, L"");
}

// The shorter overloads only fill in defaults, first empty options and then Win32; the one with
// five parameters does the work.
bool TBorRADToolInstallation::BuildDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                                 const std::wstring& DCPPath, const std::wstring& ExtraOptions) {
    return BuildDelphiPackage(PackageName, BPLPath, DCPPath, ExtraOptions, bpWin32);
}

bool TBorRADToolInstallation::BuildDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                                 const std::wstring& DCPPath, const std::wstring& ExtraOptions,
                                                 TBDSPlatform APlatform) {
    EmitOutput(Text::Format(L"Compiling package %ls", PackageName.c_str()));
    // CompilePackage has looked at the extension, but this method is also reached from
    // CompileAndRegisterDelphiPackage, which does not.
    if (!IsPackageSourceFile(PackageName))
        RAISE(EBorRADException, Text::Format(L"%ls not a Delphi package source file", PackageName.c_str()));
    const bool ok = DelphiCompiler(APlatform).MakePackage(PackageName, BPLPath, DCPPath, ExtraOptions, false);
    EmitOutput(ok ? L"Compilation success" : L"Compilation failure");
    return ok;
}

bool TBorRADToolInstallation::CompileAndRegisterDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                                              const std::wstring& DCPPath) {
    return CompileAndRegisterDelphiPackage(PackageName, BPLPath, DCPPath, bpWin32);
}

// Checks everything that can rule out an installation first, then compiles, then registers the
// binary. A failed compilation skips the registration, so the IDE's package list is not touched.
bool TBorRADToolInstallation::CompileAndRegisterDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                                              const std::wstring& DCPPath, TBDSPlatform APlatform) {
    EmitOutput(Text::Format(L"Installing package %ls", PackageName.c_str()));
    bool runOnly = false;
    std::wstring description;
    ReadPackageSourceInfo(PackageName, runOnly, nullptr, &description);
    if (runOnly) RAISE(EBorRADException, L"A run-only package cannot be installed");
    // Without an IDE that loads the platform's packages this raises before anything is compiled.
    (void)IdePackages(APlatform);
    bool ok = APlatform == bpWin32 ? BuildDelphiPackage(PackageName, BPLPath, DCPPath)
                                   : BuildDelphiPackage(PackageName, BPLPath, DCPPath, L"", APlatform);
    // {$LIBSUFFIX AUTO} names the binary after the release's own package version ("P370.bpl").
    if (ok)
        ok = RegisterPackage(CompiledPackageFileName(BPLPath, PackageName, Release().LibSuffixAuto), description, APlatform);
    // Sent after a failure too; only the return value tells whether the package was compiled and
    // registered.
    EmitOutput(L"Installation of package finished");
    return ok;
}

bool TBorRADToolInstallation::RegisterPackage(const std::wstring& BinaryFileName, const std::wstring& Description) {
    return RegisterPackage(BinaryFileName, Description, bpWin32);
}

bool TBorRADToolInstallation::RegisterPackage(const std::wstring& BinaryFileName, const std::wstring& Description,
                                              TBDSPlatform APlatform) {
    // Fetched before the first message, so a platform without an IDE raises with no "Registering"
    // line in the output.
    TBorRADToolIdePackages& packages = IdePackages(APlatform);
    EmitOutput(Text::Format(L"Registering package %ls", BinaryFileName.c_str()));
    // Without a description the bare file name serves: "C:\Bpl\P370.bpl" is registered as "P370".
    const std::wstring description =
        Description.empty() ? Text::ChangeFileExt(Text::ExtractFileName(BinaryFileName), L"") : Description;
    const bool ok = packages.AddPackage(BinaryFileName, description);
    EmitOutput(ok ? L"Registration ok" : L"Registration failed");
    return ok;
}
