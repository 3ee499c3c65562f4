#include "ide/BorRADToolIdePackages.h"

#include <unordered_set>

#include "ide/BorRADToolInstallation.h"
#include "ide/PathList.h"
#include "rtl/Text.h"

namespace {
// The 64-bit IDE's sections carry this after the 32-bit IDE's names.
std::wstring SectionName(const wchar_t* name, TBDSPlatform idePlatform) {
    return idePlatform == bpWin64 ? std::wstring(name) + L" x64" : std::wstring(name);
}

// The section's text values as a sorted name=value list; a value with empty text, or of another type than text,
// is left out. Value names are unique within a key, so each value is one entry.
TStringList LoadSection(const TRegistryConfigData& config, const std::wstring& section) {
    TStringList list;
    for (const auto& [name, text] : config.ReadSectionTexts(section))
        if (!text.empty()) list.Add(name + L"=" + text);
    list.Sort();
    return list;
}

// The first entry of list (in index order) whose name, expanded, is the same path as fileName; -1 when none.
int FindSamePath(const TBorRADToolInstallation& installation, const TStringList& list, const std::wstring& fileName) {
    const std::wstring wanted = Text::UpperCaseOrdinal(LongPathForm(fileName));
    for (int i = 0; i < list.Count(); ++i)
        if (Text::UpperCaseOrdinal(LongPathForm(installation.SubstitutePath(list.Names(i)))) == wanted) return i;
    return -1;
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

    std::unordered_set<std::wstring> disabledNames;
    for (int i = 0; i < disabled.Count(); ++i) disabledNames.insert(Text::UpperCaseOrdinal(disabled.Names(i)));
    std::vector<bool> marks(static_cast<size_t>(known.Count()));
    for (int i = 0; i < known.Count(); ++i) marks[static_cast<size_t>(i)] = disabledNames.count(Text::UpperCaseOrdinal(known.Names(i))) > 0;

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
    (void)DeleteDisabledEntry(FileName);
    FInstallation.ConfigData().WriteString(FKnownPackagesSection, FileName, Description);
    ReloadLists();
    return true;
}

bool TBorRADToolIdePackages::RemovePackage(const std::wstring& FileName) {
    const int i = FindSamePath(FInstallation, FKnownPackages, FileName);
    if (i < 0) return false;
    const std::wstring storedName = FKnownPackages.Names(i);
    (void)DeleteDisabledEntry(PackageFileNames(i));
    FInstallation.ConfigData().DeleteKey(FKnownPackagesSection, storedName);
    ReloadLists();
    return true;
}

void TBorRADToolIdePackages::ClearDisabledEntry(const std::wstring& FileName) {
    if (DeleteDisabledEntry(FileName)) ReloadLists();
}

bool TBorRADToolIdePackages::DeleteDisabledEntry(const std::wstring& FileName) {
    // The lists are read again once, by the caller, after every change it makes.
    const int i = FindSamePath(FInstallation, FDisabledPackages, FileName);
    if (i < 0) return false;
    FInstallation.ConfigData().DeleteKey(FDisabledPackagesSection, FDisabledPackages.Names(i));
    return true;
}
