/*
 * Turns one start of the program into a wizard session, a printed answer or an unattended run, and
 * hands back the process exit code. With no arguments control goes straight to the wizard.
 * Otherwise the arguments are parsed into options, and the chosen action either prints text or
 * passes the options and the console to its unattended runner. The wizard, an installation, an
 * undo and a fixing diagnosis first take the run lock and are refused while it is held. Parse
 * errors and errors of a run are caught apart, because they give different exit codes.
 */
#include "wizard/Application.h"

#include <commctrl.h>

#include <optional>

#include "ide/BorRADToolInstallations.h"
#include "platform/ConsoleOutput.h"
#include "platform/SystemLibrary.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "wizard/CommandLineOptions.h"
#include "wizard/ExitCode.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/InstallationListing.h"
#include "wizard/RunLock.h"
#include "wizard/UnattendedDoctor.h"
#include "wizard/UnattendedSupport.h"
#include "wizard/UnattendedInstall.h"
#include "wizard/UnattendedUndo.h"

namespace {

int ShowWizard(int showCommand) {
    try {
        // Declared before the window, so it is released after the window is destroyed and is held
        // for the whole message loop.
        const std::optional<TUserRunLock> lock = TakeRunLock();
        if (!lock) {
            MessageBoxW(nullptr, kRunLockHeldWizard, ui::ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
            return static_cast<int>(TExitCode::ecRefused);
        }
        TfrmPrincipal frmPrincipal;
        frmPrincipal.Show(showCommand);
        return ui::RunMessageLoop();
    } catch (...) {
        // Only the window's own construction can get here; every handler reports its errors itself.
        MessageBoxW(nullptr, ui::ExceptionMessage(std::current_exception()).c_str(), ui::ApplicationTitle().c_str(),
                    MB_OK | MB_ICONERROR);
        return 1;
    }
}

// Text the user asked to see (/?): on the console, or in a message box when the program has none.
void ShowText(TConsoleOutput& console, const std::wstring& text) {
    if (console.Available())
        console.WriteLine(text);
    else
        MessageBoxW(nullptr, text.c_str(), ui::ApplicationTitle().c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int RunApplication(HINSTANCE, int showCommand) {
    SystemLibrary::RestrictSearchToSystem32();
    // The window classes must be registered before a control is made. This comes ahead of the
    // parsing because an unattended installation with /SILENT shows the wizard's window too.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    const std::vector<std::wstring> arguments = SplitCommandLine(GetCommandLineW());
    // The program's name is already dropped from the list, so empty means a start without
    // arguments.
    if (arguments.empty()) return ShowWizard(showCommand);

    // A command line never opens a message box that waits, apart from /? and /LIST started without a console.
    TConsoleOutput console;
    // Lives outside the first try block because the second one reads it.
    TCommandLineOptions options;
    try {
        options = ParseCommandLine(arguments);
    } catch (const ECommandLineError& e) {
        console.WriteLine(e.Message() + L" (/? shows the usage.)", TConsoleOutput::TStream::sError);
        return static_cast<int>(TExitCode::ecBadArguments);
    }
    try {
        switch (options.Action) {
            case TCommandLineAction::caShowWizard:
                return ShowWizard(showCommand);
            case TCommandLineAction::caShowUsage:
                ShowText(console, CommandLineUsage(ui::ApplicationTitle()));
                return static_cast<int>(TExitCode::ecSuccess);
            case TCommandLineAction::caListInstallations: {
                const TBorRADToolInstallations installations;
                const std::vector<std::wstring> lines = InstallationListing(installations);
                // Finding no IDE is an answer, not a failure: the message goes to the error stream
                // and the exit code is still ecSuccess.
                if (lines.empty())
                    console.WriteLine(L"No Delphi-family IDE was found on this machine.", TConsoleOutput::TStream::sError);
                else
                    ShowText(console, Text::Join(lines, L"\r\n"));
                return static_cast<int>(TExitCode::ecSuccess);
            }
            case TCommandLineAction::caInstall:
            case TCommandLineAction::caUndo:
            case TCommandLineAction::caDoctor: {
                // Refused at once, before anything is read or written; a diagnosis that only reports takes no lock.
                std::optional<TUserRunLock> lock;
                // /DOCTOR /FIX takes the lock, plain /DOCTOR does not. The optional is declared
                // outside this block so that the lock is still held during the Run call below.
                if (options.Action != TCommandLineAction::caDoctor || options.DoctorFix) {
                    lock = TakeRunLock();
                    if (!lock) {
                        console.WriteLine(kRunLockHeldConsole, TConsoleOutput::TStream::sError);
                        return static_cast<int>(TExitCode::ecRefused);
                    }
                }
                switch (options.Action) {
                    case TCommandLineAction::caInstall: return static_cast<int>(TUnattendedInstall::Run(options, console));
                    case TCommandLineAction::caUndo: return static_cast<int>(TUnattendedUndo::Run(options, console));
                    // The enclosing case labels let in three actions, so what is left here is
                    // caDoctor.
                    default: return static_cast<int>(TUnattendedDoctor::Run(options, console));
                }
            }
            case TCommandLineAction::caSupport:
                return static_cast<int>(TUnattendedSupport::Run(options, console));
        }
    } catch (...) {
        // The error is printed and control falls through to the ecFailed return below.
        console.WriteLine(ui::ExceptionMessage(std::current_exception()), TConsoleOutput::TStream::sError);
    }
    return static_cast<int>(TExitCode::ecFailed);
}
