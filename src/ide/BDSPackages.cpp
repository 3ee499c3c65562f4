// Compile and install on the BDS installations: their extra tools and the IDE's package cache.
#include "ide/BDSInstallation.h"
#include "ide/BDSEvaluatedEnvOptions.h"
#include "ide/EnvOptionsFile.h"
#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

TBDSInstallation::~TBDSInstallation() = default;  // where TEnvOptionsFile and the kept evaluation are known

bool TBDSInstallation::BuildDelphiPackage(const std::wstring& PackageName, const std::wstring& BPLPath,
                                          const std::wstring& DCPPath, const std::wstring& ExtraOptions) {
    return TBorRADToolInstallation::BuildDelphiPackage(PackageName, BPLPath, DCPPath, ExtraOptions);
}

// Makes the compiler on first use and returns the same object afterwards. The setup runs on a
// local and FDCC64 is assigned last, so an exception on the way leaves it empty and the next call
// starts over.
TDCC64& TBDSInstallation::DCC64() {
    if (!FDCC64) {
        RequireTool(clDcc64);
        auto tool = CreateDelphiCompiler<TDCC64>(bpWin64);
        // A Win64 build sees the same environment as a Win32 one.
        tool->SetOnEnvironmentVariables([this] { return GetEnvironmentVariables(); });
        // Hands over a callback set before the tool existed; one set later arrives through
        // SetOutputCallback.
        if (OutputCallback()) tool->SetOutputCallback(OutputCallback());
        if (DelphiCompilerBeforeExecute(bpWin64)) tool->SetOnBeforeExecute(DelphiCompilerBeforeExecute(bpWin64));
        FDCC64 = std::move(tool);
    }
    return *FDCC64;
}

// Creates the compiler if need be, so asking for Win64 or OSX32 can fail where that tool cannot be
// made. MadeDelphiCompiler is the query without this effect.
TDCC32& TBDSInstallation::DelphiCompiler(TBDSPlatform APlatform) {
    switch (APlatform) {
        case bpWin64: return DCC64();
        case bpOSX32: return DCCOSX32();
        default: return TBorRADToolInstallation::DelphiCompiler(APlatform);
    }
}

// Looks only at what already exists: for Win64 and OSX32 the result is null until DCC64() or
// DCCOSX32() has run. Keep its cases in step with DelphiCompiler.
TDCC32* TBDSInstallation::MadeDelphiCompiler(TBDSPlatform APlatform) const {
    switch (APlatform) {
        case bpWin64: return FDCC64.get();
        case bpOSX32: return FDCCOSX32.get();
        default: return TBorRADToolInstallation::MadeDelphiCompiler(APlatform);
    }
}

TDCCOSX32& TBDSInstallation::DCCOSX32() {
    if (!FDCCOSX32) {
        RequireTool(clDccOSX32);
        FDCCOSX32 = CreateDelphiCompiler<TDCCOSX32>(bpOSX32);
        if (OutputCallback()) FDCCOSX32->SetOutputCallback(OutputCallback());
        if (DelphiCompilerBeforeExecute(bpOSX32)) FDCCOSX32->SetOnBeforeExecute(DelphiCompilerBeforeExecute(bpOSX32));
    }
    return *FDCCOSX32;
}

// Reached by direct call only, as DelphiCompiler has no case for it; it is created for bpWin32 and
// gets the output callback but no before-execute handler.
TDCCIL& TBDSInstallation::DCCIL() {
    if (!FDCCIL) {
        RequireTool(clDccIL);
        FDCCIL = CreateDelphiCompiler<TDCCIL>(bpWin32);
        if (OutputCallback()) FDCCIL->SetOutputCallback(OutputCallback());
    }
    return *FDCCIL;
}

TBCC64& TBDSInstallation::BCC64() {
    if (!FBCC64) {
        RequireTool(clBcc64);
        FBCC64 = std::make_unique<TBCC64>(BinFolderName(), LongPathBug(), CompilerSettingsFormat());
        if (OutputCallback()) FBCC64->SetOutputCallback(OutputCallback());
    }
    return *FBCC64;
}

// The argument is moved into the base, so the tools below must take the callback from
// OutputCallback() and not from CallbackMethod. Tools not yet made are skipped and pick it up when
// created.
void TBDSInstallation::SetOutputCallback(TTextHandler CallbackMethod) {
    TBorRADToolInstallation::SetOutputCallback(std::move(CallbackMethod));
    if (FDCC64) FDCC64->SetOutputCallback(OutputCallback());
    if (FDCCOSX32) FDCCOSX32->SetOutputCallback(OutputCallback());
    if (FBCC64) FBCC64->SetOutputCallback(OutputCallback());
    if (FDCCIL) FDCCIL->SetOutputCallback(OutputCallback());
}

bool TBDSInstallation::RegisterPackage(const std::wstring& BinaryFileName, const std::wstring& Description,
                                       TBDSPlatform APlatform) {
    (void)IdePackages(APlatform);  // an IDE that loads the platform's packages, before anything changes
    // The result is dropped on purpose: a failed cleaning is reported as output, and the
    // registration goes on.
    if (Release().HasPackageCache) (void)CleanPackageCache(BinaryFileName);
    return TBorRADToolInstallation::RegisterPackage(BinaryFileName, Description, APlatform);
}

bool TBDSInstallation::CleanPackageCache(const std::wstring& BinaryFileName) {
    // Stays true when the release has no package cache or the package has no entry in it; only a
    // failing DeleteTree turns it false.
    bool result = true;
    if (!Release().HasPackageCache) return result;
    try {
        const std::wstring name = Text::ExtractFileName(BinaryFileName);
        EmitOutput(Text::Format(L"Cleaning package cache for %ls", name.c_str()));
        // The entry is keyed by file name without folder: C:\Bpl\My.bpl gives Package Cache\My.bpl
        // under the version key, so packages of the same name in different folders share one
        // entry.
        const std::wstring key = Text::IncludeTrailingPathDelimiter(ConfigDataLocation()) + L"Package Cache\\" + name;
        if (RegKey::KeyExists(RootKey(), key)) {
            try {
                // Has its own try so that a registry error still reaches the closing message
                // below.
                RegKey::DeleteTree(RootKey(), key);
            } catch (const Exception&) {
                result = false;
            }
        }
        EmitOutput(result ? L"Cleaning ok" : L"Cleaning failed");
    } catch (...) {
        // A cache that cannot be cleaned must not stop the registration.
    }
    return result;
}
