// The Delphi-family IDE releases, one row per release: everything the code asks about a release is read
// from its row, never worked out from version numbers or tags.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ide/IdeTypes.h"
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
    std::wstring Tag;          // "d26": names the generated package and the library folder
    std::wstring DisplayName;  // "Delphi 10.3 Rio"; empty for a release the wizard does not offer
    // The unit scope names the compiler is given ("Winapi;System.Win;..."); empty when it has none.
    std::wstring UnitScopeNames;
    TBDSPlatforms Platforms;  // what its Delphi compilers build for
    // Whether the release ships a 64-bit IDE (in some of its updates: whether one is there is asked of the
    // installation).
    bool Ships64BitIde = false;
    // False for a version key that no release uses: such a key keeps the generic answers of its kind.
    bool Known = true;
};

namespace IdeReleaseTable {

// Every row, classic Delphi and C++Builder first, then the BDS line in version key order.
const std::vector<TIdeRelease>& Rows();

// The release of a version key number of an IDE kind: its row; for a BDS key newer than the newest row, the
// newest row's rules under the key's own number (tag "d38", display name "RAD Studio 38.0"); for any other key
// without a row, a release with Known false and the kind's generic answers (no display name, compiler version 0
// for BDS and the number plus 8 for the classic kinds).
TIdeRelease ReleaseOf(TBorRADToolKind kind, int versionKey);

// The newest row of the BDS line.
const TIdeRelease& NewestBdsRelease();

}  // namespace IdeReleaseTable
