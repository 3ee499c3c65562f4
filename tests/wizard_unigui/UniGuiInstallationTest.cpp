/*
 * Exercises the search for an installed uniGUI and the copying of the tarvex folder into it, using
 * real registry keys and real folders on disk. The detection tests steer Detect, which takes no
 * arguments, by writing uninstall keys and dated folders first, then compare the entry and folder
 * it returns. The copy tests hand CopyTarvexFolder two folder texts and a log callback, then check
 * the outcome, the logged lines and the files left on disk. An existing destination is deleted
 * before the copy, so the refusal tests also check that the source files survive. Fixed registry
 * paths and, in one test, the process-wide current folder are shared state, so these tests must
 * not run side by side.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"
#include "install/UniGuiInstallation.h"

using TestSupport::ScopedRegistryKey;
using TestSupport::TempFolder;
namespace U = UniGuiInstallation;

namespace {

// The three uninstall keys are removed before and after each test.
class UniGuiKeys : public ::testing::Test {
protected:
    ScopedRegistryKey keyA{HKEY_LOCAL_MACHINE, U::UninstallKeyA};
    ScopedRegistryKey keyB{HKEY_LOCAL_MACHINE, U::UninstallKeyB};
    ScopedRegistryKey keyC{HKEY_LOCAL_MACHINE, U::UninstallKeyC};

    // An empty location leaves the InstallLocation value out altogether instead of writing an
    // empty one; this is how a test gets a key that exists but has no location.
    static void WriteKey(const wchar_t* path, const std::wstring& location, const std::wstring& name,
                         const std::wstring& displayName) {
        RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, path);
        if (!location.empty()) key.WriteString(L"InstallLocation", location);
        key.WriteString(L"Inno Setup CodeFile: Name", name);
        key.WriteString(L"DisplayName", displayName);
    }
};

// Everything below the day is the same on each call (12:00:00.000), so two folders given the same
// date get equal timestamps. The test of equal dates relies on this.
void SetFolderDate(const std::wstring& path, int year, int month, int day) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = 12;
    TestSupport::SetLastWriteTime(path, st);
}

// The date is set last because creating the folder stamps it with the current time. A failed
// ASSERT_TRUE returns only from this helper; the calling test carries on with the failure
// recorded.
void MakeVersionFolder(const std::wstring& path, int year, int month, int day) {
    ASSERT_TRUE(FileSystem::ForceDirectories(path));
    SetFolderDate(path, year, month, day);
}

}  // namespace

TEST_F(UniGuiKeys, OnlyKeyBWithACompleteEditionProposesTheNewestVersionFolder) {
    TempFolder fmsoft(L"FMSoft Framework");
    const std::wstring base = fmsoft.Path() + L"\\";  // Inno Setup stores the location with a backslash
    MakeVersionFolder(base + L"uniGUI\\uni-1.50.0.1480", 2019, 1, 10);
    MakeVersionFolder(base + L"uniGUI\\uni-1.70.0.1501", 2019, 2, 1);
    MakeVersionFolder(base + L"uniGUI\\Demos", 2020, 6, 1);  // newest, but never a version folder
    WriteKey(U::UninstallKeyB, base, L"uniGUI Complete", L"FMSoft uniGUI Complete Professional");

    const U::TDetection found = U::Detect();
    ASSERT_TRUE(found.Entry.has_value());
    EXPECT_EQ(found.Entry->CodeFileName, L"uniGUI Complete");
    EXPECT_EQ(found.Entry->DisplayName, L"FMSoft uniGUI Complete Professional");
    EXPECT_TRUE(found.Entry->WebPresent());
    EXPECT_TRUE(found.Entry->MobilePresent());
    // The folder of 1 February 2019 wins over the one of 10 January 2019, and the result ends with
    // a backslash although the folder was created without one.
    EXPECT_EQ(found.Folder, base + L"uniGUI\\uni-1.70.0.1501\\");
}

TEST_F(UniGuiKeys, KeyAWithALocationSkipsKeyBAndKeyCHasTheLastWord) {
    TempFolder a(L"fmsoft a"), b(L"fmsoft b"), c(L"fmsoft c");
    // Only key C's location gets a version folder, so the expected Folder shows that the location,
    // and not just the names, came from key C.
    MakeVersionFolder(c / L"uniGUI\\uni-2.0", 2019, 3, 3);
    WriteKey(U::UninstallKeyA, a.Path() + L"\\", L"Nome A", L"uniGUI Complete A");
    WriteKey(U::UninstallKeyB, b.Path() + L"\\", L"Nome B", L"uniGUI B");
    WriteKey(U::UninstallKeyC, c.Path() + L"\\", L"Nome C", L"FMSoft uniGUI Web");

    const U::TDetection found = U::Detect();
    ASSERT_TRUE(found.Entry.has_value());
    EXPECT_EQ(found.Entry->CodeFileName, L"Nome C");
    // No "complete" in the name, a location known: web yes, mobile no.
    EXPECT_TRUE(found.Entry->WebPresent());
    EXPECT_FALSE(found.Entry->MobilePresent());
    EXPECT_EQ(found.Folder, c / L"uniGUI\\uni-2.0\\");
}

TEST_F(UniGuiKeys, KeyBIsTheFallbackForAKeyAWithoutLocation) {
    TempFolder b(L"fmsoft b");
    MakeVersionFolder(b / L"uniGUI\\uni-1.0", 2019, 3, 3);
    // Key A's display name holds "COMPLETE" and key B's does not, so the mobile check below would
    // fail if key A's name were still the one in use.
    WriteKey(U::UninstallKeyA, L"", L"Nome A", L"uniGUI COMPLETE");
    WriteKey(U::UninstallKeyB, b.Path() + L"\\", L"Nome B", L"uniGUI Web");
    const U::TDetection found = U::Detect();
    ASSERT_TRUE(found.Entry.has_value());
    EXPECT_EQ(found.Entry->CodeFileName, L"Nome B");
    EXPECT_FALSE(found.Entry->MobilePresent());
    EXPECT_EQ(found.Folder, b / L"uniGUI\\uni-1.0\\");

    // Key A alone, without location and without "complete": neither edition is shown as present.
    RegKey::DeleteTree(HKEY_LOCAL_MACHINE, U::UninstallKeyB);
    // Only DisplayName changes, from "uniGUI COMPLETE" to "uniGUI"; the key still has no
    // InstallLocation. An entry is therefore found, but nothing in it speaks for an edition.
    RegKey::Create(HKEY_LOCAL_MACHINE, U::UninstallKeyA).WriteString(L"DisplayName", L"uniGUI");
    const U::TDetection alone = U::Detect();
    ASSERT_TRUE(alone.Entry.has_value());
    EXPECT_FALSE(alone.Entry->WebPresent());
    EXPECT_FALSE(alone.Entry->MobilePresent());
}

TEST_F(UniGuiKeys, DatesDecideInEitherListOrderAndTheFirstOfEqualDatesWins) {
    TempFolder fmsoft(L"fmsoft");
    WriteKey(U::UninstallKeyA, fmsoft.Path() + L"\\", L"n", L"uniGUI");
    // The newer date on the folder the system lists first, then on the one it lists last.
    MakeVersionFolder(fmsoft / L"uniGUI\\uni-a", 2019, 2, 1);
    MakeVersionFolder(fmsoft / L"uniGUI\\uni-b", 2019, 1, 10);
    EXPECT_EQ(U::Detect().Folder, fmsoft / L"uniGUI\\uni-a\\");
    // Swapping the two dates must swap the answer, which rules out a choice made by name or by
    // position in the listing.
    SetFolderDate(fmsoft / L"uniGUI\\uni-a", 2019, 1, 10);
    SetFolderDate(fmsoft / L"uniGUI\\uni-b", 2019, 2, 1);
    EXPECT_EQ(U::Detect().Folder, fmsoft / L"uniGUI\\uni-b\\");

    // Both folders now carry 1 February 2019.
    SetFolderDate(fmsoft / L"uniGUI\\uni-a", 2019, 2, 1);
    // The expected winner is read from the directory listing itself, because the order of entries
    // belongs to the file system and need not be alphabetical. With equal dates the first one
    // listed must stay chosen, so a later folder may replace it only when strictly newer.
    TStringList order;
    for (const auto& e : FileSystem::ListEntries(fmsoft / L"uniGUI\\*.*"))
        if (Text::StartsWith(e.Name, L"uni-")) order.Add(e.Name);
    ASSERT_EQ(order.Count(), 2);
    EXPECT_EQ(U::Detect().Folder, fmsoft / L"uniGUI\\" + order[0] + L"\\");
}

TEST_F(UniGuiKeys, NoKeyAndNoFolderGiveNothing) {
    const U::TDetection found = U::Detect();
    EXPECT_FALSE(found.Entry.has_value());
    // The default folder does not exist in the test prefix.
    ASSERT_FALSE(FileSystem::DirectoryExists(U::DefaultBaseFolder));
    EXPECT_EQ(found.Folder, L"");

    TempFolder empty(L"fmsoft");
    WriteKey(U::UninstallKeyC, empty.Path() + L"\\", L"n", L"uniGUI");
    EXPECT_EQ(U::Detect().Folder, L"");  // the location has no uniGUI folder
}

namespace {

// The log callback captures this, so a copied fixture would still append to the lines of the
// original; create it in place, one per test. The source files hold "novo" and "css", while the
// tests fill old copies with "velho", so the content tells which file is on disk.
struct CopyFixture {
    TempFolder root{L"raiz"};
    TempFolder unigui{L"uni gui"};
    std::vector<std::wstring> lines;
    U::TLogLine log = [this](const std::wstring& line) { lines.push_back(line); };

    CopyFixture() {
        TestSupport::WriteFileBytes(root / L"tarvex\\tarvex.js", "novo");
        TestSupport::WriteFileBytes(root / L"tarvex\\css\\tarvex.css", "css");
    }
};

}  // namespace

TEST(CopyTarvexFolder, ReplacesAnOldCopySoNoStaleFileSurvives) {
    CopyFixture f;
    // This file exists only in the old copy: a copy that merely overwrote files of the same name
    // would leave it behind.
    TestSupport::WriteFileBytes(f.unigui / L"uni-1.0\\tarvex\\antigo.js", "velho");
    TestSupport::WriteFileBytes(f.unigui / L"uni-1.0\\tarvex\\tarvex.js", "velho");
    ASSERT_EQ(U::TCopyOutcome::coCopied, U::CopyTarvexFolder(f.unigui / L"uni-1.0\\", f.root.Path() + L"\\", f.log));
    EXPECT_EQ(TestSupport::ReadFileBytes(f.unigui / L"uni-1.0\\tarvex\\tarvex.js"), "novo");
    EXPECT_EQ(TestSupport::ReadFileBytes(f.unigui / L"uni-1.0\\tarvex\\css\\tarvex.css"), "css");
    EXPECT_FALSE(FileSystem::FileExists(f.unigui / L"uni-1.0\\tarvex\\antigo.js"));
    // A blank line and the heading come before the result, which is why the other tests look for
    // the result at index 2.
    EXPECT_EQ(f.lines, (std::vector<std::wstring>{L"", L"COPIANDO PASTAS...", L"copia da pasta tarvex efetuada com sucesso."}));
}

TEST(CopyTarvexFolder, AMissingSourceIsLoggedWithBothPaths) {
    CopyFixture f;
    const std::wstring root = f.root.Path() + L"\\sem-tarvex\\";
    EXPECT_EQ(U::TCopyOutcome::coCopyFailed, U::CopyTarvexFolder(f.unigui.Path() + L"\\", root, f.log));
    ASSERT_EQ(f.lines.size(), 3u);
    // The line break is part of the one message, so the count stays at three. Both paths are shown
    // without a final separator.
    EXPECT_EQ(f.lines[2], L"falha ao copiar a pasta de: " + root + L"tarvex\r\npara: " + f.unigui.Path() + L"\\tarvex");
}

TEST(CopyTarvexFolder, ABlankUniGuiFolderOrTheSourceItselfIsRefusedAndNothingIsDeleted) {
    CopyFixture f;
    // Windows does not delete a folder that is a process's current one, so the earlier folder is
    // put back at the end, before the fixture goes out of scope.
    const std::wstring previous = FileSystem::CurrentDirectory();
    // With the root as the current folder, a bare "tarvex" would be the source itself.
    FileSystem::ChangeCurrentDirectory(f.root.Path());
    for (const wchar_t* blank : {L"", L"   "}) {
        // The log is emptied before each call, so the count of three and index 2 refer to that
        // call alone.
        f.lines.clear();
        EXPECT_EQ(U::TCopyOutcome::coNoUniGuiFolder, U::CopyTarvexFolder(blank, f.root.Path() + L"\\", f.log));
        ASSERT_EQ(f.lines.size(), 3u);
        EXPECT_EQ(f.lines[2], L"pasta do uniGUI não informada: a pasta tarvex não foi copiada.");
        EXPECT_EQ(TestSupport::ReadFileBytes(f.root / L"tarvex\\tarvex.js"), "novo");
    }
    f.lines.clear();
    // Here the destination works out as root\tarvex, the source itself; deleting the "old copy"
    // first would destroy the only files there are to copy.
    EXPECT_EQ(U::TCopyOutcome::coRefused, U::CopyTarvexFolder(f.root.Path() + L"\\", f.root.Path() + L"\\", f.log));
    EXPECT_EQ(TestSupport::ReadFileBytes(f.root / L"tarvex\\tarvex.js"), "novo");
    FileSystem::ChangeCurrentDirectory(previous);
}

TEST(CopyTarvexFolder, FolderTextsWithoutAFinalSeparatorGetOne) {
    CopyFixture f;
    // A sibling named like the destination run together must not be touched.
    TestSupport::WriteFileBytes(f.unigui / L"uni-1.0tarvex\\outro.js", "outro");
    // Neither text ends in a backslash, so the separator has to be supplied for the source as well
    // as for the destination.
    ASSERT_EQ(U::TCopyOutcome::coCopied, U::CopyTarvexFolder(f.unigui / L"uni-1.0", f.root.Path(), f.log));
    EXPECT_EQ(TestSupport::ReadFileBytes(f.unigui / L"uni-1.0\\tarvex\\tarvex.js"), "novo");
    EXPECT_EQ(TestSupport::ReadFileBytes(f.unigui / L"uni-1.0tarvex\\outro.js"), "outro");
    EXPECT_EQ(f.lines.back(), L"copia da pasta tarvex efetuada com sucesso.");
}

TEST(CopyTarvexFolder, ADestinationThatOverlapsTheRootFolderIsRefusedAndNothingIsDeleted) {
    TempFolder base(L"produtos");
    struct Case {
        const wchar_t* What;
        std::wstring Root;     // under base, with its tarvex and Sources folders
        std::wstring UniGui;   // the uniGUI folder text, relative to base
    };
    const Case cases[] = {
        {L"the source itself", L"prod", L"prod\\"},
        {L"the root itself (a root named tarvex)", L"tarvex", L""},
        {L"inside the root", L"prod", L"prod\\Sources\\"},
        {L"inside the source", L"prod", L"prod\\tarvex\\css"},
        {L"holding the root", L"tarvex\\prod", L""},
        {L"the source, written with .. and other letter case", L"prod", L"PROD\\Sources\\..\\"},
        {L"the source, through the root's 8.3 name", L"pasta do produto", L"<short root>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.What));
        const std::wstring root = base / c.Root;
        TestSupport::WriteFileBytes(root + L"\\tarvex\\tarvex.js", "novo");
        TestSupport::WriteFileBytes(root + L"\\tarvex\\css\\tarvex.css", "css");
        TestSupport::WriteFileBytes(root + L"\\Sources\\QZUnit.pas", "unit QZUnit;");
        // The marker stands for a path known only at run time. The short name is asked for after
        // the files are written, since Windows gives one only for a path that exists.
        const bool shortForm = c.UniGui == L"<short root>";
        const std::wstring uniGui = shortForm ? FileSystem::ShortPathName(root) : base.Path() + L"\\" + c.UniGui;
        // If the short and long paths were equal, this case would no longer test an alias, so the
        // test stops here.
        if (shortForm) { ASSERT_NE(uniGui, root) << "the file system gives no 8.3 names"; }
        std::vector<std::wstring> lines;
        const U::TCopyOutcome outcome =
            U::CopyTarvexFolder(uniGui, root, [&](const std::wstring& line) { lines.push_back(line); });
        EXPECT_EQ(U::TCopyOutcome::coRefused, outcome);
        EXPECT_TRUE(U::FailsTheRun(outcome));
        ASSERT_EQ(lines.size(), 3u);
        // The message is expected to quote the destination as it was typed, with "..", letter case
        // or short name unresolved, adding a separator only where one is lacking.
        const std::wstring destination = Text::IncludeTrailingPathDelimiter(uniGui) + L"tarvex";
        EXPECT_EQ(lines[2], L"falha: o destino " + destination + L" coincide com a pasta raiz " + root +
                                L"\\, está dentro dela ou a contém; a pasta tarvex não foi copiada.");
        EXPECT_EQ(TestSupport::ReadFileBytes(root + L"\\tarvex\\tarvex.js"), "novo");
        EXPECT_EQ(TestSupport::ReadFileBytes(root + L"\\tarvex\\css\\tarvex.css"), "css");
        EXPECT_EQ(TestSupport::ReadFileBytes(root + L"\\Sources\\QZUnit.pas"), "unit QZUnit;");
        // The cases share base and reuse the names prod and tarvex, so each pass clears them for
        // the next. Only one of the three folders exists in any pass.
        TestSupport::DeleteTree(base / L"prod");
        TestSupport::DeleteTree(base / L"tarvex");
        TestSupport::DeleteTree(base / L"pasta do produto");
    }
}

TEST(CopyTarvexFolder, AnOldCopyThatCannotBeDeletedStopsTheCopy) {
    CopyFixture f;
    const std::wstring old = f.unigui / L"uni-1.0\\tarvex";
    TestSupport::WriteFileBytes(old + L"\\js\\antigo.js", "velho");
    // A file in use (opened without sharing) cannot be deleted.
    unique_hfile held(CreateFileW((old + L"\\js\\antigo.js").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // Without the open handle the delete would succeed and the test would prove nothing.
    ASSERT_TRUE(held);
    const U::TCopyOutcome outcome = U::CopyTarvexFolder(f.unigui / L"uni-1.0\\", f.root.Path() + L"\\", f.log);
    // Released before the checks, so that a failing ASSERT below does not leave the file locked.
    held.reset();
    EXPECT_EQ(U::TCopyOutcome::coDeleteFailed, outcome);
    EXPECT_TRUE(U::FailsTheRun(outcome));
    ASSERT_EQ(f.lines.size(), 3u);
    EXPECT_EQ(f.lines[2], L"falha ao apagar a pasta " + old + L": a pasta tarvex não foi copiada.");
    // Copying into a folder that is still there could nest the new one as tarvex\tarvex or mix its
    // files with the old ones; this check and the next rule out both.
    EXPECT_FALSE(FileSystem::DirectoryExists(old + L"\\tarvex")) << "no copy inside the old one";
    EXPECT_FALSE(FileSystem::FileExists(old + L"\\tarvex.js"));
}
