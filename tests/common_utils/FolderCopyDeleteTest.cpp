/*
 * Runs TUtils::CopyDir and TUtils::DelDir on real folders and judges them by what is left on disk
 * as well as by the returned bool. MakeTree lays down a small three-level tree and ExpectTree
 * reads it back, so one pair of helpers proves both that a copy is complete and that a refused
 * call changed nothing. Each test works inside its own TempFolder; Sentinel adds a second one
 * outside the deleted tree to show whether a delete followed a link. The refusal tests go through
 * a table of path shapes and check the disk after every entry. One of them also moves the
 * process's current folder and has to put it back.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/QZUtils.h"
#include "platform/FileSystem.h"
#include "platform/FolderLinks.h"
#include "platform/FolderPathCheck.h"
#include "rtl/Text.h"

using TestSupport::TempFolder;

namespace {

// src\a.txt, src\Sub\b.txt, src\Sub\Ção\c.txt
void MakeTree(const std::wstring& root) {
    TestSupport::WriteFileBytes(root + L"\\a.txt", "a");
    TestSupport::WriteFileBytes(root + L"\\Sub\\b.txt", "b");
    TestSupport::WriteFileBytes(root + L"\\Sub\\Ção\\c.txt", "c");
}

// Compares contents, so a file that was created but left empty fails too. Extra files go
// unnoticed, which is why the callers check unwanted folders separately.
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
    // Creating dest first is what changes the outcome: the tree is now expected in dest\src
    // instead of in dest itself.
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
    // Windows refuses to delete a read-only file with a plain delete call, so this file makes sure
    // DelDir copes with the attribute.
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
    // Each pattern would match something real, and "*" would even match keep itself, so the whole
    // tree is checked again after every call.
    for (const wchar_t* path : {L"keep\\*", L"keep\\*.*", L"kee?", L"*", L"keep\\Sub\\*.txt"}) {
        SCOPED_TRACE(Text::ToUtf8(path));
        EXPECT_FALSE(TUtils::DelDir(dir / path));
        ExpectTree(dir / L"keep");
    }
}

namespace {
// A folder outside the one deleted, with files that must survive: what a link inside the deleted folder points to.
struct Sentinel {
    TempFolder folder{L"sentinel"};
    Sentinel() {
        TestSupport::WriteFileBytes(folder / L"keep.txt", "keep");
        TestSupport::WriteFileBytes(folder / L"Sub\\keep2.txt", "keep2");
    }
    // Tests for existence only; one file at the top and one in Sub show a delete that went in at
    // either level.
    bool Intact() const {
        return FileSystem::FileExists(folder / L"keep.txt") && FileSystem::FileExists(folder / L"Sub\\keep2.txt");
    }
};
}  // namespace

TEST(DelDir, RemovesLinksAsLinksNeverWhatTheyPointTo) {
    Sentinel outside;
    TempFolder dir(L"links");
    MakeTree(dir / L"victim");
    // The links sit at two depths, and toSub points at the inner folder. A delete that walked
    // through any of them would take keep.txt or keep2.txt with it.
    TestSupport::MakeFolderLink(dir / L"victim\\atTop", outside.folder.Path());
    TestSupport::MakeFolderLink(dir / L"victim\\Sub\\deeper", outside.folder.Path());
    TestSupport::MakeFolderLink(dir / L"victim\\Sub\\toSub", outside.folder / L"Sub");

    EXPECT_TRUE(TUtils::DelDir(dir / L"victim"));
    EXPECT_FALSE(FileSystem::DirectoryExists(dir / L"victim"));
    EXPECT_TRUE(outside.Intact());

    // A path that is itself a link: the link goes, its target stays.
    TestSupport::MakeFolderLink(dir / L"alias", outside.folder.Path());
    EXPECT_TRUE(TUtils::DelDir(dir / L"alias"));
    EXPECT_FALSE(FolderLinks::IsLink(dir / L"alias"));
    EXPECT_FALSE(FileSystem::DirectoryExists(dir / L"alias"));
    EXPECT_TRUE(outside.Intact());
}

TEST(DelDir, RefusesRootsRelativePathsAndDotSegmentsWithoutCallingTheShell) {
    Sentinel outside;
    TempFolder dir(L"refuse");
    MakeTree(dir / L"target");
    TestSupport::WriteFileBytes(dir / L"beside.txt", "beside");
    // Relative shapes resolve against the current folder, here a folder of this test's own (never the build drive).
    const std::wstring saved = FileSystem::CurrentDirectory();
    FileSystem::ChangeCurrentDirectory(dir / L"target");
    // Two characters give the bare drive, so drive + L"Sub" below becomes "C:Sub", which is
    // relative to the current folder of that drive and not a full path.
    const std::wstring drive = dir.Path().substr(0, 2);  // such as "C:"
    // The last entry hides a null character after target: code that reads it as a C string would
    // see only the path of target and delete it.
    const std::wstring refused[] = {
        L"\\", drive, drive + L"\\", drive + L"/", L"S:", L"S:\\", L".", L"..", L"..\\..", L".\\Sub", L"Sub", L"Sub\\..",
        drive + L"Sub", dir / L"target\\..", dir / L"target\\Sub\\..\\..", dir / L"target\\.", dir / L"target\\.\\Sub",
        dir / L"target\\...", dir / L"target\\.. ", dir / L"target/../target", L"\\\\server", L"\\\\server\\share",
        L"\\\\server\\share\\", L"\\\\?\\" + dir / L"target", L"\\\\.\\" + dir / L"target", dir / L"target\\*", dir / L"tar?et",
        std::wstring(L"") , std::wstring(dir / L"target") + std::wstring(1, L'\0') + L"x"};
    for (const std::wstring& path : refused) {
        SCOPED_TRACE(Text::ToUtf8(path));
        // Never hand a shape to the real routine that the check would let through: the shell would delete a drive.
        const auto reason = FolderPathCheck::Refusal(path);
        // An ASSERT leaves the test at once, so DelDir is not reached for a shape that Refusal
        // accepts; an EXPECT would carry on into the call.
        ASSERT_TRUE(reason.has_value());
        EXPECT_FALSE(TUtils::DelDir(path));
        ExpectTree(dir / L"target");
        EXPECT_EQ(TestSupport::ReadFileBytes(dir / L"beside.txt"), "beside");
        EXPECT_TRUE(outside.Intact());
    }
    // The current folder is shared by the whole process, and Windows does not remove a folder
    // while a process has it as its current one.
    FileSystem::ChangeCurrentDirectory(saved);
    // A full path of a folder inside passes and deletes that folder only.
    EXPECT_FALSE(FolderPathCheck::Refusal(dir / L"target\\Sub").has_value());
    EXPECT_TRUE(TUtils::DelDir(dir / L"target\\Sub"));
    EXPECT_FALSE(FileSystem::DirectoryExists(dir / L"target\\Sub"));
    EXPECT_TRUE(FileSystem::FileExists(dir / L"target\\a.txt"));
}

TEST(CopyDir, RefusesACopyIntoItselfAndRootsWithoutCallingTheShell) {
    TempFolder dir(L"copyself");
    MakeTree(dir / L"src");
    const std::wstring src = dir / L"src";
    // Where the volume keeps 8.3 names, this is another spelling of the same folder, which a plain
    // text comparison with src would miss.
    const std::wstring shortSrc = FileSystem::ShortPathName(src);
    // Overlap is tried in both directions. Copying src\Sub into the existing src would land on
    // src\Sub, the source itself. The three-character prefix is a drive root such as "C:\", used
    // once as source and once as destination.
    const std::pair<std::wstring, std::wstring> refused[] = {
        {src, src}, {src, src + L"\\"}, {src, src + L"\\Sub\\copy"}, {src, src + L"\\new"}, {src + L"\\Sub", src},
        {src, Text::UpperCaseAscii(src) + L"\\x"}, {src, shortSrc + L"\\x"}, {src + L"\\Sub\\Ção", src},
        {L"\\", dir / L"dest"}, {dir.Path().substr(0, 3), dir / L"dest"}, {src, dir.Path().substr(0, 3)}, {L"src", dir / L"dest"},
        {src, L"dest"}, {src + L"\\..", dir / L"dest"}, {src, dir / L"dest\\..\\other"}};
    for (const auto& [from, to] : refused) {
        SCOPED_TRACE(Text::ToUtf8(from + L" -> " + to));
        EXPECT_FALSE(TUtils::CopyDir(from, to));
        ExpectTree(src);
        EXPECT_FALSE(FileSystem::DirectoryExists(src + L"\\Sub\\copy"));
        EXPECT_FALSE(FileSystem::DirectoryExists(src + L"\\new"));
        // For the pair {src, src} the rule for existing destinations would place the copy here.
        EXPECT_FALSE(FileSystem::DirectoryExists(src + L"\\src"));
        EXPECT_FALSE(FileSystem::DirectoryExists(dir / L"dest"));
    }
    // Siblings whose names share a beginning do not overlap.
    ASSERT_TRUE(TUtils::CopyDir(src, dir / L"src-copy"));
    ExpectTree(dir / L"src-copy");
}
