#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Win32Error.h"
#include "platform/XmlDocument.h"
#include "rtl/Text.h"

using namespace TestSupport;

namespace {

std::string Utf16Bytes(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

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
        EXPECT_EQ(doc->SaveToBytes(false), ReadFileBytes(path)) << Text::ToUtf8(name);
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
    EXPECT_EQ(config->Attribute(L"condition"), L"");
    EXPECT_EQ(config->Attribute(L"condition", true), L"'$(Config)'==''");
    EXPECT_EQ(config->Text(), L"Release");
    EXPECT_EQ(root.FirstChildElement(L"projectextensions"), nullptr);
    EXPECT_NE(root.FirstChildElement(L"projectextensions", true), nullptr);
}

TEST(XmlDocument, DetectsTheEncoding) {
    const std::wstring text = L"<Project><Name>Instalação ü €</Name></Project>\r\n";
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
        EXPECT_EQ(doc->SaveToBytes(false), bytes);
    }
}

TEST(XmlDocument, MalformedInputGivesAClearError) {
    const std::wstring mismatch = ErrorOf("<Project>\r\n  <A></B>\r\n</Project>");
    EXPECT_NE(mismatch.find(L"\"C:\\x\\Bad.dproj\" is not well-formed XML"), std::wstring::npos) << Text::ToUtf8(mismatch);
    EXPECT_NE(mismatch.find(L"line 2"), std::wstring::npos) << Text::ToUtf8(mismatch);
    for (const char* bad : {"<Project><A>", "", "just text", "<Project></Project><Second/>", "<Project a=\"1\" a=\"2\"/>",
                            "<!DOCTYPE Project [<!ENTITY e \"x\">]><Project/>"}) {
        EXPECT_NE(ErrorOf(bad).find(L"is not well-formed XML"), std::wstring::npos) << bad << " -> " << Text::ToUtf8(ErrorOf(bad));
    }
    EXPECT_THROW(XmlDocument::LoadFromFile(L"C:\\qz-no-such-folder\\P.dproj"), Win32Error);
}

TEST(XmlDocument, EditsKeepTheRestOfTheDocument) {
    const std::string source =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
        "  <!-- keep me -->\r\n"
        "  <PropertyGroup Condition=\"'$(A)'&lt;'2' and '&amp;'!=''\">\r\n"
        "    <Path>C:\\Old</Path>\r\n"
        "    <Empty/>\r\n"
        "  </PropertyGroup>\r\n"
        "  <PropertyGroup/>\r\n"
        "</Project>\r\n";
    auto doc = XmlDocument::LoadFromBytes(source, L"mem");
    XmlNode* group = doc->Root().FirstChildElement(L"PropertyGroup");
    group->FirstChildElement(L"Path")->SetText(L"C:\\New & <More>");
    group->FirstChildElement(L"Empty")->SetText(L"x");
    group->AppendElement(L"Added").SetText(L"1");
    doc->Root().ChildElements()[1]->AppendElement(L"First").SetText(L"2");
    const std::string expected =
        "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
        "  <!-- keep me -->\r\n"
        "  <PropertyGroup Condition=\"'$(A)'&lt;'2' and '&amp;'!=''\">\r\n"
        "    <Path>C:\\New &amp; &lt;More></Path>\r\n"
        "    <Empty>x</Empty>\r\n"
        "    <Added>1</Added>\r\n"
        "  </PropertyGroup>\r\n"
        "  <PropertyGroup>\r\n"
        "    <First>2</First>\r\n"
        "  </PropertyGroup>\r\n"
        "</Project>\r\n";
    EXPECT_EQ(doc->SaveToBytes(true), expected);
    // What was written reads back to the same values.
    auto again = XmlDocument::LoadFromBytes(expected, L"mem");
    EXPECT_EQ(again->Root().FirstChildElement(L"PropertyGroup")->FirstChildElement(L"Path")->Text(), L"C:\\New & <More>");
    EXPECT_EQ(again->Root().FirstChildElement(L"PropertyGroup")->Attribute(L"Condition"), L"'$(A)'<'2' and '&'!=''");
}
