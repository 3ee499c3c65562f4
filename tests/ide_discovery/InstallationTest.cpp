// One installation: Globals, RootDir, tools and personalities, platform folders, IDE files, ConfigData.
#include <gtest/gtest.h>

#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BCBInstallation.h"
#include "ide/BDSInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/DelphiInstallation.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace {
// MessageOf results are compared with this text as a whole, so rewording the message in the
// installation classes breaks each test that uses it. It is expected both for a platform the
// installation has no compiler for and for a value that names no platform.
const std::wstring kPlatformError = L"This installation cannot generate binaries for an unknown platform";

// Turns the outcome of a call into text, so that an expected error is checked with one EXPECT_EQ.
// It catches Exception and what derives from it and drops the exact type; a test that cares about
// the type needs EXPECT_THROW or its own try block. Other exceptions pass through and fail the
// test.
template <typename F>
std::wstring MessageOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    // Differs from each message expected here, so a call that should have failed but returned
    // shows up as a readable mismatch.
    return L"(no exception)";
}

// Builds a number value for WithValue, to put a value of the wrong type where text is expected.
// The section is relative to the installation's key, as in L"Globals" or L"Personalities"; perUser
// chooses between the per-user and the machine key.
SimulatedIde::Value DwordValue(bool perUser, std::wstring section, std::wstring name, DWORD number) {
    SimulatedIde::Value v;
    v.PerUser = perUser;
    v.Section = std::move(section);
    v.Name = std::move(name);
    v.Type = REG_DWORD;
    v.Number = number;
    return v;
}
}  // namespace

// Each name is missing from one more source than the name before it, so each lookup shows the next
// rank. A is in all four places and gives the per-user Globals, B gives the per-user key, C the
// machine Globals, and D, found only in the machine key, comes last.
TEST(Installation, GlobalsTakePerUserBeforeMachineAndGlobalsSubkeyBeforeTheKey) {
    TestSupport::TempFolder otherRoot(L"userroot");
    // The content does not matter, as tools are recognised by file name. This is the one file in
    // the folder, so a tool set of exactly clDcc64 shows that the bin folder of the per-user
    // RootDir was searched.
    TestSupport::WriteFileBytes(otherRoot / L"bin\\dcc64.exe", "MZ");
    // BDS 4.0 needs no rsvars.bat, which the other root folder lacks.
    SimulatedIde ide(SimulatedIde::Bds(4)
                         .WithUserGlobal(L"A", L"user globals")
                         .WithUserValue(L"", L"A", L"user key")
                         .WithMachineGlobal(L"A", L"machine globals")
                         .WithMachineValue(L"", L"A", L"machine key")
                         .WithUserValue(L"", L"B", L"user key")
                         .WithMachineGlobal(L"B", L"machine globals")
                         .WithMachineValue(L"", L"B", L"machine key")
                         .WithMachineGlobal(L"C", L"machine globals")
                         .WithMachineValue(L"", L"C", L"machine key")
                         .WithMachineValue(L"", L"D", L"machine key")
                         .WithUserGlobal(L"RootDir", otherRoot.Path()));
    TBorRADToolInstallations installations;
    // Has to be an ASSERT: with an empty list Installations(0) throws EListError, and the wrong
    // count would be hidden behind that error.
    ASSERT_EQ(installations.Count(), 1);
    const auto& inst = installations.Installations(0);

    EXPECT_EQ(inst.Globals().Values(L"A"), L"user globals");
    EXPECT_EQ(inst.Globals().Values(L"B"), L"user key");
    EXPECT_EQ(inst.Globals().Values(L"C"), L"machine globals");
    EXPECT_EQ(inst.Globals().Values(L"d"), L"machine key");  // names compare without letter case
    // The per-user RootDir wins, and the tools are looked for in its bin folder.
    EXPECT_EQ(inst.RootDir(), otherRoot.Path());
    EXPECT_EQ(inst.BinFolderName(), otherRoot.Path() + L"\\bin\\");
    EXPECT_EQ(inst.CommandLineTools(), TCommandLineTools{clDcc64});
}

TEST(Installation, GlobalsSkipValuesThatAreNotTextOrBinary) {
    SimulatedIde::Value expandable;
    expandable.PerUser = false;
    expandable.Name = L"Expandable";
    expandable.Type = REG_EXPAND_SZ;
    expandable.Text = L"%WINDIR%\\x";
    SimulatedIde::Value binary;
    binary.PerUser = false;
    binary.Name = L"Binary";
    binary.Type = REG_BINARY;
    // The length is given because the text holds zero bytes; built from the literal alone it would
    // stop after "b". The six bytes are "bin" in UTF-16 little-endian without a terminator, and
    // are expected back as the text L"bin".
    binary.Bytes = std::string("b\0i\0n\0", 6);
    // The number stands in the per-user Globals, the place that is asked first. It must be passed
    // over there, so that the text RootDir of a lower-ranking source still comes through instead
    // of a missing or converted value.
    SimulatedIde ide(SimulatedIde::Bds(20)
                         .WithValue(DwordValue(true, L"Globals", L"RootDir", 42))
                         .WithValue(expandable)
                         .WithValue(binary));
    TBorRADToolInstallations installations;
    ASSERT_EQ(installations.Count(), 1);
    const auto& inst = installations.Installations(0);

    EXPECT_EQ(inst.RootDir(), ide.RootDir());
    // A lookup by name gives one answer and would not reveal a second entry. Counting the names
    // shows that the skipped number left nothing behind and that RootDir was merged into a single
    // entry.
    int rootDirEntries = 0;
    for (int i = 0; i < inst.Globals().Count(); ++i)
        if (Text::SameText(inst.Globals().Names(i), L"RootDir")) ++rootDirEntries;
    EXPECT_EQ(rootDirEntries, 1);
    EXPECT_EQ(inst.Globals().Values(L"Expandable"), L"%WINDIR%\\x");  // not expanded
    EXPECT_EQ(inst.Globals().Values(L"Binary"), L"bin");
}

TEST(Installation, RootDirLosesItsTrailingBackslash) {
    SimulatedIde ide(SimulatedIde::Delphi(7).WithRootDirTrailingBackslash());
    // Checks the fixture first. If the registry text had no trailing backslash, the expectations
    // below would hold without anything having been removed.
    ASSERT_TRUE(Text::EndsWith(RegKey::Open(HKEY_LOCAL_MACHINE, ide.ConfigDataLocation()).ReadString(L"RootDir"), L"\\"));
    // Built straight from the key path, without discovery, so the vendor key filters and the
    // validity check of the list play no part.
    TDelphiInstallation inst(ide.ConfigDataLocation());
    EXPECT_EQ(inst.RootDir(), ide.RootDir());
    // The folder names add their own separator to RootDir. Had the backslash stayed, these would
    // contain a double one, as in root\\\\bin.
    EXPECT_EQ(inst.BinFolderName(), ide.RootDir() + L"\\bin\\");
    EXPECT_EQ(inst.GetLibFolderName(bpWin32), ide.RootDir() + L"\\lib\\");
}

TEST(Installation, FolderWithNonAsciiLetters) {
    // Accented Latin and Japanese characters are mixed in one path, with a space and a nested
    // folder. A detour through a Western or a Japanese code page would lose one of the two sets,
    // and then the tools would not be found.
    SimulatedIde ide(SimulatedIde::Bds(20)
                         .WithFolderName(L"Estúdio Ñandú\\東京 20.0")
                         .WithTools({L"dcc32.exe", L"dcc64.exe"}));
    TBorRADToolInstallations installations;
    ASSERT_EQ(installations.Count(), 1);
    const auto& inst = installations.Installations(0);
    EXPECT_EQ(inst.RootDir(), ide.RootDir());
    // The parentheses are needed because the preprocessor does not respect braces and would split
    // the set at its comma into two macro arguments. Sets of a single tool do without them.
    EXPECT_EQ(inst.CommandLineTools(), (TCommandLineTools{clDcc32, clDcc64}));
    EXPECT_EQ(inst.GetLibFolderName(bpWin64), ide.RootDir() + L"\\lib\\Win64\\release\\");
}

TEST(Installation, RootDirNamingAMissingFolder) {
    // The "App" file is still found, so the installation is listed; it simply has no tools and no obj folder.
    SimulatedIde ide(SimulatedIde::Delphi(7).WithUserGlobal(L"RootDir", L"C:\\no\\such\\folder"));
    TBorRADToolInstallations installations;
    ASSERT_EQ(installations.Count(), 1);
    const auto& inst = installations.Installations(0);
    EXPECT_EQ(inst.BinFolderName(), L"C:\\no\\such\\folder\\bin\\");
    EXPECT_TRUE(inst.CommandLineTools().Empty());
    EXPECT_EQ(inst.GetLibFolderName(bpWin32), L"C:\\no\\such\\folder\\lib\\");
    // The bin and lib names are put together from RootDir without asking whether they exist, but
    // the obj folder name is empty unless the folder is there. Callers must therefore be ready for
    // an empty obj folder.
    EXPECT_EQ(inst.GetObjFolderName(bpWin32), L"");
}

TEST(Installation, EachToolIsFoundByItsExecutable) {
    const std::pair<const wchar_t*, TCommandLineTool> tools[] = {
        {L"tasm32.exe", clAsm},   {L"bcc32.exe", clBcc32},    {L"bcc64.exe", clBcc64},
        {L"dcc32.exe", clDcc32},  {L"dcc64.exe", clDcc64},    {L"dccosx.exe", clDccOSX32},
        {L"dccil.exe", clDccIL},  {L"make.exe", clMake},      {L"bpr2mak.exe", clProj2Mak},
    };
    for (const auto& [exe, tool] : tools) {
        SCOPED_TRACE(Text::ToUtf8(exe));
        // One executable for each installation, compared with a set of exactly one tool, so a file
        // that counts as two tools fails as well. The generation has no say: dcc64.exe is found
        // even under Delphi 7. The fixture goes at the end of each pass, because the next one uses
        // the same registry key.
        SimulatedIde ide(SimulatedIde::Delphi(7).WithTools({exe}));
        EXPECT_EQ(TDelphiInstallation(ide.ConfigDataLocation()).CommandLineTools(), TCommandLineTools{tool});
    }
}

// The blocks end the life of each simulated installation before the next is made, which matters
// because several of them use the same version key.
TEST(Installation, PersonalitiesOfTheThreeKinds) {
    {
        // Without any compiler the classic kinds still have their own personality, which comes
        // from the kind and not from a file. For BDS the same empty tool list leaves only what the
        // registry names.
        SimulatedIde ide(SimulatedIde::Delphi(7).WithTools({}));
        EXPECT_EQ(TDelphiInstallation(ide.ConfigDataLocation()).Personalities(), TBorPersonalities{bpDelphi32});
    }
    {
        SimulatedIde ide(SimulatedIde::CppBuilder(6));
        EXPECT_EQ(TBCBInstallation(ide.ConfigDataLocation()).Personalities(), TBorPersonalities{bpBCBuilder32});
    }
    {
        // The Delphi compiler in a C++Builder folder adds bpDelphi32 to the personality the kind
        // brings along.
        SimulatedIde ide(SimulatedIde::CppBuilder(6).WithTools({L"bcc32.exe", L"dcc32.exe"}));
        EXPECT_EQ(TBCBInstallation(ide.ConfigDataLocation()).Personalities(),
                  (TBorPersonalities{bpBCBuilder32, bpDelphi32}));
    }
    {
        // Compilers add their platforms to the per-user personalities.
        SimulatedIde ide(SimulatedIde::Bds(20)
                             .WithPersonalities({L"BCB"})
                             .WithTools({L"dcc32.exe", L"dcc64.exe", L"dccosx.exe", L"bcc64.exe"}));
        // BCB in the registry gives bpBCBuilder32. The compilers add the rest: dcc32.exe gives
        // bpDelphi32, dcc64.exe bpDelphi64, dccosx.exe bpDelphiOSX32 and bcc64.exe bpBCBuilder64.
        EXPECT_EQ(TBDSInstallation(ide.ConfigDataLocation()).Personalities(),
                  (TBorPersonalities{bpBCBuilder32, bpDelphi32, bpDelphi64, bpDelphiOSX32, bpBCBuilder64}));
    }
    {
        // One registry name can bring two personalities: at BDS 20 "Delphi.NET" stands for the
        // 32-bit and the 64-bit one. The empty tool list keeps compilers from adding more.
        SimulatedIde ide(SimulatedIde::Bds(20).WithPersonalities({L"Delphi.NET", L"C#Builder"}).WithTools({}));
        EXPECT_EQ(TBDSInstallation(ide.ConfigDataLocation()).Personalities(),
                  (TBorPersonalities{bpDelphiNet32, bpDelphiNet64, bpCSBuilder32}));
    }
    {
        // "Delphi8" stands in for an empty "Delphi.NET"; before BDS 5.0 there is no 64-bit .NET personality.
        SimulatedIde ide(SimulatedIde::Bds(4)
                             .WithPersonalities({L"Delphi8"})
                             .WithUserValue(L"Personalities", L"Delphi.NET", L"")
                             .WithTools({}));
        EXPECT_EQ(TBDSInstallation(ide.ConfigDataLocation()).Personalities(), TBorPersonalities{bpDelphiNet32});
    }
}

TEST(Installation, BdsPersonalitiesComeFromThePerUserKey) {
    // The machine key lists Delphi, but the per-user key has no personality and there is no compiler.
    SimulatedIde ide(SimulatedIde::Bds(20).WithoutUserPersonalities().WithTools({}));
    TBorRADToolInstallations installations;
    ASSERT_EQ(installations.Count(), 1);
    const auto& inst = installations.Installations(0);
    EXPECT_TRUE(inst.Personalities().Empty());
    // Discovery filters by the machine key, but platforms depend on the per-user personalities and
    // the compilers. With neither, not even Win32 is supported, although the installation is
    // listed.
    EXPECT_EQ(MessageOf([&] { inst.RequirePlatform(bpWin32); }), kPlatformError);
}

TEST(Installation, PerUserPersonalityOfTheWrongTypeIsAClearError) {
    SimulatedIde ide(SimulatedIde::Bds(20).WithValue(DwordValue(true, L"Personalities", L"BCB", 1)));
    try {
        // The list has to be built inside the try block, since the error comes out of its
        // constructor. One such value thus stops the whole discovery instead of dropping the one
        // installation.
        TBorRADToolInstallations installations;
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_NE(e.Message().find(L"'BCB'"), std::wstring::npos) << e.what();
        // substr(1) drops the leading backslash of the location, so the match does not depend on
        // what the message puts in front of the key path.
        EXPECT_NE(e.Message().find(ide.ConfigDataLocation().substr(1)), std::wstring::npos) << e.what();
    }
}

TEST(Installation, PlatformFoldersOfBds20) {
    SimulatedIde ide(SimulatedIde::Bds(20).WithTools({L"dcc32.exe"}));
    TBorRADToolInstallations installations;
    ASSERT_EQ(installations.Count(), 1);
    const auto& inst = installations.Installations(0);
    const std::wstring root = ide.RootDir() + L"\\";

    EXPECT_EQ(inst.GetLibFolderName(bpWin32), root + L"lib\\Win32\\release\\");
    EXPECT_EQ(inst.GetLibDebugFolderName(bpWin32), root + L"lib\\Win32\\debug\\");
    EXPECT_EQ(inst.GetObjFolderName(bpWin32), L"");
    // The folder is made while inst already exists, and the same object then reports it. The obj
    // folder is looked for at the time of the call, so its answer must not be kept from
    // construction.
    ASSERT_TRUE(FileSystem::ForceDirectories(root + L"lib\\Win32\\release\\obj"));
    EXPECT_EQ(inst.GetObjFolderName(bpWin32), root + L"lib\\Win32\\release\\obj\\");

    // Neither dcc64.exe nor bcc64.exe: no 64-bit target, and no OS X one.
    for (TBDSPlatform p : {bpWin64, bpOSX32}) {
        EXPECT_EQ(MessageOf([&] { inst.GetLibFolderName(p); }), kPlatformError);
        EXPECT_EQ(MessageOf([&] { inst.GetLibDebugFolderName(p); }), kPlatformError);
        EXPECT_EQ(MessageOf([&] { inst.GetObjFolderName(p); }), kPlatformError);
    }
    // MessageOf accepts any Exception, so the type of the platform error is checked separately
    // here.
    EXPECT_THROW(inst.RequirePlatform(bpWin64), EBorRADException);
}

TEST(Installation, PlatformFoldersFollowTheCompilers) {
    {
        // dcc64.exe and dccosx.exe each open their own platform; compare the test above, where
        // dcc32.exe alone leaves both refused.
        SimulatedIde ide(SimulatedIde::Bds(20).WithTools({L"dcc32.exe", L"dcc64.exe", L"dccosx.exe"}));
        TBDSInstallation inst(ide.ConfigDataLocation());
        EXPECT_EQ(inst.GetLibFolderName(bpWin64), ide.RootDir() + L"\\lib\\Win64\\release\\");
        EXPECT_EQ(inst.GetLibDebugFolderName(bpWin64), ide.RootDir() + L"\\lib\\Win64\\debug\\");
        EXPECT_EQ(inst.GetLibFolderName(bpOSX32), ide.RootDir() + L"\\lib\\OSX32\\release\\");
    }
    {
        // A C++ 64-bit compiler is enough for the 64-bit platform.
        SimulatedIde ide(SimulatedIde::Bds(20).WithPersonalities({L"BCB"}).WithTools({L"bcc32.exe", L"bcc64.exe"}));
        TBDSInstallation inst(ide.ConfigDataLocation());
        EXPECT_EQ(inst.GetLibFolderName(bpWin64), ide.RootDir() + L"\\lib\\Win64\\release\\");
    }
}

TEST(Installation, LibFoldersBeforeAndFromBds8) {
    struct Case {
        SimulatedIde::Options options;
        // Both paths are relative to RootDir. The cases for BDS 7 and 8 stand on the two sides of
        // the change: 7 gives lib\\, 8 gives lib\\Win32\\release\\.
        const wchar_t* lib;
        const wchar_t* debug;
    };
    const Case cases[] = {
        {SimulatedIde::Delphi(7), L"lib\\", L"lib\\debug\\"},
        {SimulatedIde::CppBuilder(6), L"lib\\", L"lib\\debug\\"},
        {SimulatedIde::Bds(7), L"lib\\", L"lib\\debug\\"},
        {SimulatedIde::Bds(8), L"lib\\Win32\\release\\", L"lib\\Win32\\debug\\"},
    };
    for (const auto& c : cases) {
        SimulatedIde ide(c.options);
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        const auto& inst = installations.Installations(0);
        SCOPED_TRACE(Text::ToUtf8(inst.IDEVersionNumberStr()));
        EXPECT_EQ(inst.GetLibFolderName(bpWin32), ide.RootDir() + L"\\" + c.lib);
        EXPECT_EQ(inst.GetLibDebugFolderName(bpWin32), ide.RootDir() + L"\\" + c.debug);
    }
}

TEST(Installation, PlatformFolderNames) {
    EXPECT_EQ(TBorRADToolInstallation::PlatformFolderName(bpWin32), L"Win32");
    EXPECT_EQ(TBorRADToolInstallation::PlatformFolderName(bpWin64), L"Win64");
    EXPECT_EQ(TBorRADToolInstallation::PlatformFolderName(bpOSX32), L"OSX32");
    // The number 3 must name no platform. If TBDSPlatform gains an enumerator with that value,
    // this check needs another number.
    EXPECT_EQ(MessageOf([] { TBorRADToolInstallation::PlatformFolderName(static_cast<TBDSPlatform>(3)); }),
              kPlatformError);
}

TEST(Installation, EnvOptionsAndRsVarsFileNames) {
    // The file belongs to the user and not to the installation folder. Its vendor folder follows
    // the release: Borland for 5, CodeGear for 6 and 7, Embarcadero for 8 and 20.
    const std::wstring appData = KnownFolders::RoamingAppData() + L"\\";
    struct Case {
        int version;
        std::wstring envOptions;
    };
    const Case cases[] = {
        {20, appData + L"Embarcadero\\BDS\\20.0\\EnvOptions.proj"},
        {8, appData + L"Embarcadero\\BDS\\8.0\\EnvOptions.proj"},
        {7, appData + L"CodeGear\\BDS\\7.0\\EnvOptions.proj"},
        {6, appData + L"CodeGear\\BDS\\6.0\\EnvOptions.proj"},
        {5, appData + L"Borland\\BDS\\5.0\\EnvOptions.proj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        SimulatedIde ide(SimulatedIde::Bds(c.version));
        TBDSInstallation inst(ide.ConfigDataLocation());
        EXPECT_EQ(inst.EnvOptionsFileName(), c.envOptions);
        // The fixture works out the path by itself. If the two disagreed, it would write its file
        // where the installation does not look, and the checks on validity would fail for the
        // wrong reason.
        EXPECT_EQ(ide.EnvOptionsPath(), c.envOptions);
        EXPECT_EQ(TBDSInstallation::GetRADStudioVarsFileName(inst.RootDir(), c.version),
                  ide.RootDir() + L"\\bin\\rsvars.bat");
        EXPECT_TRUE(inst.Valid());
    }

    SimulatedIde bds4(SimulatedIde::Bds(4));
    TBDSInstallation inst4(bds4.ConfigDataLocation());
    EXPECT_EQ(MessageOf([&] { inst4.EnvOptionsFileName(); }), L"MSBuild is not supported by this IDE");
    // The static query takes the version as an argument and wraps the inner message in one that
    // names the product. That name depends on the version: 4 gives Borland Developer Studio, 1
    // gives C#Builder.
    EXPECT_EQ(MessageOf([&] { TBDSInstallation::GetRADStudioVarsFileName(inst4.RootDir(), 4); }),
              L"Query of RsVars for Borland Developer Studio 4 reported the following error "
              L"\"MSBuild is not supported by this IDE\"");
    EXPECT_EQ(MessageOf([] { TBDSInstallation::GetRADStudioVarsFileName(L"C:\\x", 1); }),
              L"Query of RsVars for C#Builder 1 reported the following error "
              L"\"MSBuild is not supported by this IDE\"");
}

TEST(Installation, SimulatedRsVarsPointsAtTheSimulatedFolders) {
    SimulatedIde ide(SimulatedIde::Bds(20));
    std::wstring text = Text::FromAnsi(TestSupport::ReadFileBytes(ide.RsVarsPath()));
    // The line end is part of the search text, so a longer path that merely begins with RootDir
    // does not match.
    EXPECT_NE(text.find(L"@SET BDS=" + ide.RootDir() + L"\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"@SET BDSCOMMONDIR=" + ide.CommonDir() + L"\r\n"), std::wstring::npos);
    // A path left under the usual program folder could send a reader of rsvars.bat to an IDE
    // really installed on the machine.
    EXPECT_EQ(text.find(L"C:\\Program Files (x86)"), std::wstring::npos);
}

TEST(ConfigData, SectionsAreSubkeysOfThePerUserKey) {
    SimulatedIde ide(SimulatedIde::Bds(20).WithValue(DwordValue(true, L"Numbers", L"Count", 3)));
    TBDSInstallation inst(ide.ConfigDataLocation());
    TRegistryConfigData& data = inst.ConfigData();
    const std::wstring userKey = ide.ConfigDataLocation();

    EXPECT_EQ(inst.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(data.ReadString(L"Library\\Win64", L"Search Path", L"default"), L"default");
    // Comes after the read on purpose: asking for a value in a missing section returns the default
    // and must not create the section.
    EXPECT_FALSE(data.SectionExists(L"Library\\Win64"));
    EXPECT_TRUE(data.ReadSection(L"Library\\Win64").empty());

    // The first write creates the section, including the Library level above it.
    data.WriteString(L"Library\\Win64", L"Search Path", L"C:\\a;C:\\b");
    data.WriteString(L"Library\\Win64", L"Browsing Path", L"Ação");
    // Read back through a separate key, so the check is on what the registry holds and not on what
    // data remembers. It also shows that a write arrives without any closing or flushing step.
    auto written = RegKey::Open(HKEY_CURRENT_USER, userKey + L"\\Library\\Win64").TryReadValue(L"Search Path");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Type, static_cast<DWORD>(REG_SZ));
    EXPECT_FALSE(RegKey::KeyExists(HKEY_LOCAL_MACHINE, userKey + L"\\Library"));
    EXPECT_EQ(data.ReadString(L"Library\\Win64", L"Browsing Path", L""), L"Ação");
    // Listing follows the registry's own order of the values.
    const auto names = RegKey::Open(HKEY_CURRENT_USER, userKey + L"\\Library\\Win64").ValueNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(data.ReadSection(L"Library\\Win64"), names);
    const TStringList pairs = data.ReadSectionValues(L"Library\\Win64");
    ASSERT_EQ(pairs.Count(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(pairs.Names(i), names[static_cast<size_t>(i)]);
    EXPECT_EQ(pairs.Values(L"Search Path"), L"C:\\a;C:\\b");
    EXPECT_EQ(pairs.Values(L"Browsing Path"), L"Ação");

    EXPECT_TRUE(data.DeleteKey(L"Library\\Win64", L"Search Path"));
    // Despite its name DeleteKey removes a single value, and its result tells whether there was
    // one. Repeating it, or naming a missing section, gives false and no error.
    EXPECT_FALSE(data.DeleteKey(L"Library\\Win64", L"Search Path"));
    EXPECT_FALSE(data.DeleteKey(L"No Such Section", L"Search Path"));
    EXPECT_FALSE(data.ValueExists(L"Library\\Win64", L"Search Path"));
    EXPECT_EQ(data.ReadSection(L"Library\\Win64"), std::vector<std::wstring>{L"Browsing Path"});

    // The empty section is the key itself.
    data.WriteString(L"", L"Top", L"level");
    EXPECT_EQ(RegKey::Open(HKEY_CURRENT_USER, userKey).ReadString(L"Top"), L"level");

    // A value that is not text is reported when asked for by name, not read as something else; a section's
    // listing passes over it, so that one such value cannot block the whole list.
    EXPECT_THROW(data.ReadString(L"Numbers", L"Count", L""), ERegistryException);
    EXPECT_EQ(data.ReadSectionValues(L"Numbers").Count(), 0);
    // The number that the listing of pairs leaves out is still named here, because ReadSection
    // returns value names whatever their type. The two lists can therefore differ in length.
    EXPECT_EQ(data.ReadSection(L"Numbers"), std::vector<std::wstring>{L"Count"});
}
