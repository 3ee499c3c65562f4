// The IDE's package registry for one installation: the design-time packages it loads at start-up ("Known
// Packages" of the per-user key), less those also listed in "Disabled Packages". The 64-bit IDE keeps lists
// of its own beside them, each section name followed by " x64" ("Known Packages x64", "Disabled Packages x64").
//
// Each list is sorted by its whole name=value text (letter case ignored, locale-aware); indexes count in
// that order and hold only until the next change, since every change reloads and sorts again.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ide/BorRADToolInstallationObject.h"
#include "ide/IdeTypes.h"
#include "rtl/StringList.h"

class TBorRADToolIdePackages : public TBorRADToolInstallationObject {
public:
    // Loads the lists at once: those of the 32-bit IDE for bpWin32, those of the 64-bit IDE for bpWin64.
    explicit TBorRADToolIdePackages(TBorRADToolInstallation& AInstallation, TBDSPlatform AIdePlatform = bpWin32);

    // The platform whose design-time packages the IDE of these lists loads.
    TBDSPlatform IdePlatform() const { return FIdePlatform; }
    // The section holding the registered packages: "Known Packages" or "Known Packages x64".
    const std::wstring& KnownPackagesSection() const { return FKnownPackagesSection; }
    const std::wstring& DisabledPackagesSection() const { return FDisabledPackagesSection; }

    // Number of registered packages (entries with an empty description are not counted).
    int Count() const { return FKnownPackages.Count(); }
    // The registered file name with its $(NAME) references substituted from the environment table.
    std::wstring PackageFileNames(int Index) const;
    std::wstring PackageDescriptions(int Index) const;
    // Whether the package is also listed in "Disabled Packages" under the same name.
    bool PackageDisabled(int Index) const;

    // Registers FileName with Description (replacing the description of an existing entry of that name)
    // and clears a "Disabled Packages" entry of the same path.
    [[nodiscard]] bool AddPackage(const std::wstring& FileName, const std::wstring& Description);
    // Removes the first registration (in index order) whose expanded name is the same path as FileName,
    // with its disabled entry; false when there is none.
    [[nodiscard]] bool RemovePackage(const std::wstring& FileName);
    // Deletes the first "Disabled Packages" entry whose expanded name is the same path as FileName.
    void ClearDisabledEntry(const std::wstring& FileName);
    // Reads the sections afresh. A registry error leaves the lists as they were.
    void ReloadLists();

private:
    // Deletes the first "Disabled Packages" value whose expanded name is the same path as FileName, without
    // reading the lists again; false when there is none.
    bool DeleteDisabledEntry(const std::wstring& FileName);

    TBDSPlatform FIdePlatform;
    std::wstring FKnownPackagesSection;
    std::wstring FDisabledPackagesSection;
    std::wstring FKnownIDEPackagesSection;
    std::wstring FExpertsSection;
    TStringList FDisabledPackages;
    TStringList FKnownPackages;
    TStringList FKnownIDEPackages;
    TStringList FExperts;
    std::vector<bool> FDisabledMarks;  // one per FKnownPackages entry
};
