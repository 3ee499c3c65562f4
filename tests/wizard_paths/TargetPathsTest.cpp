// The paths derived for the version being worked on, the log file's name, the info lines and the run log.
#include <gtest/gtest.h>

#include "SimulatedIde.h"
#include "TestSupport.h"
#include "WizardHarness.h"
#include "platform/FileSystem.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"
#include "wizard/LogFileName.h"

using namespace TestSupport;

namespace {

// The fixture hands this to ConfigIniBesideExecutable, so the tests that open the wizard do so
// with PACOTE=Cloud.
const char* const CloudIni = "[TIPO]\r\nPACOTE=Cloud\r\n";

// Copies the items out so that one comparison covers their number, order and text.
std::vector<std::wstring> Lines(const ui::TListBox& list) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Item(i));
    return lines;
}

// Calls the change handler itself, so the form reacts without relying on the combo box to raise
// the event. The argument is a line of the combo box, not the number of an installation.
void SelectLine(TfrmPrincipal& frm, int line) {
    frm.cmbDelphiVersion->SetItemIndex(line);
    frm.cmbDelphiVersionChange(*frm.cmbDelphiVersion);
}

// Ini is declared before Harness, so it is constructed first and destroyed last, and the settings
// exist for the harness's whole life. Tests create their SimulatedIde objects before
// Harness.Open(), so that the form finds them when it starts.
class TargetPaths : public ::testing::Test {
protected:
    ConfigIniBesideExecutable Ini{std::string(CloudIni)};
    WizardHarness Harness;
};

}  // namespace

// Each part is padded with zeros, so 1 January 2001 begins "01012001". Milliseconds are cut off,
// not rounded: 23:59:58.999 stays at 58.
TEST(LogFile, IsNamedByDayMonthYearHourMinuteSecond) {
    TDateTime when = DateTime::EncodeDate(2019, 3, 14) + DateTime::EncodeTime(9, 30, 15, 0);
    EXPECT_EQ(L"14032019093015.log", LogFileName(when));
    EXPECT_EQ(L"01012001235958.log", LogFileName(DateTime::EncodeDate(2001, 1, 1) + DateTime::EncodeTime(23, 59, 58, 999)));
}

// The root gains a backslash only if it lacks one. The library folder is the root plus
// "Lib\Delphi\Lib", the version tag and, for Win64, "x64". Blanks in the root are not trimmed, so
// " D:\My Comps " becomes " D:\My Comps \".
TEST_F(TargetPaths, FollowTheRootTheVersionTagAndThePlatform) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde rio(SimulatedIde::Bds(20));
    auto frm = Harness.Open();
    struct Case {
        int Line;
        const wchar_t* Root;
        int Platform;
        // The installation's index, expected from Version(); VersionNumber is the 7 or 26 that
        // appears in the library folder's name.
        int Installation;
        int VersionNumber;
        const wchar_t* DirRoot;
        const wchar_t* DirLibrary;
        TBDSPlatform Expected;
    };
    const Case cases[] = {
        {0, L"C:\\Comp", 0, 0, 7, L"C:\\Comp\\", L"C:\\Comp\\Lib\\Delphi\\LibD7", bpWin32},
        {1, L"C:\\Comp\\", 0, 1, 26, L"C:\\Comp\\", L"C:\\Comp\\Lib\\Delphi\\LibD26", bpWin32},
        {1, L"C:\\Comp\\", 1, 1, 26, L"C:\\Comp\\", L"C:\\Comp\\Lib\\Delphi\\LibD26x64", bpWin64},
        {0, L" D:\\My Comps ", 1, 0, 7, L" D:\\My Comps \\", L" D:\\My Comps \\Lib\\Delphi\\LibD7x64", bpWin64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DirLibrary);
        SelectLine(*frm, c.Line);
        frm->edtDiretorio->SetText(c.Root);
        frm->cmbPlatform->SetItemIndex(c.Platform);
        TDateTime before = DateTime::Now();
        frm->DeriveTargetPaths();
        TDateTime after = DateTime::Now();
        EXPECT_EQ(c.Installation, frm->Version());
        EXPECT_EQ(c.VersionNumber, frm->VersionNumber());
        EXPECT_EQ(c.DirRoot, frm->DirRoot());
        EXPECT_EQ(std::wstring(c.DirRoot) + L"Packages\\", frm->DirPackage());
        EXPECT_EQ(c.DirLibrary, frm->DirLibrary());
        EXPECT_EQ(c.Expected, frm->Platform());
        std::wstring log = frm->LogGenerator();
        std::wstring folder = std::wstring(c.DirRoot) + L"Log\\";
        // Must stop the test on a mismatch: if the path were shorter than the folder, the substr
        // below would throw.
        ASSERT_EQ(folder, log.substr(0, folder.size()));
        std::wstring name = log.substr(folder.size());
        // The time stamp of the moment the paths were derived (the clock may tick over a second between).
        EXPECT_TRUE(name == LogFileName(before) || name == LogFileName(after)) << Text::ToUtf8(name);
    }
    // Deriving only computes paths. The folders come later, as with Log, which the first log line
    // creates.
    EXPECT_FALSE(FileSystem::DirectoryExists(L"C:\\Comp"));
}

// The version number is renewed on each derivation, but platform and library only when a platform
// entry is chosen. Afterwards they can disagree: here VersionNumber() is 26 while DirLibrary()
// still ends in LibD7x64. Text typed into the box, such as "Linux64", does not count as a choice.
TEST_F(TargetPaths, WithNoPlatformEntryChosenThePlatformAndLibraryStayAsTheyWere) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde rio(SimulatedIde::Bds(20));
    auto frm = Harness.Open();
    SelectLine(*frm, 0);
    frm->edtDiretorio->SetText(L"C:\\Comp");
    // Win64 comes first so that a value carried over can be told from a fallback to bpWin32.
    frm->cmbPlatform->SetItemIndex(1);
    frm->DeriveTargetPaths();
    SelectLine(*frm, 1);
    frm->cmbPlatform->SetItemIndex(-1);
    frm->cmbPlatform->SetText(L"Linux64");
    frm->DeriveTargetPaths();
    EXPECT_EQ(26, frm->VersionNumber());
    EXPECT_EQ(bpWin64, frm->Platform());
    EXPECT_EQ(L"C:\\Comp\\Lib\\Delphi\\LibD7x64", frm->DirLibrary());
}

TEST_F(TargetPaths, ALineStandsForTheInstallationItNamesNotForItsPosition) {
    // "c6", found first, shows no line; its dcc32.exe lets the start-up hook its compiler
    SimulatedIde builder(SimulatedIde::CppBuilder(6).WithTools({L"bcc32.exe", L"dcc32.exe"}));
    SimulatedIde rio(SimulatedIde::Bds(20));
    auto frm = Harness.Open();
    SelectLine(*frm, 0);
    frm->edtDiretorio->SetText(L"C:\\Comp");
    frm->DeriveTargetPaths();
    EXPECT_EQ(1, frm->Version());
    EXPECT_EQ(26, frm->VersionNumber());
    EXPECT_EQ(L"C:\\Comp\\Lib\\Delphi\\LibD26", frm->DirLibrary());
}

TEST_F(TargetPaths, RunInfoShowsTheVersionAndTheTwoFoldersAlignedInTheFixedFont) {
    SimulatedIde rio(SimulatedIde::Bds(20));
    auto frm = Harness.Open();
    SelectLine(*frm, 0);
    frm->edtDiretorio->SetText(L"C:\\Comp");
    frm->cmbPlatform->SetItemIndex(1);
    // A leftover line, to show that ShowRunInfo replaces the list instead of adding to it.
    frm->lbInfo->Add(L"old line");
    frm->DeriveTargetPaths();
    frm->ShowRunInfo();
    // The extra blank after "Instalação" makes up for its being one letter shorter than
    // "Bibliotecas"; the colons line up only in a fixed-width font. The root appears as typed,
    // without the backslash that DirRoot() adds.
    const std::vector<std::wstring> expected{L"Delphi 10.3 Rio Win64", L"Dir. Instalação  : C:\\Comp",
                                             L"Dir. Bibliotecas : C:\\Comp\\Lib\\Delphi\\LibD26x64"};
    EXPECT_EQ(expected, Lines(*frm->lbInfo));
    EXPECT_EQ(L"Courier New", frm->lbInfo->Font().Name);
}

TEST_F(TargetPaths, TheLogGoesToTheMemoAndTheFileCompilerOutputToTheFileOnly) {
    SimulatedIde rio(SimulatedIde::Bds(20));
    TempFolder root(L"wizlog");
    auto frm = Harness.Open();
    SelectLine(*frm, 0);
    frm->edtDiretorio->SetText(root.Path());
    frm->DeriveTargetPaths();
    // Makes the later check meaningful: the folder must come from the first AddLog, not from the
    // derivation.
    ASSERT_FALSE(FileSystem::DirectoryExists(root / L"Log"));

    // Mixes letters that code page 1252 has (ç, ã, ó) with some it lacks (Ł, ź and the Chinese
    // ones). The memo must keep them all.
    const std::wstring nonAnsi = L"Instalação em Łódź: 中文 ok";
    // The line break inside this text splits it into two memo lines, so three AddLog calls give
    // four lines.
    frm->AddLog(L"Caminho: " + root.Path() + L"\r\nVersão do delphi: Delphi 10.3 Rio (0)");
    EXPECT_TRUE(FileSystem::DirectoryExists(root / L"Log"));
    frm->CompilerOutput(L"dcc32.exe -B TCloudTarvex.dpk");
    frm->AddLog(L"");
    frm->CompilerOutput(L"Embarcadero Delphi for Win32 compiler version 33.0");
    frm->AddLog(nonAnsi);

    const std::vector<std::wstring> memo{L"Caminho: " + root.Path(), L"Versão do delphi: Delphi 10.3 Rio (0)", L"",
                                         nonAnsi};
    EXPECT_EQ(memo, frm->mmoLog->Lines());
    // The file, in the ANSI code page (1252 here): what 1252 lacks became '?', never a look-alike letter.
    ASSERT_EQ(1252u, GetACP());
    // Both kinds of output share one file in call order. The last literal is split before "d"
    // because a hex escape takes in every hex digit that follows, so "\xF3d" would be read as a
    // single character.
    std::string expected = Text::ToAnsi(L"Caminho: " + root.Path()) +
                           "\r\nVers\xE3o do delphi: Delphi 10.3 Rio (0)\r\n"
                           "dcc32.exe -B TCloudTarvex.dpk\r\n"
                           "\r\n"
                           "Embarcadero Delphi for Win32 compiler version 33.0\r\n"
                           "Instala\xE7\xE3o em ?\xF3" "d?: ?? ok\r\n";
    EXPECT_EQ(expected, ReadFileBytes(frm->LogGenerator()));
}

TEST_F(TargetPaths, ALogFileThatCannotBeWrittenRaises) {
    SimulatedIde rio(SimulatedIde::Bds(20));
    TempFolder root(L"wizlog");
    // A plain file under this name blocks the creation of the folder whatever rights the account
    // has. Both writers must then raise instead of dropping the line.
    WriteFileBytes(root / L"Log", "a file where the Log folder should be");
    auto frm = Harness.Open();
    SelectLine(*frm, 0);
    frm->edtDiretorio->SetText(root.Path());
    frm->DeriveTargetPaths();
    EXPECT_THROW(frm->AddLog(L"linha"), Exception);
    EXPECT_THROW(frm->CompilerOutput(L"linha"), Exception);
}
