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
    // Only the properties the project file starts from: environment, reserved and global properties and the
    // extra imports, not the file's own content. Enough to ask another evaluation whether it binds as this one
    // would (SameBindingsAs).
    void EvaluateStartingProperties();

    // Whether evaluating the whole project with starting's settings would bind every property to the element the
    // last Evaluate bound it to, and leave the same first property group: every value from before the file's own
    // content that a condition or an import depended on (directly or through the properties it references), and
    // whether each property the file sets is a global or reserved one, is the same in starting (on which only
    // EvaluateStartingProperties was called, over the same document). False when it cannot tell.
    bool SameBindingsAs(const TMsBuildProject& starting) const;
    // Follows a change of the text of element (of Document(); the document itself is not changed otherwise) in
    // the results of the last Evaluate, as far as a new evaluation would give the same: every bound element and
    // every other value. The value of the property the element sets, when the evaluation took its text, is worked
    // out again from the new text where the element set it last and the text refers only to properties that
    // already had their final values there; otherwise it is left unknown (IsValueKnown says no; PropertyValue
    // still gives the value of before). Returns false, and keeps nothing, when the change may reach further:
    // something after the element referred to that property, or the element is no property.
    bool FollowTextEdit(const XmlNode& element);
    // False for a property whose value FollowTextEdit left unknown (evaluate again to know it).
    bool IsValueKnown(const std::wstring& name) const;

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
    // A property with what the evaluation noted of where its value came from.
    struct TEvaluatedProperty : TMsBuildProperty {
        bool FromStart = false;        // set before the project file's own content (see EvaluateStartingProperties)
        bool ReachesStart = false;     // its value took in, through references, a value set before that content
        bool ValueKnown = true;        // false once FollowTextEdit changed the text it was set from
        bool NotedForBindings = false; // already among FBindingInputs
        bool NotedForValues = false;   // already among FValueInputs
        size_t LastLookup = 0;         // step of the last reference to it in the file's content; 0 for none
        size_t LastSet = 0;            // step at which it was last set; 0 for before the file's content
    };
    // The value a reference from the file's content found among the starting properties; nothing when undefined.
    using TInputs = std::unordered_map<std::wstring, std::optional<std::wstring>>;

    void InitEnvironmentProperties();
    void SetStartingProperties();
    const TMsBuildProperty* Find(const std::wstring& name) const;
    TEvaluatedProperty* FindKey(const std::wstring& key);
    const TEvaluatedProperty* FindKey(const std::wstring& key) const;
    TEvaluatedProperty& Set(const std::wstring& name, const std::wstring& escapedValue, TMsBuildPropertyOrigin origin);
    // A reference met while the file's content is evaluated (notes what it depended on). forBindings: in a
    // condition or an import's path, which decide what is evaluated; otherwise in a property's value.
    const std::wstring* LookUp(std::wstring_view name, bool forBindings);
    void SetThisFile(const std::wstring& fullPath);
    std::wstring Expand(const std::wstring& text, bool forBindings);
    // Nothing when the condition cannot be evaluated (only with a receiver; FCannotEvaluate then says why).
    std::optional<bool> Condition(const XmlNode& element, const std::wstring& file);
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

    std::vector<TEvaluatedProperty> FProperties;
    std::unordered_map<std::wstring, size_t> FIndex;  // upper-case name -> position in FProperties
    std::set<std::wstring> FImported;                 // upper-case full paths already evaluated
    TUnevaluatedHandler FOnUnevaluated;
    std::wstring FCannotEvaluate;                     // why the last condition could not be evaluated

    // What the last evaluation depended on, for SameBindingsAs and FollowTextEdit.
    enum class TEvaluated { Nothing, Start, Whole };
    TEvaluated FEvaluated = TEvaluated::Nothing;
    bool FInContent = false;  // evaluating the file's own content (and what it imports)
    bool FTracked = false;    // what it depended on is fully known (no property was taken back meanwhile)
    size_t FStep = 0;         // counts references and settings in the file's content
    bool FReachedStart = false;  // the value being expanded referred to a starting value
    TInputs FBindingInputs;      // starting values that conditions and import paths referred to
    TInputs FValueInputs;        // starting values that properties' values referred to
    // A condition or import path referred to a property whose value took in starting values: then all of
    // FValueInputs decide the bindings too.
    bool FBindingsReachValues = false;
    std::unordered_map<std::wstring, bool> FGuardInputs;  // names the file sets: a global or reserved one at the start?
    std::unordered_map<const XmlNode*, size_t> FElementSteps;  // elements whose text set a property, and at which step
};
