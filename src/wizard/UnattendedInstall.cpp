/*
 * Carries out one installation from the command line and turns its end into an exit code. Run
 * works through the TRunPlace interface, behind which stands either a console place that owns the
 * installation list and the run, or a window place that asks the wizard's form for both. One
 * TInstallChoices is filled in steps (kind and default folder, versions, then platform, folder and
 * removal) and judged as a whole by CheckChoices before the place runs it. The helpers print their
 * own reason before they refuse, so Run only picks the code. Errors shown and questions answered
 * are counted in one TUnattendedDialogs, which Run reads after start-up and after the run.
 */
#include "wizard/UnattendedInstall.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ide/BorRADToolInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "install/InstallChoices.h"
#include "install/InstallKind.h"
#include "install/InstallationRun.h"
#include "install/RunMessages.h"
#include "install/RunningIde.h"
#include "install/UniGuiInstallation.h"
#include "platform/CanonicalPath.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "wizard/ConsoleRunView.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/UnattendedDialogs.h"

namespace {

using TStream = TConsoleOutput::TStream;

// The lines the wizard offers: the installations whose release has a display name, in the collection's order.
std::vector<TChosenVersion> OfferedVersions(const TBorRADToolInstallations& installations) {
    std::vector<TChosenVersion> lines;
    for (int i = 0; i < installations.Count(); ++i) {
        const std::wstring& name = installations.Installations(i).Release().DisplayName;
        // The index stored is the one in the whole collection, not in this shorter list: of three
        // installations whose second has no display name, the lines carry 0 and 2. TagOf looks the
        // installation up by it.
        if (!name.empty()) lines.push_back({i, name});
    }
    return lines;
}

// Only this side is put in lower case. ChooseVersions compares exactly, so the entries of
// options.Versions have to be in lower case already.
std::wstring TagOf(const TBorRADToolInstallations& installations, const TChosenVersion& line) {
    return Text::LowerCaseAscii(installations.Installations(line.Installation).IDEVersionNumberStr());
}

// The versions asked for, in the order of the lines; false (after saying why) when one of them, or with "all"
// any version at all, is not among the lines.
bool ChooseVersions(const TBorRADToolInstallations& installations, const TCommandLineOptions& options,
                    TConsoleOutput& console, TInstallChoices& choices) {
    const std::vector<TChosenVersion> lines = OfferedVersions(installations);
    std::vector<std::wstring> offered;
    for (const TChosenVersion& line : lines) {
        const std::wstring tag = TagOf(installations, line);
        offered.push_back(tag + L" (" + line.DisplayName + L")");
        // The loop goes over the lines found, not over the versions asked for. A version given
        // twice is therefore chosen once, and two installations with the same tag are both chosen.
        if (options.AllVersions || std::find(options.Versions.begin(), options.Versions.end(), tag) != options.Versions.end())
            choices.Versions.push_back(line);
    }
    const std::wstring found = offered.empty() ? L"none" : Text::Join(offered, L", ");
    // With AllVersions the loop has already taken each line, so an empty list is the only reason
    // to refuse, and options.Versions is not looked at.
    if (options.AllVersions) {
        if (!lines.empty()) return true;
        console.WriteLine(L"No Delphi IDE that this installer knows was found on this machine.", TStream::sError);
        return false;
    }
    std::vector<std::wstring> missing;
    // The opposite check: each version asked for needs at least one line. When two are asked for
    // and one is found, choices already holds the one found although the result is false, so a
    // caller must drop choices on false.
    for (const std::wstring& tag : options.Versions)
        if (std::none_of(lines.begin(), lines.end(), [&](const TChosenVersion& l) { return TagOf(installations, l) == tag; }))
            missing.push_back(tag);
    if (missing.empty()) return true;
    console.WriteLine(L"No IDE found for " + Text::Join(missing, L", ") + L". The IDEs found: " + found + L".",
                      TStream::sError);
    return false;
}

// The root folder a run may take: a folder path in canonical form holding Sources and Packages, as the product
// ships them; nothing (after saying why) otherwise, so that nothing is written into a wrong folder.
std::optional<std::wstring> CheckedRootFolder(const std::wstring& text, TConsoleOutput& console) {
    const std::optional<std::wstring> canonical = CanonicalPath::Of(text);
    if (!canonical) {
        console.WriteLine(L"The root folder \"" + text + L"\" is not a folder path this program accepts.", TStream::sError);
        return std::nullopt;
    }
    const std::wstring root = Text::IncludeTrailingPathDelimiter(*canonical);
    if (!FileSystem::DirectoryExists(root)) {
        console.WriteLine(L"The root folder \"" + root + L"\" does not exist.", TStream::sError);
        return std::nullopt;
    }
    if (!FileSystem::DirectoryExists(root + L"Sources") || !FileSystem::DirectoryExists(root + L"Packages")) {
        console.WriteLine(L"The root folder \"" + root + L"\" is not the product's folder: it holds no Sources and "
                          L"Packages folders.",
                          TStream::sError);
        return std::nullopt;
    }
    return root;
}

// The platform, root folder and removal choice of the command line, over the wizard's defaults; false (after
// saying why) for a root folder that is not the product's.
bool TakeOptions(const TCommandLineOptions& options, TConsoleOutput& console, TInstallChoices& choices) {
    if (options.Platform) {
        // As the platform box takes a text: one of its entries, or nothing.
        choices.PlatformText.clear();
        choices.Platform.reset();
        // Letter case is ignored but the entry's own spelling is stored, so "win64" gives
        // PlatformText "Win64" and bpWin64. A text that matches neither entry is not refused here:
        // the platform stays empty and goes on to CheckChoices.
        for (const auto& [entry, platform] : {std::pair{L"Win32", bpWin32}, std::pair{L"Win64", bpWin64}})
            if (Text::SameText(entry, *options.Platform)) {
                choices.PlatformText = entry;
                choices.Platform = platform;
            }
    }
    // The folder given, else the program's own; a blank one is left to the Configuration page's check.
    const std::wstring text = options.RootFolder ? *options.RootFolder : choices.RootFolder;
    // Trim serves the test only; the text is passed on as it was given. A blank /DIR does not fall
    // back to the program's folder, because the option then has a value and that value replaces
    // the default.
    if (!Text::Trim(text).empty()) {
        const std::optional<std::wstring> root = CheckedRootFolder(text, console);
        if (!root) return false;
        choices.RootFolder = *root;
    } else {
        choices.RootFolder = text;
    }
    // Three states: an option left out keeps the default, while true and false both replace it.
    if (options.RemoveOldInstallations) choices.RemoveOld = *options.RemoveOldInstallations;
    return true;
}

// Where the run happens: on the console alone, or in the wizard's window.
class TRunPlace {
public:
    // Run owns the place through a pointer to this base, so the destructor has to be virtual for
    // the form or the run behind it to be released.
    virtual ~TRunPlace() = default;
    // To be called only after a start-up that showed no error; the console place may have no list
    // otherwise.
    virtual const TBorRADToolInstallations& Installations() const = 0;
    virtual TTipoInstalacao Kind() const = 0;
    virtual HWND Owner() const = 0;
    // Shows the choices and prints the lines the Installation page opens with.
    virtual void ShowPlannedRun(const TInstallChoices& choices) = 0;
    // The run; an error it raises is shown as the wizard shows it.
    virtual void Run(const TInstallChoices& choices) = 0;
    // The reference points into the place or its form, so it is to be read while the place is
    // alive.
    virtual const TInstallationRun& Outcome() const = 0;
};

// Does without a form what the form does in the other place: it finds the installations, hooks
// them into the run, reads the kind from the ini file and shows errors through the dialogs.
class TConsolePlace final : public TRunPlace {
public:
    TConsolePlace(TConsoleOutput& console, TUnattendedDialogs& dialogs, bool rollbackOnFailure)
        : FConsole(console), FDialogs(dialogs), FView(console, dialogs), FRun(FView, {rollbackOnFailure}) {
        // As the window's start-up: an error while the installations are hooked ends the start-up there.
        try {
            // Built inside the try and not in the initializer list, so that an error of the search
            // is caught too. FInstallations then stays null and Installations() must not be
            // called.
            FInstallations = std::make_unique<TBorRADToolInstallations>();
            for (int i = 0; i < FInstallations->Count(); ++i) FRun.InstallCompilerHooks(FInstallations->Installations(i));
        } catch (...) {
            // The constructor still completes normally after an error. Its caller learns of the
            // failure from ErrorsShown, which it has to test before using the place; FKind stays
            // None and the ini file is not read.
            ui::ShowException(FDialogs, nullptr, std::current_exception());
            return;
        }
        const std::optional<TTipoInstalacao> kind = ReadConfigIniKind(ConfigIniPath());
        // A kind that cannot be read does not end the start-up here: the warning is given and None
        // goes into the choices.
        if (!kind) FDialogs.ShowMessageBox(nullptr, kConfigIniMissing, kConfigIniMissingCaption, MB_ICONWARNING);
        FKind = kind.value_or(TTipoInstalacao::None);
    }
    const TBorRADToolInstallations& Installations() const override { return *FInstallations; }
    TTipoInstalacao Kind() const override { return FKind; }
    HWND Owner() const override { return nullptr; }
    void ShowPlannedRun(const TInstallChoices& choices) override {
        for (const TChosenVersion& version : choices.Versions)
            FConsole.WriteLine(L"Instalar : " + version.DisplayName + L" " + choices.PlatformText);
    }
    // Nothing is thrown on to the caller. It tells a run that broke off from one that ended with
    // counted failures by whether ErrorsShown has grown.
    void Run(const TInstallChoices& choices) override {
        try {
            FRun.RunInstallation(*FInstallations, choices);
        } catch (...) {
            ui::ShowException(FDialogs, nullptr, std::current_exception());
        }
    }
    const TInstallationRun& Outcome() const override { return FRun; }

private:
    TConsoleOutput& FConsole;
    TUnattendedDialogs& FDialogs;
    // Has to stay declared before FRun, which is constructed with a reference to it; members are
    // destroyed in reverse order, so the run also goes before its view.
    TConsoleRunView FView;
    TInstallationRun FRun;
    std::unique_ptr<TBorRADToolInstallations> FInstallations;
    TTipoInstalacao FKind = TTipoInstalacao::None;
};

// Holds no list, kind or run of its own: each question is passed to the form, which must therefore
// live as long as the place.
class TWindowPlace final : public TRunPlace {
public:
    TWindowPlace(TConsoleOutput& console, std::shared_ptr<TUnattendedDialogs> dialogs, bool rollbackOnFailure)
        : FConsole(console) {
        TfrmPrincipalArgs args;
        // The form gets a share in the same dialogs object that Run keeps, so the counts Run reads
        // include what the form shows through it.
        args.Services.Dialogs = std::move(dialogs);
        args.MainForm = false;
        args.RollbackOnFailure = rollbackOnFailure;
        // The console is captured by reference and has to outlive the form. It does, being a
        // parameter of Run, where the place is a local.
        args.OnRunLine = [&console](const std::wstring& line) { console.WriteLine(line); };
        FForm = std::make_unique<TfrmPrincipal>(std::move(args));
        FForm->Show(SW_SHOWNORMAL);
        // Handles the messages that showing the window has queued before the constructor returns,
        // so that an error one of them shows is counted when Run looks at ErrorsShown.
        ui::ProcessMessages();
    }
    const TBorRADToolInstallations& Installations() const override { return *FForm->RadToolInstall(); }
    TTipoInstalacao Kind() const override { return FForm->TipoInstalacao(); }
    HWND Owner() const override { return FForm->Handle(); }
    void ShowPlannedRun(const TInstallChoices& choices) override {
        FForm->ShowChoices(choices);
        FForm->Wizard->SetActivePage(FForm->wzPageInstalation);
        // Printed last because the lines are read back from the page's list box, after the choices
        // are shown and the page is active.
        for (int i = 0; i < FForm->lbInfo->Count(); ++i) FConsole.WriteLine(FForm->lbInfo->Item(i));
    }
    void Run(const TInstallChoices& choices) override {
        // As a click reaches the window: an error is shown by the window's error display.
        try {
            FForm->RunInstallation(choices);
        } catch (...) {
            FForm->HandleException(std::current_exception());
        }
    }
    const TInstallationRun& Outcome() const override { return FForm->Run(); }

private:
    TConsoleOutput& FConsole;
    std::unique_ptr<TfrmPrincipal> FForm;
};

}  // namespace

TExitCode TUnattendedInstall::Run(const TCommandLineOptions& Options, TConsoleOutput& Console) {
    // Without a display option the run is silent, that is, without a window.
    const bool noWindow = Options.Display.value_or(TUnattendedDisplay::udSilent) == TUnattendedDisplay::udSilent;
    // Declared before place so that it is destroyed after it: TConsolePlace keeps only a plain
    // reference to the dialogs.
    auto dialogs = std::make_shared<TUnattendedDialogs>(Console);
    std::unique_ptr<TRunPlace> place;
    if (noWindow)
        place = std::make_unique<TConsolePlace>(Console, *dialogs, Options.RollbackOnFailure);
    else
        place = std::make_unique<TWindowPlace>(Console, dialogs, Options.RollbackOnFailure);
    // This test must come before the first use of place->Installations(), since a console place
    // whose start-up failed may hold a null list.
    if (dialogs->ErrorsShown() > 0) {
        Console.WriteLine(L"The installer could not start: see the error above.", TStream::sError);
        return TExitCode::ecFailed;
    }

    // The Welcome page's checks.
    if (DelphiIdeIsRunning()) {
        dialogs->ShowMessageBox(place->Owner(), kCloseIdeFirst, ui::ApplicationTitle(), MB_ICONERROR);
        Console.WriteLine(L"Refused: close the IDE and start the installation again.", TStream::sError);
        return TExitCode::ecRefused;
    }
    TInstallChoices choices;
    choices.Kind = place->Kind();
    // The default only; TakeOptions replaces it when /DIR is given, and otherwise checks this
    // folder in the same way.
    choices.RootFolder = Text::ExtractFilePath(FileSystem::ModuleFileName());
    if (choices.Kind == TTipoInstalacao::UniGui) {
        const UniGuiInstallation::TDetection found = UniGuiInstallation::Detect();
        choices.UniGuiFolder = found.Folder;
        // Entry is empty when no uninstall key opened; Mobile is then false.
        choices.Mobile = found.Entry && found.Entry->MobilePresent();
    }

    // The Configuration page's choices and checks.
    if (!ChooseVersions(place->Installations(), Options, Console, choices)) return TExitCode::ecRefused;
    if (!TakeOptions(Options, Console, choices)) return TExitCode::ecBadArguments;
    const std::vector<TChoiceRefusal> refusals = CheckChoices(choices);
    // All refusals are shown before giving up, so that one attempt tells everything there is to
    // correct.
    for (const TChoiceRefusal& refusal : refusals)
        dialogs->ShowMessageBox(place->Owner(), refusal.Text, kChoiceRefusalCaption, MB_ICONERROR);
    if (!refusals.empty()) {
        Console.WriteLine(L"Refused by the configuration's checks: see the messages above.", TStream::sError);
        return TExitCode::ecBadArguments;
    }
    place->ShowPlannedRun(choices);

    // Taken right before the run so that the difference covers the run alone. With 0 before and 1
    // after, the closing message says that the run stopped on an error; with 0 and 0 and two
    // counted errors it says "2 failure(s)".
    const int errorsBefore = dialogs->ErrorsShown();
    place->Run(choices);
    const TInstallationRun& run = place->Outcome();
    if (dialogs->QuestionsAnswered() > 0)
        Console.WriteLine(std::to_wstring(dialogs->QuestionsAnswered()) + L" question(s) answered No.");
    // The run's own verdict alone decides on success; the dialog counts only choose the wording of
    // a failure.
    if (run.InstacaoConcluida()) {
        Console.WriteLine(L"Installation finished with no failure.");
        return TExitCode::ecSuccess;
    }
    if (dialogs->ErrorsShown() > errorsBefore)
        Console.WriteLine(L"The installation stopped on the error above.", TStream::sError);
    else
        Console.WriteLine(L"Installation finished with " + std::to_wstring(run.CountErros()) +
                              L" failure(s); the logs are in " + run.Target().vDirRoot + L"Log.",
                          TStream::sError);
    if (Options.RollbackOnFailure)
        Console.WriteLine(L"/ROLLBACK-ON-FAILURE: each failed version was put back as it was before the run; its log "
                          L"says what was put back.",
                          TStream::sError);
    return TExitCode::ecFailed;
}
