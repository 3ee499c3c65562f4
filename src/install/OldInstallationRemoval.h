// Removal of earlier installations of the maker's packages from an IDE's configuration: path-list
// entries and registered packages whose text contains one of the maker's package name fragments.
// Nothing is deleted from disk.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ide/IdeTypes.h"
#include "packaging/MakerPackageNames.h"
#include "packaging/PackagingTypes.h"

class TBorRADToolInstallation;

namespace OldInstallationRemoval {

// The maker's name fragments (MakerPackageNames), under the names the removal has always used.
using MakerPackageNames::ContainsAnyFragment;
using MakerPackageNames::ContainsFragment;
using MakerPackageNames::OldInstallationFragments;
using MakerPackageNames::ProductFragment;

// The path list (entries split at ";" with quoting) less every entry that contains the fragment, joined
// again; a list without quotes and without a matching entry comes back unchanged.
std::wstring RemoveFromPathList(const std::wstring& rawList, std::wstring_view fragment);
// The same for several fragments at once: the list less every entry that contains any of them. Gives what
// removing them one after the other gives.
std::wstring RemoveFromPathList(const std::wstring& rawList, const std::vector<std::wstring>& fragments);

// Filters the installation's three raw path lists for the platform (search, browsing, debug DCU, in that
// order) with RemoveFromPathList and writes each back, changed or not; then unregisters, from the last
// index down, every package whose file name contains the fragment from the package list of the IDE that loads
// the platform's packages: "Known Packages" for Win32, "Known Packages x64" for Win64 with a 64-bit IDE, none
// for Win64 without one. Errors of the IDE layer (such as a platform the installation cannot build for) pass
// to the caller.
void RemoveByFragment(TBorRADToolInstallation& installation, std::wstring_view fragment, TBDSPlatform platform);
// RemoveByFragment for several fragments in one pass: each list is read and written back once, the package list
// gone through once. The lists and registrations end as RemoveByFragment for each fragment in turn leaves them.
void RemoveByFragments(TBorRADToolInstallation& installation, const std::vector<std::wstring>& fragments,
                       TBDSPlatform platform);

}  // namespace OldInstallationRemoval
