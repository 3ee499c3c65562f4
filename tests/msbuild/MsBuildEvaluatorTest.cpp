/*
 * Checks an MSBuild evaluator at two levels. Expression tests pass text straight to the expansion,
 * unescaping and condition functions, with properties served from an in-memory map. Project tests
 * load project files, from fixtures or written into temporary folders, then set environment and
 * global properties, call Evaluate, and read back values, origins and bound XML elements. That
 * order matters because evaluation works from the inputs set before it. Most project tests replace
 * the process environment with a fixed list, so variables on the machine running them cannot
 * change the results.
 */
#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"
#include "msbuild/MsBuildErrors.h"
#include "msbuild/MsBuildExpression.h"
#include "msbuild/MsBuildProject.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

// In-memory property source for the expression tests. Keys must be entered in upper case, because
// the lookup upper-cases the requested name before searching: $(bds) finds BDS, but a key stored
// as "Bds" would not be found.
struct Props {
    std::map<std::wstring, std::wstring> values;  // upper-case names
    // The returned function captures this and hands out pointers into the map, so the Props object
    // must outlive it. Null means undefined, while a property defined as empty gives a pointer to
    // an empty string.
    MsBuild::PropertyLookup Lookup() const {
        return [this](std::wstring_view name) -> const std::wstring* {
            auto it = values.find(Text::UpperCaseAscii(name));
            return it == values.end() ? nullptr : &it->second;
        };
    }
};

void WriteUtf8(const std::wstring& path, const std::wstring& text) { WriteFileBytes(path, Text::ToUtf8(text)); }

// Has no leading space, so callers must end the text before it with one, as in "<Project ".
const wchar_t* const Ns = L"xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"";

// The sample package project evaluated with only the global properties given (no environment).
std::unique_ptr<TMsBuildProject> SampleProject(const wchar_t* platform) {
    // The empty list takes the place of the process environment, so a Platform or Config variable
    // on the build machine cannot leak into the result. Both inputs have to be in place before
    // Evaluate runs.
    auto p = std::make_unique<TMsBuildProject>(FixtureDataFile(L"Package.dproj"));
    p->SetEnvironmentProperties(TStringList());
    if (platform) p->SetGlobalProperty(L"Platform", platform);
    p->Evaluate();
    return p;
}

}  // namespace

// An unknown name expands to nothing, and blanks inside the parentheses are ignored. Property
// functions, registry references, item and metadata references and an unclosed "$(" come through
// unchanged, including the $(BDS) nested inside a function call.
TEST(MsBuildExpression, ExpandsPlainReferencesOnly) {
    Props p{{{L"BDS", L"C:\\IDE"}, {L"EMPTY", L""}}};
    struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"$(BDS)\\lib;$(bds)\\bin", L"C:\\IDE\\lib;C:\\IDE\\bin"},
        {L"$(Unknown)x$(EMPTY)", L"x"},
        {L"$( BDS )", L"C:\\IDE"},
        {L"$([System.IO.Path]::Combine('$(BDS)', 'x'))", L"$([System.IO.Path]::Combine('$(BDS)', 'x'))"},
        {L"$(BDS.Trim())", L"$(BDS.Trim())"},
        {L"$(Registry:HKEY_CURRENT_USER\\X@Y)", L"$(Registry:HKEY_CURRENT_USER\\X@Y)"},
        {L"@(Compile);%(Identity);$(BDS", L"@(Compile);%(Identity);$(BDS"},
    };
    for (const auto& c : cases) EXPECT_EQ(MsBuild::ExpandProperties(c.text, p.Lookup()), c.expected) << Text::ToUtf8(c.text);
    // %3B becomes a semicolon and %25 a percent sign. "%zz" is not hexadecimal and "%4" is cut
    // short, so both stay as they are.
    EXPECT_EQ(MsBuild::Unescape(L"a%3Bb%25%zz%4"), L"a;b%%zz%4");
}

// Covers operators, grouping, implicit booleans, number comparison and the two functions, then
// malformed conditions that must raise an error.
TEST(MsBuildExpression, EvaluatesConditions) {
    TempFolder folder(L"cond");
    WriteFileBytes(folder / L"here.txt", "x");
    // DIR ends in a backslash, so '$(Dir)here.txt' forms a full path without a separator and
    // HasTrailingSlash has a true case. CONFIG is defined but empty, in contrast to names such as
    // Undefined that are missing from the map.
    Props p{{{L"PLATFORM", L"Win64"}, {L"BASE", L"true"}, {L"CONFIG", L""}, {L"VER", L"20.0"}, {L"DIR", folder.Path() + L"\\"},
             {L"SEMI", L"a%3Bb"}}};
    // Operands that both read as numbers compare by value: '20.0' equals '20', 0x15 is 21 and so
    // greater than 20.0, and '1.5' exceeds '1.10' because 1.10 is 1.1, not a version with minor
    // part 10. An empty condition counts as true.
    struct {
        const wchar_t* condition;
        bool expected;
    } cases[] = {
        {L"", true},
        {L"'$(Platform)'=='Win64'", true},
        {L"'$(Platform)'=='WIN64'", true},  // texts compare with letter case ignored
        {L"'$(Platform)' != 'Win32'", true},
        {L"'$(Config)'==''", true},
        {L"'$(Undefined)'!=''", false},
        {L"('$(Platform)'=='Win32' and '$(Base)'=='true') or '$(Base_Win32)'!=''", false},
        {L"('$(Platform)'=='Win64' and '$(Base)'=='true') or '$(Base_Win64)'!=''", true},
        {L"'$(Config)'=='Base' OR '$(Base)'!=''", true},
        {L"!('$(Platform)'=='Win64')", false},
        {L"!false and !off", true},
        {L"$(Base)", true},
        {L"$(Base) == 'yes'", true},  // both read as booleans
        {L"$(Platform)==Win64", true},
        {L"'$(Ver)' >= '20'", true},
        {L"'$(Ver)' == '20'", true},
        {L"'$(Ver)' < 0x15", true},
        {L"'1.5' > '1.10'", true},
        {L"Exists('$(Dir)here.txt')", true},
        {L"Exists('$(Dir)missing.txt')", false},
        {L"Exists('here.txt')", true},  // relative to the base folder
        {L"Exists('')", false},
        {L"HasTrailingSlash('$(Dir)')", true},
        {L"!HasTrailingSlash('$(Platform)')", true},
        {L"'$(Semi)' == 'a;b'", true},  // escapes are resolved before comparing
        {L"'$([System.String]::Copy(x))' == 'x'", false},
        {L"$([MSBuild]::VersionGreaterThan($(Ver), 10))", false},  // a property function counts as false
    };
    for (const auto& c : cases)
        EXPECT_EQ(MsBuild::EvaluateCondition(c.condition, p.Lookup(), folder.Path()), c.expected) << Text::ToUtf8(c.condition);

    // Malformed syntax is refused, and so are well-formed texts with no meaning: 'abc' is not a
    // boolean, and 'a' < 'b' orders texts that are not numbers.
    for (const wchar_t* bad : {L"'a' = 'a'", L"('a'=='a'", L"'a'=='a')", L"'unclosed", L"'a' == ", L"and", L"Unknown('x')",
                               L"'abc'", L"'a' < 'b'", L"'a' == 'b' xor 'c'", L"'a' == 'a' #"}) {
        // A try block is used instead of EXPECT_THROW because the message is checked too: it must
        // quote the whole condition before giving the reason.
        try {
            MsBuild::EvaluateCondition(bad, p.Lookup(), folder.Path());
            ADD_FAILURE() << "no error for " << Text::ToUtf8(bad);
        } catch (const EMsBuildError& e) {
            EXPECT_TRUE(Text::StartsWith(e.Message(), L"Invalid condition \"" + std::wstring(bad) + L"\": ")) << Text::ToUtf8(e.Message());
        }
    }
}

TEST(MsBuildExpression, LongChainsEvaluateAndDeepNestingIsRefused) {
    // Any EnvOptions.proj or .dproj reaches the condition parser; none of these may exhaust the stack.
    Props p{{{L"A", L"x"}}};
    auto repeat = [](const std::wstring& piece, size_t n) {
        std::wstring s;
        for (size_t i = 0; i < n; ++i) s += piece;
        return s;
    };
    // An even number of negations leaves true and an odd number gives false, so the pair shows
    // that the whole chain is counted.
    EXPECT_TRUE(MsBuild::EvaluateCondition(repeat(L"!", 5000) + L"true", p.Lookup(), L""));
    EXPECT_FALSE(MsBuild::EvaluateCondition(repeat(L"!", 5001) + L"true", p.Lookup(), L""));
    // The 5000 leading terms are false for "or" here and true for "and" below. The last term
    // therefore decides both results, and stopping early would give the wrong answer.
    EXPECT_TRUE(MsBuild::EvaluateCondition(repeat(L"'$(A)'=='y' or ", 5000) + L"'$(A)'=='x'", p.Lookup(), L""));
    EXPECT_FALSE(MsBuild::EvaluateCondition(repeat(L"'$(A)'=='x' and ", 5000) + L"'$(A)'=='y'", p.Lookup(), L""));
    // Exactly 100 levels is the deepest nesting accepted; the next case starts at 101.
    EXPECT_TRUE(MsBuild::EvaluateCondition(repeat(L"(", 100) + L"true" + repeat(L")", 100), p.Lookup(), L""));
    // The 50000 unclosed parentheses must be reported as too deep, not as a missing bracket, so
    // the limit applies on the way in. Nested function calls count as levels as well.
    for (const std::wstring& deep : {repeat(L"(", 101) + L"true" + repeat(L")", 101), repeat(L"(", 50000),
                                     repeat(L"Exists(", 5000) + L"'x'" + repeat(L")", 5000)}) {
        try {
            MsBuild::EvaluateCondition(deep, p.Lookup(), L"");
            ADD_FAILURE() << "no error for a condition nested " << deep.size() << " characters deep";
        } catch (const EMsBuildError& e) {
            // The message is cut to 60 characters so that a failure does not flood the log.
            EXPECT_NE(e.Message().find(L"nested more than 100 levels deep"), std::wstring::npos) << Text::ToUtf8(e.Message().substr(0, 60));
        }
    }
}

// Evaluates one project under different Platform values. The Win32 results include Bde and vclimg,
// which are absent for Win64, so a condition taken for the wrong platform shows up in the lists.
TEST(MsBuildProject, EvaluatesThePackageProjectPerPlatform) {
    auto win32 = SampleProject(L"Win32");
    EXPECT_EQ(win32->PropertyValue(L"Config"), L"Release");
    EXPECT_EQ(win32->PropertyValue(L"Platform"), L"Win32");
    EXPECT_EQ(win32->PropertyValue(L"Base_Win32"), L"true");
    EXPECT_FALSE(win32->IsDefined(L"Base_Win64"));
    // The lower-case name finds the same property that other checks spell DCC_Namespace.
    EXPECT_EQ(win32->PropertyValue(L"dcc_namespace"),
              L"Winapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;System;Xml;Data;Datasnap;Web;Soap;");
    EXPECT_EQ(win32->PropertyValue(L"DCC_UsePackage"), L"vclimg;rtl;vcl;");
    EXPECT_EQ(win32->PropertyValue(L"DCC_DcuOutput"), L"..\\Lib\\Win32\\Release");
    EXPECT_EQ(win32->PropertyValue(L"DCC_UnitSearchPath"), L"..\\Sources;");
    EXPECT_EQ(win32->PropertyValue(L"DCC_Define"), L"RELEASE;");
    EXPECT_EQ(win32->ProjectExtension(L"Borland.Personality"), L"Delphi.Personality.12");
    // A missing extension gives empty text, not an error.
    EXPECT_EQ(win32->ProjectExtension(L"Missing"), L"");

    auto win64 = SampleProject(L"Win64");
    EXPECT_EQ(win64->PropertyValue(L"DCC_Namespace"),
              L"Winapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;System;Xml;Data;Datasnap;Web;Soap;");
    EXPECT_EQ(win64->PropertyValue(L"DCC_UsePackage"), L"rtl;vcl;");
    EXPECT_EQ(win64->PropertyValue(L"DCC_DcuOutput"), L"..\\Lib\\Win64\\Release");

    // Without a global Platform the project's own default applies.
    auto own = SampleProject(nullptr);
    EXPECT_EQ(own->PropertyValue(L"Platform"), L"Win32");
    EXPECT_EQ(own->PropertyValue(L"DCC_UsePackage"), L"vclimg;rtl;vcl;");
}

// Binding leads from a property to the XML element behind its value, which is what an editor of
// the project needs.
TEST(MsBuildProject, BindsEachPropertyToTheElementThatLastSetIt) {
    auto p = SampleProject(L"Win32");
    const XmlNode* ns = p->BoundElement(L"DCC_Namespace");
    // ASSERT ends the test here on null, since the next lines dereference the pointer.
    ASSERT_NE(ns, nullptr);
    EXPECT_EQ(ns->Parent()->Attribute(L"Condition"), L"'$(Base_Win32)'!=''");
    // The element keeps its unexpanded text. During evaluation the trailing $(DCC_Namespace) took
    // the value held so far, "System;Xml;Data;Datasnap;Web;Soap;", and so the Win32 names ended up
    // in front of it.
    EXPECT_EQ(ns->Text(), L"Winapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;$(DCC_Namespace)");
    const XmlNode* config = p->BoundElement(L"Config");
    ASSERT_NE(config, nullptr);
    // Here the condition sits on the property element itself, whereas for DCC_Namespace it sits on
    // the enclosing group.
    EXPECT_EQ(config->Attribute(L"Condition"), L"'$(Config)'==''");
    // A global property is not set by the project, so no element is bound to it.
    EXPECT_EQ(p->BoundElement(L"Platform"), nullptr);
    EXPECT_EQ(p->Property(L"Platform")->Origin, TMsBuildPropertyOrigin::Global);
    EXPECT_EQ(p->BoundElement(L"Undefined"), nullptr);
    EXPECT_EQ(p->FirstPropertyGroup(), p->BoundElement(L"ProjectGuid")->Parent());
}

// Fixes the precedence: a project assignment overrides an environment property, a global property
// overrides the project, and a reserved name such as MSBuildProjectName ignores assignment.
TEST(MsBuildProject, EnvironmentGlobalAndReservedProperties) {
    TempFolder folder(L"msbuild");
    const std::wstring file = folder / L"My Proj.dproj";
    WriteUtf8(file, std::wstring(L"<Project ") + Ns + L">\r\n"
                    L"  <PropertyGroup>\r\n"
                    L"    <FromEnv>$(QZ_ENV)</FromEnv>\r\n"
                    L"    <QZ_OVERRIDDEN>project</QZ_OVERRIDDEN>\r\n"
                    L"    <Platform>Win32</Platform>\r\n"
                    L"    <MSBuildProjectName>changed</MSBuildProjectName>\r\n"
                    L"    <Where>$(MSBuildProjectDirectory)|$(MSBuildProjectFile)|$(MSBuildProjectName)|$(MSBuildThisFileDirectory)</Where>\r\n"
                    L"    <Escaped>a%3Bb</Escaped>\r\n"
                    L"  </PropertyGroup>\r\n"
                    L"</Project>\r\n");
    TMsBuildProject p(file);
    TStringList env;
    // Entries have the form NAME=value. The spaces and parentheses in this value must survive
    // expansion unchanged.
    env.Add(L"QZ_ENV=C:\\Program Files (x86)\\IDE");
    env.Add(L"QZ_OVERRIDDEN=environment");
    p.SetEnvironmentProperties(env);
    p.SetGlobalProperty(L"Platform", L"Win64");
    p.Evaluate();
    EXPECT_EQ(p.PropertyValue(L"FromEnv"), L"C:\\Program Files (x86)\\IDE");
    EXPECT_EQ(p.PropertyValue(L"QZ_OVERRIDDEN"), L"project");
    EXPECT_EQ(p.PropertyValue(L"Platform"), L"Win64");
    EXPECT_EQ(p.PropertyValue(L"MSBuildProjectName"), L"My Proj");
    // MSBuildProjectDirectory has no trailing backslash but MSBuildThisFileDirectory does, so
    // paths built from them need different joining.
    EXPECT_EQ(p.PropertyValue(L"Where"), folder.Path() + L"|My Proj.dproj|My Proj|" + folder.Path() + L"\\");
    // Escapes are already resolved in the value returned.
    EXPECT_EQ(p.PropertyValue(L"Escaped"), L"a;b");

    // The process environment is the default source of environment properties.
    SetEnvironmentVariableW(L"QZ_ENV", L"from process");
    TMsBuildProject q(file);
    // Removed after construction but before Evaluate. The value is still found below, which shows
    // that the constructor takes the snapshot; it also keeps the variable from reaching later
    // tests.
    SetEnvironmentVariableW(L"QZ_ENV", nullptr);
    q.Evaluate();
    EXPECT_EQ(q.PropertyValue(L"FromEnv"), L"from process");
    // Without the global property, the assignment in the file takes effect.
    EXPECT_EQ(q.PropertyValue(L"Platform"), L"Win32");
}

// Order acts as a trace: each file appends its own name to the value it finds, so the final text
// records the sequence of evaluation.
TEST(MsBuildProject, ImportsInDocumentOrderWithRelativePaths) {
    TempFolder folder(L"imports");
    WriteUtf8(folder / L"env.proj", std::wstring(L"<Project ") + Ns + L"><PropertyGroup><BDS>C:\\IDE</BDS><Order>extra</Order></PropertyGroup></Project>");
    // Lies in a subfolder so that "..\second.targets" resolves only against the importing file's
    // folder, not against that of main.proj. It also imports itself, which must not loop.
    WriteUtf8(folder / L"rules\\first.targets",
              std::wstring(L"<Project ") + Ns + L">\r\n"
              L"  <PropertyGroup><Order>$(Order);first</Order><FirstDir>$(MSBuildThisFileDirectory)</FirstDir>"
              L"<Shared>from import</Shared></PropertyGroup>\r\n"
              L"  <Import Project=\"..\\second.targets\"/>\r\n"
              L"  <Import Project=\"first.targets\"/>\r\n"  // a file already evaluated is skipped
              L"</Project>");
    WriteUtf8(folder / L"second.targets", std::wstring(L"<Project ") + Ns + L"><PropertyGroup><Order>$(Order);second</Order></PropertyGroup></Project>");
    // Besides the import that is taken, this has one whose file does not exist, one with a false
    // condition, and a wildcard without matches. None of these three may stop the evaluation.
    WriteUtf8(folder / L"main.proj",
              std::wstring(L"<Project ") + Ns + L">\r\n"
              L"  <PropertyGroup><Order>$(Order);main</Order><Shared>from main</Shared><Lib>$(BDS)\\lib</Lib></PropertyGroup>\r\n"
              L"  <Import Project=\"rules\\first.targets\" Condition=\"Exists('rules\\first.targets')\"/>\r\n"
              L"  <Import Project=\"$(BDS)\\Bin\\Missing.Targets\"/>\r\n"
              L"  <Import Project=\"second.targets\" Condition=\"'$(Order)'=='never'\"/>\r\n"
              L"  <ImportGroup Condition=\"true\"><Import Project=\"none\\*.targets\"/></ImportGroup>\r\n"
              L"  <PropertyGroup><After>$(MSBuildThisFile)</After></PropertyGroup>\r\n"
              L"</Project>");
    TMsBuildProject p(folder / L"main.proj");
    p.SetEnvironmentProperties(TStringList());
    // The extra import is evaluated ahead of the project. Order therefore starts as "extra", and
    // BDS is known when main.proj builds Lib from it.
    p.AddExtraImport(folder / L"env.proj");
    p.Evaluate();
    // The value grows from "extra" to "extra;main", then "extra;main;first", and last
    // "extra;main;first;second".
    EXPECT_EQ(p.PropertyValue(L"Order"), L"extra;main;first;second");
    EXPECT_EQ(p.PropertyValue(L"Lib"), L"C:\\IDE\\lib");
    EXPECT_EQ(p.PropertyValue(L"FirstDir"), folder.Path() + L"\\rules\\");
    // MSBuildThisFile must return to the importing file once an import is finished.
    EXPECT_EQ(p.PropertyValue(L"After"), L"main.proj");
    // The import set Shared last, but only elements of the project file itself bind.
    EXPECT_EQ(p.PropertyValue(L"Shared"), L"from import");
    ASSERT_NE(p.BoundElement(L"Shared"), nullptr);
    EXPECT_EQ(p.BoundElement(L"Shared")->Text(), L"from main");
    EXPECT_EQ(p.BoundElement(L"FirstDir"), nullptr);
    EXPECT_EQ(p.BoundElement(L"BDS"), nullptr);
}

// Covers the choice between branches, plus parts that contribute no property: items, the contents
// of a target, and an element with a false condition.
TEST(MsBuildProject, ChooseAndUnknownConstructs) {
    TempFolder folder(L"choose");
    WriteUtf8(folder / L"c.proj",
              std::wstring(L"<Project ") + Ns + L">\r\n"
              L"  <ItemGroup><Compile Include=\"a.pas\"/></ItemGroup>\r\n"
              L"  <Target Name=\"Build\"><PropertyGroup><InTarget>1</InTarget></PropertyGroup></Target>\r\n"
              L"  <Choose>\r\n"
              L"    <When Condition=\"'$(Mode)'=='a'\"><PropertyGroup><Picked>a</Picked></PropertyGroup></When>\r\n"
              L"    <When Condition=\"'$(Mode)'=='b'\"><PropertyGroup><Picked>b</Picked></PropertyGroup></When>\r\n"
              L"    <Otherwise><PropertyGroup><Picked>other</Picked></PropertyGroup></Otherwise>\r\n"
              L"  </Choose>\r\n"
              L"  <PropertyGroup><Func>$([System.IO.Path]::GetFileName('x'))</Func><Off Condition=\"false\">1</Off></PropertyGroup>\r\n"
              L"</Project>");
    TMsBuildProject p(folder / L"c.proj");
    p.SetEnvironmentProperties(TStringList());
    p.SetGlobalProperty(L"Mode", L"b");
    p.Evaluate();
    EXPECT_EQ(p.PropertyValue(L"Picked"), L"b");
    EXPECT_FALSE(p.IsDefined(L"InTarget"));
    EXPECT_FALSE(p.IsDefined(L"Off"));
    // The property function is not run; the value keeps its source text.
    EXPECT_EQ(p.PropertyValue(L"Func"), L"$([System.IO.Path]::GetFileName('x'))");
    // Evaluates the same object a second time. The earlier "b" must not linger: with "z" no <When>
    // matches, so <Otherwise> is taken.
    p.SetGlobalProperty(L"Mode", L"z");
    p.Evaluate();
    EXPECT_EQ(p.PropertyValue(L"Picked"), L"other");
}

// The same project is evaluated without a receiver, where the first construct that cannot be
// evaluated raises an error, and with one, where each is reported and evaluation continues.
TEST(MsBuildProject, UnknownConstructsStopTheEvaluationUnlessSomeoneTakesNoteOfThem) {
    TempFolder folder(L"rules");
    // Copied next to the project so that its relative import finds the file.
    WriteFileBytes(folder / L"Rules.targets", ReadFileBytes(FixtureDataFile(L"CodeGear.Delphi.Targets")));
    WriteUtf8(folder / L"p.dproj", std::wstring(L"<Project ") + Ns + L">\r\n"
                                   L"  <PropertyGroup><DCC_Define>DEBUG</DCC_Define><DCC_UsePackage>vcl</DCC_UsePackage>"
                                   L"<Config>Release</Config><Platform>Win32</Platform><BDS>C:\\IDE</BDS></PropertyGroup>\r\n"
                                   L"  <Import Project=\"Rules.targets\"/>\r\n"
                                   L"</Project>");
    TMsBuildProject strict(folder / L"p.dproj");
    strict.SetEnvironmentProperties(TStringList());
    try {
        strict.Evaluate();
        ADD_FAILURE() << "no error without a receiver";
    } catch (const EMsBuildError& e) {
        // The error must name the imported file, since that is where the construct stands, not the
        // project that was opened.
        EXPECT_NE(e.Message().find(L"Rules.targets"), std::wstring::npos) << Text::ToUtf8(e.Message());
    }

    TMsBuildProject lenient(folder / L"p.dproj");
    lenient.SetEnvironmentProperties(TStringList());
    std::vector<std::wstring> lines;
    // The callback holds lines by reference, so the vector has to exist for as long as evaluation
    // can report.
    lenient.SetOnUnevaluated([&](const std::wstring& line) { lines.push_back(line); });
    lenient.Evaluate();
    // The count depends on the fixture: adding or removing a construct there that cannot be
    // evaluated means changing this number. The joined lines show on failure which reports
    // arrived.
    EXPECT_EQ(lines.size(), 8u) << Text::ToUtf8(Text::Join(lines, L"\n"));
    EXPECT_EQ(lenient.PropertyValue(L"DCC_Define"), L"DEBUG;FROM_TARGETS");
    EXPECT_EQ(lenient.PropertyValue(L"TargetsEnd"), L"true");          // evaluation went on to the end
    EXPECT_EQ(lenient.PropertyValue(L"Chosen"), L"otherwise");         // a <When> that cannot be told is not taken
    for (const wchar_t* name : {L"DCC_Namespace", L"OutputName", L"IdeRoot", L"DCC_UsePackage", L"GroupSeen", L"ModernIde",
                                L"Broken", L"InsideTarget"})
        EXPECT_FALSE(lenient.IsDefined(name)) << Text::ToUtf8(name);
    // A property left undefined was defined before by the project itself, which gave it an element: that is gone
    // too, so nothing would edit it as if its value were known.
    EXPECT_EQ(lenient.BoundElement(L"DCC_UsePackage"), nullptr);
}

// Separates errors raised on loading from those raised on evaluation, which tells callers where
// each has to be caught.
TEST(MsBuildProject, BadProjectsGiveClearErrors) {
    TempFolder folder(L"badproj");
    WriteUtf8(folder / L"broken.dproj", L"<Project><PropertyGroup></Project>");
    // The project's own XML is parsed in the constructor, so broken markup fails before Evaluate
    // is reached.
    EXPECT_THROW(TMsBuildProject(folder / L"broken.dproj"), EXmlError);
    EXPECT_THROW(TMsBuildProject(folder / L"missing.dproj"), Exception);

    WriteUtf8(folder / L"other.dproj", L"<BorlandProject/>");
    // Well-formed XML with a different root element loads normally; the root is rejected by
    // Evaluate.
    TMsBuildProject other(folder / L"other.dproj");
    EXPECT_THROW(other.Evaluate(), EMsBuildError);

    WriteUtf8(folder / L"cond.dproj", L"<Project><PropertyGroup Condition=\"'$(A)' = ''\"/></Project>");
    TMsBuildProject cond(folder / L"cond.dproj");
    try {
        cond.Evaluate();
        ADD_FAILURE() << "no error";
    } catch (const EMsBuildError& e) {
        // The condition error must carry the file name, because the condition text alone would not
        // say which of several imported files holds it.
        EXPECT_NE(e.Message().find(L"cond.dproj"), std::wstring::npos) << Text::ToUtf8(e.Message());
    }

    WriteUtf8(folder / L"badimport.targets", L"<Project><Unclosed></Project>");
    WriteUtf8(folder / L"imports.dproj", L"<Project><Import Project=\"badimport.targets\"/></Project>");
    // Construction succeeds because imports are read during Evaluate. The parse error of the
    // imported file then arrives as EXmlError, not as EMsBuildError, so callers must be ready for
    // both.
    TMsBuildProject imports(folder / L"imports.dproj");
    EXPECT_THROW(imports.Evaluate(), EXmlError);
}
