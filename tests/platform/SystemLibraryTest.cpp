// DLLs loaded at run time come from System32, also when a DLL of that name lies beside the program.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/ProcessRunner.h"
#include "rtl/Text.h"

namespace {

std::wstring SystemFolderFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, n) + L"\\" + name;
}

// The machine a PE file is built for (IMAGE_FILE_MACHINE_I386, _AMD64), read through this process's eyes.
WORD PeMachine(const std::wstring& path) {
    const std::string bytes = TestSupport::ReadFileBytes(path);
    if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return 0;
    LONG header = 0;
    std::memcpy(&header, bytes.data() + offsetof(IMAGE_DOS_HEADER, e_lfanew), sizeof header);
    WORD machine = 0;
    if (header <= 0 || bytes.size() < size_t(header) + 6) return 0;
    std::memcpy(&machine, bytes.data() + header + 4, sizeof machine);
    return machine;
}

constexpr WORD kOwnMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;

}  // namespace

TEST(SystemLibrary, APlantedDllBesideTheProgramIsNeverLoaded) {
    // The program and a DLL named xmllite.dll (a resource-only module) in one folder, as a download folder
    // may hold them.
    TestSupport::TempFolder folder(L"planted");
    const std::wstring program = folder / L"dll_search.exe";
    const std::wstring planted = folder / L"xmllite.dll";
    ASSERT_TRUE(CopyFileW(TestSupport::FixtureProgram(L"dll_search").c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(TestSupport::FixtureModule(L"coreide").c_str(), planted.c_str(), FALSE));

    // Each way of loading runs in a process of its own: a process that holds a module of that name gets
    // that module again, whatever the search.
    auto loaded = [&](const wchar_t* mode) {
        const auto result = ProcessRunner::Run(L"\"" + program + L"\" " + mode);
        EXPECT_TRUE(result.Succeeded()) << Text::ToUtf8(mode) << ": " << Text::ToUtf8(result.Output);
        return Text::Trim(result.Output);
    };
    // Loaded by bare name with the default search, the planted DLL wins: this is what the program must avoid.
    EXPECT_TRUE(Text::AnsiSameText(loaded(L"bare"), planted)) << "the default search no longer prefers the program's folder";
    // The system folder's DLL, of the program's own bitness: a 32-bit program under WOW64 gets SysWOW64's (which
    // Windows reports by that name, and which it also reaches as System32 through the file system redirection).
    const std::wstring system = SystemFolderFile(L"xmllite.dll");
    for (const wchar_t* mode : {L"restricted", L"system"}) {
        const std::wstring path = loaded(mode);
        EXPECT_TRUE(TestSupport::SameFile(path, system)) << Text::ToUtf8(mode) << " loaded " << Text::ToUtf8(path);
        EXPECT_EQ(PeMachine(path), kOwnMachine) << Text::ToUtf8(path);
        EXPECT_FALSE(TestSupport::SameFile(path, planted));
    }
}

// File system redirection: System32 holds the DLLs of the process's own bitness; a 32-bit process under WOW64
// reaches the real (64-bit) System32 only through Sysnative.
TEST(SystemLibrary, TheSystemFolderIsThatOfTheProcesssBitness) {
    EXPECT_EQ(PeMachine(SystemFolderFile(L"kernel32.dll")), kOwnMachine);
    wchar_t windows[MAX_PATH];
    const std::wstring windowsFolder(windows, GetWindowsDirectoryW(windows, MAX_PATH));
    if (TestSupport::IsWow64Process()) {
        wchar_t wow64[MAX_PATH];
        const std::wstring wow64Folder(wow64, GetSystemWow64DirectoryW(wow64, MAX_PATH));
        EXPECT_TRUE(TestSupport::SameFile(SystemFolderFile(L"kernel32.dll"), wow64Folder + L"\\kernel32.dll"));
        EXPECT_EQ(PeMachine(windowsFolder + L"\\Sysnative\\kernel32.dll"), IMAGE_FILE_MACHINE_AMD64);
    } else {
        EXPECT_FALSE(FileSystem::DirectoryExists(windowsFolder + L"\\Sysnative")) << "Sysnative is seen by 32-bit programs only";
    }
}
