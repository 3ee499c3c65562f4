/*
 * Table-driven checks of how a raw command line turns into wizard options. SplitCommandLine cuts
 * the line into arguments, ParseCommandLine turns such a list into a TCommandLineOptions or throws
 * ECommandLineError, and CommandLineUsage gives the help text. The two stages are tested apart, so
 * the parsing cases start from ready-made argument lists and involve no quoting. Accepted lists
 * are compared by the option fields that matter for their action, refused ones by a fragment of
 * the error's message. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "rtl/Text.h"
#include "wizard/CommandLineOptions.h"
#include "wizard/ExitCode.h"

namespace {

using Args = std::vector<std::wstring>;

// The " | " keeps argument boundaries visible in failure output, where a plain space would hide
// whether "C:\My Comp" was one argument or two.
std::string Show(const Args& args) { return Text::ToUtf8(Text::Join(args, L" | ")); }

}  // namespace

// The first token, the program's path, is dropped whether quoted or not, so a bare program name
// gives an empty list. Runs of blanks and tabs separate arguments. A quote may open or close in
// the middle of an argument and is itself removed, while an empty pair still counts as an empty
// argument.
TEST(SplitCommandLine, QuotesGroupAndBackslashesStayAsWritten) {
    const struct {
        const wchar_t* Line;
        Args Expected;
    } cases[] = {
        {L"QZInstaller.exe", {}},
        {L"\"C:\\Program Files\\QZ\\QZInstaller.exe\"", {}},
        {L"\"C:\\Program Files\\QZ\\QZInstaller.exe\" /VERYSILENT", {L"/VERYSILENT"}},
        {L"QZInstaller.exe   /SILENT\t/VERSIONS=d7,d26  ", {L"/SILENT", L"/VERSIONS=d7,d26"}},
        // A folder's last backslash before the closing quote is kept (the C runtime would take it as an escape).
        {L"QZInstaller.exe /DIR=\"C:\\Program Files\\Comp\\\" /KEEPOLD", {L"/DIR=C:\\Program Files\\Comp\\", L"/KEEPOLD"}},
        {L"QZInstaller.exe \"/DIR=C:\\My Comp\"", {L"/DIR=C:\\My Comp"}},
        {L"QZInstaller.exe /DIR=C:\\\"My Comp\"\\x", {L"/DIR=C:\\My Comp\\x"}},
        {L"QZInstaller.exe \"\" /?", {L"", L"/?"}},
        // An unclosed quote runs to the end of the line.
        {L"QZInstaller.exe /DIR=\"C:\\a b", {L"/DIR=C:\\a b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.Line), c.Expected) << Text::ToUtf8(c.Line);
}

// An empty list is valid and opens the wizard, whereas /VERSIONS=d7 without a display switch is
// refused further down.
TEST(ParseCommandLine, NoArgumentsShowTheWizard) {
    const TCommandLineOptions o = ParseCommandLine({});
    EXPECT_EQ(o.Action, TCommandLineAction::caShowWizard);
}

// A switch starts with "/" or "-", ignores case and takes its value after "=" or ":". Version tags
// are trimmed, lowered and kept once in the order first seen, so "d26, d7 ,D26" gives d26 and d7.
TEST(ParseCommandLine, InstallationSwitchesInEitherInstallerStyle) {
    struct TCase {
        Args Arguments;
        // /VERYSILENT, /quiet and -qn mean udSilent; /SILENT, /passive and /QB mean udProgress.
        TUnattendedDisplay Display;
        std::vector<std::wstring> Versions;
        // "all" sets this flag and leaves Versions empty, so an empty Versions alone does not mean
        // that nothing was chosen.
        bool All;
        // Unset means the switch was absent; an empty string means "/PLATFORM=" was given. Other
        // values come back in one spelling, so WIN32 becomes Win32.
        std::optional<std::wstring> Platform;
        // The folder comes back as typed, with or without its last backslash.
        std::optional<std::wstring> Root;
        // Three states: unset when neither switch is given, false for /KEEPOLD, true for
        // /REMOVEOLD.
        std::optional<bool> RemoveOld;
    };
    const TCase cases[] = {
        {{L"/VERYSILENT", L"/VERSIONS=d7,d26"}, TUnattendedDisplay::udSilent, {L"d7", L"d26"}, false, {}, {}, {}},
        {{L"/quiet", L"/versions:D7"}, TUnattendedDisplay::udSilent, {L"d7"}, false, {}, {}, {}},
        {{L"-qn", L"-VERSIONS=all"}, TUnattendedDisplay::udSilent, {}, true, {}, {}, {}},
        {{L"/SILENT", L"/VERSIONS= ALL "}, TUnattendedDisplay::udProgress, {}, true, {}, {}, {}},
        {{L"/passive", L"/VERSIONS=d26, d7 ,D26", L"/PLATFORM=win64"},
         TUnattendedDisplay::udProgress, {L"d26", L"d7"}, false, L"Win64", {}, {}},
        {{L"/QB", L"/VERSIONS=d7", L"/PLATFORM:WIN32", L"/DIR=C:\\Comp\\", L"/KEEPOLD"},
         TUnattendedDisplay::udProgress, {L"d7"}, false, L"Win32", L"C:\\Comp\\", false},
        // A path's own colon stays in the value; an empty platform is left to the page's check.
        {{L"/VERYSILENT", L"/DIR:C:\\Comp", L"/VERSIONS=c6,CS1", L"/REMOVEOLD", L"/PLATFORM="},
         TUnattendedDisplay::udSilent, {L"c6", L"cs1"}, false, L"", L"C:\\Comp", true},
    };
    for (const TCase& c : cases) {
        const TCommandLineOptions o = ParseCommandLine(c.Arguments);
        SCOPED_TRACE(Show(c.Arguments));
        EXPECT_EQ(o.Action, TCommandLineAction::caInstall);
        EXPECT_EQ(o.Display, c.Display);
        EXPECT_EQ(o.Versions, c.Versions);
        EXPECT_EQ(o.AllVersions, c.All);
        EXPECT_EQ(o.Platform, c.Platform);
        EXPECT_EQ(o.RootFolder, c.Root);
        EXPECT_EQ(o.RemoveOldInstallations, c.RemoveOld);
    }
}

// /VERYSILENT may accompany /UNDO, although /SILENT is refused with it.
TEST(ParseCommandLine, UndoTakesALogNameTheRootFolderAndWhetherToSkipConflicts) {
    const struct {
        Args Arguments;
        // Empty when /UNDO names no log. A given name is trimmed, but its ".log" is neither added
        // nor removed.
        std::wstring Log;
        std::optional<std::wstring> Root;
        bool Skip;
    } cases[] = {
        {{L"/UNDO"}, L"", {}, false},
        {{L"-undo:14032019093015", L"/dir=C:\\Comp\\", L"/skip-conflicts"}, L"14032019093015", L"C:\\Comp\\", true},
        {{L"/VERYSILENT", L"/UNDO= 14032019093015.log "}, L"14032019093015.log", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.Arguments));
        const TCommandLineOptions o = ParseCommandLine(c.Arguments);
        EXPECT_EQ(o.Action, TCommandLineAction::caUndo);
        EXPECT_EQ(o.UndoLog, c.Log);
        EXPECT_EQ(o.RootFolder, c.Root);
        EXPECT_EQ(o.UndoSkipConflicts, c.Skip);
    }
    // Rolling back is off unless asked for, and it belongs to installations: /UNDO refuses the
    // switch.
    EXPECT_FALSE(ParseCommandLine({L"/VERYSILENT", L"/VERSIONS=d7"}).RollbackOnFailure);
    EXPECT_TRUE(ParseCommandLine({L"/VERYSILENT", L"/VERSIONS=d7", L"/rollback-on-failure"}).RollbackOnFailure);
}

// /LIST tolerates no companion, not even a display switch or a second /LIST.
TEST(ParseCommandLine, ListStandsAlone) {
    EXPECT_EQ(ParseCommandLine({L"/list"}).Action, TCommandLineAction::caListInstallations);
    for (const Args& args : {Args{L"/LIST", L"/VERYSILENT"}, Args{L"/LIST", L"/VERSIONS=d7"}, Args{L"/LIST", L"/LIST"}}) {
        EXPECT_THROW((void)ParseCommandLine(args), ECommandLineError) << Show(args);
    }
}

// A help switch wins from any position and before other arguments are judged: "/NOSUCH /?" shows
// the usage, while "/NOSUCH" alone is an error.
TEST(ParseCommandLine, UsageWinsOverEverythingElse) {
    for (const Args& args : {Args{L"/?"}, Args{L"-h"}, Args{L"/HELP"}, Args{L"/VERYSILENT", L"/?"},
                             Args{L"/NOSUCH", L"/?"}, Args{L"plain", L"/help"}}) {
        EXPECT_EQ(ParseCommandLine(args).Action, TCommandLineAction::caShowUsage) << Show(args);
    }
}

// Messages name the main switch, not the alias typed, and in the order given: "/PASSIVE ... /qn"
// is reported as /SILENT and /VERYSILENT. For the same reason /VERYSILENT with /QUIET counts as a
// repetition, not as a conflict.
TEST(ParseCommandLine, RefusesWhatCannotBeCarriedOut) {
    const struct {
        Args Arguments;
        const wchar_t* Message;  // a part of the error's message
    } cases[] = {
        {{L"/NOSUCH"}, L"Unknown switch \"/NOSUCH\""},
        {{L"/VERSIONS=d7"}, L"needs /VERYSILENT"},
        {{L"/DIR=C:\\Comp"}, L"needs /VERYSILENT"},
        {{L"/VERYSILENT"}, L"Name the versions"},
        {{L"/VERYSILENT", L"/SILENT", L"/VERSIONS=d7"}, L"/VERYSILENT and /SILENT do not go together"},
        {{L"/PASSIVE", L"/VERSIONS=d7", L"/qn"}, L"/SILENT and /VERYSILENT do not go together"},
        {{L"/SILENT", L"/VERSIONS=d7", L"/KEEPOLD", L"/REMOVEOLD"}, L"/KEEPOLD and /REMOVEOLD do not go together"},
        {{L"/VERYSILENT", L"/QUIET", L"/VERSIONS=d7"}, L"/VERYSILENT is given more than once"},
        {{L"/VERYSILENT", L"/VERSIONS=d7", L"/VERSIONS=d26"}, L"/VERSIONS is given more than once"},
        {{L"/VERYSILENT", L"/VERSIONS"}, L"/VERSIONS needs a value"},
        {{L"/VERYSILENT", L"/VERSIONS="}, L"empty entry"},
        {{L"/VERYSILENT", L"/VERSIONS=d7,,d26"}, L"empty entry"},
        {{L"/VERYSILENT", L"/VERSIONS=d7,all"}, L"not both"},
        {{L"/VERYSILENT", L"/VERSIONS=delphi7"}, L"\"delphi7\" is not a version tag"},
        {{L"/VERYSILENT", L"/VERSIONS=7"}, L"\"7\" is not a version tag"},
        {{L"/VERYSILENT", L"/VERSIONS=d7", L"/PLATFORM=OSX32"}, L"/PLATFORM takes Win32 or Win64"},
        {{L"/VERYSILENT=yes", L"/VERSIONS=d7"}, L"/VERYSILENT takes no value"},
        {{L"/VERYSILENT", L"/VERSIONS=d7", L"C:\\Comp"}, L"\"C:\\Comp\" is not a switch"},
        {{L"/"}, L"\"/\" is not a switch"},
        {{L"/VERYSILENT", L"/VERSIONS=d7", L"/DIR"}, L"/DIR needs a value"},
        {{L"/UNDO="}, L"/UNDO has nothing after \"=\""},
        {{L"/UNDO: "}, L"/UNDO has nothing after \":\""},
        {{L"/UNDO", L"/VERSIONS=d7"}, L"/VERSIONS does not go with /UNDO"},
        {{L"/UNDO", L"/SILENT"}, L"/SILENT does not go with /UNDO"},
        {{L"/UNDO", L"/ROLLBACK-ON-FAILURE"}, L"/ROLLBACK-ON-FAILURE does not go with /UNDO"},
        {{L"/UNDO", L"/LIST"}, L"/UNDO and /LIST do not go together"},
        {{L"/UNDO", L"/UNDO=14032019093015"}, L"/UNDO is given more than once"},
        {{L"/VERYSILENT", L"/VERSIONS=d7", L"/SKIP-CONFLICTS"}, L"/SKIP-CONFLICTS is not used for an installation"},
    };
    for (const auto& c : cases) {
        // A try block instead of EXPECT_THROW, because the message has to be examined too.
        try {
            (void)ParseCommandLine(c.Arguments);
            ADD_FAILURE() << "accepted: " << Show(c.Arguments);
        } catch (const ECommandLineError& e) {
            EXPECT_NE(e.Message().find(c.Message), std::wstring::npos)
                << Show(c.Arguments) << " gave: " << Text::ToUtf8(e.Message());
        }
    }
}

TEST(CommandLineUsage, ShowsEverySwitchAndEveryExitCode) {
    const std::wstring usage = CommandLineUsage(L"QZInstaller");
    // Goes through the aliases as well, so a name in the switch table that the usage text lacks
    // fails here.
    for (const TCommandLineSwitch& s : CommandLineSwitches())
        for (std::wstring_view name : s.Names)
            EXPECT_NE(usage.find(L"/" + std::wstring(name)), std::wstring::npos) << Text::ToUtf8(name);
    // The two blanks on either side of the number pin the layout and keep code 1 from matching
    // inside 11.
    for (const TExitCodeInfo& code : ExitCodes())
        EXPECT_NE(usage.find(L"  " + std::to_wstring(static_cast<int>(code.Code)) + L"  " + code.Meaning), std::wstring::npos);
}
