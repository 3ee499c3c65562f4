#include "wizard/ExitCode.h"

const std::vector<TExitCodeInfo>& ExitCodes() {
    static const std::vector<TExitCodeInfo> codes{
        {TExitCode::ecSuccess, L"every version was installed; /UNDO: the run was undone"},
        {TExitCode::ecFailed, L"at least one version failed (its log is in the root folder's Log folder); /UNDO: the "
                              L"undo failed (the message says why; undoing again carries on)"},
        {TExitCode::ecBadArguments, L"bad arguments: the command line or one of its values was refused (a root "
                                    L"folder without Sources and Packages; /UNDO: no such log, or a snapshot that "
                                    L"names a place no installation run can have changed)"},
        {TExitCode::ecRefused, L"refused: another installation or undo of this user is under way, an IDE is running, "
                               L"or no IDE matches the versions asked for; /UNDO: places "
                               L"changed since the run (listed; /SKIP-CONFLICTS goes on for the rest), or nothing "
                               L"to undo"},
    };
    return codes;
}
