// The program's exit codes, as the usage text and the README document them.
#pragma once
#include <string>
#include <vector>

enum class TExitCode : int {
    ecSuccess = 0,       // everything asked for was done (every version installed)
    ecFailed = 1,        // at least one version failed
    ecBadArguments = 2,  // the command line or a value on it was refused
    ecRefused = 3,       // refused to start: an IDE is running, or no matching IDE was found
};

struct TExitCodeInfo {
    TExitCode Code;
    std::wstring Meaning;
};

// Every exit code with its meaning, in numeric order.
const std::vector<TExitCodeInfo>& ExitCodes();
