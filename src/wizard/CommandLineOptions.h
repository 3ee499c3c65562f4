// The program's command line: switches in the style of Windows installers (Inno Setup's /VERYSILENT and
// /SILENT, msiexec's /quiet and /passive), "/NAME" or "-NAME", letter case ignored, a value after "=" or ":".
//
// Every switch is one row of CommandLineSwitches(): its names, whether it takes a value, its line in the
// usage text and what it sets in TCommandLineOptions. A new switch is a new row (and the field it sets);
// the parser, the usage text and the checks that need no installation follow from the table.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exception.h"

// A command line that cannot be carried out as written; the message says what is wrong.
class ECommandLineError : public Exception {
public:
    using Exception::Exception;
};

// What the program does.
enum class TCommandLineAction {
    caShowWizard,         // no switch: the wizard, as the user drives it
    caInstall,            // an unattended installation
    caShowUsage,          // /?: the usage text
    caListInstallations,  // /LIST: the IDEs found, one per line
    caUndo,               // /UNDO: an installation run taken back
    caDoctor,             // /DOCTOR: the diagnosis of the maker's packages (with /FIX: and its fixes)
    caSupport,            // /SUPPORT: one archive of what the maker's support needs
};

// How an unattended installation shows itself.
enum class TUnattendedDisplay {
    udSilent,    // no window at all
    udProgress,  // the wizard's window shows the run; nothing is asked
};

struct TCommandLineOptions {
    TCommandLineAction Action = TCommandLineAction::caShowWizard;
    // None: no display switch was given (an installation then refuses to start).
    std::optional<TUnattendedDisplay> Display;
    // The version tags asked for, in lower case, in the order given, each once ("d7", "d29").
    std::vector<std::wstring> Versions;
    bool AllVersions = false;
    // "Win32" or "Win64" as the platform box spells them, or empty text (refused later by the
    // Configuration page's check); none: the wizard's default.
    std::optional<std::wstring> Platform;
    // The root folder as given; none: the program's folder, as the wizard proposes.
    std::optional<std::wstring> RootFolder;
    // Whether earlier installations are removed; none: the wizard's default (removed).
    std::optional<bool> RemoveOldInstallations;
    // A version that fails is put back as it was before the run.
    bool RollbackOnFailure = false;
    // The log whose run /UNDO takes back, as named in the Log folder; empty: the latest run.
    std::wstring UndoLog;
    // /UNDO puts back the rest when places changed since the run (or a run did not record how it left them),
    // instead of refusing.
    bool UndoSkipConflicts = false;
    // /DOCTOR applies every fix it finds.
    bool DoctorFix = false;
};

// How a switch takes its value.
enum class TSwitchValue { svNone, svRequired, svOptional };

struct TCommandLineSwitch {
    // The first name is the one the usage text shows; the others are accepted the same way (literals).
    std::vector<std::wstring_view> Names{};
    TSwitchValue Value = TSwitchValue::svNone;
    // How the usage text shows the value ("<folder>").
    std::wstring ValueName{};
    std::wstring Description{};
    // An action switch selects its action (/?); two action switches with different actions refuse each
    // other. A line with no action switch but other switches is an unattended installation.
    std::optional<TCommandLineAction> Selects{};
    // The actions, besides its own, that the switch goes with; with any other it is refused.
    std::vector<TCommandLineAction> UsedBy{};
    // Switches of one non-empty group set the same thing in different ways: at most one of them is given.
    std::wstring_view Group{};
    // Sets what the switch means; the value is empty for a switch given without one. Raises
    // ECommandLineError for a value it refuses.
    std::function<void(TCommandLineOptions& Options, const std::wstring& Value)> Apply{};
};

// Every switch the program knows, in the order of the usage text.
const std::vector<TCommandLineSwitch>& CommandLineSwitches();

// Splits a command line into its arguments the way Delphi programs and Inno Setup do: blanks separate
// arguments outside double quotes, a double quote starts or ends a quoted part and is dropped, a backslash
// is an ordinary character (so /DIR="C:\Comp\" keeps its last backslash). The program's name, the first
// argument, is left out.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// Reads the arguments (without the program's name). Raises ECommandLineError for an unknown switch, a
// switch given twice, a missing or refused value, a plain argument, or switches that do not go together.
// /? wins over everything else on the line.
TCommandLineOptions ParseCommandLine(const std::vector<std::wstring>& arguments);

// The text /? prints: the syntax, every switch of the table, the exit codes and examples.
std::wstring CommandLineUsage(const std::wstring& programName);
