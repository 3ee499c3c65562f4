// Snapshots of IDE installations taken before an installation run changes them, kept beside the run's log so
// that the run can be undone.
//
// One snapshot file per log file: the log Log\14032019093015.log gets Log\14032019093015.undo.json, a JSON file
// holding one snapshot per IDE version logged there, and the folder Log\14032019093015.undo with copies of the
// files that existed before the run. A snapshot first holds every place of its scope as it was before the run
// (status "recording"); when the version's run has ended, it keeps only the places that the run changed, each
// with its state before and after the run (status "complete"). An undo marks it "undone". The format is
// described in docs/undo-snapshots.md.
//
// The snapshot file is always replaced in one step (AtomicFile); the copies are written before the file that
// names them and removed only after the file no longer needs them.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ide/SnapshotPlaces.h"
#include "ide/SnapshotScope.h"
#include "rtl/Exception.h"

class TJsonValue;

// A snapshot file that cannot be read as one (not JSON, or missing or wrong members); the message names it.
class ESnapshotError : public Exception {
public:
    using Exception::Exception;
};

enum class TSnapshotStatus { ssRecording, ssComplete, ssUndone };

// One place with its state before the run and, once the run has ended, after it.
struct TSnapshotEntry {
    TPlace Place;
    TPlaceState Before;
    std::optional<TPlaceState> After;
    // Files present before the run: the name of the copy of their contents in the snapshot's copies folder.
    std::wstring Copy;
};

// What a snapshot is about, given by the run.
struct TSnapshotHeader {
    // The run it belongs to (every version of a run shares it): see NewSnapshotRunId.
    std::wstring Run;
    std::wstring IdeName;     // "Delphi 10.3 Rio"
    std::wstring IdeVersion;  // the version tag, "d26"
    std::wstring Platform;    // "Win32"
};

struct TInstallationSnapshot {
    TSnapshotHeader Header;
    // Tells this snapshot from every other, also from one of another process taken in the same millisecond: the
    // run that took it completes it by this identity, never by its position in the file. Empty in files written
    // before snapshots had one.
    std::wstring Id;
    std::wstring Taken;  // local time the before-state was captured, "2019-03-14T09:30:15.123"
    TSnapshotStatus Status = TSnapshotStatus::ssRecording;
    // What the snapshot watches (the IDE's per-user key among it); a snapshot whose run never ended is
    // completed from it when undone.
    TSnapshotScope Scope;
    // The folder of the copies, relative to the snapshot file's folder ("14032019093015.undo\1").
    std::wstring CopiesFolder;
    std::vector<TSnapshotEntry> Entries;
    // Filled by an undo: when, and the places it left as it found them.
    std::wstring Undone;
    std::vector<std::wstring> Skipped;

    TSnapshotPlaces Places() const { return TSnapshotPlaces(Scope.RootKey, Scope.ConfigDataLocation); }
};

// The local time now as snapshots write it, "2019-03-14T09:30:15.123"; later times sort after earlier ones.
std::wstring SnapshotLocalTime();
// An identifier for a new run: SnapshotLocalTime when the run starts.
std::wstring NewSnapshotRunId();
// A new snapshot identity: 32 hexadecimal digits from the system's random source.
std::wstring NewSnapshotId();

class TSnapshotFile {
public:
    // The snapshot file of a log file: the same folder and time-stamp name, ".undo.json" for ".log".
    static std::wstring PathForLog(const std::wstring& LogFile);
    // The log file a snapshot file belongs to (the inverse of PathForLog).
    static std::wstring LogFileOf(const std::wstring& SnapshotFile);
    // Every snapshot file in a folder (a run's Log folder), in no particular order.
    static std::vector<std::wstring> FilesIn(const std::wstring& Folder);

    // An empty snapshot file that is not written yet.
    explicit TSnapshotFile(std::wstring FileName);
    // Reads a snapshot file; raises ESnapshotError naming it when it is damaged, the file layer's error when it
    // cannot be read.
    static TSnapshotFile Load(const std::wstring& FileName);
    // Load when the file exists, else an empty one.
    static TSnapshotFile LoadOrCreate(const std::wstring& FileName);

    const std::wstring& FileName() const { return FFileName; }
    // The folder of the file, with a trailing backslash.
    std::wstring Folder() const;
    std::vector<TInstallationSnapshot>& Snapshots() { return FSnapshots; }
    const std::vector<TInstallationSnapshot>& Snapshots() const { return FSnapshots; }
    // The full path of a snapshot's copies folder.
    std::wstring CopiesFolderOf(const TInstallationSnapshot& Snapshot) const;

    // Writes the file in one step.
    void Save() const;

    TJsonValue ToJson() const;
    static TSnapshotFile FromJson(std::wstring FileName, const TJsonValue& Json);

private:
    std::wstring FFileName;
    std::vector<TInstallationSnapshot> FSnapshots;
};

// Records one version run: the before-state when made, the after-state when finished.
class TSnapshotRecorder {
public:
    // Captures the scope as it is now, keeps a copy of every file present in the scope, and adds the snapshot
    // to the log's snapshot file, all before the run changes anything. Raises when any of it fails; the snapshot
    // file is then left as it was.
    TSnapshotRecorder(const std::wstring& LogFile, const TSnapshotHeader& Header, TSnapshotScope Scope);

    // Captures the scope again, keeps only the places the run changed (with their copies) and writes the file.
    // The snapshot is found by its identity; when the file no longer holds it (another process replaced the file)
    // or holds it no longer recording, nothing is written and ESnapshotError says so. Done once; later calls do
    // nothing.
    void Finish();
    bool Finished() const { return FFinished; }

    const std::wstring& FileName() const { return FFileName; }
    // The snapshot's position in its file when it was taken.
    size_t Index() const { return FIndex; }
    const std::wstring& Id() const { return FId; }

private:
    std::wstring FFileName;
    size_t FIndex = 0;
    std::wstring FId;
    TSnapshotScope FScope;
    bool FFinished = false;
};
