#include "wizard/UnattendedUndo.h"

#include "ide/SnapshotUndo.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"
#include "install/RunningIde.h"
#include "install/UndoLog.h"

namespace {

using TStream = TConsoleOutput::TStream;

// The root folder as an installation takes it: the one given, else the program's own folder.
std::wstring RootFolder(const TCommandLineOptions& options) {
    if (options.RootFolder && !Text::Trim(*options.RootFolder).empty())
        return Text::IncludeTrailingPathDelimiter(FileSystem::FullPathName(*options.RootFolder));
    return Text::ExtractFilePath(FileSystem::ModuleFileName());
}

}  // namespace

TExitCode TUnattendedUndo::Run(const TCommandLineOptions& Options, TConsoleOutput& Console) {
    const std::wstring root = RootFolder(Options);
    if (!FileSystem::DirectoryExists(root)) {
        Console.WriteLine(L"The root folder \"" + root + L"\" does not exist.", TStream::sError);
        return TExitCode::ecBadArguments;
    }
    const std::wstring logFolder = root + L"Log";
    if (DelphiIdeIsRunning()) {
        Console.WriteLine(L"Feche a IDE do Delphi antes de desfazer a instalação.\r\nClose the IDE of Delphi before "
                          L"undoing the installation.",
                          TStream::sError);
        Console.WriteLine(L"Refused: close the IDE and start the undo again.", TStream::sError);
        return TExitCode::ecRefused;
    }

    std::vector<TSnapshotTarget> targets;
    if (Options.UndoLog.empty()) {
        targets = TSnapshotUndo::LatestRun(logFolder);
    } else {
        std::wstring name = Options.UndoLog;
        if (!Text::EndsWithNoCase(name, L".log")) name += L".log";
        const std::wstring log = Text::IncludeTrailingPathDelimiter(logFolder) + name;
        const bool named = name.find_first_of(L"\\/:") == std::wstring::npos;
        if (!named || (!FileSystem::FileExists(log) && !FileSystem::FileExists(TSnapshotFile::PathForLog(log)))) {
            Console.WriteLine(L"There is no log \"" + Options.UndoLog + L"\" in " + logFolder +
                                  L" (give the name of a log file of that folder, such as 14032019093015).",
                              TStream::sError);
            return TExitCode::ecBadArguments;
        }
        if (!FileSystem::FileExists(TSnapshotFile::PathForLog(log))) {
            Console.WriteLine(L"Nothing to undo: the run of " + name + L" kept no undo snapshot.", TStream::sError);
            return TExitCode::ecRefused;
        }
        targets = TSnapshotUndo::OfLog(logFolder, name);
    }
    if (targets.empty()) {
        Console.WriteLine(L"Nothing to undo: no run in " + logFolder + L" is left to undo.", TStream::sError);
        return TExitCode::ecRefused;
    }

    TSnapshotUndo undo(targets);
    Console.WriteLine(L"Undoing the installation in: " + Text::Join(undo.Ides(), L", ") + L".");
    for (const TUndoConflict& conflict : undo.Conflicts())
        Console.WriteLine(L"Changed since the run: " + conflict.Ide + L": " + conflict.Place, TStream::sError);
    if (undo.Unverified())
        Console.WriteLine(L"A run did not record the state it left the IDE in, so later changes cannot be told apart.",
                          TStream::sError);
    if ((!undo.Conflicts().empty() || undo.Unverified()) && !Options.UndoSkipConflicts) {
        Console.WriteLine(L"Refused: nothing was changed. /SKIP-CONFLICTS puts back the rest and leaves these places "
                          L"as they are.",
                          TStream::sError);
        return TExitCode::ecRefused;
    }

    TUndoLogWriter log(targets);
    log.AddConflicts(undo.Conflicts());
    undo.Apply([&](const TUndoStep& step) {
        log.AddStep(step);
        Console.WriteLine(step.Ide + L": " + UndoStepLine(step));
    });
    log.Finish();
    Console.WriteLine(L"Undo finished; the logs of the run say what was put back.");
    return TExitCode::ecSuccess;
}
