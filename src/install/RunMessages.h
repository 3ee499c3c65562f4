// The texts of the run's questions and messages, shown by the window in message boxes and by the unattended
// installation on the console alike.
#pragma once
#include <string>
#include <vector>

#include "ide/SnapshotUndo.h"

#include <optional>

#include "install/FailureCause.h"

extern const wchar_t kViewLogQuestion[];
// The question after a failed version: kViewLogQuestion, with the likely cause (Portuguese, "---", English)
// before its last line when one is known.
std::wstring ViewLogQuestion(const std::optional<TFailureCause>& Cause);
extern const wchar_t kViewLogCaption[];  // "Instalação"
std::wstring UndoVersionQuestion(const std::wstring& DisplayName);
extern const wchar_t kUndoCaption[];  // "Desfazer"
extern const wchar_t kUndoRefusedWhileIdeRuns[];
// The conflicts question (or, with none listed, the one for a run that did not record how it left the IDE);
// at most 12 places are listed.
std::wstring UndoConflictsQuestion(const std::vector<TUndoConflict>& Conflicts);
extern const wchar_t kRunSucceeded[];
// The refusal to leave the Welcome page (or to install unattended) while the IDE runs.
extern const wchar_t kCloseIdeFirst[];
// config.ini missing beside the program.
extern const wchar_t kConfigIniMissing[];
extern const wchar_t kConfigIniMissingCaption[];  // "Atenção"
