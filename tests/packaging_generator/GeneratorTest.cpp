#include <gtest/gtest.h>

#include <algorithm>

#include "BuildSettings.h"
#include "TestSupport.h"
#include "common/QZUtils.h"
#include "packaging/Generator.h"
#include "platform/FileSystem.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

// A root folder with Sources\ holding the given unit files and an empty Packages\.
struct Root {
    // Must stay declared before dir: members are initialised in declaration order, and dir reads
    // folder.Path().
    TempFolder folder{L"generator"};
    // The trailing backslash is part of the value. Folder names are joined straight onto it, and
    // Dpk receives it in this form.
    std::wstring dir = folder.Path() + L"\\";
    explicit Root(std::initializer_list<const wchar_t*> sources) {
        TestSupport::CreateFolders(dir + L"Packages");
        TestSupport::CreateFolders(dir + L"Sources");
        // The same content serves for all files, since the expected packages depend on the file
        // names alone.
        for (const wchar_t* s : sources) WriteFileBytes(dir + L"Sources\\" + s, "unit x;");
    }
    std::string Read(const wchar_t* name) const { return ReadFileBytes(dir + L"Packages\\" + name); }
    // The .pas entries in the order the file system lists them, which is the order of the contains clause.
    std::vector<std::wstring> Listed() const {
        std::vector<std::wstring> names;
        // NTFS usually lists names alphabetically, but other file systems need not, so a fixed
        // order in the expected text would tie the tests to one of them.
        const auto listed = TUtils::GetFilesDirectory(dir + L"Sources\\", L".pas");
        for (const auto& n : *listed) names.push_back(n);
        return names;
    }
};

// Lines 4 to 27 of every generated package file.
const std::string Directives =
    "{$IFDEF IMPLICITBUILDING This IFDEF should not be used by users}\r\n"
    "{$ALIGN 8}\r\n"
    "{$ASSERTIONS ON}\r\n"
    "{$BOOLEVAL OFF}\r\n"
    "{$DEBUGINFO OFF}\r\n"
    "{$EXTENDEDSYNTAX ON}\r\n"
    "{$IMPORTEDDATA ON}\r\n"
    "{$IOCHECKS ON}\r\n"
    "{$LOCALSYMBOLS OFF}\r\n"
    "{$LONGSTRINGS ON}\r\n"
    "{$OPENSTRINGS ON}\r\n"
    "{$OPTIMIZATION ON}\r\n"
    "{$OVERFLOWCHECKS OFF}\r\n"
    "{$RANGECHECKS OFF}\r\n"
    "{$REFERENCEINFO ON}\r\n"
    "{$SAFEDIVIDE OFF}\r\n"
    "{$STACKFRAMES ON}\r\n"
    "{$TYPEDADDRESS OFF}\r\n"
    "{$VARSTRINGCHECKS ON}\r\n"
    "{$WRITEABLECONST OFF}\r\n"
    "{$MINENUMSIZE 1}\r\n"
    "{$IMAGEBASE $400000}\r\n"
    "{$DEFINE RELEASE}\r\n"
    "{$ENDIF IMPLICITBUILDING}\r\n";

// Taken from the build settings so that a changed address does not break the tests, and converted
// because the expected file text is ANSI.
std::string Store() { return Text::ToAnsi(BuildSettings::StoreWebAddress); }

// Builds the expected text from the package clause down to the word requires. Version 26 gives
// "package TUniTarvex26;", while the resource file name carries no version. The required packages
// are left to the caller because they depend on the mobile flag.
std::string UniGuiHead(int version) {
    const std::string v = std::to_string(version);
    return "package TUniTarvex" + v + ";\r\n" + "\r\n{$R TUniTarvex.res}\r\n" + Directives +
           "{$DESCRIPTION 'QZ - uniGUI - [" + Store() + "]'}\r\n{$IMPLICITBUILD ON}\r\n\r\nrequires\r\n";
}

// The contains clause for units listed in this order; every line ends with a blank before CR LF.
std::string Contains(const std::vector<std::wstring>& files) {
    std::string text = "contains\r\n";
    for (size_t i = 0; i < files.size(); ++i) {
        std::wstring unit = files[i];
        // Takes out the first ".pas", so "Rel.pas.Core.pas" would become "Rel.Core.pas". The name
        // must contain ".pas" in lower case: otherwise find gives npos and erase throws
        // std::out_of_range.
        unit.erase(unit.find(L".pas"), 4);
        // Entries are separated by a comma and the last one closes the clause with a semicolon.
        // A.pas and C.pas give "  A in '..\Sources\A.pas', " and then "  C in '..\Sources\C.pas';
        // ".
        text += "  " + Text::ToAnsi(unit) + " in '..\\Sources\\" + Text::ToAnsi(files[i]) + (i + 1 == files.size() ? "'; " : "', ") + "\r\n";
    }
    return text + "\r\nend.\r\n";
}

// Works on its own copy and keeps the order of the remaining names, which the contains clause
// needs. The comparison is exact, and a name that is not in the list changes nothing.
std::vector<std::wstring> Without(std::vector<std::wstring> names, const std::wstring& name) {
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    return names;
}

}  // namespace

TEST(Generator, UniGuiWithoutMobileLeavesOutUnimUnits) {
    Root root({L"A.pas", L"UnimB.pas", L"C.pas"});
    TGenerator::Dpk(TTipoInstalacao::UniGui, root.dir, 26, false);
    const std::string expected = UniGuiHead(26) +
                                 "  vcl,\r\n  uniGUI26,\r\n  IndyCore,\r\n  IndySystem,\r\n  IndyProtocols;\r\n\r\n" +
                                 Contains(Without(root.Listed(), L"UnimB.pas"));
    EXPECT_EQ(root.Read(L"TUniTarvex26.dpk"), expected);
}

TEST(Generator, UniGuiWithMobileRequiresTheMobilePackage) {
    Root root({L"A.pas", L"UnimB.pas", L"C.pas"});
    // The flag has two effects: uniGUI26m follows uniGUI26 in the requires clause, and UnimB stays
    // among the units.
    TGenerator::Dpk(TTipoInstalacao::UniGui, root.dir, 26, true);
    EXPECT_EQ(root.Read(L"TUniTarvex26.dpk"),
              UniGuiHead(26) + "  vcl,\r\n  uniGUI26,\r\n  uniGUI26m,\r\n  IndyCore,\r\n  IndySystem,\r\n  IndyProtocols;\r\n\r\n" +
                  Contains(root.Listed()));
}

TEST(Generator, CloudHasNoVersionAndKeepsUnimUnits) {
    // Cloud.Rest has a dot of its own that must survive in the unit name, and UnimCloud must stay
    // although the mobile flag is false.
    Root root({L"Cloud.Rest.pas", L"UnimCloud.pas"});
    TGenerator::Dpk(TTipoInstalacao::Cloud, root.dir, 26, false);
    const std::string expected = "package TCloudTarvex;\r\n\r\n{$R TCloudTarvex.res}\r\n" + Directives +
                                 "{$DESCRIPTION 'QZ - Cloud - [" + Store() + "]'}\r\n{$IMPLICITBUILD ON}\r\n\r\nrequires\r\n" +
                                 "  IndyCore,\r\n  IndySystem,\r\n  IndyProtocols,\r\n  xmlrtl;\r\n\r\n" + Contains(root.Listed());
    EXPECT_EQ(root.Read(L"TCloudTarvex.dpk"), expected);
    // The version must be missing from the file name too, not just from the package clause.
    EXPECT_FALSE(FileSystem::FileExists(root.dir + L"Packages\\TCloudTarvex26.dpk"));
}

TEST(Generator, UnitNamesAndTheLastEntry) {
    // Only ".pas" in exactly that letter case counts, and only the first ".pas" leaves the unit name.
    Root root({L"Rel.pas.Core.pas", L"Unit1.PAS", L"Notes.txt"});
    TGenerator::Dpk(TTipoInstalacao::UniGui, root.dir, 35, false);
    const std::string text = root.Read(L"TUniTarvex35.dpk");
    EXPECT_EQ(text, UniGuiHead(35) + "  vcl,\r\n  uniGUI35,\r\n  IndyCore,\r\n  IndySystem,\r\n  IndyProtocols;\r\n\r\n" +
                        "contains\r\n  Rel.Core.pas in '..\\Sources\\Rel.pas.Core.pas'; \r\n\r\nend.\r\n");
    // The single unit is also the last one, so no entry may end with a comma. The commas of the
    // requires clause do not match, as no quote stands before them.
    EXPECT_EQ(text.find("', "), std::string::npos);
}

TEST(Generator, WritesAnsiTextAndIsRepeatable) {
    Root root({L"Relatório.pas", L"Cadastro.pas"});
    TGenerator::Dpk(TTipoInstalacao::UniGui, root.dir, 26, false);
    const std::string first = root.Read(L"TUniTarvex26.dpk");
    // In code page 1252 the letter ó is one byte, in UTF-8 it is two, so the search would fail
    // there if the file were written as UTF-8.
    EXPECT_NE(first.find(Text::ToAnsi(L"  Relatório in '..\\Sources\\Relatório.pas'")), std::string::npos);
    // A second run over the same sources replaces the file with the same bytes.
    WriteFileBytes(root.dir + L"Packages\\TUniTarvex26.dpk", "old content that is longer than nothing");
    TGenerator::Dpk(TTipoInstalacao::UniGui, root.dir, 26, false);
    EXPECT_EQ(root.Read(L"TUniTarvex26.dpk"), first);
}

TEST(Generator, NoUnitLeftIsAnErrorAndWritesNothing) {
    Root root({L"UnimOnly.pas", L"UnimToo.pas"});
    try {
        TGenerator::Dpk(TTipoInstalacao::UniGui, root.dir, 26, false);
        // FAIL records the failure and returns from the test, so a call that raises nothing cannot
        // pass unnoticed.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"Nenhum arquivo [.pas] localizado no diretório [" + root.dir + L"Sources\\]");
    }
    EXPECT_FALSE(FileSystem::FileExists(root.dir + L"Packages\\TUniTarvex26.dpk"));

    // Cloud keeps Unim units, so its list is empty only when the folder itself holds no units.
    Root empty({});
    EXPECT_THROW(TGenerator::Dpk(TTipoInstalacao::Cloud, empty.dir, 26, false), Exception);
    EXPECT_FALSE(FileSystem::FileExists(empty.dir + L"Packages\\TCloudTarvex.dpk"));
}

TEST(Generator, AUnitNameTheAnsiCodePageCannotHoldIsRefusedAndNothingIsWritten) {
    // Best-fit mapping would write "Ωmega" as "Omega", the name of another unit of the folder.
    Root root({L"Omega.pas", L"\u03A9mega.pas"});
    // On a code page that has the letter, such as the Greek one, there would be nothing to refuse,
    // so the test stops here.
    ASSERT_FALSE(Text::TryToCodePageExact(L"\u03A9", CP_ACP)) << "this test needs an ANSI code page without the letter omega";
    // The old content shows that the refusal comes before the existing file is touched.
    WriteFileBytes(root.dir + L"Packages\\TUniTarvex26.dpk", "the previous package file");
    try {
        TGenerator::Dpk(TTipoInstalacao::UniGui, root.dir, 26, false);
        FAIL() << "no error";
    } catch (const Exception& e) {
        // Only the bracketed full path is looked for, so the wording around it may change.
        EXPECT_NE(e.Message().find(L"[" + root.dir + L"Sources\\\u03A9mega.pas]"), std::wstring::npos) << e.what();
    }
    EXPECT_EQ(root.Read(L"TUniTarvex26.dpk"), "the previous package file");

    // A new file is not even created.
    Root alone({L"\u03A9mega.pas"});
    EXPECT_THROW(TGenerator::Dpk(TTipoInstalacao::Cloud, alone.dir, 26, false), Exception);
    EXPECT_FALSE(FileSystem::FileExists(alone.dir + L"Packages\\TCloudTarvex.dpk"));
}

TEST(Generator, MissingPackagesFolderRaisesTheFileError) {
    Root root({L"A.pas"});
    // A unit is present, so the Cloud call gets past the check for an empty list and fails on the
    // folder, which Dpk does not create itself.
    TestSupport::DeleteTree(root.dir + L"Packages");
    EXPECT_THROW(TGenerator::Dpk(TTipoInstalacao::Cloud, root.dir, 26, false), Win32Error);
    EXPECT_THROW(TGenerator::Dpk(TTipoInstalacao::None, root.dir, 26, false), Exception);
}

TEST(Generator, TheFileIsReplacedWholeNeverRewrittenInPlace) {
    // A process ended at any moment leaves the old file or the new one, never an empty or partial one: the new
    // file is written beside and put in place in one step, and the old file's contents are never truncated or
    // overwritten. A second name of the old file (a hard link) shows it: it still reads the old contents whole,
    // which a file rewritten in place would not give it. No temporary file stays behind.
    Root root({L"Alpha.pas"});
    const std::wstring dpk = root.dir + L"Packages\\TCloudTarvex.dpk";
    const std::wstring other = root.folder / L"old.dpk";
    const std::string old(4096, 'o');
    WriteFileBytes(dpk, old);
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), dpk.c_str(), nullptr));

    TGenerator::Dpk(TTipoInstalacao::Cloud, root.dir, 26, false);

    EXPECT_TRUE(ReadFileBytes(other) == old) << ReadFileBytes(other).substr(0, 40);
    EXPECT_EQ(root.Read(L"TCloudTarvex.dpk").rfind("package TCloudTarvex;", 0), 0u);
    std::vector<std::wstring> names;
    for (const auto& e : FileSystem::ListEntries(root.dir + L"Packages\\*"))
        if (e.Name != L"." && e.Name != L"..") names.push_back(e.Name);
    EXPECT_EQ(names, std::vector<std::wstring>{L"TCloudTarvex.dpk"});
}
