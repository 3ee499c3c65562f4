// Reading and writing one property of EnvOptions.proj.
#include <gtest/gtest.h>

#include <algorithm>

#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BDSInstallation.h"
#include "msbuild/MsBuildErrors.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

namespace {
// Reads and writes single EnvOptions.proj properties through TBDSInstallation and compares the
// results with literal values and, after most writes, with the file's exact bytes. Each test sets
// up a SimulatedIde, opens the installation on its ConfigDataLocation and then works on that
// simulated IDE's own file. The expected bytes are derived from the original text, so a change
// outside the written element fails the test. The error tests also require that a refused write
// leaves the file as it was.
const wchar_t* const kTools[] = {L"dcc32.exe", L"dcc64.exe"};

SimulatedIde::Options Bds20() {
    return SimulatedIde::Bds(20).WithTools({kTools[0], kTools[1]}).WithSampleEnvironmentProj();
}

// The original bytes with the text of the DelphiLibraryPath element of the group whose condition names platform.
std::string WithGroupText(std::string bytes, const std::string& platform, const std::string& text) {
    // Each find starts where the one before it ended, so the element taken is the one inside the
    // platform's group and not the first in the file. The bytes must hold such a group with a
    // DelphiLibraryPath element. Only the text between the tags is replaced, and it must be given
    // already escaped for XML.
    const size_t group = bytes.find("'$(Platform)'=='" + platform + "'");
    const size_t open = bytes.find("<DelphiLibraryPath>", group) + std::string("<DelphiLibraryPath>").size();
    const size_t close = bytes.find("</DelphiLibraryPath>", open);
    return bytes.replace(open, close - open, text);
}

// Lower case and sorting make the result independent of the order in which the folder is listed
// and of how the names are spelled on disk. The write tests use it to show that no temporary file
// stays beside EnvOptions.proj.
std::vector<std::wstring> FolderEntries(const std::wstring& file) {
    std::vector<std::wstring> names;
    for (const auto& e : FileSystem::ListEntries(Text::ExtractFilePath(file) + L"*"))
        if (e.Name != L"." && e.Name != L"..") names.push_back(Text::LowerCaseAscii(e.Name));
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(EnvOptions, ReadsDelphiLibraryPathOfEachPlatformFromOneFile) {
    SimulatedIde ide(Bds20());
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::wstring root = ide.RootDir();

    // With true as the last argument the text comes back as stored, references included; with
    // false the references are evaluated for the platform asked for.
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin64, true),
              L"$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;$(BDS)\\Imports;$(BDSCOMMONDIR)\\Dcp\\$(Platform);$(BDS)\\include");
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin64, false),
              root + L"\\lib\\Win64\\release;" + ide.UserDir() + L"\\Imports;" + root + L"\\Imports;" + ide.CommonDir() +
                  L"\\Dcp\\Win64;" + root + L"\\include");
    // The Win32 group is a different list, not the Win64 one with another platform name: its Dcp
    // folder has no platform subfolder, and it ends with a component folder of its own.
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false),
              root + L"\\lib\\Win32\\release;" + ide.UserDir() + L"\\Imports;" + root + L"\\Imports;" + ide.CommonDir() +
                  L"\\Dcp;" + root + L"\\include;C:\\Components\\Acme\\Lib\\Win32");
    // A property the file does not hold reads as empty text in both modes and raises nothing.
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"NoSuchProperty", bpWin32, true), L"");
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"NoSuchProperty", bpWin32, false), L"");
}

TEST(EnvOptions, WritingForWin64ChangesOnlyThatElementsText) {
    SimulatedIde ide(Bds20());
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::string original = TestSupport::ReadFileBytes(ide.EnvOptionsPath());
    // Read before the write, so that the last read can show the Win32 value untouched by a write
    // for Win64.
    const std::wstring win32 = bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, true);

    // The value is passed as plain text. Its & must be stored as &amp; and come back as & when
    // read, so callers never escape it themselves.
    bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"$(BDSLIB)\\$(Platform)\\release;C:\\QZ & Co\\Lib\\Win64", bpWin64);

    EXPECT_EQ(TestSupport::ReadFileBytes(ide.EnvOptionsPath()),
              WithGroupText(original, "Win64", "$(BDSLIB)\\$(Platform)\\release;C:\\QZ &amp; Co\\Lib\\Win64"));
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin64, true),
              L"$(BDSLIB)\\$(Platform)\\release;C:\\QZ & Co\\Lib\\Win64");
    EXPECT_EQ(bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, true), win32);
    EXPECT_EQ(FolderEntries(ide.EnvOptionsPath()), (std::vector<std::wstring>{L"environment.proj", L"envoptions.proj"}));
}

TEST(EnvOptions, AnUnboundPropertyGoesToTheFirstPropertyGroup) {
    SimulatedIde ide(Bds20());
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::string original = TestSupport::ReadFileBytes(ide.EnvOptionsPath());

    // No group holds this property yet, so the write has to create the element. Although Win32 is
    // asked for, it goes after UseMSBuildExternally, on a line of its own with CRLF and four
    // spaces of indentation.
    bds.WriteEnvOptionsProperty(L"DelphiHppOutputPath", L"C:\\QZ\\hpp", bpWin32);

    std::string expected = original;
    const std::string after = "<UseMSBuildExternally>False</UseMSBuildExternally>";
    expected.insert(expected.find(after) + after.size(), "\r\n    <DelphiHppOutputPath>C:\\QZ\\hpp</DelphiHppOutputPath>");
    EXPECT_EQ(TestSupport::ReadFileBytes(ide.EnvOptionsPath()), expected);
}

TEST(EnvOptions, DropsTheDeclarationLineAndKeepsByteOrderMarkAndLineEnds) {
    // Mixes what a parse and rewrite would normalise: a byte order mark, CRLF beside a lone LF,
    // single quotes, a comment, a space before a closing bracket and no line end after the last
    // tag. All of it must survive the write.
    const std::string source =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<Project xmlns='http://schemas.microsoft.com/developer/msbuild/2003'>\n"
        "  <!-- kept -->\r\n"
        "  <PropertyGroup Condition=\"'$(Platform)'=='Win32'\" >\r\n"
        "    <DelphiLibraryPath>C:\\A&amp;B;$(BDS)\\lib</DelphiLibraryPath>\r\n"
        "  </PropertyGroup>\r\n"
        "</Project>";
    SimulatedIde ide(SimulatedIde::Bds(20).WithEnvOptionsText(source));
    TBDSInstallation bds(ide.ConfigDataLocation());

    bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"C:\\A&B;$(BDS)\\lib;C:\\QZ", bpWin32);

    std::string expected = source;
    // Position 3 is just past the three bytes of the byte order mark, so the mark stays while the
    // declaration goes together with its CRLF.
    expected.erase(3, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n").size());
    // The closing < ties the match to the end of the element's text; the replacement puts it back
    // after the added folder.
    const std::string old = "C:\\A&amp;B;$(BDS)\\lib<";
    expected.replace(expected.find(old), old.size(), "C:\\A&amp;B;$(BDS)\\lib;C:\\QZ<");
    EXPECT_EQ(TestSupport::ReadFileBytes(ide.EnvOptionsPath()), expected);
}

TEST(EnvOptions, AFileWithoutPropertyGroupCannotTakeANewProperty) {
    const std::string source = "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n</Project>\r\n";
    SimulatedIde ide(SimulatedIde::Bds(20).WithEnvOptionsText(source));
    TBDSInstallation bds(ide.ConfigDataLocation());
    try {
        bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"C:\\QZ", bpWin32);
        FAIL() << "no error";
    } catch (const EMsBuildError& e) {
        // The error names the property that could not be placed, and the check after it shows that
        // the file was not touched first.
        EXPECT_EQ(e.Message(), L"Unable to locate the XML element for MSBuild property \"DelphiLibraryPath\"");
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(ide.EnvOptionsPath()), source);
}

TEST(EnvOptions, MalformedFileIsAClearErrorAndStaysAsItWas) {
    // PropertyGroup is never closed, so </Project> does not match the open element and the text is
    // not well-formed XML.
    const std::string source = "<Project>\r\n  <PropertyGroup>\r\n    <DelphiLibraryPath>C:\\A</DelphiLibraryPath>\r\n</Project>\r\n";
    SimulatedIde ide(SimulatedIde::Bds(20).WithEnvOptionsText(source));
    TBDSInstallation bds(ide.ConfigDataLocation());
    // The first pass reads and the second writes, both on the same installation: a failed load
    // must not leave anything behind that lets the later write go through.
    for (int write = 0; write < 2; ++write) {
        try {
            if (write)
                bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"C:\\QZ", bpWin32);
            else
                bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, true);
            FAIL() << "no error";
        } catch (const EXmlError& e) {
            EXPECT_NE(e.Message().find(L"EnvOptions.proj"), std::wstring::npos) << e.what();
        }
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(ide.EnvOptionsPath()), source);
}

TEST(EnvOptions, AFailedSaveLeavesTheFileAsItWas) {
    SimulatedIde ide(Bds20());
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::string original = TestSupport::ReadFileBytes(ide.EnvOptionsPath());
    const std::wstring file = ide.EnvOptionsPath();

    {
        // The IDE holds the file open for reading and lets nobody replace it meanwhile.
        unique_hfile holder(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        // The holder shares reading, so the file can still be loaded, but it does not share
        // writing or deleting, so it cannot be replaced. The value differs from the stored one,
        // since an equal one would need no save at all.
        EXPECT_THROW(bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"C:\\QZ", bpWin64), Win32Error);
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(file), original);
    EXPECT_EQ(FolderEntries(file), (std::vector<std::wstring>{L"environment.proj", L"envoptions.proj"}));

    // The holder was closed at the end of the block, so the attribute alone is what stops this
    // second write.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    try {
        bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"C:\\QZ", bpWin64);
        FAIL() << "a read-only EnvOptions.proj was written";
    } catch (const Win32Error& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_NE(e.Message().find(L"EnvOptions.proj"), std::wstring::npos) << e.what();
    }
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(TestSupport::ReadFileBytes(file), original);
    EXPECT_EQ(FolderEntries(file), (std::vector<std::wstring>{L"environment.proj", L"envoptions.proj"}));
}

TEST(EnvOptions, IdesBeforeBds5HaveNone) {
    SimulatedIde ide(SimulatedIde::Bds(4));
    TBDSInstallation bds(ide.ConfigDataLocation());
    // Reading and writing must fail with the same text, which names the IDE and the reason.
    const std::wstring message =
        L"Query of RsVars for Borland Developer Studio 4 reported the following error \"MSBuild is not supported by this IDE\"";
    try {
        bds.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false);
        FAIL() << "no error";
    } catch (const EBorRADException& e) {
        EXPECT_EQ(e.Message(), message);
    }
    try {
        bds.WriteEnvOptionsProperty(L"DelphiLibraryPath", L"x", bpWin32);
        FAIL() << "no error";
    } catch (const EBorRADException& e) {
        EXPECT_EQ(e.Message(), message);
    }
}
