// TDCC32: building a package or program, and the options taken from its project settings files.
#include <windows.h>

#include "msbuild/MsBuildProject.h"
#include "packaging/DCC32.h"
#include "packaging/QuotedText.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/Win32Error.h"
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

namespace {

// The process's current folder, changed for the length of one build and restored on every path.
class TCurrentFolderScope {
public:
    // The old folder is read in the initializer, before the body changes it.
    explicit TCurrentFolderScope(const std::wstring& folder) : FSaved(FileSystem::CurrentDirectory()) {
        FileSystem::ChangeCurrentDirectory(folder);
    }
    // The result is ignored because a destructor that throws, above all during unwinding, would
    // end the process.
    ~TCurrentFolderScope() { SetCurrentDirectoryW(FSaved.c_str()); }
    TCurrentFolderScope(const TCurrentFolderScope&) = delete;
    TCurrentFolderScope& operator=(const TCurrentFolderScope&) = delete;

private:
    std::wstring FSaved;
};

// The backup name of a file: its extension becomes a dot, a tilde and the extension without its dot.
std::wstring BackupName(const std::wstring& fileName) {
    // App.cfg gives App.~cfg. The empty case is handled apart because substr(1) on an empty string
    // throws.
    const std::wstring extension = Text::ExtractFileExt(fileName);
    return Text::ChangeFileExt(fileName, L".~" + (extension.empty() ? std::wstring() : extension.substr(1)));
}

// The replace flag lets a backup left by an earlier build be overwritten; without it the move
// would fail when the target exists.
void MoveReplacing(const std::wstring& from, const std::wstring& to) {
    THROW_LAST_ERROR_IF(!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING), "MoveFileExW", from);
}

bool StrToBoolean(const std::wstring& s) {
    for (const wchar_t* t : {L"1", L"true", L"yes", L"t", L"y"})
        if (Text::SameText(s, t)) return true;
    for (const wchar_t* f : {L"0", L"false", L"no", L"f", L"n"})
        if (Text::SameText(s, f)) return false;
    RAISE(EConvertError, Text::Format(L"Unable to convert the string \"%ls\" to a boolean", s.c_str()));
}

// Both sides are expanded to long names first, so an 8.3 spelling and a trailing backslash make no
// difference.
bool SameFolder(const std::wstring& a, const std::wstring& b) {
    return Text::SameTextOrdinal(Text::ExcludeTrailingPathDelimiter(FileSystem::LongPathName(a)),
                              Text::ExcludeTrailingPathDelimiter(FileSystem::LongPathName(b)));
}

}  // namespace

bool TDCC32::MakePackage(const std::wstring& PackageName, const std::wstring& BPLPath, const std::wstring& DCPPath,
                         const std::wstring& ExtraOptions, bool ADebug) {
    // DCPPath serves twice: as the -LN output folder and, when a settings file is found, as the
    // first folder of the unit search list. The lambda may capture by reference because Make calls
    // it before returning.
    return Make(PackageName, DCPPath, ADebug,
                [&] {
                    AddPathOption(L"LN", DCPPath);
                    AddPathOption(L"LE", BPLPath);
                },
                ExtraOptions);
}

bool TDCC32::MakeProject(const std::wstring& ProjectName, const std::wstring& OutputDir, const std::wstring& DcpSearchPath,
                         const std::wstring& ExtraOptions, bool ADebug) {
    // DcpSearchPath is used only by AddProjectSettings, so it has no effect when the program has
    // no settings file.
    return Make(ProjectName, DcpSearchPath, ADebug, [&] { AddPathOption(L"E", OutputDir); }, ExtraOptions);
}

// SourceName should be a full path, since the .cfg and the settings files are looked up by it
// after the current folder has changed. The dot added to the folder makes a bare file name, whose
// folder part is empty, mean the current folder.
bool TDCC32::Make(const std::wstring& SourceName, const std::wstring& DcpPathForSettings, bool ADebug,
                  const std::function<void()>& AddOutputOptions, const std::wstring& ExtraOptions) {
    // The compiler runs in the source's folder, where relative paths of its settings point.
    TCurrentFolderScope folder(Text::ExtractFilePath(SourceName) + L".");

    // The compiler would read the source's own .cfg; it is kept aside for the build and put back on every path
    // once it was moved, also when reading the project settings fails.
    const std::wstring config = Text::ChangeFileExt(SourceName, L".cfg");
    const std::wstring backup = BackupName(config);
    // Remembered so that a backup left from another run is not turned into a .cfg when this build
    // moved none.
    const bool movedAside = FileSystem::FileExists(config);
    if (movedAside) MoveReplacing(config, backup);
    bool result = false;
    try {
        // The list is filled in a fixed order: defaults, project settings, output folders, then
        // the caller's extras. SetDefaultOptions empties the list itself, so anything that must
        // survive has to be added after it.
        Options().Clear();
        SetDefaultOptions(ADebug);
        AddProjectSettings(SourceName, DcpPathForSettings);
        AddOutputOptions();
        // The extras form one entry, which Execute classifies by its first characters: a text
        // beginning with -U is handled as a single path list up to its end. An empty text adds
        // just a blank.
        Options().Add(ExtraOptions);
        result = RunCompiler(SourceName);
    } catch (...) {
        // The result is not checked here, so a failed restore cannot replace the exception that is
        // being passed on.
        if (movedAside && FileSystem::FileExists(backup)) MoveFileExW(backup.c_str(), config.c_str(), MOVEFILE_REPLACE_EXISTING);
        throw;
    }
    // On the normal path a failed restore does raise, because the project would otherwise be left
    // without its .cfg.
    if (movedAside && FileSystem::FileExists(backup)) MoveReplacing(backup, config);
    return result;
}

void TDCC32::AddProjectSettings(const std::wstring& ProjectFileName, const std::wstring& DcpPath) {
    TProjectOptions settings;
    // The readers are tried from .dproj to .bdsproj to .dof, and the first that returns true ends
    // the search. A reader that returns false has not touched settings, so one record can serve
    // all three.
    if (!AddDProjOptions(ProjectFileName, settings) && !AddBDSProjOptions(ProjectFileName, settings) &&
        !AddDOFOptions(ProjectFileName, settings))
        return;
    // The limit of 24.0 must match ClassifyPathOption, which below it would read -NU as -N with a
    // folder beginning with U.
    if (!settings.UnitOutputDir.empty()) AddPathOption(FDCCVersion >= 24.0f ? L"NU" : L"N", settings.UnitOutputDir);
    if (!settings.SearchPath.empty()) {
        AddPathOption(L"I", settings.SearchPath);
        AddPathOption(L"R", settings.SearchPath);
    }
    if (!settings.Conditionals.empty()) Options().Add(L"-D" + settings.Conditionals);
    // Builds the unit search list with the package's own folder first. With DcpPath C:\Dcp,
    // FDCPSearchPath C:\Lib and SearchPath ..\src the result is C:\Dcp;C:\Lib;..\src; when the
    // first two are the same folder it is C:\Dcp;..\src.
    std::wstring dcpSearch = DcpPath;
    if (!SameFolder(DcpPath, FDCPSearchPath)) {
        if (!Text::EndsWith(dcpSearch, L";")) dcpSearch += L";";
        dcpSearch += FDCPSearchPath;
    }
    if (!Text::EndsWith(dcpSearch, L";")) dcpSearch += L";";
    AddPathOption(L"U", dcpSearch + settings.SearchPath);
    // Both conditions count because the .bdsproj and .dof readers take the flag and the list from
    // separate entries.
    if (settings.UsePackages && !settings.DynamicPackages.empty()) Options().Add(L"-LU\"" + settings.DynamicPackages + L"\"");
    if (!settings.Namespace.empty()) Options().Add(L"-ns" + settings.Namespace);
}

bool TDCC32::AddDProjOptions(const std::wstring& ProjectFileName, TProjectOptions& ProjectOptions) {
    const std::wstring fileName = Text::ChangeFileExt(ProjectFileName, L".dproj");
    if (!FileSystem::FileExists(fileName) || CompilerSettingsFormat() != csfMsBuild) return false;
    TMsBuildProject project(fileName);
    // The .dproj imports the IDE's build rules, full of constructs this evaluator does not know: they leave the
    // properties they decide undefined, with a line in the output, and the build goes on.
    project.SetOnUnevaluated([this](const std::wstring& line) { WriteOutputLine(L"Project settings: " + line); });
    // Global and environment properties must be set before Evaluate, since conditions in the
    // project depend on them. GetPlatform is virtual, so TDCC64 evaluates the project for Win64.
    if (FSupportsPlatform) project.SetGlobalProperty(L"Platform", GetPlatform());
    if (FOnEnvironmentVariables) project.SetEnvironmentProperties(FOnEnvironmentVariables());
    project.Evaluate();
    const std::wstring personality = project.ProjectExtension(L"Borland.Personality");
    // Under another personality the settings stay empty, yet the result is still true, so the
    // older settings files are not consulted.
    if (Text::StartsWith(personality, L"Delphi.Personality") || Text::SameText(personality, L"DelphiDotNet.Personality")) {
        ProjectOptions.DynamicPackages = project.PropertyValue(L"DCC_UsePackage");
        ProjectOptions.UsePackages = !ProjectOptions.DynamicPackages.empty();
        ProjectOptions.UnitOutputDir = project.PropertyValue(L"DCC_DcuOutput");
        ProjectOptions.SearchPath = project.PropertyValue(L"DCC_UnitSearchPath");
        ProjectOptions.Conditionals = project.PropertyValue(L"DCC_Define");
        ProjectOptions.Namespace = project.PropertyValue(L"DCC_Namespace");
    }
    return true;
}

bool TDCC32::AddBDSProjOptions(const std::wstring& ProjectFileName, TProjectOptions& ProjectOptions) {
    const std::wstring fileName = Text::ChangeFileExt(ProjectFileName, L".bdsproj");
    if (!FileSystem::FileExists(fileName)) return false;
    std::unique_ptr<XmlDocument> doc = XmlDocument::LoadFromFile(fileName);
    const XmlNode& root = doc->Root();
    const XmlNode* info = root.FirstChildElement(L"PersonalityInfo");
    const XmlNode* options = info ? info->FirstChildElement(L"Option") : nullptr;
    const XmlNode* personality = nullptr;
    if (options) {
        // Finds the Option entry named Personality, whose text is the name of the root's child
        // element that holds the settings.
        for (const XmlNode* option : options->ChildElements()) {
            if (Text::SameText(option->LocalName(), L"Option") && Text::SameText(option->Attribute(L"Name", true), L"Personality")) {
                personality = option;
                break;
            }
        }
    }
    // A file that exists but lacks the expected elements still counts as found, which keeps
    // AddProjectSettings from going on to a .dof.
    if (!personality) return true;
    const XmlNode* section = root.FirstChildElement(personality->Text());
    const XmlNode* directories = section ? section->FirstChildElement(L"Directories") : nullptr;
    if (!directories) return true;
    for (const XmlNode* entry : directories->ChildElements()) {
        if (!Text::SameText(entry->LocalName(), L"Directories") || !entry->HasAttribute(L"Name", true)) continue;
        const std::wstring name = entry->Attribute(L"Name", true);
        const std::wstring value = entry->Text();
        // Names not listed here are ignored, and a repeated name keeps its last value. Namespace
        // is not read from this format, so no -ns option results.
        if (Text::SameText(name, L"UnitOutputDir")) ProjectOptions.UnitOutputDir = value;
        else if (Text::SameText(name, L"SearchPath")) ProjectOptions.SearchPath = value;
        else if (Text::SameText(name, L"Packages")) ProjectOptions.DynamicPackages = value;
        else if (Text::SameText(name, L"Conditionals")) ProjectOptions.Conditionals = value;
        else if (Text::SameText(name, L"UsePackages")) ProjectOptions.UsePackages = StrToBoolean(value);
    }
    return true;
}

bool TDCC32::AddDOFOptions(const std::wstring& ProjectFileName, TProjectOptions& ProjectOptions) {
    const std::wstring fileName = Text::ChangeFileExt(ProjectFileName, L".dof");
    if (!FileSystem::FileExists(fileName)) return false;
    const IniFile dof(fileName);
    ProjectOptions.SearchPath = dof.ReadString(L"Directories", L"SearchPath");
    ProjectOptions.UnitOutputDir = dof.ReadString(L"Directories", L"UnitOutputDir");
    ProjectOptions.Conditionals = dof.ReadString(L"Directories", L"Conditionals");
    // Only the exact text 1 turns packages on; unlike StrToBoolean, other values mean off and
    // raise nothing.
    ProjectOptions.UsePackages = dof.ReadString(L"Compiler", L"PackageNoLink") == L"1";
    ProjectOptions.DynamicPackages = dof.ReadString(L"Linker", L"Packages");
    return true;
}

// Removing outer quotes first keeps an already quoted name from being quoted twice.
bool TDCC32::RunCompiler(const std::wstring& SourceName) { return Execute(L"\"" + RemoveOuterQuotes(SourceName) + L"\""); }
