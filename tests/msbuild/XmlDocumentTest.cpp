/*
 * Feeds XML text to XmlDocument and checks what comes back: names, attributes, texts, namespaces,
 * positions, error messages and saved bytes. Most tests build their input in memory, as UTF-8
 * literals or through a helper that makes UTF-16 bytes, load it, walk the element tree and then
 * save it. An unedited document has to save to exactly the bytes it was loaded from, so that
 * comparison ends many of the tests. Refused input goes through a second helper that turns the
 * exception into its message, and the tests search that message for a reason and often a position.
 * The tests share no state; each loads its own documents.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Win32Error.h"
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

// Gives the text as little-endian UTF-16 after the byte order mark FF FE. Each wchar_t is written
// as one 16-bit unit, low byte first, so the euro sign U+20AC becomes AC 20. Nothing checks the
// units, which lets the tests build lone surrogates and other input that no encoder would produce.
std::string Utf16Bytes(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Returns the message of the EXmlError that loading raises, or "(no error)" when the bytes load.
// The file name passed here is the one the tests look for in the message. An exception of another
// type is not caught and fails the calling test.
std::wstring ErrorOf(const std::string& bytes) {
    try {
        XmlDocument::LoadFromBytes(bytes, L"C:\\x\\Bad.dproj");
    } catch (const EXmlError& e) {
        return e.Message();
    }
    return L"(no error)";
}

}  // namespace

TEST(XmlDocument, ReadsAndWritesTheSampleFilesByteForByte) {
    // Real IDE files: CR LF line ends, comments, an XML declaration or none, empty elements.
    for (const wchar_t* name : {L"Package.dproj", L"Package.bdsproj", L"EnvOptions.proj"}) {
        const std::wstring path = FixtureDataFile(name);
        auto doc = XmlDocument::LoadFromFile(path);
        // The comparison is of raw bytes, so a changed line end, quote style or blank inside a tag
        // would fail it, not just a changed tree.
        EXPECT_EQ(doc->SaveToBytes(), ReadFileBytes(path)) << Text::ToUtf8(name);
        EXPECT_EQ(doc->FileName(), path);
    }
    auto dproj = XmlDocument::LoadFromFile(FixtureDataFile(L"Package.dproj"));
    const XmlNode& root = dproj->Root();
    EXPECT_EQ(root.LocalName(), L"Project");
    EXPECT_EQ(root.NamespaceUri(), L"http://schemas.microsoft.com/developer/msbuild/2003");
    const XmlNode* group = root.FirstChildElement(L"PropertyGroup");
    ASSERT_NE(group, nullptr);
    const XmlNode* config = group->FirstChildElement(L"Config");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Attribute(L"Condition"), L"'$(Config)'==''");
    // Attribute names are matched by case unless the second argument is true, and an attribute
    // that is not found reads as an empty string. The element lookups below follow the same rule
    // but give a null pointer.
    EXPECT_EQ(config->Attribute(L"condition"), L"");
    EXPECT_EQ(config->Attribute(L"condition", true), L"'$(Config)'==''");
    EXPECT_EQ(config->Text(), L"Release");
    EXPECT_EQ(root.FirstChildElement(L"projectextensions"), nullptr);
    EXPECT_NE(root.FirstChildElement(L"projectextensions", true), nullptr);
}

TEST(XmlDocument, DetectsTheEncoding) {
    const std::wstring text = L"<Project><Name>Instalação ü €</Name></Project>\r\n";
    // The same document in five forms: UTF-8 bare, with a byte order mark and with a declaration,
    // and UTF-16 with a byte order mark, without and with a declaration. A form without a mark or
    // declaration has to be taken as UTF-8.
    const std::string variants[] = {
        Text::ToUtf8(text),
        "\xEF\xBB\xBF" + Text::ToUtf8(text),
        Utf16Bytes(text),
        Utf16Bytes(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>" + text),
        Text::ToUtf8(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + text),
    };
    for (const auto& bytes : variants) {
        auto doc = XmlDocument::LoadFromBytes(bytes, L"mem");
        const XmlNode* name = doc->Root().FirstChildElement(L"Name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->Text(), L"Instalação ü €");
        // The encoding and the byte order mark, or its absence, must survive the round trip, so
        // the document has to remember how it was read.
        EXPECT_EQ(doc->SaveToBytes(), bytes);
    }
}

TEST(XmlDocument, LongNonAsciiTextIsReadWhole) {
    // Tens of thousands of accented and other non-ASCII characters in one text node and in an attribute, in UTF-8
    // and UTF-16, with a declaration naming the encoding or none; positions after them on their line stay right.
    std::wstring text;
    while (text.size() < 30000) text += L"C:\\Usu\u00E1rios\\Jo\u00E3o\\Instala\u00E7\u00E3o \u03A9\u20AC\u3D3D;";
    const std::wstring attribute = L"\u00E9t\u00E9 \u00FC";
    const std::wstring body = L"<Project><A x=\"" + attribute + L"\">" + text + L"</A><B/></Project>\r\n";
    // One combination of declaration and encoding. The declaration text has to agree with Utf16,
    // because the bytes are produced from the flag and not from the declaration.
    struct Form {
        std::wstring Declaration;
        bool Utf16;
    } forms[] = {{L"", false}, {L"<?xml version=\"1.0\" encoding=\"utf-8\"?>", false}, {L"", true},
                 {L"<?xml version=\"1.0\" encoding=\"utf-16\"?>", true}};
    for (const auto& form : forms) {
        SCOPED_TRACE(Text::ToUtf8(form.Declaration) + (form.Utf16 ? " UTF-16" : " UTF-8"));
        const std::string bytes = form.Utf16 ? Utf16Bytes(form.Declaration + body) : Text::ToUtf8(form.Declaration + body);
        auto doc = XmlDocument::LoadFromBytes(bytes, L"mem");
        const XmlNode* a = doc->Root().FirstChildElement(L"A");
        ASSERT_NE(a, nullptr);
        // Compared inside EXPECT_TRUE so that a failure prints the short note and not two texts of
        // 30000 characters.
        EXPECT_TRUE(a->Text() == text) << "the text came back changed";
        EXPECT_EQ(a->Attribute(L"x"), attribute);
        // The declaration stands on the same line as the root, so its length shifts every column
        // on that line. The byte order mark of the UTF-16 forms is not counted.
        const unsigned lead = static_cast<unsigned>(form.Declaration.size());
        // StartPosition gives the column of the element's name, counted from 1, not that of its
        // '<'. "<Project>" fills columns 1 to 9, '<' is column 10 and the A is column 11.
        EXPECT_EQ(a->StartPosition().Column, lead + 11);
        // Counted from the A: 6 for the tag's characters around the attribute value, A x="", then
        // the value, 1 for '>', the text, 4 for "</A>" and 1 for the '<' before B. The sum is in
        // characters, so it is the same for UTF-8, where an accented letter takes two bytes, and
        // for UTF-16.
        const unsigned b = lead + 11 + 6 + static_cast<unsigned>(attribute.size()) + 1 + static_cast<unsigned>(text.size()) + 4 + 1;
        EXPECT_EQ(doc->Root().FirstChildElement(L"B")->StartPosition().Column, b);
        EXPECT_TRUE(doc->SaveToBytes() == bytes) << "saved differently";
    }
}

TEST(XmlDocument, MalformedInputGivesAClearError) {
    const std::wstring mismatch = ErrorOf("<Project>\r\n  <A></B>\r\n</Project>");
    EXPECT_NE(mismatch.find(L"\"C:\\x\\Bad.dproj\" is not well-formed XML"), std::wstring::npos) << Text::ToUtf8(mismatch);
    EXPECT_NE(mismatch.find(L"line 2"), std::wstring::npos) << Text::ToUtf8(mismatch);
    // In turn: elements left open, an empty input, text without a root, a second root, a repeated
    // attribute and a document type declaration. The last is well-formed by the XML standard, but
    // this loader refuses it with the same message.
    for (const char* bad : {"<Project><A>", "", "just text", "<Project></Project><Second/>", "<Project a=\"1\" a=\"2\"/>",
                            "<!DOCTYPE Project [<!ENTITY e \"x\">]><Project/>"}) {
        EXPECT_NE(ErrorOf(bad).find(L"is not well-formed XML"), std::wstring::npos) << bad << " -> " << Text::ToUtf8(ErrorOf(bad));
    }
    // A file that cannot be opened is reported as a Win32Error, not as an EXmlError, so callers
    // can tell it from bad content.
    EXPECT_THROW(XmlDocument::LoadFromFile(L"C:\\qz-no-such-folder\\P.dproj"), Win32Error);
}

TEST(XmlDocument, ATextThatEndsEarlyOrLeavesAnElementOpenIsRefusedAtOnce) {
    // What a crash or a full disk leaves behind: each one used to keep the parser reading forever, or to load.
    using namespace std::literals;
    // Bytes is a string_view because some inputs hold zero bytes: the sv suffix keeps the
    // literal's full length, where a plain literal would end at the first zero. Reason is a part
    // of the message, with the position where that matters. Positions in messages point at the '<'
    // of the markup, unlike StartPosition: in "<a><!-- note" the comment begins at column 4. A
    // document without a root is reported just past its end, column 39 after a declaration of 38
    // characters.
    struct Case {
        std::string_view Bytes;
        const wchar_t* Reason;
    } cases[] = {
        {"<a>text", L"the document ends before the element <a> is closed at line 1, column 1"},
        {"<a><b>t</b>", L"the document ends before the element <a> is closed"},
        {"<Project>\r\n  <PropertyGroup>\r\n  </PropertyGroup>\r\n", L"the element <Project> is closed at line 1, column 1"},
        {"<a>\r\n  <b/>\r\n", L"the document ends before the element <a> is closed"},
        {"<a>", L"the document ends before the element <a> is closed"},
        {"<a>&am", L"the document ends before the element <a> is closed"},
        {"<a><!-- note", L"the comment is not closed at line 1, column 4"},
        {"<a><?pi data", L"the processing instruction is not closed"},
        {"<a><![CDATA[x]]", L"the CDATA section is not closed"},
        {"<?xml version=\"1.0\"", L"the processing instruction is not closed"},
        {"<a b='1>", L"the tag <a> is not closed"},
        {"<a></a", L"the end tag </a> is not closed"},
        {"<a></a>\r\n<!-- after", L"the comment is not closed at line 2, column 1"},
        {"<a>\n <b></a>", L"the end tag </a> does not match the start tag <b> of line 2, column 2"},
        {"</a>", L"the end tag </a> closes no element"},
        {"<a x=\"1\" <b/></a>", L"'<' inside the tag <a>"},
        // What made Wine's parser end the process.
        {"\xFF\xFE", L"the document has no root element"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", L"the document has no root element at line 1, column 39"},
        {"<a>\0</a>"sv, L"the character U+0000 is not allowed at line 1, column 4"},
        {"\xFF\xFE\0\0\0\0</Project>"sv, L"the character U+0000 is not allowed"},
        {"<a>\x1B</a>", L"the character U+001B is not allowed"},
    };
    for (const auto& c : cases) {
        // The copy takes the view's length, so the zero bytes reach the parser.
        const std::wstring error = ErrorOf(std::string(c.Bytes));
        EXPECT_NE(error.find(L"\"C:\\x\\Bad.dproj\" is not well-formed XML: "), std::wstring::npos) << c.Bytes;
        EXPECT_NE(error.find(c.Reason), std::wstring::npos) << c.Bytes << " -> " << Text::ToUtf8(error);
    }
    // A high surrogate with no low one after it is not a character. The pair D800 DC00 two lines
    // below stands for U+10000 and must load.
    EXPECT_NE(ErrorOf(Utf16Bytes(L"<a>\xD800</a>")).find(L"the character U+D800 is not allowed"), std::wstring::npos);
    EXPECT_NE(ErrorOf(Utf16Bytes(L"<a>\xFFFE</a>")).find(L"the character U+FFFE is not allowed"), std::wstring::npos);
    EXPECT_NO_THROW(XmlDocument::LoadFromBytes(Utf16Bytes(L"<a>\xD800\xDC00</a>"), L"pair"));
    // The same in UTF-16, where the markup takes two bytes a character.
    EXPECT_NE(ErrorOf(Utf16Bytes(L"<Project>\r\n  <A/>\r\n")).find(L"the element <Project> is closed"), std::wstring::npos);
}

TEST(XmlDocument, ElementsNestTwoHundredLevelsDeep) {
    // Builds depth opening tags followed by as many closing ones, so the input is well-formed and
    // nothing but its depth can get it refused.
    auto nested = [](unsigned depth) {
        std::string s;
        for (unsigned i = 0; i < depth; ++i) s += "<e>";
        for (unsigned i = 0; i < depth; ++i) s += "</e>";
        return s;
    };
    EXPECT_NO_THROW(XmlDocument::LoadFromBytes(nested(200), L"mem"));
    // The limit is inclusive: 200 levels load and the next is refused. Each "<e>" takes three
    // columns, so 200 of them fill 600 and the 201st begins at column 601.
    EXPECT_NE(ErrorOf(nested(201)).find(L"elements are nested deeper than 200 levels at line 1, column 601"), std::wstring::npos)
        << Text::ToUtf8(ErrorOf(nested(201)));
    // Far deeper, as a fuzzer would make it: refused before any tree is built.
    EXPECT_NE(ErrorOf(nested(100000)).find(L"nested deeper"), std::wstring::npos);
}

TEST(XmlDocument, WhitespaceBeforeTheRootElementIsKept) {
    // Files in the wild start with a line break or a tab before <Project> and no XML declaration.
    const std::wstring body = L"<Project>\r\n  <PropertyGroup>\r\n    <Path>C:\\Lib</Path>\r\n  </PropertyGroup>\r\n</Project>\r\n";
    // PathLine is 3, the line of <Path> in the body alone, plus one for each line break in
    // Leading: a tab leaves it at 3, two line breaks make it 5.
    struct Case {
        std::wstring Leading;
        unsigned PathLine;  // where <Path> stands in the source
    } cases[] = {{L"\t", 3}, {L"\r\n", 4}, {L"\r\n\r\n \t", 5}};
    for (const auto& c : cases) {
        // The three forms must give the same lines and columns, so neither the byte order mark nor
        // the width of a character may enter into the positions.
        for (const std::string& bytes : {Text::ToUtf8(c.Leading + body), "\xEF\xBB\xBF" + Text::ToUtf8(c.Leading + body),
                                         Utf16Bytes(c.Leading + body)}) {
            auto doc = XmlDocument::LoadFromBytes(bytes, L"mem");
            const XmlNode* path = doc->Root().FirstChildElement(L"PropertyGroup")->FirstChildElement(L"Path");
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(path->Text(), L"C:\\Lib");
            EXPECT_EQ(path->StartPosition().Line, c.PathLine);
            // Four blanks and '<' come before the name, which puts it at column 6. A tab counts as
            // one column: after a blank and a tab the root's '<' is column 3 and its name column
            // 4, as the next check expects.
            EXPECT_EQ(path->StartPosition().Column, 6u);
            // On the root's own line the whitespace before it counts in the column.
            EXPECT_EQ(doc->Root().StartPosition().Column, c.Leading == L"\t" ? 3u : (c.Leading.back() == L'\t' ? 4u : 2u));
            EXPECT_EQ(doc->SaveToBytes(), bytes);
        }
    }
    // Line feeds alone, kept as they are.
    const std::string lf = "\n\n<Project>\n  <A>x</A>\n</Project>\n";
    auto doc = XmlDocument::LoadFromBytes(lf, L"mem");
    EXPECT_EQ(doc->Root().FirstChildElement(L"A")->StartPosition().Line, 4u);
    EXPECT_EQ(doc->SaveToBytes(), lf);
    // An error after the whitespace is placed in the source's lines.
    EXPECT_NE(ErrorOf("\r\n\r\n<Project>\r\n  <A></B>\r\n</Project>").find(L"line 4"), std::wstring::npos)
        << Text::ToUtf8(ErrorOf("\r\n\r\n<Project>\r\n  <A></B>\r\n</Project>"));
    // Before an XML declaration whitespace is not allowed.
    EXPECT_NE(ErrorOf("\r\n<?xml version=\"1.0\"?><Project/>").find(L"is not well-formed XML"), std::wstring::npos);
}

TEST(XmlDocument, ReadsNamesAttributesAndTextsAsTheXmlRulesGiveThem) {
    // The document is read from its own bytes: references, line ends, blanks in attribute values, markup inside
    // quotes and content that is not character data must come out as any XML parser gives them.
    struct Case {
        // Each expected value follows a rule of XML. In text, CR LF and a lone CR become one line
        // feed. In an attribute value, a line end or tab becomes a blank, with CR LF giving just
        // one, while a character written as a reference such as &#10; stays what it is. An
        // element's text joins its own character data and CDATA sections and leaves out comments,
        // instructions and the text of child elements, hence "onetwo" and "three" around the CDATA
        // content.
        const char* Name;
        std::string Bytes;
        std::wstring Element;    // the first element of this local name
        std::wstring Attribute;  // and the value of this attribute of it ("" to check none)
        std::wstring Value;
        std::wstring Text;
    } cases[] = {
        {"references in text", "<a>&amp;&lt;&gt;&quot;&apos; &#65;&#x42;&#x1F600;&#00000000000000000067;</a>", L"a", L"", L"", L"&<>\"' AB\U0001F600C"},
        {"line ends in text", "<a>one\r\ntwo\rthree\nfour</a>", L"a", L"", L"", L"one\ntwo\nthree\nfour"},
        {"blanks in an attribute", "<a x=\"1\r\n2\r3\n4\t5 &#10;6&#9;7&#13;\"/>", L"a", L"x", L"1 2 3 4 5 \n6\t7\r", L""},
        {"markup inside quotes", "<a x=\"1>2\" y='\"/>' z=\"&lt;b&gt;\">t</a>", L"a", L"y", L"\"/>", L"t"},
        {"comments, instructions, CDATA and a child",
         "<a>one<!-- <a>x</a> --><b>in b</b>two<?pi <a>?><![CDATA[<raw>&amp;\r\n]]>three</a>", L"a", L"", L"", L"onetwo<raw>&amp;\nthree"},
        {"the child of mixed content", "<a>one<b c='d'>in b</b>two</a>", L"b", L"c", L"d", L"in b"},
        {"an empty element", "<a><b/><c></c><d> </d></a>", L"d", L"", L"", L" "},
        {"a tag written over lines", "<a\r\n  x = 'spaced'\r\n  y=\"2\"\r\n>v</a\r\n>", L"a", L"x", L"spaced", L"v"},
        {"non-ASCII names, values and text", "<P\xC3\xA1g n\xC3\xA3o=\"\xC3\xA9t\xC3\xA9\">Jo\xC3\xA3o \xE2\x82\xAC</P\xC3\xA1g>",
         L"P\u00E1g", L"n\u00E3o", L"\u00E9t\u00E9", L"Jo\u00E3o \u20AC"},
        {"UTF-16", Utf16Bytes(L"<a x='\u00E9'>caf\u00E9 &amp; \u20AC\r\n</a>"), L"a", L"x", L"\u00E9", L"caf\u00E9 & \u20AC\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto doc = XmlDocument::LoadFromBytes(c.Bytes, L"mem");
        const XmlNode* element = nullptr;
        // Elements lists the tree in document order, parents before their children, so the first
        // match is the one whose start tag comes first.
        for (const XmlNode* e : doc->Elements())
            if (e->LocalName() == c.Element) {
                element = e;
                break;
            }
        ASSERT_NE(element, nullptr);
        // An empty Attribute skips the check, for cases that are about the text alone.
        if (!c.Attribute.empty()) {
            EXPECT_TRUE(element->HasAttribute(c.Attribute));
            EXPECT_TRUE(element->Attribute(c.Attribute) == c.Value) << Text::ToUtf8(element->Attribute(c.Attribute));
        }
        EXPECT_TRUE(element->Text() == c.Text) << Text::ToUtf8(element->Text());
        // Line ends and references are changed in the values read but not in the source, so saving
        // still gives back the original bytes.
        EXPECT_EQ(doc->SaveToBytes(), c.Bytes);
    }
    // Every attribute, in the order written, with its prefix.
    auto doc = XmlDocument::LoadFromBytes("<a p:x='1' y=\"2\" xmlns:p='urn:p'/>", L"mem");
    // Namespace declarations are listed along with the ordinary attributes, which is why three are
    // expected and the last value is the declaration's.
    const std::vector<XmlAttribute> attributes = doc->Root().Attributes();
    ASSERT_EQ(attributes.size(), 3u);
    EXPECT_EQ(attributes[0].Name, L"p:x");
    EXPECT_EQ(attributes[0].LocalName, L"x");
    EXPECT_EQ(attributes[0].Value, L"1");
    EXPECT_EQ(attributes[1].Name, L"y");
    EXPECT_EQ(attributes[2].Value, L"urn:p");
    // The lookup goes by local name, so "X" finds p:x once case is ignored; the next line shows
    // that without this it does not.
    EXPECT_EQ(doc->Root().Attribute(L"X", true), L"1");
    EXPECT_FALSE(doc->Root().HasAttribute(L"X"));
}

TEST(XmlDocument, ElementsAreInTheNamespaceTheirPrefixIsBoundTo) {
    // The prefix p is bound to urn:p at the root and bound again to urn:q on p:c. That holds for
    // p:c itself and for p:e inside it and ends with them, so p:f is back in urn:p. The empty
    // xmlns on g takes it out of the default namespace, and the prefix xml needs no declaration.
    auto doc = XmlDocument::LoadFromBytes("<p:a xmlns:p='urn:p' xmlns=\"urn:d\"><b><p:c xmlns:p='urn:q'><p:e/></p:c><p:f/></b>"
                                          "<g xmlns=''/><xml:h/></p:a>",
                                          L"mem");
    struct Expected {
        const wchar_t* Name;
        const wchar_t* Local;
        const wchar_t* Namespace;
        // The parent's full name. The root's parent is the document node, whose name is empty, so
        // every entry can be checked without a null test.
        const wchar_t* Parent;
    } expected[] = {{L"p:a", L"a", L"urn:p", L""},   {L"b", L"b", L"urn:d", L"p:a"}, {L"p:c", L"c", L"urn:q", L"b"},
                    {L"p:e", L"e", L"urn:q", L"p:c"}, {L"p:f", L"f", L"urn:p", L"b"}, {L"g", L"g", L"", L"p:a"},
                    {L"xml:h", L"h", L"http://www.w3.org/XML/1998/namespace", L"p:a"}};
    const std::vector<XmlNode*> elements = doc->Elements();
    ASSERT_EQ(elements.size(), std::size(expected));
    for (size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i]->Name(), expected[i].Name);
        EXPECT_EQ(elements[i]->LocalName(), expected[i].Local);
        EXPECT_EQ(elements[i]->NamespaceUri(), expected[i].Namespace) << Text::ToUtf8(expected[i].Name);
        EXPECT_EQ(elements[i]->Parent()->Name(), expected[i].Parent);
    }
    EXPECT_EQ(doc->Root().Parent(), &doc->Document());
    EXPECT_EQ(doc->Document().Parent(), nullptr);
    // Direct children alone are counted: b, g and xml:h. The index 6 on the next line is xml:h,
    // the last of the seven elements in document order.
    EXPECT_EQ(doc->Root().ChildElements().size(), 3u);
    EXPECT_EQ(doc->Root().FirstChildElement(L"h"), elements[6]);
}

TEST(XmlDocument, TextGivenToElementsIsReadAndSavedInPlaceOfTheirContent) {
    const std::string source = "\xEF\xBB\xBF<Project>\r\n  <A>old &amp; gone</A>\r\n  <B x='1' />\r\n"
                               "  <C><D>inner</D></C>\r\n  <E>kept</E>\r\n</Project>\r\n";
    auto doc = XmlDocument::LoadFromBytes(source, L"mem");
    XmlNode& root = doc->Root();
    // SetText takes plain text, not markup. The characters are read back as given and are escaped
    // when the document is saved.
    root.FirstChildElement(L"A")->SetText(L"new <&> \u00E9");
    root.FirstChildElement(L"B")->SetText(L"b");
    XmlNode* c = root.FirstChildElement(L"C");
    // The new text replaces the whole content, child elements included, so D disappears from the
    // lookups and from Elements as well.
    c->SetText(L"no more D");
    EXPECT_EQ(root.FirstChildElement(L"A")->Text(), L"new <&> \u00E9");
    EXPECT_EQ(c->Text(), L"no more D");
    EXPECT_EQ(c->FirstChildElement(L"D"), nullptr);
    EXPECT_TRUE(c->ChildElements().empty());
    std::vector<std::wstring> names;
    for (const XmlNode* e : doc->Elements()) names.push_back(e->Name());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Project", L"A", L"B", L"C", L"E"}));

    const std::string saved = doc->SaveToBytes();
    // Nothing but the content of the edited elements changes: the byte order mark, the line ends,
    // the single quotes and the blank before "/>" in B stay. The empty tag of B is opened up to
    // hold its text, giving "<B x='1' >b</B>".
    EXPECT_EQ(saved, "\xEF\xBB\xBF<Project>\r\n  <A>new &lt;&amp;&gt; \xC3\xA9</A>\r\n  <B x='1' >b</B>\r\n"
                     "  <C>no more D</C>\r\n  <E>kept</E>\r\n</Project>\r\n");
    // Loading the saved bytes again shows that the escapes written stand for the same text.
    auto again = XmlDocument::LoadFromBytes(saved, L"again");
    EXPECT_EQ(again->Root().FirstChildElement(L"A")->Text(), L"new <&> \u00E9");
    // A character no XML text can hold is refused rather than written.
    root.FirstChildElement(L"E")->SetText(std::wstring(L"a\x02"));
    // The check is made on saving: SetText above accepts the character without raising anything,
    // so a caller hears of it when it saves.
    EXPECT_THROW(doc->SaveToBytes(), EXmlError);
}

TEST(XmlDocument, ABrokenReferenceIsRefused) {
    // What XML allows after '&': a character XML allows, by number, or one of the five predefined entities.
    struct Case {
        // The numbers lie at the edges of what is allowed: 1114112 is 0x110000, one past the last
        // character U+10FFFF, which itself is read in a later case. Positions point at the '&', so
        // in "<a>x &am" it is column 6. A null Reason means that the document must load.
        const char* Bytes;
        const wchar_t* Reason;  // nothing: read
    } cases[] = {
        {"<a>&#2\r3;</a>", L"the character reference is not valid at line 1, column 4"},
        {"<a>&#1114112;</a>", L"the character reference is not valid"},
        {"<a>&#0;</a>", L"the character reference is not valid"},
        {"<a>&#xD800;</a>", L"the character reference is not valid"},
        {"<a>&#x;</a>", L"the character reference is not valid"},
        {"<a>&#x41</a>", L"the character reference is not valid"},
        {"<a>x &am</a>", L"'&' does not begin a reference at line 1, column 6"},
        {"<a>& b;</a>", L"'&' does not begin a reference"},
        {"<a>&nbsp;</a>", L"the entity &nbsp; is not declared"},
        {"<a x=\"1 &#x41\"/>", L"the character reference is not valid at line 1, column 9"},
        {"<a x='&b'/>", L"'&' does not begin a reference"},
        {"<a>&#x10FFFF;&#9;&#xFFFD;&amp;&lt;&gt;&quot;&apos;</a>", nullptr},
        {"<a x=\"&#65;&amp;\">&#x41;</a>", nullptr},
    };
    for (const auto& c : cases) {
        const std::wstring error = ErrorOf(c.Bytes);
        if (!c.Reason) {
            EXPECT_EQ(error, L"(no error)") << c.Bytes;
            // Skips the searches below, which would otherwise be given a null pointer.
            continue;
        }
        EXPECT_NE(error.find(L"\"C:\\x\\Bad.dproj\" is not well-formed XML: "), std::wstring::npos) << c.Bytes;
        EXPECT_NE(error.find(c.Reason), std::wstring::npos) << c.Bytes << " -> " << Text::ToUtf8(error);
    }
}

TEST(XmlDocument, AnElementWhosePrefixIsNotDeclaredIsRefused) {
    // The first case is placed at the '<' of the element, column 3 after two blanks. In the second
    // the prefix is followed by no local name. In the third q is declared on the sibling q:B, and
    // the declaration ends with that element, so q:C cannot use it.
    struct Case {
        const char* Bytes;
        const wchar_t* Reason;
    } cases[] = {
        {"<Project>\r\n  <p:A/>\r\n</Project>", L"the namespace prefix of <p:A> is not declared at line 2, column 3"},
        {"<Project><A:/></Project>", L"<A:> is not a name a namespace can hold"},
        {"<p:A xmlns:p='urn:p'><q:B xmlns:q='urn:q'/><q:C/></p:A>", L"the namespace prefix of <q:C> is not declared"},
    };
    for (const auto& c : cases) {
        const std::wstring error = ErrorOf(c.Bytes);
        EXPECT_NE(error.find(L"\"C:\\x\\Bad.dproj\" is not well-formed XML: "), std::wstring::npos) << c.Bytes;
        EXPECT_NE(error.find(c.Reason), std::wstring::npos) << c.Bytes << " -> " << Text::ToUtf8(error);
    }
}
