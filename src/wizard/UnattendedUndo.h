// An undo that nobody watches, as the command line asks for it (/UNDO, /UNDO=<log>): the snapshots of the
// latest run of the root folder's Log folder, or of one log, are put back with no window and no question.
// Its lines go to the console; the logs of the run say what was put back, as after "Desfazer" in the wizard.
//
// A plain /UNDO passes over a snapshot file it cannot read, naming it, and takes the latest run of the others.
//
// Exit codes: 0 undone; 1 failed (a damaged snapshot named by /UNDO=<log>, a write that failed: the message
// says which, and undoing again carries on); 2 an empty /DIR, a root folder that does not exist, a log that is
// not there, or a snapshot that names a place no run of the product can have changed (the message names it;
// nothing is changed); 3 refused: an IDE runs, nothing is left to undo, or places changed since the run
// (listed; /SKIP-CONFLICTS puts back the rest).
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
