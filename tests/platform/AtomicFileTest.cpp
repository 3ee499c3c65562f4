// Replacing a file's contents in one step: the old contents survive every failure.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

namespace {
// Names of the folder's entries, "." and ".." left out.
std::vector<std::wstring> Entries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& e : FileSystem::ListEntries(folder + L"\\*"))
        if (e.Name != L"." && e.Name != L"..") names.push_back(e.Name);
    return names;
}
}  // namespace

TEST(AtomicFile, ReplacesTheContentsAndLeavesNoTemporaryFile) {
    TestSupport::TempFolder folder(L"atomic");
    const std::wstring file = folder / L"EnvOptions.proj";
    TestSupport::WriteFileBytes(file, "old contents that are longer");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN);

    AtomicFile::ReplaceContents(file, "new");

    EXPECT_EQ(TestSupport::ReadFileBytes(file), "new");
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"EnvOptions.proj"});
}

TEST(AtomicFile, AFailedReplaceLeavesTheOriginalAndRemovesTheTemporaryFile) {
    TestSupport::TempFolder folder(L"atomic");
    const std::wstring file = folder / L"EnvOptions.proj";
    TestSupport::WriteFileBytes(file, "original");

    {
        // Another program holds the file open without letting it be replaced, as a running IDE may.
        unique_hfile holder(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_THROW(AtomicFile::ReplaceContents(file, "replacement"), Win32Error);
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "original");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"EnvOptions.proj"});

    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    try {
        AtomicFile::ReplaceContents(file, "replacement");
        FAIL() << "a read-only file was replaced";
    } catch (const Win32Error& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_NE(e.Message().find(L"EnvOptions.proj"), std::wstring::npos) << e.what();
    }
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "original");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"EnvOptions.proj"});

    EXPECT_THROW(AtomicFile::ReplaceContents(folder / L"missing.proj", "x"), Win32Error);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"EnvOptions.proj"});
}

TEST(AtomicFile, WriteContentsCreatesAMissingFileInOneStepAndReplacesAnExistingOne) {
    TestSupport::TempFolder folder(L"atomic");
    const std::wstring file = folder / L"14032019093015.undo.json";

    AtomicFile::WriteContents(file, "first");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "first");
    AtomicFile::WriteContents(file, "");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"14032019093015.undo.json"});

    // The folder is not made: a missing one is the caller's mistake, and nothing is left behind.
    EXPECT_THROW(AtomicFile::WriteContents(folder / L"Log\\x.json", "x"), Win32Error);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::wstring>{L"14032019093015.undo.json"});
    // A folder in the file's place is refused, as ReplaceContents refuses it.
    CreateDirectoryW((folder / L"taken").c_str(), nullptr);
    EXPECT_THROW(AtomicFile::WriteContents(folder / L"taken", "x"), Win32Error);
    EXPECT_TRUE(FileSystem::DirectoryExists(folder / L"taken"));
}
