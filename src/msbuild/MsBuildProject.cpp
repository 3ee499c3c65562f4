/*
 * Works out the properties of an MSBuild project in one forward pass. Environment, reserved and
 * global values are stored first, then the extra imports are evaluated, then the project's own
 * document, with each import evaluated where it stands. Conditions and texts are expanded against
 * whatever FProperties holds at that point, so order decides every result. During the project's
 * content FStep numbers each reference and each setting, and the values taken from the starting
 * properties are noted. SameBindingsAs and FollowTextEdit later use these notes to tell whether
 * another evaluation would come out the same, so they need a completed Evaluate first.
 */
#include "msbuild/MsBuildProject.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "msbuild/MsBuildErrors.h"
#include "msbuild/MsBuildExpression.h"
#include "platform/FileSystem.h"
#include "platform/ProcessEnvironment.h"
#include "rtl/Text.h"

namespace {

// Values that do not come from the project's own text are escaped, so their characters never act as syntax.
std::wstring Escape(std::wstring_view text) {
    // A semicolon becomes "%3B", for example. The percent sign is escaped too: a literal "%41" is
    // stored as "%2541", so it is not taken for an escaped "A" later.
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
            case L'%': case L'*': case L'?': case L'@': case L'$': case L'(': case L')': case L';': case L'\'':
                out += Text::Format(L"%%%02X", static_cast<unsigned>(c));
                break;
            default: out += c;
        }
    }
    return out;
}

// The form in which names and full paths are compared. FIndex and FImported hold only such keys,
// so a lookup with a name that did not pass through here would miss.
std::wstring Key(std::wstring_view name) { return Text::UpperCaseAscii(name); }

// The folder without its drive or share root ("C:\A\B" gives "A\B").
std::wstring WithoutRoot(const std::wstring& folder) {
    // "C:\A" drops three characters and gives "A"; the drive-relative "C:A" drops two and also
    // gives "A"; "C:" alone gives an empty text.
    if (folder.size() >= 2 && folder[1] == L':') return folder.substr(folder.size() > 2 && folder[2] == L'\\' ? 3 : 2);
    if (Text::StartsWith(folder, L"\\\\")) {
        // The search starts after the two leading backslashes: in "\\server\share\A" the first hit
        // ends the server name and the second ends the share name, which leaves "A". With nothing
        // after the share the result is empty.
        size_t share = folder.find(L'\\', 2);
        size_t rest = share == std::wstring::npos ? std::wstring::npos : folder.find(L'\\', share + 1);
        return rest == std::wstring::npos ? std::wstring() : folder.substr(rest + 1);
    }
    return folder;
}

// "\dir" and "C:dir" count as absolute here as well: Import then does not put the importing file's
// folder in front of them.
bool IsAbsolute(const std::wstring& p) { return (p.size() >= 2 && p[1] == L':') || Text::StartsWith(p, L"\\"); }

}  // namespace

TMsBuildProject::TMsBuildProject(const std::wstring& fileName) : FFileName(FileSystem::FullPathName(fileName)) {
    // FOwnDocument only keeps the document alive; all other code reads it through FDocument, which
    // is set whoever owns the document.
    FOwnDocument = XmlDocument::LoadFromFile(FFileName);
    FDocument = FOwnDocument.get();
    InitEnvironmentProperties();
}

TMsBuildProject::TMsBuildProject(const std::wstring& fileName, const XmlDocument& document)
    : FFileName(FileSystem::FullPathName(fileName)), FDocument(&document) {
    InitEnvironmentProperties();
}

void TMsBuildProject::AddExtraImport(const std::wstring& fileName) {
    // The null document tells SetStartingProperties to read the file from disk, again at each
    // evaluation.
    FExtraImports.push_back(TExtraImport{FileSystem::FullPathName(fileName), nullptr});
}

void TMsBuildProject::AddExtraImport(const std::wstring& fileName, const XmlDocument& document) {
    FExtraImports.push_back(TExtraImport{FileSystem::FullPathName(fileName), &document});
}

// Called by the constructors only, so a variable changed in the process afterwards is not seen.
void TMsBuildProject::InitEnvironmentProperties() {
    FEnvironment.Clear();
    for (const std::wstring& entry : ProcessEnvironment::Entries()) {
        // Entries such as "=C:=C:\dir" describe drives, not variables.
        if (!entry.empty() && entry.front() != L'=') FEnvironment.Add(entry);
    }
}

// Replaces the whole list rather than merging into it, and shows in the results only after the
// next evaluation.
void TMsBuildProject::SetEnvironmentProperties(const TStringList& nameValues) { FEnvironment = nameValues; }

void TMsBuildProject::SetGlobalProperty(const std::wstring& name, const std::wstring& value) {
    // A name already present is rewritten in place, so each global property keeps a single entry
    // and the last value given wins.
    const int i = FGlobals.IndexOfName(name);
    if (i >= 0)
        FGlobals[i] = FGlobals.Names(i) + L"=" + value;
    else
        FGlobals.Add(name + L"=" + value);
}

const TMsBuildProperty* TMsBuildProject::Find(const std::wstring& name) const { return FindKey(Key(name)); }

// Expects a name that already went through Key. The pointer leads into the FProperties vector, so
// it holds only until Set adds a property or Undefine removes one.
TMsBuildProject::TEvaluatedProperty* TMsBuildProject::FindKey(const std::wstring& key) {
    auto it = FIndex.find(key);
    return it == FIndex.end() ? nullptr : &FProperties[it->second];
}

const TMsBuildProject::TEvaluatedProperty* TMsBuildProject::FindKey(const std::wstring& key) const {
    auto it = FIndex.find(key);
    return it == FIndex.end() ? nullptr : &FProperties[it->second];
}

TMsBuildProject::TEvaluatedProperty& TMsBuildProject::Set(const std::wstring& name, const std::wstring& escapedValue,
                                                          TMsBuildPropertyOrigin origin) {
    // The size before the append is the position the new entry is about to get: with three
    // properties stored, a new name is indexed at 3. For a known name try_emplace changes nothing
    // and the existing entry is reused.
    auto [it, added] = FIndex.try_emplace(Key(name), FProperties.size());
    if (added) {
        FProperties.emplace_back();
        FProperties.back().Name = name;
    }
    TEvaluatedProperty& p = FProperties[it->second];
    p.EscapedValue = escapedValue;
    p.Origin = origin;
    // Every setting starts these notes afresh, so a starting property overwritten by the content
    // no longer counts as a starting value. Element is left alone: a value set by an imported file
    // does not unbind the project's own element. ReachesStart is cleared here, so a caller that
    // knows better must set it afterwards.
    p.FromStart = !FInContent;
    p.ReachesStart = false;
    if (FInContent) ++FStep;
    p.LastSet = FStep;
    return p;
}

const std::wstring* TMsBuildProject::LookUp(std::wstring_view name, bool forBindings) {
    const std::wstring key = Key(name);
    TEvaluatedProperty* p = FindKey(key);
    // Before the content nothing is noted, because the starting properties are what the later
    // comparison is made against.
    if (!FInContent) return p ? &p->EscapedValue : nullptr;
    ++FStep;
    if (p) p->LastLookup = FStep;
    if (!p || p->FromStart) {
        // A value the file's content does not decide: another evaluation agrees with this one only where it
        // starts from the same value.
        TInputs& inputs = forBindings ? FBindingInputs : FValueInputs;
        if (!p) {
            // Undefined is a finding too: the other evaluation must then lack the property as
            // well.
            inputs.try_emplace(key, std::nullopt);
        } else if (bool& noted = forBindings ? p->NotedForBindings : p->NotedForValues; !noted) {
            inputs.try_emplace(key, p->EscapedValue);
            noted = true;
        }
        FReachedStart = true;
    } else if (p->ReachesStart) {
        // Dependence is passed on through properties. If A is set to $(B) and B comes from the
        // environment, B is noted among FValueInputs and A reaches the start; a later condition on
        // $(A) then makes B's value matter for the bindings.
        FReachedStart = true;
        if (forBindings) FBindingsReachValues = true;
    }
    return p ? &p->EscapedValue : nullptr;
}

std::wstring TMsBuildProject::PropertyValue(const std::wstring& name) const {
    const TMsBuildProperty* p = Find(name);
    // Escapes are resolved only on the way out; the stored value keeps them, so that expanding it
    // into another property does not turn its characters into syntax.
    return p ? MsBuild::Unescape(p->EscapedValue) : std::wstring();
}

XmlNode* TMsBuildProject::BoundElement(const std::wstring& name) const {
    const TMsBuildProperty* p = Find(name);
    return p ? p->Element : nullptr;
}

std::wstring TMsBuildProject::ProjectExtension(const std::wstring& name) const {
    // Read straight from the document, so this needs no evaluation and pays no heed to conditions.
    const XmlNode* extensions = FDocument->Root().FirstChildElement(L"ProjectExtensions");
    const XmlNode* element = extensions ? extensions->FirstChildElement(name) : nullptr;
    return element ? element->Text() : std::wstring();
}

XmlNode* TMsBuildProject::FirstPropertyGroup() const { return FDocument->Root().FirstChildElement(L"PropertyGroup"); }

std::wstring TMsBuildProject::Expand(const std::wstring& text, bool forBindings) {
    return MsBuild::ExpandProperties(text, [this, forBindings](std::wstring_view name) { return LookUp(name, forBindings); });
}

std::optional<bool> TMsBuildProject::Condition(const XmlNode& element, const std::wstring& file) {
    if (!element.HasAttribute(L"Condition")) return true;
    // A condition decides which elements are evaluated, so its references are noted as binding
    // inputs.
    const MsBuild::PropertyLookup lookup = [this](std::wstring_view name) { return LookUp(name, true); };
    try {
        // Relative paths in Exists() are taken from the project's folder, also inside imported files.
        return MsBuild::EvaluateCondition(element.Attribute(L"Condition"), lookup, Text::ExtractFileDir(FFileName));
    } catch (const EMsBuildError& e) {
        if (!FOnUnevaluated) RAISE(EMsBuildError, e.Message() + L" in \"" + file + L"\" (element <" + element.Name() + L">)");
        // Holds only the latest reason, so callers must use it before they evaluate another
        // condition.
        FCannotEvaluate = e.Message();
        return std::nullopt;
    }
}

void TMsBuildProject::Notice(const std::wstring& file, const std::wstring& what) const {
    // Calls the receiver without testing for one: every path to here requires that FOnUnevaluated
    // is set, and calling an empty std::function would throw.
    FOnUnevaluated(L"\"" + file + L"\": " + what);
}

void TMsBuildProject::Undefine(const std::wstring& name) {
    const auto it = FIndex.find(Key(name));
    if (it == FIndex.end()) return;
    const TMsBuildPropertyOrigin origin = FProperties[it->second].Origin;
    // Global and reserved properties are not the project's to set, so a setting that cannot be
    // evaluated does not take them away either.
    if (origin == TMsBuildPropertyOrigin::Global || origin == TMsBuildPropertyOrigin::Reserved) return;
    FTracked = false;  // references to it no longer say where the values came from
    // Erasing moves every later entry down by one: with five properties, removing position 2 turns
    // positions 3 and 4 into 2 and 3. The index is therefore rebuilt as a whole, and pointers from
    // FindKey are no longer valid.
    FProperties.erase(FProperties.begin() + static_cast<std::ptrdiff_t>(it->second));
    FIndex.clear();
    for (size_t i = 0; i < FProperties.size(); ++i) FIndex.emplace(Key(FProperties[i].Name), i);
}

void TMsBuildProject::UndefineGroup(const XmlNode& group, const std::wstring& file, const std::wstring& why) {
    std::wstring names;
    // Takes in every child whatever its own Condition says, since without the group's result it is
    // open whether any of them would have been set.
    for (const XmlNode* element : group.ChildElements()) {
        Undefine(element->LocalName());
        names += (names.empty() ? L"" : L", ") + element->LocalName();
    }
    Notice(file, L"<" + group.Name() + L"> skipped" + (names.empty() ? L"" : L", " + names + L" left undefined") + L": " + why);
}

void TMsBuildProject::SetThisFile(const std::wstring& fullPath) {
    // The directory properties of the current file end with a backslash, so "C:\Lib\a.props" gives
    // "C:\Lib\" and, without the root, "Lib\". MSBuildProjectDirectory is set without adding one.
    const std::wstring dir = Text::IncludeTrailingPathDelimiter(Text::ExtractFileDir(fullPath));
    const std::wstring name = Text::ExtractFileName(fullPath);
    Set(L"MSBuildThisFile", Escape(name), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildThisFileDirectory", Escape(dir), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildThisFileDirectoryNoRoot", Escape(WithoutRoot(dir)), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildThisFileExtension", Escape(Text::ExtractFileExt(fullPath)), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildThisFileFullPath", Escape(fullPath), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildThisFileName", Escape(Text::ChangeFileExt(name, L"")), TMsBuildPropertyOrigin::Reserved);
}

void TMsBuildProject::SetStartingProperties() {
    FProperties.clear();
    FIndex.clear();
    FImported.clear();
    // Stays at Nothing if an exception ends the evaluation, which makes SameBindingsAs and
    // FollowTextEdit refuse half-finished results.
    FEvaluated = TEvaluated::Nothing;
    // Has to be reset here, because an exception during the last Evaluate leaves it true.
    FInContent = false;
    FTracked = true;
    FStep = 0;
    FReachedStart = false;
    FBindingInputs.clear();
    FValueInputs.clear();
    FBindingsReachValues = false;
    FGuardInputs.clear();
    FElementSteps.clear();

    // Later groups overwrite earlier ones of the same name: reserved properties replace
    // environment ones, and global properties replace both. The origin changes with the value, and
    // it is the origin that protects a property from the project.
    for (int i = 0; i < FEnvironment.Count(); ++i) {
        const std::wstring name = FEnvironment.Names(i);
        if (!name.empty()) Set(name, Escape(FEnvironment.ValueFromIndex(i)), TMsBuildPropertyOrigin::Environment);
    }
    const std::wstring dir = Text::ExtractFileDir(FFileName);
    const std::wstring name = Text::ExtractFileName(FFileName);
    Set(L"MSBuildProjectFullPath", Escape(FFileName), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildProjectDirectory", Escape(dir), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildProjectDirectoryNoRoot", Escape(WithoutRoot(dir)), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildProjectFile", Escape(name), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildProjectExtension", Escape(Text::ExtractFileExt(name)), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildProjectName", Escape(Text::ChangeFileExt(name, L"")), TMsBuildPropertyOrigin::Reserved);
    Set(L"MSBuildStartupDirectory", Escape(FileSystem::CurrentDirectory()), TMsBuildPropertyOrigin::Reserved);
    for (int i = 0; i < FGlobals.Count(); ++i) {
        const std::wstring global = FGlobals.Names(i);
        if (!global.empty()) Set(global, Escape(FGlobals.ValueFromIndex(i)), TMsBuildPropertyOrigin::Global);
    }

    // With the project itself marked as evaluated, an import that leads back to it is skipped. The
    // extra imports are marked likewise, so an Import of the same file in the project does not run
    // it again.
    FImported.insert(Key(FFileName));
    for (const auto& extra : FExtraImports) {
        if (!extra.Document) {
            ImportFile(extra.FullPath);
        } else if (FImported.insert(Key(extra.FullPath)).second) {
            // Not the main file: its properties get the origin Project, which the content may
            // override, but none of its elements is bound.
            EvaluateFile(*extra.Document, extra.FullPath, false);
        }
    }
}

void TMsBuildProject::EvaluateStartingProperties() {
    SetStartingProperties();
    FEvaluated = TEvaluated::Start;
}

void TMsBuildProject::Evaluate() {
    SetStartingProperties();
    // Must be on before EvaluateFile, so that the MSBuildThisFile properties it sets count as
    // content and not as starting values.
    FInContent = true;
    EvaluateFile(*FDocument, FFileName, true);
    FInContent = false;
    FEvaluated = TEvaluated::Whole;
}

bool TMsBuildProject::SameBindingsAs(const TMsBuildProject& starting) const {
    // The documents are compared by address: bound elements are pointers, so an equal text loaded
    // twice would not do.
    if (FEvaluated != TEvaluated::Whole || !FTracked || starting.FEvaluated != TEvaluated::Start ||
        starting.FDocument != FDocument)
        return false;
    auto agree = [&](const TInputs& inputs) {
        for (const auto& [key, value] : inputs) {
            const TEvaluatedProperty* theirs = starting.FindKey(key);
            // Agreement means undefined on both sides, or defined on both with the same escaped
            // value.
            if (value.has_value() != (theirs != nullptr) || (theirs && theirs->EscapedValue != *value)) return false;
        }
        return true;
    };
    if (!agree(FBindingInputs)) return false;
    // A condition that referred to a property whose value took in starting values depends on those too.
    if (FBindingsReachValues && !agree(FValueInputs)) return false;
    // An element whose property is global or reserved is passed over and never bound. If Platform
    // was an ordinary property here but is global in starting, its element would lose the binding,
    // whatever the values are.
    for (const auto& [key, guarded] : FGuardInputs) {
        const TEvaluatedProperty* theirs = starting.FindKey(key);
        const bool theirsGuarded = theirs && (theirs->Origin == TMsBuildPropertyOrigin::Global ||
                                              theirs->Origin == TMsBuildPropertyOrigin::Reserved);
        if (theirsGuarded != guarded) return false;
    }
    return true;
}

bool TMsBuildProject::FollowTextEdit(const XmlNode& element) {
    // With a receiver of what cannot be evaluated, a new text may leave the property undefined instead.
    if (FEvaluated != TEvaluated::Whole || !FTracked || FOnUnevaluated) return false;
    const XmlNode* parent = element.Parent();
    if (!element.IsElement() || !parent || !parent->IsElement() || parent->LocalName() != L"PropertyGroup") return false;
    // Climbs to the top node to make sure the element belongs to this project's document and not
    // to an imported file or another copy.
    const XmlNode* top = parent;
    while (top->Parent()) top = top->Parent();
    if (top != &FDocument->Document()) return false;
    const auto used = FElementSteps.find(&element);
    if (used == FElementSteps.end()) return true;  // its text played no part (its condition did not hold, ...)
    const size_t step = used->second;
    TEvaluatedProperty* p = FindKey(Key(element.LocalName()));
    // Referred to after the element set it: what referred to it may now come out otherwise.
    if (!p || p->LastLookup > step) return false;
    // The new value where it is the final one and what its text refers to had its final value at the element.
    bool known = p->LastSet == step;
    std::wstring value;
    if (known) {
        value = MsBuild::ExpandProperties(element.Text(), [&](std::wstring_view name) -> const std::wstring* {
            const TEvaluatedProperty* q = FindKey(Key(name));
            // Starting properties have step 0 and pass. A property set at this step or later held
            // another value when the element was reached; that includes the property itself, whose
            // former value has been overwritten.
            if (q && (q->LastSet >= step || !q->ValueKnown)) known = false;
            return q ? &q->EscapedValue : nullptr;
        });
    }
    if (known)
        p->EscapedValue = std::move(value);
    else
        p->ValueKnown = false;
    return true;
}

bool TMsBuildProject::IsValueKnown(const std::wstring& name) const {
    const TEvaluatedProperty* p = FindKey(Key(name));
    // An undefined property counts as known: its value is the empty text.
    return !p || p->ValueKnown;
}

void TMsBuildProject::EvaluateFile(const XmlDocument& doc, const std::wstring& fullPath, bool isMain) {
    const XmlNode& root = doc.Root();
    if (root.LocalName() != L"Project")
        RAISE(EMsBuildError, L"\"" + fullPath + L"\" is not an MSBuild project: its root element is <" + root.Name() + L">");
    SetThisFile(fullPath);
    EvaluateChildren(root, fullPath, isMain);
}

void TMsBuildProject::EvaluateChildren(const XmlNode& parent, const std::wstring& file, bool isMain) {
    // A condition that cannot be evaluated (only with an OnUnevaluated receiver) counts as false, with one line
    // saying so; a property group's properties are then left undefined, since their values are not known.
    auto holds = [&](const XmlNode& element) {
        const std::optional<bool> result = Condition(element, file);
        if (!result && element.LocalName() != L"PropertyGroup")
            Notice(file, L"<" + element.Name() + L"> skipped: " + FCannotEvaluate);
        return result.value_or(false);
    };
    for (const XmlNode* child : parent.ChildElements()) {
        const std::wstring& kind = child->LocalName();
        if (kind == L"PropertyGroup") {
            // Does not go through holds, because UndefineGroup writes the notice for a property
            // group, with the names it covers.
            const std::optional<bool> result = Condition(*child, file);
            if (!result) UndefineGroup(*child, file, FCannotEvaluate);
            else if (*result) EvaluatePropertyGroup(*child, file, isMain);
        } else if (kind == L"Import") {
            if (holds(*child)) Import(*child, file);
        } else if (kind == L"ImportGroup") {
            if (!holds(*child)) continue;
            for (const XmlNode* import : child->ChildElements())
                if (import->LocalName() == L"Import" && holds(*import)) Import(*import, file);
        } else if (kind == L"Choose") {
            // The first <When> whose condition holds, else <Otherwise>.
            const XmlNode* taken = nullptr;
            // Stops at the first match, so the conditions of later branches are not evaluated and
            // their references are not noted as inputs.
            for (const XmlNode* branch : child->ChildElements()) {
                if (branch->LocalName() == L"When" && holds(*branch)) {
                    taken = branch;
                    break;
                }
            }
            if (!taken) taken = child->FirstChildElement(L"Otherwise");
            if (taken) EvaluateChildren(*taken, file, isMain);
        }
        // Items, item definitions, targets, tasks and project extensions play no part in properties.
    }
}

void TMsBuildProject::EvaluatePropertyGroup(const XmlNode& group, const std::wstring& file, bool isMain) {
    for (XmlNode* element : group.ChildElements()) {
        const std::wstring name = element->LocalName();
        // Evaluated just before the element's turn, so it sees what earlier elements set. That is
        // how a default such as Condition="'$(Config)'==''" takes effect only while Config is
        // still empty.
        const std::optional<bool> holds = Condition(*element, file);
        if (!holds) {
            Undefine(name);
            Notice(file, L"<" + element->Name() + L"> left undefined: " + FCannotEvaluate);
            continue;
        }
        if (!*holds) continue;
        const std::wstring key = Key(name);
        const TEvaluatedProperty* existing = FindKey(key);
        const bool guarded = existing && (existing->Origin == TMsBuildPropertyOrigin::Global ||
                                          existing->Origin == TMsBuildPropertyOrigin::Reserved);
        // Whether the file's content may set it is decided by the starting properties too.
        if (FInContent && (!existing || existing->FromStart)) FGuardInputs.try_emplace(key, guarded);
        // Global and reserved properties keep their values whatever the project says.
        if (guarded) continue;
        // The condition above may have raised the flag, and only the references in the text are to
        // count for this value.
        FReachedStart = false;
        std::wstring value = Expand(element->Text(), false);
        // What is left of a "$(" is a property function or a registry lookup, which this evaluator does not
        // evaluate: with a receiver the property is left undefined rather than set to the text of the call.
        if (FOnUnevaluated && value.find(L"$(") != std::wstring::npos) {
            Undefine(name);
            const std::wstring text = Text::Trim(element->Text());
            Notice(file, L"<" + element->Name() + L"> left undefined: its value calls what is not evaluated here (" +
                             (text.size() > 120 ? text.substr(0, 120) + L"..." : text) + L")");
            continue;
        }
        const bool reachedStart = FReachedStart;
        TEvaluatedProperty& p = Set(name, value, TMsBuildPropertyOrigin::Project);
        // Must follow Set, which clears the flag.
        p.ReachesStart = reachedStart;
        if (isMain) {
            p.Element = element;
            // FStep is still the number Set has just taken; another reference or setting in
            // between would record the wrong step for FollowTextEdit.
            FElementSteps[element] = FStep;
        }
    }
}

void TMsBuildProject::Import(const XmlNode& import, const std::wstring& file) {
    const std::wstring projects = MsBuild::Unescape(Expand(import.Attribute(L"Project"), true));
    // Import paths are relative to the file that contains the Import, unlike paths in Exists(),
    // which start from the project's folder.
    const std::wstring folder = Text::ExtractFileDir(file);
    // One Import may name several files: "a.props; b.props" gives two paths after trimming, and
    // empty pieces are passed over.
    for (const auto& item : Text::Split(projects, L';')) {
        const std::wstring path = Text::Trim(item);
        if (path.empty()) continue;
        const std::wstring full = FileSystem::FullPathName(IsAbsolute(path) ? path : Text::IncludeTrailingPathDelimiter(folder) + path);
        if (full.find_first_of(L"*?") == std::wstring::npos) {
            ImportFile(full);
            continue;
        }
        // Wildcards import every match, in name order.
        std::vector<std::wstring> matches;
        for (const auto& e : FileSystem::ListEntries(full))
            if (!(e.Attributes & FILE_ATTRIBUTE_DIRECTORY)) matches.push_back(Text::IncludeTrailingPathDelimiter(Text::ExtractFileDir(full)) + e.Name);
        // The order matters for the result, since a later file overwrites the properties an
        // earlier one set; sorting makes it independent of the order in which the entries are
        // listed.
        std::sort(matches.begin(), matches.end(), [](const std::wstring& a, const std::wstring& b) { return Key(a) < Key(b); });
        for (const auto& m : matches) ImportFile(m);
    }
    // Back in the importing file.
    SetThisFile(file);
}

void TMsBuildProject::ImportFile(const std::wstring& fullPath) {
    // A missing file is skipped (older project files import build rules that only a full IDE has), and a file
    // already evaluated is not evaluated twice.
    if (!FileSystem::FileExists(fullPath) || !FImported.insert(Key(fullPath)).second) return;
    // The document is gone when this method returns. Passing false for isMain is therefore
    // essential: no pointer to its elements may end up in Element or FElementSteps.
    std::unique_ptr<XmlDocument> doc = XmlDocument::LoadFromFile(fullPath);
    EvaluateFile(*doc, fullPath, false);
}
