/*
 * Feeds arbitrary bytes to the program's readers of project files, expressions, path lists, dates,
 * snapshots and scrambled text. Each target takes the input and a scratch folder; readers that
 * need a file get the input written there first. Most targets just call the reader and drop the
 * result, while the XML and snapshot targets also compare two readings and throw std::logic_error
 * when they differ. Exceptions from the readers pass to the caller, except the expected ones that
 * the snapshot and scrambler targets catch. The table at the end joins each target to the
 * fragments that suit its format.
 */
#include "FuzzTargets.h"

#include <windows.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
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
    // "a\nb\nc" gives "a" and "b\nc"; without a line feed the whole input is the first part and
    // the second is empty.
    const size_t cut = input.find('\n');
    if (cut == std::string_view::npos) return {Wide(input), L""};
    return {Wide(input.substr(0, cut)), Wide(input.substr(cut + 1))};
}

// Names are fixed per target, so each input replaces the file of the one before it.
std::wstring WriteScratch(const std::wstring& scratch, const wchar_t* name, std::string_view bytes) {
    const std::wstring path = scratch + L"\\" + name;
    FileSystem::WriteAllBytes(path, bytes);
    return path;
}

MsBuild::PropertyLookup Lookup() {
    // The lookup hands out pointers to these strings, so they are static and outlive it. Two
    // values are awkward on purpose of the test: Escaped holds an escaped semicolon and percent
    // sign, and Dollar holds text that is itself a property reference.
    static const std::wstring platform = L"Win32", config = L"Release", base = L"true", version = L"20.0",
                              escaped = L"a%3Bb%25", dollar = L"$(Platform)";
    return [](std::wstring_view name) -> const std::wstring* {
        if (Text::SameText(name, L"Platform")) return &platform;
        if (Text::SameText(name, L"Config")) return &config;
        if (Text::SameText(name, L"Base")) return &base;
        if (Text::SameText(name, L"Version")) return &version;
        if (Text::SameText(name, L"Escaped")) return &escaped;
        if (Text::SameText(name, L"Dollar")) return &dollar;
        // Null stands for a property that is not defined.
        return nullptr;
    };
}

// A compiler tool whose settings readers are fed; no compiler is ever started.
std::unique_ptr<TDCC32> Tool(const std::wstring& scratch) {
    return std::make_unique<TDCC32>(scratch + L"\\bin\\", false, 33.0f, csfMsBuild, true, true, scratch, scratch, scratch, L"");
}

// What the system's parser itself gives for each element of a document, in document order: the name, the
// namespace, the attributes and the text (character data and CDATA joined). Nothing when it refuses the bytes.
std::optional<std::vector<std::wstring>> ParserReading(std::string_view input) {
    using CreateFn = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
    // The library and its entry point are looked up on the first call and kept for the life of the
    // process.
    static const HMODULE module = LoadLibraryW(L"xmllite.dll");
    static const auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")));
    if (!create) throw std::runtime_error("xmllite.dll cannot be loaded");
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(input.data()), static_cast<UINT>(input.size()));
    IXmlReader* reader = nullptr;
    if (!stream || FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader), nullptr))) throw std::runtime_error("no reader");
    // With DTDs prohibited, a document that has a DOCTYPE is refused, so it yields nothing to
    // compare.
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    std::vector<std::wstring> elements;
    // Positions in elements of the elements still open, the innermost last; text is added to that
    // one. In <a>x<b/>y</a>, a is entry 0 and stays open around b, so it ends with the text "xy".
    std::vector<size_t> open;
    auto value = [&](HRESULT (STDMETHODCALLTYPE IXmlReader::*get)(const WCHAR**, UINT*)) {
        const WCHAR* text = nullptr;
        UINT length = 0;
        return SUCCEEDED((reader->*get)(&text, &length)) && text ? std::wstring(text, length) : std::wstring();
    };
    XmlNodeType type;
    HRESULT hr = reader->SetInput(stream);
    // The budget bounds the number of reads by the input's size, so a reader that never reaches
    // the end cannot loop forever. If it runs out, hr is still S_OK and the result counts as a
    // refusal.
    for (size_t budget = input.size() + 16; SUCCEEDED(hr) && (hr = reader->Read(&type)) == S_OK && budget > 0; --budget) {
        if (type == XmlNodeType_Element) {
            std::wstring entry = value(&IXmlReader::GetQualifiedName) + L" {" + value(&IXmlReader::GetNamespaceUri) + L"}";
            // Asked before the attributes are visited, because the reader then stands on an
            // attribute and no longer on the element.
            const bool empty = reader->IsEmptyElement();
            for (HRESULT a = reader->MoveToFirstAttribute(); a == S_OK; a = reader->MoveToNextAttribute())
                entry += L" " + value(&IXmlReader::GetQualifiedName) + L"=[" + value(&IXmlReader::GetValue) + L"]";
            reader->MoveToElement();
            elements.push_back(entry + L" text=");
            // An empty element such as <b/> has no end node to take it off the list again, so it
            // is never put on.
            if (!empty) open.push_back(elements.size() - 1);
        } else if (type == XmlNodeType_EndElement && !open.empty()) {
            open.pop_back();
        } else if ((type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) && !open.empty()) {
            elements[open.back()] += value(&IXmlReader::GetValue);
        }
    }
    reader->Release();
    stream->Release();
    // S_FALSE means the end of the input was reached properly. Anything else, an error halfway
    // included, discards the elements read so far.
    if (hr != S_FALSE) return std::nullopt;
    return elements;
}

// Whether the text holds a character reference beyond U+FFFF, which Wine's parser gives as one wrong character.
bool ReferencesBeyondU0000FFFF(std::string_view input) {
    // For "&#x1F600;" the digits start after the x and give 128512, above 65535, so the answer is
    // true; "&#65;" gives 65 and the search goes on. A number too large for strtoul comes back as
    // its maximum and counts as beyond too.
    for (size_t at = input.find("&#"); at != std::string_view::npos; at = input.find("&#", at + 2)) {
        const bool hex = at + 2 < input.size() && input[at + 2] == 'x';
        const size_t digits = at + (hex ? 3 : 2), end = input.find(';', digits);
        // Without a closing semicolon it is no complete reference.
        if (end == std::string_view::npos) continue;
        const std::string number(input.substr(digits, end - digits));
        if (std::strtoul(number.c_str(), nullptr, hex ? 16 : 10) > 0xFFFF) return true;
    }
    return false;
}

void Xml(std::string_view input, const std::wstring&) {
    auto doc = XmlDocument::LoadFromBytes(input, L"fuzz.xml");
    // This check comes before the limits on size and characters below, so it holds for every input
    // that loads.
    if (doc->SaveToBytes() != input) throw std::logic_error("an unchanged document saves other bytes than it was read from");
    TProjectFileText text{std::string(input), L"fuzz.xml"};
    (void)text.Bytes(true);
    // The document reads its elements from the bytes itself: what it finds must be what the parser reports. Wine's
    // parser misreads non-ASCII text (see XmlAsciiInput.h), characters beyond U+FFFF and, past its first buffer,
    // even ASCII text, so only short ASCII documents without such characters are compared.
    if (input.size() > 4096 || !std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) ||
        ReferencesBeyondU0000FFFF(input))
        return;
    // Wine's parser gives nothing for a document with whitespace before its root element; the document allows it.
    std::string_view parsed = input;
    while (!parsed.empty() && std::strchr(" \t\r\n", parsed.front()) && parsed.front()) parsed.remove_prefix(1);
    const std::optional<std::vector<std::wstring>> parser = ParserReading(parsed);
    // A refusal by the parser is not a difference: documents that it rejects are simply not
    // compared.
    if (!parser) return;
    std::vector<std::wstring> ours;
    for (const XmlNode* element : doc->Elements()) {
        // The entry must be put together exactly as in ParserReading, down to the spaces and
        // brackets, since the two lists are compared as plain strings.
        std::wstring entry = element->Name() + L" {" + element->NamespaceUri() + L"}";
        for (const XmlAttribute& a : element->Attributes()) entry += L" " + a.Name + L"=[" + a.Value + L"]";
        ours.push_back(entry + L" text=" + element->Text());
    }
    if (ours != *parser) {
        size_t i = 0;
        while (i < ours.size() && i < parser->size() && ours[i] == (*parser)[i]) ++i;
        // When one list is shorter and equal up to its end, the missing element is shown as
        // "(none)".
        const std::wstring a = i < ours.size() ? ours[i] : L"(none)", b = i < parser->size() ? (*parser)[i] : L"(none)";
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        // Shows up to 40 characters before the difference and 80 in all: a difference at 100
        // prints from 60. Neither substr can start past its string's end, because at stops at the
        // end of the shorter one.
        const size_t from = at > 40 ? at - 40 : 0;
        throw std::logic_error("the document and the parser read element " + std::to_string(i) + " differently from character " +
                               std::to_string(at) + ": ..." + Text::ToUtf8(a.substr(from, 80)) + " / ..." +
                               Text::ToUtf8(b.substr(from, 80)));
    }
}

void Condition(std::string_view input, const std::wstring& scratch) {
    (void)MsBuild::EvaluateCondition(Wide(input), Lookup(), scratch);
}

// Unescape works on the expanded text, so it meets escapes that come from property values as well
// as those written in the input.
void Properties(std::string_view input, const std::wstring&) {
    (void)MsBuild::Unescape(MsBuild::ExpandProperties(Wide(input), Lookup()));
}

void EnvOptions(std::string_view input, const std::wstring& scratch) {
    const std::wstring file = WriteScratch(scratch, L"EnvOptions.proj", input);
    TMsBuildProject project(file);
    // BDSLIB refers to BDS, so the project's environment itself holds a reference. These and the
    // global property are set before Evaluate so that the evaluation can use them.
    project.SetEnvironmentProperties(TStringList(std::vector<std::wstring>{L"BDS=C:\\IDE", L"BDSLIB=$(BDS)\\lib"}));
    project.SetGlobalProperty(L"Platform", L"Win32");
    project.Evaluate();
    (void)project.PropertyValue(L"DelphiLibraryPath");
    TMsBuildPropertyEditor editor(project);
    editor.SetProperty(L"DelphiLibraryPath", L"C:\\QZ;$(BDS)\\lib");
    // The ampersand and angle brackets cannot stand as they are in XML text, which puts the
    // editor's escaping to work on whatever document the input made.
    editor.SetProperty(L"QZNewProperty", L"x & <y>");
    (void)editor.Bytes();
}

void Dproj(std::string_view input, const std::wstring& scratch) {
    // The input lies beside the .dpk path given to the tool, under the same base name. The .dpk
    // itself is not written by this target.
    WriteScratch(scratch, L"P.dproj", input);
    auto tool = Tool(scratch);
    // Takes the tool's messages and drops them.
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

// The same bytes are tried as a package (.dpk) and as a project (.dpr), because the name of the
// compiled file is worked out from either kind of source.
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
    // One table serves all the lines, so a line works on what the earlier ones left there. PATH
    // and BDS are preset to give references such as %BDS% something to find.
    TStringList variables(std::vector<std::wstring>{L"PATH=C:\\Windows", L"BDS=C:\\IDE"});
    for (const auto& line : lines) ApplyRsVarsLine(line, variables);
}

// The first line is the value; the other lines are the table's NAME=VALUE entries.
void Expansion(std::string_view input, const std::wstring&) {
    // The table comes from the input too, so a variable may refer to itself, as in the fragment
    // "SELF=$(SELF)".
    auto [value, rest] = TwoParts(input);
    TStringList table;
    table.SetText(rest);
    (void)ExpandDollarVariables(value, table);
}

// The first line is the list; the rest, the paths to merge into it and a fragment to remove.
void PathLists(std::string_view input, const std::wstring&) {
    // The second part plays several roles: paths to merge, quoted text to split and, cut to its
    // first 12 characters, the fragment to remove. A short fragment has a better chance of
    // occurring in the list.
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
    // The second round uses a dot between date parts and between time parts alike, so the
    // separator alone cannot tell the reader which of the two it is in.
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
    // The inner ToJson gives a value and the outer one its text, so the two snapshots are compared
    // as text.
    if (TSnapshotFile::FromJson(file, json).ToJson().ToJson() != json.ToJson())
        throw std::logic_error("a snapshot file read back differs from the one written");
    // The root is the folder above the scratch folder, and one registry key with one
    // EnvOptions.proj is declared, so places from the input can fall inside the bounds or outside
    // them.
    const TSnapshotBounds bounds(Text::ExtractFileDir(scratch),
                                 {{HKEY_CURRENT_USER, L"\\SOFTWARE\\Embarcadero\\BDS\\20.0", {scratch + L"\\EnvOptions.proj"}}});
    for (const TInstallationSnapshot& snapshot : loaded.Snapshots()) {
        const TSnapshotPlaces places = snapshot.Places();
        // Places are described before the bounds check, so those of a snapshot that is then turned
        // down are covered as well.
        for (const TSnapshotEntry& entry : snapshot.Entries) (void)places.Describe(entry.Place);
        // Being out of bounds is a normal outcome for arbitrary input. It is caught per snapshot,
        // so the next ones are still checked; other exceptions leave the target.
        try {
            bounds.Check(snapshot, file);
        } catch (const ESnapshotOutOfBounds&) {
        }
    }
}

// The first line is the key.
void Scrambler(std::string_view input, const std::wstring&) {
    auto [key, text] = TwoParts(input);
    // Text that was never scrambled may be refused, so an Exception is accepted here.
    try {
        (void)TCrypt::Crypt(TEncription::Decrypt, text, key);
    } catch (const Exception&) {
    }
    // Scrambled text made by Crypt itself must be readable again, so this pair stands outside the
    // try and an exception from it reaches the caller. Both calls leave out the key and so use the
    // same default.
    const std::wstring scrambled = TCrypt::Crypt(TEncription::Encrypt, text);
    (void)TCrypt::Crypt(TEncription::Decrypt, scrambled);
}

// Holds opening marks without their ends, byte order marks and encoding declarations that can
// contradict each other. &#1114112; is hexadecimal 110000, one past U+10FFFF, the last character
// there is.
std::vector<std::string> Xmlish() {
    return {"<", ">", "</", "/>", "<!--", "-->", "<?", "?>", "<![CDATA[", "]]>", "<!DOCTYPE a [", "&amp;", "&#x41;",
            "&#1114112;", "'", "\"", "=", "<a>", "</a>", "<Project>", "</Project>", "<PropertyGroup>", "</PropertyGroup>",
            "\r\n", "\t", " ", "\xEF\xBB\xBF", "\xFF\xFE", "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"",
            " Condition=\"'$(Platform)'=='Win32'\"", "<Import Project=\"", "<Choose><When Condition=\"", "$(", ")"};
}

// Serves both the condition and the property targets. Pieces such as "$(" and "Exists(" are left
// open so that inputs often end in the middle of an expression.
std::vector<std::string> Conditional() {
    return {"!", "(", ")", "'", "\"", "`", "==", "!=", "<", ">", "<=", ">=", " and ", " or ", " AND ", "$(", "$(Platform)",
            "$(Undefined)", "@(", "%(", "Exists(", "HasTrailingSlash(", "true", "false", "on", "no", "0x1F", "1.5", ",",
            "$([MSBuild]::Add(1, 2))", "%3B", "%", " "};
}

}  // namespace

// Each row gives its target's name twice, then the fragments for building inputs and the function
// to call. A new target needs its function above and a row here.
const std::vector<TFuzzTarget>& FuzzTargets() {
    // Built on the first call and never changed, so the returned reference stays valid. Several
    // fragments sit just past a limit: 4294967296 is one more than 32 bits can hold, and 1e999 is
    // too large for a double.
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
