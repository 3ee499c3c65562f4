// Undoing installation runs: every place a run changed goes back to its state before the run, unless it was
// changed again since the run (someone else installed something meanwhile). Such places are conflicts: the
// caller lists them and decides whether to go on with the rest, which leaves the conflicting places as they are.
//
// Each place is put back in one step (see TSnapshotPlaces), so an undo that is stopped half-way (the process
// killed) leaves every place either as the run left it or as it was before; undoing again then finishes the
// job, since places already put back are recognised and left alone.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ide/InstallationSnapshot.h"

// One snapshot in its file: by its identity when it has one (the snapshot's Id), else by its position.
struct TSnapshotTarget {
    std::wstring FileName;
    size_t Index = 0;
    std::wstring Id;
};

enum class TUndoAction { uaRestored, uaRemoved };

// One place put back by an undo.
struct TUndoStep {
    TUndoAction Action = TUndoAction::uaRestored;
    std::wstring Ide;      // the IDE's name
    std::wstring Place;    // TSnapshotPlaces::Describe of the place
    std::wstring LogFile;  // the log of the run the snapshot belongs to
};

// A place that changed since the run, with the IDE it belongs to.
struct TUndoConflict {
    std::wstring Ide;
    std::wstring Place;
    std::wstring LogFile;  // the log of the run the snapshot belongs to
};

class TSnapshotUndo {
public:
    // The snapshots not undone yet of the newest run that has any, in a Log folder; newest first. Empty when
    // there is none. A snapshot file that cannot be read is passed over; Unreadable, when given, receives one
    // message per such file, naming it.
    static std::vector<TSnapshotTarget> LatestRun(const std::wstring& LogFolder,
                                                  std::vector<std::wstring>* Unreadable = nullptr);
    // The snapshots not undone yet of one run; newest first. Unreadable files as for LatestRun.
    static std::vector<TSnapshotTarget> OfRun(const std::wstring& LogFolder, const std::wstring& Run,
                                              std::vector<std::wstring>* Unreadable = nullptr);
    // The snapshots not undone yet of one log file, named as in the Log folder with or without ".log"
    // ("14032019093015" or "14032019093015.log"); newest first. A log without a snapshot file raises
    // ESnapshotError.
    static std::vector<TSnapshotTarget> OfLog(const std::wstring& LogFolder, const std::wstring& LogName);

    // Reads the snapshots, checks that every place they name lies inside what a run of the product can have
    // changed on this machine (TSnapshotBounds of the IDEs found and the root folder above the Log folder; raises
    // ESnapshotOutOfBounds naming the first place outside, before anything is changed), and compares every
    // place with its state now.
    explicit TSnapshotUndo(std::vector<TSnapshotTarget> Targets);

    // The places that changed since their run, in the order of the snapshots.
    const std::vector<TUndoConflict>& Conflicts() const { return FConflicts; }
    // Whether a snapshot lacks the state after its run (the run never finished): its places are put back
    // without telling whether they changed since the run.
    bool Unverified() const { return FUnverified; }
    // Whether any place would be put back.
    bool HasWork() const { return FWork > 0; }
    // The IDEs of the snapshots, newest first.
    std::vector<std::wstring> Ides() const;

    // Compares again and puts back every place that is not in conflict, snapshot by snapshot (newest first),
    // reporting each place as it is put back; then marks each snapshot undone, with the places it left alone,
    // and removes every copy of the snapshot but those of the places left alone (the folder goes when empty).
    // A copy of a file whose contents no longer match the snapshot raises ESnapshotError before anything of
    // that snapshot is changed; a failing write raises the platform's error and leaves the snapshot as it was,
    // so undoing again carries on.
    void Apply(const std::function<void(const TUndoStep&)>& Report = {});

private:
    struct TLoaded {
        TSnapshotTarget Target;
        TInstallationSnapshot Snapshot;
        std::wstring CopiesFolder;
    };
    void Plan();

    std::vector<TLoaded> FSnapshots;
    std::vector<TUndoConflict> FConflicts;
    bool FUnverified = false;
    size_t FWork = 0;
};

enum class TUndoConflicts {
    ucStop,  // change nothing when a place changed since its run (or a snapshot cannot tell)
    ucGoOn,  // put back the rest and leave those places as they are
};

struct TUndoOutcome {
    bool Applied = false;
    std::vector<TUndoConflict> Conflicts;
    bool Unverified = false;
    std::vector<TUndoStep> Steps;
};

// Undoes the snapshots: with ucStop nothing is changed when there are conflicts or unverified snapshots, and
// the outcome lists them; otherwise every other place is put back, each one reported as it is.
TUndoOutcome UndoSnapshots(std::vector<TSnapshotTarget> Targets, TUndoConflicts OnConflict,
                           const std::function<void(const TUndoStep&)>& Report = {});
