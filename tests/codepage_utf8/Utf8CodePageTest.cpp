// The ANSI conversions, the log file, the package generator and text-file replacement in a process whose ANSI
// code page is UTF-8 (65001): this executable's manifest asks for it, as the Windows setting does for all.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/QZUtils.h"
#include "packaging/Generator.h"
#include "platform/FileSystem.h"
#include "platform/HttpClient.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

class Utf8CodePage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 65001u) << "the manifest did not make UTF-8 the ANSI code page"; }
};

// "Instalação concluída – Ωmega" (with an en dash and a Greek letter no single-byte code page holds together).
const std::wstring Sample = L"Instala\u00E7\u00E3o conclu\u00EDda \u2013 \u03A9mega";

}  // namespace

TEST_F(Utf8CodePage, AnsiConversionsGiveUtf8) {
    const std::string utf8 = Text::ToUtf8(Sample);
    EXPECT_EQ(Text::ActualCodePage(CP_ACP), 65001u);
    EXPECT_EQ(Text::ToAnsi(Sample), utf8);
    EXPECT_EQ(Text::ToCodePageNoBestFit(Sample, CP_ACP), utf8);
    EXPECT_EQ(Text::ToCodePageNoBestFit(Sample, CP_OEMCP), utf8);
    EXPECT_EQ(Text::TryToCodePageExact(Sample, CP_ACP), utf8);
    EXPECT_EQ(Text::FromAnsi(utf8), Sample);
    // A lone surrogate has no UTF-8 form of its own.
    EXPECT_FALSE(Text::TryToCodePageExact(std::wstring(1, L'\xD800'), CP_ACP));
}

TEST_F(Utf8CodePage, LogLinesAreWrittenWhole) {
    // The run log converts each line to the ANSI code page without best-fit letters and appends it.
    TempFolder folder(L"utf8log");
    const std::wstring log = folder / L"Log\\01012024120000.log";
    TUtils::WriteFile(log, Text::ToCodePageNoBestFit(Sample, CP_ACP));
    TUtils::WriteFile(log, Text::ToCodePageNoBestFit(L"Compilando pacote", CP_ACP));
    EXPECT_EQ(ReadFileBytes(log), Text::ToUtf8(Sample) + "\r\nCompilando pacote\r\n");
}

TEST_F(Utf8CodePage, ThePackageFileTakesEveryUnitName) {
    TempFolder folder(L"utf8dpk");
    const std::wstring root = folder.Path() + L"\\";
    ASSERT_TRUE(FileSystem::ForceDirectories(root + L"Packages"));
    WriteFileBytes(root + L"Sources\\\u03A9mega.pas", "unit x;");
    TGenerator::Dpk(TTipoInstalacao::Cloud, root, 26, false);
    const std::string text = ReadFileBytes(root + L"Packages\\TCloudTarvex.dpk");
    EXPECT_NE(text.find(Text::ToUtf8(L"  \u03A9mega in '..\\Sources\\\u03A9mega.pas'; \r\n")), std::string::npos) << text;
}

TEST_F(Utf8CodePage, ReplaceTextFileReadsAndWritesAnsiAsUtf8) {
    TempFolder folder(L"utf8replace");
    const std::wstring file = folder / L"texto.txt";
    WriteFileBytes(file, Text::ToUtf8(L"Configura\u00E7\u00E3o FOO\n"));
    TUtils::ReplaceTextFile(file, L"foo", Sample);
    EXPECT_EQ(ReadFileBytes(file), Text::ToUtf8(L"Configura\u00E7\u00E3o " + Sample + L"\r\n"));
}

TEST_F(Utf8CodePage, FormsInTheAnsiCodePageKeepTheirLetters) {
    TStringList fields;
    fields.Add(L"nome=Jos\u00E9");
    EXPECT_EQ(HttpClient::EncodeForm(fields, CP_ACP), "nome=Jos%C3%A9");
}
