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

TEST(ExpandDollarVariables, AStopStillReplacesEarlierOccurrencesOfAReplacedReference) {
    // Every occurrence of a replaced reference is replaced, also one before the reference that stops the rest.
    const TStringList table = Table({L"A=x", L"B=$(A)y"});
    EXPECT_EQ(ExpandDollarVariables(L"$(A)-$(UNKNOWN)-$(A)", table), L"x-$(UNKNOWN)-x");
    EXPECT_EQ(ExpandDollarVariables(L"$(B)-$(UNKNOWN)-$(B)", table), L"xy-$(UNKNOWN)-xy");
    EXPECT_EQ(ExpandDollarVariables(L"$(A)$(UNKNOWN)", table), L"$(A)$(UNKNOWN)");
    EXPECT_EQ(ExpandDollarVariables(L"$(A)-$(A", table), L"$(A)-$(A");
}

TEST(ExpandDollarVariables, LongValuesAreExpandedWhateverTheyHold) {
    auto repeat = [](const std::wstring& piece, size_t n) {
        std::wstring s;
        s.reserve(piece.size() * n);
        for (size_t i = 0; i < n; ++i) s += piece;
        return s;
    };
    const std::wstring open = repeat(L"$(", 150000);
    TStringList table = Table({L"A=x"});
    table.Add(L"OPEN=" + open);
    table.Add(L"MANY=" + repeat(L"$(A)", 50000));
    // References never closed, in the value itself and in a variable's value.
    EXPECT_EQ(ExpandDollarVariables(open, table), open);
    EXPECT_EQ(ExpandDollarVariables(L"$(OPEN)", table), open);
    EXPECT_EQ(ExpandDollarVariables(open + L"$(A)", table), open + L"x");
    // Many references, directly and through a variable.
    EXPECT_EQ(ExpandDollarVariables(repeat(L"$(A)", 100000), table), repeat(L"x", 100000));
    EXPECT_EQ(ExpandDollarVariables(L"$(MANY)$(MANY)", table), repeat(L"x", 100000));
    EXPECT_EQ(ExpandDollarVariables(L"$(UNKNOWN)" + repeat(L"$(A)", 50000), table), L"$(UNKNOWN)" + repeat(L"x", 50000));
    // Growth beyond a million characters stops the expansion part way.
    table.Add(L"BIG=" + repeat(L"$(MANY)", 10));
    EXPECT_NE(ExpandDollarVariables(L"$(BIG)$(BIG)$(BIG)", table).find(L"$("), std::wstring::npos);
}

TEST(ExpandDollarVariables, AChainOfVariablesThousandsLongEndsAndCyclesInItAreFound) {
    // V0 refers to V1, V1 to V2 ... : followed to its end; closed into a ring, refused without exhausting the stack.
    TStringList chain;
    for (int i = 0; i < 20000; ++i) chain.Add(Text::Format(L"V%d=$(V%d)", i, i + 1));
    chain.Add(L"V20000=end");
    EXPECT_EQ(ExpandDollarVariables(L"$(V0)", chain), L"end");
    chain.SetValue(L"V20000", L"$(V0)");
    EXPECT_EQ(ExpandDollarVariables(L"$(V0)!", chain), L"$(V0)!");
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
