// Compiling and installing packages through the IDE's own compiler (the stand-in dcc32.exe of a simulated IDE).
#include <gtest/gtest.h>

#include <map>

#include "SimulatedIde.h"
#include "StandInCompiler.h"
#include "TestSupport.h"
#include "ide/BDSInstallation.h"
#include "ide/DelphiInstallation.h"
#include "ide/IdeReleaseTable.h"
#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace {
// A package source folder with an output folder for binaries and one for compiled packages.
struct PackageFolders {
    // Temp has to stay the first member: members are initialized in declaration order, and the
    // three paths below are built from it.
    TestSupport::TempFolder Temp{L"pkg"};
    std::wstring Source = Temp / L"Packages";
    std::wstring Bpl = Temp / L"Bpl";
    std::wstring Dcp = Temp / L"Dcp";
    PackageFolders() {
        // Only the output folders are made up front; Source gets its first files from Package.
        TestSupport::CreateFolders(Bpl);
        TestSupport::CreateFolders(Dcp);
    }
    // <name>.dpk holding one unit, with the given directive lines.
    std::wstring Package(const std::wstring& name, const std::string& directives, const std::wstring& fileName = L"") {
        // The unit is written next to the package source because the contains clause below names
        // it by file name alone, without a folder.
        TestSupport::WriteFileBytes(Source + L"\\" + name + L"Unit.pas",
                                    Text::ToAnsi(L"unit " + name + L"Unit;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n"));
        // A given fileName changes only the name on disk. Package(L"Pkg", "", L"Pkg.DPK") still
        // writes "package Pkg;" inside, which lets a test vary the extension alone.
        const std::wstring path = Source + L"\\" + (fileName.empty() ? name + L".dpk" : fileName);
        // The directives go in verbatim between the package clause and requires, so callers supply
        // their own line ends; an empty string just leaves blank lines.
        TestSupport::WriteFileBytes(path, "package " + Text::ToAnsi(name) + ";\r\n\r\n" + directives +
                                              "\r\nrequires\r\n  rtl;\r\n\r\ncontains\r\n  " + Text::ToAnsi(name) + "Unit in '" +
                                              Text::ToAnsi(name) + "Unit.pas';\r\n\r\nend.\r\n");
        return path;
    }
};

// Reads one registry section below the simulated IDE's own key into a map from value name to text.
// A key that does not exist gives an empty map, so a check for empty() holds whether the section
// was never created or has no values.
std::map<std::wstring, std::wstring> Section(const SimulatedIde& ide, const std::wstring& section) {
    std::map<std::wstring, std::wstring> values;
    if (auto key = RegKey::TryOpen(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\" + section))
        for (const auto& name : key->ValueNames()) values[name] = key->ReadString(name);
    return values;
}

// Returns the last n lines, so a test can check the closing steps without knowing how much the
// compiler printed before them. With 10 lines and n = 6 the copy starts at index 4. With fewer
// than n lines it returns them all, which keeps the iterator in range and makes a comparison fail
// with readable output.
std::vector<std::wstring> Tail(const std::vector<std::wstring>& lines, size_t n) {
    return n > lines.size() ? lines : std::vector<std::wstring>(lines.end() - static_cast<std::ptrdiff_t>(n), lines.end());
}

// The suffix becomes part of the binary's name, so package QZTest yields QZTest260.bpl. The
// description is registered with its quotes, as the expected values below show.
const char kDirectives[] = "{$DESCRIPTION 'QZ Test Components'}\r\n{$LIBSUFFIX '260'}\r\n{$DESIGNONLY}\r\n";
}  // namespace

// Covers the whole install path for a design-time package: announce, compile, clean the cache,
// register, finish. It then repeats the install to show that a second run leaves the same state.
TEST(InstallPackage, Bds20EmitsTheStepsInOrderRegistersOnceAndCleansThePackageCache) {
    PackageFolders folders;
    const std::wstring dpk = folders.Package(L"QZTest", kDirectives);
    // Two cache entries are planted so that the test can tell cleaning this package's entry from
    // wiping the whole cache.
    SimulatedIde ide(SimulatedIde::Bds(20)
                         .WithStandInCompiler()
                         .WithSampleEnvironmentProj()
                         .WithPackageCacheEntry(L"QZTest260.bpl")
                         .WithPackageCacheEntry(L"Other260.bpl"));
    // The installation object works on the registry location of the simulated IDE, so ide has to
    // be built first and stay alive as long as bds is used.
    TBDSInstallation bds(ide.ConfigDataLocation());
    std::vector<std::wstring> lines;
    bds.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });

    ASSERT_TRUE(bds.InstallPackage(dpk, folders.Bpl, folders.Dcp));

    const std::wstring bpl = folders.Bpl + L"\\QZTest260.bpl";
    // Guards the indexes below. Ten is the three leading lines, the six closing ones and at least
    // one line of compiler output between them.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], L"Installing package " + dpk);
    EXPECT_EQ(lines[1], L"Compiling package " + dpk);
    EXPECT_NE(Text::FindNoCase(lines[2], L"dcc32.exe"), std::wstring::npos) << Text::ToUtf8(lines[2]);  // the compiler's own
    EXPECT_EQ(Tail(lines, 6), (std::vector<std::wstring>{L"Compilation success", L"Cleaning package cache for QZTest260.bpl",
                                                         L"Cleaning ok", L"Registering package " + bpl, L"Registration ok",
                                                         L"Installation of package finished"}));
    EXPECT_TRUE(FileSystem::FileExists(bpl));
    // The suffix applies to the binary only: the compiled package keeps the plain name QZTest.dcp.
    EXPECT_TRUE(FileSystem::FileExists(folders.Dcp + L"\\QZTest.dcp"));
    // Comparing the whole map also proves that there is no second entry. The value name is the
    // full path of the binary and the value is the description.
    EXPECT_EQ(Section(ide, L"Known Packages"), (std::map<std::wstring, std::wstring>{{bpl, L"'QZ Test Components'"}}));
    const std::wstring cache = ide.ConfigDataLocation() + L"\\Package Cache\\";
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, cache + L"QZTest260.bpl"));
    EXPECT_TRUE(RegKey::KeyExists(HKEY_CURRENT_USER, cache + L"Other260.bpl"));

    // Again: the cache entry is gone and cleaning still reports success; still one registration.
    lines.clear();
    ASSERT_TRUE(bds.InstallPackage(dpk, folders.Bpl, folders.Dcp));
    // Five lines from the end instead of six leaves out "Compilation success", so index 0 is the
    // cleaning step.
    EXPECT_EQ(Tail(lines, 5)[0], L"Cleaning package cache for QZTest260.bpl");
    EXPECT_EQ(Tail(lines, 5)[1], L"Cleaning ok");
    // The value is named after the binary's path, so registering the same path again overwrites it
    // instead of adding another.
    EXPECT_EQ(Section(ide, L"Known Packages").size(), 1u);
}

// The steps differ by kind of installation: TDelphiInstallation goes from the compile straight to
// the registration, with no cache lines between. The suffix 70 gives QZTest70.bpl.
TEST(InstallPackage, Delphi7RegistersWithoutCleaningTheCache) {
    PackageFolders folders;
    const std::wstring dpk = folders.Package(L"QZTest", "{$LIBSUFFIX '70'}\r\n");
    SimulatedIde ide(SimulatedIde::Delphi(7).WithStandInCompiler());
    TDelphiInstallation d7(ide.ConfigDataLocation());
    std::vector<std::wstring> lines;
    d7.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });

    ASSERT_TRUE(d7.InstallPackage(dpk, folders.Bpl, folders.Dcp));

    const std::wstring bpl = folders.Bpl + L"\\QZTest70.bpl";
    EXPECT_EQ(Tail(lines, 4), (std::vector<std::wstring>{L"Compilation success", L"Registering package " + bpl,
                                                         L"Registration ok", L"Installation of package finished"}));
    // The closing lines alone would not show a cleaning step reported earlier, so every line is
    // searched.
    for (const auto& line : lines) EXPECT_EQ(line.find(L"Cleaning"), std::wstring::npos) << Text::ToUtf8(line);
    // No description in the source: the binary's base name.
    EXPECT_EQ(Section(ide, L"Known Packages"), (std::map<std::wstring, std::wstring>{{bpl, L"QZTest70"}}));
}

TEST(InstallPackage, ARunOnlyPackageRaisesBeforeAnythingIsCompiled) {
    PackageFolders folders;
    const std::wstring dpk = folders.Package(L"QZRuntime", "{$RUNONLY}\r\n");
    SimulatedIde ide(SimulatedIde::Bds(20).WithStandInCompiler().WithSampleEnvironmentProj());
    TBDSInstallation bds(ide.ConfigDataLocation());
    std::vector<std::wstring> lines;
    bds.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });

    // Written as try and catch because the message text is checked as well as the type. FAIL ends
    // the test if the call returns normally.
    try {
        (void)bds.InstallPackage(dpk, folders.Bpl, folders.Dcp);
        FAIL() << "a run-only package was installed";
    } catch (const EBorRADException& e) {
        EXPECT_EQ(e.Message(), L"A run-only package cannot be installed");
    }
    // Exact equality fixes the point of the refusal: after the opening announcement, before any
    // compile line, and with no closing "finished" line.
    EXPECT_EQ(lines, std::vector<std::wstring>{L"Installing package " + dpk});
    EXPECT_FALSE(FileSystem::FileExists(folders.Bpl + L"\\QZRuntime.bpl"));
    EXPECT_TRUE(Section(ide, L"Known Packages").empty());
}

TEST(InstallPackage, AFailedCompileRegistersNothing) {
    PackageFolders folders;
    const std::wstring dpk = folders.Package(L"QZBroken", kDirectives);
    // This has to follow the writing of the package, whose path it takes. It makes the simulated
    // compiler report a failure for this package.
    TestSupport::WriteStandInSwitches(dpk, "fail\r\n");
    SimulatedIde ide(SimulatedIde::Bds(20).WithStandInCompiler().WithSampleEnvironmentProj());
    TBDSInstallation bds(ide.ConfigDataLocation());
    std::vector<std::wstring> lines;
    bds.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });

    EXPECT_FALSE(bds.InstallPackage(dpk, folders.Bpl, folders.Dcp));
    // A failed compile returns false instead of raising, and the closing line still appears.
    // "Installation of package finished" therefore marks the end of the run, not its success;
    // callers have to look at the result.
    EXPECT_EQ(Tail(lines, 2), (std::vector<std::wstring>{L"Compilation failure", L"Installation of package finished"}));
    EXPECT_TRUE(Section(ide, L"Known Packages").empty());
}

TEST(CompilePackage, GoesByTheExtensionWithLetterCaseIgnored) {
    PackageFolders folders;
    const std::wstring upper = folders.Package(L"Pkg", "", L"Pkg.DPK");
    SimulatedIde ide(SimulatedIde::Delphi(7).WithStandInCompiler());
    TDelphiInstallation d7(ide.ConfigDataLocation());
    std::vector<std::wstring> lines;
    d7.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });

    ASSERT_TRUE(d7.CompilePackage(upper, folders.Bpl, folders.Dcp));
    EXPECT_EQ(lines.front(), L"Compiling package " + upper);
    // A direct compile has no "Installing package" line, so the command line is at index 1 here
    // and at index 2 in the install tests.
    EXPECT_NE(lines[1].find(L"Pkg.DPK"), std::wstring::npos) << Text::ToUtf8(lines[1]);  // passed on unchanged
    EXPECT_EQ(lines.back(), L"Compilation success");
    EXPECT_TRUE(Section(ide, L"Known Packages").empty());  // compiling registers nothing

    lines.clear();
    try {
        (void)d7.CompilePackage(folders.Source + L"\\PkgUnit.pas", folders.Bpl, folders.Dcp);
        FAIL() << "a unit was compiled as a package";
    } catch (const EBorRADException& e) {
        EXPECT_EQ(e.Message(), L".pas not a known package extension");
    }
    // No Pkg.bpk was ever written, yet the error is the package exception. The empty line list
    // checked next shows that a wrong extension is refused even before the "Installing package"
    // announcement, earlier than the run-only refusal.
    EXPECT_THROW((void)d7.InstallPackage(folders.Source + L"\\Pkg.bpk", folders.Bpl, folders.Dcp), EBorRADException);
    EXPECT_TRUE(lines.empty());
    try {
        (void)d7.BuildDelphiPackage(folders.Source + L"\\PkgUnit.pas", folders.Bpl, folders.Dcp);
        FAIL() << "a unit was built as a package";
    } catch (const EBorRADException& e) {
        // BuildDelphiPackage names the full path in its message, while CompilePackage above names
        // only the extension.
        EXPECT_EQ(e.Message(), L"" + folders.Source + L"\\PkgUnit.pas not a Delphi package source file");
    }
}

// No output callback is set, so every step that reports progress has to cope with an empty one.
// The registration and the cleaned cache entry prove that the steps still ran.
TEST(CompilePackage, WithoutCallbackBehavesTheSame) {
    PackageFolders folders;
    const std::wstring dpk = folders.Package(L"QZQuiet", kDirectives);
    SimulatedIde ide(SimulatedIde::Bds(20).WithStandInCompiler().WithSampleEnvironmentProj().WithPackageCacheEntry(L"QZQuiet260.bpl"));
    TBDSInstallation bds(ide.ConfigDataLocation());

    ASSERT_TRUE(bds.InstallPackage(dpk, folders.Bpl, folders.Dcp));
    EXPECT_EQ(Section(ide, L"Known Packages").size(), 1u);
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Package Cache\\QZQuiet260.bpl"));
}

TEST(Tools, AreCreatedForTheExecutablesThereAndGetTheCallback) {
    // bcc32.exe is left out on purpose for the check further down. Nothing is compiled with this
    // installation; only the tool objects are examined.
    SimulatedIde ide(SimulatedIde::Bds(20).WithTools({L"dcc32.exe", L"dcc64.exe", L"make.exe"}));
    TBDSInstallation bds(ide.ConfigDataLocation());
    std::vector<std::wstring> lines;
    bds.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });

    ASSERT_TRUE(bds.DCC32().GetOutputCallback());
    ASSERT_TRUE(bds.DCC64().GetOutputCallback());
    ASSERT_TRUE(bds.Make().GetOutputCallback());
    // Calling the tool's own copy and finding the text in lines proves that it is the callback
    // given to bds, not merely some callback.
    bds.DCC64().GetOutputCallback()(L"from dcc64");
    EXPECT_EQ(lines, std::vector<std::wstring>{L"from dcc64"});
    EXPECT_GE(bds.Make().Options().IndexOf(L"-l+"), 0);
    // Comparing addresses shows that DCC() hands out the very same object as DCC32(), so options
    // set through one are seen through the other.
    EXPECT_EQ(&bds.DCC(), &bds.DCC32());
    // The tool keeps its folder with a trailing backslash, which BinFolder() does not have.
    EXPECT_EQ(bds.DCC32().BinDirectory(), ide.BinFolder() + L"\\");
    EXPECT_EQ(bds.DCC64().LibrarySearchPath(), ide.RootDir() + L"\\lib\\Win64\\release\\");

    try {
        // The absence of a tool is reported when it is asked for: building bds and setting its
        // callback above went through without bcc32.exe.
        bds.BCC32();
        FAIL() << "a missing bcc32.exe was not reported";
    } catch (const EBorRADException& e) {
        EXPECT_EQ(e.Message(), L"bcc32.exe not found");
    }
    SimulatedIde none(SimulatedIde::Bds(19).WithTools({}).WithPersonalities({L"Delphi.Win32"}));
    TBDSInstallation bare(none.ConfigDataLocation());
    bare.SetOutputCallback([](const std::wstring&) {});  // no tool to hand it to: no error
    // The test creates none of these paths. The expected error is about the compiler, so the
    // lookup of dcc32.exe comes before any complaint about the source.
    try {
        (void)bare.CompilePackage(L"C:\\P\\QZ.dpk", L"C:\\B", L"C:\\D");
        FAIL() << "a missing dcc32.exe was not reported";
    } catch (const EBorRADException& e) {
        EXPECT_EQ(e.Message(), L"dcc32.exe not found");
    }
}

// Win64 packages come from the installation's dcc64 and go to the 64-bit IDE's own list; the 32-bit IDE's
// registrations stay as they were.
TEST(InstallPackage, Win64IsBuiltByDcc64AndRegisteredWithThe64BitIde) {
    PackageFolders folders;
    const std::wstring dpk = folders.Package(L"QZTest", "{$DESCRIPTION 'QZ Test Components'}\r\n{$LIBSUFFIX '290'}\r\n");
    // The 32-bit list already holds a binary with the same file name in another folder, which must
    // survive. The disabled entry carries the exact path about to be installed, so the install has
    // to clear it.
    SimulatedIde ide(SimulatedIde::Bds(23)
                         .WithStandInCompiler()
                         .WithStandInCompiler(L"dcc64.exe")
                         .With64BitIde()
                         .WithSampleEnvironmentProj()
                         .WithKnownPackage(L"C:\\Win32\\QZTest290.bpl", L"the 32-bit IDE's")
                         .WithDisabledPackage64(folders.Bpl + L"\\QZTest290.bpl", L"disabled in the 64-bit IDE")
                         .WithPackageCacheEntry(L"QZTest290.bpl"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    std::vector<std::wstring> lines;
    bds.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });

    ASSERT_TRUE(bds.InstallPackage(dpk, folders.Bpl, folders.Dcp, bpWin64));

    const std::wstring bpl = folders.Bpl + L"\\QZTest290.bpl";
    ASSERT_GE(lines.size(), 3u);
    // Only the start is compared because the arguments follow the executable on the same line.
    EXPECT_TRUE(Text::StartsWithNoCase(lines[2], ide.BinFolder() + L"\\dcc64.exe")) << Text::ToUtf8(lines[2]);
    EXPECT_EQ(Tail(lines, 6), (std::vector<std::wstring>{L"Compilation success", L"Cleaning package cache for QZTest290.bpl",
                                                         L"Cleaning ok", L"Registering package " + bpl, L"Registration ok",
                                                         L"Installation of package finished"}));
    // The simulated compiler writes its platform into its output, so the file itself shows which
    // compiler produced it.
    EXPECT_NE(TestSupport::ReadFileBytes(bpl).find("Platform: Win64"), std::string::npos);
    EXPECT_EQ(Section(ide, L"Known Packages x64"), (std::map<std::wstring, std::wstring>{{bpl, L"'QZ Test Components'"}}));
    // Registering also lifts an earlier disabling of the same path; otherwise the package would
    // stand in both lists.
    EXPECT_TRUE(Section(ide, L"Disabled Packages x64").empty());
    EXPECT_EQ(Section(ide, L"Known Packages"),
              (std::map<std::wstring, std::wstring>{{L"C:\\Win32\\QZTest290.bpl", L"the 32-bit IDE's"}}));
    // The cache entry sits under the same "Package Cache" key as in the Win32 install, so a Win64
    // install cleans there too.
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Package Cache\\QZTest290.bpl"));

    // Compiling for Win32 and for Win64 takes each platform's own compiler.
    lines.clear();
    // Without a platform argument the compile is for Win32. It writes to the same path as the
    // Win64 install before it, so the platform text read below must have changed from Win64 to
    // Win32.
    ASSERT_TRUE(bds.CompilePackage(dpk, folders.Bpl, folders.Dcp));
    EXPECT_TRUE(Text::StartsWithNoCase(lines[1], ide.BinFolder() + L"\\dcc32.exe")) << Text::ToUtf8(lines[1]);
    EXPECT_NE(TestSupport::ReadFileBytes(bpl).find("Platform: Win32"), std::string::npos);
    lines.clear();
    ASSERT_TRUE(bds.CompilePackage(dpk, folders.Bpl, folders.Dcp, bpWin64));
    EXPECT_TRUE(Text::StartsWithNoCase(lines[1], ide.BinFolder() + L"\\dcc64.exe")) << Text::ToUtf8(lines[1]);
    // The .dcp is rewritten by each compile as well, so after this last one it has to name Win64
    // again.
    EXPECT_NE(TestSupport::ReadFileBytes(folders.Dcp + L"\\QZTest.dcp").find("Platform: Win64"), std::string::npos);
}

// Two separate conditions are needed for Win64: compiling needs dcc64.exe, and installing needs a
// 64-bit IDE in addition. Each block takes away one of them.
TEST(InstallPackage, Win64WithoutDcc64OrWithoutA64BitIdeIsRefused) {
    PackageFolders folders;
    const std::wstring dpk = folders.Package(L"QZTest", kDirectives);
    {
        // dcc64 missing: the Win64 compile is not handed to dcc32.
        SimulatedIde ide(SimulatedIde::Bds(23).WithStandInCompiler().WithSampleEnvironmentProj());
        TBDSInstallation bds(ide.ConfigDataLocation());
        try {
            (void)bds.CompilePackage(dpk, folders.Bpl, folders.Dcp, bpWin64);
            FAIL() << "a Win64 compile ran without dcc64.exe";
        } catch (const EBorRADException& e) {
            EXPECT_EQ(e.Message(), L"dcc64.exe not found");
        }
        // The suffix in kDirectives gives this name. Had dcc32 taken over the job, the binary
        // would be here.
        EXPECT_FALSE(FileSystem::FileExists(folders.Bpl + L"\\QZTest260.bpl"));
    }
    {
        // dcc64 there, no 64-bit IDE: compiling works, installing raises before anything is compiled.
        SimulatedIde ide(SimulatedIde::Bds(23).WithStandInCompiler().WithStandInCompiler(L"dcc64.exe").WithSampleEnvironmentProj());
        TBDSInstallation bds(ide.ConfigDataLocation());
        std::vector<std::wstring> lines;
        bds.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });
        ASSERT_TRUE(bds.CompilePackage(dpk, folders.Bpl, folders.Dcp, bpWin64));
        // The compile just above left this binary behind. Without removing it, the check after the
        // refused install would find the old file and fail.
        DeleteFileW((folders.Bpl + L"\\QZTest260.bpl").c_str());
        lines.clear();
        try {
            (void)bds.InstallPackage(dpk, folders.Bpl, folders.Dcp, bpWin64);
            FAIL() << "a Win64 package was installed without a 64-bit IDE";
        } catch (const EBorRADException& e) {
            EXPECT_EQ(e.Message(), L"This installation has no 64-bit IDE");
        }
        // As with a run-only package, the refusal comes after the announcement and before the
        // compile.
        EXPECT_EQ(lines, std::vector<std::wstring>{L"Installing package " + dpk});
        EXPECT_FALSE(FileSystem::FileExists(folders.Bpl + L"\\QZTest260.bpl"));
        // Both lists have to stay empty: a refused Win64 package must not end up registered with
        // the 32-bit IDE instead.
        EXPECT_TRUE(Section(ide, L"Known Packages").empty());
        EXPECT_TRUE(Section(ide, L"Known Packages x64").empty());
    }
}

namespace {
// The package of tests/fixtures/data/AutoSuffix (a design-time package in the layout the IDE writes, with
// {$LIBSUFFIX AUTO}) copied into the package folder; returns the .dpk.
std::wstring CopyAutoSuffixPackage(const PackageFolders& folders) {
    for (const wchar_t* name : {L"QZAuto.dpk", L"QZAutoUnit.pas"})
        TestSupport::WriteFileBytes(folders.Source + L"\\" + name,
                                    TestSupport::ReadFileBytes(TestSupport::FixtureDataFile(std::wstring(L"AutoSuffix\\") + name)));
    return folders.Source + L"\\QZAuto.dpk";
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}
}  // namespace

// {$LIBSUFFIX AUTO}: the compiler names the binary after its release's package version (P270.bpl for 10.4 ...
// P370.bpl for 13), and the file registered is the one it wrote, for every release whose compiler has the form
// and for a newer key.
TEST(InstallPackage, AutoLibSuffixRegistersTheBinaryTheReleaseCompilerWrote) {
    std::vector<TIdeRelease> releases;
    for (const TIdeRelease& row : IdeReleaseTable::Rows())
        if (!row.LibSuffixAuto.empty()) releases.push_back(row);
    ASSERT_GE(releases.size(), 4u);  // 10.4, 11, 12, 13
    releases.push_back(IdeReleaseTable::ReleaseOf(brBorlandDevStudio, IdeReleaseTable::NewestBdsRelease().VersionKey + 1));
    for (const TIdeRelease& release : releases) {
        SCOPED_TRACE(Text::ToUtf8(release.Tag));
        PackageFolders folders;
        const std::wstring dpk = CopyAutoSuffixPackage(folders);
        SimulatedIde ide(SimulatedIde::Of(release).WithStandInCompiler().WithSampleEnvironmentProj());
        TBDSInstallation bds(ide.ConfigDataLocation());
        std::vector<std::wstring> lines;
        bds.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });

        ASSERT_TRUE(bds.InstallPackage(dpk, folders.Bpl, folders.Dcp));

        const std::wstring name = L"QZAuto" + std::to_wstring(release.PackageVersion) + L".bpl";
        EXPECT_EQ(FilesIn(folders.Bpl), std::vector<std::wstring>{name});  // what the compiler wrote
        EXPECT_EQ(Section(ide, L"Known Packages"),
                  (std::map<std::wstring, std::wstring>{{folders.Bpl + L"\\" + name, L"'QZ Auto Suffix Components'"}}));
        EXPECT_EQ(Tail(lines, 5), (std::vector<std::wstring>{L"Cleaning package cache for " + name, L"Cleaning ok",
                                                             L"Registering package " + folders.Bpl + L"\\" + name,
                                                             L"Registration ok", L"Installation of package finished"}));
    }
}

// The 64-bit IDE of Delphi 12 gets the Win64 binary under the same name.
TEST(InstallPackage, AutoLibSuffixOnWin64) {
    PackageFolders folders;
    const std::wstring dpk = CopyAutoSuffixPackage(folders);
    SimulatedIde ide(SimulatedIde::Bds(23)
                         .WithStandInCompiler()
                         .WithStandInCompiler(L"dcc64.exe")
                         .With64BitIde()
                         .WithSampleEnvironmentProj());
    TBDSInstallation bds(ide.ConfigDataLocation());

    ASSERT_TRUE(bds.InstallPackage(dpk, folders.Bpl, folders.Dcp, bpWin64));

    const std::wstring bpl = folders.Bpl + L"\\QZAuto290.bpl";
    EXPECT_NE(TestSupport::ReadFileBytes(bpl).find("Platform: Win64"), std::string::npos);
    EXPECT_EQ(Section(ide, L"Known Packages x64"),
              (std::map<std::wstring, std::wstring>{{bpl, L"'QZ Auto Suffix Components'"}}));
    EXPECT_TRUE(Section(ide, L"Known Packages").empty());
}

// A compiler before 10.4 has no {$LIBSUFFIX AUTO}: the compile fails and nothing is registered.
TEST(InstallPackage, AutoLibSuffixBefore104FailsToCompileAndRegistersNothing) {
    PackageFolders folders;
    const std::wstring dpk = CopyAutoSuffixPackage(folders);
    SimulatedIde ide(SimulatedIde::Bds(20).WithStandInCompiler().WithSampleEnvironmentProj());
    TBDSInstallation bds(ide.ConfigDataLocation());
    std::vector<std::wstring> lines;
    bds.SetOutputCallback([&](const std::wstring& line) { lines.push_back(line); });

    EXPECT_FALSE(bds.InstallPackage(dpk, folders.Bpl, folders.Dcp));
    EXPECT_EQ(Tail(lines, 2), (std::vector<std::wstring>{L"Compilation failure", L"Installation of package finished"}));
    EXPECT_TRUE(FilesIn(folders.Bpl).empty());
    EXPECT_TRUE(Section(ide, L"Known Packages").empty());
}
