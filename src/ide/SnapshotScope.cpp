#include "ide/SnapshotScope.h"

#include "ide/BDSInstallation.h"

const std::vector<std::wstring>& SnapshotRegistrySections() {
    static const std::vector<std::wstring> sections = {
        L"Library",            // search, browsing and debug DCU paths; per platform in its subkeys (BDS 9.0 on)
        L"Debugging",          // the classic IDEs' debug DCU path
        L"Known Packages",         // registered design-time packages
        L"Disabled Packages",      // registered but not loaded
        L"Known Packages x64",     // the same for the 64-bit IDE
        L"Disabled Packages x64",  //
        L"Package Cache",          // the IDE's cache of package contents, cleaned when a package is registered
    };
    return sections;
}

TSnapshotScope TSnapshotScope::ForInstallation(const TBorRADToolInstallation& Installation, std::vector<std::wstring> Files,
                                               std::vector<std::wstring> Folders) {
    TSnapshotScope scope;
    scope.RootKey = Installation.RootKey();
    scope.ConfigDataLocation = Installation.ConfigDataLocation();
    scope.RegistrySections = SnapshotRegistrySections();
    // The releases built on MSBuild keep the path lists in EnvOptions.proj as well.
    if (Installation.RadToolKind() == brBorlandDevStudio && Installation.Release().UsesMsBuild())
        scope.Files.push_back(static_cast<const TBDSInstallation&>(Installation).EnvOptionsFileName());
    for (auto& file : Files) scope.Files.push_back(std::move(file));
    scope.Folders = std::move(Folders);
    return scope;
}
