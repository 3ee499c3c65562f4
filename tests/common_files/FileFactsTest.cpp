/*
 * Exercises TGlobal's file routines against real files and folders: a folder's date, deletion, a
 * name's extension and a file's size. Apart from the extension table, which needs no disk, each
 * test builds its entries inside a TempFolder, calls the routine and then looks at the disk or the
 * returned value. The deletion tests also keep neighbouring files, and a second folder reached
 * through links, as witnesses that nothing else was removed. The routines report trouble
 * differently: GetDataDir falls back to the current time, DeletaDir leaves a refused path alone,
 * and GetTamanhoArquivo throws.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "common/QZGlobal.h"
#include "platform/FileSystem.h"
#include "platform/FolderLinks.h"
#include "platform/FolderPathCheck.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

using TestSupport::TempFolder;

namespace {

// TDateTime counts in days, so a second is 1/86400.
constexpr double OneSecond = 1.0 / 86400.0;

// Sets a folder's last-write time to the local date-time given.
void SetFolderTime(const std::wstring& path, int year, int month, int day, int hour, int minute) {
    // Seconds and milliseconds stay zero. The null time zone below means the machine's current
    // one, so the tests can state local times wherever they run.
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    SYSTEMTIME utc;
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    TestSupport::SetLastWriteTime(path, utc);
}

// Recognises GetDataDir's fallback to the clock. Five seconds leave room for a slow call, yet are
// far from the 2018 and 2019 dates the test gives its folders.
bool IsAboutNow(TDateTime value) { return std::fabs(value - DateTime::Now()) < 5 * OneSecond; }

}  // namespace

TEST(GetDataDir, FolderDateWithoutTheBackslashAndTheCurrentTimeOtherwise) {
    TempFolder dir(L"datas");
    ASSERT_TRUE(FileSystem::ForceDirectories(dir / L"uni-1.0.0.1400"));
    SetFolderTime(dir / L"uni-1.0.0.1400", 2019, 2, 1, 10, 30);
    const TDateTime expected = DateTime::EncodeDate(2019, 2, 1) + DateTime::EncodeTime(10, 30, 0, 0);

    EXPECT_NEAR(TGlobal::GetDataDir(dir / L"uni-1.0.0.1400"), expected, OneSecond);
    // A pattern with a wildcard gives its first visible match.
    EXPECT_NEAR(TGlobal::GetDataDir(dir / L"uni-*"), expected, OneSecond);
    // A summer date in a zone with daylight saving is read by that date's rules, like the winter one.
    SetFolderTime(dir / L"uni-1.0.0.1400", 2019, 7, 15, 8, 0);
    EXPECT_NEAR(TGlobal::GetDataDir(dir / L"uni-1.0.0.1400"),
                DateTime::EncodeDate(2019, 7, 15) + DateTime::EncodeTime(8, 0, 0, 0), OneSecond);

    // The folder exists and carries a 2019 date, so only the trailing backslash can cause the
    // fallback here.
    EXPECT_TRUE(IsAboutNow(TGlobal::GetDataDir(dir / L"uni-1.0.0.1400\\")));
    EXPECT_TRUE(IsAboutNow(TGlobal::GetDataDir(dir / L"nao-existe")));
    EXPECT_TRUE(IsAboutNow(TGlobal::GetDataDir(L"")));

    // A hidden folder counts as no match. Its 2018 date would show up in the result if it were
    // read.
    ASSERT_TRUE(FileSystem::ForceDirectories(dir / L"oculta"));
    SetFolderTime(dir / L"oculta", 2018, 5, 5, 5, 5);
    ASSERT_TRUE(SetFileAttributesW((dir / L"oculta").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(IsAboutNow(TGlobal::GetDataDir(dir / L"oculta")));
    // Clears the hidden attribute again before the temporary folder goes out of scope.
    SetFileAttributesW((dir / L"oculta").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(DeletaDir, RemovesAFolderTreeWithoutAskingWhateverThePathLength) {
    TempFolder dir(L"deleta");
    TestSupport::WriteFileBytes(dir / L"curta\\a.txt", "a");
    TestSupport::WriteFileBytes(dir / L"curta\\sub\\b.txt", "b");
    TGlobal::DeletaDir(nullptr, dir / L"curta", false);
    EXPECT_FALSE(FileSystem::DirectoryExists(dir / L"curta"));

    // Far beyond the 127 characters a fixed buffer would hold.
    std::wstring longPath = dir.Path();
    while (longPath.size() < 200) longPath += L"\\pasta-com-nome-comprido";
    // Each turn of the loop adds 24 characters, so from a short temporary path the result has
    // between 200 and 223, above the 127 tested for and still below the usual Windows limit of
    // 260.
    TestSupport::WriteFileBytes(longPath + L"\\c.txt", "c");
    ASSERT_GT(longPath.size(), 127u);
    TGlobal::DeletaDir(nullptr, longPath, false);
    EXPECT_FALSE(FileSystem::DirectoryExists(longPath));
    EXPECT_TRUE(FileSystem::DirectoryExists(longPath.substr(0, longPath.rfind(L'\\'))));  // only the last element goes

    // A file and a wildcard in the last element.
    TestSupport::WriteFileBytes(dir / L"x.log", "1");
    TestSupport::WriteFileBytes(dir / L"y.log", "2");
    TestSupport::WriteFileBytes(dir / L"z.txt", "3");
    // The pattern must take both .log files and leave z.txt, which also serves as the witness for
    // the empty path below.
    TGlobal::DeletaDir(nullptr, dir / L"*.log", false);
    EXPECT_FALSE(FileSystem::FileExists(dir / L"x.log"));
    EXPECT_FALSE(FileSystem::FileExists(dir / L"y.log"));
    EXPECT_TRUE(FileSystem::FileExists(dir / L"z.txt"));

    // An empty path deletes nothing and reports nothing.
    TGlobal::DeletaDir(nullptr, L"", false);
    EXPECT_TRUE(FileSystem::FileExists(dir / L"z.txt"));
}

// Deleting a link must remove the link itself and never reach into its target, so guarda.txt in
// the outside folder has to survive every call. The second half passes paths that must be refused:
// roots, dot segments, a wildcard before the last element, and names relative to the current
// directory.
TEST(DeletaDir, RemovesLinksAsLinksAndRefusesRootsAndDotSegments) {
    TempFolder outside(L"fora");
    TestSupport::WriteFileBytes(outside / L"guarda.txt", "x");
    TempFolder dir(L"deleta-links");
    TestSupport::WriteFileBytes(dir / L"alvo\\a.txt", "a");
    TestSupport::MakeFolderLink(dir / L"alvo\\link", outside.Path());
    TestSupport::MakeFolderLink(dir / L"atalho1", outside.Path());
    TestSupport::MakeFolderLink(dir / L"atalho2", outside.Path());
    TestSupport::WriteFileBytes(dir / L"fica.txt", "fica");

    TGlobal::DeletaDir(nullptr, dir / L"alvo", false);
    EXPECT_FALSE(FileSystem::DirectoryExists(dir / L"alvo"));
    TGlobal::DeletaDir(nullptr, dir / L"atalho*", false);  // a pattern that matches only links
    EXPECT_FALSE(FolderLinks::IsLink(dir / L"atalho1"));
    EXPECT_FALSE(FolderLinks::IsLink(dir / L"atalho2"));
    EXPECT_TRUE(FileSystem::FileExists(outside / L"guarda.txt"));
    EXPECT_TRUE(FileSystem::FileExists(dir / L"fica.txt"));

    // A pattern acts on the entries of its folder, which must itself be one that may lose them.
    const std::wstring saved = FileSystem::CurrentDirectory();
    // Relative entries such as "*" and "fica.txt" would now hit the witness file if DeletaDir
    // acted on them, so a missing refusal shows up.
    FileSystem::ChangeCurrentDirectory(dir.Path());
    const std::wstring drive = dir.Path().substr(0, 2);
    for (const std::wstring& path : {std::wstring(L"\\"), drive + L"\\", drive + L"\\*", drive + L"\\*.*", std::wstring(L"*"),
                                     std::wstring(L"."), std::wstring(L".."), dir / L"..", dir / L"..\\*", dir / L"*\\fica.txt",
                                     std::wstring(L"fica.txt")}) {
        SCOPED_TRACE(Text::ToUtf8(path));
        // This must stay ahead of the DeletaDir call. The list holds real drive roots, and the
        // assertion ends the test before any deletion is tried on a path that the check would let
        // through.
        ASSERT_TRUE(FolderPathCheck::Refusal(path, FolderPathCheck::Wildcards::InLastElement).has_value());
        TGlobal::DeletaDir(nullptr, path, false);
        EXPECT_EQ(TestSupport::ReadFileBytes(dir / L"fica.txt"), "fica");
        EXPECT_TRUE(FileSystem::FileExists(outside / L"guarda.txt"));
    }
    // Windows does not remove a folder that is a process's current directory, so it is changed
    // back before dir goes out of scope.
    FileSystem::ChangeCurrentDirectory(saved);
}

// The text after the last dot is returned with ASCII letters upper-cased, so "é" stays as it is. A
// dot at the very end does not split: "a.b." gives "B." and "nome." gives nothing, while a lone
// "." comes back unchanged. Backslashes are not treated as boundaries, so a dot in a folder name
// counts when the file name has none.
TEST(GetExtensaoArquivo, ExtensionTable) {
    const struct {
        const wchar_t* name;
        const wchar_t* extension;
    } cases[] = {
        {L"Pacote.dpk", L"DPK"},
        {L"a.tar.gz", L"GZ"},
        {L"LEIAME", L""},
        {L"nome.", L""},
        {L"a.b.", L"B."},
        {L".gitignore", L"GITIGNORE"},
        {L"C:\\pasta.old\\arquivo", L"OLD\\ARQUIVO"},
        {L"x.é", L"é"},
        {L".", L"."},
        {L"", L""},
        {L"..", L"."},
        {L"a", L""},
        {L"Unidade.Pas", L"PAS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TGlobal::GetExtensaoArquivo(c.name), c.extension) << Text::ToUtf8(c.name);
    }
}

// The size is read through an exclusive open, so any other open handle makes the call fail, even
// one that shares reading and writing. Missing files and folders raise the same Win32Error, not a
// size of zero.
TEST(GetTamanhoArquivo, SizeOfAFileNoOneElseHoldsOpen) {
    TempFolder dir(L"tamanho");
    TestSupport::WriteFileBytes(dir / L"vazio.bin", "");
    TestSupport::WriteFileBytes(dir / L"dez.bin", "0123456789");
    EXPECT_EQ(TGlobal::GetTamanhoArquivo(dir / L"vazio.bin"), 0);
    EXPECT_EQ(TGlobal::GetTamanhoArquivo(dir / L"dez.bin"), 10);

    EXPECT_THROW(TGlobal::GetTamanhoArquivo(dir / L"nao-existe.bin"), Win32Error);
    EXPECT_THROW(TGlobal::GetTamanhoArquivo(dir.Path()), Win32Error);
    {
        // Another reader is enough to refuse the exclusive open.
        unique_hfile other(CreateFileW((dir / L"dez.bin").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(static_cast<bool>(other));
        EXPECT_THROW(TGlobal::GetTamanhoArquivo(dir / L"dez.bin"), Win32Error);
    }
    // The other handle was closed at the end of its block, and the same file can be measured
    // again.
    EXPECT_EQ(TGlobal::GetTamanhoArquivo(dir / L"dez.bin"), 10);
}

// The result is a signed 32-bit number, whose largest value is 0x7FFFFFFF. One byte more would
// wrap to a negative size, and 5 GiB would wrap to 1 GiB, which looks plausible; that is why both
// sizes are tried.
TEST(GetTamanhoArquivo, SizesFrom2GiBRaiseInsteadOfWrapping) {
    TempFolder dir(L"tamanho");
    // Extending a file by its end takes no disk space on the host's file system.
    auto makeSparse = [&](const std::wstring& path, long long size) {
        // The handle lives only inside the lambda, because GetTamanhoArquivo could not open the
        // file exclusively while it was still held.
        unique_hfile h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(static_cast<bool>(h));
        LARGE_INTEGER at;
        at.QuadPart = size;
        // SetEndOfFile cuts or extends the file at the current position, so the pointer has to be
        // moved first.
        ASSERT_TRUE(SetFilePointerEx(h.get(), at, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(h.get()));
    };
    makeSparse(dir / L"limite.bin", 0x7FFFFFFFLL);
    makeSparse(dir / L"dois-giga.bin", 0x80000000LL);
    makeSparse(dir / L"cinco-giga.bin", 5LL << 30);

    EXPECT_EQ(TGlobal::GetTamanhoArquivo(dir / L"limite.bin"), 0x7FFFFFFF);
    for (const wchar_t* name : {L"dois-giga.bin", L"cinco-giga.bin"}) {
        try {
            (void)TGlobal::GetTamanhoArquivo(dir / name);
            ADD_FAILURE() << "no error for " << Text::ToUtf8(name);
        } catch (const EFileTooLarge& e) {
            // The message must name the full path and the limit, so that a user can tell which
            // file was too large.
            EXPECT_NE(e.Message().find(dir / name), std::wstring::npos);
            EXPECT_NE(e.Message().find(L"2 GiB"), std::wstring::npos);
        }
    }
}
