// Cabinet files made and read back through the system's cabinet library.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Cabinet.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

// Bytes that compress (repeated lines) followed by bytes that do not (a simple generator's output).
std::string MixedBytes(size_t size) {
    std::string bytes;
    while (bytes.size() < size / 2) bytes += "Compilando os pacotes... Pacote \"TCloudTarvex.dpk\" compilado.\r\n";
    unsigned state = 12345;
    while (bytes.size() < size) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace

TEST(Cabinet, WhatIsWrittenReadsBackNameForNameAndByteForByte) {
    TempFolder folder(L"cabinet");
    const std::vector<std::pair<std::wstring, std::string>> files = {
        {L"Log\\14032019093015.log", "Caminho: C:\\Comp\\\r\n"},
        {L"Log\\14032019093015.undo\\1\\1-EnvOptions.proj", MixedBytes(300000)},
        {L"Log\\vazio.txt", ""},
        {L"Relatório de instalação çã.txt", "não ASCII"},
        {L"list.txt", "d26\tDelphi 10.3 Rio\r\n"},
    };
    std::vector<Cabinet::TEntry> entries;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::wstring source = folder / (L"source" + std::to_wstring(i) + L".bin");
        WriteFileBytes(source, files[i].second);
        entries.push_back({files[i].first, source});
    }
    // A destination deeper than the library's own 255-byte path limit.
    const std::wstring cab = folder / (std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b') + L"\\suporte.cab");
    ASSERT_TRUE(FileSystem::ForceDirectories(Text::ExtractFileDir(cab)));
    Cabinet::Write(cab, entries);
    const std::string written = ReadFileBytes(cab);
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ("MSCF", written.substr(0, 4));
    EXPECT_LT(written.size(), 300000u) << "the repeated half is compressed";

    EXPECT_EQ(files, Cabinet::ReadAll(cab));

    // Written again over the old one.
    Cabinet::Write(cab, {entries[0]});
    EXPECT_EQ((std::vector<std::pair<std::wstring, std::string>>{files[0]}), Cabinet::ReadAll(cab));
}

TEST(Cabinet, AMissingSourceOrAFileThatIsNoCabinetIsAClearError) {
    TempFolder folder(L"cabinet");
    const std::wstring cab = folder / L"suporte.cab";
    WriteFileBytes(folder / L"present.txt", "x");
    try {
        Cabinet::Write(cab, {{L"present.txt", folder / L"present.txt"}, {L"missing.txt", folder / L"missing.txt"}});
        ADD_FAILURE() << "written";
    } catch (const ECabinetError& e) {
        EXPECT_NE(e.Message().find(L"missing.txt"), std::wstring::npos) << e.what();
    }
    EXPECT_FALSE(FileSystem::FileExists(cab));

    WriteFileBytes(cab, "not a cabinet at all");
    EXPECT_THROW(Cabinet::ReadAll(cab), ECabinetError);
    EXPECT_THROW(Cabinet::ReadAll(folder / L"absent.cab"), ECabinetError);
}
