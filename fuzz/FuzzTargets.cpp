#include "FuzzTargets.h"

#include <windows.h>

#include <memory>
#include <stdexcept>

#include "common/QZCrypt.h"
#include "common/QZUtils.h"
#include "ide/EnvironmentVariables.h"
#include "ide/InstallationSnapshot.h"
#include "ide/PathList.h"
#include "ide/SnapshotBounds.h"
#include "install/OldInstallationRemoval.h"
#include "msbuild/MsBuildExpression.h"
#include "msbuild/MsBuildProject.h"
#include "msbuild/MsBuildPropertyEditor.h"
#include "msbuild/ProjectFileText.h"
#include "packaging/DCC32.h"
#include "packaging/PackageSource.h"
#include "platform/FileSystem.h"
#include "platform/XmlDocument.h"
#include "rtl/DateTimeText.h"
#include "rtl/DelimitedText.h"
#include "rtl/Exception.h"
#include "rtl/Json.h"
#include "rtl/Text.h"

namespace {

// Inputs are bytes; readers of text take them as UTF-8 (invalid sequences become U+FFFD), which reaches every
// character.
std::wstring Wide(std::string_view input) { return Text::FromUtf8(input); }

// The input split at its first line feed: the first part and the rest.
std::pair<std::wstring, std::wstring> TwoParts(std::string_view input) {
    const size_t cut = input.find('\n');
    if (cut == std::string_view::npos) return {Wide(input), L""};
    return {Wide(input.substr(0, cut)), Wide(input.substr(cut + 1))};
}

std::wstring WriteScratch(const std::wstring& scratch, const wchar_t* name, std::string_view bytes) {
    const std::wstring path = scratch + L"\\" + name;
    FileSystem::WriteAllBytes(path, bytes);
    return path;
}

MsBuild::PropertyLookup Lookup() {
    static const std::wstring platform = L"Win32", config = L"Release", base = L"true", version = L"20.0",
                              escaped = L"a%3Bb%25", dollar = L"$(Platform)";
    return [](std::wstring_view name) -> const std::wstring* {
        if (Text::SameText(name, L"Platform")) return &platform;
        if (Text::SameText(name, L"Config")) return &config;
        if (Text::SameText(name, L"Base")) return &base;
        if (Text::SameText(name, L"Version")) return &version;
        if (Text::SameText(name, L"Escaped")) return &escaped;
        if (Text::SameText(name, L"Dollar")) return &dollar;
        return nullptr;
    };
}

// A compiler tool whose settings readers are fed; no compiler is ever started.
std::unique_ptr<TDCC32> Tool(const std::wstring& scratch) {
    return std::make_unique<TDCC32>(scratch + L"\\bin\\", false, 33.0f, csfMsBuild, true, true, scratch, scratch, scratch, L"");
}

void Xml(std::string_view input, const std::wstring&) {
    auto doc = XmlDocument::LoadFromBytes(input, L"fuzz.xml");
    (void)doc->SaveToBytes();
    TProjectFileText text{std::string(input), L"fuzz.xml"};
    (void)text.Bytes(true);
}

void Condition(std::string_view input, const std::wstring& scratch) {
    (void)MsBuild::EvaluateCondition(Wide(input), Lookup(), scratch);
}

void Properties(std::string_view input, const std::wstring&) {
    (void)MsBuild::Unescape(MsBuild::ExpandProperties(Wide(input), Lookup()));
}

void EnvOptions(std::string_view input, const std::wstring& scratch) {
    const std::wstring file = WriteScratch(scratch, L"EnvOptions.proj", input);
    TMsBuildProject project(file);
    project.SetEnvironmentProperties(TStringList(std::vector<std::wstring>{L"BDS=C:\\IDE", L"BDSLIB=$(BDS)\\lib"}));
    project.SetGlobalProperty(L"Platform", L"Win32");
    project.Evaluate();
    (void)project.PropertyValue(L"DelphiLibraryPath");
    TMsBuildPropertyEditor editor(project);
    editor.SetProperty(L"DelphiLibraryPath", L"C:\\QZ;$(BDS)\\lib");
    editor.SetProperty(L"QZNewProperty", L"x & <y>");
    (void)editor.Bytes();
}

void Dproj(std::string_view input, const std::wstring& scratch) {
    WriteScratch(scratch, L"P.dproj", input);
    auto tool = Tool(scratch);
    tool->SetOutputCallback([](const std::wstring&) {});
    TProjectOptions options;
    (void)tool->AddDProjOptions(scratch + L"\\P.dpk", options);
}

void Bdsproj(std::string_view input, const std::wstring& scratch) {
    WriteScratch(scratch, L"P.bdsproj", input);
    auto tool = Tool(scratch);
    TProjectOptions options;
    (void)tool->AddBDSProjOptions(scratch + L"\\P.dpk", options);
}

void Dof(std::string_view input, const std::wstring& scratch) {
    WriteScratch(scratch, L"P.dof", input);
    auto tool = Tool(scratch);
    TProjectOptions options;
    (void)tool->AddDOFOptions(scratch + L"\\P.dpk", options);
}

void Dpk(std::string_view input, const std::wstring& scratch) {
    const std::wstring dpk = WriteScratch(scratch, L"P.dpk", input);
    bool runOnly = false;
    std::wstring suffix, description;
    bool automatic = false;
    ReadPackageSourceInfo(dpk, runOnly, &suffix, &description, &automatic);
    (void)CompiledPackageFileName(scratch, dpk, L"370");
    (void)CompiledPackageFileName(scratch, WriteScratch(scratch, L"P.dpr", input));
}

void RsVars(std::string_view input, const std::wstring& scratch) {
    const TStringList lines = ReadTextFileLines(WriteScratch(scratch, L"rsvars.bat", input));
    TStringList variables(std::vector<std::wstring>{L"PATH=C:\\Windows", L"BDS=C:\\IDE"});
    for (const auto& line : lines) ApplyRsVarsLine(line, variables);
}

// The first line is the value; the other lines are the table's NAME=VALUE entries.
void Expansion(std::string_view input, const std::wstring&) {
    auto [value, rest] = TwoParts(input);
    TStringList table;
    table.SetText(rest);
    (void)ExpandDollarVariables(value, table);
}

// The first line is the list; the rest, the paths to merge into it and a fragment to remove.
void PathLists(std::string_view input, const std::wstring&) {
    auto [list, rest] = TwoParts(input);
    (void)MergePathList(list, rest);
    (void)Text::Join(Text::Split(list, L';'), L";");
    (void)Text::JoinQuoted(Text::SplitQuoted(rest));
    (void)OldInstallationRemoval::RemoveFromPathList(list, rest.substr(0, 12));
}

void DateTimes(std::string_view input, const std::wstring&) {
    const std::wstring text = Wide(input);
    TDateTime value = 0;
    DateTime::TFormatSettings settings;
    (void)DateTime::TryStrToDateTime(text, value, settings);
    settings.ShortDateFormat = L"dd/MM/yyyy";
    settings.DateSeparator = L'.';
    settings.TimeSeparator = L'.';
    (void)DateTime::TryStrToDateTime(text, value, settings);
    (void)TUtils::GetDateTimeFromUSA(text);
}

// A snapshot file: read, written back and read again (the same), described place by place, and checked against
// the bounds of a root folder in the scratch folder.
void Snapshot(std::string_view input, const std::wstring& scratch) {
    const std::wstring file = WriteScratch(scratch, L"14032019093015.undo.json", input);
    const TSnapshotFile loaded = TSnapshotFile::Load(file);
    const TJsonValue json = loaded.ToJson();
    if (TSnapshotFile::FromJson(file, json).ToJson().ToJson() != json.ToJson())
        throw std::logic_error("a snapshot file read back differs from the one written");
    const TSnapshotBounds bounds(Text::ExtractFileDir(scratch),
                                 {{HKEY_CURRENT_USER, L"\\SOFTWARE\\Embarcadero\\BDS\\20.0", {scratch + L"\\EnvOptions.proj"}}});
    for (const TInstallationSnapshot& snapshot : loaded.Snapshots()) {
        const TSnapshotPlaces places = snapshot.Places();
        for (const TSnapshotEntry& entry : snapshot.Entries) (void)places.Describe(entry.Place);
        try {
            bounds.Check(snapshot, file);
        } catch (const ESnapshotOutOfBounds&) {
        }
    }
}

// The first line is the key.
void Scrambler(std::string_view input, const std::wstring&) {
    auto [key, text] = TwoParts(input);
    try {
        (void)TCrypt::Crypt(TEncription::Decrypt, text, key);
    } catch (const Exception&) {
    }
    const std::wstring scrambled = TCrypt::Crypt(TEncription::Encrypt, text);
    (void)TCrypt::Crypt(TEncription::Decrypt, scrambled);
}

std::vector<std::string> Xmlish() {
    return {"<", ">", "</", "/>", "<!--", "-->", "<?", "?>", "<![CDATA[", "]]>", "<!DOCTYPE a [", "&amp;", "&#x41;",
            "&#1114112;", "'", "\"", "=", "<a>", "</a>", "<Project>", "</Project>", "<PropertyGroup>", "</PropertyGroup>",
            "\r\n", "\t", " ", "\xEF\xBB\xBF", "\xFF\xFE", "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"",
            " Condition=\"'$(Platform)'=='Win32'\"", "<Import Project=\"", "<Choose><When Condition=\"", "$(", ")"};
}

std::vector<std::string> Conditional() {
    return {"!", "(", ")", "'", "\"", "`", "==", "!=", "<", ">", "<=", ">=", " and ", " or ", " AND ", "$(", "$(Platform)",
            "$(Undefined)", "@(", "%(", "Exists(", "HasTrailingSlash(", "true", "false", "on", "no", "0x1F", "1.5", ",",
            "$([MSBuild]::Add(1, 2))", "%3B", "%", " "};
}

}  // namespace

const std::vector<TFuzzTarget>& FuzzTargets() {
    static const std::vector<TFuzzTarget> targets = {
        {"xml", "xml", Xmlish(), Xml},
        {"condition", "condition", Conditional(), Condition},
        {"properties", "properties", Conditional(), Properties},
        {"envoptions", "envoptions", Xmlish(), EnvOptions},
        {"dproj", "dproj", Xmlish(), Dproj},
        {"bdsproj", "bdsproj", Xmlish(), Bdsproj},
        {"dof", "dof", {"[", "]", "=", "\r\n", "[Directories]", "[Compiler]", "[Linker]", "SearchPath=", "PackageNoLink=1", ";", "\0"},
         Dof},
        {"dpk", "dpk", {"{$DESCRIPTION '", "{$LIBSUFFIX '", "{$RUNONLY}", "}", "'", "\r\n", "package ", "library ", "(*", "*)", "//", "{", "\xFF\xFE"},
         Dpk},
        {"rsvars", "rsvars", {"@SET ", "set ", "=", "%", "%BDS%", "\r\n", "\r", "REM ", "@", "\xEF\xBB\xBF", "\xFF\xFE", "\t"}, RsVars},
        {"expansion", "expansion", {"$(", ")", "(", "'", "\"", "`", "=", "\n", "$(A)", "$(SELF)", "$($(", "A=", "SELF=$(SELF)"}, Expansion},
        {"pathlist", "pathlist", {";", "\"", "\n", "\\", "\\\\", "C:\\", "..", ".", "~1", "$(BDS)", "\\\\server\\share\\", "QZ"}, PathLists},
        {"datetime", "datetime", {"/", ":", ".", " ", "AM", "PM", "2020", "12", "31", "-", "+", "0", "99999999999"}, DateTimes},
        {"snapshot", "snapshot", {"{", "}", "[", "]", ",", ":", "\"", "null", "true", "false", "\\\\", "\\u0000", "..\\\\",
                                  "\\\\\\\\?\\\\", "\"status\": \"undone\"", "\"status\": \"recording\"", "\"after\": null",
                                  "\"copy\": \"", "\"hex\": \"", "\"text\": \"", "\"REG_MULTI_SZ\"", "4294967296", "-1", "1e999"},
         Snapshot},
        {"scrambler", "scrambler", {"\n", "00", "FF", "A0", "zz", "\xC3\xA7", "\xF0\x9F\x98\x80", "\0"}, Scrambler},
    };
    return targets;
}
