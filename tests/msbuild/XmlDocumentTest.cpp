/*
 * Feeds XML to XmlDocument as bytes or as fixture files, then checks the tree it builds, the bytes
 * it saves and the errors it reports. Input for the round-trip tests must come back from
 * SaveToBytes unchanged, with its byte-order mark, declaration and line ends. Malformed input
 * mostly goes through ErrorOf, which turns the thrown EXmlError into its message so that a test
 * can search it for the reason, line and column. Two ways of counting columns meet here: a node's
 * StartPosition points just after its '<', while an error about a tag or comment points at the '<'
 * itself.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Win32Error.h"
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

// Writes a byte-order mark and then each 16-bit unit with its low byte first, so U+20AC becomes AC
// 20. Units are not checked or paired, which lets the tests below build input with a lone
// surrogate.
std::string Utf16Bytes(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Catches EXmlError alone: any other exception escapes and fails the calling test. The fixed path
// is part of the expected messages, so changing it here breaks the tests that search for
// "Bad.dproj".
std::wstring ErrorOf(const std::string& bytes) {
    try {
        XmlDocument::LoadFromBytes(bytes, L"C:\\x\\Bad.dproj");
    } catch (const EXmlError& e) {
        return e.Message();
    }
    // Input that loads without an error yields this marker. It contains none of the searched
    // reasons, so a wrongly accepted document fails the caller's find check.
    return L"(no error)";
}

}  // namespace

TEST(XmlDocument, ReadsAndWritesTheSampleFilesByteForByte) {
    // Real IDE files: CR LF line ends, comments, an XML declaration or none, empty elements.
    for (const wchar_t* name : {L"Package.dproj", L"Package.bdsproj", L"EnvOptions.proj"}) {
        const std::wstring path = FixtureDataFile(name);
        auto doc = XmlDocument::LoadFromFile(path);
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
    // Attribute names are matched by case unless the second argument is true, and a missing
    // attribute reads as an empty string rather than raising an error.
    EXPECT_EQ(config->Attribute(L"condition"), L"");
    EXPECT_EQ(config->Attribute(L"condition", true), L"'$(Config)'==''");
    EXPECT_EQ(config->Text(), L"Release");
    // Child elements follow the same rule as attributes, except that a missing one is reported as
    // a null pointer.
    EXPECT_EQ(root.FirstChildElement(L"projectextensions"), nullptr);
    EXPECT_NE(root.FirstChildElement(L"projectextensions", true), nullptr);
}

TEST(XmlDocument, DetectsTheEncoding) {
    const std::wstring text = L"<Project><Name>Instalação ü €</Name></Project>\r\n";
    // The forms are UTF-8 without and with a byte-order mark, UTF-16 with a mark alone and with a
    // declaration too, and UTF-8 with a declaration. The same Name text must come out of each, and
    // saving must neither add nor drop a mark or a declaration.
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
    struct Form {
        std::wstring Declaration;
        bool Utf16;
    } forms[] = {{L"", false}, {L"<?xml version=\"1.0\" encoding=\"utf-8\"?>", false}, {L"", true},
                 {L"<?xml version=\"1.0\" encoding=\"utf-16\"?>", true}};
    for (const auto& form : forms) {
        SCOPED_TRACE(Text::ToUtf8(form.Declaration) + (form.Utf16 ? " UTF-16" : " UTF-8"));
        // The declaration is encoded together with the body, so a form that names utf-16 really is
        // stored in UTF-16.
        const std::string bytes = form.Utf16 ? Utf16Bytes(form.Declaration + body) : Text::ToUtf8(form.Declaration + body);
        auto doc = XmlDocument::LoadFromBytes(bytes, L"mem");
        const XmlNode* a = doc->Root().FirstChildElement(L"A");
        ASSERT_NE(a, nullptr);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 30000 characters
        // or more on a failure.
        EXPECT_TRUE(a->Text() == text) << "the text came back changed";
        EXPECT_EQ(a->Attribute(L"x"), attribute);
        const unsigned lead = static_cast<unsigned>(form.Declaration.size());
        // "<Project>" fills columns 1 to 9 and the '<' of A stands in column 10, so its name
        // starts in column 11. The utf-8 declaration is 38 characters long and moves that to
        // column 49.
        EXPECT_EQ(a->StartPosition().Column, lead + 11);
        // Counted from the name A: five characters for A x=" and two for the closing "> give the 6
        // and the 1 around the attribute, then come the text, four for </A> and one for the '<' of
        // B. With the five-character attribute and no declaration, B is expected at text.size() +
        // 28. Columns count characters, not bytes, so UTF-8 and UTF-16 give the same number.
        const unsigned b = lead + 11 + 6 + static_cast<unsigned>(attribute.size()) + 1 + static_cast<unsigned>(text.size()) + 4 + 1;
        EXPECT_EQ(doc->Root().FirstChildElement(L"B")->StartPosition().Column, b);
        EXPECT_TRUE(doc->SaveToBytes() == bytes) << "saved differently";
    }
}

TEST(XmlDocument, MalformedInputGivesAClearError) {
    const std::wstring mismatch = ErrorOf("<Project>\r\n  <A></B>\r\n</Project>");
    EXPECT_NE(mismatch.find(L"\"C:\\x\\Bad.dproj\" is not well-formed XML"), std::wstring::npos) << Text::ToUtf8(mismatch);
    EXPECT_NE(mismatch.find(L"line 2"), std::wstring::npos) << Text::ToUtf8(mismatch);
    // In turn: elements left open, no input at all, text without markup, a second root, a repeated
    // attribute and a document type declaration. The last is refused although XML itself permits
    // it.
    for (const char* bad : {"<Project><A>", "", "just text", "<Project></Project><Second/>", "<Project a=\"1\" a=\"2\"/>",
                            "<!DOCTYPE Project [<!ENTITY e \"x\">]><Project/>"}) {
        EXPECT_NE(ErrorOf(bad).find(L"is not well-formed XML"), std::wstring::npos) << bad << " -> " << Text::ToUtf8(ErrorOf(bad));
    }
    // A file that cannot be opened is a system error, not an XML error, so callers that catch
    // EXmlError alone do not handle a missing file.
    EXPECT_THROW(XmlDocument::LoadFromFile(L"C:\\qz-no-such-folder\\P.dproj"), Win32Error);
}

TEST(XmlDocument, ATextThatEndsEarlyOrLeavesAnElementOpenIsRefusedAtOnce) {
    // What a crash or a full disk leaves behind: each one used to keep the parser reading forever, or to load.
    using namespace std::literals;
    // Bytes is a string_view because some cases contain zero bytes: the sv suffix keeps the full
    // length where a plain C string would end at the first zero. Reason is a part of the message,
    // so a case may leave out the position.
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
        const std::wstring error = ErrorOf(std::string(c.Bytes));
        EXPECT_NE(error.find(L"\"C:\\x\\Bad.dproj\" is not well-formed XML: "), std::wstring::npos) << c.Bytes;
        EXPECT_NE(error.find(c.Reason), std::wstring::npos) << c.Bytes << " -> " << Text::ToUtf8(error);
    }
    // Half of a surrogate pair is no character, and U+FFFE is a noncharacter that XML excludes.
    // Two halves in the right order, as in D800 DC00, form U+10000 and must load.
    EXPECT_NE(ErrorOf(Utf16Bytes(L"<a>\xD800</a>")).find(L"the character U+D800 is not allowed"), std::wstring::npos);
    EXPECT_NE(ErrorOf(Utf16Bytes(L"<a>\xFFFE</a>")).find(L"the character U+FFFE is not allowed"), std::wstring::npos);
    EXPECT_NO_THROW(XmlDocument::LoadFromBytes(Utf16Bytes(L"<a>\xD800\xDC00</a>"), L"pair"));
    // The same in UTF-16, where the markup takes two bytes a character.
    EXPECT_NE(ErrorOf(Utf16Bytes(L"<Project>\r\n  <A/>\r\n")).find(L"the element <Project> is closed"), std::wstring::npos);
}

TEST(XmlDocument, ElementsNestTwoHundredLevelsDeep) {
    auto nested = [](unsigned depth) {
        std::string s;
        for (unsigned i = 0; i < depth; ++i) s += "<e>";
        for (unsigned i = 0; i < depth; ++i) s += "</e>";
        return s;
    };
    EXPECT_NO_THROW(XmlDocument::LoadFromBytes(nested(200), L"mem"));
    // Each "<e>" takes three columns, so 200 of them fill columns 1 to 600 and the first element
    // too many opens at column 601.
    EXPECT_NE(ErrorOf(nested(201)).find(L"elements are nested deeper than 200 levels at line 1, column 601"), std::wstring::npos)
        << Text::ToUtf8(ErrorOf(nested(201)));
    // Far deeper, as a fuzzer would make it: refused before any tree is built.
    EXPECT_NE(ErrorOf(nested(100000)).find(L"nested deeper"), std::wstring::npos);
}

TEST(XmlDocument, WhitespaceBeforeTheRootElementIsKept) {
    // Files in the wild start with a line break or a tab before <Project> and no XML declaration.
    const std::wstring body = L"<Project>\r\n  <PropertyGroup>\r\n    <Path>C:\\Lib</Path>\r\n  </PropertyGroup>\r\n</Project>\r\n";
    struct Case {
        std::wstring Leading;
        unsigned PathLine;  // where <Path> stands in the source
    } cases[] = {{L"\t", 3}, {L"\r\n", 4}, {L"\r\n\r\n \t", 5}};
    for (const auto& c : cases) {
        for (const std::string& bytes : {Text::ToUtf8(c.Leading + body), "\xEF\xBB\xBF" + Text::ToUtf8(c.Leading + body),
                                         Utf16Bytes(c.Leading + body)}) {
            auto doc = XmlDocument::LoadFromBytes(bytes, L"mem");
            const XmlNode* path = doc->Root().FirstChildElement(L"PropertyGroup")->FirstChildElement(L"Path");
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(path->Text(), L"C:\\Lib");
            EXPECT_EQ(path->StartPosition().Line, c.PathLine);
            // Four blanks and the '<' come before the name, which gives column 6 whatever precedes
            // the root. The root itself moves: after one tab its name is in column 3, after a line
            // break in column 2.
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
