// $(NAME) expansion against a table and the lines of rsvars.bat.
#include <gtest/gtest.h>

#include "ide/EnvironmentVariables.h"
#include "rtl/Text.h"

namespace {
TStringList Table(std::initializer_list<const wchar_t*> entries) {
    TStringList t;
    for (const wchar_t* e : entries) t.Add(e);
    return t;
}
}  // namespace

TEST(ExpandDollarVariables, ExpandsLastReferenceFirstAndStopsAtAnUnknownOrEmptyName) {
    const TStringList table = Table({L"BDS=C:\\R", L"BDSLIB=$(BDS)\\lib", L"A=x", L"EMPTY=", L"F(1)=nested",
                                     L"X=A", L"Q'=quoted"});
    struct Case {
        const wchar_t* Input;
        const wchar_t* Expected;
    } cases[] = {
        {L"$(BDSLIB)\\x", L"C:\\R\\lib\\x"},           // a value's own reference is expanded in a later round
        {L"$(bds)\\bin", L"C:\\R\\bin"},               // letter case ignored
        {L"$(A)$(a)-$(A)", L"xx-x"},                   // every occurrence of the reference
        {L"$(A)-$(UNKNOWN)", L"$(A)-$(UNKNOWN)"},      // the last reference is met first and stops everything
        {L"$(UNKNOWN)-$(A)", L"$(UNKNOWN)-x"},
        {L"$(EMPTY)\\z", L"$(EMPTY)\\z"},              // an empty value stops like an unknown name
        {L"$(A", L"$(A"},                              // never closed
        {L"$(F(1))\\y", L"nested\\y"},                 // nested parentheses belong to the name
        {L"$(Q')=')", L"$(Q')=')"},                    // a quoted parenthesis does not close: name "Q')='"
        {L"$($(X))", L"x"},                            // inner reference first, then the name it produced
        {L"no references", L"no references"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandDollarVariables(c.Input, table), c.Expected) << Text::ToUtf8(c.Input);
}

TEST(ExpandDollarVariables, EndsOnVariablesThatReferToThemselves) {
    const TStringList table = Table({L"SELF=$(SELF)\\y", L"P=$(Q)1", L"Q=$(P)2", L"A=x", L"D=$($(N))", L"N=D",
                                     L"GROW=$(GROW)$(GROW)"});
    EXPECT_EQ(ExpandDollarVariables(L"$(SELF)", table), L"$(SELF)");
    EXPECT_EQ(ExpandDollarVariables(L"$(SELF)-$(A)", table), L"$(SELF)-x");
    EXPECT_EQ(ExpandDollarVariables(L"pre $(P) post", table), L"pre $(P) post");  // through another variable
    EXPECT_EQ(ExpandDollarVariables(L"$(GROW)", table), L"$(GROW)");
    // A cycle through a name built from a variable cannot be seen in advance; the expansion still ends.
    const std::wstring dynamic = ExpandDollarVariables(L"$(D)", table);
    EXPECT_NE(dynamic.find(L"$("), std::wstring::npos);
}

TEST(ApplyRsVarsLine, FollowsTheBatchSetRules) {
    TStringList vars;
    for (const wchar_t* line : {
             L"@SET BDS=C:\\IDE",
             L"@SET BDSLIB=%BDS%\\lib",
             L"REM set REMARK=1",
             L"echo set ECHOED=1",
             L"set EMPTYVAL=",
             L" \t@@SeT   Spaced=a b ",
             L"set",
             L"set NOEQUALS",
             L"set =novalue",
             L"setx SETX=1",
             L"set UNKNOWNREF=%NOT_DEFINED_ANYWHERE%x",
             L"set PERCENT=50%",
             L"set NAME WITH BLANK =v",
             L"set CHAIN=%BDSLIB%;%BDS%",
             L"set OPEN=a%BDS",
         })
        ApplyRsVarsLine(line, vars);

    EXPECT_EQ(vars.Values(L"BDS"), L"C:\\IDE");
    EXPECT_EQ(vars.Values(L"BDSLIB"), L"C:\\IDE\\lib");
    EXPECT_EQ(vars.IndexOfName(L"REMARK"), -1);
    EXPECT_EQ(vars.IndexOfName(L"ECHOED"), -1);
    EXPECT_EQ(vars.IndexOfName(L"SETX"), -1);
    ASSERT_GE(vars.IndexOfName(L"EMPTYVAL"), 0);
    EXPECT_EQ(vars[vars.IndexOfName(L"EMPTYVAL")], L"EMPTYVAL=");
    EXPECT_EQ(vars.Values(L"Spaced"), L"a b ");
    EXPECT_EQ(vars.Values(L"UNKNOWNREF"), L"x");
    EXPECT_EQ(vars.Values(L"PERCENT"), L"50");
    EXPECT_EQ(vars.Values(L"NAME WITH BLANK "), L"v");
    EXPECT_EQ(vars.Values(L"CHAIN"), L"C:\\IDE\\lib;C:\\IDE");
    EXPECT_EQ(vars.Values(L"OPEN"), L"aC:\\IDE");  // a reference left open runs to the end of the line
    EXPECT_EQ(vars.Count(), 9);
}

TEST(ApplyRsVarsLine, SettingANameAgainReplacesItInPlace) {
    TStringList vars;
    ApplyRsVarsLine(L"set A=1", vars);
    ApplyRsVarsLine(L"set B=2", vars);
    ApplyRsVarsLine(L"set a=%A%%B%", vars);
    ApplyRsVarsLine(L"set B=", vars);
    ApplyRsVarsLine(L"set B=", vars);
    EXPECT_EQ(vars.Items(), (std::vector<std::wstring>{L"a=12", L"B="}));
}
