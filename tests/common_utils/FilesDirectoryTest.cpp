/*
 * Checks both overloads of TUtils::GetFilesDirectory, with and without an extension, on folders
 * filled for the purpose. The function hands back a new list of bare names, not full paths, and
 * does not descend into subfolders. An entry is left out as a folder when its attributes are the
 * directory attribute alone, so system and hidden folders are listed like files. Names are sorted
 * before comparing, as the order of the entries is not part of what is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "common/QZUtils.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using TestSupport::TempFolder;

namespace {

// Sorts by character code: "." comes before the letters, capitals before small letters, and Ü
// after all of ASCII. The expected lists must be written in that order.
std::vector<std::wstring> Sorted(const TStringList& list) {
    std::vector<std::wstring> items = list.Items();
    std::sort(items.begin(), items.end());
    return items;
}

// A.pas, B.PAS, C.dfm, a plain folder, a system folder and a hidden folder (Wine keeps no read-only bit on folders).
void MakeSample(const TempFolder& dir) {
    for (const wchar_t* name : {L"A.pas", L"B.PAS", L"C.dfm"}) TestSupport::WriteFileBytes(dir / name, "x");
    for (const wchar_t* name : {L"Plain", L"System", L"Hidden"}) ASSERT_TRUE(CreateDirectoryW((dir / name).c_str(), nullptr));
    // The results of these two calls are not looked at here; the test that uses the sample checks
    // the attributes before it relies on them.
    SetFileAttributesW((dir / L"System").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesW((dir / L"Hidden").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace

TEST(GetFilesDirectory, FiltersByExactExtensionAndSkipsOnlyPlainFolders) {
    TempFolder dir(L"files");
    MakeSample(dir);
    // The expectations hold just for these attributes. If the new folder took on a further bit
    // from its surroundings, Plain would be listed as well.
    ASSERT_EQ(GetFileAttributesW((dir / L"Plain").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    ASSERT_NE(GetFileAttributesW((dir / L"System").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    ASSERT_NE(GetFileAttributesW((dir / L"Hidden").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    struct Case {
        std::wstring path;
        const wchar_t* extension;  // nullptr: the overload without extension
        std::vector<std::wstring> expected;
    };
    // The extension includes its dot and is compared with letter case: ".pas" finds A.pas but not
    // B.PAS, and "pas" finds nothing.
    const Case cases[] = {
        {dir.Path(), L".pas", {L"A.pas"}},
        {dir.Path() + L"\\", L".pas", {L"A.pas"}},
        {dir.Path(), L".PAS", {L"B.PAS"}},
        {dir.Path(), L".dfm", {L"C.dfm"}},
        {dir.Path(), L"pas", {}},
        // An empty extension matches the names without a dot: here the folders that are listed at all.
        {dir.Path(), L"", {L"Hidden", L"System"}},
        // Folders with further attribute bits count as entries; the plain one does not.
        {dir.Path(), nullptr, {L"A.pas", L"B.PAS", L"C.dfm", L"Hidden", L"System"}},
        {dir.Path() + L"\\", nullptr, {L"A.pas", L"B.PAS", L"C.dfm", L"Hidden", L"System"}},
        {dir / L"Missing", nullptr, {}},
        {dir / L"Missing", L".pas", {}},
        {dir / L"Plain", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Text::ToUtf8(c.path) << " ext=" << (c.extension ? Text::ToUtf8(c.extension) : "none"));
        // A null extension is not passed on; it selects the overload that takes the path alone.
        std::unique_ptr<TStringList> list =
            c.extension ? TUtils::GetFilesDirectory(c.path, c.extension) : TUtils::GetFilesDirectory(c.path);
        // Also holds for the missing folder: the result is an empty list, not a null pointer.
        ASSERT_TRUE(list);
        EXPECT_EQ(Sorted(*list), c.expected);
    }
}

TEST(GetFilesDirectory, ListsBareNamesWithNonAsciiLettersAndNoFolderPart) {
    TempFolder dir(L"listação");
    TestSupport::WriteFileBytes(dir / L"Configuração.pas", "x");
    TestSupport::WriteFileBytes(dir / L"Ünit.pas", "x");
    TestSupport::WriteFileBytes(dir / L"noext", "x");
    // A name that consists of the extension alone matches it too.
    TestSupport::WriteFileBytes(dir / L".pas", "x");
    auto list = TUtils::GetFilesDirectory(dir.Path(), L".pas");
    EXPECT_EQ(Sorted(*list), (std::vector<std::wstring>{L".pas", L"Configuração.pas", L"Ünit.pas"}));
    // Without an extension the file noext joins the three others.
    EXPECT_EQ(Sorted(*TUtils::GetFilesDirectory(dir.Path())),
              (std::vector<std::wstring>{L".pas", L"Configuração.pas", L"noext", L"Ünit.pas"}));
}
