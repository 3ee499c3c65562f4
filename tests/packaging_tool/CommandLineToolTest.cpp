/*
 * Tests the command line tools by the command line they build and the output they hand on, and the
 * relative path function by a table of cases. Many tests need no compiler, because the output
 * callback receives the launch text even when the program cannot start. That text is the file
 * name, the argument of Execute and then the options. Where real output matters, a small fixture
 * compiler is installed in a temporary folder. Options stay in the tool between runs, so tests
 * clear or replace them before comparing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "StandInCompiler.h"
#include "TestSupport.h"
#include "packaging/DCC32.h"
#include "packaging/PackagingErrors.h"
#include "packaging/RelativePath.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

// A bin folder that holds no compiler: Execute then fails to start, but the callback still receives the launch
// text, which is the command line the compiler would have been given.
const std::wstring NoBin = L"C:\\qz-no-such-folder\\bin\\";

// The last argument is the object folder. It is empty here, so the default options hold no -U
// entry for it.
std::unique_ptr<TDCC32> MakeDcc(float version = 33.0f, bool noConfig = true, std::wstring bin = NoBin) {
    return std::make_unique<TDCC32>(bin, false, version, csfMsBuild, noConfig, true, L"C:\\Dcp", L"C:\\Lib", L"C:\\Lib\\Debug", L"");
}

// The launch text of one Execute with the given options (the option list is replaced first).
std::wstring LaunchText(TDCC32& tool, const std::vector<std::wstring>& options, const std::wstring& commandLine = L"\"C:\\P.dpk\"") {
    tool.Options().Clear();
    for (const auto& o : options) tool.Options().Add(o);
    std::vector<std::wstring> texts;
    // The callback refers to the local vector, so it is set anew on each call, before Execute.
    tool.SetOutputCallback([&](const std::wstring& t) { texts.push_back(t); });
    EXPECT_FALSE(tool.Execute(commandLine));
    EXPECT_EQ(texts.size(), 1u);  // the launch text and no line from a program that never started
    // The EXPECT above does not stop the function, and front on an empty vector is undefined.
    return texts.empty() ? L"" : texts.front();
}

}  // namespace

TEST(CommandLineTool, ClassTreeNamesExecutablesAndPlatforms) {
    TBorlandCommandLineTool base(L"C:\\B\\", false, csfDOF);
    // The base class has no program of its own, so asking it for a name raises. The derived
    // classes supply one.
    EXPECT_THROW(base.GetExeName(), EAbstractError);
    // Needs no FAIL, as the check above has already shown that the call raises.
    try {
        base.GetExeName();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"Abstract Error");
    }
    TBCC64 bcc64(L"C:\\B\\", false, csfDOF);
    EXPECT_EQ(bcc64.ExeName(), L"bcc64.exe");
    EXPECT_EQ(bcc64.GetPlatform(), L"Win64");
    EXPECT_EQ(TBCC32(L"", false, csfDOF).GetPlatform(), L"Win32");
    EXPECT_EQ(TBpr2Mak(L"", false, csfDOF).ExeName(), L"bpr2mak.exe");
    EXPECT_EQ(TBorlandMake(L"", false, csfDOF).ExeName(), L"make.exe");
    struct {
        // The pointer type is the 32-bit compiler, and the others derive from it, so the names are
        // checked through the base class.
        std::unique_ptr<TDCC32> tool;
        const wchar_t* exe;
        const wchar_t* platform;
    } dcc[] = {
        {MakeDcc(), L"dcc32.exe", L"Win32"},
        {std::make_unique<TDCC64>(L"", false, 33.0f, csfMsBuild, true, true, L"", L"", L"", L""), L"dcc64.exe", L"Win64"},
        {std::make_unique<TDCCOSX32>(L"", false, 33.0f, csfMsBuild, true, true, L"", L"", L"", L""), L"dccosx.exe", L"OSX32"},
        {std::make_unique<TDCCIL>(L"", false, 33.0f, csfMsBuild, true, true, L"", L"", L"", L""), L"dccil.exe", L"Win32"},
    };
    for (const auto& d : dcc) {
        EXPECT_EQ(d.tool->ExeName(), d.exe);
        EXPECT_EQ(d.tool->GetPlatform(), d.platform);
    }
}

TEST(CommandLineTool, FileNameIsQuotedOnlyWithABlank) {
    EXPECT_EQ(MakeDcc(33.0f, true, L"C:\\IDE\\bin\\")->GetFileName(), L"C:\\IDE\\bin\\dcc32.exe");
    // The quotes enclose the whole path with the program name, not just the folder that has the
    // blank.
    EXPECT_EQ(MakeDcc(33.0f, true, L"C:\\Program Files\\IDE\\bin\\")->GetFileName(), L"\"C:\\Program Files\\IDE\\bin\\dcc32.exe\"");
}

TEST(CommandLineTool, AddPathOptionQuotesAndSkipsDuplicates) {
    auto tool = MakeDcc();
    tool->Options().Clear();
    // The trailing backslash goes first, which leaves -U"C:\A". The next two calls add nothing,
    // because the comparison sees the shortened path and ignores letter case. An empty path is
    // still added, as -U"".
    tool->AddPathOption(L"U", L"C:\\A\\");
    tool->AddPathOption(L"U", L"C:\\A\\");
    tool->AddPathOption(L"U", L"c:\\a");
    tool->AddPathOption(L"U", L"");
    tool->AddPathOption(L"I", L"C:\\X\\;C:\\Y\\");  // only the very last backslash goes
    EXPECT_EQ(tool->Options().Items(), (std::vector<std::wstring>{L"-U\"C:\\A\"", L"-U\"\"", L"-I\"C:\\X\\;C:\\Y\""}));
}

TEST(CommandLineTool, DefaultOptions) {
    TDCC32 tool(NoBin, false, 33.0f, csfMsBuild, true, true, L"C:\\Dcp", L"C:\\Lib", L"C:\\Lib\\Debug", L"C:\\Obj\\");
    EXPECT_EQ(tool.Options().Items(), (std::vector<std::wstring>{L"--no-config", L"-U\"C:\\Lib\"", L"-U\"C:\\Obj\"", L"-LUrtl"}));
    // The list is rebuilt and not extended, so --no-config appears once. The debug folder comes
    // before the normal one because the compiler searches unit folders in order.
    tool.SetDefaultOptions(true);
    EXPECT_EQ(tool.Options().Items(),
              (std::vector<std::wstring>{L"--no-config", L"-U\"C:\\Lib\\Debug\"", L"-U\"C:\\Lib\"", L"-U\"C:\\Obj\"", L"-LUrtl"}));
    auto plain = MakeDcc(33.0f, false);
    // Without the no-config setting both --no-config and -LUrtl are gone.
    EXPECT_EQ(plain->Options().Items(), (std::vector<std::wstring>{L"-U\"C:\\Lib\""}));
}

TEST(CommandLineTool, ClassifiesPathOptions) {
    // Some -N switches depend on the compiler version. -NS counts from 23 on, while -NU and -NX
    // are still read as plain -N at 23 and 23.5 and count at 24. Below that, -NSSystem is -N with
    // the value SSystem.
    struct Case {
        const wchar_t* option;
        float version;
        // The number of characters before the path, with the dash counted: 2 for -U and 3 for -LE.
        int prefix;  // 0: not a path option
    } cases[] = {
        {L"-U\"C:\\A\"", 33, 2}, {L"-uC:\\A", 33, 2}, {L"-I", 33, 2},   {L"-R", 33, 2},     {L"-O", 33, 2},
        {L"-E", 33, 2},          {L"-LE", 33, 3},     {L"-ln", 33, 3},  {L"-LUrtl", 33, 0}, {L"-L", 33, 0},
        {L"-N0C:\\X", 33, 3},    {L"-N9", 33, 3},     {L"-NB", 33, 3},  {L"-NH", 33, 3},    {L"-NO", 33, 3},
        {L"-NSSystem", 23, 3},   {L"-NSSystem", 22.9f, 2}, {L"-nsVcl", 33, 3}, {L"-NU", 24, 3}, {L"-NU", 23, 2},
        {L"-NX", 24, 3},         {L"-NX", 23.5f, 2},  {L"-NC:\\X", 33, 2}, {L"-N", 33, 2},  {L"--no-config", 33, 0},
        {L"-B", 33, 0},          {L"-Q", 33, 0},      {L"-M", 33, 0},   {L"-H-", 33, 0},    {L"-W-", 33, 0},
        {L"-DRELEASE", 33, 0},   {L"-$O-", 33, 0},    {L"-", 33, 0},    {L"U", 33, 0},      {L"", 33, 0},
    };
    for (const auto& c : cases) {
        auto tool = MakeDcc(c.version);
        // The length is compared for path options only, as nothing is expected of it for the
        // others.
        int prefix = -1;
        const bool isPath = tool->ClassifyPathOption(c.option, prefix);
        EXPECT_EQ(isPath, c.prefix != 0) << Text::ToUtf8(c.option);
        if (isPath) {
            EXPECT_EQ(prefix, c.prefix) << Text::ToUtf8(c.option) << " version " << c.version;
        }
    }
}

TEST(CommandLineTool, ExecuteBuildsTheCommandLine) {
    auto tool = MakeDcc(33.0f);
    const std::wstring head = NoBin + L"dcc32.exe \"C:\\P.dpk\"";
    // Each option is preceded by one blank; path lists stay in double quotes or get them.
    EXPECT_EQ(LaunchText(*tool, {L"-U\"C:\\A;C:\\B\"", L"-B", L"-IC:\\X"}), head + L" -U\"C:\\A;C:\\B\" -B -I\"C:\\X\"");
    // Single quotes turn into double ones, and an empty path still gets a pair. The empty last
    // option adds only its leading blank, hence the blank at the end.
    EXPECT_EQ(LaunchText(*tool, {L"-U'C:\\A'", L"-U\"\"", L"-N", L""}), head + L" -U\"C:\\A\" -U\"\" -N\"\" ");
    // The switch keeps the letter case it was given in.
    EXPECT_EQ(LaunchText(*tool, {L"-NSSystem;Vcl", L"-nsWinapi"}), head + L" -NS\"System;Vcl\" -ns\"Winapi\"");
    auto old = MakeDcc(22.0f);
    // Version 22 does not know -NS, so the prefix is two characters and the quote opens right
    // after -N.
    EXPECT_EQ(LaunchText(*old, {L"-NSSystem;Vcl"}), head + L" -N\"SSystem;Vcl\"");
    // With no options the line ends at the argument, without a trailing blank.
    EXPECT_EQ(LaunchText(*tool, {}), head);
}

TEST(CommandLineTool, BeforeExecuteHandlerReplacesTheOptions) {
    auto tool = MakeDcc();
    int after = 0;
    // The handler runs before the options are joined into the line, so the two options passed
    // below are replaced by -B.
    tool->SetOnBeforeExecute([](TBorlandCommandLineTool& sender) {
        sender.Options().Clear();
        sender.Options().Add(L"-B");
    });
    tool->SetOnAfterExecute([&](TBorlandCommandLineTool&) { ++after; });
    EXPECT_EQ(LaunchText(*tool, {L"--no-config", L"-U\"C:\\Lib\""}), NoBin + L"dcc32.exe \"C:\\P.dpk\" -B");
    // The after handler runs once although the program never started.
    EXPECT_EQ(after, 1);
}

TEST(CommandLineTool, OutputIsInvalidWithACallback) {
    auto tool = MakeDcc();
    // Without a callback and before a run, the output is empty and nothing is raised.
    EXPECT_EQ(tool->GetOutput(), L"");
    tool->SetOutputCallback([](const std::wstring&) {});
    try {
        (void)tool->GetOutput();
        FAIL() << "GetOutput with a callback must raise";
    } catch (const ECommandLineToolError& e) {
        EXPECT_EQ(e.Message(), L"dcc32.exe: Output invalid, when OutputCallback assigned.");
    }
}

TEST(CommandLineTool, OutputWithoutCallbackGrowsOnlyInTheBaseTool) {
    TempFolder folder(L"tooloutput");
    // The fixture also answers to the name make.exe, so both tool classes can run the same program
    // and their outputs can be compared.
    const std::wstring bin = InstallStandInCompiler(folder / L"bin", L"make.exe");
    InstallStandInCompiler(folder / L"bin", L"dcc32.exe");
    const std::wstring package = WriteSamplePackage(folder / L"src", L"P");
    const std::wstring args = L"--no-config -Q \"" + package + L"\"";
    // Each run prints the banner once, so the count tells how many runs the collected output
    // holds.
    auto banners = [](const std::wstring& output) {
        size_t n = 0;
        for (size_t p = output.find(L"Stand-in Delphi compiler"); p != std::wstring::npos; p = output.find(L"Stand-in Delphi compiler", p + 1)) ++n;
        return n;
    };

    TBorlandMake make(bin, false, csfDOF);
    ASSERT_TRUE(make.Execute(args));
    ASSERT_TRUE(make.Execute(args));
    // The make tool appends to its output, so two runs leave two banners. The Delphi compiler
    // class starts afresh with each Execute and keeps just the last run.
    EXPECT_EQ(banners(make.GetOutput()), 2u);
    EXPECT_NE(make.GetOutput().find(L"bytes code, 0 bytes data.\r\n"), std::wstring::npos);

    TDCC32 dcc(bin, false, 33.0f, csfMsBuild, true, true, L"", L"", L"", L"");
    // Removes the default options, so that args alone forms the command line, as it does for make.
    dcc.Options().Clear();
    ASSERT_TRUE(dcc.Execute(args));
    ASSERT_TRUE(dcc.Execute(args));
    EXPECT_EQ(banners(dcc.GetOutput()), 1u);
}

TEST(CommandLineTool, CallbackGetsTheLaunchTextThenTheLines) {
    TempFolder folder(L"toolcallback");
    const std::wstring bin = InstallStandInCompiler(folder / L"bin");
    const std::wstring package = WriteSamplePackage(folder / L"src", L"P");
    TDCC32 dcc(bin, false, 33.0f, csfMsBuild, true, true, L"", L"", L"", L"");
    std::vector<std::wstring> texts;
    dcc.SetOutputCallback([&](const std::wstring& t) { texts.push_back(t); });
    ASSERT_TRUE(dcc.Execute(L"\"" + package + L"\""));
    // The launch text, the banner and at least one more line. It is an ASSERT because the checks
    // below index the vector.
    ASSERT_GE(texts.size(), 3u);
    // The empty library folder still gives -U"", while the empty object folder adds no option.
    EXPECT_EQ(texts[0], bin + L"dcc32.exe \"" + package + L"\" --no-config -U\"\"");
    EXPECT_EQ(texts[1], L"Stand-in Delphi compiler for Win32 (test fixture of the QZ installer)");

    // The program starts as before, so the false below comes from its reported failure and not
    // from a failed launch.
    WriteStandInSwitches(package, "fail\r\n");
    EXPECT_FALSE(dcc.Execute(L"\"" + package + L"\""));
}

TEST(CommandLineTool, LongPathBugUsesShortAndRelativePaths) {
    TempFolder folder(L"longpath");
    const std::wstring longRoot = folder / L"Long Folder Name";
    const std::wstring longSub = longRoot + L"\\Sub Folder With Blanks";
    // The folders must exist, since Windows gives short names only for existing paths.
    ASSERT_TRUE(FileSystem::ForceDirectories(longSub));
    const std::wstring shortSub = FileSystem::ShortPathName(longSub);
    // A volume can have 8.3 names switched off. Both paths would then be equal and the test could
    // show nothing.
    ASSERT_NE(shortSub, longSub) << "the file system gives no 8.3 names here";

    // The second argument turns on the long path handling, which changes paths both when an option
    // is added and at launch.
    TDCC32 tool(NoBin, true, 33.0f, csfMsBuild, false, true, L"", L"", L"", L"");
    tool.Options().Clear();
    tool.AddPathOption(L"U", longSub + L"\\;Z:\\qz-missing folder");
    // The existing piece is shortened and keeps its backslash, as it is not at the end of the
    // whole value. The missing folder stays as given.
    EXPECT_EQ(tool.Options()[0], L"-U\"" + shortSub + L"\\;Z:\\qz-missing folder\"");

    // On launch each piece becomes relative to the short form of the current folder.
    const std::wstring saved = FileSystem::CurrentDirectory();
    FileSystem::ChangeCurrentDirectory(longRoot);
    std::wstring launch;
    tool.SetOutputCallback([&](const std::wstring& t) { launch = t; });
    (void)tool.Execute(L"\"P.dpk\"");
    // The current folder belongs to the whole process. It is put back at once, also because
    // Windows does not delete a folder that is current.
    FileSystem::ChangeCurrentDirectory(saved);
    // Relative to the short root only the last folder name is left. Z: is another drive, so no
    // relative path exists and the piece stays absolute.
    EXPECT_EQ(launch, NoBin + L"dcc32.exe \"P.dpk\" -U\"" + Text::ExtractFileName(shortSub) + L";Z:\\qz-missing folder\"");
}

TEST(RelativePath, FollowsTheFolderRules) {
    // From C:\A\B to C:\A\C\D the common part is C:\A, so one ".." leaves B and C\D follows.
    // Letter case is ignored, and dot parts are resolved first: C:\A\.\B\.. counts as C:\A.
    // Another drive or an empty origin returns the destination unchanged, and a destination
    // without a drive takes that of the origin.
    struct {
        const wchar_t* origin;
        const wchar_t* destination;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\A\\B", L"c:\\a\\b", L"."},
        {L"C:\\A\\B", L"", L"."},
        {L"", L"C:\\X", L"C:\\X"},
        {L"C:\\A", L"D:\\X", L"D:\\X"},
        {L"A\\B", L"D:\\X", L"D:\\X"},
        {L"C:\\A", L"\\X\\Y", L"C:\\X\\Y"},
        {L"C:\\A\\B", L"C:\\A\\C\\D", L"..\\C\\D"},
        {L"C:\\A", L"C:\\A\\B\\C", L"B\\C"},
        {L"C:\\A\\B\\C", L"C:\\A", L"..\\.."},
        {L"C:\\A\\.\\B\\..", L"C:\\A\\X\\.", L"X"},
        {L"C:\\A", L"B\\C", L"C:\\A\\B\\C"},
        {L"C:\\A\\", L"\\\\server\\share", L"..\\..\\server\\share"},
        {L"A\\B", L"A\\C", L"..\\C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathGetRelativePath(c.origin, c.destination), c.expected)
            << Text::ToUtf8(c.origin) << " -> " << Text::ToUtf8(c.destination);
}
