// The environment table of each installation kind, built from the process, rsvars.bat and the user's
// "Environment Variables", and SubstitutePath over it.
#include <gtest/gtest.h>

#include "EnvironmentTestSupport.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BCBInstallation.h"
#include "ide/BDSInstallation.h"
#include "ide/DelphiInstallation.h"
#include "ide/EnvironmentVariables.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace {
// Checks the table GetEnvironmentVariables builds for the Delphi, C++Builder and BDS
// installations, and how SubstitutePath replaces $(NAME) references from it. The inputs are
// process variables, the text of rsvars.bat and the user's own values, all given to a SimulatedIde
// before the installation is opened on it. The table is built on the first request and then kept,
// so an input has to be in place before that call to have an effect. Where sources disagree, the
// user's value wins over the process, and the process over rsvars.bat.
int EntriesNamed(const TStringList& table, const std::wstring& name) {
    int n = 0;
    for (int i = 0; i < table.Count(); ++i)
        if (Text::SameText(table.Names(i), name)) ++n;
    return n;
}
}  // namespace

TEST(EnvironmentTable, ProcessAndUserVariablesWinOverRsVarsAndMayReferToIt) {
    ScopedProcessVariable fromProcess(L"QZ_FROM_PROCESS", L"process");
    ScopedProcessVariable processVsUser(L"QZ_PROC_VS_USER", L"process");
    // Each contested name is set in exactly two sources with different values, so the value found
    // tells which source won.
    SimulatedIde ide(SimulatedIde::Bds(20)
                         .WithRsVarsText("@SET QZ_FROM_PROCESS=rsvars\r\n"
                                         "@SET QZ_RS_ONLY=rsvars\r\n"
                                         "@SET QZ_RS_VS_USER=rsvars\r\n"
                                         "@SET QZ_RS_DIR=C:\\RS\r\n"
                                         "@SET BDSCOMMONDIR=C:\\FromRsVars\r\n")
                         .WithEnvironmentVariable(L"QZ_RS_VS_USER", L"user")
                         .WithEnvironmentVariable(L"QZ_PROC_VS_USER", L"user")
                         .WithEnvironmentVariable(L"QZ_USER_REF", L"$(QZ_RS_DIR)\\sub"));
    TBDSInstallation bds(ide.ConfigDataLocation());

    const TStringList& table = bds.GetEnvironmentVariables();

    EXPECT_EQ(table.Values(L"QZ_FROM_PROCESS"), L"process");
    EXPECT_EQ(table.Values(L"QZ_RS_ONLY"), L"rsvars");
    EXPECT_EQ(table.Values(L"QZ_RS_VS_USER"), L"user");
    EXPECT_EQ(table.Values(L"QZ_PROC_VS_USER"), L"user");
    // User values are expanded against what rsvars.bat supplied: $(QZ_RS_DIR) becomes C:\RS,
    // giving C:\RS\sub.
    EXPECT_EQ(table.Values(L"QZ_USER_REF"), L"C:\\RS\\sub");
    // The IDE's common folder comes from the shell and wins over rsvars.bat.
    EXPECT_EQ(table.Values(L"BDSCOMMONDIR"),
              Text::IncludeTrailingPathDelimiter(KnownFolders::CommonDocuments()) + L"Embarcadero\\Studio\\20.0");
    // A lookup by name yields one value and would not reveal a second entry, so the entries are
    // counted: the user's value must replace the one from rsvars.bat, not join it.
    EXPECT_EQ(EntriesNamed(table, L"QZ_RS_VS_USER"), 1);
    // The process block on Windows can hold entries that begin with an equals sign, such as the
    // current folder of a drive; their name is empty and they must not reach the table.
    for (int i = 0; i < table.Count(); ++i) EXPECT_FALSE(table.Names(i).empty()) << Text::ToUtf8(table[i]);
}

TEST(EnvironmentTable, IsBuiltOnceAndKept) {
    SimulatedIde ide(SimulatedIde::Delphi(7).WithEnvironmentVariable(L"QZ_CACHED", L"first"));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    const TStringList& first = d7.GetEnvironmentVariables();
    ASSERT_EQ(first.Values(L"QZ_CACHED"), L"first");

    // Both sources change after the table was built: one existing user value and one new process
    // variable. Neither may show up in the second request.
    d7.ConfigData().WriteString(L"Environment Variables", L"QZ_CACHED", L"second");
    ScopedProcessVariable later(L"QZ_LATER", L"1");

    const TStringList& again = d7.GetEnvironmentVariables();
    // The same object is returned, not an equal copy, so a reference taken earlier still refers to
    // the table in use.
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.Values(L"QZ_CACHED"), L"first");
    EXPECT_EQ(again.IndexOfName(L"QZ_LATER"), -1);
}

TEST(EnvironmentTable, ClassicKindsAddTheirRootAndReadUserVariablesFromVersion6) {
    // Stored with the percent signs in place. The reference is resolved when the table is built,
    // so it does not matter that QZ_INNER is set on the next line.
    ScopedProcessVariable processValue(L"QZ_PROCESS_EXPANDED", L"%QZ_INNER%-tail");
    ScopedProcessVariable inner(L"QZ_INNER", L"inner");
    SimulatedIde d7ide(SimulatedIde::Delphi(7).WithEnvironmentVariable(L"QZ_USER", L"$(QZ_INNER)\\u"));
    SimulatedIde d5ide(SimulatedIde::Delphi(5).WithEnvironmentVariable(L"QZ_USER", L"ignored"));
    SimulatedIde bcbide(SimulatedIde::CppBuilder(6));

    TDelphiInstallation d7(d7ide.ConfigDataLocation());
    TDelphiInstallation d5(d5ide.ConfigDataLocation());
    TBCBInstallation bcb(bcbide.ConfigDataLocation());

    EXPECT_EQ(d7.GetEnvironmentVariables().Values(L"DELPHI"), d7ide.RootDir());
    EXPECT_EQ(d7.GetEnvironmentVariables().Values(L"QZ_USER"), L"inner\\u");
    // Process entries pass through the system's %NAME% expansion.
    EXPECT_EQ(d7.GetEnvironmentVariables().Values(L"QZ_PROCESS_EXPANDED"), L"inner-tail");
    // Delphi 5 has the same value in its settings, yet the table has no entry for it: user
    // variables count from version 6 on.
    EXPECT_EQ(d5.GetEnvironmentVariables().IndexOfName(L"QZ_USER"), -1);
    EXPECT_EQ(d5.GetEnvironmentVariables().Values(L"DELPHI"), d5ide.RootDir());
    EXPECT_EQ(bcb.GetEnvironmentVariables().Values(L"BCB"), bcbide.RootDir());
    EXPECT_EQ(bcb.GetEnvironmentVariables().IndexOfName(L"DELPHI"), -1);
}

TEST(EnvironmentTable, EarlyBdsAddsItsFoldersUnlessTheUserSetThem) {
    // Stays in force for the whole test, so the English name expected for the second IDE comes
    // from its lack of a resource module and not from another locale.
    ScopedThreadLocale portuguese(BrazilianPortuguese());
    SimulatedIde ide(SimulatedIde::Bds(3).WithCoreIdeModule().WithCoreIdeLanguage(L"PTB"));
    SimulatedIde own(SimulatedIde::Bds(4).WithEnvironmentVariable(L"BDS", L"C:\\Mine"));
    TBDSInstallation d9(ide.ConfigDataLocation());
    TBDSInstallation d10(own.ConfigDataLocation());

    const std::wstring documents = Text::IncludeTrailingPathDelimiter(KnownFolders::Documents());
    const TStringList& table = d9.GetEnvironmentVariables();
    EXPECT_EQ(table.Values(L"BDS"), ide.RootDir());
    EXPECT_EQ(table.Values(L"BDSPROJECTSDIR"), documents + L"Projetos do Borland Studio");
    // For this version the common folder is the projects folder itself, so both names hold the
    // same path.
    EXPECT_EQ(table.Values(L"BDSCOMMONDIR"), documents + L"Projetos do Borland Studio");

    // The user's BDS takes the place of the installation's root folder, which would otherwise be
    // the value.
    EXPECT_EQ(d10.GetEnvironmentVariables().Values(L"BDS"), L"C:\\Mine");
    // No resource module: the English folder name.
    EXPECT_EQ(d10.GetEnvironmentVariables().Values(L"BDSPROJECTSDIR"), documents + L"Borland Studio Projects");
}

TEST(SubstitutePath, MakesOnePassOverTheTableWhileExpandDollarVariablesFollowsReferences) {
    SimulatedIde ide(SimulatedIde::Bds(20).WithRsVarsText("@SET BDS=C:\\R\r\n@SET BDSLIB=$(BDS)\\lib\r\n"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    const TStringList& table = bds.GetEnvironmentVariables();
    // The next checks depend on this order. A single pass is already beyond BDS when BDSLIB brings
    // a new $(BDS) into the text, so that reference stays; with the order reversed it would be
    // replaced.
    ASSERT_LT(table.IndexOfName(L"BDS"), table.IndexOfName(L"BDSLIB"));

    EXPECT_EQ(bds.SubstitutePath(L"$(BDSLIB)\\x"), L"$(BDS)\\lib\\x");
    EXPECT_EQ(ExpandDollarVariables(L"$(BDSLIB)\\x", table), L"C:\\R\\lib\\x");
    // Names match without regard to letter case.
    EXPECT_EQ(bds.SubstitutePath(L"$(bds)\\bin"), L"C:\\R\\bin");
    // A reference with no entry in the table is left as written, and the rest of the text is still
    // replaced.
    EXPECT_EQ(bds.SubstitutePath(L"$(BDS)\\bin;$(NOT_THERE)\\x"), L"C:\\R\\bin;$(NOT_THERE)\\x");
    // Double backslashes collapse, with or without references, except the two that begin a network path: a
    // package registered on a share stays on the share.
    EXPECT_EQ(bds.SubstitutePath(L"$(BDS)\\\\bin\\\\"), L"C:\\R\\bin\\");
    EXPECT_EQ(bds.SubstitutePath(L"\\\\server\\share\\pkg.bpl"), L"\\\\server\\share\\pkg.bpl");
    EXPECT_EQ(bds.SubstitutePath(L"\\\\server\\share\\\\bpl\\\\pkg.bpl"), L"\\\\server\\share\\bpl\\pkg.bpl");
    // Three leading backslashes come down to two, not one, so the path still begins like a network
    // path.
    EXPECT_EQ(bds.SubstitutePath(L"\\\\\\server\\x"), L"\\\\server\\x");
    EXPECT_EQ(bds.SubstitutePath(L"\\\\$(NOT_THERE)\\x"), L"\\\\$(NOT_THERE)\\x");
    // Only a pair at the very start is kept; the same pair further on becomes a single backslash.
    EXPECT_EQ(bds.SubstitutePath(L"a\\\\server"), L"a\\server");
}

TEST(SubstitutePath, FindsNamesThatHoldParenthesesAndIgnoresLetterCaseOrdinally) {
    // Windows' own ProgramFiles(x86) holds parentheses; "ß" is no "SS" for a name.
    SimulatedIde ide(SimulatedIde::Delphi(7).WithEnvironmentVariable(L"QZ_Odd(x86)", L"C:\\Odd").WithEnvironmentVariable(L"QZ_STRA\u00DFE", L"C:\\Street"));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    // The name itself contains a closing parenthesis, so it cannot be taken to end at the first
    // one: that would look up qz_odd(X86 and find nothing.
    EXPECT_EQ(d7.SubstitutePath(L"$(qz_odd(X86))\\pkg.bpl"), L"C:\\Odd\\pkg.bpl");
    EXPECT_EQ(d7.SubstitutePath(L"$(qz_stra\u00DFe)\\x"), L"C:\\Street\\x");
    // Linguistic case rules could treat SS as equal to ß; the comparison here is ordinal, so this
    // name is unknown and its reference stays.
    EXPECT_EQ(d7.SubstitutePath(L"$(QZ_STRASSE)\\x"), L"$(QZ_STRASSE)\\x");
}

TEST(EnvironmentTable, MissingRsVarsRaisesAndCachesNothing) {
    SimulatedIde ide(SimulatedIde::Bds(20).WithoutRsVars());
    TBDSInstallation bds(ide.ConfigDataLocation());
    try {
        bds.GetEnvironmentVariables();
        FAIL() << "no error for a missing rsvars.bat";
    } catch (const Win32Error& e) {
        EXPECT_NE(e.Message().find(L"rsvars.bat"), std::wstring::npos) << e.what();
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    // The file appears only after the failed request. The same installation must now build the
    // table afresh, which it could not do had the failure left an empty or partial one behind.
    TestSupport::WriteFileBytes(ide.RsVarsPath(), "@SET QZ_LATE=1\r\n");
    EXPECT_EQ(bds.GetEnvironmentVariables().Values(L"QZ_LATE"), L"1");
}

TEST(EnvironmentTable, UserVariablesOfOtherTypesAreSkippedAndExpandableTextIsRead) {
    // One REG_DWORD among the user's variables used to make every path-list read raise.
    auto value = [](const wchar_t* name, DWORD type) {
        // Number, Text and Bytes are all filled whatever the type is, so one lambda can make every
        // odd value.
        SimulatedIde::Value v;
        v.Section = L"Environment Variables";
        v.Name = name;
        v.Type = type;
        v.Number = 7;
        v.Text = L"%QZ_NOT_EXPANDED%\\x";
        // The lengths are given because the data holds zero bytes, at which a plain literal would
        // end. The six bytes are a UTF-16 "a", its terminator and the one that closes the list;
        // the eight are the number 1 in little-endian order.
        v.Bytes = type == REG_MULTI_SZ ? std::string("a\0\0\0\0\0", 6) : std::string("\1\0\0\0\0\0\0\0", 8);
        return v;
    };
    // Ordinary variables are set before and after the odd ones. Both must be in the table, so
    // skipping one value must not end the reading of the rest.
    SimulatedIde ide(SimulatedIde::Delphi(7)
                         .WithEnvironmentVariable(L"QZ_BEFORE", L"a")
                         .WithValue(value(L"QZ_NUMBER", REG_DWORD))
                         .WithValue(value(L"QZ_EXPAND", REG_EXPAND_SZ))
                         .WithValue(value(L"QZ_BINARY", REG_BINARY))
                         .WithValue(value(L"QZ_MULTI", REG_MULTI_SZ))
                         .WithValue(value(L"QZ_QWORD", REG_QWORD))
                         .WithEnvironmentVariable(L"QZ_AFTER", L"$(SystemRoot)\\b"));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    const TStringList& table = d7.GetEnvironmentVariables();
    wchar_t systemRoot[MAX_PATH] = {};
    // A result of 0 means the variable could not be read, and the expected path below would then
    // be wrong.
    ASSERT_GT(GetEnvironmentVariableW(L"SystemRoot", systemRoot, MAX_PATH), 0u);
    EXPECT_EQ(table.Values(L"QZ_BEFORE"), L"a");
    EXPECT_EQ(table.Values(L"QZ_AFTER"), std::wstring(systemRoot) + L"\\b");
    EXPECT_EQ(table.Values(L"QZ_EXPAND"), L"%QZ_NOT_EXPANDED%\\x");  // as stored: the IDE reads it as text too
    for (const wchar_t* skipped : {L"QZ_NUMBER", L"QZ_BINARY", L"QZ_MULTI", L"QZ_QWORD"})
        EXPECT_EQ(table.IndexOfName(skipped), -1) << Text::ToUtf8(skipped);
}

TEST(EnvironmentTable, RsVarsWithByteOrderMarkIsReadAsUnicode) {
    // "@SET QZ_UTF8=Ação" in UTF-8 with its byte-order mark.
    SimulatedIde ide(SimulatedIde::Bds(20).WithRsVarsText("\xEF\xBB\xBF@SET QZ_UTF8=A\xC3\xA7\xC3\xA3o\r\n"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    // The bytes C3 A7 and C3 A3 are one letter each in UTF-8. Read in a single-byte code page they
    // would give four characters instead of two, so this value shows that the mark decided the
    // encoding.
    EXPECT_EQ(bds.GetEnvironmentVariables().Values(L"QZ_UTF8"), L"A\u00E7\u00E3o");
}
