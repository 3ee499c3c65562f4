/*
 * Checks reading and changing ini files on disk through IniFile. Two tests write the file's bytes
 * directly, so that reading is judged apart from writing; the last starts without a file and
 * follows each change by reading it back. Missing things are treated differently by direction: a
 * read gives the default or an empty list, while a write into a missing folder throws.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/IniFile.h"
#include "platform/Win32Error.h"

using TestSupport::TempFolder;

TEST(IniFile, ReadsValuesSectionsAndKeysOfAnAnsiFile) {
    TempFolder dir(L"ini");
    // "Instalação" in code page 1252, with CR LF line ends and a comment line, as the wizard's config.ini is written.
    TestSupport::WriteFileBytes(dir / L"config.ini",
                                "; comment\r\n[TIPO]\r\nPACOTE=1\r\nNome=Instala\xE7\xE3o\r\nVazio=\r\n\r\n[Outro]\r\nA = b \r\n");
    IniFile ini(dir / L"config.ini");
    EXPECT_EQ(ini.ReadString(L"TIPO", L"PACOTE"), L"1");
    // Section and key names match whatever their case.
    EXPECT_EQ(ini.ReadString(L"tipo", L"pacote"), L"1");
    EXPECT_EQ(ini.ReadString(L"TIPO", L"Nome"), L"Instalação");
    // The file has "A = b " here: the blanks around the name and the value are not part of them.
    EXPECT_EQ(ini.ReadString(L"Outro", L"A"), L"b");
    // An empty value is a value; a missing key, section or file takes the default.
    EXPECT_EQ(ini.ReadString(L"TIPO", L"Vazio", L"x"), L"");
    // TryReadString tells an empty value from a missing key, which ReadString with an empty
    // default cannot.
    EXPECT_EQ(ini.TryReadString(L"TIPO", L"Vazio"), std::optional<std::wstring>(L""));
    EXPECT_EQ(ini.ReadString(L"TIPO", L"Falta", L"x"), L"x");
    EXPECT_FALSE(ini.TryReadString(L"Falta", L"PACOTE"));
    EXPECT_EQ(IniFile(dir / L"missing.ini").ReadString(L"TIPO", L"PACOTE", L"0"), L"0");
    EXPECT_TRUE(IniFile(dir / L"missing.ini").SectionNames().empty());

    // Names come back in file order and with the file's own spelling.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::wstring>{L"TIPO", L"Outro"}));
    EXPECT_EQ(ini.KeyNames(L"TIPO"), (std::vector<std::wstring>{L"PACOTE", L"Nome", L"Vazio"}));
    EXPECT_TRUE(ini.KeyNames(L"Falta").empty());
    EXPECT_EQ(ini.SectionLines(L"TIPO"), (std::vector<std::wstring>{L"PACOTE=1", L"Nome=Instalação", L"Vazio="}));
    EXPECT_TRUE(ini.SectionExists(L"outro"));
    EXPECT_FALSE(ini.SectionExists(L"Falta"));
}

TEST(IniFile, LongValuesAreReadWhole) {
    TempFolder dir(L"ini");
    // 5003 characters in all; the "end" mark shows up a value cut at some buffer size.
    std::string value(5000, 'v');
    value += "end";
    TestSupport::WriteFileBytes(dir / L"long.ini", "[S]\r\nK=" + value + "\r\n");
    EXPECT_EQ(IniFile(dir / L"long.ini").ReadString(L"S", L"K"), std::wstring(value.begin(), value.end()));
}

TEST(IniFile, WritesDeletesAndCreatesTheFile) {
    TempFolder dir(L"ini ção");
    IniFile ini(dir / L"novo.ini");
    ini.WriteString(L"TIPO", L"PACOTE", L"2");
    ini.WriteString(L"TIPO", L"Outra", L"x");
    ini.WriteString(L"Segunda", L"K", L"v");
    // A second object reads the file, so the value must have reached the disk.
    EXPECT_EQ(IniFile(dir / L"novo.ini").ReadString(L"TIPO", L"PACOTE"), L"2");
    ini.WriteString(L"TIPO", L"PACOTE", L"1");
    EXPECT_EQ(ini.ReadString(L"TIPO", L"PACOTE"), L"1");

    ini.DeleteKey(L"TIPO", L"Outra");
    // Deleting a key or section that is not there must pass without an exception.
    ini.DeleteKey(L"TIPO", L"NeverThere");
    EXPECT_EQ(ini.KeyNames(L"TIPO"), std::vector<std::wstring>{L"PACOTE"});
    ini.EraseSection(L"Segunda");
    ini.EraseSection(L"NeverThere");
    EXPECT_EQ(ini.SectionNames(), std::vector<std::wstring>{L"TIPO"});

    // A file in a folder that does not exist cannot be written.
    EXPECT_THROW(IniFile(dir / L"no\\such\\folder.ini").WriteString(L"S", L"K", L"v"), Win32Error);
}
