/*
 * Decides whether the places named in an undo snapshot are ones that an installation run of this
 * root folder can have changed, and raises ESnapshotOutOfBounds at the first that is not.
 * TSnapshotBounds holds the root, the user's application data folder and, per installed IDE, its
 * registry key, own files and load folders. Check first matches the snapshot to one of those
 * installations by registry key, then hands the scope, the copies folder and the entries to a
 * TChecker made for that one call. It writes nothing, so it has to run before an undo acts on the
 * snapshot.
 */
#include "ide/SnapshotBounds.h"

#include <set>

#include "ide/BorRADToolInstallations.h"
#include "ide/PackageLoadFolders.h"
#include "ide/SnapshotScope.h"
#include "platform/CanonicalPath.h"
#include "platform/FolderLinks.h"
#include "platform/KnownFolders.h"
#include "packaging/MakerPackageNames.h"
#include "rtl/Text.h"

namespace {

// Must stay the ending that TSnapshotFile::PathForLog gives a snapshot file: CheckCopiesFolder
// cuts this many characters off the name to get the stem.
const wchar_t kSnapshotExtension[] = L".undo.json";

// Lets "\Software\X" and "Software\X" compare as the same key; one leading separator is removed,
// not several.
std::wstring WithoutLeadingSeparator(const std::wstring& key) { return key.starts_with(L'\\') ? key.substr(1) : key; }

bool IsAllowedSection(const std::wstring& section) {
    for (const std::wstring& allowed : SnapshotRegistrySections())
        if (Text::SameTextOrdinal(section, allowed)) return true;
    return false;
}

// Accepts "1" or "12" but not an empty text, and no separator or dot can pass, so the accepted
// text is a single folder name. Ten digits or more are refused.
bool AllDigits(std::wstring_view s) {
    if (s.empty() || s.size() > 9) return false;
    for (wchar_t c : s)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// Holds references to its constructor's arguments, so these must outlive it; Check keeps them as
// members or locals declared before the checker.
class TChecker {
public:
    TChecker(const std::wstring& root, const std::wstring& appData, const TBoundInstallation& installation,
             const std::wstring& snapshotFile)
        : FRoot(root), FAppData(appData), FInstallation(installation), FFile(snapshotFile) {}

    // Does not return, so callers need no return after it and may rely on the refused condition
    // being false from there on.
    [[noreturn]] void Refuse(const std::wstring& what, const std::wstring& why) const {
        RAISE(ESnapshotOutOfBounds, L"The undo snapshot " + FFile + L" names a place that no installation run of " +
                                   FRoot + L" can have changed: " + what + L" (" + why +
                                   L"). Nothing was changed; the snapshot is refused.");
    }

    // The path is relative to the IDE's key. Its first segment must be an allowed section, and
    // deeper segments need only be non-empty: "Library\Win64" is judged by "Library". An empty
    // path splits into one empty item and is refused, so the IDE's key itself cannot be named as a
    // place.
    void CheckRegistryPath(const std::wstring& what, const std::wstring& path, const std::wstring& name) const {
        if (path.find(L'\0') != std::wstring::npos || name.find(L'\0') != std::wstring::npos)
            Refuse(what, L"it holds a NUL character");
        const std::vector<std::wstring> parts = Text::Split(path, L'\\');
        for (const std::wstring& part : parts)
            if (part.empty()) Refuse(what, L"an empty key name");
        if (!IsAllowedSection(parts.front())) Refuse(what, L"not in a section of the IDE's key that a run changes");
    }

    void CheckFile(const std::wstring& path) const {
        // The form comes first because the tests below compare text, which tells where a path
        // leads only when it is canonical.
        CheckForm(L"file " + path, path);
        for (const std::wstring& own : FInstallation.Files)
            if (Text::SameTextOrdinal(path, own)) return CheckNoLinks(L"file " + path, path, FAppData);
        const std::wstring packages = FRoot + L"\\Packages";
        // Equal lengths mean that the parent is Packages itself: for C:\M\Packages\A.dpk the
        // parent has 13 characters, as has C:\M\Packages, while C:\M\Packages\Sub\A.dpk has a
        // parent of 17 and fails.
        if (CanonicalPath::IsBelow(path, packages) && Text::ExtractFileDir(path).size() == packages.size() &&
            Text::EndsWithNoCase(path, L".dpk"))
            return CheckNoLinks(L"file " + path, path, FRoot);
        if (CanonicalPath::IsBelow(path, FRoot + L"\\Lib")) return CheckNoLinks(L"file " + path, path, FRoot);
        if (IsMakersPackageInLoadFolder(path)) return;
        Refuse(L"file " + path, L"neither the IDE's own file, a package project file, a file under " + FRoot +
                                    L"\\Lib nor one of the maker's packages in a folder the IDE loads packages from");
    }

    // With scope true, for a folder the snapshot watches, just Lib and what lies under it pass.
    // Entries pass false, which also admits Packages and the folders above the IDE's own files.
    // Unlike a file, a folder may be Lib itself.
    void CheckFolder(const std::wstring& path, bool scope) const {
        CheckForm(L"folder " + path, path);
        if (CanonicalPath::IsWithin(path, FRoot + L"\\Lib")) return CheckNoLinks(L"folder " + path, path, FRoot);
        if (!scope) {
            if (Text::SameTextOrdinal(path, FRoot + L"\\Packages")) return;
            // A missing folder above the IDE's own file, inside the user's application data.
            for (const std::wstring& own : FInstallation.Files)
                if (!FAppData.empty() && CanonicalPath::IsBelow(path, FAppData) && CanonicalPath::IsBelow(own, path))
                    return CheckNoLinks(L"folder " + path, path, FAppData);
        }
        Refuse(L"folder " + path, L"not under " + FRoot + L"\\Lib");
    }

    // Comparing the parent with the copies folder refuses a name with a folder in it: "sub\a" has
    // the parent "sub" below the copies folder, not the folder itself.
    void CheckCopy(const std::wstring& copiesFolder, const std::wstring& place, const std::wstring& copy) const {
        const std::wstring path = copiesFolder + L"\\" + copy;
        if (!CanonicalPath::IsCanonical(path) || !Text::SameTextOrdinal(Text::ExtractFileDir(path), copiesFolder))
            Refuse(L"the copy \"" + copy + L"\" of " + place, L"a copy is a plain file name in the snapshot's copies folder");
    }

    // For 14032019093015.undo.json the stem is 14032019093015 and the prefix
    // "14032019093015.undo\", so "14032019093015.undo\1" passes and a copies folder of another log
    // does not.
    void CheckCopiesFolder(const std::wstring& copies) const {
        const std::wstring name = Text::ExtractFileName(FFile);
        const std::wstring stem = name.substr(0, name.size() - std::char_traits<wchar_t>::length(kSnapshotExtension));
        const std::wstring prefix = stem + L".undo\\";
        if (!Text::StartsWithNoCase(copies, prefix) || !AllDigits(std::wstring_view(copies).substr(prefix.size())))
            Refuse(L"the copies folder \"" + copies + L"\"", L"a snapshot's copies lie in " + prefix + L"<number>");
        const std::wstring log = Text::ExtractFileDir(FFile);
        // CheckNoLinks starts at the parent of the path it gets; the added "\x" makes that parent
        // the numbered copies folder, so it is tested too.
        CheckNoLinks(L"the copies folder " + log + L"\\" + copies, log + L"\\" + copies + L"\\x", log);
    }

private:
    // A package binary of the maker directly inside one of the installation's load folders (the folder itself is
    // where the IDE loads from, whatever it is).
    bool IsMakersPackageInLoadFolder(const std::wstring& path) const {
        const std::wstring name = Text::ExtractFileName(path);
        if (!Text::EndsWithNoCase(name, L".bpl") && !Text::EndsWithNoCase(name, L".dcp")) return false;
        if (!MakerPackageNames::ContainsAnyFragment(name, MakerPackageNames::RecognisedFragments(TTipoInstalacao::None)))
            return false;
        // The parent must equal a load folder, so a package in a subfolder of one does not match.
        // LoadFolders holds canonical paths, as CheckForm requires of this one.
        const std::wstring folder = Text::ExtractFileDir(path);
        for (const std::wstring& load : FInstallation.LoadFolders)
            if (Text::SameTextOrdinal(folder, load)) return true;
        return false;
    }

    void CheckForm(const std::wstring& what, const std::wstring& path) const {
        // The description quotes the path, so a NUL in it is written out as <NUL> to keep the
        // message readable.
        if (auto refused = CanonicalPath::Refusal(path)) Refuse(Text::ReplaceAll(what, std::wstring(1, L'\0'), L"<NUL>"), *refused);
    }

    // The folders from base down to the place's parent are no links (junctions, symbolic links), which would lead
    // the place out of base; a folder that does not exist is no link.
    void CheckNoLinks(const std::wstring& what, const std::wstring& path, const std::wstring& base) const {
        if (base.empty()) return;
        // Walks upwards from the parent: for C:\M\Lib\d26\a.dcu with base C:\M it tests
        // C:\M\Lib\d26, then C:\M\Lib.
        for (std::wstring folder = Text::ExtractFileDir(path); CanonicalPath::IsBelow(folder, base);
             folder = Text::ExtractFileDir(folder)) {
            const std::wstring key = Text::UpperCaseOrdinal(folder);
            if (FChecked.count(key)) break;  // it and the folders above it were checked already
            if (FolderLinks::IsLink(folder)) Refuse(what, L"the folder " + folder + L" is a link to another place");
            FChecked.insert(key);
        }
    }

    const std::wstring& FRoot;
    const std::wstring& FAppData;
    const TBoundInstallation& FInstallation;
    const std::wstring& FFile;
    // Folders found to be no links, in upper case, so that many files in one folder cost one walk.
    // Mutable because the checks are const; it lasts for one snapshot's check.
    mutable std::set<std::wstring> FChecked;
};

}  // namespace

TSnapshotBounds::TSnapshotBounds(std::wstring RootFolder, std::vector<TBoundInstallation> Installations)
    : FRoot(Text::ExcludeTrailingPathDelimiter(RootFolder)), FInstallations(std::move(Installations)) {
    if (FRoot.size() == 2 && FRoot[1] == L':') FRoot += L'\\';  // a drive's root keeps its separator
    // Stays empty when the folder has no canonical path; CheckFolder then admits no folder on
    // account of application data.
    FAppData = CanonicalPath::Of(KnownFolders::RoamingAppData()).value_or(L"");
}

TSnapshotBounds TSnapshotBounds::Of(const std::wstring& RootFolder, const TBorRADToolInstallations& Installations) {
    std::vector<TBoundInstallation> bound;
    for (int i = 0; i < Installations.Count(); ++i) {
        const TBorRADToolInstallation& installation = Installations.Installations(i);
        // The files are those the run's own scope names for the installation.
        const TSnapshotScope scope = TSnapshotScope::ForInstallation(installation, {}, {});
        std::vector<std::wstring> loadFolders;
        for (const TBDSPlatform ide : {bpWin32, bpWin64}) {
            if (ide == bpWin64 && !installation.Has64BitIde()) continue;
            try {
                // Read now, not at the time of the run: a folder that has left the PATH since then
                // is not among the bounds. A failure for one IDE leaves the other's folders in
                // place.
                for (const TLoadFolder& folder : PackageLoadFolders(installation, ide))
                    if (const auto canonical = CanonicalPath::Of(folder.Path)) loadFolders.push_back(*canonical);
            } catch (const Exception&) {
                // Folders that cannot be told now are outside the bounds: a snapshot naming them is refused.
            }
        }
        bound.push_back({installation.RootKey(), installation.ConfigDataLocation(), scope.Files, std::move(loadFolders)});
    }
    return TSnapshotBounds(RootFolder, std::move(bound));
}

// Goes up two levels, from C:\M\Log\1.undo.json to C:\M, so the file must lie in a folder directly
// below the root.
std::wstring TSnapshotBounds::RootFolderOf(const std::wstring& SnapshotFile) {
    const auto file = CanonicalPath::Of(SnapshotFile);
    if (!file)
        RAISE(ESnapshotOutOfBounds, L"The undo snapshot " + SnapshotFile + L" is not named by a canonical path");
    return Text::ExtractFileDir(Text::ExtractFileDir(*file));
}

void TSnapshotBounds::Check(const TInstallationSnapshot& Snapshot, const std::wstring& SnapshotFile) const {
    const TBoundInstallation* installation = nullptr;
    for (const TBoundInstallation& i : FInstallations)
        if (i.RootKey == Snapshot.Scope.RootKey && Snapshot.Scope.ConfigDataLocation.find(L'\0') == std::wstring::npos &&
            Text::SameTextOrdinal(WithoutLeadingSeparator(i.ConfigDataLocation),
                                  WithoutLeadingSeparator(Snapshot.Scope.ConfigDataLocation)))
            installation = &i;
    // A named local because the checker keeps a reference to it; with no installation found, the
    // checker serves just to raise the refusal below.
    const TBoundInstallation none;
    const std::wstring file = CanonicalPath::Of(SnapshotFile).value_or(SnapshotFile);
    TChecker check(FRoot, FAppData, installation ? *installation : none, file);
    if (!installation)
        check.Refuse(Text::ReplaceAll(Snapshot.Places().Describe({TPlaceKind::pkRegistryKey, {}, {}}), std::wstring(1, L'\0'),
                                      L"<NUL>"),
                     L"not the per-user key of an IDE installed on this machine");

    for (const std::wstring& section : Snapshot.Scope.RegistrySections)
        check.CheckRegistryPath(L"registry section " + section, section, {});
    for (const std::wstring& file : Snapshot.Scope.Files) check.CheckFile(file);
    for (const std::wstring& folder : Snapshot.Scope.Folders) check.CheckFolder(folder, true);
    check.CheckCopiesFolder(Snapshot.CopiesFolder);

    const TSnapshotPlaces places = Snapshot.Places();
    const std::wstring copies = Text::ExtractFileDir(file) + L"\\" + Snapshot.CopiesFolder;
    // Entries are checked on their own, as the file lists them separately from the scope. An entry
    // without a copy has no copy name to test.
    for (const TSnapshotEntry& entry : Snapshot.Entries) {
        switch (entry.Place.Kind) {
            case TPlaceKind::pkRegistryKey:
            case TPlaceKind::pkRegistryValue:
                check.CheckRegistryPath(Text::ReplaceAll(places.Describe(entry.Place), std::wstring(1, L'\0'), L"<NUL>"),
                                        entry.Place.Path, entry.Place.Name);
                break;
            case TPlaceKind::pkFolder: check.CheckFolder(entry.Place.Path, false); break;
            case TPlaceKind::pkFile:
                check.CheckFile(entry.Place.Path);
                if (!entry.Copy.empty()) check.CheckCopy(copies, L"file " + entry.Place.Path, entry.Copy);
                break;
        }
    }
}
