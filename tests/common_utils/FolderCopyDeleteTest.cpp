#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/QZUtils.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using TestSupport::TempFolder;

namespace {

// src\a.txt, src\Sub\b.txt, src\Sub\Ção\c.txt
void MakeTree(const std::wstring& root) {
    TestSupport::WriteFileBytes(root + L"\\a.txt", "a");
    TestSupport::WriteFileBytes(root + L"\\Sub\\b.txt", "b");
    TestSupport::WriteFileBytes(root + L"\\Sub\\Ção\\c.txt", "c");
}

void ExpectTree(const std::wstring& root) {
    EXPECT_EQ(TestSupport::ReadFileBytes(root + L"\\a.txt"), "a");
    EXPECT_EQ(TestSupport::ReadFileBytes(root + L"\\Sub\\b.txt"), "b");
    EXPECT_EQ(TestSupport::ReadFileBytes(root + L"\\Sub\\Ção\\c.txt"), "c");
}

}  // namespace

TEST(CopyDir, CopiesATreeUnderTheNameOfAMissingDestination) {
    TempFolder dir(L"copy ção");
    MakeTree(dir / L"uniGUI");
    ASSERT_TRUE(TUtils::CopyDir(dir / L"uniGUI", dir / L"Destino\\tarvex"));
    ExpectTree(dir / L"Destino\\tarvex");
    ExpectTree(dir / L"uniGUI");  // the source stays
}

TEST(CopyDir, CopiesIntoAnExistingDestinationAsASubfolder) {
    TempFolder dir(L"copy");
    MakeTree(dir / L"src");
    ASSERT_TRUE(CreateDirectoryW((dir / L"dest").c_str(), nullptr));
    ASSERT_TRUE(TUtils::CopyDir(dir / L"src", dir / L"dest"));
    ExpectTree(dir / L"dest\\src");
}

TEST(CopyDir, FailsForAMissingSourceOrAWildcardPath) {
    TempFolder dir(L"copy");
    EXPECT_FALSE(TUtils::CopyDir(dir / L"missing", dir / L"dest"));
    EXPECT_FALSE(FileSystem::DirectoryExists(dir / L"dest"));

    // Wildcards would widen the copy to whatever matches: refused before the shell sees them.
    MakeTree(dir / L"src");
    for (const wchar_t* from : {L"src\\*", L"src\\*.*", L"sr?", L"src\\Sub\\?"}) {
        SCOPED_TRACE(Text::ToUtf8(from));
        EXPECT_FALSE(TUtils::CopyDir(dir / from, dir / L"dest"));
        EXPECT_FALSE(FileSystem::DirectoryExists(dir / L"dest"));
    }
    EXPECT_FALSE(TUtils::CopyDir(dir / L"src", dir / L"dest*"));
    EXPECT_FALSE(TUtils::CopyDir(dir / L"src", dir / L"de?t"));
    EXPECT_TRUE(TestSupport::ReadFileBytes(dir / L"src\\a.txt") == "a");
}

TEST(DelDir, DeletesATreeForGood) {
    TempFolder dir(L"del ção");
    MakeTree(dir / L"alvo");
    SetFileAttributesW((dir / L"alvo\\Sub\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    TestSupport::WriteFileBytes(dir / L"irmão.txt", "keep");
    EXPECT_TRUE(TUtils::DelDir(dir / L"alvo"));
    EXPECT_FALSE(FileSystem::DirectoryExists(dir / L"alvo"));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir / L"irmão.txt"), "keep");
}

TEST(DelDir, FailsForAMissingFolderAndRefusesWildcards) {
    TempFolder dir(L"del");
    EXPECT_FALSE(TUtils::DelDir(dir / L"missing"));
    EXPECT_FALSE(TUtils::DelDir(L""));

    MakeTree(dir / L"keep");
    for (const wchar_t* path : {L"keep\\*", L"keep\\*.*", L"kee?", L"*", L"keep\\Sub\\*.txt"}) {
        SCOPED_TRACE(Text::ToUtf8(path));
        EXPECT_FALSE(TUtils::DelDir(dir / path));
        ExpectTree(dir / L"keep");
    }
}
