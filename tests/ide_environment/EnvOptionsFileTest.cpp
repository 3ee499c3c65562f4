// EnvOptions.proj kept between reads and writes: used again only while the file on disk is unchanged, edits on
// the loaded text, no write when nothing changes.
#include <gtest/gtest.h>

#include <vector>

#include "EnvironmentTestSupport.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BDSInstallation.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace {
SimulatedIde::Options Bds20() { return SimulatedIde::Bds(20).WithTools({L"dcc32.exe", L"dcc64.exe"}).WithSampleEnvironmentProj(); }

FILETIME LastWriteTime(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}

void SetLastWriteTime(const std::wstring& file, const FILETIME& time) {
    unique_hfile handle(CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(handle);
    ASSERT_TRUE(SetFileTime(handle.get(), nullptr, nullptr, &time));
}

// Replaces one piece of the file's bytes with another of the same length, the way the IDE saves: a new file
// renamed over the old one, given the old one's last-write time (so only its identity tells them apart).
void ReplaceLikeTheIde(const std::wstring& file, const std::string& from, const std::string& to) {
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = TestSupport::ReadFileBytes(file);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), to);
    const FILETIME time = LastWriteTime(file);
    const std::wstring temp = file + L".ide";
    TestSupport::WriteFileBytes(temp, bytes);
    SetLastWriteTime(temp, time);
    ASSERT_TRUE(MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
}

std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
}  // namespace

TEST(EnvOptionsFile, AnUnchangedFileIsNotReadAgainAndAnUnchangedValueNotWritten) {
    SimulatedIde ide(Bds20());
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::wstring file = ide.EnvOptionsPath();
    const std::string original = TestSupport::ReadFileBytes(file);
    const std::wstring win32 = bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, true);

    {
        // The IDE holds the file open and lets nobody read or replace it meanwhile.
        unique_hfile holder(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, true), win32);
        EXPECT_NE(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin64, false), L"");
        // The element already holds the value: nothing to write, so the held file is no obstacle.
        bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", win32, bpWin32);
    }
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", win32, bpWin32);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(TestSupport::ReadFileBytes(file), original);
}

TEST(EnvOptionsFile, SeesWhatTheIdeChangedOnDisk) {
    SimulatedIde ide(Bds20());
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::wstring file = ide.EnvOptionsPath();
    ASSERT_NE(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, true).find(L"Acme"), std::wstring::npos);

    // Another file of the same size and last-write time: its identity tells.
    ReplaceLikeTheIde(file, "C:\\Components\\Acme\\Lib", "C:\\Components\\Acne\\Lib");
    EXPECT_NE(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, true).find(L"Acne"), std::wstring::npos);

    // The same file rewritten in place: its size or its last-write time tells.
    std::string bytes = ReplaceOnce(TestSupport::ReadFileBytes(file), "Acne", "Acme Corp");
    const FILETIME time = LastWriteTime(file);
    {
        unique_hfile inPlace(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr));
        ASSERT_TRUE(inPlace);
        DWORD wrote = 0;
        ASSERT_TRUE(WriteFile(inPlace.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr));
    }
    SetLastWriteTime(file, time);
    EXPECT_NE(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, true).find(L"Acme Corp"), std::wstring::npos);

    // A write after the IDE changed another element keeps the IDE's change.
    ReplaceLikeTheIde(file, "<AutoIndent>True</AutoIndent>", "<AutoIndent>Fals</AutoIndent>");
    bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"C:\\QZ\\Win64", bpWin64);
    const std::string after = TestSupport::ReadFileBytes(file);
    EXPECT_NE(after.find("<AutoIndent>Fals</AutoIndent>"), std::string::npos);
    EXPECT_NE(after.find("<DelphiLibraryPath>C:\\QZ\\Win64</DelphiLibraryPath>"), std::string::npos);
    EXPECT_NE(after.find("Acme Corp"), std::string::npos);
}

TEST(EnvOptionsFile, EditsFollowOneAnotherOnTheLoadedText) {
    const std::string source =
        "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
        "  <PropertyGroup>\r\n"
        "    <DelphiBrowsingPath/>\r\n"
        "    <DelphiLibraryPath>C:\\A<!-- the IDE's own note --></DelphiLibraryPath>\r\n"
        "  </PropertyGroup>\r\n"
        "</Project>\r\n";
    SimulatedIde ide(SimulatedIde::Bds(20).WithEnvOptionsText(source));
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::wstring file = ide.EnvOptionsPath();
    struct Step {
        const wchar_t* Name;
        const wchar_t* Value;
        const char* Element;  // as the file must then hold it
    };
    const Step steps[] = {
        {L"DelphiBrowsingPath", L"C:\\B1", "<DelphiBrowsingPath>C:\\B1</DelphiBrowsingPath>"},
        {L"DelphiBrowsingPath", L"C:\\B2 & more", "<DelphiBrowsingPath>C:\\B2 &amp; more</DelphiBrowsingPath>"},
        {L"DelphiLibraryPath", L"C:\\L1", "<DelphiLibraryPath>C:\\L1</DelphiLibraryPath>"},
        {L"DelphiLibraryPath", L"C:\\L2", "<DelphiLibraryPath>C:\\L2</DelphiLibraryPath>"},
        {L"DelphiDCPOutput", L"C:\\D1", "<DelphiDCPOutput>C:\\D1</DelphiDCPOutput>"},
        {L"DelphiDCPOutput", L"C:\\D2", "<DelphiDCPOutput>C:\\D2</DelphiDCPOutput>"},
    };
    for (const Step& step : steps) {
        bds.WriteEnvOptionsProperty(step.Name, step.Value, bpWin32);
        EXPECT_EQ(bds.ReadEnvOptionsProperty(step.Name, bpWin32, true), step.Value);
        EXPECT_NE(TestSupport::ReadFileBytes(file).find(step.Element), std::string::npos) << step.Element;
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(file),
              "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
              "  <PropertyGroup>\r\n"
              "    <DelphiBrowsingPath>C:\\B2 &amp; more</DelphiBrowsingPath>\r\n"
              "    <DelphiLibraryPath>C:\\L2</DelphiLibraryPath>\r\n"
              "    <DelphiDCPOutput>C:\\D2</DelphiDCPOutput>\r\n"
              "  </PropertyGroup>\r\n"
              "</Project>\r\n");
}

// environment.proj, which every evaluation imports, is kept the same way: a replaced or removed file is seen.
TEST(EnvOptionsFile, EvaluationsSeeTheEnvironmentProjAsItIsOnDisk) {
    const std::string project = "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
                                "  <PropertyGroup><QZRoot>C:\\One</QZRoot></PropertyGroup>\r\n"
                                "</Project>\r\n";
    const std::string options = "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
                                "  <PropertyGroup><DelphiLibraryPath>$(QZRoot)\\Lib</DelphiLibraryPath></PropertyGroup>\r\n"
                                "</Project>\r\n";
    SimulatedIde ide(SimulatedIde::Bds(20).WithEnvOptionsText(options).WithEnvironmentProj(project));
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::wstring environmentProj = ide.EnvironmentProjPath();
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false), L"C:\\One\\Lib");

    ReplaceLikeTheIde(environmentProj, "C:\\One", "C:\\Two");
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false), L"C:\\Two\\Lib");

    ASSERT_TRUE(DeleteFileW(environmentProj.c_str()));
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false), L"\\Lib");
}

// Evaluations are kept between reads, and so is the expansion of the process environment: a variable this process
// sets, even one that only another variable's %reference% names, is seen by the next installation's reads; a
// write is seen by the next read of the same installation, evaluated and raw, on either platform.
TEST(EnvOptionsFile, KeptEvaluationsSeeTheProcessEnvironmentAndEveryWrite) {
    const std::string options = "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
                                "  <PropertyGroup><DelphiLibraryPath>$(QZ_KEPT_OUTER)</DelphiLibraryPath></PropertyGroup>\r\n"
                                "</Project>\r\n";
    SimulatedIde ide(SimulatedIde::Bds(20).WithTools({L"dcc32.exe", L"dcc64.exe"}).WithEnvOptionsText(options));
    ScopedProcessVariable inner(L"QZ_KEPT_INNER", std::wstring(L"C:\\One"));
    ScopedProcessVariable outer(L"QZ_KEPT_OUTER", std::wstring(L"%QZ_KEPT_INNER%\\Lib"));
    {
        TBDSInstallation bds(ide.ConfigDataLocation());
        EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false), L"C:\\One\\Lib");
        EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin64, false), L"C:\\One\\Lib");
    }
    SetEnvironmentVariableW(L"QZ_KEPT_INNER", L"C:\\Two");
    TBDSInstallation bds(ide.ConfigDataLocation());
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false), L"C:\\Two\\Lib");

    bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"$(QZ_KEPT_INNER)\\Bin", bpWin32);
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false), L"C:\\Two\\Bin");
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, true), L"$(QZ_KEPT_INNER)\\Bin");
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin64, false), L"C:\\Two\\Bin");
    bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"C:\\Three", bpWin64);
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false), L"C:\\Three");

    // A variable set after the installation made its table reaches the next read of the same installation.
    bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"$(QZ_KEPT_LATE)\\Lib", bpWin32);
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false), L"\\Lib");
    ScopedProcessVariable late(L"QZ_KEPT_LATE", std::wstring(L"C:\\Late"));
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false), L"C:\\Late\\Lib");
}

// Reads and writes one after another, as the path lists are purged and extended: a write edits the element its
// own evaluation (with the IDE's table) binds, whatever the read before it bound; a read after a write sees what
// depends on the written property, through a reference in another value or in a condition.
TEST(EnvOptionsFile, ReadsAndWritesInTurnSeeWhatEachWriteChanged) {
    enum class Op { Raw, Evaluated, Write };
    struct Step {
        Op Kind;
        const wchar_t* Name;
        const wchar_t* Text;  // what the read gives, or what is written
    };
    struct Scenario {
        const char* Groups;
        std::vector<Step> Steps;
        std::vector<std::string> Holds;  // texts the file holds at the end
        std::vector<std::string> Lacks;  // and texts it no longer holds
    } scenarios[] = {
        // The IDE's table has BDS (from rsvars.bat), the process environment the reads start from has not.
        {"<PropertyGroup><DelphiLibraryPath>C:\\Plain</DelphiLibraryPath></PropertyGroup>"
         "<PropertyGroup Condition=\"'$(BDS)'!=''\"><DelphiLibraryPath>C:\\WithBds</DelphiLibraryPath></PropertyGroup>",
         {{Op::Raw, L"DelphiLibraryPath", L"C:\\Plain"},
          {Op::Write, L"DelphiLibraryPath", L"C:\\New"},
          {Op::Raw, L"DelphiLibraryPath", L"C:\\Plain"}},
         {"<DelphiLibraryPath>C:\\Plain</DelphiLibraryPath>", "<DelphiLibraryPath>C:\\New</DelphiLibraryPath>"},
         {"C:\\WithBds"}},
        // Another property's value refers to the written one.
        {"<PropertyGroup><DelphiLibraryPath>C:\\A</DelphiLibraryPath>"
         "<DelphiTranslatedLibraryPath>$(DelphiLibraryPath)\\EN</DelphiTranslatedLibraryPath></PropertyGroup>",
         {{Op::Evaluated, L"DelphiTranslatedLibraryPath", L"C:\\A\\EN"},
          {Op::Raw, L"DelphiLibraryPath", L"C:\\A"},
          {Op::Write, L"DelphiLibraryPath", L"C:\\B"},
          {Op::Evaluated, L"DelphiTranslatedLibraryPath", L"C:\\B\\EN"},
          {Op::Evaluated, L"DelphiLibraryPath", L"C:\\B"}},
         {"<DelphiLibraryPath>C:\\B</DelphiLibraryPath>"},
         {"C:\\A"}},
        // A condition refers to the written one: another element binds from then on.
        {"<PropertyGroup><QZMode>one</QZMode></PropertyGroup>"
         "<PropertyGroup Condition=\"'$(QZMode)'=='one'\"><DelphiBrowsingPath>C:\\One</DelphiBrowsingPath></PropertyGroup>"
         "<PropertyGroup Condition=\"'$(QZMode)'=='two'\"><DelphiBrowsingPath>C:\\Two</DelphiBrowsingPath></PropertyGroup>",
         {{Op::Raw, L"DelphiBrowsingPath", L"C:\\One"},
          {Op::Write, L"QZMode", L"two"},
          {Op::Raw, L"DelphiBrowsingPath", L"C:\\Two"},
          {Op::Write, L"DelphiBrowsingPath", L"C:\\Three"},
          {Op::Evaluated, L"DelphiBrowsingPath", L"C:\\Three"}},
         {"<QZMode>two</QZMode>", "C:\\One", "<DelphiBrowsingPath>C:\\Three</DelphiBrowsingPath>"},
         {"C:\\Two"}},
        // Nothing refers to the written ones: the other lists read as before, each written one as written, also
        // where it extends an earlier value of its own.
        {"<PropertyGroup><DelphiLibraryPath>C:\\Base</DelphiLibraryPath></PropertyGroup>"
         "<PropertyGroup Condition=\"'$(Platform)'=='Win32'\"><DelphiLibraryPath>$(DelphiLibraryPath);C:\\Win32</DelphiLibraryPath>"
         "<DelphiBrowsingPath>$(QZ_TURN_ROOT)\\Src</DelphiBrowsingPath><DelphiDebugDCUPath>C:\\Debug</DelphiDebugDCUPath></PropertyGroup>",
         {{Op::Evaluated, L"DelphiLibraryPath", L"C:\\Base;C:\\Win32"},
          {Op::Write, L"DelphiLibraryPath", L"$(DelphiLibraryPath);C:\\QZ"},
          {Op::Raw, L"DelphiBrowsingPath", L"$(QZ_TURN_ROOT)\\Src"},
          {Op::Write, L"DelphiBrowsingPath", L"$(QZ_TURN_ROOT)\\Src;C:\\QZ"},
          {Op::Evaluated, L"DelphiDebugDCUPath", L"C:\\Debug"},
          {Op::Evaluated, L"DelphiBrowsingPath", L"C:\\Root\\Src;C:\\QZ"},
          {Op::Evaluated, L"DelphiLibraryPath", L"C:\\Base;C:\\QZ"},
          {Op::Raw, L"DelphiLibraryPath", L"$(DelphiLibraryPath);C:\\QZ"}},
         {"<DelphiLibraryPath>C:\\Base</DelphiLibraryPath>", "<DelphiLibraryPath>$(DelphiLibraryPath);C:\\QZ</DelphiLibraryPath>"},
         {"C:\\Win32"}},
    };
    ScopedProcessVariable noBds(L"BDS", std::nullopt);
    ScopedProcessVariable root(L"QZ_TURN_ROOT", std::wstring(L"C:\\Root"));
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.Groups);
        SimulatedIde ide(SimulatedIde::Bds(20).WithEnvOptionsText(
            std::string("<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n") + s.Groups + "\r\n</Project>\r\n"));
        TBDSInstallation bds(ide.ConfigDataLocation());
        for (const Step& step : s.Steps) {
            SCOPED_TRACE(Text::ToUtf8(step.Name));
            if (step.Kind == Op::Write)
                bds.WriteEnvOptionsProperty(step.Name, step.Text, bpWin32);
            else
                EXPECT_EQ(bds.ReadEnvOptionsProperty(step.Name, bpWin32, step.Kind == Op::Raw), step.Text);
        }
        const std::string bytes = TestSupport::ReadFileBytes(ide.EnvOptionsPath());
        for (const auto& text : s.Holds) EXPECT_NE(bytes.find(text), std::string::npos) << text;
        for (const auto& text : s.Lacks) EXPECT_EQ(bytes.find(text), std::string::npos) << text;
    }
}
