// /SUPPORT: the support archive of the root folder (SupportArchive) written and its path printed; exit code 0
// when it is written, 1 when it cannot be, 2 for a root folder that does not exist.
#pragma once
#include "platform/ConsoleOutput.h"
#include "wizard/CommandLineOptions.h"
#include "wizard/ExitCode.h"

class TUnattendedSupport {
public:
    TUnattendedSupport() = delete;

    // Options.Action must be caSupport.
    static TExitCode Run(const TCommandLineOptions& Options, TConsoleOutput& Console);
};
