// The Delphi-family IDE releases, one row per release: everything the code asks about a release is read
// from its row, never worked out from version numbers or tags.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ide/IdeTypes.h"
#include "packaging/PackagingTypes.h"
#include "rtl/EnumSet.h"

using TBDSPlatforms = TEnumSet<TBDSPlatform, std::uint8_t>;

struct TIdeRelease {
    TBorRADToolKind Kind = brBorlandDevStudio;
    // Number of the registry version key (20 for "20.0") and the vendor key the release registers under.
    int VersionKey = 0;
    std::wstring VendorKey;
    std::wstring ProductName;  // "RAD Studio"
    std::wstring VersionText;  // "10.3"
    // The compiler version handed to the compiler tool (33 for 10.3) and the symbol the compiler defines.
    float CompilerVersion = 0.0f;
    std::wstring CompilerSymbol;  // "VER330"
    // The number in the IDE's package and module names ("260": coreide260.bpl); 0 when unknown.
    int PackageVersion = 0;
    // What {$LIBSUFFIX AUTO} stands for in the release's compiler ("370": P.dpk gives P370.bpl); empty for a
    // release before Delphi 10.4, whose compiler has no such form.
    std::wstring LibSuffixAuto;
    // "d26": names the generated package and the library folder. No two releases, known or not, share one.
    std::wstring Tag;
    std::wstring DisplayName;  // "Delphi 10.3 Rio"; empty for a release the wizard does not offer
    // The unit scope names the compiler is given ("Winapi;System.Win;..."); empty when it has none.
    std::wstring UnitScopeNames;
    TBDSPlatforms Platforms;  // what its Delphi compilers build for
    // Whether the release ships a 64-bit IDE (in some of its updates: whether one is there is asked of the
    // installation).
    bool Ships64BitIde = false;
    // False for a version key that no release uses: such a key keeps the generic answers of its kind, and the
    // facts of the generation its number falls in.
    bool Known = true;

    // Facts of the release's generation (the generations are named in IdeReleaseTable.cpp).
    // The compiler cannot take long paths in its options (the classic kinds, C#Builder and Delphi 8).
    bool LongPathBug = false;
    // The compiler takes --no-config (Delphi 2006 on).
    bool SupportsNoConfig = false;
    // The IDE keeps settings per target platform (the "Library\<platform>" keys) and its compiler is told the
    // platform (XE2 on).
    bool SupportsPlatform = false;
    // The project settings file beside a package: .dof (classic kinds), .bdsproj (up to 2006), .dproj.
    TCompilerSettingsFormat CompilerSettingsFormat = csfDOF;
    // The IDE's libraries in lib\<platform>\release and ...\debug instead of lib\ (XE on).
    bool PerPlatformLibFolders = false;
    // The path lists' property names in EnvOptions.proj start with this ("Win32LibraryPath" up to 2010,
    // "DelphiLibraryPath" from XE on); empty for a release without EnvOptions.proj.
    std::wstring EnvOptionsPropertyPrefix;
    // The user's "Package DCP Output" setting names where compiled packages go (not in C#Builder and Delphi 8,
    // which put them in lib\).
    bool HasDcpOutputSetting = false;
    // The IDE keeps a "Package Cache" of package contents (Delphi 2005 on).
    bool HasPackageCache = false;
    // The IDE reads the user's "Environment Variables" (Delphi 6 and C++Builder 6 on, every BDS release).
    bool ReadsEnvironmentVariables = false;
    // The IDE's shared folder under the common documents folder, before "<key>.0" ("RAD Studio" from 2009,
    // "Embarcadero\Studio" from XE6 on); empty before 2009.
    std::wstring CommonFolder;
    // The Delphi.NET personality builds 64-bit .NET code as well (RAD Studio 2007 on).
    bool DelphiNet64 = false;
    // Also sold as Delphi-only and C++Builder-only products, which name themselves after their personality
    // (RAD Studio 2007).
    bool SoldPerPersonality = false;

    // The IDE is built on MSBuild: options in EnvOptions.proj, environment in rsvars.bat, .dproj projects
    // (RAD Studio 2007 on).
    bool UsesMsBuild() const { return CompilerSettingsFormat == csfMsBuild; }
    // The vendor key without "\SOFTWARE\" ("Embarcadero\BDS"): the IDE names its per-user folders after it.
    std::wstring VendorFolder() const;
};

namespace IdeReleaseTable {

// Every row, classic Delphi and C++Builder first, then the BDS line in version key order.
const std::vector<TIdeRelease>& Rows();

// The release of a version key of an IDE kind, by the key's name ("20.0"): its row; for a BDS key newer than
// the newest row, the newest row's rules under the key's own number (tag "d38", display name "RAD Studio 38.0");
// for any other key (a number without a row, a name that is not a whole number), a release with Known false,
// the kind's generic answers (no display name, compiler version 0 for BDS and the number plus 8 for the classic
// kinds) and a tag made of the kind and the key's name ("bds13.0", "delphi8.0", "bcb2.0").
TIdeRelease ReleaseOfKey(TBorRADToolKind kind, std::wstring_view versionKeyName);

// The same for the key "<versionKey>.0".
TIdeRelease ReleaseOf(TBorRADToolKind kind, int versionKey);

// The newest row of the BDS line.
const TIdeRelease& NewestBdsRelease();

// Whether release a came out before release b: the classic products before the BDS line, each line in
// version key order.
bool ReleasedBefore(const TIdeRelease& a, const TIdeRelease& b);

}  // namespace IdeReleaseTable
