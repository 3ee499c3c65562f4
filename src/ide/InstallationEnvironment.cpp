// The environment table and variable substitution of every installation kind.
#include <vector>

#include "ide/BorRADToolIdePackages.h"
#include "ide/BorRADToolInstallation.h"
#include "ide/EnvironmentVariables.h"
#include "platform/KnownFolders.h"
#include "rtl/Text.h"

namespace {
const wchar_t kEnvironmentVariablesSection[] = L"Environment Variables";

std::wstring ProcessVariable(const wchar_t* name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    DWORD n = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(n < size ? n : 0);
    return value;
}

// The shared documents folder of an IDE version, as the IDE itself names it ("<common>\RAD Studio\12.0").
std::wstring CommonFolderForVersion(const std::wstring& releaseFolder, int N) {
    std::wstring folder = ProcessVariable(L"BDSCOMMONDIR");
    std::wstring common;
    try {
        common = KnownFolders::CommonDocuments();
    } catch (const Exception&) {
        return folder;  // the shell knows no such folder: keep the process's value
    }
    common = Text::IncludeTrailingPathDelimiter(common);
    return common + releaseFolder + L"\\" + std::to_wstring(N) + L".0";
}

// Where "$(" stands in text.
std::vector<size_t> ReferenceStarts(const std::wstring& text) {
    std::vector<size_t> starts;
    for (size_t at = text.find(L"$("); at != std::wstring::npos; at = text.find(L"$(", at + 1)) starts.push_back(at);
    return starts;
}

// Whether text holds "$(name)" (letter case ignored) at one of the reference starts.
bool ReferencesName(const std::wstring& text, const std::vector<size_t>& starts, const std::wstring& name) {
    for (size_t at : starts) {
        const size_t end = at + 2 + name.size();
        if (end < text.size() && text[end] == L')' && Text::SameTextOrdinal(std::wstring_view(text).substr(at + 2, name.size()), name))
            return true;
    }
    return false;
}

void RemoveUnnamedEntries(TStringList& table) {
    for (int i = table.Count() - 1; i >= 0; --i)
        if (table.Names(i).empty()) table.Delete(i);
}
}  // namespace

void TBorRADToolInstallation::AddCommonEnvironmentVariables(TStringList& Table) const {
    AddProcessEnvironment(Table);
    const TIdeRelease& release = Release();
    if (!release.CommonFolder.empty())
        Table.SetValue(L"BDSCOMMONDIR", CommonFolderForVersion(release.CommonFolder, IDEVersionNumber()));
    if (release.ReadsEnvironmentVariables) {
        // Text values only: one of another type is passed over, not a reason to fail every path-list read.
        for (const auto& [ident, value] : ConfigData().ReadSectionTexts(kEnvironmentVariablesSection))
            Table.SetValue(ident, ExpandDollarVariables(value, Table));
    }
    RemoveUnnamedEntries(Table);
}

const TStringList& TBorRADToolInstallation::CachedEnvironmentVariables(
    const std::function<void(TStringList&)>& Build) const {
    if (!FEnvironmentVariables) {
        auto table = std::make_unique<TStringList>();
        Build(*table);
        // The kind-specific part may bring the process's drive entries ("=C:=...") back; a name-less entry
        // would only turn "$()" into a drive's folder.
        RemoveUnnamedEntries(*table);
        FEnvironmentVariables = std::move(table);
    }
    return *FEnvironmentVariables;
}

const TStringList& TBorRADToolInstallation::GetEnvironmentVariables() const {
    return CachedEnvironmentVariables([this](TStringList& table) { AddCommonEnvironmentVariables(table); });
}

std::wstring TBorRADToolInstallation::SubstitutePath(const std::wstring& Path) const {
    std::wstring result = Path;
    if (result.find(L"$(") != std::wstring::npos) {
        const TStringList& table = GetEnvironmentVariables();
        std::vector<size_t> references = ReferenceStarts(result);
        for (int i = 0; i < table.Count() && !references.empty(); ++i) {
            // Most entries occur nowhere in the path: the places where a reference starts are checked first.
            const std::wstring name = table.Names(i);
            if (!ReferencesName(result, references, name)) continue;
            result = Text::ReplaceAll(result, L"$(" + name + L")", table.ValueFromIndex(i), true);
            references = ReferenceStarts(result);
        }
    }
    // Doubled separators collapse, except the two that begin a network path (\\server\share).
    if (!Text::StartsWith(result, L"\\\\")) return Text::ReplaceAll(result, L"\\\\", L"\\");
    const size_t rest = result.find_first_not_of(L'\\');
    return L"\\\\" + (rest == std::wstring::npos ? std::wstring() : Text::ReplaceAll(std::wstring_view(result).substr(rest), L"\\\\", L"\\"));
}

TBorRADToolIdePackages& TBorRADToolInstallation::IdePackages() {
    if (!FIdePackages) FIdePackages = std::make_unique<TBorRADToolIdePackages>(*this);
    return *FIdePackages;
}

TBorRADToolIdePackages& TBorRADToolInstallation::IdePackages(TBDSPlatform AIdePlatform) {
    switch (AIdePlatform) {
        case bpWin32: return IdePackages();
        case bpWin64:
            if (!FHas64BitIde) RAISE(EBorRADException, L"This installation has no 64-bit IDE");
            if (!FIdePackages64) FIdePackages64 = std::make_unique<TBorRADToolIdePackages>(*this, bpWin64);
            return *FIdePackages64;
        default: break;
    }
    RAISE(EBorRADException, L"No IDE of this installation loads packages for " + PlatformFolderName(AIdePlatform));
}

bool TBorRADToolInstallation::HasIdeFor(TBDSPlatform APlatform) const {
    return APlatform == bpWin32 || (APlatform == bpWin64 && FHas64BitIde);
}
