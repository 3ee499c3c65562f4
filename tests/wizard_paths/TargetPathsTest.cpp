// The paths derived for the version being worked on, the log file's name and the run log's file.
#include <gtest/gtest.h>

#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BorRADToolInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "install/LogFileName.h"
#include "install/RunLog.h"
#include "install/TargetPaths.h"
#include "platform/FileSystem.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

// An empty platform compares unequal to both values, so std::nullopt leaves Platform unset and
// ends up with the text L"Linux64".
TInstallChoices Choices(const std::wstring& root, std::optional<TBDSPlatform> platform) {
    TInstallChoices choices;
    choices.RootFolder = root;
    choices.Platform = platform;
    choices.PlatformText = platform == bpWin64 ? L"Win64" : platform == bpWin32 ? L"Win32" : L"Linux64";
    return choices;
}

}  // namespace

// Day and month come before the year, each padded to two digits: 14 March 2019, 09:30:15 gives
// 14032019093015. In the second name 58.999 seconds stays 58, so the milliseconds are dropped, not
// rounded up.
TEST(LogFile, IsNamedByDayMonthYearHourMinuteSecond) {
    TDateTime when = DateTime::EncodeDate(2019, 3, 14) + DateTime::EncodeTime(9, 30, 15, 0);
    EXPECT_EQ(L"14032019093015.log", LogFileName(when));
    EXPECT_EQ(L"01012001235958.log", LogFileName(DateTime::EncodeDate(2001, 1, 1) + DateTime::EncodeTime(23, 59, 58, 999)));
}

TEST(TargetPaths, FollowTheRootTheVersionTagAndThePlatform) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde rio(SimulatedIde::Bds(20));
    const TBorRADToolInstallations all;
    // Stops here if the count is off, as the cases index installations 0 (Delphi 7) and 1 (BDS 20,
    // whose version number is 26).
    ASSERT_EQ(2, all.Count());
    struct Case {
        int Installation;
        const wchar_t* Root;
        TBDSPlatform Platform;
        int VersionNumber;
        const wchar_t* DirRoot;
        const wchar_t* DirLibrary;
    };
    // The root gets a closing backslash only when it lacks one, and its blanks are kept as typed.
    // The library folder is LibD plus the version number, with x64 added for Win64: 26 gives
    // LibD26x64. Delphi 7 gets its x64 folder too, since deriving the paths does not ask whether
    // the installation can build for that platform.
    const Case cases[] = {
        {0, L"C:\\Comp", bpWin32, 7, L"C:\\Comp\\", L"C:\\Comp\\Lib\\Delphi\\LibD7"},
        {1, L"C:\\Comp\\", bpWin32, 26, L"C:\\Comp\\", L"C:\\Comp\\Lib\\Delphi\\LibD26"},
        {1, L"C:\\Comp\\", bpWin64, 26, L"C:\\Comp\\", L"C:\\Comp\\Lib\\Delphi\\LibD26x64"},
        {0, L" D:\\My Comps ", bpWin64, 7, L" D:\\My Comps \\", L" D:\\My Comps \\Lib\\Delphi\\LibD7x64"},
    };
    const TDateTime when = DateTime::EncodeDate(2019, 3, 14) + DateTime::EncodeTime(9, 30, 15, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.DirLibrary));
        const TVersionTarget t =
            DeriveTargetPaths(all.Installations(c.Installation), {c.Installation, L"Delphi"}, Choices(c.Root, c.Platform), when);
        EXPECT_EQ(c.Installation, t.vVersion);
        EXPECT_EQ(L"Delphi", t.DisplayName);
        EXPECT_EQ(c.VersionNumber, t.vVersionNumber);
        EXPECT_EQ(c.DirRoot, t.vDirRoot);
        EXPECT_EQ(std::wstring(c.DirRoot) + L"Packages\\", t.vDirPackage);
        EXPECT_EQ(c.DirLibrary, t.vDirLibrary);
        EXPECT_EQ(c.Platform, t.FPlatform);
        EXPECT_EQ(std::wstring(c.DirRoot) + L"Log\\14032019093015.log", t.vLogGenerator);
    }
    // Deriving the paths must not create them. The check also needs a machine that has no C:\Comp
    // of its own.
    EXPECT_FALSE(FileSystem::DirectoryExists(L"C:\\Comp"));
}

// The target derived first is passed in as the previous one. With no platform chosen the second
// keeps its Win64 and its LibD7x64 folder, although its version number has moved from 7 to 26.
TEST(TargetPaths, WithNoPlatformEntryChosenThePlatformAndLibraryStayAsTheyWere) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde rio(SimulatedIde::Bds(20));
    const TBorRADToolInstallations all;
    const TDateTime now = DateTime::Now();
    const TVersionTarget first = DeriveTargetPaths(all.Installations(0), {0, L"Delphi 7"}, Choices(L"C:\\Comp", bpWin64), now);
    const TVersionTarget second =
        DeriveTargetPaths(all.Installations(1), {1, L"Delphi 10.3 Rio"}, Choices(L"C:\\Comp", std::nullopt), now, first);
    EXPECT_EQ(26, second.vVersionNumber);
    EXPECT_EQ(bpWin64, second.FPlatform);
    EXPECT_EQ(L"C:\\Comp\\Lib\\Delphi\\LibD7x64", second.vDirLibrary);
}

TEST(RunLog, LinesGoToTheFileInTheAnsiCodePageWithCrLf) {
    TempFolder root(L"wizlog");
    const std::wstring log = root / L"Log\\14032019093015.log";
    // Makes sure that the folder found after the first append was created by that append.
    ASSERT_FALSE(FileSystem::DirectoryExists(root / L"Log"));
    const std::wstring nonAnsi = L"Instalação em Łódź: 中文 ok";
    // Each call adds one line end of its own and leaves those inside the text alone, so this call
    // writes two lines and the empty text below writes a blank one.
    AppendToRunLog(log, L"Caminho: " + root.Path() + L"\r\nVersão do delphi: Delphi 10.3 Rio (0)");
    EXPECT_TRUE(FileSystem::DirectoryExists(root / L"Log"));
    AppendToRunLog(log, L"");
    AppendToRunLog(log, nonAnsi);
    // The file, in the ANSI code page (1252 here): what 1252 lacks became '?', never a look-alike letter.
    ASSERT_EQ(1252u, GetACP());
    // The root goes through ToAnsi because the temporary path may hold letters outside ASCII. In
    // "Łódź" only ó exists in 1252, so it becomes ?, F3, d, ?. The literal is split after \xF3
    // because the d that follows would otherwise be read as another hex digit.
    std::string expected = Text::ToAnsi(L"Caminho: " + root.Path()) +
                           "\r\nVers\xE3o do delphi: Delphi 10.3 Rio (0)\r\n"
                           "\r\n"
                           "Instala\xE7\xE3o em ?\xF3" "d?: ?? ok\r\n";
    EXPECT_EQ(expected, ReadFileBytes(log));
}

TEST(RunLog, ALogFileThatCannotBeWrittenRaises) {
    TempFolder root(L"wizlog");
    // A plain file takes the name of the folder, so the folder cannot be made and the append has
    // to raise instead of losing the line.
    WriteFileBytes(root / L"Log", "a file where the Log folder should be");
    EXPECT_THROW(AppendToRunLog(root / L"Log\\x.log", L"linha"), Exception);
}
