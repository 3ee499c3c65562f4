// What an evaluation can say about another evaluation of the same document: that it would bind the same elements
// under other starting values, and that its results still hold after an element's text changed. Each answer is
// checked against a fresh evaluation.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "TestSupport.h"
#include "msbuild/MsBuildProject.h"
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

const wchar_t* const Ns = L"xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"";

std::wstring ProjectText(const std::wstring& body) { return std::wstring(L"<Project ") + Ns + L">" + body + L"</Project>"; }

std::unique_ptr<XmlDocument> Parse(const std::wstring& text, const std::wstring& name) {
    return XmlDocument::LoadFromBytes(Text::ToUtf8(text), name);
}

std::vector<const XmlNode*> Elements(const XmlDocument& doc) {
    const std::vector<XmlNode*> elements = doc.Elements();
    return std::vector<const XmlNode*>(elements.begin(), elements.end());
}

// The occurrence-th element (from 0) with that local name.
const XmlNode* Nth(const XmlDocument& doc, const std::wstring& name, int occurrence) {
    for (const XmlNode* e : Elements(doc))
        if (e->LocalName() == name && occurrence-- == 0) return e;
    return nullptr;
}

// The names the document's property elements set.
std::set<std::wstring> PropertyNames(const XmlDocument& doc) {
    std::set<std::wstring> names;
    for (const XmlNode* e : Elements(doc))
        if (e->Parent() && e->Parent()->LocalName() == L"PropertyGroup") names.insert(e->LocalName());
    return names;
}

TStringList Environment(const std::vector<const wchar_t*>& entries) {
    TStringList list;
    for (const wchar_t* e : entries) list.Add(e);
    return list;
}

// The names whose bound element differs between the two evaluations (of one document), and, with values, those
// whose value kept says it knows and differs.
std::set<std::wstring> Differences(const TMsBuildProject& kept, const TMsBuildProject& fresh,
                                   const std::set<std::wstring>& names, bool values) {
    std::set<std::wstring> differ;
    for (const auto& name : names) {
        if (kept.BoundElement(name) != fresh.BoundElement(name)) differ.insert(name);
        if (values && kept.IsValueKnown(name) && kept.PropertyValue(name) != fresh.PropertyValue(name)) differ.insert(name);
    }
    return differ;
}

}  // namespace

TEST(MsBuildProject, KeptResultsFollowATextEditOnlyWhereNothingAfterItReferredToTheProperty) {
    TempFolder folder(L"kept edit");
    WriteFileBytes(folder / L"x.props", Text::ToUtf8(ProjectText(L"<PropertyGroup><R>from x</R></PropertyGroup>")));
    WriteFileBytes(folder / L"y.props", Text::ToUtf8(ProjectText(L"<PropertyGroup><R>from y</R></PropertyGroup>")));
    WriteFileBytes(folder / L"z.props", Text::ToUtf8(ProjectText(L"<PropertyGroup><P>from z</P></PropertyGroup>")));
    struct Case {
        const wchar_t* Body;
        const wchar_t* Edited;  // the element's local name
        int Occurrence;
        const wchar_t* NewText;
        bool Follows;
        bool EditedValueKnown;  // afterwards, when it follows (of the second edit, when there is one)
        // A second edit, followed after the first.
        const wchar_t* ThenEdited = nullptr;
        int ThenOccurrence = 0;
        const wchar_t* ThenText = nullptr;
    } cases[] = {
        // Nothing refers to it: its own value is the new text's ...
        {L"<PropertyGroup><P>a</P><Q>b</Q></PropertyGroup>", L"P", 0, L"c", true, true},
        {L"<PropertyGroup><R>r</R><P>a</P></PropertyGroup>", L"P", 0, L"[$(R)]", true, true},
        // ... unless the text refers to what was set after the element, or an import sets the property again.
        {L"<PropertyGroup><P>a</P><R>r</R></PropertyGroup>", L"P", 0, L"[$(R)]", true, false},
        {L"<PropertyGroup><P>a</P></PropertyGroup><Import Project=\"z.props\"/>", L"P", 0, L"c", true, false},
        // Another property's value refers to it afterwards.
        {L"<PropertyGroup><P>a</P><Q>$(P)\\x</Q></PropertyGroup>", L"P", 0, L"c", false, false},
        // A later condition refers to it: another element would bind.
        {L"<PropertyGroup><P>a</P></PropertyGroup><PropertyGroup Condition=\"'$(P)'=='a'\"><R>1</R></PropertyGroup>"
         L"<PropertyGroup Condition=\"'$(P)'=='c'\"><R>2</R></PropertyGroup>",
         L"P", 0, L"c", false, false},
        // A later element extends it: the earlier one's text reaches the final value.
        {L"<PropertyGroup><P>a</P></PropertyGroup><PropertyGroup><P>$(P);b</P><Q>$(P)</Q></PropertyGroup>", L"P", 0, L"c",
         false, false},
        // The element that extends the earlier value refers to it only in its own text, before it sets it.
        {L"<PropertyGroup><P>a</P></PropertyGroup><PropertyGroup><P>$(P);b</P><Q>q</Q></PropertyGroup>", L"P", 1,
         L"$(P);c", true, false},
        // A text that refers to a value an earlier edit left unknown.
        {L"<PropertyGroup><P>a</P><P>$(P);b</P></PropertyGroup><PropertyGroup><Q>q</Q></PropertyGroup>", L"P", 1,
         L"$(P);c", true, false, L"Q", 0, L"[$(P)]"},
        // An element whose condition did not hold played no part, even where a later value refers to the name.
        {L"<PropertyGroup Condition=\"'$(Platform)'=='Other'\"><P>a</P></PropertyGroup><PropertyGroup><Q>[$(P)]</Q></PropertyGroup>",
         L"P", 0, L"c", true, true},
        // Nor did one that sets a global property.
        {L"<PropertyGroup><Platform>Other</Platform><Q>$(Platform)</Q></PropertyGroup>", L"Platform", 0, L"Else", true, true},
        // The import it names is another file.
        {L"<PropertyGroup><P>x.props</P></PropertyGroup><Import Project=\"$(P)\"/>", L"P", 0, L"y.props", false, false},
        // Not a property: the group's content goes.
        {L"<PropertyGroup><P>a</P></PropertyGroup>", L"PropertyGroup", 0, L"text", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.Body));
        const std::wstring file = folder / L"main.proj";
        std::unique_ptr<XmlDocument> doc = Parse(ProjectText(c.Body), file);
        const std::set<std::wstring> names = PropertyNames(*doc);
        TMsBuildProject kept(file, *doc);
        kept.SetEnvironmentProperties(TStringList());
        kept.SetGlobalProperty(L"Platform", L"Win32");
        kept.Evaluate();

        const XmlNode* element = Nth(*doc, c.Edited, c.Occurrence);
        ASSERT_NE(element, nullptr);
        const_cast<XmlNode*>(element)->SetText(c.NewText);
        bool follows = kept.FollowTextEdit(*element);
        std::wstring lastEdited = c.Edited;
        if (c.ThenEdited) {
            const XmlNode* then = Nth(*doc, c.ThenEdited, c.ThenOccurrence);
            ASSERT_NE(then, nullptr);
            const_cast<XmlNode*>(then)->SetText(c.ThenText);
            follows = follows && kept.FollowTextEdit(*then);
            lastEdited = c.ThenEdited;
        }
        EXPECT_EQ(follows, c.Follows);

        TMsBuildProject fresh(file, *doc);
        fresh.SetEnvironmentProperties(TStringList());
        fresh.SetGlobalProperty(L"Platform", L"Win32");
        fresh.Evaluate();
        std::set<std::wstring> all = names;
        all.insert(L"R");
        if (c.Follows) {
            EXPECT_EQ(Differences(kept, fresh, all, true), std::set<std::wstring>());
            EXPECT_EQ(kept.IsValueKnown(lastEdited), c.EditedValueKnown);
        } else {
            // Where it does not follow, a new evaluation does differ: a binding, or a value but the edited one's.
            std::set<std::wstring> differ;
            for (const auto& name : all) {
                if (kept.BoundElement(name) != fresh.BoundElement(name)) differ.insert(name);
                if (name != c.Edited && kept.PropertyValue(name) != fresh.PropertyValue(name)) differ.insert(name);
            }
            EXPECT_NE(differ, std::set<std::wstring>());
        }
    }
}

TEST(MsBuildProject, AnotherEvaluationBindsTheSameWhereWhatDecidedTheBindingsHasTheSameStartingValues) {
    TempFolder folder(L"kept bindings");
    const std::wstring file = folder / L"main.proj";
    const std::wstring extra = folder / L"environment.proj";
    struct Case {
        const wchar_t* Body;
        std::vector<const wchar_t*> Kept;   // environment of the kept evaluation
        const wchar_t* Extra;               // its extra import's properties, or null
        std::vector<const wchar_t*> Other;  // environment of the other
        const wchar_t* OtherGlobal;                     // a global property name=value of the other, or null
        bool Same;
    } cases[] = {
        // Conditions on the platform alone; values take other starting values.
        {L"<PropertyGroup><L>$(A)\\lib</L></PropertyGroup><PropertyGroup Condition=\"'$(Platform)'=='Win32'\"><L>$(A);$(B)</L></PropertyGroup>",
         {L"A=one", L"B=x"}, nullptr, {L"A=two"}, nullptr, true},
        // A condition on a starting value that differs.
        {L"<PropertyGroup><L>plain</L></PropertyGroup><PropertyGroup Condition=\"'$(A)'=='one'\"><L>one</L></PropertyGroup>",
         {L"A=one"}, nullptr, {L"A=two"}, nullptr, false},
        // A condition on a property whose value took in a starting value that differs.
        {L"<PropertyGroup><M>$(A)</M><L>plain</L></PropertyGroup><PropertyGroup Condition=\"'$(M)'=='one'\"><L>one</L></PropertyGroup>",
         {L"A=one"}, nullptr, {L"A=two"}, nullptr, false},
        // ... and one whose starting value agrees (another, which nothing refers to, does not).
        {L"<PropertyGroup><M>$(A)</M><L>plain</L></PropertyGroup><PropertyGroup Condition=\"'$(M)'=='one'\"><L>one</L></PropertyGroup>",
         {L"A=one", L"B=x"}, nullptr, {L"A=one", L"B=y"}, nullptr, true},
        // A condition on a name the kept evaluation did not have.
        {L"<PropertyGroup><L>plain</L></PropertyGroup><PropertyGroup Condition=\"'$(N)'!=''\"><L>set</L></PropertyGroup>",
         {}, nullptr, {L"N=1"}, nullptr, false},
        // A property the other evaluation has as a global one keeps no element.
        {L"<PropertyGroup><Config>Debug</Config></PropertyGroup>", {}, nullptr, {}, L"Config=Release", false},
        // A condition on a value of the extra import, which the other has the same in its environment ...
        {L"<PropertyGroup><L>plain</L></PropertyGroup><PropertyGroup Condition=\"'$(BDS)'=='C:\\IDE'\"><L>ide</L></PropertyGroup>",
         {}, L"<BDS>C:\\IDE</BDS>", {L"BDS=C:\\IDE"}, nullptr, true},
        // ... or otherwise.
        {L"<PropertyGroup><L>plain</L></PropertyGroup><PropertyGroup Condition=\"'$(BDS)'=='C:\\IDE'\"><L>ide</L></PropertyGroup>",
         {}, L"<BDS>C:\\IDE</BDS>", {L"BDS=C:\\Other"}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.Body));
        std::unique_ptr<XmlDocument> doc = Parse(ProjectText(c.Body), file);
        std::unique_ptr<XmlDocument> extraDoc;
        TMsBuildProject kept(file, *doc);
        kept.SetEnvironmentProperties(Environment(c.Kept));
        kept.SetGlobalProperty(L"Platform", L"Win32");
        if (c.Extra) {
            extraDoc = Parse(ProjectText(std::wstring(L"<PropertyGroup>") + c.Extra + L"</PropertyGroup>"), extra);
            kept.AddExtraImport(extra, *extraDoc);
        }
        kept.Evaluate();

        TMsBuildProject other(file, *doc);
        other.SetEnvironmentProperties(Environment(c.Other));
        other.SetGlobalProperty(L"Platform", L"Win32");
        if (c.OtherGlobal) {
            const std::wstring global = c.OtherGlobal;
            other.SetGlobalProperty(global.substr(0, global.find(L'=')), global.substr(global.find(L'=') + 1));
        }
        other.EvaluateStartingProperties();
        EXPECT_EQ(kept.SameBindingsAs(other), c.Same);
        // Only a project with just its starting properties can be asked about.
        EXPECT_FALSE(kept.SameBindingsAs(kept));

        other.Evaluate();
        const std::set<std::wstring> differ = Differences(kept, other, PropertyNames(*doc), false);
        if (c.Same)
            EXPECT_EQ(differ, std::set<std::wstring>());
        else
            EXPECT_NE(differ, std::set<std::wstring>());  // the answer no is needed: the bindings do differ
    }
}
