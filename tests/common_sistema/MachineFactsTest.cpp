/*
 * Checks what TSistema reports about the machine it runs on. The system name, address and serial
 * differ between hosts, so those tests check the form of the text and not its value. The digest
 * and the mobile functions do not depend on the host and are compared with fixed results.
 */
#include <gtest/gtest.h>

#include "common/QZSistema.h"
#include "rtl/Text.h"

TEST(GetOS, JoinsNameVersionAndBuild) {
    const std::wstring os = TSistema::GetOS();
    std::vector<std::wstring> parts;
    size_t from = 0;
    // Stepping by 3 skips the separator " - ". For "a - b - c" the hits are at 1 and 5, and the
    // part from index 8 has no separator after it, so it is added after the loop.
    for (size_t hit; (hit = os.find(L" - ", from)) != std::wstring::npos; from = hit + 3) parts.push_back(os.substr(from, hit - from));
    parts.push_back(os.substr(from));
    ASSERT_EQ(parts.size(), 3u) << Text::ToUtf8(os);
    EXPECT_NE(parts[0].find(L"Windows"), std::wstring::npos) << Text::ToUtf8(os);
    EXPECT_EQ(parts[1].find_first_not_of(L"0123456789."), std::wstring::npos) << Text::ToUtf8(os);
    EXPECT_FALSE(parts[2].empty());
    EXPECT_EQ(parts[2].find_first_not_of(L"0123456789"), std::wstring::npos) << Text::ToUtf8(os);
}

TEST(GetIP, GivesADottedIPv4Address) {
    const std::wstring ip = TSistema::GetIP();
    std::vector<std::wstring> parts = Text::Split(ip, L'.');
    ASSERT_EQ(parts.size(), 4u) << Text::ToUtf8(ip);
    for (const auto& p : parts) {
        int n = -1;
        ASSERT_TRUE(Text::TryStrToInt(p, n)) << Text::ToUtf8(ip);
        EXPECT_TRUE(n >= 0 && n <= 255) << Text::ToUtf8(ip);
    }
}

TEST(GetSerialMotheboard, GivesFourGroupsOfEightHexDigits) {
    const std::wstring serial = TSistema::GetSerialMotheboard();
    // Four groups of 8 digits and 3 hyphens make 35 characters.
    ASSERT_EQ(serial.size(), 35u);
    for (size_t i = 0; i < serial.size(); ++i) {
        // A group and its hyphen take 9 characters, which puts the hyphens at 8, 17 and 26.
        if (i == 8 || i == 17 || i == 26)
            EXPECT_EQ(serial[i], L'-') << i;
        else
            EXPECT_NE(std::wstring(L"0123456789ABCDEF").find(serial[i]), std::wstring::npos) << i;
    }
    // The processor signature (EAX) does not change between calls.
    EXPECT_EQ(TSistema::GetSerialMotheboard().substr(0, 8), serial.substr(0, 8));
}

TEST(GetMD5, DigestsTheTextAsSevenBitAscii) {
    EXPECT_EQ(TSistema::GetMD5(L""), L"D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(TSistema::GetMD5(L"abc"), L"900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(TSistema::GetMD5(L"The quick brown fox jumps over the lazy dog"), L"9E107D9D372BB6826BD81D3542A419D6");
    // Characters above 127 become "?".
    EXPECT_EQ(TSistema::GetMD5(L"ação"), TSistema::GetMD5(L"a??o"));
    EXPECT_EQ(TSistema::GetMD5(L"ação"), TSistema::GetMD5(L"aÇÕo"));
    // Accented letters are not reduced to their base letters.
    EXPECT_NE(TSistema::GetMD5(L"ação"), TSistema::GetMD5(L"acao"));
}

TEST(MobileFeatures, AreConstantsOnTheDesktop) {
    EXPECT_EQ(TSistema::GetNavegador(), L"DESKTOP");
    EXPECT_EQ(TSistema::GetStatusBarHeight(), 0);
    EXPECT_TRUE(TSistema::GetGPSStatus());
    // These two calls have no result to compare; the test just requires that they return without
    // throwing.
    TSistema::HabilitaGPS();
    TSistema::Vibrate(100);
}
