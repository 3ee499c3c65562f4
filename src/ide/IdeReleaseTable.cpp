#include "ide/IdeReleaseTable.h"

#include <algorithm>

#include "ide/IdeVersionKey.h"

std::wstring TIdeRelease::VendorFolder() const {
    static const std::wstring software = L"\\SOFTWARE\\";
    return VendorKey.compare(0, software.size(), software) == 0 ? VendorKey.substr(software.size()) : VendorKey;
}

namespace IdeReleaseTable {

namespace {

const wchar_t kDelphiVendor[] = L"\\SOFTWARE\\Borland\\Delphi";
const wchar_t kCppBuilderVendor[] = L"\\SOFTWARE\\Borland\\C++Builder";
// The BDS line registers under three vendor keys in turn: version keys 1 to 5 under this one, 6
// and 7 under CodeGear, and 8 onwards under Embarcadero.
const wchar_t kBorlandBds[] = L"\\SOFTWARE\\Borland\\BDS";
const wchar_t kCodeGearBds[] = L"\\SOFTWARE\\CodeGear\\BDS";
const wchar_t kEmbarcaderoBds[] = L"\\SOFTWARE\\Embarcadero\\BDS";

// The same names as in the list for XE3 and later, but in another order, so sharing one list would
// change the order the XE2 row hands out.
const wchar_t kScopeNamesXE2[] =
    L"Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell;System;"
    L"Xml;Data;Datasnap;Web;Soap;Winapi;System.Win";
const wchar_t kScopeNamesXE3On[] =
    L"Winapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;System;Xml;Data;Datasnap;Web;Soap;"
    L"Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell";

const TBDSPlatforms kNone{};
const TBDSPlatforms kWin32{bpWin32};
// Used by BDS keys 9 to 20; from key 21 on the rows drop bpOSX32 and use kWin32Win64.
const TBDSPlatforms kWin32Win64OSX32{bpWin32, bpWin64, bpOSX32};
const TBDSPlatforms kWin32Win64{bpWin32, bpWin64};

TIdeRelease Row(TBorRADToolKind kind, int key, const wchar_t* vendor, const wchar_t* product, const wchar_t* version,
                float compiler, const wchar_t* symbol, int package, const wchar_t* autoSuffix, const wchar_t* tag,
                const wchar_t* display, const wchar_t* scopes, TBDSPlatforms platforms, bool ships64BitIde = false) {
    TIdeRelease r;
    r.Kind = kind;
    r.VersionKey = key;
    r.VendorKey = vendor;
    r.ProductName = product;
    r.VersionText = version;
    r.CompilerVersion = compiler;
    r.CompilerSymbol = symbol;
    r.PackageVersion = package;
    r.LibSuffixAuto = autoSuffix;
    r.Tag = tag;
    r.DisplayName = display;
    r.UnitScopeNames = scopes;
    r.Platforms = platforms;
    r.Ships64BitIde = ships64BitIde;
    return r;
}

std::vector<TIdeRelease> BuildRows() {
    const auto D = brDelphi;
    const auto C = brCppBuilder;
    const auto B = brBorlandDevStudio;
    const wchar_t* const no = L"";
    return {
        // kind, key, vendor, product, version, compiler, symbol, package, AUTO suffix, tag, display name, scopes,
        // platforms, 64-bit IDE
        Row(D, 3, kDelphiVendor, L"Delphi", L"3", 11, L"VER100", 30, no, L"d3", L"Delphi 3", no, kWin32),
        Row(D, 4, kDelphiVendor, L"Delphi", L"4", 12, L"VER120", 40, no, L"d4", L"Delphi 4", no, kWin32),
        Row(D, 5, kDelphiVendor, L"Delphi", L"5", 13, L"VER130", 50, no, L"d5", L"Delphi 5", no, kWin32),
        Row(D, 6, kDelphiVendor, L"Delphi", L"6", 14, L"VER140", 60, no, L"d6", L"Delphi 6", no, kWin32),
        Row(D, 7, kDelphiVendor, L"Delphi", L"7", 15, L"VER150", 70, no, L"d7", L"Delphi 7", no, kWin32),
        Row(C, 1, kCppBuilderVendor, L"C++Builder", L"1", 9, L"VER93", 0, no, L"c1", no, no, kWin32),
        Row(C, 3, kCppBuilderVendor, L"C++Builder", L"3", 11, L"VER110", 35, no, L"c3", no, no, kWin32),
        Row(C, 4, kCppBuilderVendor, L"C++Builder", L"4", 12, L"VER125", 40, no, L"c4", no, no, kWin32),
        Row(C, 5, kCppBuilderVendor, L"C++Builder", L"5", 13, L"VER130", 50, no, L"c5", no, no, kWin32),
        Row(C, 6, kCppBuilderVendor, L"C++Builder", L"6", 14, L"VER140", 60, no, L"c6", no, no, kWin32),
        Row(B, 1, kBorlandBds, L"C#Builder", L"1.0", 0, no, 71, no, L"cs1", no, no, kNone),
        Row(B, 2, kBorlandBds, L"Delphi", L"8", 15, L"VER160", 71, no, L"d8", no, no, kNone),
        Row(B, 3, kBorlandBds, L"Delphi", L"2005", 17, L"VER170", 90, no, L"d9", L"Delphi 2005", no, kWin32),
        Row(B, 4, kBorlandBds, L"Borland Developer Studio", L"2006", 18, L"VER180", 100, no, L"d10", L"Delphi 2006", no, kWin32),
        Row(B, 5, kBorlandBds, L"RAD Studio", L"2007", 18.5f, L"VER185", 100, no, L"d11", L"Delphi 2007", no, kWin32),
        Row(B, 6, kCodeGearBds, L"RAD Studio", L"2009", 20, L"VER200", 120, no, L"d12", L"Delphi 2009", no, kWin32),
        Row(B, 7, kCodeGearBds, L"RAD Studio", L"2010", 21, L"VER210", 140, no, L"d14", L"Delphi 2010", no, kWin32),
        Row(B, 8, kEmbarcaderoBds, L"RAD Studio", L"XE", 22, L"VER220", 150, no, L"d15", L"Delphi XE", no, kWin32),
        Row(B, 9, kEmbarcaderoBds, L"RAD Studio", L"XE2", 23, L"VER230", 160, no, L"d16", L"Delphi XE2", kScopeNamesXE2, kWin32Win64OSX32),
        Row(B, 10, kEmbarcaderoBds, L"RAD Studio", L"XE3", 24, L"VER240", 170, no, L"d17", L"Delphi XE3", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 11, kEmbarcaderoBds, L"RAD Studio", L"XE4", 25, L"VER250", 180, no, L"d18", L"Delphi XE4", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 12, kEmbarcaderoBds, L"RAD Studio", L"XE5", 26, L"VER260", 190, no, L"d19", L"Delphi XE5", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 14, kEmbarcaderoBds, L"RAD Studio", L"XE6", 27, L"VER270", 200, no, L"d20", L"Delphi XE6", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 15, kEmbarcaderoBds, L"RAD Studio", L"XE7", 28, L"VER280", 210, no, L"d21", L"Delphi XE7", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 16, kEmbarcaderoBds, L"RAD Studio", L"XE8", 29, L"VER290", 220, no, L"d22", L"Delphi XE8", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 17, kEmbarcaderoBds, L"RAD Studio", L"10", 30, L"VER300", 230, no, L"d23", L"Delphi 10 Seattle", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 18, kEmbarcaderoBds, L"RAD Studio", L"10.1", 31, L"VER310", 240, no, L"d24", L"Delphi 10.1 Berlin", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 19, kEmbarcaderoBds, L"RAD Studio", L"10.2", 32, L"VER320", 250, no, L"d25", L"Delphi 10.2 Tokyo", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 20, kEmbarcaderoBds, L"RAD Studio", L"10.3", 33, L"VER330", 260, no, L"d26", L"Delphi 10.3 Rio", kScopeNamesXE3On, kWin32Win64OSX32),
        Row(B, 21, kEmbarcaderoBds, L"RAD Studio", L"10.4", 34, L"VER340", 270, L"270", L"d27", L"Delphi 10.4 Sydney", kScopeNamesXE3On, kWin32Win64),
        Row(B, 22, kEmbarcaderoBds, L"RAD Studio", L"11", 35, L"VER350", 280, L"280", L"d28", L"Delphi 11 Alexandria", kScopeNamesXE3On, kWin32Win64),
        Row(B, 23, kEmbarcaderoBds, L"RAD Studio", L"12", 36, L"VER360", 290, L"290", L"d29", L"Delphi 12 Athens", kScopeNamesXE3On, kWin32Win64, true),
        // From here on the product version is the version key number.
        Row(B, 37, kEmbarcaderoBds, L"RAD Studio", L"13", 37, L"VER370", 370, L"370", L"d37", L"Delphi 13 Florence", kScopeNamesXE3On, kWin32Win64, true),
    };
}

// The generations: the release from which a fact holds, by its version key. Version numbers are compared here
// and nowhere else; the code asks the columns these fill.
enum class TGeneration : int {
    // Classic Delphi and C++Builder.
    Classic6 = 6,  // Delphi 6, C++Builder 6: the user's "Environment Variables"
    // The BDS line.
    Delphi2005 = 3,     // long paths in compiler options, a "Package DCP Output" setting, the package cache
    Delphi2006 = 4,     // the compiler's --no-config
    RadStudio2007 = 5,  // MSBuild (EnvOptions.proj, rsvars.bat, .dproj), 64-bit Delphi.NET
    RadStudio2009 = 6,  // the shared folder "RAD Studio\<key>.0" under the common documents
    DelphiXE = 8,       // per-platform library folders, "Delphi..." path list properties in EnvOptions.proj
    DelphiXE2 = 9,      // target platforms: per-platform settings, the compiler told the platform
    DelphiXE6 = 14,     // the shared folder becomes "Embarcadero\Studio\<key>.0"
};

bool From(int key, TGeneration generation) { return key >= static_cast<int>(generation); }

// Fills the generation columns of a release from its kind and key (rows and keys no release uses alike).
void SetGenerationFacts(TIdeRelease& r) {
    using G = TGeneration;
    const int key = r.VersionKey;
    if (r.Kind != brBorlandDevStudio) {
        r.LongPathBug = true;
        r.CompilerSettingsFormat = csfDOF;
        r.HasDcpOutputSetting = true;
        r.ReadsEnvironmentVariables = From(key, G::Classic6);
        return;
    }
    r.LongPathBug = !From(key, G::Delphi2005);
    r.HasDcpOutputSetting = From(key, G::Delphi2005);
    r.HasPackageCache = From(key, G::Delphi2005);
    r.SupportsNoConfig = From(key, G::Delphi2006);
    r.CompilerSettingsFormat = From(key, G::RadStudio2007) ? csfMsBuild : csfBDSProj;
    r.DelphiNet64 = From(key, G::RadStudio2007);
    r.SoldPerPersonality = key == static_cast<int>(G::RadStudio2007);
    r.EnvOptionsPropertyPrefix = !From(key, G::RadStudio2007) ? L"" : From(key, G::DelphiXE) ? L"Delphi" : L"Win32";
    r.ReadsEnvironmentVariables = true;
    r.CommonFolder = From(key, G::DelphiXE6) ? L"Embarcadero\\Studio" : From(key, G::RadStudio2009) ? L"RAD Studio" : L"";
    r.PerPlatformLibFolders = From(key, G::DelphiXE);
    r.SupportsPlatform = From(key, G::DelphiXE2);
}

std::vector<TIdeRelease> BuildTable() {
    std::vector<TIdeRelease> rows = BuildRows();
    for (TIdeRelease& row : rows) SetGenerationFacts(row);
    return rows;
}

// A key of the kind's vendor keys that no release uses. Its tag names the kind and the key as written, so it
// meets no release's tag and no other key's.
TIdeRelease UnknownRelease(TBorRADToolKind kind, int key, std::wstring_view keyName) {
    TIdeRelease r;
    r.Kind = kind;
    r.VersionKey = key;
    r.Known = false;
    switch (kind) {
        case brDelphi:
            r.VendorKey = kDelphiVendor;
            r.ProductName = L"Delphi";
            r.Tag = L"delphi";
            r.CompilerVersion = static_cast<float>(key + 8);
            break;
        case brCppBuilder:
            r.VendorKey = kCppBuilderVendor;
            r.ProductName = L"C++Builder";
            r.Tag = L"bcb";
            r.CompilerVersion = static_cast<float>(key + 8);
            break;
        case brBorlandDevStudio:
            r.VendorKey = kEmbarcaderoBds;
            r.ProductName = L"Borland Developer Studio";
            r.Tag = L"bds";
            break;
    }
    r.Tag += keyName;
    SetGenerationFacts(r);
    return r;
}

// A BDS key newer than every row: the newest row's rules, named after the key's number.
TIdeRelease NewerRelease(int key) {
    TIdeRelease r = NewestBdsRelease();
    const std::wstring number = std::to_wstring(key);
    r.VersionKey = key;
    r.VersionText = number;
    r.CompilerVersion = static_cast<float>(key);
    r.CompilerSymbol = L"VER" + number + L"0";
    r.PackageVersion = key * 10;
    r.LibSuffixAuto = number + L"0";
    r.Tag = L"d" + number;
    r.DisplayName = r.ProductName + L" " + number + L".0";
    return r;
}

}  // namespace

const std::vector<TIdeRelease>& Rows() {
    static const std::vector<TIdeRelease> rows = BuildTable();
    return rows;
}

const TIdeRelease& NewestBdsRelease() {
    static const TIdeRelease& newest = *std::max_element(Rows().begin(), Rows().end(), ReleasedBefore);
    return newest;
}

TIdeRelease ReleaseOfKey(TBorRADToolKind kind, std::wstring_view versionKeyName) {
    const int versionKey = IdeVersionKey::WholeVersionNumber(versionKeyName);
    if (versionKey != 0) {
        for (const TIdeRelease& row : Rows())
            if (row.Kind == kind && row.VersionKey == versionKey) return row;
        if (kind == brBorlandDevStudio && versionKey > NewestBdsRelease().VersionKey) return NewerRelease(versionKey);
    }
    return UnknownRelease(kind, versionKey, versionKeyName);
}

bool ReleasedBefore(const TIdeRelease& a, const TIdeRelease& b) {
    const bool aBds = a.Kind == brBorlandDevStudio, bBds = b.Kind == brBorlandDevStudio;
    return aBds != bBds ? !aBds : a.VersionKey < b.VersionKey;
}

TIdeRelease ReleaseOf(TBorRADToolKind kind, int versionKey) {
    return ReleaseOfKey(kind, std::to_wstring(versionKey) + L".0");
}

}  // namespace IdeReleaseTable
