// The program's exit codes, as the usage text and the README document them.
#pragma once
#include <string>
#include <vector>

enum class TExitCode : int {
    ecSuccess = 0,       // everything asked for was done (every version installed, or the run undone)
    ecFailed = 1,        // at least one version failed, or the undo failed
    ecBadArguments = 2,  // the command line or a value on it was refused
    ecRefused = 3,       // refused: an IDE is running, no matching IDE was found, or the undo would overwrite
                         // later changes or has nothing to undo
};

struct TExitCodeInfo {
    TExitCode Code;
    std::wstring Meaning;
};

// Every exit code with its meaning, in numeric order.
const std::vector<TExitCodeInfo>& ExitCodes();
