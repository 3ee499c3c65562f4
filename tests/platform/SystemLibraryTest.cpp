// DLLs loaded at run time come from System32, also when a DLL of that name lies beside the program.
#include <gtest/gtest.h>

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
    const std::wstring system = SystemFolderFile(L"xmllite.dll");
    for (const wchar_t* mode : {L"restricted", L"system"}) {
        const std::wstring path = loaded(mode);
        EXPECT_TRUE(Text::AnsiSameText(path, system)) << Text::ToUtf8(mode) << " loaded " << Text::ToUtf8(path);
    }
}
