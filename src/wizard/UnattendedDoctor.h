// The diagnosis from the command line (/DOCTOR): the findings printed one per line, tab-separated like /LIST, and
// written to the root folder's Log\<stamp>.doctor.txt; exit code 0 when nothing is found, 1 when something is.
// With /FIX every fix is applied, recorded in Log\<stamp>.log with its undo snapshot (/UNDO takes it back), and an
// IDE updated since its installation gets the installation run of that version again (RunRepairInstallation,
// reporting to the console as /VERYSILENT does, its questions answered No); exit codes then as
// for an installation: 0 every fix applied (or nothing to fix), 1 a fix failed, 2 a root folder that does not
// exist, 3 refused while an IDE runs.
#pragma once
#include <optional>
#include <string>

#include "platform/ConsoleOutput.h"
#include "wizard/CommandLineOptions.h"
#include "wizard/ExitCode.h"

// The root folder of /DOCTOR and /SUPPORT: the /DIR given, else the program's own folder, in canonical form
// with a trailing backslash; nothing for a text that has no canonical form.
std::optional<std::wstring> CommandLineRootFolder(const TCommandLineOptions& Options);

class TUnattendedDoctor {
public:
    TUnattendedDoctor() = delete;

    // Options.Action must be caDoctor.
    static TExitCode Run(const TCommandLineOptions& Options, TConsoleOutput& Console);
};
