/*
 * Diagnoses the IDEs from the command line, writes the report and, when asked, applies the fixes.
 * Run settles the root folder first, because the diagnosis, the Log folder and the repair all
 * start from it. The findings then go to the report file and the console, and the same list is
 * handed to the repair. Repairs that need a reinstallation go through an installation run built
 * here, whose messages and questions reach the console. Each way out has its own exit code, so a
 * calling script can tell bad arguments, a refusal and a failure apart.
 */
#include "wizard/UnattendedDoctor.h"

#include <optional>

#include "doctor/Diagnosis.h"
#include "doctor/DoctorRepair.h"
#include "doctor/DoctorReport.h"
#include "doctor/RepairInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "platform/CanonicalPath.h"
#include "platform/FileSystem.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "install/InstallKind.h"
#include "install/InstallationRun.h"
#include "install/UniGuiInstallation.h"
#include "install/LogFileName.h"
#include "install/RunningIde.h"
#include "wizard/ConsoleRunView.h"
#include "wizard/UnattendedDialogs.h"

namespace {
using TStream = TConsoleOutput::TStream;
}  // namespace

// A missing or blank root folder means the folder of the running program. The result ends with a
// backslash, so callers append names directly: "C:\Tools" becomes "C:\Tools\" and then
// "C:\Tools\Log". Empty when the path has no canonical form.
std::optional<std::wstring> CommandLineRootFolder(const TCommandLineOptions& options) {
    const std::wstring text = options.RootFolder && !Text::Trim(*options.RootFolder).empty()
                                  ? *options.RootFolder
                                  : Text::ExtractFilePath(FileSystem::ModuleFileName());
    const std::optional<std::wstring> canonical = CanonicalPath::Of(text);
    if (!canonical) return std::nullopt;
    return Text::IncludeTrailingPathDelimiter(*canonical);
}

TExitCode TUnattendedDoctor::Run(const TCommandLineOptions& Options, TConsoleOutput& Console) {
    const std::optional<std::wstring> canonical = CommandLineRootFolder(Options);
    if (!canonical) {
        Console.WriteLine(L"The root folder \"" + Options.RootFolder.value_or(L"") +
                              L"\" is not a folder path this program accepts.",
                          TStream::sError);
        return TExitCode::ecBadArguments;
    }
    const std::wstring root = *canonical;
    if (!FileSystem::DirectoryExists(root)) {
        Console.WriteLine(L"The root folder \"" + root + L"\" does not exist.", TStream::sError);
        return TExitCode::ecBadArguments;
    }
    // Only fixing is refused while the IDE runs; a plain diagnosis goes ahead. The check comes
    // before anything is written.
    if (Options.DoctorFix && DelphiIdeIsRunning()) {
        Console.WriteLine(L"Feche a IDE do Delphi antes de aplicar as correções.\r\nClose the IDE of Delphi before "
                          L"applying the fixes.",
                          TStream::sError);
        return TExitCode::ecRefused;
    }

    TBorRADToolInstallations installations;
    // Without a readable product line in the ini file the diagnosis runs with None, and the
    // reinstallation below uses the same value.
    const TDiagnosisRequest request{ReadConfigIniKind(ConfigIniPath()).value_or(TTipoInstalacao::None), root};
    const std::vector<TDoctorFinding> findings = TDiagnosis::Run(installations, request);

    const std::wstring logFolder = root + L"Log";
    if (!FileSystem::ForceDirectories(logFolder)) {
        Console.WriteLine(L"The folder \"" + logFolder + L"\" cannot be created.", TStream::sError);
        return TExitCode::ecFailed;
    }
    // The report's name is derived from the log's, so the report and the log of its fixes share
    // one time stamp.
    const std::wstring logFile = logFolder + L"\\" + LogFileName(DateTime::Now());
    const std::wstring reportFile = DoctorReportFileFor(logFile);
    WriteDoctorReport(reportFile, DoctorReportHeading(root), findings);
    for (const std::wstring& line : DoctorReportLines(findings)) Console.WriteLine(line);
    Console.WriteLine(findings.empty() ? L"Nenhum problema encontrado. / Nothing found."
                                       : std::to_wstring(findings.size()) + L" problema(s) encontrado(s). / " +
                                             std::to_wstring(findings.size()) + L" finding(s).",
                      TStream::sError);
    Console.WriteLine(L"Report: " + reportFile, TStream::sError);
    // Without the fix option the exit code tells whether anything was found: a single finding
    // gives ecFailed.
    if (!Options.DoctorFix) return findings.empty() ? TExitCode::ecSuccess : TExitCode::ecFailed;

    bool fixable = false;
    for (const TDoctorFinding& f : findings) fixable = fixable || f.Fixable();
    // Ends here when no finding can be fixed, also when there are none, so no run is set up.
    if (!fixable) return TExitCode::ecSuccess;

    TRepairRequest repair;
    repair.LogFile = logFile;
    // The function is passed, not the answer obtained earlier, so the repair can ask again when it
    // is about to change something.
    repair.IdeIsRunning = DelphiIdeIsRunning;
    repair.OnLine = [&Console](const std::wstring& line) { Console.WriteLine(line); };
    // "Reparar" runs the installation itself, reporting to the console as an unattended installation does.
    TUnattendedDialogs dialogs(Console);
    TConsoleRunView view(Console, dialogs);
    TInstallationRun run(view);
    for (int i = 0; i < installations.Count(); ++i) run.InstallCompilerHooks(installations.Installations(i));
    TInstallChoices base;
    base.RootFolder = root;
    base.Kind = request.Kind;
    if (base.Kind == TTipoInstalacao::UniGui) {
        // Only the uniGUI line needs the folder and the mobile flag. The entry is tested before it
        // is read, because a detection may come back without one.
        const UniGuiInstallation::TDetection found = UniGuiInstallation::Detect();
        base.UniGuiFolder = found.Folder;
        base.Mobile = found.Entry && found.Entry->MobilePresent();
    }
    // Captures the run, the collection and the choices by reference; they are locals of this
    // function and outlive the Apply call.
    repair.Reinstall = [&](const TDoctorFinding& f) { return RunRepairInstallation(run, installations, f, base); };
    std::vector<TFixResult> results;
    try {
        results = TDoctorRepair::Apply(installations, findings, repair);
    } catch (const ERepairRefused& e) {
        Console.WriteLine(e.Message(), TStream::sError);
        return TExitCode::ecRefused;
    }
    // One finding left unfixed is enough for ecFailed, however many others succeeded.
    bool failed = false;
    for (const TFixResult& r : results) failed = failed || !r.Fixed;
    Console.WriteLine(L"Fixes logged in " + logFile + L"; /UNDO takes them back.", TStream::sError);
    return failed ? TExitCode::ecFailed : TExitCode::ecSuccess;
}
