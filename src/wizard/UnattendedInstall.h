// An installation that nobody watches, as the command line asks for it. The choices come from the command line
// (TInstallChoices, as the Configuration page would give them) and go through the wizard's own checks; the run
// is the wizard's (TInstallationRun), with its logs. /VERYSILENT makes no window at all: the run reports to the
// console (TConsoleRunView). /SILENT shows the wizard's window, which displays the choices and the run; nothing
// is asked. Either way message boxes become console lines and questions are answered No (TUnattendedDialogs),
// and the run's info and log lines go to the console.
//
// Order: a running IDE refuses (exit code 3), the versions asked for are looked up among the IDEs found (none
// matches one of them: 3), the platform, root folder and removal choice are taken (a root folder that does not
// exist or holds no Sources and Packages folders: 2, before anything is written), the Configuration page's
// checks (they refuse: 2), then the run (0 when it ends with no failure, else 1). With /ROLLBACK-ON-FAILURE a version that fails is put back as it was before the run.
#pragma once
#include "platform/ConsoleOutput.h"
#include "wizard/CommandLineOptions.h"
#include "wizard/ExitCode.h"

class TUnattendedInstall {
public:
    TUnattendedInstall() = delete;

    // Options.Action must be caInstall.
    static TExitCode Run(const TCommandLineOptions& Options, TConsoleOutput& Console);
};
