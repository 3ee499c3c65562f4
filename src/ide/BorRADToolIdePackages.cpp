#include "ide/BorRADToolIdePackages.h"

#include "ide/BorRADToolInstallation.h"
#include "ide/PathList.h"

namespace {
// The 64-bit IDE's sections carry this after the 32-bit IDE's names.
std::wstring SectionName(const wchar_t* name, TBDSPlatform idePlatform) {
    return idePlatform == bpWin64 ? std::wstring(name) + L" x64" : std::wstring(name);
}

// The section's values as a sorted name=value list; a value with empty text is left out.
TStringList LoadSection(const TRegistryConfigData& config, const std::wstring& section) {
    TStringList values = config.ReadSectionValues(section);
    TStringList list;
    for (int i = 0; i < values.Count(); ++i) list.SetValue(values.Names(i), values.ValueFromIndex(i));
    list.Sort();
    return list;
}
}  // namespace

TBorRADToolIdePackages::TBorRADToolIdePackages(TBorRADToolInstallation& AInstallation, TBDSPlatform AIdePlatform)
    : TBorRADToolInstallationObject(AInstallation),
      FIdePlatform(AIdePlatform),
      FKnownPackagesSection(SectionName(L"Known Packages", AIdePlatform)),
      FDisabledPackagesSection(SectionName(L"Disabled Packages", AIdePlatform)),
      FKnownIDEPackagesSection(SectionName(L"Known IDE Packages", AIdePlatform)),
      FExpertsSection(SectionName(L"Experts", AIdePlatform)) {
    ReloadLists();
}

void TBorRADToolIdePackages::ReloadLists() {
    const TRegistryConfigData& config = FInstallation.ConfigData();
    // Read everything before replacing anything, so a failed read keeps the last loaded state.
    TStringList knownIDE;
    if (FInstallation.RadToolKind() == brBorlandDevStudio) knownIDE = LoadSection(config, FKnownIDEPackagesSection);
    TStringList known = LoadSection(config, FKnownPackagesSection);
    TStringList disabled = LoadSection(config, FDisabledPackagesSection);
    TStringList experts = LoadSection(config, FExpertsSection);

    std::vector<bool> marks(static_cast<size_t>(known.Count()));
    for (int i = 0; i < known.Count(); ++i) marks[static_cast<size_t>(i)] = disabled.IndexOfName(known.Names(i)) >= 0;

    if (FInstallation.RadToolKind() == brBorlandDevStudio) FKnownIDEPackages = std::move(knownIDE);
    FKnownPackages = std::move(known);
    FDisabledPackages = std::move(disabled);
    FExperts = std::move(experts);
    FDisabledMarks = std::move(marks);
}

std::wstring TBorRADToolIdePackages::PackageFileNames(int Index) const {
    return FInstallation.SubstitutePath(FKnownPackages.Names(Index));
}

std::wstring TBorRADToolIdePackages::PackageDescriptions(int Index) const { return FKnownPackages.ValueFromIndex(Index); }

bool TBorRADToolIdePackages::PackageDisabled(int Index) const {
    (void)FKnownPackages[Index];  // range check
    return FDisabledMarks[static_cast<size_t>(Index)];
}

bool TBorRADToolIdePackages::AddPackage(const std::wstring& FileName, const std::wstring& Description) {
    ClearDisabledEntry(FileName);
    FInstallation.ConfigData().WriteString(FKnownPackagesSection, FileName, Description);
    ReloadLists();
    return true;
}

bool TBorRADToolIdePackages::RemovePackage(const std::wstring& FileName) {
    for (int i = 0; i < FKnownPackages.Count(); ++i) {
        const std::wstring expanded = PackageFileNames(i);
        if (!IsSamePath(expanded, FileName)) continue;
        const std::wstring storedName = FKnownPackages.Names(i);
        ClearDisabledEntry(expanded);
        FInstallation.ConfigData().DeleteKey(FKnownPackagesSection, storedName);
        ReloadLists();
        return true;
    }
    return false;
}

void TBorRADToolIdePackages::ClearDisabledEntry(const std::wstring& FileName) {
    for (int i = 0; i < FDisabledPackages.Count(); ++i) {
        const std::wstring storedName = FDisabledPackages.Names(i);
        if (!IsSamePath(FInstallation.SubstitutePath(storedName), FileName)) continue;
        FInstallation.ConfigData().DeleteKey(FDisabledPackagesSection, storedName);
        ReloadLists();
        return;
    }
}
