/*
 * Words the lines of an undo and appends them to the run logs through AppendToRunLog. Constructing
 * the writer already writes the headings, so it is created when the undo really begins; conflicts
 * and steps follow, and Finish closes the logs.
 */
#include "install/UndoLog.h"

#include <algorithm>

#include "install/RunLog.h"
#include "rtl/Text.h"

const wchar_t kUndoHeading[] = L"DESFAZENDO A INSTALAÇÃO...";
const wchar_t kUndoDone[] = L"Instalação desfeita.";

std::wstring UndoStepLine(const TUndoStep& Step) {
    // Every action other than uaRestored is worded as a removal, so a new action needs its own
    // text here.
    return (Step.Action == TUndoAction::uaRestored ? L"Restaurado: " : L"Removido: ") + Step.Place;
}

std::wstring UndoConflictLine(const TUndoConflict& Conflict) {
    return L"Mantido como está, alterado depois da instalação: " + Conflict.Place;
}

TUndoLogWriter::TUndoLogWriter(const std::vector<TSnapshotTarget>& Targets) {
    for (const TSnapshotTarget& target : Targets) {
        const std::wstring log = TSnapshotFile::LogFileOf(target.FileName);
        // Two versions logged in the same second share a log: one heading.
        if (std::none_of(FLogs.begin(), FLogs.end(), [&](const std::wstring& l) { return Text::SameText(l, log); }))
            FLogs.push_back(log);
    }
    // Runs after the list is complete, so each distinct log gets one empty line and one heading.
    for (const std::wstring& log : FLogs) {
        Add(log, L"");
        Add(log, kUndoHeading);
    }
}

// Reaches the logs gathered by the constructor, not a log that was only named in a later Add.
void TUndoLogWriter::Finish() {
    for (const std::wstring& log : FLogs) Add(log, kUndoDone);
}

void TUndoLogWriter::Add(const std::wstring& LogFile, const std::wstring& Line) {
    AppendToRunLog(LogFile, Line);
}

void TUndoLogWriter::AddConflicts(const std::vector<TUndoConflict>& Conflicts) {
    for (const TUndoConflict& conflict : Conflicts) Add(conflict.LogFile, UndoConflictLine(conflict));
}
