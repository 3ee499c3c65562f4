/*
 * Builds small folder trees in a temporary folder and checks what the folder listing and the file
 * listing of TGlobal report for them. Both add full paths to a list that the caller supplies, so
 * some tests put an entry in it first and check that it survives. The flag in the middle chooses
 * between one level and the whole tree. Both listings turn on one rule: an entry is a folder when
 * its attributes equal the directory attribute exactly, and otherwise it counts as a file and is
 * not entered. Paths are mostly sorted before comparing, as the order of siblings is left to the
 * file system.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestSupport.h"
#include "common/QZGlobal.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using TestSupport::TempFolder;

namespace {

// The parameter is a copy, so sorting it leaves the caller's list in the order the listing
// produced.
std::vector<std::wstring> Sorted(std::vector<std::wstring> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// Missing parent folders are created too, so a nested path needs one call. An existing folder is
// accepted, which lets a later call add attributes to it. ASSERT_TRUE leaves just this helper: on
// a failure the calling test goes on with the failure recorded.
void MakeFolder(const std::wstring& path, DWORD attributes = 0) {
    ASSERT_TRUE(FileSystem::ForceDirectories(path));
    if (attributes) {
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY));
    }
}

}  // namespace

TEST(GetListDiretorios, SameFullPathsWithOrWithoutTheTrailingBackslash) {
    TempFolder dir(L"listas ção");
    MakeFolder(dir / L"uni-1.0");
    MakeFolder(dir / L"uni-1.0\\Demos");
    MakeFolder(dir / L"Ação");
    TestSupport::WriteFileBytes(dir / L"leiame.txt", "x");

    TStringList without, with;
    TGlobal::GetListDiretorios(dir.Path(), false, without);
    TGlobal::GetListDiretorios(dir.Path() + L"\\", false, with);
    // The file leiame.txt and the nested folder Demos must both be absent: a flat folder listing
    // gives the direct subfolders and nothing else.
    const std::vector<std::wstring> expected{dir / L"Ação", dir / L"uni-1.0"};
    EXPECT_EQ(Sorted(without.Items()), expected);
    // Compared unsorted, so the two calls must agree in order as well, and a backslash already
    // present must not be doubled.
    EXPECT_EQ(with.Items(), without.Items());

    // A trailing slash is not a separator: a backslash is still added after it, and the folder is
    // still found, as the system reads "/\" as one separator.
    TStringList slash;
    TGlobal::GetListDiretorios(dir.Path() + L"/", false, slash);
    ASSERT_EQ(slash.Count(), 2);
    for (const auto& entry : slash) EXPECT_TRUE(Text::StartsWith(entry, dir.Path() + L"/\\")) << Text::ToUtf8(entry);
}

TEST(GetListDiretorios, RecursiveListingIsPreOrderAndKeepsWhatTheListHeld) {
    TempFolder dir(L"listas");
    MakeFolder(dir / L"A\\A1\\A11");
    MakeFolder(dir / L"A\\A2");
    MakeFolder(dir / L"B");

    TStringList list;
    list.Add(L"antes");
    TGlobal::GetListDiretorios(dir.Path(), true, list);
    // The entry held before plus five folders: A, A1, A11, A2 and B.
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list[0], L"antes");
    // Every folder comes after its parent, and its own subfolders follow it before the next sibling.
    std::vector<std::wstring> got(list.Items().begin() + 1, list.Items().end());
    EXPECT_EQ(Sorted(got), Sorted({dir / L"A", dir / L"A\\A1", dir / L"A\\A1\\A11", dir / L"A\\A2", dir / L"B"}));
    // Pre-order: the folders below each folder follow it directly, before anything else.
    for (size_t i = 0; i < got.size(); ++i) {
        // Moves j past the run of descendants that follows entry i. With A, A\A1, A\A1\A11, A\A2,
        // B, the run for A ends at index 4 and the run for A\A1 at index 3. The added backslash
        // keeps a sibling that merely begins with the same letters from counting as a descendant.
        size_t j = i + 1;
        while (j < got.size() && Text::StartsWith(got[j], got[i] + L"\\")) ++j;
        // Once the run has ended, a further descendant would mean that the listing left the folder
        // and came back to it.
        for (size_t k = j; k < got.size(); ++k)
            EXPECT_FALSE(Text::StartsWith(got[k], got[i] + L"\\")) << Text::ToUtf8(got[k]) << " strays from its parent";
    }
}

TEST(Listings, AFolderWithAnyFurtherAttributeIsAFileToTheListings) {
    TempFolder dir(L"atributos");
    // The control case: a folder without further attributes, which both listings must enter.
    MakeFolder(dir / L"plana\\dentro");
    TestSupport::WriteFileBytes(dir / L"plana\\f.txt", "x");
    struct Case {
        const wchar_t* name;
        DWORD attributes;
    };
    const Case cases[] = {{L"arquivo", FILE_ATTRIBUTE_ARCHIVE},
                          {L"somente-leitura", FILE_ATTRIBUTE_READONLY},
                          {L"sem-indice", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
                          {L"oculta", FILE_ATTRIBUTE_HIDDEN},
                          {L"sistema", FILE_ATTRIBUTE_SYSTEM}};
    for (const auto& c : cases) {
        MakeFolder(dir / c.name);
        // The inner file shows later whether the file listing went into the folder.
        TestSupport::WriteFileBytes(dir / c.name + L"\\interno.txt", "x");
    }
    // The attributes are set in a second pass, when the inner files already exist, so no file has
    // to be created in a folder that is already read-only, hidden or system.
    for (const auto& c : cases) MakeFolder(dir / c.name, c.attributes);

    TStringList folders, files;
    TGlobal::GetListDiretorios(dir.Path(), true, folders);
    TGlobal::GetListArquivos(dir.Path(), true, files);
    // IndexOf gives a negative number for a path that is not in the list, so the checks compare
    // with 0.
    EXPECT_GE(folders.IndexOf(dir / L"plana\\dentro"), 0);
    EXPECT_GE(files.IndexOf(dir / L"plana\\f.txt"), 0);
    // A plain folder is entered but is not itself an entry of the file listing.
    EXPECT_LT(files.IndexOf(dir / L"plana"), 0);
    int kept = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.name));
        // Some file systems keep only some of these attributes on a folder; a folder left with the directory
        // attribute alone is a plain folder to both listings.
        const bool plain = GetFileAttributesW((dir / c.name).c_str()) == FILE_ATTRIBUTE_DIRECTORY;
        // Counts the folders that really carry a further attribute. Without it the loop would also
        // pass on a file system that dropped all the attributes, and the rule would go untested.
        kept += plain ? 0 : 1;
        EXPECT_EQ(folders.IndexOf(dir / c.name) >= 0, plain);
        EXPECT_EQ(files.IndexOf(dir / c.name) >= 0, !plain) << "listed like a file";
        EXPECT_EQ(files.IndexOf(dir / c.name + L"\\interno.txt") >= 0, plain) << "entered only when plain";
    }
    EXPECT_GE(kept, 2) << "hidden and system folders at least must carry their attribute";
}

TEST(GetListArquivos, TakesHiddenAndSystemFilesAndDotEntriesThatAreNotPlainFolders) {
    TempFolder dir(L"arquivos");
    TestSupport::WriteFileBytes(dir / L"normal.txt", "x");
    TestSupport::WriteFileBytes(dir / L"oculto.txt", "x");
    TestSupport::WriteFileBytes(dir / L"sistema.sys", "x");
    ASSERT_TRUE(SetFileAttributesW((dir / L"oculto.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW((dir / L"sistema.sys").c_str(), FILE_ATTRIBUTE_SYSTEM));
    MakeFolder(dir / L"sub");
    TestSupport::WriteFileBytes(dir / L"sub\\b.txt", "x");

    TStringList flat;
    flat.Add(L"primeiro");
    // The trailing backslash must not show up twice in the paths compared below.
    TGlobal::GetListArquivos(dir.Path() + L"\\", false, flat);
    EXPECT_EQ(flat[0], L"primeiro");
    // The braces build a vector from the two iterators, which leaves out the entry added
    // beforehand. Neither the folder sub nor the file inside it may appear at this level.
    EXPECT_EQ(Sorted({flat.Items().begin() + 1, flat.Items().end()}),
              Sorted({dir / L"normal.txt", dir / L"oculto.txt", dir / L"sistema.sys"}));

    TStringList deep;
    TGlobal::GetListArquivos(dir.Path(), true, deep);
    // Recursion adds the file inside sub, while sub itself stays out because it is a plain folder.
    EXPECT_EQ(Sorted(deep.Items()),
              Sorted({dir / L"normal.txt", dir / L"oculto.txt", dir / L"sistema.sys", dir / L"sub\\b.txt"}));

    // The "." and ".." entries of a folder are listed among the files whenever the system reports them
    // with more than the directory attribute.
    MakeFolder(dir / L"ro", FILE_ATTRIBUTE_READONLY);
    // This file lies beside the folder ro, not in it, so a listing of ro must not pick it up.
    TestSupport::WriteFileBytes(dir / L"x.txt", "x");
    // What the system reports for "." decides the expectation below, since not every file system
    // keeps the read-only bit on a folder.
    DWORD dotAttributes = 0;
    for (const auto& e : FileSystem::ListEntries(dir / L"ro\\*.*"))
        if (e.Name == L".") dotAttributes = e.Attributes;
    TStringList ro;
    TGlobal::GetListArquivos(dir / L"ro", false, ro);
    if (dotAttributes != FILE_ATTRIBUTE_DIRECTORY) {
        EXPECT_GE(ro.IndexOf(dir / L"ro\\."), 0);
    } else {
        // With plain dot entries the empty folder has nothing to list.
        EXPECT_EQ(ro.Count(), 0);
    }
}

TEST(Listings, MissingFolderAddsNothing) {
    TempFolder dir(L"listas");
    TStringList list;
    list.Add(L"fica");
    // A folder that does not exist is no error for either listing, even with recursion: the call
    // returns and the list keeps just what it held.
    TGlobal::GetListArquivos(dir / L"nao existe", true, list);
    TGlobal::GetListDiretorios(dir / L"nao existe", true, list);
    EXPECT_EQ(list.Items(), std::vector<std::wstring>{L"fica"});
}
