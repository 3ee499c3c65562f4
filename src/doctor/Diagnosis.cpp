/*
 * Examines IDE installations one by one and turns what can keep the maker's packages from loading
 * into findings with Portuguese and English text. Run of TDiagnosis walks the collection and hands
 * each installation to RunFor, which builds a short-lived TChecks and takes its list of findings.
 * Inside TChecks the checks run in a fixed order, each wrapped so that its failure does not stop
 * the next one. They share the installation, the request, the name fragments and the growing list
 * of findings. A finding keeps the raw stored text or path in Subject and, where there is a file
 * or folder to name, its resolved path in File.
 */
#include "doctor/Diagnosis.h"

#include <map>
#include <set>

#include "install/InstalledIdeFacts.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/PackageLoadFolders.h"
#include "ide/PathList.h"
#include "packaging/MakerPackageNames.h"
#include "platform/FileSystem.h"
#include "platform/PeImage.h"
#include "rtl/DelimitedText.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

namespace {

using MakerPackageNames::ContainsAnyFragment;

std::wstring IdeOf(const std::wstring& ideName, TBDSPlatform idePlatform, bool pt) {
    if (pt) return ideName + (idePlatform == bpWin64 ? L" (IDE de 64 bits)" : L" (IDE de 32 bits)");
    return ideName + (idePlatform == bpWin64 ? L" (64-bit IDE)" : L" (32-bit IDE)");
}

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

// Accepts "C:\Lib" and "\\server\share" but not "C:Lib", "\Lib" or "C:/Lib", whose meaning depends
// on a current folder or drive or which use the other slash. The length test comes first because
// the next two read positions 1 and 2.
bool IsAbsolute(const std::wstring& path) {
    return (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') || path.starts_with(L"\\\\");
}

// One object serves one installation and one Run. It borrows the installation and the request by
// reference, so both must outlive it.
class TChecks {
public:
    TChecks(TBorRADToolInstallation& installation, int index, const TDiagnosisRequest& request)
        : FInst(installation), FIndex(index), FRequest(request),
          FFragments(MakerPackageNames::RecognisedFragments(request.Kind)), FName(DoctorIdeName(installation)) {}

    // Findings come out grouped by check, and within a check the 32-bit side comes first. The list
    // is moved out at the end, so a second call on the same object must not count on what the
    // first one gathered.
    std::vector<TDoctorFinding> Run() {
        // These values mean the IDE program itself, while the platform loops below mean the target
        // that code is compiled for. An installation with just a 32-bit IDE can therefore still
        // have its Win64 path lists checked.
        std::vector<TBDSPlatform> ides{bpWin32};
        if (FInst.Has64BitIde()) ides.push_back(bpWin64);
        for (const TBDSPlatform ide : ides) Guarded([&] { PackageLists(ide); });
        for (const TBDSPlatform ide : ides) Guarded([&] { Duplicates(ide); });
        for (const TBDSPlatform platform : {bpWin32, bpWin64}) {
            if (!Builds(platform)) continue;
            Guarded([&] { PathLists(platform); });
        }
        Guarded([&] { IdePath(); });
        for (const TBDSPlatform platform : {bpWin32, bpWin64}) {
            if (!Builds(platform)) continue;
            Guarded([&] { Updated(platform); });
        }
        return std::move(FFindings);
    }

private:
    // Findings added before the exception stay in the list; what is lost is the rest of that one
    // check. Exceptions of other types than Exception and its descendants pass through to the
    // caller.
    template <typename F>
    void Guarded(F check) {
        try {
            check();
        } catch (const Exception&) {
            // What the check needs cannot be read here; the other checks still run.
        }
    }

    // RequirePlatform answers by throwing, so an Exception from it is read as "this platform is
    // not available" and the platform's checks are skipped.
    bool Builds(TBDSPlatform platform) const {
        try {
            FInst.RequirePlatform(platform);
            return true;
        } catch (const Exception&) {
            return false;
        }
    }

    // Fills the fields common to all findings; the caller then sets File and the two texts through
    // the returned reference. That reference points into FFindings and may dangle after the next
    // Add, because push_back can move the elements, so finish one finding before adding another.
    TDoctorFinding& Add(TFindingKind kind, TFixKind fix, TBDSPlatform platform, std::wstring where, std::wstring subject) {
        TDoctorFinding f;
        f.Kind = kind;
        f.Fix = fix;
        f.Installation = FIndex;
        f.IdeTag = FInst.IDEVersionNumberStr();
        f.IdeName = FName;
        // For package lists and copies this is the bitness of the IDE, for path lists and the
        // update check the target platform. The two PATH findings concern the installation as a
        // whole and pass bpWin32.
        f.Platform = platform;
        f.Where = std::move(where);
        f.Subject = std::move(subject);
        FFindings.push_back(std::move(f));
        return FFindings.back();
    }

    // Entries are tested as they are stored, before variables are expanded, so a fragment that
    // would appear only through a variable's value does not count.
    bool IsMakers(const std::wstring& text) const { return ContainsAnyFragment(text, FFragments); }

    // The 64-bit IDE has its own pair of lists, marked by the x64 suffix. The known and the
    // disabled section must be picked for the same IDE, or packages would be matched against the
    // other IDE's list.
    static std::wstring KnownSection(TBDSPlatform ide) { return ide == bpWin64 ? L"Known Packages x64" : L"Known Packages"; }
    static std::wstring DisabledSection(TBDSPlatform ide) {
        return ide == bpWin64 ? L"Disabled Packages x64" : L"Disabled Packages";
    }

    // Registered packages of the maker: entries of the list, file names expanded.
    struct TEntry {
        // The name exactly as the configuration holds it, variables included. It goes into
        // Subject, since the expanded path might not match the stored entry.
        std::wstring Stored;
        // The same name with its variables expanded, used for looking at the disk and for
        // comparing entries.
        std::wstring File;
    };
    std::vector<TEntry> MakersEntries(const std::wstring& section) const {
        std::vector<TEntry> entries;
        // In these sections the package path is the name of the value, not its text, so the name
        // is what gets matched and expanded.
        for (const auto& [name, text] : FInst.ConfigData().ReadSectionTexts(section))
            if (IsMakers(name)) entries.push_back({name, FInst.SubstitutePath(name)});
        return entries;
    }

    // Serves both the known and the disabled list; the section passed in decides which list the
    // finding points to.
    void DeadEntry(TBDSPlatform ide, const std::wstring& section, const TEntry& entry) {
        TDoctorFinding& f = Add(TFindingKind::fkDeadPackageEntry, TFixKind::fxRemoveEntry, ide, section, entry.Stored);
        f.File = entry.File;
        f.TextPt = L"A lista " + Quoted(section) + L" do " + IdeOf(FName, ide, true) + L" registra o pacote " +
                   Quoted(entry.File) + L", mas o arquivo não existe. A IDE mostra um erro ao iniciar (\"Can't load "
                   L"package ... The specified module could not be found\"). Correção: remover o registro.";
        f.TextEn = L"The list " + Quoted(section) + L" of " + IdeOf(FName, ide, false) + L" registers the package " +
                   Quoted(entry.File) + L", but the file does not exist. The IDE reports an error at start-up (\"Can't "
                   L"load package ... The specified module could not be found\"). Fix: remove the entry.";
    }

    // A known entry gives at most one finding, tested in this order: file missing, wrong bitness,
    // disabled. The first two end in removal of the entry, which makes enabling it pointless, so
    // they skip the later tests.
    void PackageLists(TBDSPlatform ide) {
        const std::wstring knownSection = KnownSection(ide);
        const std::wstring disabledSection = DisabledSection(ide);
        const std::vector<TEntry> known = MakersEntries(knownSection);
        const std::vector<TEntry> disabled = MakersEntries(disabledSection);
        const PeImage::TImageBitness wanted = ide == bpWin64 ? PeImage::TImageBitness::ib64 : PeImage::TImageBitness::ib32;

        for (const TEntry& entry : known) {
            if (!FileSystem::FileExists(entry.File)) {
                DeadEntry(ide, knownSection, entry);
                continue;
            }
            const auto bitness = PeImage::ReadBitness(entry.File);
            // When the bitness cannot be determined there is no value to compare, and the entry
            // goes on to the disabled test instead of being reported as wrong.
            if (bitness && *bitness != wanted) {
                const std::wstring bits = *bitness == PeImage::TImageBitness::ib64 ? L"64" : L"32";
                const std::wstring ideBits = ide == bpWin64 ? L"64" : L"32";
                TDoctorFinding& f = Add(TFindingKind::fkWrongBitness, TFixKind::fxRemoveEntry, ide, knownSection, entry.Stored);
                f.File = entry.File;
                f.TextPt = L"O pacote " + Quoted(entry.File) + L" da lista " + Quoted(knownSection) + L" do " +
                           IdeOf(FName, ide, true) + L" é um binário de " + bits + L" bits, que a IDE de " + ideBits +
                           L" bits não consegue carregar. Correção: remover o registro (depois instale de novo para a "
                           L"plataforma " + FindingPlatformName(ide) + L").";
                f.TextEn = L"The package " + Quoted(entry.File) + L" in the list " + Quoted(knownSection) + L" of " +
                           IdeOf(FName, ide, false) + L" is a " + bits + L"-bit binary, which the " + ideBits +
                           L"-bit IDE cannot load. Fix: remove the entry (then install again for the platform " +
                           FindingPlatformName(ide) + L").";
                continue;
            }
            for (const TEntry& off : disabled) {
                // Expanded paths are compared because the two lists may spell one file
                // differently, one with a variable and the other in full. The finding then carries
                // the disabled list's own spelling, as that is the entry to be changed.
                if (!IsSamePath(off.File, entry.File)) continue;
                TDoctorFinding& f = Add(TFindingKind::fkDisabledPackage, TFixKind::fxEnablePackage, ide, disabledSection, off.Stored);
                f.File = entry.File;
                f.TextPt = L"O pacote " + Quoted(entry.File) + L" está registrado no " + IdeOf(FName, ide, true) +
                           L", mas também está na lista " + Quoted(disabledSection) +
                           L", então a IDE não o carrega e os componentes não aparecem. Correção: reativar o pacote.";
                f.TextEn = L"The package " + Quoted(entry.File) + L" is registered in " + IdeOf(FName, ide, false) +
                           L", but it is also in the list " + Quoted(disabledSection) +
                           L", so the IDE does not load it and the components do not show. Fix: enable the package.";
                // One finding per package is enough, even if the disabled list names the file
                // twice.
                break;
            }
        }
        // A disabled entry of a missing file that no registration stands for (removing a registration also
        // clears its disabled twin).
        for (const TEntry& off : disabled) {
            // A disabled package whose file exists and which has no registration is left alone.
            if (FileSystem::FileExists(off.File)) continue;
            bool twin = false;
            // A known entry for the same missing file was already reported as dead by the loop
            // above, so reporting the disabled one as well would show one problem twice.
            for (const TEntry& entry : known) twin = twin || IsSamePath(off.File, entry.File);
            if (!twin) DeadEntry(ide, disabledSection, off);
        }
    }

    // A copy is another file of the same name as a registered package (or its compiled package beside it) in a
    // folder the IDE loads from; of names no list registers, every copy after the first the search meets.
    void Duplicates(TBDSPlatform ide) {
        const PeImage::TImageBitness wanted = ide == bpWin64 ? PeImage::TImageBitness::ib64 : PeImage::TImageBitness::ib32;
        std::map<std::wstring, std::wstring> reference;  // upper-case file name -> the file the IDE should use
        // Registered packages are entered before any folder is searched, so a registered file wins
        // over a copy that the search would meet earlier.
        for (const TEntry& entry : MakersEntries(KnownSection(ide))) {
            if (!FileSystem::FileExists(entry.File)) continue;
            // Keys are upper-cased because Windows file names ignore case. emplace keeps the first
            // value, so when two registered packages share a file name the earlier entry stays the
            // reference.
            reference.emplace(Text::UpperCaseOrdinal(Text::ExtractFileName(entry.File)), entry.File);
            const std::wstring dcp = Text::ChangeFileExt(entry.File, L".dcp");
            // Without a .dcp beside the package no reference is set here, and the first one met in
            // the Dcp folder takes that place below.
            if (FileSystem::FileExists(dcp)) reference.emplace(Text::UpperCaseOrdinal(Text::ExtractFileName(dcp)), dcp);
        }

        for (const TLoadFolder& folder : PackageLoadFolders(FInst, ide)) {
            // The compiler finds compiled packages through its search paths, not the PATH: a .dcp counts only
            // in the IDE's own Dcp folder.
            for (const wchar_t* extension : {L".bpl", L".dcp"}) {
                const bool dcp = std::wstring_view(extension) == L".dcp";
                if (dcp && folder.Kind != TLoadFolderKind::lfDcpOutput) continue;
                if (!dcp && folder.Kind == TLoadFolderKind::lfDcpOutput) continue;
                for (const FileSystem::DirEntry& found : FileSystem::ListEntries(folder.Path + L"\\*" + extension)) {
                    // The extension is tested again because a Windows wildcard with a three-letter
                    // extension can also match longer ones through short 8.3 names, such as
                    // "X.bplold" for "*.bpl".
                    if ((found.Attributes & FILE_ATTRIBUTE_DIRECTORY) || !IsMakers(found.Name) || !Text::EndsWithNoCase(found.Name, extension))
                        continue;
                    const std::wstring path = folder.Path + L"\\" + found.Name;
                    // A binary of the other bitness is the other IDE's (RAD Studio puts Bpl and Bpl\Win64 on the
                    // PATH); it is never loaded by this one.
                    if (!dcp) {
                        const auto bitness = PeImage::ReadBitness(path);
                        // A file whose bitness cannot be read stays in the comparison and can
                        // still become the reference or be reported as a copy.
                        if (bitness && *bitness != wanted) continue;
                    }
                    // Say folders A and B both hold X.bpl. If neither is registered, A's file
                    // becomes the reference and B's is reported. If B's is registered, A's is
                    // reported and B's is skipped as the reference itself.
                    const std::wstring key = Text::UpperCaseOrdinal(found.Name);
                    const auto known = reference.find(key);
                    if (known == reference.end()) {
                        reference.emplace(key, path);  // the first one the search meets is the one loaded
                        continue;
                    }
                    // The reference file usually turns up in the search too, and must not be
                    // reported as a copy of itself.
                    if (IsSamePath(known->second, path)) continue;
                    Copy(ide, folder, path, known->second);
                }
            }
        }
    }

    // Subject holds the copy to be moved and File the one that stays. Swapping them would point
    // the fix at the file the IDE should use.
    void Copy(TBDSPlatform ide, const TLoadFolder& folder, const std::wstring& path, const std::wstring& kept) {
        const std::wstring shown = folder.Name + L"\\" + Text::ExtractFileName(path);
        TDoctorFinding& f = Add(TFindingKind::fkDuplicatePackage, TFixKind::fxMoveFile, ide, folder.Name, path);
        f.File = kept;
        f.TextPt = L"Há outra cópia do pacote " + Quoted(Text::ExtractFileName(path)) + L" em " + Quoted(shown) +
                   L", onde o " + IdeOf(FName, ide, true) + L" também pode carregá-lo, além de " + Quoted(kept) +
                   L". Duas cópias causam erros como \"contains unit ..., which is also contained in package ...\" ou "
                   L"\"another package with the same base name is already loaded\". Correção: mover a cópia para a "
                   L"pasta de desfazer da correção.";
        f.TextEn = L"There is another copy of the package " + Quoted(Text::ExtractFileName(path)) + L" in " +
                   Quoted(shown) + L", where " + IdeOf(FName, ide, false) + L" may load it too, besides " + Quoted(kept) +
                   L". Two copies cause errors such as \"contains unit ..., which is also contained in package ...\" "
                   L"or \"another package with the same base name is already loaded\". Fix: move the copy into the "
                   L"fix's undo folder.";
    }

    // Looks for the maker's entries whose folder is gone. The raw entry is kept for Subject and
    // the resolved folder goes into File, because the list can be matched only by the text it
    // really contains.
    void PathLists(TBDSPlatform platform) {
        struct TList {
            const wchar_t* Name;
            std::wstring Raw;
        };
        const TList lists[] = {{L"Search Path", FInst.GetRawLibrarySearchPath(platform)},
                               {L"Browsing Path", FInst.GetRawLibraryBrowsingPath(platform)},
                               {L"Debug DCU Path", FInst.GetRawDebugDCUPath(platform)}};
        const std::wstring platformName = TBorRADToolInstallation::PlatformFolderName(platform);
        for (const TList& list : lists) {
            // Starts empty for each list, so an entry missing from disk is reported once per list
            // but again in another list that also contains it.
            std::set<std::wstring> reported;
            for (const std::wstring& entry : Text::SplitQuoted(list.Raw)) {
                if (!IsMakers(entry)) continue;
                // $(Platform) depends on the target being checked, which SubstitutePath is not
                // told, so it is filled in first. Left in place, it could remain as an unresolved
                // variable and the entry would be skipped below.
                std::wstring folder = Text::ReplaceAll(entry, L"$(Platform)", platformName, true);
                folder = Text::Trim(FInst.SubstitutePath(folder));
                // A folder still named through a variable the IDE alone knows cannot be told missing.
                if (folder.empty() || folder.find(L"$(") != std::wstring::npos || !IsAbsolute(folder)) continue;
                // The entry is recorded only once its folder is known to be missing. With
                // "C:\Lib\X" and "c:\lib\x" in one list, the second insert fails and one finding
                // remains, in the first spelling.
                if (FileSystem::DirectoryExists(folder) || !reported.insert(Text::UpperCaseOrdinal(entry)).second) continue;
                TDoctorFinding& f = Add(TFindingKind::fkDeadPathEntry, TFixKind::fxRemovePathEntry, platform, list.Name, entry);
                f.File = folder;
                f.TextPt = L"O caminho " + Quoted(entry) + L" da lista " + Quoted(list.Name) + L" (" + platformName +
                           L") do " + FName + L" aponta para uma pasta que não existe; o compilador e a IDE não "
                           L"encontram ali as unidades dos pacotes. Correção: remover o caminho da lista.";
                f.TextEn = L"The entry " + Quoted(entry) + L" of the list " + Quoted(list.Name) + L" (" + platformName +
                           L") of " + FName + L" names a folder that does not exist; the compiler and the IDE find no "
                           L"units of the packages there. Fix: remove the entry from the list.";
            }
        }
    }

    // Counts registrations in the known lists, whether or not their files exist; an entry found
    // solely in a disabled list does not count.
    bool HasMakersPackages() const {
        for (const TBDSPlatform ide : {bpWin32, bpWin64}) {
            if (ide == bpWin64 && !FInst.Has64BitIde()) continue;
            if (!MakersEntries(KnownSection(ide)).empty()) return true;
        }
        return false;
    }

    // The PATH matters to the maker's packages only in an IDE that loads some of them.
    void IdePath() {
        if (!HasMakersPackages()) return;
        const auto override = IdePathOverride(FInst);
        // An IDE without its own PATH value has nothing to report here. A value such as
        // "C:\Tools;$(Path)" passes, since the search ignores letter case, while "C:\Tools" alone
        // is reported.
        if (override && Text::FindNoCase(*override, L"$(PATH)") == std::wstring::npos) {
            // Both PATH findings carry fxNone: their texts tell the user what to change by hand.
            TDoctorFinding& f = Add(TFindingKind::fkPathOverrideWithoutPath, TFixKind::fxNone, bpWin32,
                                    L"Environment Variables", L"PATH=" + *override);
            f.TextPt = L"A variável PATH definida em \"Environment Variables\" do " + FName +
                       L" não inclui $(PATH): a IDE deixa de ver as pastas do PATH do Windows e pode não encontrar os "
                       L"pacotes (\"Can't load package ... The specified module could not be found\"). O que fazer: em "
                       L"Tools > Options > Environment Variables, acrescente ;$(PATH) ao valor ou remova a variável.";
            f.TextEn = L"The PATH variable set in \"Environment Variables\" of " + FName +
                       L" does not include $(PATH): the IDE no longer sees the folders of the Windows PATH and may not "
                       L"find the packages (\"Can't load package ... The specified module could not be found\"). What "
                       L"to do: in Tools > Options > Environment Variables, add ;$(PATH) to the value or remove the "
                       L"variable.";
        }
        const std::wstring path = IdePathVariable(FInst);
        // The limit itself is still accepted: 8191 characters give no finding, 8192 do. This test
        // is separate from the one above, so an installation can get both findings.
        if (path.size() > kIdePathLengthLimit) {
            const std::wstring length = std::to_wstring(path.size());
            const std::wstring limit = std::to_wstring(kIdePathLengthLimit);
            TDoctorFinding& f = Add(TFindingKind::fkPathTooLong, TFixKind::fxNone, bpWin32, L"PATH", length);
            f.TextPt = L"O PATH que o " + FName + L" recebe tem " + length + L" caracteres, mais que " + limit +
                       L" (o maior comando que o cmd.exe aceita; o rsvars.bat e as ferramentas da IDE montam o PATH "
                       L"por ele e falham com \"The input line is too long\"). O que fazer: retire do PATH do Windows "
                       L"as pastas que não existem mais ou que se repetem.";
            f.TextEn = L"The PATH " + FName + L" gets has " + length + L" characters, more than " + limit +
                       L" (the longest command cmd.exe takes; rsvars.bat and the IDE's tools set the PATH through it "
                       L"and fail with \"The input line is too long\"). What to do: remove from the Windows PATH the "
                       L"folders that no longer exist or that repeat.";
        }
    }

    // Compares what was recorded of the IDE at installation with what it is now, for one target
    // platform. Without a record there is nothing to compare and no finding is made.
    void Updated(TBDSPlatform platform) {
        const auto recorded = InstalledIdeFacts::Read(InstalledIdeFacts::LibraryFolderOf(FRequest.RootFolder, FInst, platform));
        if (!recorded) return;
        const TIdeFacts now = InstalledIdeFacts::Current(FInst, platform);
        // A changed executable is reported whatever the versions say. With the same executable the
        // versions decide: equal ones end the check, and so does an empty one on either side,
        // since a missing version is no proof of an update.
        const bool sameExecutable = Text::SameTextOrdinal(recorded->Executable, now.Executable);
        if (sameExecutable && Text::SameTextOrdinal(recorded->FileVersion, now.FileVersion)) return;
        if (sameExecutable && (recorded->FileVersion.empty() || now.FileVersion.empty())) return;  // cannot tell
        // Falls back to the executable when a version is empty, so the text always has something
        // to show on both sides. This can happen only when the executables differ, as the line
        // above has already returned otherwise.
        const std::wstring was = recorded->FileVersion.empty() ? recorded->Executable : recorded->FileVersion;
        const std::wstring is = now.FileVersion.empty() ? now.Executable : now.FileVersion;
        const std::wstring platformName = TBorRADToolInstallation::PlatformFolderName(platform);
        TDoctorFinding& f = Add(TFindingKind::fkIdeUpdated, TFixKind::fxReinstall, platform, now.Executable, was + L" -> " + is);
        f.File = now.Executable;
        f.TextPt = L"O " + FName + L" foi atualizado desde a instalação dos pacotes para " + platformName + L" (" + was +
                   L" na instalação, " + is + L" agora); pacotes compilados para a versão anterior podem não carregar. "
                   L"Correção: reparar (instalar de novo esta versão para " + platformName + L").";
        f.TextEn = FName + L" was updated since the packages were installed for " + platformName + L" (" + was +
                   L" at the installation, " + is + L" now); packages built for the earlier version may not load. "
                   L"Fix: repair (install this version again for " + platformName + L").";
    }

    // Borrowed from the caller of RunFor; TChecks neither copies nor frees it.
    TBorRADToolInstallation& FInst;
    // Used just to mark findings with their place in the collection; nothing here looks the
    // installation up by it.
    int FIndex;
    const TDiagnosisRequest& FRequest;
    // Worked out once from the request's Kind, because every entry and file name met is tested
    // against it.
    std::vector<std::wstring> FFragments;
    std::wstring FName;
    std::vector<TDoctorFinding> FFindings;
};

}  // namespace

// Uses the first name available. With no DisplayName, a RadToolName of "Delphi" and a VersionText
// of "11" give "Delphi 11"; if VersionText is empty too, the IDE's version number takes its place.
std::wstring DoctorIdeName(const TBorRADToolInstallation& Installation) {
    const TIdeRelease& release = Installation.Release();
    if (!release.DisplayName.empty()) return release.DisplayName;
    return Installation.RadToolName() + L" " +
           (release.VersionText.empty() ? std::to_wstring(Installation.IDEVersionNumber()) : release.VersionText);
}

std::vector<TDoctorFinding> TDiagnosis::RunFor(TBorRADToolInstallation& Installation, int Index,
                                                const TDiagnosisRequest& Request) {
    // The temporary TChecks lives until the end of this statement, and the findings leave it by
    // value, so the result refers to nothing inside it.
    return TChecks(Installation, Index, Request).Run();
}

std::vector<TDoctorFinding> TDiagnosis::Run(TBorRADToolInstallations& Installations, const TDiagnosisRequest& Request) {
    std::vector<TDoctorFinding> findings;
    // The index passed on is the one used for the lookup, so a finding's Installation leads back
    // to the right entry as long as the collection keeps its order.
    for (int i = 0; i < Installations.Count(); ++i)
        for (auto& f : RunFor(Installations.Installations(i), i, Request)) findings.push_back(std::move(f));
    return findings;
}
