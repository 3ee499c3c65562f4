/*
 * Plans and carries out the undo of snapshots: puts each changed place back to its state before
 * the run, unless its state now matches neither side of that run. Targets come from the static
 * finders, newest first; the constructor loads them, checks them against the bounds and plans, and
 * Apply does the writing. Decide is the shared core: Plan runs it over an overlay of predicted
 * states and writes nothing, while Apply runs it on the real states, one snapshot at a time. The
 * order of the snapshots matters, because undoing a newer run must bring back the state that the
 * older run left.
 */
#include "ide/SnapshotUndo.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "ide/BorRADToolInstallations.h"
#include "ide/SnapshotBounds.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

namespace {

// dNone: the place is already as before the run. dRestore: it is as the run left it, is a key or
// folder, or has no recorded state after the run. dConflict: it matches neither state, so it is
// left alone.
enum class TDecision { dNone, dRestore, dConflict };

// Entry points into the snapshot's Entries, so the snapshot must outlive the decision and its
// entries must not be added to or moved meanwhile.
struct TDecided {
    const TSnapshotEntry* Entry;
    TDecision Decision;
};

// States that earlier snapshots of the same undo will have put back, by place, when planning without writing.
using TOverlay = std::map<std::wstring, TPlaceState>;

// Registry places hold only a path below the per-user key, so "Library" of two IDEs would look the
// same; the description carries the full path and keeps them apart. Upper case makes spellings
// that differ only in case meet in one key.
std::wstring OverlayKey(const TSnapshotPlaces& places, const TPlace& place) {
    return Text::AnsiUpperCase(places.Describe(place));
}

// Keys and folders never become conflicts: putting one back only creates it, or removes it when
// empty, so no contents of others can be lost.
bool IsStructural(TPlaceKind kind) { return kind == TPlaceKind::pkRegistryKey || kind == TPlaceKind::pkFolder; }

// What to do with each place of a snapshot, given the state now (or as the overlay says it will be).
std::vector<TDecided> Decide(const TInstallationSnapshot& snapshot, const TSnapshotPlaces& places, TOverlay* overlay) {
    std::vector<TDecided> decided;
    for (const TSnapshotEntry& entry : snapshot.Entries) {
        TPlaceState now;
        const std::wstring key = overlay ? OverlayKey(places, entry.Place) : std::wstring();
        // Without an overlay this iterator is a mere placeholder; the test of overlay below keeps
        // it from being compared or read.
        const auto known = overlay ? overlay->find(key) : TOverlay::iterator();
        if (overlay && known != overlay->end())
            now = known->second;
        else
            now = places.Read(entry.Place);

        TDecision decision;
        // Before is compared first, so an undo that was stopped and started again passes over what
        // it had already put back instead of calling it a conflict.
        if (now == entry.Before)
            decision = TDecision::dNone;  // never changed, or already put back by an earlier undo
        else if (IsStructural(entry.Place.Kind) || !entry.After || now == *entry.After)
            decision = TDecision::dRestore;
        else
            decision = TDecision::dConflict;
        decided.push_back({&entry, decision});
        // Hands the expected state on to the older snapshots planned next. Say run 1 changed a
        // value from A to B and run 2 from B to C: the newer snapshot restores B, so the older one
        // sees B, its own After, and restores A. Read from the machine, C would look like a
        // conflict. A place in conflict keeps its present state here.
        if (overlay) (*overlay)[key] = decision == TDecision::dRestore ? entry.Before : now;
    }
    return decided;
}

// Keys and folders are made before what goes into them and removed after it, deepest first.
int Phase(const TSnapshotEntry& entry) {
    // Phases 0 to 2 serve the registry, 3 to 5 the file system. Values are deleted (1) before
    // their key is removed (2), and files (4) before their folder (5), since a key or folder is
    // removed only when it is empty.
    switch (entry.Place.Kind) {
        case TPlaceKind::pkRegistryKey: return entry.Before.Present ? 0 : 2;
        case TPlaceKind::pkRegistryValue: return 1;
        case TPlaceKind::pkFolder: return entry.Before.Present ? 3 : 5;
        case TPlaceKind::pkFile: return 4;
    }
    return 6;
}

// A parent's path is shorter than that of anything below it, so length alone puts parents and
// children in order: "Library" (7) is made before "Library\Win64" (13), and removed after it.
// Equal lengths compare as equal, and the stable sort then keeps the snapshot's order.
bool ExecutesBefore(const TDecided& a, const TDecided& b) {
    const int pa = Phase(*a.Entry), pb = Phase(*b.Entry);
    if (pa != pb) return pa < pb;
    const size_t la = a.Entry->Place.Path.size(), lb = b.Entry->Place.Path.size();
    if (la != lb) return (pa == 2 || pa == 5) ? la > lb : la < lb;
    return false;
}

// Run groups the snapshots that belong together, and Taken orders them.
struct TFound {
    TSnapshotTarget Target;
    std::wstring Run;
    std::wstring Taken;
};

// Snapshots not undone yet in every snapshot file of the folder, newest first. A file that cannot be read is
// passed over, and said so in unreadable.
std::vector<TFound> PendingSnapshots(const std::wstring& logFolder, std::vector<std::wstring>* unreadable) {
    std::vector<TFound> found;
    for (const std::wstring& fileName : TSnapshotFile::FilesIn(logFolder)) {
        std::optional<TSnapshotFile> file;
        try {
            file = TSnapshotFile::Load(fileName);
        } catch (const Exception& e) {
            // The message must name the file, so it is wrapped only when the exception's own text
            // lacks the name.
            if (unreadable) unreadable->push_back(e.Message().find(fileName) != std::wstring::npos
                                                      ? e.Message()
                                                      : L"The undo snapshot " + fileName + L" cannot be read: " + e.Message());
            continue;
        }
        for (size_t i = 0; i < file->Snapshots().size(); ++i) {
            const TInstallationSnapshot& s = file->Snapshots()[i];
            // Any status but undone counts as pending, so a run that never finished (ssRecording)
            // is offered for undo too.
            if (s.Status != TSnapshotStatus::ssUndone) found.push_back({{fileName, i, s.Id}, s.Header.Run, s.Taken});
        }
    }
    // Taken is compared as text, so its format must sort in order of time. Equal times fall back
    // to the greater file name, then to the later position in the file.
    std::stable_sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
        if (a.Taken != b.Taken) return a.Taken > b.Taken;
        if (a.Target.FileName != b.Target.FileName) return a.Target.FileName > b.Target.FileName;
        return a.Target.Index > b.Target.Index;
    });
    return found;
}

std::vector<TSnapshotTarget> TargetsOfRun(const std::vector<TFound>& found, const std::wstring& run) {
    std::vector<TSnapshotTarget> targets;
    for (const TFound& f : found)
        if (f.Run == run) targets.push_back(f.Target);
    return targets;
}

// A copy's name as the recorder gives it: its number, a dash and the file's name.
bool IsCopyName(const std::wstring& name) {
    const size_t dash = name.find(L'-');
    // "12-EnvOptions.proj" passes; "-a.proj", "12-" and "a1-x" do not. RemoveCopies deletes by
    // this test, so loosening it would widen what gets deleted.
    if (dash == 0 || dash == std::wstring::npos || dash + 1 == name.size()) return false;
    for (size_t i = 0; i < dash; ++i)
        if (name[i] < L'0' || name[i] > L'9') return false;
    return true;
}

// Removes the copies of a snapshot, those named in kept excepted, then its folder and the log's copies folder
// when they are empty. Only files named as copies are touched (the bounds made sure the folder is no link).
void RemoveCopies(const std::wstring& copies, const std::set<std::wstring>& kept) {
    // The names in kept must be in ordinal upper case, as Apply builds them, or a copy meant to
    // stay would be deleted.
    for (const auto& entry : FileSystem::ListEntries(copies + L"\\*"))
        if (!(entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) && IsCopyName(entry.Name) &&
            !kept.count(Text::UpperCaseOrdinal(entry.Name)))
            DeleteFileW((copies + L"\\" + entry.Name).c_str());
    // RemoveDirectoryW fails on a folder that still holds something, so kept copies hold their
    // folder in place; the result is ignored for that reason.
    RemoveDirectoryW(copies.c_str());
    RemoveDirectoryW(Text::ExtractFileDir(copies).c_str());  // the log's copies folder, once no snapshot has any
}

// The position of a target's snapshot in its file: by identity when the target has one.
std::optional<size_t> PositionIn(const TSnapshotFile& file, const TSnapshotTarget& target) {
    const auto& all = file.Snapshots();
    // An identity that is not found gives no position, with no fallback to the index, which could
    // point at another snapshot.
    if (!target.Id.empty()) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].Id == target.Id) return i;
        return std::nullopt;
    }
    if (target.Index < all.size()) return target.Index;
    return std::nullopt;
}

}  // namespace

// The newest run is the one with the greatest Run text, and its snapshots may lie in several
// files. A run whose snapshots are all undone is no longer found, so the next call gives the run
// before it.
std::vector<TSnapshotTarget> TSnapshotUndo::LatestRun(const std::wstring& LogFolder, std::vector<std::wstring>* Unreadable) {
    const std::vector<TFound> found = PendingSnapshots(LogFolder, Unreadable);
    if (found.empty()) return {};
    const auto newest = std::max_element(found.begin(), found.end(),
                                         [](const TFound& a, const TFound& b) { return a.Run < b.Run; });
    return TargetsOfRun(found, newest->Run);
}

// A run that is unknown or wholly undone gives an empty list, not an error.
std::vector<TSnapshotTarget> TSnapshotUndo::OfRun(const std::wstring& LogFolder, const std::wstring& Run,
                                                 std::vector<std::wstring>* Unreadable) {
    return TargetsOfRun(PendingSnapshots(LogFolder, Unreadable), Run);
}

// Unlike the finders that search the whole folder, this one lets a failure to load the file reach
// the caller.
std::vector<TSnapshotTarget> TSnapshotUndo::OfLog(const std::wstring& LogFolder, const std::wstring& LogName) {
    std::wstring name = Text::Trim(LogName);
    // Separators and colons are refused so that the name cannot lead out of LogFolder.
    if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos)
        RAISE(ESnapshotError, L"\"" + LogName + L"\" is not the name of a log file of the Log folder");
    if (!Text::EndsWithNoCase(name, L".log")) name += L".log";
    const std::wstring fileName = TSnapshotFile::PathForLog(Text::IncludeTrailingPathDelimiter(LogFolder) + name);
    if (!FileSystem::FileExists(fileName))
        RAISE(ESnapshotError, L"There is no undo snapshot for the log " + name + L" (" + fileName + L" is missing)");
    const TSnapshotFile file = TSnapshotFile::Load(fileName);
    std::vector<TSnapshotTarget> targets;
    // The decrement inside the condition lets the unsigned index run down to 0: three snapshots
    // give 2, 1, 0.
    for (size_t i = file.Snapshots().size(); i-- > 0;)
        if (file.Snapshots()[i].Status != TSnapshotStatus::ssUndone) targets.push_back({fileName, i, file.Snapshots()[i].Id});
    return targets;
}

// Keeps the targets in the order given, and both Plan and Apply follow it, so the caller must pass
// them newest first.
TSnapshotUndo::TSnapshotUndo(std::vector<TSnapshotTarget> Targets) {
    // Each file is read once, and the IDEs are found once, however many snapshots there are.
    std::map<std::wstring, TSnapshotFile> files;
    std::map<std::wstring, TSnapshotBounds> bounds;
    // Created at the first snapshot that needs bounds, so a list with nothing left to undo starts
    // no search for IDEs.
    std::unique_ptr<TBorRADToolInstallations> installations;
    for (TSnapshotTarget& target : Targets) {
        auto file = files.find(target.FileName);
        if (file == files.end()) file = files.emplace(target.FileName, TSnapshotFile::Load(target.FileName)).first;
        const std::optional<size_t> position = PositionIn(file->second, target);
        if (!position)
            RAISE(ESnapshotError, L"The undo snapshot " + target.FileName + L" has no snapshot " +
                                 (target.Id.empty() ? L"number " + std::to_wstring(target.Index + 1) : target.Id));
        target.Index = *position;
        // A copy, because entries may be added below while the loaded file still serves other
        // targets.
        TInstallationSnapshot snapshot = file->second.Snapshots()[*position];
        if (snapshot.Status == TSnapshotStatus::ssUndone) continue;

        const std::wstring root = TSnapshotBounds::RootFolderOf(target.FileName);
        auto bound = bounds.find(Text::UpperCaseOrdinal(root));
        if (bound == bounds.end()) {
            if (!installations) installations = std::make_unique<TBorRADToolInstallations>();
            bound = bounds.emplace(Text::UpperCaseOrdinal(root), TSnapshotBounds::Of(root, *installations)).first;
        }
        // Before anything is read from or written to the places the snapshot names.
        bound->second.Check(snapshot, target.FileName);

        if (snapshot.Status == TSnapshotStatus::ssRecording) {
            // The run never ended: what it made where nothing was before is found in the scope as it is now.
            std::set<TPlace, TPlaceLess> known;
            for (const TSnapshotEntry& e : snapshot.Entries) known.insert(e.Place);
            // A place found now but not recorded gets an absent Before and no After, so Decide has
            // it removed. The missing After also makes Plan report the undo as unverified, since
            // nothing tells who made the place.
            for (const auto& [place, state] : snapshot.Places().Capture(snapshot.Scope))
                if (state.Present && !known.count(place)) snapshot.Entries.push_back({place, TPlaceState{}, std::nullopt, {}});
        }
        // Must come before the move on the next line, which empties the snapshot.
        const std::wstring copies = file->second.CopiesFolderOf(snapshot);
        FSnapshots.push_back({std::move(target), std::move(snapshot), copies});
    }
    Plan();
}

// A rehearsal that starts from zero each time; the one overlay spans all snapshots. FWork counts a
// place once for each snapshot that would restore it.
void TSnapshotUndo::Plan() {
    FConflicts.clear();
    FUnverified = false;
    FWork = 0;
    TOverlay overlay;
    for (const TLoaded& loaded : FSnapshots) {
        const TSnapshotPlaces places = loaded.Snapshot.Places();
        for (const TDecided& d : Decide(loaded.Snapshot, places, &overlay)) {
            if (d.Decision == TDecision::dConflict)
                FConflicts.push_back({loaded.Snapshot.Header.IdeName, places.Describe(d.Entry->Place),
                                      TSnapshotFile::LogFileOf(loaded.Target.FileName)});
            if (d.Decision == TDecision::dRestore) {
                ++FWork;
                if (!d.Entry->After) FUnverified = true;
            }
        }
    }
}

std::vector<std::wstring> TSnapshotUndo::Ides() const {
    std::vector<std::wstring> ides;
    for (const TLoaded& loaded : FSnapshots) ides.push_back(loaded.Snapshot.Header.IdeName);
    return ides;
}

// Finishes one snapshot completely before the next. When one raises an error, those before it stay
// undone and marked, and the later ones are untouched.
void TSnapshotUndo::Apply(const std::function<void(const TUndoStep&)>& Report) {
    for (const TLoaded& loaded : FSnapshots) {
        const TInstallationSnapshot& snapshot = loaded.Snapshot;
        const TSnapshotPlaces places = snapshot.Places();
        // No overlay here: the newer snapshots have really been written by now, so the machine
        // itself shows the state to compare. What changed since planning is caught as well, so the
        // conflicts can differ from Conflicts().
        std::vector<TDecided> decided = Decide(snapshot, places, nullptr);
        std::stable_sort(decided.begin(), decided.end(), ExecutesBefore);

        // Every copy is checked before the first change.
        for (const TDecided& d : decided) {
            const TSnapshotEntry& e = *d.Entry;
            if (d.Decision != TDecision::dRestore || e.Place.Kind != TPlaceKind::pkFile || !e.Before.Present) continue;
            const std::wstring copy = loaded.CopiesFolder + L"\\" + e.Copy;
            // A missing copy reads as not present and so differs from Before just as altered
            // contents do.
            if (!(TSnapshotPlaces::FileState(copy) == e.Before))
                RAISE(ESnapshotError, L"The copy " + copy + L" of " + e.Place.Path +
                                     L" is missing or no longer matches the snapshot; nothing of " +
                                     snapshot.Header.IdeName + L" was undone");
        }

        // Holds conflicts only; a key or folder that stays because it is not empty is neither
        // listed here nor reported.
        std::vector<std::wstring> skipped;
        for (const TDecided& d : decided) {
            const TSnapshotEntry& e = *d.Entry;
            const std::wstring place = places.Describe(e.Place);
            if (d.Decision == TDecision::dConflict) skipped.push_back(place);
            if (d.Decision != TDecision::dRestore) continue;
            bool done = true;
            switch (e.Place.Kind) {
                case TPlaceKind::pkRegistryKey:
                    if (e.Before.Present)
                        places.CreateRegistryKey(e.Place);
                    else
                        done = places.RemoveRegistryKeyIfEmpty(e.Place);
                    break;
                case TPlaceKind::pkRegistryValue: places.WriteRegistryValue(e.Place, e.Before); break;
                case TPlaceKind::pkFolder:
                    if (e.Before.Present)
                        places.CreateFolder(e.Place);
                    else
                        done = places.RemoveFolderIfEmpty(e.Place);
                    break;
                case TPlaceKind::pkFile:
                    if (e.Before.Present)
                        places.WriteFileContentsOf(e.Place, loaded.CopiesFolder + L"\\" + e.Copy);
                    else
                        places.RemoveFile(e.Place);
                    break;
            }
            if (!done) continue;  // it holds something that is not the run's own now: it stays
            if (Report)
                Report({e.Before.Present ? TUndoAction::uaRestored : TUndoAction::uaRemoved, snapshot.Header.IdeName, place,
                        TSnapshotFile::LogFileOf(loaded.Target.FileName)});
        }

        // Loaded afresh for each snapshot, so that saving this mark keeps those saved for other
        // snapshots of the same file. An error above skips this step, and the snapshot stays
        // pending.
        TSnapshotFile file = TSnapshotFile::Load(loaded.Target.FileName);
        if (const std::optional<size_t> position = PositionIn(file, loaded.Target)) {
            TInstallationSnapshot& stored = file.Snapshots()[*position];
            stored.Status = TSnapshotStatus::ssUndone;
            stored.Undone = SnapshotLocalTime();
            stored.Skipped = skipped;
            file.Save();
        }
        // The copies of the places left as found stay, so their contents before the run are at hand; no other
        // copy is needed any more.
        std::set<std::wstring> kept;
        for (const TDecided& d : decided)
            if (d.Decision == TDecision::dConflict && !d.Entry->Copy.empty()) kept.insert(Text::UpperCaseOrdinal(d.Entry->Copy));
        // Comes after the mark is saved: a stop in between leaves only spare copies, whereas the
        // other order could leave a pending snapshot whose copies are gone.
        RemoveCopies(loaded.CopiesFolder, kept);
    }
    // With no snapshots left, Plan resets the conflicts, the unverified flag and the work count,
    // and a second Apply does nothing.
    FSnapshots.clear();
    Plan();
}

// The outcome's conflicts are those found in planning. If Apply raises an error the outcome is
// lost, and only Report has told which places were already put back.
TUndoOutcome UndoSnapshots(std::vector<TSnapshotTarget> Targets, TUndoConflicts OnConflict,
                           const std::function<void(const TUndoStep&)>& Report) {
    TSnapshotUndo undo(std::move(Targets));
    TUndoOutcome outcome;
    outcome.Conflicts = undo.Conflicts();
    outcome.Unverified = undo.Unverified();
    if (OnConflict == TUndoConflicts::ucStop && (!outcome.Conflicts.empty() || outcome.Unverified)) return outcome;
    undo.Apply([&](const TUndoStep& step) {
        outcome.Steps.push_back(step);
        if (Report) Report(step);
    });
    outcome.Applied = true;
    return outcome;
}
