#include <gtest/gtest.h>

#include "TestSupport.h"
#include "packaging/PackageSource.h"
#include "packaging/PackagingErrors.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

// Puts the byte order mark first and then two bytes for each UTF-16 unit. The letter ü (U+00FC)
// becomes FC 00 in little endian and 00 FC in big endian.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

struct Info {
    bool runOnly = false;
    std::wstring libSuffix = L"unset", description = L"unset";
    bool libSuffixAuto = true;
};

Info Read(const std::wstring& file) {
    Info i;
    ReadPackageSourceInfo(file, i.runOnly, &i.libSuffix, &i.description, &i.libSuffixAuto);
    return i;
}

}  // namespace

TEST(PackageSource, RecognisesPackageSourceNames) {
    EXPECT_TRUE(IsPackageSourceFile(L"C:\\X\\A.dpk"));
    EXPECT_TRUE(IsPackageSourceFile(L"C:\\X\\A.DPK"));
    EXPECT_TRUE(IsPackageSourceFile(L"A.Dpk"));
    EXPECT_FALSE(IsPackageSourceFile(L"C:\\X\\A.dpk.bak"));
    // Only the extension of the last path part counts, not one in a folder name.
    EXPECT_FALSE(IsPackageSourceFile(L"C:\\X.dpk\\A"));
    EXPECT_FALSE(IsPackageSourceFile(L"C:\\X\\A"));
    EXPECT_FALSE(IsPackageSourceFile(L""));
}

TEST(PackageSource, ReadsTheDirectivesAtTheStartOfALine) {
    TempFolder folder(L"pkginfo");
    const std::wstring file = folder / L"P.dpk";
    WriteFileBytes(file,
                   "package P;\r\n"
                   "{$DESCRIPTION 'First'}\r\n"
                   "{$LIBSUFFIX '250'}\r\n"
                   "{$DESCRIPTION 'My pack'}   \t\r\n"  // trailing blanks and control characters are removed
                   "{$LIBSUFFIX '260'}\r\n"
                   "{$RUNONLY} // further text on the line\r\n"
                   "end.\r\n");
    Info i = Read(file);
    EXPECT_TRUE(i.runOnly);
    EXPECT_EQ(i.description, L"'My pack'");
    EXPECT_EQ(i.libSuffix, L"260");
    EXPECT_FALSE(i.libSuffixAuto);

    // Directives that are indented or not in upper case do not count; absent ones give empty texts.
    WriteFileBytes(file, "package P;\r\n  {$RUNONLY}\r\n{$runonly}\r\n {$LIBSUFFIX '1'}\r\n{$LIBSUFFIX \"70\"}\r\nend.\r\n");
    i = Read(file);
    EXPECT_FALSE(i.runOnly);
    EXPECT_EQ(i.description, L"");
    EXPECT_EQ(i.libSuffix, L"");
    EXPECT_FALSE(i.libSuffixAuto);

    // Asked for RunOnly alone.
    bool runOnly = true;
    ReadPackageSourceInfo(file, runOnly);
    EXPECT_FALSE(runOnly);
    EXPECT_THROW(ReadPackageSourceInfo(folder / L"Missing.dpk", runOnly), Win32Error);
}

// {$LIBSUFFIX AUTO} (Delphi 10.4 on): the suffix is the compiler's package version, which the source does not
// hold. The quoted forms and the rules for where a directive counts stay as they are.
TEST(PackageSource, ReadsTheAutoLibSuffix) {
    TempFolder folder(L"pkgauto");
    const std::wstring file = folder / L"P.dpk";
    struct Case {
        const char* lines;
        bool automatic;
        const wchar_t* suffix;
    };
    const Case cases[] = {
        {"{$LIBSUFFIX AUTO}\r\n", true, L""},
        {"{$LIBSUFFIX auto}\r\n", true, L""},                      // the word in any letter case
        {"{$LIBSUFFIX AUTO} // Delphi 10.4 and later\r\n", true, L""},
        {"{$LIBSUFFIX AUTO}\t \r\n", true, L""},                   // trailing blanks
        {"{$LIBSUFFIX '290'}\r\n{$LIBSUFFIX AUTO}\r\n", true, L""},  // the later one wins, either way
        {"{$LIBSUFFIX AUTO}\r\n{$LIBSUFFIX '290'}\r\n", false, L"290"},
        {"{$LIBSUFFIX 'AUTO'}\r\n", false, L"AUTO"},               // quoted: the text itself
        {"  {$LIBSUFFIX AUTO}\r\n", false, L""},                   // indented
        {"{$libsuffix AUTO}\r\n", false, L""},                     // the directive in lower case
        {"{$LIBSUFFIX AUTOMATIC}\r\n", false, L""},
        {"{$LIBSUFFIX}\r\n", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        WriteFileBytes(file, std::string("package P;\r\n") + c.lines + "\r\nend.\r\n");
        const Info i = Read(file);
        EXPECT_EQ(i.libSuffixAuto, c.automatic);
        EXPECT_EQ(i.libSuffix, c.suffix);
        EXPECT_FALSE(i.runOnly);
        // Asked for the AUTO mark alone.
        bool runOnly = true, automatic = !c.automatic;
        ReadPackageSourceInfo(file, runOnly, nullptr, nullptr, &automatic);
        EXPECT_EQ(automatic, c.automatic);
    }

    WriteFileBytes(file, "package P;\r\n{$LIBSUFFIX AUTO}\r\nend.\r\n");
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Lib", file, L"370"), L"D:\\Lib\\P370.bpl");
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Lib\\", file, L"270"), L"D:\\Lib\\P270.bpl");
    // A compiler that does not name AUTO: no name can be given.
    try {
        CompiledPackageFileName(L"D:\\Lib", file);
        FAIL() << "an AUTO suffix was named without the compiler's package version";
    } catch (const ECompilerUtilsException& e) {
        EXPECT_EQ(e.Message(), file + L" has the library suffix AUTO, which its compiler does not name");
    }
    // The quoted and the missing forms do not depend on the compiler.
    WriteFileBytes(file, "package P;\r\n{$LIBSUFFIX 'AUTO'}\r\nend.\r\n");
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Lib", file, L"370"), L"D:\\Lib\\PAUTO.bpl");
    WriteFileBytes(file, "package P;\r\nend.\r\n");
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Lib", file, L"370"), L"D:\\Lib\\P.bpl");
}

TEST(PackageSource, ReadsEveryEncoding) {
    TempFolder folder(L"pkgenc");
    const std::wstring text = L"package P;\r\n{$DESCRIPTION 'Pacote de instalação ü'}\r\n{$RUNONLY}\r\nend.\r\n";
    // The same text as UTF-8 with a mark, UTF-16 in both byte orders, and ANSI without a mark. The
    // accented letters make a wrong decoding visible, which the plain ASCII of RUNONLY might not.
    const std::string variants[] = {"\xEF\xBB\xBF" + Text::ToUtf8(text), Utf16(text, false), Utf16(text, true), Text::ToAnsi(text)};
    for (const auto& bytes : variants) {
        WriteFileBytes(folder / L"P.dpk", bytes);
        Info i = Read(folder / L"P.dpk");
        EXPECT_TRUE(i.runOnly);
        EXPECT_EQ(i.description, L"'Pacote de instalação ü'");
    }
}

TEST(PackageSource, CompiledPackageFileNames) {
    TempFolder folder(L"pkgname");
    WriteFileBytes(folder / L"TUniTarvex26.dpk", "package TUniTarvex26;\r\nend.\r\n");
    WriteFileBytes(folder / L"Name.dpk", "package Name;\r\n{$LIBSUFFIX '260'}\r\nend.\r\n");
    // The folder and the name are joined by exactly one backslash, whether or not the folder ends
    // in one. An empty folder still gets it, giving "\Name260.bpl".
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Lib", folder / L"TUniTarvex26.dpk"), L"D:\\Lib\\TUniTarvex26.bpl");
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Lib\\", folder / L"TUniTarvex26.dpk"), L"D:\\Lib\\TUniTarvex26.bpl");
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Lib", folder / L"Name.dpk"), L"D:\\Lib\\Name260.bpl");
    EXPECT_EQ(CompiledPackageFileName(L"", folder / L"Name.dpk"), L"\\Name260.bpl");

    // For a .dpr the first keyword decides: program gives .exe and library gives .dll. Comments in
    // the three Delphi styles stand before it and must be skipped.
    WriteFileBytes(folder / L"App.dpr", "{ comment }\r\nprogram App;\r\nbegin\r\nend.\r\n");
    WriteFileBytes(folder / L"Lib.dpr", "// a library\r\n(* of routines *)\r\nlibrary Lib;\r\nbegin\r\nend.\r\n");
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Out", folder / L"App.dpr"), L"D:\\Out\\App.exe");
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Out", folder / L"Lib.dpr"), L"D:\\Out\\Lib.dll");
    // The test creates no such files: for .bpk and .bpr the extension alone, in either letter
    // case, gives the result.
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Out", L"C:\\X\\Pack.bpk"), L"D:\\Out\\Pack.bpl");
    EXPECT_EQ(CompiledPackageFileName(L"D:\\Out", L"C:\\X\\Proj.BPR"), L"D:\\Out\\Proj.exe");

    try {
        CompiledPackageFileName(L"D:\\Out", L"C:\\X\\Unit1.pas");  // raised before any file is read
        FAIL() << "no error";
    } catch (const ECompilerUtilsException& e) {
        EXPECT_EQ(e.Message(), L".pas not a known project extension");
    }
    EXPECT_THROW(CompiledPackageFileName(L"D:\\Out", L"C:\\X\\NoExtension"), ECompilerUtilsException);
    // A .dpk has to be opened for its suffix, so a missing one raises the file error.
    EXPECT_THROW(CompiledPackageFileName(L"D:\\Out", folder / L"Missing.dpk"), Win32Error);
}
