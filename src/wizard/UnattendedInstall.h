// An installation that nobody watches, as the command line asks for it. It drives the wizard's own window
// page by page as a person would, so the run, its logs and its checks are the wizard's: the window is
// windowless for /VERYSILENT (nothing appears at all) and shown for /SILENT (the run can be watched, but
// nothing is asked). Message boxes become console lines and questions are answered No (TUnattendedDialogs);
// the run's info and log lines also go to the console.
//
// Order: Welcome's Next (a running IDE refuses: exit code 3), the versions asked for are ticked (none of the
// IDEs found matches one of them: 3), the platform, root folder and removal choice are set, Configuration's
// Next (its checks refuse: 2), then Next on the Installation page starts the run (0 when it ends with no
// failure, else 1). With /ROLLBACK-ON-FAILURE a version that fails is put back as it was before the run.
#pragma once
#include "platform/ConsoleOutput.h"
#include "wizard/CommandLineOptions.h"
#include "wizard/ExitCode.h"
#include "wizard/FrmPrincipal.h"

class TUnattendedInstall {
public:
    TUnattendedInstall() = delete;

    // Options.Action must be caInstall.
    static TExitCode Run(const TCommandLineOptions& Options, TConsoleOutput& Console);
};
