#include <gtest/gtest.h>

#include <thread>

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
    // Another opener holds the file without sharing for longer than WriteFile waits.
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

TEST(WriteFile, WaitsForAReaderThatHoldsTheFileForAMoment) {
    TempFolder dir(L"log");
    const std::wstring file = dir / L"busy.log";
    TUtils::WriteFile(file, "one");
    // A reader (a log viewer, a virus scanner) has the file open, not shared, and lets it go shortly after.
    unique_hfile held(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    std::thread reader([&held] {
        Sleep(300);
        held.reset();
    });
    EXPECT_NO_THROW(TUtils::WriteFile(file, "two"));
    reader.join();
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "one\r\ntwo\r\n");
}
