/*
 * Carries out the fixes of a list of findings and returns one result for each fix it attempts.
 * Apply sorts the fixes by installation, opens a snapshot recorder before the first change to an
 * installation, and sends each finding through ApplyOne to the helper for its fix. The helpers
 * report failure by throwing, and Apply turns that into the finding's result and goes on with the
 * next. Reinstalls wait until the direct edits are done and go to the caller's callback.
 */
#include "doctor/DoctorRepair.h"

#include <map>

#include "common/QZUtils.h"
#include "doctor/Diagnosis.h"
#include "ide/BorRADToolIdePackages.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/InstallationSnapshot.h"
#include "ide/PathList.h"
#include "platform/FileSystem.h"
#include "rtl/DelimitedText.h"
#include "rtl/Text.h"

namespace {

// The file gets the line in the ANSI code page while OnLine gets the wide text, so a character
// which that code page lacks can differ between the two.
void WriteLogLine(const TRepairRequest& request, const std::wstring& line) {
    TUtils::WriteFile(request.LogFile, Text::ToCodePageNoBestFit(line, CP_ACP));
    if (request.OnLine) request.OnLine(line);
}

// Matches by prefix, so "Known Packages" and "Known Packages x64" both qualify. For a section with
// another beginning, RemoveEntry deletes the entry alone and looks for no disabled twin.
bool IsKnownSection(const std::wstring& section) { return Text::StartsWithNoCase(section, L"Known Packages"); }

// "Known Packages x64" gives "Disabled Packages x64", and "Known Packages" gives "Disabled
// Packages".
std::wstring DisabledSectionOf(const std::wstring& knownSection) {
    return Text::EndsWithNoCase(knownSection, L" x64") ? L"Disabled Packages x64" : L"Disabled Packages";
}

// The list may have changed since the diagnosis, so the entry is looked up again first; a missing
// one becomes a failed fix instead of an apparent success.
void RemoveEntry(TBorRADToolInstallation& installation, const TDoctorFinding& f) {
    TRegistryConfigData& config = installation.ConfigData();
    if (!config.ValueExists(f.Where, f.Subject))
        throw Exception(L"the entry is no longer in the list " + f.Where);
    if (IsKnownSection(f.Where)) {
        // The registration goes with its disabled twin, as when the IDE's package list removes it.
        const std::wstring disabled = DisabledSectionOf(f.Where);
        // Both names are expanded before they are compared, since one list can hold a path with a
        // variable and the other the same path written out. Every disabled entry that leads to the
        // same file goes, not just the first.
        const std::wstring file = installation.SubstitutePath(f.Subject);
        for (const auto& [name, text] : config.ReadSectionTexts(disabled))
            if (IsSamePath(installation.SubstitutePath(name), file)) (void)config.DeleteKey(disabled, name);
    }
    (void)config.DeleteKey(f.Where, f.Subject);
}

// Here Where is the disabled list itself, so deleting the entry from it enables the package. The
// registration in the known list is not touched.
void EnablePackage(TBorRADToolInstallation& installation, const TDoctorFinding& f) {
    if (!installation.ConfigData().ValueExists(f.Where, f.Subject))
        throw Exception(L"the entry is no longer in the list " + f.Where);
    (void)installation.ConfigData().DeleteKey(f.Where, f.Subject);
}

// Rewrites a whole path list without the finding's entry. The two member pointers pick the getter
// and setter of one list and must be changed as a pair, or one list would be written over another.
// The search path is the choice unless Where names one of the other two.
void RemovePathEntry(TBorRADToolInstallation& installation, const TDoctorFinding& f) {
    using TGet = std::wstring (TBorRADToolInstallation::*)(TBDSPlatform) const;
    using TSet = void (TBorRADToolInstallation::*)(TBDSPlatform, const std::wstring&);
    TGet get = &TBorRADToolInstallation::GetRawLibrarySearchPath;
    TSet set = &TBorRADToolInstallation::SetRawLibrarySearchPath;
    if (f.Where == L"Browsing Path") {
        get = &TBorRADToolInstallation::GetRawLibraryBrowsingPath;
        set = &TBorRADToolInstallation::SetRawLibraryBrowsingPath;
    } else if (f.Where == L"Debug DCU Path") {
        get = &TBorRADToolInstallation::GetRawDebugDCUPath;
        set = &TBorRADToolInstallation::SetRawDebugDCUPath;
    }
    std::vector<std::wstring> kept;
    bool removed = false;
    // The raw list is read so that the entries kept go back as they were stored, with their
    // variables unexpanded.
    for (auto& entry : Text::SplitQuoted((installation.*get)(f.Platform))) {
        // The comparison is exact, case included, because Subject holds the entry as stored. Equal
        // duplicates all go: from A, Old, B, Old with Subject Old, the list written back is A, B.
        if (entry == f.Subject) {
            removed = true;
            continue;
        }
        kept.push_back(std::move(entry));
    }
    // Thrown before the setter is called, so a list without the entry is not rewritten.
    if (!removed) throw Exception(L"the entry is no longer in the list " + f.Where);
    (installation.*set)(f.Platform, Text::JoinQuoted(kept));
}

// Counts as a move only because ScopeOf listed this file and Apply created the recorder
// beforehand. Called without that, it would simply delete the file.
void MoveFile(const TDoctorFinding& f) {
    // The snapshot has kept the file's contents in its copies folder; the undo puts it back from there.
    FileSystem::RemoveFile(f.Subject);
}

// A normal return means success to Apply, so a helper that cannot do its work has to throw.
void ApplyOne(TBorRADToolInstallation& installation, const TDoctorFinding& f) {
    switch (f.Fix) {
        case TFixKind::fxRemoveEntry: RemoveEntry(installation, f); break;
        case TFixKind::fxEnablePackage: EnablePackage(installation, f); break;
        case TFixKind::fxRemovePathEntry: RemovePathEntry(installation, f); break;
        case TFixKind::fxMoveFile: MoveFile(f); break;
        // Apply sorts out both kinds before it calls this function, so there is nothing to do for
        // them here.
        case TFixKind::fxNone:
        case TFixKind::fxReinstall: break;
    }
}

// The snapshot of the fixes of one installation: what an installation run's snapshot watches, and the copies
// the fixes move away.
TSnapshotScope ScopeOf(const TBorRADToolInstallation& installation, const std::vector<const TDoctorFinding*>& fixes) {
    std::vector<std::wstring> files;
    // Only for a move is Subject a file to be kept; for the other fixes it is an entry of a list.
    for (const TDoctorFinding* f : fixes)
        if (f->Fix == TFixKind::fxMoveFile) files.push_back(f->Subject);
    return TSnapshotScope::ForInstallation(installation, std::move(files), {});
}

}  // namespace

std::wstring FixResultLine(const TFixResult& Result) {
    const TDoctorFinding& f = Result.Finding;
    const std::wstring what = f.IdeName + L" (" + FindingPlatformName(f.Platform) + L"), " + f.Where + L": " + f.Subject;
    if (Result.Fixed) return L"Corrigido: " + what;
    return L"Não foi possível corrigir: " + what + L" (" + Result.Error + L")";
}

// Results come in the order of the installation index, then the reinstalls, which need not be the
// order of Findings. Findings passed over get no result, so match results through their Finding
// and not by position.
std::vector<TFixResult> TDoctorRepair::Apply(TBorRADToolInstallations& Installations,
                                             const std::vector<TDoctorFinding>& Findings, const TRepairRequest& Request) {
    // When the caller sets no IdeIsRunning, this check is skipped.
    if (Request.IdeIsRunning && Request.IdeIsRunning())
        throw ERepairRefused(L"Feche a IDE do Delphi antes de aplicar as correções.\r\n---\r\nClose the IDE of Delphi "
                             L"before applying the fixes.");

    std::vector<TFixResult> results;
    // One id for the whole call, shared by the snapshot headers of all installations fixed in it.
    const std::wstring run = NewSnapshotRunId();
    (void)FileSystem::ForceDirectories(Text::ExtractFileDir(Request.LogFile));
    WriteLogLine(Request, L"APLICANDO AS CORREÇÕES DO DIAGNÓSTICO...");

    // Installation by installation, in collection order; the reinstalls last, since each is a run of its own.
    std::map<int, std::vector<const TDoctorFinding*>> byInstallation;
    // These lists point into Findings, which must stay unchanged until the last fix has run; each
    // result holds its own copy.
    std::vector<const TDoctorFinding*> reinstalls;
    for (const TDoctorFinding& f : Findings) {
        if (f.Fix == TFixKind::fxNone) continue;
        // The index must exist in the collection: with two installations 0 and 1 pass, while 2 and
        // the default -1 are skipped without a result or a log line.
        if (f.Installation < 0 || f.Installation >= Installations.Count()) continue;
        (f.Fix == TFixKind::fxReinstall ? reinstalls : byInstallation[f.Installation]).push_back(&f);
    }

    for (const auto& [index, fixes] : byInstallation) {
        TBorRADToolInstallation& installation = Installations.Installations(index);
        TSnapshotHeader header;
        header.Run = run;
        header.IdeName = DoctorIdeName(installation);
        header.IdeVersion = installation.IDEVersionNumberStr();
        header.Platform = FindingPlatformName(fixes.front()->Platform);
        WriteLogLine(Request, L"");
        WriteLogLine(Request, header.IdeName + L" (" + header.IdeVersion + L"):");
        // Must be created before the first fix, because afterwards the earlier state of the lists
        // and the files to be moved would be gone.
        TSnapshotRecorder recorder(Request.LogFile, header, ScopeOf(installation, fixes));
        for (const TDoctorFinding* f : fixes) {
            TFixResult result{*f, false, {}};
            try {
                ApplyOne(installation, *f);
                result.Fixed = true;
            } catch (const Exception& e) {
                result.Error = e.Message();
            }
            WriteLogLine(Request, FixResultLine(result));
            // Moved only after its line is logged, since the move may leave its strings empty.
            results.push_back(std::move(result));
        }
        // Failed fixes do not prevent this step: their exceptions were caught inside the loop, so
        // the changes that did succeed are still recorded.
        recorder.Finish();
        // The package registry views read the lists again, so later work sees the fixes.
        for (const TBDSPlatform ide : {bpWin32, bpWin64})
            if (ide == bpWin32 || installation.Has64BitIde()) installation.IdePackages(ide).ReloadLists();
    }

    for (const TDoctorFinding* f : reinstalls) {
        TFixResult result{*f, false, {}};
        WriteLogLine(Request, L"");
        WriteLogLine(Request, L"Reparando: " + f->IdeName + L" (" + FindingPlatformName(f->Platform) + L")...");
        try {
            // A missing callback is thrown as an error so that it takes the same way into the
            // result as a failure of the run.
            if (!Request.Reinstall) throw Exception(L"no installation run is at hand");
            // The callback can fail by returning false, which carries no reason and gets the
            // general text below, or by throwing, which supplies its own message.
            result.Fixed = Request.Reinstall(*f);
            if (!result.Fixed) result.Error = L"a instalação falhou; veja o seu log / the installation failed; see its log";
        } catch (const Exception& e) {
            result.Error = e.Message();
        }
        WriteLogLine(Request, FixResultLine(result));
        results.push_back(std::move(result));
    }
    WriteLogLine(Request, L"");
    WriteLogLine(Request, L"Correções aplicadas.");
    return results;
}
