// Edits made on a project file's own text: only the changed span differs, byte for byte.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "msbuild/ProjectFileText.h"
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

namespace {
// The n-th element (document order) with that local name.
const XmlNode& Nth(const XmlDocument& doc, const std::wstring& name, int n = 0) {
    for (const XmlNode* node : doc.Elements())
        if (node->LocalName() == name && n-- == 0) return *node;
    throw std::runtime_error("no such element");
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "not unique: " << from;
    return text.replace(at, from.size(), to);
}

std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

// A file in the shapes real editors leave behind: byte-order mark, declaration, comments that hold tags, single
// and double quotes with '>' inside, character and entity references before the edited element on its line,
// CDATA, tabs, and CR LF, LF and lone CR line ends mixed.
const std::string kAwkward =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<!-- <DelphiLibraryPath>in a comment</DelphiLibraryPath> -->\r\n"
    "<Project xmlns='http://schemas.microsoft.com/developer/msbuild/2003' >\n"
    "\t<PropertyGroup Condition=\"'$(Platform)'=='Win32' and '$(X)'!='a>b'\">\r\n"
    "\t\t<Note>caf\xC3\xA9 &amp; cr\xC3\xA8me &#233;&#xE9;&gt;</Note><DelphiLibraryPath>$(BDS)\\lib;C:\\A&amp;B</DelphiLibraryPath>\r"
    "\t\t<Empty a='1' />\r\n"
    "\t\t<Script><![CDATA[<DelphiLibraryPath>not here</DelphiLibraryPath>]]></Script>\r\n"
    "\t</PropertyGroup>\r\n"
    "</Project>\r\n";
}  // namespace

TEST(ProjectFileText, SetsOneElementTextAndKeepsEveryOtherByte) {
    TProjectFileText text(kAwkward, L"awkward.proj");
    text.SetElementText(Nth(text.Document(), L"DelphiLibraryPath"), L"$(BDS)\\lib;C:\\Caf\u00E9 & <Co>");

    EXPECT_EQ(text.Bytes(), Replace(kAwkward, ">$(BDS)\\lib;C:\\A&amp;B<",
                                    ">$(BDS)\\lib;C:\\Caf\xC3\xA9 &amp; &lt;Co&gt;<"));
    // Without the declaration line; everything else the same.
    EXPECT_EQ(text.Bytes(true), Replace(Replace(kAwkward, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n", ""),
                                        ">$(BDS)\\lib;C:\\A&amp;B<", ">$(BDS)\\lib;C:\\Caf\xC3\xA9 &amp; &lt;Co&gt;<"));
    // The result reads back with the new text.
    auto again = XmlDocument::LoadFromBytes(text.Bytes(true), L"again");
    EXPECT_EQ(Nth(*again, L"DelphiLibraryPath").Text(), L"$(BDS)\\lib;C:\\Caf\u00E9 & <Co>");
}

TEST(ProjectFileText, GivesAnEmptyElementItsTextAndWritesLineBreaksAsReferences) {
    TProjectFileText text(kAwkward, L"awkward.proj");
    text.SetElementText(Nth(text.Document(), L"Empty"), L"one\rtwo");
    EXPECT_EQ(text.Bytes(), Replace(kAwkward, "<Empty a='1' />", "<Empty a='1' >one&#13;two</Empty>"));
}

TEST(ProjectFileText, AppendsAfterTheLastChildWithItsLayout) {
    TProjectFileText text(kAwkward, L"awkward.proj");
    text.AppendElement(Nth(text.Document(), L"PropertyGroup"), L"Win32LibraryPath", L"C:\\QZ");
    EXPECT_EQ(text.Bytes(), Replace(kAwkward, "]]></Script>\r\n", "]]></Script>\r\n\t\t<Win32LibraryPath>C:\\QZ</Win32LibraryPath>\r\n"));

    const std::string groups =
        "<Project>\r\n  <PropertyGroup/>\r\n  <PropertyGroup>\r\n  </PropertyGroup>\r\n</Project>";
    TProjectFileText empty(groups, L"groups.proj");
    empty.AppendElement(Nth(empty.Document(), L"PropertyGroup", 0), L"A", L"1");
    empty.AppendElement(Nth(empty.Document(), L"PropertyGroup", 1), L"B", L"2");
    EXPECT_EQ(empty.Bytes(), "<Project>\r\n  <PropertyGroup>\r\n    <A>1</A>\r\n  </PropertyGroup>\r\n"
                             "  <PropertyGroup>\r\n    <B>2</B>\r\n  </PropertyGroup>\r\n</Project>");
}

TEST(ProjectFileText, KeepsUtf16WithItsByteOrderMark) {
    const std::wstring source = L"<Project>\r\n  <P>\u00C5ngstr\u00F6m</P>\r\n</Project>\r\n";
    TProjectFileText text(Utf16(source, false), L"utf16.proj");
    text.SetElementText(Nth(text.Document(), L"P"), L"\u00E9t\u00E9");
    EXPECT_EQ(text.Bytes(true), Utf16(L"<Project>\r\n  <P>\u00E9t\u00E9</P>\r\n</Project>\r\n", false));
}

TEST(ProjectFileText, KeepsACodePageDeclarationAndWritesMissingCharactersAsReferences) {
    const std::string source = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Project><P>caf\xE9</P></Project>\n";
    try {
        XmlDocument::LoadFromBytes(source, L"ansi.proj");
    } catch (const EXmlError& e) {
        GTEST_SKIP() << "the system's XML parser cannot read windows-1252: " << e.what();
    }
    TProjectFileText text(source, L"ansi.proj");
    text.SetElementText(Nth(text.Document(), L"P"), L"\u00E9\u20AC\u2713");  // é and € exist in 1252, ✓ does not
    EXPECT_EQ(text.Bytes(true), Replace(source, ">caf\xE9<", ">\xE9\x80&#10003;<"));
}

TEST(ProjectFileText, RefusesTextThatXmlCannotHold) {
    TProjectFileText text(kAwkward, L"awkward.proj");
    EXPECT_THROW(text.SetElementText(Nth(text.Document(), L"Note"), std::wstring(L"a\x01z")), EXmlError);
    EXPECT_EQ(text.Bytes(), kAwkward);
}

TEST(ProjectFileText, MalformedTextIsRefusedWithTheParserError) {
    try {
        TProjectFileText text("<Project><PropertyGroup></Project>", L"broken.proj");
        FAIL() << "a malformed file was accepted";
    } catch (const EXmlError& e) {
        EXPECT_NE(e.Message().find(L"broken.proj"), std::wstring::npos) << e.what();
    }
}

TEST(ProjectFileText, EditsAFileThatStartsWithWhitespace) {
    // No declaration, a line break and a tab before <Project>: the parser's positions still point into this text.
    for (const std::string lead : {"\r\n", "\t", "\r\n\r\n  "}) {
        const std::string source = lead + "<Project><PropertyGroup>\r\n    <Path>C:\\Old</Path>\r\n  </PropertyGroup>\r\n</Project>\r\n";
        TProjectFileText text(source, L"lead.proj");
        text.SetElementText(Nth(text.Document(), L"Path"), L"C:\\New");
        text.AppendElement(Nth(text.Document(), L"PropertyGroup"), L"Added", L"1");
        EXPECT_EQ(text.Bytes(true), Replace(Replace(source, "C:\\Old", "C:\\New"), "</Path>\r\n",
                                            "</Path>\r\n    <Added>1</Added>\r\n"))
            << lead;
    }
}

TEST(ProjectFileText, EditsAfterALongNonAsciiPathOnTheSameLine) {
    // A library path of tens of thousands of characters with accented folder names, then the edited element.
    std::string path;
    while (path.size() < 40000) path += "C:\\Usu\xC3\xA1rios\\Jo\xC3\xA3o\\Instala\xC3\xA7\xC3\xA3o\\Lib;";
    const std::string source = "<Project>\r\n  <PropertyGroup><DelphiLibraryPath>" + path +
                               "</DelphiLibraryPath><DelphiBrowsingPath>C:\\Old</DelphiBrowsingPath></PropertyGroup>\r\n</Project>\r\n";
    TProjectFileText text(source, L"long.proj");
    EXPECT_TRUE(Nth(text.Document(), L"DelphiLibraryPath").Text() == Text::FromUtf8(path));
    text.SetElementText(Nth(text.Document(), L"DelphiBrowsingPath"), L"C:\\Novo\u00E9");
    text.SetElementText(Nth(text.Document(), L"DelphiLibraryPath"), L"C:\\Curto");
    EXPECT_EQ(text.Bytes(), Replace(Replace(source, ">C:\\Old<", ">C:\\Novo\xC3\xA9<"), ">" + path + "<", ">C:\\Curto<"));
}

TEST(ProjectFileText, RefusesBytesThatDoNotDecodeWithoutLoss) {
    // Bytes that do not come back the same when decoded (an invalid UTF-8 sequence, an odd last byte of UTF-16)
    // are read as other characters than they hold: a path list read from them and written back would change
    // them, or the file is not in the encoding it says.
    for (const std::string& bytes : {std::string("<Project><P>a\xC3</P><Q>x</Q></Project>"),
                                     std::string("<Project><P>\xED\xA0\x80</P></Project>"),
                                     Utf16(L"<Project><P>x</P></Project>", false) + "<"}) {
        EXPECT_THROW(TProjectFileText(bytes, L"bad.proj"), EXmlError) << bytes;
    }
}

TEST(ProjectFileText, TakesOverBytesAndEditsThemAsACopyWouldAndLeavesRefusedBytesAlone) {
    const std::string ascii = Replace(Replace(kAwkward, "caf\xC3\xA9", "cafe"), "cr\xC3\xA8me", "creme");
    const std::string utf16 = Utf16(Text::FromUtf8(Replace(kAwkward.substr(3), "\"utf-8\"", "\"utf-16\"")), false);
    for (const std::string& bytes : {ascii, ascii.substr(3), kAwkward, utf16}) {
        TProjectFileText copied(std::string_view(bytes), L"copied.proj");
        std::string handed = bytes;
        std::unique_ptr<TProjectFileText> takenText = TProjectFileText::TakeOver(std::move(handed), L"taken.proj");
        TProjectFileText& taken = *takenText;
        EXPECT_TRUE(handed.empty()) << "copied instead of taken over: " << bytes;
        for (TProjectFileText* text : {&copied, &taken})
            text->SetElementText(Nth(text->Document(), L"DelphiLibraryPath"), L"C:\\New");
        EXPECT_EQ(copied.Bytes(), taken.Bytes());
        EXPECT_EQ(copied.Bytes(true), taken.Bytes(true));
        EXPECT_NE(taken.Bytes(), bytes);
    }
    // Bytes that are refused (not well-formed, not valid in their encoding, in an encoding that cannot be
    // written) stay with the caller, who may read them another way.
    for (const std::string refused : {"<Project><P>x</Q></Project>", "<Project><P>a\xC3</P></Project>",
                                      "<?xml version=\"1.0\" encoding=\"utf-16\"?><Project/>"}) {
        std::string handed = refused;
        EXPECT_THROW(TProjectFileText::TakeOver(std::move(handed), L"bad.proj"), EXmlError) << refused;
        EXPECT_EQ(refused, handed);
    }
}

TEST(ProjectFileText, KeepsCharactersThatStraddleThePiecesALongFileIsDecodedAndWrittenIn) {
    // A long file is decoded, checked and written a piece at a time. Characters of several bytes, one outside
    // Latin-1 (which changes how the text is held once it has begun) and a surrogate pair are moved across the
    // places where those pieces meet, in UTF-8 and in UTF-16. The pair stands in a comment: Wine's parser gives
    // a character beyond U+FFFF in text content as one wrong character.
    const std::wstring head = L"<Project>\r\n  <PropertyGroup>\r\n    <Filler>";
    for (const bool utf16 : {false, true}) {
        for (const size_t boundary : {size_t(16384), size_t(32768)}) {
            for (size_t before = boundary - head.size() - 12; before <= boundary - head.size() + 1; ++before) {
                const std::wstring filler = std::wstring(before, L'a') + L"\u00E9\u20AC";
                const std::wstring source = head + filler + L"<!--\U0001F600-->" + std::wstring(40, L'b') +
                                            L"</Filler>\r\n    <Path>C:\\Old</Path>\r\n  </PropertyGroup>\r\n</Project>\r\n";
                const std::string bytes = utf16 ? Utf16(source, false) : Text::ToUtf8(source);
                TProjectFileText text(bytes, L"long.proj");
                EXPECT_TRUE(Nth(text.Document(), L"Filler").Text() == filler + std::wstring(40, L'b')) << utf16 << " " << before;
                text.SetElementText(Nth(text.Document(), L"Path"), L"C:\\Novo");
                const std::wstring edited = Text::ReplaceAll(source, L">C:\\Old<", L">C:\\Novo<");
                EXPECT_TRUE(text.Bytes() == (utf16 ? Utf16(edited, false) : Text::ToUtf8(edited))) << utf16 << " " << before;
            }
        }
    }
}
