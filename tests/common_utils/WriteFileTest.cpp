#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/QZUtils.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

using TestSupport::TempFolder;

TEST(WriteFile, CreatesMissingFoldersAndAppendsOneLinePerCall) {
    TempFolder dir(L"log");
    const std::wstring file = dir / L"Log\\Delphi ção\\Sub\\01012024120000.log";
    TUtils::WriteFile(file, "first");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "first\r\n");
    TUtils::WriteFile(file, "");
    // Bytes go out as given: 0xE7 is "ç" in the ANSI code page, no conversion and no byte-order mark.
    TUtils::WriteFile(file, "Instala\xE7\xE3o");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "first\r\n\r\nInstala\xE7\xE3o\r\n");
}

TEST(WriteFile, AppendsToAnExistingFileWithoutLineEnd) {
    TempFolder dir(L"log");
    TestSupport::WriteFileBytes(dir / L"a.log", "old");
    TUtils::WriteFile(dir / L"a.log", "new");
    EXPECT_EQ(TestSupport::ReadFileBytes(dir / L"a.log"), "oldnew\r\n");
}

TEST(WriteFile, FailuresReachTheCaller) {
    TempFolder dir(L"log");
    // A file stands where a folder of the path should be.
    TestSupport::WriteFileBytes(dir / L"blocker", "x");
    EXPECT_THROW(TUtils::WriteFile(dir / L"blocker\\sub\\a.log", "m"), Win32Error);
    // The path names a folder.
    EXPECT_THROW(TUtils::WriteFile(dir.Path(), "m"), Win32Error);
    // Another opener holds the file without sharing.
    const std::wstring file = dir / L"held.log";
    TUtils::WriteFile(file, "one");
    {
        unique_hfile held(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_THROW(TUtils::WriteFile(file, "two"), Win32Error);
    }
    TUtils::WriteFile(file, "three");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "one\r\nthree\r\n");
}
