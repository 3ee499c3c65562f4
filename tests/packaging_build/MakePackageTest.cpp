#include <gtest/gtest.h>

#include <memory>

#include "StandInCompiler.h"
#include "TestSupport.h"
#include "packaging/DCC32.h"
#include "packaging/Generator.h"
#include "packaging/PackageSource.h"
#include "platform/FileSystem.h"
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

using Options = std::vector<std::wstring>;

// A simulated IDE folder with the stand-in compiler, an output folder and a package folder.
struct Build {
    // Must stay the first member: the paths below are initialised from it in declaration order. It
    // also has to outlive the tools, which the tests ensure by creating each tool after the Build.
    TempFolder folder{L"build"};
    std::wstring bin;
    std::wstring lib = folder / L"IDE\\lib";
    std::wstring dcp = folder / L"IDE\\dcp";
    std::wstring out = folder / L"Out";
    std::wstring src = folder / L"Packages";
    // Filled by the callback that MakeTool sets and kept from one build to the next, so a test
    // that looks at the output of a later build alone has to clear it first.
    std::vector<std::wstring> texts;

    // Without the compiler, bin names a folder that is never created. Both forms of bin end in a
    // backslash, because expected command lines append the program name directly.
    explicit Build(bool withCompiler = true) {
        bin = withCompiler ? InstallStandInCompiler(folder / L"IDE\\bin") : folder.Path() + L"\\NoIDE\\bin\\";
        for (const auto& f : {lib, dcp, out, src}) TestSupport::CreateFolders(f);
    }
    // Creates the requested tool class, such as TDCC64, but hands it out as the base TDCC32, so
    // one set of calls serves both. The arguments that the tests do not vary are fixed here, among
    // them the long path flag, which is false.
    template <typename Tool = TDCC32>
    std::unique_ptr<TDCC32> MakeTool(float version = 33.0f, TCompilerSettingsFormat format = csfMsBuild, bool noConfig = true) {
        auto tool = std::make_unique<Tool>(bin, false, version, format, noConfig, true, dcp, lib, lib + L"\\debug", L"");
        // The lambda holds a pointer to this Build, so the tool must not report anything after the
        // Build is gone or has been moved.
        tool->SetOutputCallback([this](const std::wstring& t) { texts.push_back(t); });
        return tool;
    }
    std::wstring Log() const { return Text::Join(texts, L"\n"); }
};

void CopyFixture(const wchar_t* name, const std::wstring& to) { WriteFileBytes(to, ReadFileBytes(FixtureDataFile(name))); }

}  // namespace

TEST(MakePackage, WithoutSettingsFilesGivesTheDocumentedCommandLine) {
    Build b;
    const std::wstring package = WriteSamplePackage(b.src, L"P", L"Alpha,Beta");
    auto tool = b.MakeTool();
    // The package and both output folders are passed in full, and the empty string stands for no
    // extra options. It is still added to the list as a last, empty item, which is why the command
    // line expected below ends in a blank.
    ASSERT_TRUE(tool->MakePackage(package, b.out, b.out, L"", false)) << Text::ToUtf8(b.Log());
    ASSERT_FALSE(b.texts.empty());
    EXPECT_EQ(b.texts[0], b.bin + L"dcc32.exe \"" + package + L"\" --no-config -U\"" + b.lib + L"\" -LN\"" + b.out + L"\" -LE\"" +
                              b.out + L"\" ");
    // The options stay in the tool after the build.
    EXPECT_EQ(tool->Options().Items(),
              (Options{L"--no-config", L"-U\"" + b.lib + L"\"", L"-LN\"" + b.out + L"\"", L"-LE\"" + b.out + L"\"", L""}));
    EXPECT_TRUE(FileSystem::FileExists(b.out + L"\\P.bpl"));
    EXPECT_TRUE(FileSystem::FileExists(b.out + L"\\P.dcp"));
    // With no unit output option on the command line, the compiled unit lands beside its source
    // and not in the output folder.
    EXPECT_TRUE(FileSystem::FileExists(b.src + L"\\Alpha.dcu"));
    EXPECT_TRUE(Text::EndsWith(b.texts.back(), L"0 bytes data."));
}

TEST(MakePackage, KeepsTheConfigurationFileAsideDuringTheCompile) {
    Build b;
    const std::wstring package = WriteSamplePackage(b.src, L"P");
    const std::wstring cfg = b.src + L"\\P.cfg", backup = b.src + L"\\P.~cfg";
    // Without --no-config the stand-in reads P.cfg, and this one would stop it.
    WriteFileBytes(cfg, "-Xbroken\r\n");
    // An older backup already in place checks that setting P.cfg aside replaces an existing P.~cfg
    // instead of failing on it.
    WriteFileBytes(backup, "an older backup");
    auto tool = b.MakeTool(33.0f, csfMsBuild, false);
    // The initial values are the opposite of what is expected during the compile, so a callback
    // that never takes its snapshot cannot pass for a good result.
    struct {
        bool seen = false, cfgThere = true, backupThere = false;
        std::string backupContent;
        std::wstring folder;
    } during;
    // Replaces the callback that MakeTool installed, so it has to keep filling b.texts itself or
    // Log would be empty on a failure.
    tool->SetOutputCallback([&](const std::wstring& line) {
        b.texts.push_back(line);
        if (during.seen || !Text::StartsWith(line, L"Stand-in")) return;
        during.seen = true;
        during.cfgThere = FileSystem::FileExists(cfg);
        during.backupThere = FileSystem::FileExists(backup);
        during.backupContent = ReadFileBytes(backup);
        during.folder = FileSystem::CurrentDirectory();
    });
    const std::wstring before = FileSystem::CurrentDirectory();
    ASSERT_TRUE(tool->MakePackage(package, b.out, b.out, L"", false)) << Text::ToUtf8(b.Log());
    ASSERT_TRUE(during.seen);
    EXPECT_FALSE(during.cfgThere);
    EXPECT_TRUE(during.backupThere);
    EXPECT_EQ(during.backupContent, "-Xbroken\r\n");  // the older backup was replaced
    EXPECT_TRUE(Text::SameText(during.folder, b.src)) << Text::ToUtf8(during.folder);
    EXPECT_EQ(ReadFileBytes(cfg), "-Xbroken\r\n");
    EXPECT_FALSE(FileSystem::FileExists(backup));
    // The compile runs in the package's folder, so the current directory, which belongs to the
    // whole process, must be put back afterwards. The same holds when an exception leaves
    // MakePackage, as checked at the end of this test.
    EXPECT_EQ(FileSystem::CurrentDirectory(), before);

    // A failing compile puts it back as well.
    WriteStandInSwitches(package, "fail\r\n");
    EXPECT_FALSE(tool->MakePackage(package, b.out, b.out, L"", false));
    EXPECT_EQ(ReadFileBytes(cfg), "-Xbroken\r\n");
    EXPECT_FALSE(FileSystem::FileExists(backup));

    // So does a settings file that cannot be read, whose error reaches the caller.
    WriteFileBytes(b.src + L"\\P.dproj", "<Project><PropertyGroup></Project>");
    EXPECT_THROW((void)tool->MakePackage(package, b.out, b.out, L"", false), EXmlError);
    EXPECT_EQ(ReadFileBytes(cfg), "-Xbroken\r\n");
    EXPECT_FALSE(FileSystem::FileExists(backup));
    EXPECT_EQ(FileSystem::CurrentDirectory(), before);
}

TEST(MakePackage, ReadsTheDprojForThePlatform) {
    Build b(false);  // no compiler: only the prepared options matter here
    const std::wstring package = WriteSamplePackage(b.src, L"P");
    CopyFixture(L"Package.dproj", b.src + L"\\P.dproj");
    // The search path read from the settings file comes after the output folder and the IDE's DCP
    // folder. The semicolon at its end is part of the value in the .dproj and is passed on as it
    // stands.
    const std::wstring lu = L"-U\"" + b.out + L";" + b.dcp + L";..\\Sources;\"";
    const std::wstring tail[] = {L"-LN\"" + b.out + L"\"", L"-LE\"" + b.out + L"\"", L"-B"};

    auto win32 = b.MakeTool();
    // False because there is no compiler to start. What counts is that the options are complete by
    // then.
    EXPECT_FALSE(win32->MakePackage(package, b.out, b.out, L"-B", false));
    // The order is part of the check: the library folder comes first, then what the .dproj
    // supplies, then the output folders, and the caller's extra options last. The two -U entries
    // stay separate and are not merged.
    EXPECT_EQ(win32->Options().Items(),
              (Options{L"--no-config", L"-U\"" + b.lib + L"\"", L"-NU\"..\\Lib\\Win32\\Release\"", L"-I\"..\\Sources;\"",
                       L"-R\"..\\Sources;\"", L"-DRELEASE;", lu, L"-LU\"vclimg;rtl;vcl;\"",
                       L"-nsWinapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;System;Xml;Data;Datasnap;Web;Soap;",
                       tail[0], tail[1], tail[2]}));
    // The namespace list goes on the command line as a quoted path list.
    EXPECT_NE(b.texts.back().find(L" -ns\"Winapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;System;Xml;Data;Datasnap;Web;Soap;\" "),
              std::wstring::npos) << Text::ToUtf8(b.texts.back());

    // The 64-bit compiler evaluates the Win64 groups; an older compiler gets -N; the IDE's environment reaches
    // the evaluation.
    auto win64 = b.MakeTool<TDCC64>(22.0f);
    // DCC_Define from the environment is joined to the value in the project: RELEASE; becomes
    // RELEASE;FROMIDE here, while the Win32 run above, without the variable, keeps the bare
    // semicolon.
    win64->SetOnEnvironmentVariables([] {
        TStringList env;
        env.Add(L"DCC_Define=FROMIDE");
        return env;
    });
    EXPECT_FALSE(win64->MakePackage(package, b.out, b.out, L"-B", false));
    // Compared with the Win32 run, the package list loses vclimg and the namespaces lose Bde,
    // which shows that the conditions were evaluated for the other platform. Version 22 gets -N
    // for the unit output folder where version 33 got -NU.
    EXPECT_EQ(win64->Options().Items(),
              (Options{L"--no-config", L"-U\"" + b.lib + L"\"", L"-N\"..\\Lib\\Win64\\Release\"", L"-I\"..\\Sources;\"",
                       L"-R\"..\\Sources;\"", L"-DRELEASE;FROMIDE", lu, L"-LU\"rtl;vcl;\"",
                       L"-nsWinapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;System;Xml;Data;Datasnap;Web;Soap;",
                       tail[0], tail[1], tail[2]}));
}

TEST(MakePackage, TheIdesBuildRulesLeaveWhatTheyCannotTellUndefinedAndTheBuildGoesOn) {
    // The sample .dproj imports $(BDS)\Bin\CodeGear.Delphi.Targets, full of constructs the evaluator does not know.
    Build b(false);
    const std::wstring package = WriteSamplePackage(b.src, L"P");
    CopyFixture(L"Package.dproj", b.src + L"\\P.dproj");
    const std::wstring ide = b.folder / L"IDE";
    // Has to lie under the folder that BDS names below, since the import in the project is
    // resolved through that variable.
    CopyFixture(L"CodeGear.Delphi.Targets", ide + L"\\Bin\\CodeGear.Delphi.Targets");
    auto tool = b.MakeTool();
    tool->SetOnEnvironmentVariables([ide] {
        TStringList env;
        env.Add(L"BDS=" + ide);
        return env;
    });

    EXPECT_FALSE(tool->MakePackage(package, b.out, b.out, L"-B", false));  // no compiler here: the options count

    // DCC_Define is extended simply and evaluated; DCC_Namespace calls a property function and DCC_UsePackage is
    // guarded by an unknown function: both are left undefined, so neither -ns nor -LU is passed.
    EXPECT_EQ(tool->Options().Items(),
              (Options{L"--no-config", L"-U\"" + b.lib + L"\"", L"-NU\"..\\Lib\\Win32\\Release\"", L"-I\"..\\Sources;\"",
                       L"-R\"..\\Sources;\"", L"-DRELEASE;;FROM_TARGETS", L"-U\"" + b.out + L";" + b.dcp + L";..\\Sources;\"",
                       L"-LN\"" + b.out + L"\"", L"-LE\"" + b.out + L"\"", L"-B"}));
    // One line each, naming the targets file and the element.
    std::vector<std::wstring> notices;
    for (const auto& t : b.texts)
        if (Text::StartsWith(t, L"Project settings: ")) notices.push_back(t);
    // Notices name the file that holds the element, which is the imported targets file and not the
    // package's .dproj.
    const std::wstring targets = L"Project settings: \"" + ide + L"\\Bin\\CodeGear.Delphi.Targets\": ";
    const std::wstring expected[] = {
        L"<DCC_Namespace> left undefined: its value calls what is not evaluated here",
        L"<OutputName> left undefined: its value calls what is not evaluated here ($(MSBuildProjectName.ToUpperInvariant()))",
        L"<IdeRoot> left undefined",
        L"<PropertyGroup> skipped, DCC_UsePackage, GroupSeen left undefined: Invalid condition",
        L"<ModernIde> left undefined: Invalid condition \"'$(ProductVersion)' >= '21.0'\": '' and '21.0' cannot be compared as numbers",
        L"<Broken> left undefined: Invalid condition",
        L"<ImportGroup> skipped: Invalid condition \"Unknown() and",
        L"<When> skipped",
    };
    // An ASSERT, because the loop below indexes expected by the number of notices and would run
    // past its end if there were more. The entries are compared in order and as beginnings, so the
    // rest of a message may vary.
    ASSERT_EQ(notices.size(), std::size(expected)) << Text::ToUtf8(Text::Join(notices, L"\n"));
    for (size_t i = 0; i < notices.size(); ++i)
        EXPECT_TRUE(Text::StartsWith(notices[i], targets + expected[i])) << Text::ToUtf8(notices[i]);
}

TEST(MakePackage, DprojOnlyForMsBuildIdesAndDelphiPersonalities) {
    Build b(false);
    const std::wstring package = WriteSamplePackage(b.src, L"P");
    CopyFixture(L"Package.dproj", b.src + L"\\P.dproj");
    // What remains when no settings file is read: the tool's own options, the two output folders
    // and the empty extra options.
    const Options bare{L"--no-config", L"-U\"" + b.lib + L"\"", L"-LN\"" + b.out + L"\"", L"-LE\"" + b.out + L"\"", L""};

    // An IDE that writes .bdsproj files does not read the .dproj; with no other settings file nothing is added.
    auto older = b.MakeTool(18.0f, csfBDSProj);
    (void)older->MakePackage(package, b.out, b.out, L"", false);
    EXPECT_EQ(older->Options().Items(), bare);

    // Another personality: the file counts as read, but its properties are not taken.
    std::string text = ReadFileBytes(b.src + L"\\P.dproj");
    // The 21 characters of "Delphi.Personality.12" are replaced, version number included, so the
    // project no longer names a Delphi personality. The rest of the file, with its property
    // values, stays as it was.
    text.replace(text.find("Delphi.Personality.12"), 21, "CBuilder.Personality");
    WriteFileBytes(b.src + L"\\P.dproj", text);
    auto tool = b.MakeTool();
    (void)tool->MakePackage(package, b.out, b.out, L"", false);
    // The difference from bare is the second -U with the output and DCP folders: it is added once
    // a settings file counts as read, even though nothing from the file follows those folders.
    EXPECT_EQ(tool->Options().Items(), (Options{L"--no-config", L"-U\"" + b.lib + L"\"", L"-U\"" + b.out + L";" + b.dcp + L";\"",
                                                L"-LN\"" + b.out + L"\"", L"-LE\"" + b.out + L"\"", L""}));

    // The same folder as output and IDE DCP folder is named once.
    (void)tool->MakePackage(package, b.out, b.dcp + L"\\", L"", false);
    // Item 2 is the second -U. The folder passed here ends in a backslash and the IDE's DCP folder
    // does not, yet they are recognised as the same. The caller's spelling is kept, hence the
    // backslash before the semicolon.
    EXPECT_EQ(tool->Options()[2], L"-U\"" + b.dcp + L"\\;\"");
}

TEST(MakePackage, ReadsTheBdsprojAndDof) {
    Build b(false);
    const std::wstring package = WriteSamplePackage(b.src, L"P");
    const std::wstring u = L"-U\"" + b.out + L";" + b.dcp + L";..\\Sources\"";
    const std::wstring ln = L"-LN\"" + b.out + L"\"", le = L"-LE\"" + b.out + L"\"";

    CopyFixture(L"Package.bdsproj", b.src + L"\\P.bdsproj");
    auto bds = b.MakeTool(18.0f, csfBDSProj);
    (void)bds->MakePackage(package, b.out, b.out, L"", false);
    // Version 18 also gets -N for the unit output folder, and no -LU appears while the runtime
    // package flag is False.
    EXPECT_EQ(bds->Options().Items(), (Options{L"--no-config", L"-U\"" + b.lib + L"\"", L"-N\"..\\Lib\\D10\"", L"-I\"..\\Sources\"",
                                               L"-R\"..\\Sources\"", L"-DRELEASE", u, ln, le, L""}));
    // UsePackages true adds the runtime packages; a text that is no Boolean is an error.
    std::string text = ReadFileBytes(b.src + L"\\P.bdsproj");
    // The position is taken once and applied to a fresh copy of text for each variant. Six
    // characters, ">False", are replaced, so the closing tag stays whole.
    const size_t flag = text.find(">False</Directories>");
    WriteFileBytes(b.src + L"\\P.bdsproj", std::string(text).replace(flag, 6, ">yes"));
    (void)bds->MakePackage(package, b.out, b.out, L"", false);
    // The package list takes index 7, right after the second -U, and moves the output folder
    // options back by one.
    EXPECT_EQ(bds->Options()[7], L"-LU\"vcl;rtl;vclx\"");
    WriteFileBytes(b.src + L"\\P.bdsproj", std::string(text).replace(flag, 6, ">maybe"));
    // A value that cannot be converted raises EConvertError, while a file that is not well-formed
    // raises EXmlError, so callers can tell the two apart.
    try {
        (void)bds->MakePackage(package, b.out, b.out, L"", false);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), L"Unable to convert the string \"maybe\" to a boolean");
    }
    WriteFileBytes(b.src + L"\\P.bdsproj", "<BorlandProject><PersonalityInfo>");
    EXPECT_THROW((void)bds->MakePackage(package, b.out, b.out, L"", false), EXmlError);
    // Removes the damaged file so that the .dof is the only settings file left beside the package.
    FileSystem::RemoveFile(b.src + L"\\P.bdsproj");

    CopyFixture(L"Package.dof", b.src + L"\\P.dof");
    // Here --no-config is switched off, so the expected list starts directly with -U.
    auto dof = b.MakeTool(15.0f, csfDOF, false);
    (void)dof->MakePackage(package, b.out, b.out, L"", false);
    EXPECT_EQ(dof->Options().Items(),
              (Options{L"-U\"" + b.lib + L"\"", L"-N\"..\\Lib\\D7\"", L"-I\"..\\Sources\"", L"-R\"..\\Sources\"", L"-DRELEASE", u, ln, le, L""}));
    // Runtime packages come from [Linker] Packages when [Compiler] PackageNoLink is 1.
    WriteFileBytes(b.src + L"\\P.dof", "[Compiler]\r\nPackageNoLink=1\r\n[Linker]\r\nPackages=vcl;rtl\r\n");
    (void)dof->MakePackage(package, b.out, b.out, L"", false);
    // The short .dof gives no folders or defines, and the options for them are left out rather
    // than passed empty. The search path shrinks to the output and DCP folders.
    EXPECT_EQ(dof->Options().Items(), (Options{L"-U\"" + b.lib + L"\"", L"-U\"" + b.out + L";" + b.dcp + L";\"",
                                               L"-LU\"vcl;rtl\"", ln, le, L""}));
}

TEST(MakePackage, CompilesTheGeneratedPackage) {
    Build b;
    const std::wstring root = b.folder.Path() + L"\\";
    TestSupport::CreateFolders(root + L"Sources");
    for (const wchar_t* unit : {L"QZ.Base", L"QZ.Grid", L"UnimQZ.Mobile"})
        WriteFileBytes(root + L"Sources\\" + unit + L".pas", Text::ToAnsi(L"unit " + std::wstring(unit) + L";\r\ninterface\r\nimplementation\r\nend.\r\n"));
    // Writes the package source that is compiled below. The generator gets the root with its
    // trailing backslash, and the 26 returns in the name of the generated file.
    TGenerator::Dpk(TTipoInstalacao::UniGui, root, 26, false);
    const std::wstring package = root + L"Packages\\TUniTarvex26.dpk";
    auto tool = b.MakeTool();
    ASSERT_TRUE(tool->MakePackage(package, b.out, b.out, L"", false)) << Text::ToUtf8(b.Log());
    EXPECT_TRUE(FileSystem::FileExists(CompiledPackageFileName(b.out, package)));
    EXPECT_TRUE(FileSystem::FileExists(root + L"Sources\\QZ.Grid.dcu"));
    // The mobile unit lies in the same Sources folder, yet it is not compiled with this package.
    // Its missing .dcu is how the test sees that.
    EXPECT_FALSE(FileSystem::FileExists(root + L"Sources\\UnimQZ.Mobile.dcu"));

    // A unit that the package names but that is gone makes the compile fail with the compiler's message.
    FileSystem::RemoveFile(root + L"Sources\\QZ.Grid.pas");
    // Drops the output of the successful build, so that the message searched for can only come
    // from the second one.
    b.texts.clear();
    EXPECT_FALSE(tool->MakePackage(package, b.out, b.out, L"", false));
    EXPECT_NE(b.Log().find(L"Fatal: F1026 File not found: '..\\Sources\\QZ.Grid.pas'"), std::wstring::npos) << Text::ToUtf8(b.Log());
}

TEST(MakePackage, ReadsPackageSourcesInEveryEncoding) {
    Build b;
    auto tool = b.MakeTool();
    WriteFileBytes(b.src + L"\\Unidade.pas", "unit Unidade;\r\ninterface\r\nimplementation\r\nend.\r\n");
    // The accented description shows whether the encoding was read correctly, and the library
    // suffix changes the name of the .bpl: P becomes P260.bpl, while the .dcp stays P.dcp.
    const std::wstring text =
        L"package P;\r\n{$DESCRIPTION 'Componentes de instalação'}\r\n{$LIBSUFFIX '260'}\r\nrequires\r\n  rtl;\r\ncontains\r\n"
        L"  Unidade in 'Unidade.pas';\r\nend.\r\n";
    std::string utf16 = "\xFF\xFE";
    for (wchar_t c : text) utf16 += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    // UTF-8 with a byte-order mark, UTF-16 with its low byte first, and ANSI without a mark. The
    // same tool compiles all three, so nothing may carry over from one build to the next.
    for (const std::string& bytes : {"\xEF\xBB\xBF" + Text::ToUtf8(text), utf16, Text::ToAnsi(text)}) {
        WriteFileBytes(b.src + L"\\P.dpk", bytes);
        // Deleted before each build so that the description checked below cannot come from the
        // previous round. In the first round there is no such file, and the failed delete is
        // ignored.
        DeleteFileW((b.out + L"\\P.dcp").c_str());
        ASSERT_TRUE(tool->MakePackage(b.src + L"\\P.dpk", b.out, b.out, L"", false)) << Text::ToUtf8(b.Log());
        const std::wstring bpl = CompiledPackageFileName(b.out, b.src + L"\\P.dpk");
        EXPECT_EQ(bpl, b.out + L"\\P260.bpl");
        EXPECT_TRUE(FileSystem::FileExists(bpl));
        EXPECT_NE(Text::FromUtf8(ReadFileBytes(b.out + L"\\P.dcp")).find(L"Description: Componentes de instalação"), std::wstring::npos);
    }
}

TEST(MakePackage, PathsWithBlanksAndAccentedLetters) {
    TempFolder folder(L"build");
    const std::wstring ide = folder / L"Program Files (x86)\\Estúdio\\bin";
    const std::wstring bin = InstallStandInCompiler(ide);
    const std::wstring src = folder / L"Instalação Teste\\Pacotes Ção";
    const std::wstring out = folder / L"Saída Compilada";
    TestSupport::CreateFolders(out);
    const std::wstring package = WriteSamplePackage(src, L"PacoteAção", L"UnidadeÇ,Relatório");
    // Runs the same build with the long path flag off and on. The tool is constructed directly
    // because MakeTool fixes that flag and works with the folders of Build.
    for (bool longPathBug : {false, true}) {
        TDCC32 tool(bin, longPathBug, 33.0f, csfMsBuild, true, true, out, folder / L"IDE lib", L"", L"");
        std::vector<std::wstring> texts;
        tool.SetOutputCallback([&](const std::wstring& t) { texts.push_back(t); });
        ASSERT_TRUE(tool.MakePackage(package, out, out, L"", false)) << Text::ToUtf8(Text::Join(texts, L"\n"));
        // The program path contains blanks here and must be quoted, unlike the plain path in the
        // first test. The package path is quoted in both.
        EXPECT_TRUE(Text::StartsWith(texts[0], L"\"" + bin + L"dcc32.exe\" \"" + package + L"\""));
        EXPECT_TRUE(FileSystem::FileExists(out + L"\\PacoteAção.bpl"));
        EXPECT_TRUE(FileSystem::FileExists(src + L"\\UnidadeÇ.dcu"));
        // Without this the second round would find the .bpl of the first and pass even if it had
        // built nothing.
        FileSystem::RemoveFile(out + L"\\PacoteAção.bpl");
    }
}

TEST(MakeProject, CompilesAProgramIntoItsOutputFolder) {
    Build b;
    WriteFileBytes(b.src + L"\\Tool.pas", "unit Tool;\r\ninterface\r\nimplementation\r\nend.\r\n");
    WriteFileBytes(b.src + L"\\App.dpr", "program App;\r\nuses\r\n  Tool in 'Tool.pas';\r\nbegin\r\nend.\r\n");
    auto tool = b.MakeTool();
    ASSERT_TRUE(tool->MakeProject(b.src + L"\\App.dpr", b.out, b.dcp, L"-Q", false)) << Text::ToUtf8(b.Log());
    // A program gets -E for its output folder instead of the -LN and -LE of a package. The DCP
    // folder passed to the call does not show up in the command line, and the extra option -Q
    // comes last, this time with no blank after it.
    EXPECT_EQ(b.texts[0], b.bin + L"dcc32.exe \"" + b.src + L"\\App.dpr\" --no-config -U\"" + b.lib + L"\" -E\"" + b.out + L"\" -Q");
    EXPECT_TRUE(FileSystem::FileExists(b.out + L"\\App.exe"));
}
