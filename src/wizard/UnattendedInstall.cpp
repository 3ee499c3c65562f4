/*
 * Drives the wizard form through an installation by pressing its Next button three times. After
 * the first two presses the active page tells whether the form moved on; after the third the form
 * itself says whether the run succeeded. The choices from the command line go into the page's
 * controls between the first and second press, so the form's own checks see them as typed input.
 * One dialogs object is shared with the form, and its counts of errors and questions shape the
 * closing messages.
 */
#include "wizard/UnattendedInstall.h"

#include <algorithm>
#include <memory>

#include "platform/FileSystem.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "wizard/UnattendedDialogs.h"

namespace {

using TStream = TConsoleOutput::TStream;

// Presses Next as a person would. An error raised on the way reaches the window's error display, as it
// does when the window procedure of a shown window catches it.
void PressNext(TfrmPrincipal& form) {
    // Run learns the outcome of a press from the form's state afterwards, not from an exception.
    try {
        (void)form.Wizard->Button(ui::TWizardButtonKind::bkNext)->Click();
    } catch (...) {
        form.HandleException(std::current_exception());
    }
}

// A list line is not taken to be an installation index, so InstallationOfLine translates it first.
// The tag is lower case and later compared exactly, so the versions in the options must be lower
// case too.
std::wstring TagOfLine(const TfrmPrincipal& form, int line) {
    return Text::LowerCaseAscii(form.RadToolInstall()->Installations(form.InstallationOfLine(line)).IDEVersionNumberStr());
}

// Ticks the lines of the versions asked for; false (after saying why) when one of them, or with "all" any
// version at all, is not among the lines.
bool TickVersions(TfrmPrincipal& form, const TCommandLineOptions& options, TConsoleOutput& console) {
    ui::TCheckListBox& list = *form.chkDelphiVersion;
    std::vector<std::wstring> offered;
    for (int line = 0; line < list.Count(); ++line) {
        const std::wstring tag = TagOfLine(form, line);
        offered.push_back(tag + L" (" + list.Item(line) + L")");
        const bool asked =
            options.AllVersions || std::find(options.Versions.begin(), options.Versions.end(), tag) != options.Versions.end();
        // Written for ticked and unticked alike, so a tick the form set beforehand does not
        // survive for a version nobody asked for.
        list.SetChecked(line, asked);
    }
    const std::wstring found = offered.empty() ? L"none" : Text::Join(offered, L", ");
    if (options.AllVersions) {
        // With all versions asked for, the list of versions is not consulted; an empty list is the
        // one way to fail.
        if (list.Count() > 0) return true;
        console.WriteLine(L"No Delphi IDE that this installer knows was found on this machine.", TStream::sError);
        return false;
    }
    std::vector<std::wstring> missing;
    // The loop above cannot notice a version that has no line, so the versions asked for are
    // checked one by one. One missing version fails the call even when others were ticked: asked
    // for A and B with only A listed, missing holds B and the result is false.
    for (const std::wstring& tag : options.Versions) {
        bool present = false;
        for (int line = 0; line < list.Count() && !present; ++line) present = TagOfLine(form, line) == tag;
        if (!present) missing.push_back(tag);
    }
    if (missing.empty()) return true;
    console.WriteLine(L"No IDE found for " + Text::Join(missing, L", ") + L". The IDEs found: " + found + L".",
                      TStream::sError);
    return false;
}

// Puts the platform, root folder and removal choice of the command line into the Configuration page;
// false (after saying why) for a root folder that does not exist.
bool SetChoices(TfrmPrincipal& form, const TCommandLineOptions& options, TConsoleOutput& console) {
    if (options.Platform) {
        ui::TComboBox& box = *form.cmbPlatform;
        // The preset choice is cleared first. A platform name that matches no item then leaves the
        // box empty for the page's checks, instead of silently installing for the preset one.
        box.SetItemIndex(-1);
        box.SetText(L"");
        for (int i = 0; i < box.Count(); ++i)
            if (Text::SameText(box.Item(i), *options.Platform)) box.SetItemIndex(i);
    }
    if (options.RootFolder) {
        std::wstring text = *options.RootFolder;
        // A blank folder is left to the page's own check.
        if (!Text::Trim(text).empty()) {
            // Made absolute before the check, so the folder tested, the one named in the message
            // and the one put into the box are the same.
            text = Text::IncludeTrailingPathDelimiter(FileSystem::FullPathName(text));
            if (!FileSystem::DirectoryExists(text)) {
                console.WriteLine(L"The root folder \"" + text + L"\" does not exist.", TStream::sError);
                return false;
            }
        }
        form.edtDiretorio->SetText(text);
    }
    // Without this option on the command line the check box keeps the state the form gave it.
    if (options.RemoveOldInstallations) form.ckbRemoverArquivosAntigos->SetChecked(*options.RemoveOldInstallations);
    return true;
}

}  // namespace

TExitCode TUnattendedInstall::Run(const TCommandLineOptions& Options, TConsoleOutput& Console) {
    // No display option counts as silent.
    const bool silent = Options.Display.value_or(TUnattendedDisplay::udSilent) == TUnattendedDisplay::udSilent;
    // Shared ownership: the form works with this object while Run keeps reading its counters.
    auto dialogs = std::make_shared<TUnattendedDialogs>(Console);
    TfrmPrincipalArgs args;
    args.Services.Dialogs = dialogs;
    args.MainForm = false;
    args.Windowless = silent;
    args.RollbackOnFailure = Options.RollbackOnFailure;
    args.OnRunLine = [&Console](const std::wstring& line) { Console.WriteLine(line); };
    TfrmPrincipal form(std::move(args));
    // Errors shown while the form was being constructed are caught here by their count, before any
    // button is pressed.
    if (dialogs->ErrorsShown() > 0) {
        Console.WriteLine(L"The installer could not start: see the error above.", TStream::sError);
        return TExitCode::ecFailed;
    }
    if (!silent) {
        form.Show(SW_SHOWNORMAL);
        // Handles the messages already waiting, so the window can paint before the presses occupy
        // this thread.
        ui::ProcessMessages();
    }

    PressNext(form);
    if (form.Wizard->ActivePage() != form.wzPageConfiguration) {
        Console.WriteLine(L"Refused: close the IDE and start the installation again.", TStream::sError);
        return TExitCode::ecRefused;
    }
    // Versions come before the other choices, so a missing version together with a bad root folder
    // ends in ecRefused, not ecBadArguments.
    if (!TickVersions(form, Options, Console)) return TExitCode::ecRefused;
    if (!SetChoices(form, Options, Console)) return TExitCode::ecBadArguments;
    PressNext(form);
    if (form.Wizard->ActivePage() != form.wzPageInstalation) {
        Console.WriteLine(L"Refused by the configuration's checks: see the messages above.", TStream::sError);
        return TExitCode::ecBadArguments;
    }
    // Copied before the press that starts the run, so these lines precede the run's own output on
    // the console.
    for (int i = 0; i < form.lbInfo->Count(); ++i) Console.WriteLine(form.lbInfo->Item(i));

    // Only errors shown during the run may count as its cause. With one error before and one
    // after, the failure count is reported; with one before and two after, the run stopped on an
    // error.
    const int errorsBefore = dialogs->ErrorsShown();
    PressNext(form);
    const bool done = form.InstacaoConcluida();
    if (dialogs->QuestionsAnswered() > 0)
        Console.WriteLine(std::to_wstring(dialogs->QuestionsAnswered()) + L" question(s) answered No.");
    if (done) {
        Console.WriteLine(L"Installation finished with no failure.");
        return TExitCode::ecSuccess;
    }
    if (dialogs->ErrorsShown() > errorsBefore)
        Console.WriteLine(L"The installation stopped on the error above.", TStream::sError);
    else
        Console.WriteLine(L"Installation finished with " + std::to_wstring(form.CountErros()) +
                              L" failure(s); the logs are in " + form.DirRoot() + L"Log.",
                          TStream::sError);
    if (Options.RollbackOnFailure)
        Console.WriteLine(L"/ROLLBACK-ON-FAILURE: each failed version was put back as it was before the run; its log "
                          L"says what was put back.",
                          TStream::sError);
    return TExitCode::ecFailed;
}
