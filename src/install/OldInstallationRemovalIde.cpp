// The removal applied to an installation's path lists and package registrations.
#include "ide/BorRADToolIdePackages.h"
#include "ide/BorRADToolInstallation.h"
#include "install/OldInstallationRemoval.h"

namespace OldInstallationRemoval {

void RemoveByFragment(TBorRADToolInstallation& installation, std::wstring_view fragment, TBDSPlatform platform) {
    RemoveByFragments(installation, {std::wstring(fragment)}, platform);
}

void RemoveByFragments(TBorRADToolInstallation& installation, const std::vector<std::wstring>& fragments,
                       TBDSPlatform platform) {
    // Each list is written back even when nothing was removed from it.
    installation.SetRawLibrarySearchPath(platform, RemoveFromPathList(installation.GetRawLibrarySearchPath(platform), fragments));
    installation.SetRawLibraryBrowsingPath(platform,
                                           RemoveFromPathList(installation.GetRawLibraryBrowsingPath(platform), fragments));
    installation.SetRawDebugDCUPath(platform, RemoveFromPathList(installation.GetRawDebugDCUPath(platform), fragments));
    // Registrations go only from the list of the IDE that loads this platform's packages: a Win64 run leaves
    // the 32-bit IDE's packages alone, and without a 64-bit IDE it installs nowhere and removes nothing.
    if (!installation.HasIdeFor(platform)) return;
    // Every removal reloads and re-sorts the registry view; going from the last index down keeps the indexes
    // still to be visited valid.
    TBorRADToolIdePackages& packages = installation.IdePackages(platform);
    for (int i = packages.Count() - 1; i >= 0; --i) {
        const std::wstring fileName = packages.PackageFileNames(i);
        if (ContainsAnyFragment(fileName, fragments)) (void)packages.RemovePackage(fileName);
    }
}

}  // namespace OldInstallationRemoval
