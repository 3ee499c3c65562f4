/*
 * Loads and answers what the supported IDEs have in common: registry values, release row, root
 * folder, command line tools and the 64-bit IDE. A derived constructor must call
 * LoadCommonInformation, because the base constructor only opens the configuration data. The load
 * steps fill fields that later steps and the queries read. Platform queries first pass
 * RequirePlatform, which relies on the personalities the derived class has set.
 */
#include "ide/BorRADToolInstallation.h"

#include "ide/BorRADToolIdePackages.h"
#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"
#include "ide/IdeVersionKey.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

namespace {
const wchar_t kUnknownPlatform[] = L"This installation cannot generate binaries for an unknown platform";

// Appends the text values of a key as name=value pairs.
void AppendTextValues(TStringList& list, const RegKey& key) {
    for (const auto& value : key.Values()) {
        // Other types, such as REG_DWORD, have no place in a name=value text list and are skipped.
        if (value.Type != REG_SZ && value.Type != REG_EXPAND_SZ && value.Type != REG_BINARY) continue;
        list.Add(value.Name + L"=" + value.AsText());
    }
}

// Appends the text values of the key's subkey "Globals", then those of the key itself; a missing "Globals"
// adds nothing.
void AppendGlobalsThenKey(TStringList& list, const RegKey& key) {
    if (const auto globals = key.TryOpenChild(L"Globals", RegAccess::Read)) AppendTextValues(list, *globals);
    AppendTextValues(list, key);
}
}  // namespace

// A null root key means HKEY_CURRENT_USER. Nothing is loaded yet, since loading needs the derived
// class's RadToolKind().
TBorRADToolInstallation::TBorRADToolInstallation(std::wstring_view AConfigDataLocation, HKEY ARootKey)
    : FConfigDataLocation(AConfigDataLocation), FRootKey(ARootKey ? ARootKey : HKEY_CURRENT_USER) {
    FConfigData = std::make_unique<TRegistryConfigData>(FRootKey, FConfigDataLocation);
}

TBorRADToolInstallation::~TBorRADToolInstallation() = default;

// The order matters: the first step sets FBinFolderName, which the tool search uses, and FRelease,
// FGlobals and FRootDir, which the 64-bit IDE search uses.
void TBorRADToolInstallation::LoadCommonInformation() {
    LoadIdeInformation();
    LoadCommandLineTools();
    Load64BitIde();
}

void TBorRADToolInstallation::LoadIdeInformation() {
    const std::wstring key = FConfigDataLocation;
    const std::wstring path = Text::ExcludeTrailingPathDelimiter(key);

    // Per-user before machine, "Globals" before the key itself: the first entry of a name wins. Each version
    // key is opened once and "Globals" from it (a full path costs several opens under WOW64's 32-bit view); the
    // per-user key is the one ConfigData holds open when it lives under HKEY_CURRENT_USER.
    FGlobals.Clear();
    // With another root key, the per-user values still come from HKEY_CURRENT_USER under the same
    // path, and a key missing there adds nothing.
    if (FRootKey == HKEY_CURRENT_USER)
        AppendGlobalsThenKey(FGlobals, FConfigData->Key());
    else if (const auto user = RegKey::TryOpen(HKEY_CURRENT_USER, path, RegAccess::Read))
        AppendGlobalsThenKey(FGlobals, *user);
    if (const auto machine = RegKey::TryOpen(HKEY_LOCAL_MACHINE, path, RegAccess::Read))
        AppendGlobalsThenKey(FGlobals, *machine);

    // Takes the part after the last backslash: Software\Embarcadero\BDS\20.0 gives 20.0. A
    // location without a backslash is used whole.
    size_t slash = key.rfind(L'\\');
    std::wstring versionName = slash == std::wstring::npos ? key : key.substr(slash + 1);
    FIDEVersionNumber = IdeVersionKey::WholeVersionNumber(versionName);

    FRelease = IdeReleaseTable::ReleaseOfKey(RadToolKind(), versionName);
    FIDEVersionNumberStr = FRelease.Tag;
    FDCCVersion = FRelease.CompilerVersion;

    FRootDir = FGlobals.Values(L"RootDir");
    if (!FRootDir.empty() && FRootDir.back() == L'\\') FRootDir.pop_back();
    FBinFolderName = FRootDir + L"\\bin\\";
}

// Starts from an empty set and includes each tool whose executable exists in the bin folder,
// whatever the registry says. TBDSInstallation derives personalities from this set.
void TBorRADToolInstallation::LoadCommandLineTools() {
    FCommandLineTools = {};
    for (TCommandLineTool tool : AllCommandLineTools)
        if (FileSystem::FileExists(FBinFolderName + CommandLineToolExeName(tool))) FCommandLineTools.Include(tool);
}

void TBorRADToolInstallation::Load64BitIde() {
    FHas64BitIde = false;
    FIde64FileName.clear();
    // The fields are cleared before this return, so a reload cannot keep an earlier 64-bit IDE.
    if (!FRelease.Ships64BitIde) return;
    const std::wstring app64 = FGlobals.Values(L"App64");
    const std::wstring bin64 = FRootDir + L"\\bin64\\bds.exe";
    // The registered App64 wins if its file exists; a stale entry falls through to bin64\bds.exe.
    // The root folder check keeps an empty root from probing \bin64\bds.exe on the current drive.
    if (!app64.empty() && FileSystem::FileExists(app64))
        FIde64FileName = app64;
    else if (!FRootDir.empty() && FileSystem::FileExists(bin64))
        FIde64FileName = bin64;
    FHas64BitIde = !FIde64FileName.empty();
}

// Derived classes must override this; LoadIdeInformation calls it to choose the release row.
TBorRADToolKind TBorRADToolInstallation::RadToolKind() const { RAISE(EAbstractError); }

std::wstring TBorRADToolInstallation::RadToolName() const { RAISE(EAbstractError); }

bool TBorRADToolInstallation::GetValid() const {
    return !FConfigDataLocation.empty() && !FRootDir.empty() && FileSystem::FileExists(FGlobals.Values(L"App"));
}

// Either language is enough for Win32 and Win64, while OSX32 needs the Delphi personality. A value
// outside the enumeration matches no case and raises as well.
void TBorRADToolInstallation::RequirePlatform(TBDSPlatform APlatform) const {
    bool supported = false;
    switch (APlatform) {
        case bpWin32: supported = FPersonalities.Contains(bpDelphi32) || FPersonalities.Contains(bpBCBuilder32); break;
        case bpWin64: supported = FPersonalities.Contains(bpDelphi64) || FPersonalities.Contains(bpBCBuilder64); break;
        case bpOSX32: supported = FPersonalities.Contains(bpDelphiOSX32); break;
    }
    if (!supported) RAISE(EBorRADException, kUnknownPlatform);
}

std::wstring TBorRADToolInstallation::PlatformFolderName(TBDSPlatform APlatform) {
    switch (APlatform) {
        case bpWin32: return L"Win32";
        case bpWin64: return L"Win64";
        case bpOSX32: return L"OSX32";
    }
    // Reached only by a value that is none of the three platforms.
    RAISE(EBorRADException, kUnknownPlatform);
}

std::wstring TBorRADToolInstallation::GetLibFolderName(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    return RootFolder() + L"lib\\";
}

std::wstring TBorRADToolInstallation::GetLibDebugFolderName(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    return GetLibFolderName(APlatform) + L"debug\\";
}

// Returns an empty string when the folder does not exist, so callers must test the result before
// appending to it. With per-platform folders it looks in lib\Win32\release\obj.
std::wstring TBorRADToolInstallation::GetObjFolderName(TBDSPlatform APlatform) const {
    RequirePlatform(APlatform);
    std::wstring obj = GetLibFolderName(APlatform) + L"obj";
    return FileSystem::DirectoryExists(obj) ? obj + L"\\" : std::wstring();
}

// This and the next three answers come straight from the release row, so they hold only once
// LoadIdeInformation has run.
bool TBorRADToolInstallation::SupportsNoConfig() const { return FRelease.SupportsNoConfig; }

bool TBorRADToolInstallation::SupportsPlatform() const { return FRelease.SupportsPlatform; }

bool TBorRADToolInstallation::LongPathBug() const { return FRelease.LongPathBug; }

TCompilerSettingsFormat TBorRADToolInstallation::CompilerSettingsFormat() const { return FRelease.CompilerSettingsFormat; }
