#include <gtest/gtest.h>

#include <algorithm>

#include "StandInCompiler.h"
#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/ProcessRunner.h"
#include "platform/UniqueHandle.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

using namespace TestSupport;
using ProcessRunner::TLineSplitter;

namespace {

std::vector<std::wstring> Split(const std::vector<std::wstring>& chunks, bool finish = true) {
    std::vector<std::wstring> lines;
    TLineSplitter splitter([&](const std::wstring& l) { lines.push_back(l); });
    for (const auto& c : chunks) splitter.Feed(c);
    if (finish) splitter.Finish();
    return lines;
}

using Lines = std::vector<std::wstring>;

// A package with one unit and the stand-in compiler in a bin folder of the same temporary folder.
struct StandInPackage {
    TempFolder folder{L"runner"};
    std::wstring bin = InstallStandInCompiler(folder / L"bin");
    std::wstring package = WriteSamplePackage(folder / L"src", L"P", L"Alpha,Beta");
    std::wstring CommandLine() const { return L"\"" + bin + L"dcc32.exe\" --no-config -Q \"" + package + L"\""; }
};

}  // namespace

TEST(LineSplitter, CutsLinesAsAConsoleShowsThem) {
    // Line feed ends a line; CR LF too; a CR followed by other text ends a line that is then dropped.
    EXPECT_EQ(Split({L"a\r\nb\nc"}), (Lines{L"a", L"b", L"c"}));
    EXPECT_EQ(Split({L"50%\r100%\rdone\r\n"}), (Lines{L"done"}));
    EXPECT_EQ(Split({L"\n\r\n"}), (Lines{L"", L""}));
    // A CR as the last character received waits: the next piece decides whether it was a CR LF.
    EXPECT_EQ(Split({L"first\r", L"\nsecond\r", L"third\n"}), (Lines{L"first", L"third"}));
    // The rest after the child ended is handed over, unless it ends with a CR.
    EXPECT_EQ(Split({L"tail"}), (Lines{L"tail"}));
    EXPECT_EQ(Split({L"progress\r"}), (Lines{}));
    EXPECT_EQ(Split({L"line\n", L"partial"}, false), (Lines{L"line"}));
}

TEST(ChunkDecoder, KeepsAnIncompleteCharacterForTheNextPiece) {
    const std::wstring japanese = L"日本語";
    const std::string sjis = Text::ToCodePage(japanese, 932);
    ASSERT_EQ(sjis.size(), 6u);
    ProcessRunner::TChunkDecoder dbcs(932);
    std::wstring got = dbcs.Decode(sjis.substr(0, 3));
    got += dbcs.Decode(sjis.substr(3));
    EXPECT_EQ(got, japanese);

    const std::string utf8 = Text::ToUtf8(L"ação");
    ProcessRunner::TChunkDecoder u(CP_UTF8);
    got.clear();
    for (char c : utf8) got += u.Decode(std::string(1, c));
    EXPECT_EQ(got + u.Flush(), L"ação");
}

TEST(ProcessRunner, HandsOverLinesWhileTheChildRuns) {
    StandInPackage p;
    const std::wstring flag = p.folder / L"go.flag";
    WriteStandInSwitches(p.package, "wait-for=" + Text::ToUtf8(flag) + "\r\n");
    // The child waits for the flag, which only the receiver creates: the run can only succeed when the line
    // "Waiting for ..." reached us while the child was still running.
    Lines lines;
    bool childWasRunning = false;
    auto result = ProcessRunner::Run(p.CommandLine(), [&](const std::wstring& line) {
        lines.push_back(line);
        if (Text::StartsWith(line, L"Waiting for ")) {
            childWasRunning = true;
            WriteFileBytes(flag, "go");
        }
    });
    EXPECT_TRUE(result.Started);
    EXPECT_EQ(result.ExitCode, 0u) << Text::ToUtf8(Text::Join(lines, L"\n"));
    EXPECT_TRUE(childWasRunning);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Text::EndsWith(lines.back(), L"bytes code, 0 bytes data.")) << Text::ToUtf8(lines.back());
    EXPECT_TRUE(FileSystem::FileExists(p.folder / L"src\\P.bpl"));
}

TEST(ProcessRunner, DropsProgressLinesAndDecodesOemText) {
    StandInPackage p;
    WriteStandInSwitches(p.package, "progress-cr\r\noem-text\r\n");
    // Without -Q the stand-in prints every unit after its progress line.
    const std::wstring cmd = L"\"" + p.bin + L"dcc32.exe\" --no-config \"" + p.package + L"\"";
    Lines lines;
    auto result = ProcessRunner::Run(cmd, [&](const std::wstring& line) { lines.push_back(line); });
    ASSERT_TRUE(result.Succeeded());
    for (const auto& l : lines) EXPECT_EQ(l.find(L"Compiling "), std::wstring::npos) << Text::ToUtf8(l);
    EXPECT_NE(std::find(lines.begin(), lines.end(), p.folder / L"src\\Alpha.pas(7)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), p.folder / L"src\\Beta.pas(7)"), lines.end());
    // The text goes through the OEM code page, whose bytes differ from the ANSI ones for these letters.
    const std::wstring oem = L"Mensagem OEM: Ünïcödé çàé ñ ü";
    ASSERT_NE(Text::ToCodePage(oem, CP_OEMCP), Text::ToAnsi(oem)) << "OEM and ANSI code pages agree here";
    EXPECT_NE(std::find(lines.begin(), lines.end(), oem), lines.end());
}

TEST(ProcessRunner, CollectsOutputWithoutReceiver) {
    StandInPackage p;
    WriteStandInSwitches(p.package, "progress-cr\r\n");
    auto result = ProcessRunner::Run(L"\"" + p.bin + L"dcc32.exe\" --no-config \"" + p.package + L"\"");
    ASSERT_TRUE(result.Succeeded());
    // Carriage returns are removed and each line feed becomes CR LF.
    EXPECT_NE(result.Output.find(L"Compiling Alpha..." + (p.folder / L"src\\Alpha.pas(7)\r\n")), std::wstring::npos)
        << Text::ToUtf8(result.Output);
    EXPECT_TRUE(Text::StartsWith(result.Output, L"Stand-in Delphi compiler for Win32"));
}

TEST(ProcessRunner, ReportsExitCodeAndProgramsThatCannotStart) {
    StandInPackage p;
    WriteStandInSwitches(p.package, "fail\r\n");
    Lines lines;
    auto failed = ProcessRunner::Run(p.CommandLine(), [&](const std::wstring& l) { lines.push_back(l); });
    EXPECT_TRUE(failed.Started);
    EXPECT_EQ(failed.ExitCode, 1u);
    EXPECT_FALSE(failed.Succeeded());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(L"Error: E2202"), std::wstring::npos);

    lines.clear();
    auto missing = ProcessRunner::Run(L"\"" + (p.folder / L"nowhere\\dcc32.exe") + L"\" x.dpk",
                                      [&](const std::wstring& l) { lines.push_back(l); });
    EXPECT_FALSE(missing.Started);
    EXPECT_FALSE(missing.Succeeded());
    EXPECT_NE(missing.ExitCode, 0u);
    EXPECT_TRUE(lines.empty());
}

TEST(ProcessRunner, DrainsStandardErrorApart) {
    StandInPackage p;
    // Far more than a pipe buffer holds: a runner that read only standard output would wait for ever.
    WriteStandInSwitches(p.package, "stderr-bytes=300000\r\n");
    Lines lines;
    auto result = ProcessRunner::Run(p.CommandLine(), [&](const std::wstring& l) { lines.push_back(l); });
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.ErrorOutput, std::wstring(300000, L'e'));
    for (const auto& l : lines) EXPECT_EQ(l.find(L"eee"), std::wstring::npos);
}

TEST(ProcessRunner, ReceiverErrorTerminatesTheChild) {
    StandInPackage p;
    const std::wstring record = p.folder / L"args.txt";
    WriteStandInSwitches(p.package, "record-args=" + Text::ToUtf8(record) + "\r\nwait-for=" +
                                        Text::ToUtf8(p.folder / L"never.flag") + "\r\n");
    // The receiver takes hold of the waiting child, then fails.
    unique_handle child;
    EXPECT_THROW(ProcessRunner::Run(p.CommandLine(),
                                    [&](const std::wstring& line) {
                                        if (!Text::StartsWith(line, L"Waiting")) return;
                                        TStringList recorded;
                                        recorded.SetText(Text::FromUtf8(ReadFileBytes(record)));
                                        const DWORD pid = static_cast<DWORD>(Text::StrToInt(recorded.Values(L"pid")));
                                        child.reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
                                        throw Exception(L"stop");
                                    }),
                 Exception);
    // The child, which would otherwise wait for its flag, was ended with the cancellation code.
    ASSERT_TRUE(child);
    EXPECT_EQ(WaitForSingleObject(child.get(), 0), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.get(), &code));
    EXPECT_EQ(code, ProcessRunner::TerminatedExitCode);
}

TEST(ProcessRunner, TheChildInheritsOnlyItsOwnPipeEnds) {
    StandInPackage p;
    const std::wstring flag = p.folder / L"go.flag";
    WriteStandInSwitches(p.package, "wait-for=" + Text::ToUtf8(flag) + "\r\n");
    // An inheritable handle of ours, as an open log file would be. A child that inherited it would keep the file
    // open after we close our handle, and nobody could then open the file alone.
    const std::wstring held = p.folder / L"held.log";
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    unique_hfile ours(CreateFileW(held.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(ours);
    bool looked = false;
    bool alone = false;
    auto result = ProcessRunner::Run(p.CommandLine(), [&](const std::wstring& line) {
        if (!Text::StartsWith(line, L"Waiting for ")) return;
        ours.reset();
        unique_hfile exclusive(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        alone = static_cast<bool>(exclusive);
        looked = true;
        WriteFileBytes(flag, "go");
    });
    EXPECT_TRUE(result.Succeeded()) << Text::ToUtf8(result.Output);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(alone) << "the child holds a handle it was not given";
}
