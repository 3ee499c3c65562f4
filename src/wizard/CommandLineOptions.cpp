/*
 * Turns the raw command line into a TCommandLineOptions, or raises ECommandLineError with a
 * message for the user. One table of switches drives the work: the parser looks each argument up
 * in it and runs that row's Apply, and the usage text prints the same rows. Splitting comes first,
 * then the parser handles the arguments one by one, and last it checks how the given switches
 * combine. The action comes from the row that has Selects, or is an installation when no given row
 * has one.
 */
#include "wizard/CommandLineOptions.h"

#include <algorithm>

#include "rtl/Text.h"
#include "wizard/ExitCode.h"

namespace {

using A = TCommandLineAction;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// "d7", "D26", "c6", "cs1": one or two letters followed by digits.
bool IsVersionTag(std::wstring_view tag) {
    // Counts the leading letters: "cs1" gives 2 and passes on to the digit test, while "7" (0),
    // "abc1" (3) and "d" (nothing after the letter) are refused.
    size_t letters = 0;
    while (letters < tag.size() && ((tag[letters] >= L'a' && tag[letters] <= L'z') ||
                                    (tag[letters] >= L'A' && tag[letters] <= L'Z')))
        ++letters;
    if (letters == 0 || letters > 2 || letters == tag.size()) return false;
    // At least one character is left here, so the test cannot succeed on an empty rest. "d7a"
    // fails on its last character. The tag's form is checked, not whether such an IDE exists.
    return std::all_of(tag.begin() + static_cast<std::ptrdiff_t>(letters), tag.end(),
                       [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Reads either the single word "all" or a list of tags. "D7, d26,d7" ends up as d7 and d26: blanks
// around an entry are dropped, letters are lowered and a repeated tag is kept once, in the order
// of first appearance.
void ApplyVersions(TCommandLineOptions& options, const std::wstring& value) {
    const std::wstring all = Text::Trim(value);
    if (Text::SameText(all, L"all")) {
        options.AllVersions = true;
        return;
    }
    for (const std::wstring& item : Text::Split(value, L',')) {
        const std::wstring tag = Text::LowerCaseAscii(Text::Trim(item));
        // Catches a stray comma, as in "d7,,d26", instead of skipping over it.
        if (tag.empty()) RAISE(ECommandLineError, L"/VERSIONS has an empty entry: \"" + value + L"\".");
        // The word standing alone was handled above, so here it is mixed with other entries, as in
        // "d7,all".
        if (Text::SameText(tag, L"all"))
            RAISE(ECommandLineError, L"/VERSIONS takes either \"all\" or version tags, not both: \"" + value + L"\".");
        if (!IsVersionTag(tag))
            RAISE(ECommandLineError, L"\"" + Text::Trim(item) +
                                    L"\" is not a version tag (a letter or two and a number, such as d7 or d26); /LIST shows "
                                    L"the tags of the IDEs found.");
        // Comparing works across letter case because the tag was lowered first.
        if (std::find(options.Versions.begin(), options.Versions.end(), tag) == options.Versions.end())
            options.Versions.push_back(tag);
    }
}

// Stores one fixed spelling whatever case was typed, so "win64" becomes "Win64" and later code can
// compare it exactly.
void ApplyPlatform(TCommandLineOptions& options, const std::wstring& value) {
    const std::wstring name = Text::Trim(value);
    if (name.empty())
        options.Platform = std::wstring();  // refused by the Configuration page's own check
    else if (Text::SameText(name, L"Win32"))
        options.Platform = L"Win32";
    else if (Text::SameText(name, L"Win64"))
        options.Platform = L"Win64";
    else
        RAISE(ECommandLineError, L"/PLATFORM takes Win32 or Win64, not \"" + value + L"\".");
}

// These lists fill the UsedBy fields of the table. The table is built on the first call of
// CommandLineSwitches, so that call must come after this file's static objects are initialised.
const std::vector<A> InstallOnly{A::caInstall};
const std::vector<A> InstallOrUndo{A::caInstall, A::caUndo};
// Every action that works on a root folder.
const std::vector<A> WithRootFolder{A::caInstall, A::caUndo, A::caDoctor, A::caSupport};

}  // namespace

// Builds the table once and returns the same object on each call, so row addresses stay valid and
// the parser can identify a switch by its pointer. The first name of a row is the one error
// messages show. Rows sharing a Group exclude one another. A row with Selects chooses the action,
// and some of these have an empty Apply because choosing is all they do. UsedBy lists the actions
// a switch may accompany; a selecting row without it goes with its own action alone. A new switch
// must fill these fields to be checked properly.
const std::vector<TCommandLineSwitch>& CommandLineSwitches() {
    static const std::vector<TCommandLineSwitch> switches{
        {.Names = {L"VERYSILENT", L"QUIET", L"QN"},
         .Description = L"install with no window at all and without asking anything (allowed with /UNDO, "
                        L"which never shows one)",
         .UsedBy = WithRootFolder,
         .Group = L"display",
         .Apply = [](TCommandLineOptions& o, const std::wstring&) { o.Display = TUnattendedDisplay::udSilent; }},
        {.Names = {L"SILENT", L"PASSIVE", L"QB"},
         .Description = L"install in the wizard's window, which shows the run, without asking anything",
         .UsedBy = InstallOnly,
         .Group = L"display",
         .Apply = [](TCommandLineOptions& o, const std::wstring&) { o.Display = TUnattendedDisplay::udProgress; }},
        {.Names = {L"VERSIONS"},
         .Value = TSwitchValue::svRequired,
         .ValueName = L"<tags>|all",
         .Description = L"the IDE versions to install into, by tag and separated by commas (d7,d26), or all of "
                        L"those found",
         .UsedBy = InstallOnly,
         .Apply = ApplyVersions},
        {.Names = {L"PLATFORM"},
         .Value = TSwitchValue::svRequired,
         .ValueName = L"Win32|Win64",
         .Description = L"the platform to compile for (default Win32)",
         .UsedBy = InstallOnly,
         .Apply = ApplyPlatform},
        {.Names = {L"DIR"},
         .Value = TSwitchValue::svRequired,
         .ValueName = L"<folder>",
         .Description = L"the root folder holding Sources and Packages, and the Log folder (default: the "
                        L"program's folder); a relative folder is taken from the current one",
         .UsedBy = WithRootFolder,
         .Apply = [](TCommandLineOptions& o, const std::wstring& v) { o.RootFolder = v; }},
        {.Names = {L"REMOVEOLD"},
         .Description = L"remove earlier installations of the packages first (default)",
         .UsedBy = InstallOnly,
         .Group = L"old",
         .Apply = [](TCommandLineOptions& o, const std::wstring&) { o.RemoveOldInstallations = true; }},
        {.Names = {L"KEEPOLD"},
         .Description = L"leave earlier installations of the packages in place",
         .UsedBy = InstallOnly,
         .Group = L"old",
         .Apply = [](TCommandLineOptions& o, const std::wstring&) { o.RemoveOldInstallations = false; }},
        {.Names = {L"ROLLBACK-ON-FAILURE"},
         .Description = L"a version whose compile or install fails is put back as it was before the run (its "
                        L"log says what was put back)",
         .UsedBy = InstallOnly,
         .Apply = [](TCommandLineOptions& o, const std::wstring&) { o.RollbackOnFailure = true; }},
        {.Names = {L"UNDO"},
         .Value = TSwitchValue::svOptional,
         .ValueName = L"<log>",
         .Description = L"take back the latest installation run, or the run of one log of the Log folder "
                        L"(14032019093015 or 14032019093015.log): the IDEs' paths, package registrations, "
                        L"EnvOptions.proj and the files the run wrote go back to what they were; never shows a "
                        L"window",
         .Selects = A::caUndo,
         .Apply = [](TCommandLineOptions& o, const std::wstring& v) { o.UndoLog = Text::Trim(v); }},
        {.Names = {L"SKIP-CONFLICTS"},
         .Description = L"with /UNDO: when something changed since the run in a place the undo would put back, "
                        L"leave those places as they are and put back the rest (without it the undo changes "
                        L"nothing)",
         .UsedBy = {A::caUndo},
         .Apply = [](TCommandLineOptions& o, const std::wstring&) { o.UndoSkipConflicts = true; }},
        {.Names = {L"DOCTOR"},
         .Description = L"look for what keeps the packages from loading in every IDE (dead or wrong-bitness "
                        L"package list entries, copies of a package where the IDE loads from, dead path entries, "
                        L"disabled packages, the IDE's PATH, an IDE updated since the installation) and print one "
                        L"finding per line, with tabs between: tag, platform, code, where, what, fix or advice, "
                        L"the Portuguese and the English text; writes Log\\<stamp>.doctor.txt; exit code 0 when "
                        L"nothing is found, 1 when something is",
         .Selects = A::caDoctor,
         .Apply = [](TCommandLineOptions&, const std::wstring&) {}},
        {.Names = {L"FIX"},
         .Description = L"with /DOCTOR: apply every fix found (each one taken back by /UNDO) and run the "
                        L"installation again where an IDE was updated; exit codes as for an installation",
         .UsedBy = {A::caDoctor},
         .Apply = [](TCommandLineOptions& o, const std::wstring&) { o.DoctorFix = true; }},
        {.Names = {L"SUPPORT"},
         .Description = L"write one file for the maker's support, Log\\<stamp>.support.cab (a cabinet file, which "
                        L"Windows Explorer opens): the logs, the undo snapshots with their copies, the diagnosis "
                        L"made now and the /LIST output; prints its path",
         .Selects = A::caSupport,
         .Apply = [](TCommandLineOptions&, const std::wstring&) {}},
        {.Names = {L"LIST"},
         .Description = L"list the IDEs found, one per line, with tabs between: tag, name, root folder, platforms, "
                        L"whether a 64-bit IDE is installed",
         .Selects = A::caListInstallations,
         .Apply = [](TCommandLineOptions&, const std::wstring&) {}},
        {.Names = {L"?", L"HELP", L"H"},
         .Description = L"show this text",
         .Selects = A::caShowUsage,
         .Apply = [](TCommandLineOptions&, const std::wstring&) {}},
    };
    return switches;
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    std::vector<std::wstring> arguments;
    size_t i = 0;
    // The program's name: up to the closing quote when quoted, else up to the first blank.
    while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
    if (i < commandLine.size() && commandLine[i] == L'"') {
        size_t close = commandLine.find(L'"', i + 1);
        // Without a closing quote the whole line counts as the program's name and no arguments
        // follow. Otherwise the loop below also skips text joined directly to the closing quote.
        i = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    }
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
    for (;;) {
        while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
        // Trailing blanks end here and add no empty argument.
        if (i >= commandLine.size()) break;
        std::wstring argument;
        bool quoted = false;
        // A quote may open or close anywhere in an argument, and blanks inside it are kept. An
        // unclosed quote takes in the rest of the line.
        for (; i < commandLine.size() && (quoted || !IsBlank(commandLine[i])); ++i) {
            if (commandLine[i] == L'"')
                quoted = !quoted;
            else
                argument += commandLine[i];
        }
        // A bare pair of quotes is pushed as an empty argument, which the parser then refuses as
        // not being a switch.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

namespace {

// The row an argument names, or nullptr (also for an argument that is no switch).
const TCommandLineSwitch* SwitchOf(const std::wstring& argument, size_t& separator) {
    // Set before the early return, so the caller never reads the position left by an earlier
    // argument.
    separator = std::wstring::npos;
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-')) return nullptr;
    // The first of the two signs ends the name, so in "/DIR=C:\X" the position is 4, the name is
    // the 3 characters "DIR", and the later colon belongs to the value.
    separator = argument.find_first_of(L"=:", 1);
    const std::wstring name = argument.substr(1, separator == std::wstring::npos ? std::wstring::npos : separator - 1);
    for (const TCommandLineSwitch& s : CommandLineSwitches())
        if (std::any_of(s.Names.begin(), s.Names.end(), [&](std::wstring_view n) { return Text::SameText(n, name); }))
            return &s;
    return nullptr;
}

}  // namespace

// Goes over the arguments twice, first for a request for help and then to apply them, and checks
// the combination at the end. Values go into a local object, so nothing half filled reaches the
// caller when an error is raised.
TCommandLineOptions ParseCommandLine(const std::vector<std::wstring>& arguments) {
    TCommandLineOptions options;
    size_t separator = 0;
    // Help wins wherever it stands and is looked for before anything is checked, so "/FOO /?"
    // shows the usage instead of complaining about /FOO.
    for (const std::wstring& argument : arguments) {
        const TCommandLineSwitch* row = SwitchOf(argument, separator);
        if (row && row->Selects == A::caShowUsage) {
            options.Action = A::caShowUsage;
            return options;
        }
    }

    std::vector<const TCommandLineSwitch*> given;
    for (const std::wstring& argument : arguments) {
        const TCommandLineSwitch* row = SwitchOf(argument, separator);
        // A null row has two causes. This repeats the prefix test of SwitchOf to tell a plain word
        // from a misspelled switch, which gets the message after it.
        if (!row && (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-')))
            RAISE(ECommandLineError, L"\"" + argument + L"\" is not a switch; switches start with \"/\" (/? lists them).");
        if (!row) RAISE(ECommandLineError, L"Unknown switch \"" + argument + L"\" (/? lists the switches).");
        // Messages use the row's first name even when an alias was typed: /QN is reported as
        // /VERYSILENT.
        const std::wstring shown = L"/" + std::wstring(row->Names.front());
        // Compares rows, not typed text, so "/QN /QUIET" counts as the same switch given twice.
        if (std::find(given.begin(), given.end(), row) != given.end())
            RAISE(ECommandLineError, shown + L" is given more than once.");
        // Refuses pairs such as /SILENT with /VERYSILENT or /KEEPOLD with /REMOVEOLD. The test for
        // an empty group is needed because otherwise all switches without a group would exclude
        // one another.
        for (const TCommandLineSwitch* other : given)
            if (!row->Group.empty() && other->Group == row->Group)
                RAISE(ECommandLineError, L"/" + std::wstring(other->Names.front()) + L" and " + shown +
                                        L" do not go together.");
        given.push_back(row);
        // The sign alone counts as a value, so "/PLATFORM=" passes the svRequired check below and
        // its Apply receives an empty string.
        const bool hasValue = separator != std::wstring::npos;
        if (row->Value == TSwitchValue::svNone && hasValue)
            RAISE(ECommandLineError, shown + L" takes no value: \"" + argument + L"\".");
        if (row->Value == TSwitchValue::svRequired && !hasValue)
            RAISE(ECommandLineError, shown + L" needs a value: " + shown + L"=" + row->ValueName + L".");
        // "/UNDO=" from a script whose variable came out empty must not be taken for "/UNDO".
        if (row->Value == TSwitchValue::svOptional && hasValue && Text::Trim(argument.substr(separator + 1)).empty())
            RAISE(ECommandLineError, shown + L" has nothing after \"" + argument.substr(separator, 1) + L"\": give " + shown +
                                    L"=" + row->ValueName + L", or " + shown + L" alone.");
        // Passes on what follows the sign: for "/DIR=C:\X", with the sign at 4, the text from 5. A
        // switch without a value gets an empty string, which is how /UNDO alone leaves UndoLog
        // empty, meaning the latest run.
        row->Apply(options, hasValue ? argument.substr(separator + 1) : std::wstring());
    }

    if (given.empty()) return options;

    // Finds the row that chooses the action and refuses two that disagree, such as /UNDO with
    // /DOCTOR. It needs the full list, so the order in which switches were typed does not matter.
    const TCommandLineSwitch* selector = nullptr;
    for (const TCommandLineSwitch* s : given) {
        if (!s->Selects) continue;
        if (selector && *selector->Selects != *s->Selects)
            RAISE(ECommandLineError, L"/" + std::wstring(selector->Names.front()) + L" and /" + std::wstring(s->Names.front()) +
                                    L" do not go together.");
        selector = s;
    }
    // "/SILENT /VERSIONS=d7" has no selecting switch and is therefore an installation.
    options.Action = selector ? *selector->Selects : A::caInstall;
    // Each switch must either have chosen the action or name it in UsedBy. "/UNDO /KEEPOLD" fails
    // because /KEEPOLD lists caInstall alone.
    for (const TCommandLineSwitch* s : given) {
        // An unset Selects never equals an action, so ordinary switches go on to the UsedBy test.
        if (s->Selects == options.Action) continue;
        if (std::find(s->UsedBy.begin(), s->UsedBy.end(), options.Action) != s->UsedBy.end()) continue;
        if (selector)
            RAISE(ECommandLineError, L"/" + std::wstring(s->Names.front()) + L" does not go with /" +
                                    std::wstring(selector->Names.front()) + L".");
        // Reached when the installation was assumed and not chosen, as with /FIX alone, so there
        // is no second switch to name.
        RAISE(ECommandLineError, L"/" + std::wstring(s->Names.front()) + L" is not used for an installation.");
    }

    // An installation must state both its display and its versions; neither is filled in by
    // default. The display is tested first, so "/PLATFORM=Win32" alone is told about /VERYSILENT
    // and /SILENT. The other actions need neither.
    if (options.Action == A::caInstall) {
        if (!options.Display)
            RAISE(ECommandLineError, L"An unattended installation needs /VERYSILENT (no window) or /SILENT (the "
                                    L"wizard's window showing the run).");
        if (!options.AllVersions && options.Versions.empty())
            RAISE(ECommandLineError, L"Name the versions to install: /VERSIONS=d7,d26 or /VERSIONS=all (/LIST shows "
                                    L"the tags of the IDEs found).");
    }
    return options;
}

// The switch list and the exit codes are printed from their tables and follow them by themselves.
// The usage lines and the explanations are written out here, so a change to a switch must be
// carried into them by hand.
std::wstring CommandLineUsage(const std::wstring& programName) {
    std::wstring text;
    auto line = [&text](const std::wstring& s) { text += s + L"\r\n"; };
    line(programName + L" installs the component packages into the Delphi IDEs of this machine.");
    line(L"");
    line(L"Usage:");
    line(L"  " + programName + L"                  the wizard");
    line(L"  " + programName +
         L" /VERYSILENT|/SILENT /VERSIONS=<tags>|all [/PLATFORM=Win32|Win64] [/DIR=<folder>] [/KEEPOLD]");
    line(L"      [/ROLLBACK-ON-FAILURE]");
    line(L"  " + programName + L" /UNDO[=<log>] [/DIR=<folder>] [/SKIP-CONFLICTS]");
    line(L"  " + programName + L" /DOCTOR [/FIX] [/DIR=<folder>]");
    line(L"  " + programName + L" /SUPPORT [/DIR=<folder>]");
    line(L"  " + programName + L" /LIST");
    line(L"  " + programName + L" /?");
    line(L"");
    line(L"Switches (letter case ignored; \"-\" may stand for \"/\" and \":\" for \"=\"; put a value with blanks");
    line(L"in double quotes):");
    for (const TCommandLineSwitch& s : CommandLineSwitches()) {
        std::wstring names;
        for (std::wstring_view n : s.Names) names += (names.empty() ? L"/" : L", /") + std::wstring(n);
        // The value's form is added once, after the last alias; brackets mark a value that may be
        // left out, as in "/UNDO[=<log>]".
        if (s.Value == TSwitchValue::svRequired) names += L"=" + s.ValueName;
        if (s.Value == TSwitchValue::svOptional) names += L"[=" + s.ValueName + L"]";
        // Descriptions start at column 32: two blanks and a name field of 30. "/VERYSILENT,
        // /QUIET, /QN" has 24 characters and gets 6 blanks. Names of 30 or more leave no gap, so
        // the description moves to the next line behind 32 blanks.
        if (names.size() < 30) names.resize(30, L' ');
        else names += L"\r\n" + std::wstring(32, L' ');
        line(L"  " + names + s.Description);
    }
    line(L"");
    line(L"An unattended installation makes the same run, logs and checks as the wizard: a running IDE refuses");
    line(L"it, and where the wizard would ask whether to open the log after a failure it answers No, goes on");
    line(L"with the next version and counts the failure. Its lines also go to the console it was started from.");
    line(L"An undo refuses while an IDE runs, and lists the places that changed since the run and changes nothing");
    line(L"unless /SKIP-CONFLICTS is given; the logs of the run say what it put back.");
    line(L"");
    line(L"Exit codes:");
    for (const TExitCodeInfo& code : ExitCodes()) line(L"  " + std::to_wstring(static_cast<int>(code.Code)) + L"  " + code.Meaning);
    line(L"");
    line(L"Example (in a batch file or with start /wait, so that the console waits for the exit code):");
    line(L"  start /wait " + programName + L" /VERYSILENT /VERSIONS=d7,d26 /PLATFORM=Win32 /DIR=\"C:\\Components\"");
    line(L"  echo %ERRORLEVEL%");
    return text;
}
