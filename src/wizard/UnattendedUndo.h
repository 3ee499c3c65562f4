// An undo that nobody watches, as the command line asks for it (/UNDO, /UNDO=<log>): the snapshots of the
// latest run of the root folder's Log folder, or of one log, are put back with no window and no question.
// Its lines go to the console; the logs of the run say what was put back, as after "Desfazer" in the wizard.
//
// Exit codes: 0 undone; 1 failed (a damaged snapshot, a write that failed: the message says which, and
// undoing again carries on); 2 a root folder that does not exist or a log that is not there; 3 refused: an IDE
// runs, nothing is left to undo, or places changed since the run (listed; /SKIP-CONFLICTS puts back the rest).
#pragma once
#include "platform/ConsoleOutput.h"
#include "wizard/CommandLineOptions.h"
#include "wizard/ExitCode.h"

class TUnattendedUndo {
public:
    TUnattendedUndo() = delete;

    // Options.Action must be caUndo.
    static TExitCode Run(const TCommandLineOptions& Options, TConsoleOutput& Console);
};
