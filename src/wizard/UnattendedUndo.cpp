/*
 * Puts back what earlier runs changed, in stages that read and check first and write last. Run
 * settles the root folder, refuses while an IDE runs, picks the snapshot targets from the Log
 * folder and builds one TSnapshotUndo over them. Its conflicts are listed and may end the undo;
 * only then are the log writer created and the steps applied. A stage that refuses prints its
 * reason and returns its own exit code.
 */
#include "wizard/UnattendedUndo.h"

#include <memory>
#include <optional>

#include "ide/SnapshotBounds.h"
#include "ide/SnapshotUndo.h"
#include "install/RunningIde.h"
#include "install/UndoLog.h"
#include "platform/CanonicalPath.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

namespace {

using TStream = TConsoleOutput::TStream;

// The root folder as an installation takes it: the one given (in canonical form), else the program's own
// folder; nothing (after saying why) for a value that names no folder.
std::optional<std::wstring> RootFolder(const TCommandLineOptions& options, TConsoleOutput& console) {
    // ExtractFilePath keeps the trailing delimiter and the last return adds one, so the caller can
    // append "Log" directly in both cases.
    if (!options.RootFolder) return Text::ExtractFilePath(FileSystem::ModuleFileName());
    // An empty /DIR is refused and not taken as left out, so that the undo does not silently work
    // on the program's own folder.
    if (Text::Trim(*options.RootFolder).empty()) {
        console.WriteLine(L"/DIR is empty: give the root folder, /DIR=<folder>, or leave /DIR out for the program's "
                          L"own folder.",
                          TStream::sError);
        return std::nullopt;
    }
    const std::optional<std::wstring> canonical = CanonicalPath::Of(*options.RootFolder);
    if (!canonical) {
        console.WriteLine(L"The root folder \"" + *options.RootFolder + L"\" is not a folder path this program accepts.",
                          TStream::sError);
        return std::nullopt;
    }
    return Text::IncludeTrailingPathDelimiter(*canonical);
}

}  // namespace

TExitCode TUnattendedUndo::Run(const TCommandLineOptions& Options, TConsoleOutput& Console) {
    const std::optional<std::wstring> given = RootFolder(Options, Console);
    if (!given) return TExitCode::ecBadArguments;
    const std::wstring& root = *given;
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
        std::vector<std::wstring> unreadable;
        // Snapshots that cannot be read do not stop the search; their messages are collected and
        // printed below.
        targets = TSnapshotUndo::LatestRun(logFolder, &unreadable);
        for (const std::wstring& message : unreadable) Console.WriteLine(L"Passed over: " + message, TStream::sError);
    } else {
        std::wstring name = Options.UndoLog;
        // The extension may be left out: 14032019093015 becomes 14032019093015.log, while a name
        // that ends in .LOG is kept.
        if (!Text::EndsWithNoCase(name, L".log")) name += L".log";
        const std::wstring log = Text::IncludeTrailingPathDelimiter(logFolder) + name;
        // A separator or a colon would make the name point to another folder than Log. Such a name
        // is refused before a file is looked for.
        const bool named = name.find_first_of(L"\\/:") == std::wstring::npos;
        // Either file is enough to go on: a snapshot whose log was deleted can still be undone,
        // and a log without a snapshot gets its own answer below.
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
    // Covers both ways of choosing, since a log with a snapshot file may also yield no targets.
    if (targets.empty()) {
        Console.WriteLine(L"Nothing to undo: no run in " + logFolder + L" is left to undo.", TStream::sError);
        return TExitCode::ecRefused;
    }

    // Declared outside the try so that the object outlives it. Only ESnapshotOutOfBounds becomes
    // an exit code here; other exceptions leave Run for its caller to handle.
    std::unique_ptr<TSnapshotUndo> checked;
    try {
        checked = std::make_unique<TSnapshotUndo>(targets);
    } catch (const ESnapshotOutOfBounds& e) {
        // A file that is not what it claims to be is bad input.
        Console.WriteLine(e.Message(), TStream::sError);
        return TExitCode::ecBadArguments;
    }
    TSnapshotUndo& undo = *checked;
    Console.WriteLine(L"Undoing the installation in: " + Text::Join(undo.Ides(), L", ") + L".");
    // Listed with /SKIP-CONFLICTS too, so that the user sees which places are left as they are.
    for (const TUndoConflict& conflict : undo.Conflicts())
        Console.WriteLine(L"Changed since the run: " + conflict.Ide + L": " + conflict.Place, TStream::sError);
    if (undo.Unverified())
        Console.WriteLine(L"A run did not record the state it left the IDE in, so later changes cannot be told apart.",
                          TStream::sError);
    // An unverified run needs the switch even when the conflict list is empty, because an empty
    // list then does not prove that nothing changed.
    if ((!undo.Conflicts().empty() || undo.Unverified()) && !Options.UndoSkipConflicts) {
        Console.WriteLine(L"Refused: nothing was changed. /SKIP-CONFLICTS puts back the rest and leaves these places "
                          L"as they are.",
                          TStream::sError);
        return TExitCode::ecRefused;
    }

    // Created only after the last refusal, so a refused undo never gets as far as the log writer.
    TUndoLogWriter log(targets);
    log.AddConflicts(undo.Conflicts());
    // Apply calls back with each step, which goes to the log first and then to the console. When
    // Apply throws, Finish and the closing line are not reached.
    undo.Apply([&](const TUndoStep& step) {
        log.AddStep(step);
        Console.WriteLine(step.Ide + L": " + UndoStepLine(step));
    });
    log.Finish();
    Console.WriteLine(L"Undo finished; the logs of the run say what was put back.");
    return TExitCode::ecSuccess;
}
