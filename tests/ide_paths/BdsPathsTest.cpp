// Path lists of the BDS generations: registry only before 5.0; registry and EnvOptions.proj from 5.0; one registry
// section and one EnvOptions.proj evaluation per platform from 9.0.
#include <gtest/gtest.h>

#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BDSInstallation.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

namespace {
// A missing section key and a missing value both give nullopt, so an expectation of nullopt does
// not tell the two apart; tests that need the key itself to be absent ask RegKey::KeyExists.
std::optional<std::wstring> UserValue(const SimulatedIde& ide, const std::wstring& section, const std::wstring& name) {
    auto key = RegKey::TryOpen(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\" + section);
    return key ? key->TryReadString(name) : std::nullopt;
}

// Replaces the first match and nothing after it. When the text is not found the test is marked as
// failed with the searched text, and the input comes back unchanged, because replace at npos would
// throw out_of_range.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// This has to match the element in the simulated EnvOptions.proj byte for byte, since ReplaceOnce
// searches for it to build the expected file.
const char kUnconditional[] =
    "<DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;$(BDS)\\Imports;$(BDSCOMMONDIR)\\Dcp;$(BDS)\\include</DelphiLibraryPath>";
}  // namespace

TEST(BdsPathLists, Bds20WritesTheWin64SectionAndElementAndLeavesWin32Alone) {
    SimulatedIde ide(SimulatedIde::Bds(20).WithTools({L"dcc32.exe", L"dcc64.exe"}).WithSampleEnvironmentProj());
    TBDSInstallation bds(ide.ConfigDataLocation());
    // Kept from before the Win64 change, to compare with the Win32 list afterwards.
    const std::wstring win32 = bds.GetRawLibrarySearchPath(bpWin32);

    EXPECT_TRUE(bds.AddToLibrarySearchPath(L"C:\\QZ\\Lib\\Win64", bpWin64));

    // The first five items are the Win64 list that the sample EnvOptions.proj supplies; the
    // registry has no Library key in this setup. The added folder is appended as the sixth item,
    // and the variables stay unreplaced because this is the raw list.
    const std::wstring expected =
        L"$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;$(BDS)\\Imports;$(BDSCOMMONDIR)\\Dcp\\$(Platform);$(BDS)\\include;C:\\QZ\\Lib\\Win64";
    EXPECT_EQ(UserValue(ide, L"Library\\Win64", L"Search Path"), expected);
    EXPECT_EQ(bds.GetRawLibrarySearchPath(bpWin64), expected);
    EXPECT_EQ(bds.GetRawLibrarySearchPath(bpWin32), win32);
    // Reading the Win32 list twice must not create its section, so the key is tested and not just
    // a value in it.
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Library\\Win32"));
    // The Library key exists by now as the parent of Library\Win64, so here the check has to be on
    // the value.
    EXPECT_EQ(UserValue(ide, L"Library", L"Search Path"), std::nullopt);
    // The evaluated list has the variables replaced for the platform.
    EXPECT_TRUE(Text::EndsWith(bds.GetLibrarySearchPath(bpWin64), L"\\Dcp\\Win64;" + ide.RootDir() + L"\\include;C:\\QZ\\Lib\\Win64"));
    EXPECT_EQ(bds.GetDCPOutputPath(bpWin64), ide.CommonDir() + L"\\Dcp\\Win64");
}

TEST(BdsPathLists, Bds8HasOneLibrarySectionWhateverThePlatform) {
    SimulatedIde ide(SimulatedIde::Bds(8));
    TBDSInstallation bds(ide.ConfigDataLocation());
    // The expected file is built from these bytes, so the comparison of the whole file also
    // catches a change anywhere outside the two elements.
    const std::string original = TestSupport::ReadFileBytes(ide.EnvOptionsPath());

    bds.SetRawLibraryBrowsingPath(bpWin32, L"C:\\QZ\\Source");
    bds.SetRawLibrarySearchPath(bpWin32, L"C:\\QZ\\Lib");

    EXPECT_EQ(UserValue(ide, L"Library", L"Browsing Path"), L"C:\\QZ\\Source");
    EXPECT_EQ(UserValue(ide, L"Library", L"Search Path"), L"C:\\QZ\\Lib");
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Library\\Win32"));
    // Without a Platform the unconditional group's element is the one bound; DelphiBrowsingPath has none there,
    // so it joins the first property group after its last property.
    std::string expected = ReplaceOnce(original, kUnconditional, "<DelphiLibraryPath>C:\\QZ\\Lib</DelphiLibraryPath>");
    // The new element is expected on a line of its own, with the CRLF and the four spaces of
    // indent that its neighbours have.
    expected = ReplaceOnce(expected, "<UseMSBuildExternally>False</UseMSBuildExternally>",
                           "<UseMSBuildExternally>False</UseMSBuildExternally>\r\n    <DelphiBrowsingPath>C:\\QZ\\Source</DelphiBrowsingPath>");
    EXPECT_EQ(TestSupport::ReadFileBytes(ide.EnvOptionsPath()), expected);
    EXPECT_EQ(bds.GetRawLibrarySearchPath(bpWin32), L"C:\\QZ\\Lib");
    // A platform this IDE lacks is refused, even though the single Library section could have
    // taken the text.
    EXPECT_THROW(bds.SetRawLibrarySearchPath(bpWin64, L"x"), EBorRADException);
}

TEST(BdsPathLists, Bds5To7UseTheWin32PropertiesAndTheLibrarySection) {
    SimulatedIde ide(SimulatedIde::Bds(6));
    TBDSInstallation bds(ide.ConfigDataLocation());

    EXPECT_TRUE(bds.AddToDebugDCUPath(L"C:\\QZ\\Debug", bpWin32));

    // The list starts out empty, and an empty list counts as one empty item. Appending to it
    // therefore gives an empty item, a semicolon and the folder, and the file must hold the same
    // text.
    EXPECT_EQ(UserValue(ide, L"Library", L"Debug DCU Path"), L";C:\\QZ\\Debug");
    EXPECT_EQ(bds.GetRawDebugDCUPath(bpWin32), L";C:\\QZ\\Debug");
    auto doc = XmlDocument::LoadFromFile(ide.EnvOptionsPath());
    const XmlNode* added = doc->Root().FirstChildElement(L"PropertyGroup")->FirstChildElement(L"Win32DebugDCUPath");
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Text(), L";C:\\QZ\\Debug");
    EXPECT_EQ(bds.GetDCPOutputPath(bpWin32), L"");  // no Win32DCPOutput in the file
}

TEST(BdsPathLists, EarlyBdsKeepsTheListsInTheLibrarySection) {
    // The literal stands for $(BDS)\\Dcp with two backslashes. The expected DCP path below has
    // one, so evaluating the setting must also collapse the doubled separator.
    SimulatedIde ide(SimulatedIde::Bds(4).WithUserValue(L"Library", L"Package DCP Output", L"$(BDS)\\\\Dcp"));
    SimulatedIde d8(SimulatedIde::Bds(2));
    TBDSInstallation bds(ide.ConfigDataLocation());
    TBDSInstallation delphi8(d8.ConfigDataLocation());

    EXPECT_TRUE(bds.AddToDebugDCUPath(L"C:\\QZ\\Debug", bpWin32));
    EXPECT_TRUE(bds.AddToLibrarySearchPath(L"C:\\QZ\\Lib", bpWin32));
    EXPECT_EQ(UserValue(ide, L"Library", L"Debug DCU Path"), L";C:\\QZ\\Debug");
    EXPECT_EQ(UserValue(ide, L"Library", L"Search Path"), L";C:\\QZ\\Lib");
    // Classic IDEs keep the debug list in a Debugging section; a BDS must put it under Library and
    // not create the other key.
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Debugging"));
    EXPECT_EQ(bds.GetDebugDCUPath(bpWin32), L";C:\\QZ\\Debug");
    EXPECT_EQ(bds.GetDCPOutputPath(bpWin32), ide.RootDir() + L"\\Dcp");
    // This setup adds no Package DCP Output for BDS 2, and the answer is then the lib folder under
    // the IDE's root.
    EXPECT_EQ(delphi8.GetDCPOutputPath(bpWin32), d8.RootDir() + L"\\lib");
}

TEST(BdsPathLists, NothingIsWrittenForAnEmptyPathOrAMissingPlatform) {
    SimulatedIde ide(SimulatedIde::Bds(20));  // no dcc64.exe: no Win64
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::string original = TestSupport::ReadFileBytes(ide.EnvOptionsPath());

    // An empty path is a quiet False, while a platform the IDE lacks is an exception; callers have
    // to handle the two differently.
    EXPECT_FALSE(bds.AddToLibrarySearchPath(L"", bpWin32));
    EXPECT_THROW((void)bds.AddToLibrarySearchPath(L"C:\\QZ", bpWin64), EBorRADException);
    EXPECT_THROW(bds.GetDCPOutputPath(bpWin64), EBorRADException);

    // Both stores are checked: the file by its bytes and the registry by the absence of the
    // Library key, so even an empty key left behind fails the test.
    EXPECT_EQ(TestSupport::ReadFileBytes(ide.EnvOptionsPath()), original);
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Library"));
}

TEST(BdsPathLists, AFailedEnvOptionsWritePutsTheRegistryValueBack) {
    // The search path has an earlier value to be put back, while the debug path has none; the two
    // setters below therefore exercise both kinds of restoration.
    SimulatedIde ide(SimulatedIde::Bds(20).WithUserValue(L"Library\\Win32", L"Search Path", L"C:\\Before"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::string original = TestSupport::ReadFileBytes(ide.EnvOptionsPath());

    // The attribute makes writing the file fail while the registry stays writable, so the failure
    // strikes just one of the two stores.
    SetFileAttributesW(ide.EnvOptionsPath().c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_THROW(bds.SetRawLibrarySearchPath(bpWin32, L"C:\\After"), Win32Error);
    EXPECT_THROW(bds.SetRawDebugDCUPath(bpWin32, L"C:\\After"), Win32Error);
    // Windows does not delete a read-only file, so the attribute is cleared before the test ends.
    SetFileAttributesW(ide.EnvOptionsPath().c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(UserValue(ide, L"Library\\Win32", L"Search Path"), L"C:\\Before");
    // A value that did not exist before has to be removed again, not left as an empty string.
    EXPECT_EQ(UserValue(ide, L"Library\\Win32", L"Debug DCU Path"), std::nullopt);
    EXPECT_EQ(TestSupport::ReadFileBytes(ide.EnvOptionsPath()), original);
}

// A registry value is written when its text or its type differs from the list (one that already holds the list as
// REG_SZ is left alone, which Wine's registry does by itself, so that half is not observable here); a failed
// EnvOptions.proj write gives the value back exactly as it was stored, type included.
TEST(BdsPathLists, TheRegistryValueIsWrittenWhenItDiffersAndComesBackWithItsType) {
    // The setter writes REG_SZ, so a stored REG_EXPAND_SZ value shows whether a restoration keeps
    // the type or merely the text.
    SimulatedIde::Value expandable;
    expandable.Section = L"Library\\Win32";
    expandable.Name = L"Debug DCU Path";
    expandable.Type = REG_EXPAND_SZ;
    expandable.Text = L"%QZ%\\Dcu";
    SimulatedIde ide(
        SimulatedIde::Bds(20).WithUserValue(L"Library\\Win32", L"Search Path", L"C:\\Same").WithValue(expandable));
    TBDSInstallation bds(ide.ConfigDataLocation());
    // The two values of the setup make this key exist, so it can be opened outright and reused for
    // each later look at the stored type.
    const RegKey key = RegKey::Open(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Library\\Win32");

    bds.SetRawLibrarySearchPath(bpWin32, L"C:\\Same");
    EXPECT_EQ(UserValue(ide, L"Library\\Win32", L"Search Path"), L"C:\\Same");
    bds.SetRawLibrarySearchPath(bpWin32, L"C:\\Other");
    EXPECT_EQ(UserValue(ide, L"Library\\Win32", L"Search Path"), L"C:\\Other");

    SetFileAttributesW(ide.EnvOptionsPath().c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_THROW(bds.SetRawDebugDCUPath(bpWin32, L"C:\\After"), Win32Error);
    SetFileAttributesW(ide.EnvOptionsPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::optional<RegValue> back = key.TryReadValue(L"Debug DCU Path");
    ASSERT_TRUE(back);
    // DWORD{...} gives both sides one unsigned type, whatever type the system header gives the
    // constant.
    EXPECT_EQ(DWORD{REG_EXPAND_SZ}, back->Type);
    // The text is compared with %QZ% unexpanded, which is how it was stored.
    EXPECT_EQ(L"%QZ%\\Dcu", back->AsText());

    bds.SetRawDebugDCUPath(bpWin32, L"%QZ%\\Dcu");  // the same text, another type: written as REG_SZ
    back = key.TryReadValue(L"Debug DCU Path");
    ASSERT_TRUE(back);
    EXPECT_EQ(DWORD{REG_SZ}, back->Type);
    EXPECT_EQ(L"%QZ%\\Dcu", back->AsText());
}

TEST(BdsPathLists, AMalformedEnvOptionsIsAClearErrorAndChangesNothing) {
    // PropertyGroup is not closed before Project ends, so the text is not well-formed XML.
    SimulatedIde ide(SimulatedIde::Bds(20).WithEnvOptionsText("<Project><PropertyGroup></Project>"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    EXPECT_THROW(bds.GetRawLibrarySearchPath(bpWin32), EXmlError);
    // The add fails with the same error as the plain read, and the missing key below shows that no
    // registry value was written before the error came up.
    EXPECT_THROW((void)bds.AddToLibrarySearchPath(L"C:\\QZ", bpWin32), EXmlError);
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Library\\Win32"));
    EXPECT_EQ(TestSupport::ReadFileBytes(ide.EnvOptionsPath()), "<Project><PropertyGroup></Project>");
}
