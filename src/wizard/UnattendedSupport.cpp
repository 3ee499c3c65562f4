/*
 * Writes the support archive of a root folder and reports where it is. The folder is resolved by
 * CommandLineRootFolder, as for the diagnosis, and must exist before the installations are looked
 * up and the archive is written. An Exception raised while writing becomes a console line and
 * ecFailed.
 */
#include "wizard/UnattendedSupport.h"

#include "ide/BorRADToolInstallations.h"
#include "install/InstallKind.h"
#include "platform/FileSystem.h"
#include "wizard/SupportArchive.h"
#include "wizard/UnattendedDoctor.h"

TExitCode TUnattendedSupport::Run(const TCommandLineOptions& Options, TConsoleOutput& Console) {
    using TStream = TConsoleOutput::TStream;
    const std::optional<std::wstring> root = CommandLineRootFolder(Options);
    if (!root || !FileSystem::DirectoryExists(*root)) {
        // A text without canonical form is printed as it was given.
        Console.WriteLine(L"The root folder \"" + root.value_or(Options.RootFolder.value_or(L"")) + L"\" does not exist.",
                          TStream::sError);
        return TExitCode::ecBadArguments;
    }
    TBorRADToolInstallations installations;
    try {
        const TSupportArchive archive =
            WriteSupportArchive(installations, ReadConfigIniKind(ConfigIniPath()).value_or(TTipoInstalacao::None), *root);
        // The path is printed alone on the default stream and the note for the reader goes to
        // sError, so the two can be told apart.
        Console.WriteLine(archive.File);
        Console.WriteLine(L"Arquivo para o suporte gravado (" + std::to_wstring(archive.Files) +
                              L" arquivos): anexe-o ao e-mail. / Support archive written (" +
                              std::to_wstring(archive.Files) + L" files): attach it to the mail.",
                          TStream::sError);
        return TExitCode::ecSuccess;
    } catch (const Exception& e) {
        Console.WriteLine(e.Message(), TStream::sError);
        return TExitCode::ecFailed;
    }
}
