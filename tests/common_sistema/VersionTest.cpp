/*
 * Checks how TSistema::GetVersao reads the file version of an executable, and the messages it
 * raises when it cannot. Called without a path it describes the running program and gives the bare
 * number; with a path it appends " (R)". The suite's own executable serves as the sample with a
 * known version. Errors are turned into text by a helper, so that whole messages can be compared.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/QZSistema.h"
#include "platform/FileSystem.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

using TestSupport::TempFolder;

namespace {

// Four decimal numbers joined by dots, nothing else.
bool IsFourPartVersion(const std::wstring& text) {
    std::vector<std::wstring> parts = Text::Split(text, L'.');
    if (parts.size() != 4) return false;
    // A part of a file version is a 16-bit number, at most 65535, so five digits are enough.
    for (const auto& p : parts)
        if (p.empty() || p.size() > 5 || p.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
    return true;
}

// Gives the message of the Exception that the call raises. If nothing is raised, the marker text
// makes the comparison fail visibly; an exception of another type passes through to the test
// framework.
std::wstring MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return L"<no error>";
}

}  // namespace

TEST(GetVersao, GivesTheFileVersionOfTheRunningExecutable) {
    const std::wstring version = TSistema::GetVersao();
    EXPECT_TRUE(IsFourPartVersion(version)) << Text::ToUtf8(version);
    // The suite's own version resource: file version 1.2.0.72 (the product version differs on purpose).
    EXPECT_EQ(version, L"1.2.0.72");
    // The path names the same executable as above, so the suffix comes from the overload and not
    // from the file.
    EXPECT_EQ(TSistema::GetVersao(FileSystem::ModuleFileName()), L"1.2.0.72 (R)");
}

TEST(GetVersao, ReadsAFileWithNonAsciiLettersInItsPath) {
    TempFolder dir(L"versão");
    const std::wstring copy = dir / L"Instalação ç.exe";
    // The copy carries the suite's version resource along, so the same number is expected. TRUE
    // makes the copy fail if the target already exists.
    ASSERT_TRUE(CopyFileW(FileSystem::ModuleFileName().c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(TSistema::GetVersao(copy), L"1.2.0.72 (R)");
}

TEST(GetVersao, MissingFileIsReportedWithoutTheClassPrefix) {
    TempFolder dir(L"versao");
    const std::wstring missing = dir / L"não existe.exe";
    EXPECT_EQ(MessageOf([&] { TSistema::GetVersao(missing); }), L"Arquivo passado como parâmetro não existe: " + missing);
    // A folder is no file.
    EXPECT_EQ(MessageOf([&] { TSistema::GetVersao(dir.Path()); }),
              L"Arquivo passado como parâmetro não existe: " + dir.Path());
}

TEST(GetVersao, AFileWithoutVersionResourceRaisesTheWrappedError) {
    TempFolder dir(L"versao");
    TestSupport::WriteFileBytes(dir / L"plain.txt", "no resource here");
    // One file is a real program without a version resource, the other is no executable at all;
    // both must end in the same kind of error.
    for (const std::wstring& file : {TestSupport::FixtureProgram(L"idle_process"), dir / L"plain.txt"}) {
        SCOPED_TRACE(Text::ToUtf8(file));
        // Without this check a missing file would raise the other message, the one without the
        // prefix.
        ASSERT_TRUE(FileSystem::FileExists(file));
        const std::wstring message = MessageOf([&] { TSistema::GetVersao(file); });
        // Compared character by character, so the spelling and the two carriage returns are part
        // of what callers receive.
        const std::wstring prefix = L"Erro na clsse TSistema : \r\r";
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << Text::ToUtf8(message);
        EXPECT_GT(message.size(), prefix.size());  // the caught error's own message follows
    }
}
