#include "wizard/ExitCode.h"

const std::vector<TExitCodeInfo>& ExitCodes() {
    static const std::vector<TExitCodeInfo> codes{
        {TExitCode::ecSuccess, L"every version was installed"},
        {TExitCode::ecFailed, L"at least one version failed (its log is in the root folder's Log folder)"},
        {TExitCode::ecBadArguments, L"bad arguments: the command line or one of its values was refused"},
        {TExitCode::ecRefused, L"refused: an IDE is running, or no IDE matches the versions asked for"},
    };
    return codes;
}
