#include <gtest/gtest.h>

#include <set>

#include "BuildSettings.h"
#include "common/QZCrypt.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

namespace {

const std::wstring kPortuguese = L"Instalação efetuada com sucesso! Açúcar, pôr, Ângulo, órgão, ü, «olá» © ® 100%";

bool IsUpperHex(const std::wstring& text) {
    return text.find_first_not_of(L"0123456789ABCDEF") == std::wstring::npos;
}

std::wstring Encrypt(const std::wstring& text, const std::wstring& key) { return TCrypt::Crypt(TEncription::Encrypt, text, key); }
std::wstring Decrypt(const std::wstring& text, const std::wstring& key) { return TCrypt::Crypt(TEncription::Decrypt, text, key); }

}  // namespace

TEST(DefaultKey, Is218PrintableLatin1Characters) {
    const std::wstring key = BuildSettings::DefaultKey;
    EXPECT_EQ(key.size(), 218u);
    for (wchar_t c : key) EXPECT_TRUE(c >= 33 && c <= 199) << static_cast<int>(c);
}

TEST(Crypt, RoundTripsWithBothForms) {
    for (const std::wstring& text : {kPortuguese, std::wstring(L"a"), std::wstring(300, L'z')}) {
        const std::wstring scrambled = TCrypt::Crypt(TEncription::Encrypt, text);
        EXPECT_EQ(scrambled.size(), 2 * text.size() + 2);
        EXPECT_TRUE(IsUpperHex(scrambled)) << Text::ToUtf8(scrambled);
        EXPECT_EQ(TCrypt::Crypt(TEncription::Decrypt, scrambled), text);
        // The one-argument form is the key-taking form with DefaultKey, both ways.
        EXPECT_EQ(Decrypt(scrambled, BuildSettings::DefaultKey), text);
        EXPECT_EQ(TCrypt::Crypt(TEncription::Decrypt, Encrypt(text, BuildSettings::DefaultKey)), text);

        const std::wstring withKey = Encrypt(text, L"Chave");
        EXPECT_EQ(withKey.size(), 2 * text.size() + 2);
        EXPECT_TRUE(IsUpperHex(withKey));
        EXPECT_EQ(Decrypt(withKey, L"Chave"), text);
        EXPECT_EQ(Decrypt(Text::LowerCaseAscii(withKey), L"Chave"), text);  // lower-case digits are read too
    }
}

TEST(Crypt, EveryCodeFrom1To254SurvivesAndOthersDoNot) {
    std::wstring all;
    for (wchar_t c = 1; c <= 254; ++c) all += c;
    EXPECT_EQ(Decrypt(Encrypt(all, L"k"), L"k"), all);
    // The format keeps codes modulo 255: zero comes back as 255, and the euro sign (8364) as 204.
    EXPECT_EQ(Decrypt(Encrypt(std::wstring(1, L'\0'), L"k"), L"k"), L"\xFF");
    EXPECT_EQ(Decrypt(Encrypt(L"€", L"k"), L"k"), L"\xCC");
    EXPECT_EQ(Decrypt(Encrypt(L"a\x4E2D" L"b", L"k"), L"k"), std::wstring(L"a") + wchar_t(0x4E2D % 255) + L"b");
}

TEST(Crypt, ReadsTheDocumentedFormat) {
    // Worked by hand from the format: starting byte, then (code + running) mod 255 XOR key character.
    struct Case {
        const wchar_t* scrambled;
        const wchar_t* key;
        const wchar_t* plain;
    } cases[] = {
        {L"101EC5", L"AB", L"Oi"},
        {L"F0012862", L"AB", L"Oiú"},  // wraps past 255 and goes back to the first key character
        {L"a74a5a5fb8", L"Chave", L"ação"},
        {L"10E", L"AB", L"?"},         // three characters: the third is read as one digit
        {L"101E5", L"AB", L"O"},       // odd length: the last character is ignored
        {L"101EC5Z", L"AB", L"Oi"},    // even when it is not a digit
    };
    for (const auto& c : cases) EXPECT_EQ(Decrypt(c.scrambled, c.key), c.plain) << Text::ToUtf8(c.scrambled);
}

TEST(Crypt, WritesTheDocumentedFormat) {
    // The starting byte is random: scramble until it is 0x10, then the rest follows from the format.
    std::wstring scrambled;
    for (int i = 0; i < 20000 && scrambled.substr(0, 2) != L"10"; ++i) scrambled = Encrypt(L"Oi", L"AB");
    EXPECT_EQ(scrambled, L"101EC5");
}

TEST(Crypt, StartingByteDiffersBetweenCalls) {
    // Reseeding a generator from the clock on every call would repeat the byte within one tick.
    std::set<std::wstring> starts;
    for (int i = 0; i < 64; ++i) {
        const std::wstring scrambled = TCrypt::Crypt(TEncription::Encrypt, L"mesmo texto");
        EXPECT_EQ(TCrypt::Crypt(TEncription::Decrypt, scrambled), L"mesmo texto");
        starts.insert(scrambled.substr(0, 2));
    }
    EXPECT_GT(starts.size(), 32u);
}

TEST(Crypt, EmptyTextAndUnknownAction) {
    EXPECT_EQ(TCrypt::Crypt(TEncription::Encrypt, L""), L"");
    EXPECT_EQ(TCrypt::Crypt(TEncription::Decrypt, L""), L"");
    EXPECT_EQ(TCrypt::Crypt(static_cast<TEncription>(2), L"abc"), L"");
    EXPECT_EQ(TCrypt::Crypt(static_cast<TEncription>(2), L"1234"), L"");
}

TEST(Crypt, MalformedScrambledTextFailsWithTheConversionError) {
    for (const wchar_t* bad : {L"1", L"1A", L"ff", L"G01E", L"10G", L"101EZZ", L"10 1E", L"10-1", L"1\x00E9" L"1E"}) {
        EXPECT_THROW(Decrypt(bad, L"AB"), EConvertError) << Text::ToUtf8(bad);
    }
}

TEST(Crypt, WrongKeyGivesOtherTextWithoutError) {
    const std::wstring scrambled = Encrypt(kPortuguese, L"Chave");
    std::wstring other;
    EXPECT_NO_THROW(other = Decrypt(scrambled, L"Outra"));
    EXPECT_EQ(other.size(), kPortuguese.size());
    EXPECT_NE(other, kPortuguese);
}

TEST(Crypt, UnusableKeysGiveAClearError) {
    for (const std::wstring& key : {std::wstring(), std::wstring(L"chave\x20AC")}) {
        for (TEncription action : {TEncription::Encrypt, TEncription::Decrypt}) {
            try {
                TCrypt::Crypt(action, L"101EC5", key);
                ADD_FAILURE() << "no error for key " << Text::ToUtf8(key);
            } catch (const EConvertError&) {
                ADD_FAILURE() << "a key problem is not a conversion error";
            } catch (const Exception& e) {
                EXPECT_NE(e.Message().find(L"chave"), std::wstring::npos) << e.what();
            }
        }
    }
}
