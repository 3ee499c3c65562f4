// The likely cause of a failed compile or install, from the compiler's and the IDE's known messages.
#include <gtest/gtest.h>

#include "install/FailureCause.h"
#include "rtl/Text.h"

TEST(FailureCause, KnownMessagesNameTheirCauseTheMostSpecificFirst) {
    const struct {
        const wchar_t* Output;
        const wchar_t* Expected;  // a part of the Portuguese cause; null: none
    } cases[] = {
        {L"dclTarvex.dpk(12) Fatal: E2202 Required package 'designide' not found", L"designide"},
        {L"Fatal: E2202 Required package 'QZCoreLib' not found", L"um pacote exigido"},
        {L"Cannot load package 'TUniTarvex26.' It contains unit 'QZSkin,' which is also contained in package 'QZOld'",
         L"outro pacote"},
        {L"Error: E2199 Packages 'A' and 'B' both contain unit 'QZSkin'", L"outro pacote"},
        {L"Package 'X' can't be installed because another package with the same base name is already loaded", L"mesmo nome"},
        {L"Can't load package C:\\Lib\\TUniTarvex26.bpl.\r\nThe specified module could not be found.", L"não conseguiu carregar"},
        {L"F2051 Unit QZSkin was compiled with a different version of System.Classes", L"outra versão"},
        {L"Fatal: F1026 File not found: 'rtl.dcp'", L".dcp"},
        {L"Compilation success", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.Output));
        const auto cause = LikelyFailureCause(Text::LowerCaseAscii(c.Output));  // letter case ignored
        if (!c.Expected) {
            EXPECT_FALSE(cause.has_value());
            continue;
        }
        ASSERT_TRUE(cause.has_value());
        EXPECT_TRUE(Text::StartsWith(cause->Pt, L"Provável causa: "));
        EXPECT_TRUE(Text::StartsWith(cause->En, L"Likely cause: "));
        EXPECT_NE(Text::FindNoCase(cause->Pt, c.Expected), std::wstring::npos) << Text::ToUtf8(cause->Pt);
    }
}
