// What an undo writes into the logs of the runs it takes back, in the wizard and from the command line alike:
// a heading, the places left as they are because they changed since the run, each place put back, and a last
// line. A run's log lies beside its snapshot file, so every line goes to the log of the snapshot it is about.
#pragma once
#include <string>
#include <vector>

#include "ide/SnapshotUndo.h"

// "Restaurado: registry value ..." or "Removido: file ...".
std::wstring UndoStepLine(const TUndoStep& Step);
// "Mantido como está, alterado depois da instalação: ...".
std::wstring UndoConflictLine(const TUndoConflict& Conflict);
// The heading of an undo in a log (after an empty line) and its last line.
extern const wchar_t kUndoHeading[];
extern const wchar_t kUndoDone[];

// Appends lines to the logs of the snapshots' runs, as the run wrote them (ANSI code page, CR LF).
class TUndoLogWriter {
public:
    // Writes the heading into the log of every snapshot.
    explicit TUndoLogWriter(const std::vector<TSnapshotTarget>& Targets);
    // Writes the last line into every log.
    void Finish();

    void Add(const std::wstring& LogFile, const std::wstring& Line);
    // The places left as they are, then the steps as Apply reports them.
    void AddConflicts(const std::vector<TUndoConflict>& Conflicts);
    void AddStep(const TUndoStep& Step) { Add(Step.LogFile, UndoStepLine(Step)); }

private:
    std::vector<std::wstring> FLogs;
};
