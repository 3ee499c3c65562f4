#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/QZSistema.h"
#include "platform/UniqueHandle.h"
#include "install/RunningIde.h"
#include "rtl/Text.h"

using TestSupport::RunningProgram;
using TestSupport::TempFolder;

namespace {

// A copy of the idle fixture program under the given name, in a fresh folder.
struct IdleCopy {
    // Must stay declared before path: members are initialised in declaration order, and path is
    // built from dir.
    TempFolder dir{L"proc"};
    std::wstring path;
    explicit IdleCopy(const wchar_t* name) : path(dir / name) {
        EXPECT_TRUE(CopyFileW(TestSupport::FixtureProgram(L"idle_process").c_str(), path.c_str(), FALSE));
    }
};

}  // namespace

TEST(GetProcessoAberto, FindsARunningExecutableByItsWholeNameInAnyLetterCase) {
    IdleCopy exe(L"bds.exe");
    // The name must be free before the copy starts, so a bds.exe already running on the machine
    // fails the test here.
    EXPECT_FALSE(TSistema::GetProcessoAberto(L"BDS.EXE"));
    {
        // Declared after the copy, so this object is destroyed before the one that holds the
        // folder of its executable.
        RunningProgram bds(exe.path, L"120");
        const struct {
            const wchar_t* name;
            bool expected;
        } cases[] = {
            {L"BDS.EXE", true}, {L"bds.exe", true}, {L"Bds.Exe", true},
            // Parts of the name, or more than it, do not match.
            {L"BDS", false}, {L"DS.EXE", false}, {L"bds.ex", false}, {L"bds.exe ", false}, {L"xbds.exe", false},
            {L"", false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(Text::ToUtf8(c.name));
            EXPECT_EQ(TSistema::GetProcessoAberto(c.name), c.expected);
        }
        bds.Terminate();
        // Asked straight after Terminate, so the process must be gone from the search by the time
        // that call returns.
        EXPECT_FALSE(TSistema::GetProcessoAberto(L"BDS.EXE"));
    }
}

// The 32-bit program on 64-bit Windows sees the 64-bit IDE (bin64\\bds.exe, a 64-bit process) as any other.
TEST(GetProcessoAberto, SeesA64BitProcess) {
    TempFolder dir{L"proc64"};
    const std::wstring bin64 = dir / L"bin64";
    ASSERT_TRUE(CreateDirectoryW(bin64.c_str(), nullptr));
    const std::wstring exe = bin64 + L"\\bds.exe";
    ASSERT_TRUE(CopyFileW(TestSupport::FixtureProgram64(L"idle_process").c_str(), exe.c_str(), FALSE));
    EXPECT_FALSE(DelphiIdeIsRunning());
    RunningProgram bds(exe, L"120");
    unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, bds.ProcessId()));
    BOOL wow64 = TRUE;
    ASSERT_TRUE(process && IsWow64Process(process.get(), &wow64));
    EXPECT_FALSE(wow64) << "the stand-in IDE is not a 64-bit process";
    EXPECT_TRUE(TSistema::GetProcessoAberto(L"BDS.EXE"));
    EXPECT_TRUE(DelphiIdeIsRunning());
    bds.Terminate();
    EXPECT_FALSE(DelphiIdeIsRunning());
}

TEST(GetProcessoAberto, FoldsOnlyTheAsciiLetters) {
    IdleCopy exe(L"Instalação.exe");
    RunningProgram program(exe.path, L"120");
    EXPECT_TRUE(TSistema::GetProcessoAberto(L"Instalação.exe"));
    // Here just the ASCII letters change case. The next check also changes ç and ã, which are
    // compared as they are, and finds nothing.
    EXPECT_TRUE(TSistema::GetProcessoAberto(L"INSTALAçãO.EXE"));
    EXPECT_FALSE(TSistema::GetProcessoAberto(L"INSTALAÇÃO.EXE"));
}
