// The MSBuild property evaluator: loads a project file and works out its properties the way MSBuild's first
// evaluation pass does (property groups and imports in document order, conditions, $(Name) expansion), keeping for
// each property the element of the project file that gave it its value, so that element can be edited and saved.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/XmlDocument.h"
#include "rtl/StringList.h"

enum class TMsBuildPropertyOrigin { Environment, Reserved, Global, Project };

struct TMsBuildProperty {
    std::wstring Name;          // as first defined
    std::wstring EscapedValue;  // evaluated, with MSBuild's %XX escapes still in place
    TMsBuildPropertyOrigin Origin = TMsBuildPropertyOrigin::Project;
    // The element of the project file itself (never of an imported file) that last set the property while its
    // condition held; null when none did.
    XmlNode* Element = nullptr;
};

class TMsBuildProject {
public:
    // Loads the project (encoding detected by the XML parser). Throws Win32Error when it cannot be read and
    // EXmlError when it is not well-formed. Reserved properties and the process environment are set up.
    explicit TMsBuildProject(const std::wstring& fileName);
    // Evaluates a document already loaded from fileName (such as the one a TProjectFileText holds), which must
    // outlive the project; bound elements are its elements.
    TMsBuildProject(const std::wstring& fileName, const XmlDocument& document);
    TMsBuildProject(const TMsBuildProject&) = delete;
    TMsBuildProject& operator=(const TMsBuildProject&) = delete;

    const std::wstring& FileName() const { return FFileName; }
    // The project file's document: bound elements live in it; it can be changed and saved.
    const XmlDocument& Document() const { return *FDocument; }

    // A file evaluated before the project's own content, as if imported at its top (such as the IDE's
    // environment.proj beside EnvOptions.proj). A missing file is skipped.
    void AddExtraImport(const std::wstring& fileName);
    // The same with the file's document already loaded (kept by the caller, which must keep it alive while the
    // project is evaluated), so it is not read again.
    void AddExtraImport(const std::wstring& fileName, const XmlDocument& document);

    // Environment properties (name=value): the process environment until replaced. The project may override them.
    void SetEnvironmentProperties(const TStringList& nameValues);
    // Global properties (such as Platform): the project cannot change them.
    void SetGlobalProperty(const std::wstring& name, const std::wstring& value);

    // Receives one line (naming the file and the element) for each construct the evaluation cannot evaluate.
    using TUnevaluatedHandler = std::function<void(const std::wstring& line)>;
    // With a receiver, such constructs no longer stop the evaluation (as a package build needs, whose .dproj
    // imports the IDE's build rules): a condition that is not a valid expression, calls an unknown function or
    // compares texts that are no numbers counts as false; the properties it guards are left undefined, and so is
    // a property whose value calls a property function or reads the registry. Without one (the default) a
    // condition that cannot be evaluated throws and a property function stays in the value as text.
    void SetOnUnevaluated(TUnevaluatedHandler handler) { FOnUnevaluated = std::move(handler); }

    // Evaluates the project; may be called again after the settings above changed. Unknown elements (items,
    // targets) are skipped and property functions are left as text; missing imports are skipped. Throws
    // EMsBuildError for a condition that is not a valid expression (see SetOnUnevaluated) or a project whose root
    // is not <Project>, and EXmlError / Win32Error for an imported file that is not well-formed or cannot be read.
    void Evaluate();

    // Results of the last Evaluate. Names are compared with letter case ignored.
    bool IsDefined(const std::wstring& name) const { return Find(name) != nullptr; }
    // The evaluated value with MSBuild's escapes resolved; empty when undefined.
    std::wstring PropertyValue(const std::wstring& name) const;
    const TMsBuildProperty* Property(const std::wstring& name) const { return Find(name); }
    // The element of the project file bound to the property (see TMsBuildProperty::Element), or null.
    XmlNode* BoundElement(const std::wstring& name) const;

    // Text of the element <name> under the project file's <ProjectExtensions> (such as "Borland.Personality");
    // empty when missing.
    std::wstring ProjectExtension(const std::wstring& name) const;
    // The project file's first <PropertyGroup>, where a new property would go; null when there is none.
    XmlNode* FirstPropertyGroup() const;

private:
    void InitEnvironmentProperties();
    const TMsBuildProperty* Find(const std::wstring& name) const;
    TMsBuildProperty& Set(const std::wstring& name, const std::wstring& escapedValue, TMsBuildPropertyOrigin origin);
    void SetThisFile(const std::wstring& fullPath);
    std::wstring Expand(const std::wstring& text) const;
    // Nothing when the condition cannot be evaluated (only with a receiver; FCannotEvaluate then says why).
    std::optional<bool> Condition(const XmlNode& element, const std::wstring& file) const;
    void Notice(const std::wstring& file, const std::wstring& what) const;
    void Undefine(const std::wstring& name);
    void UndefineGroup(const XmlNode& group, const std::wstring& file, const std::wstring& why);
    void EvaluateFile(const XmlDocument& doc, const std::wstring& fullPath, bool isMain);
    void EvaluateChildren(const XmlNode& parent, const std::wstring& file, bool isMain);
    void EvaluatePropertyGroup(const XmlNode& group, const std::wstring& file, bool isMain);
    void Import(const XmlNode& import, const std::wstring& file);
    void ImportFile(const std::wstring& fullPath);

    std::wstring FFileName;  // full path
    std::unique_ptr<XmlDocument> FOwnDocument;  // when loaded here
    const XmlDocument* FDocument = nullptr;
    struct TExtraImport {
        std::wstring FullPath;
        const XmlDocument* Document;  // null: read from the file
    };
    std::vector<TExtraImport> FExtraImports;
    TStringList FEnvironment;
    TStringList FGlobals;

    std::vector<TMsBuildProperty> FProperties;
    std::unordered_map<std::wstring, size_t> FIndex;  // upper-case name -> position in FProperties
    std::set<std::wstring> FImported;                 // upper-case full paths already evaluated
    TUnevaluatedHandler FOnUnevaluated;
    mutable std::wstring FCannotEvaluate;              // why the last condition could not be evaluated
};
