#include "platform/XmlDocument.h"

#include <windows.h>
#include <shlwapi.h>
#include <xmllite.h>

#include "platform/FileSystem.h"
#include "platform/SystemLibrary.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace {

using CreateXmlReaderFn = HRESULT(WINAPI*)(REFIID riid, void** ppvObject, IMalloc* pMalloc);

// MinGW ships no import library for xmllite.dll, so its one entry point is looked up at run time, once.
CreateXmlReaderFn XmlLiteCreateReader() {
    static unique_hmodule module = SystemLibrary::Load(L"xmllite.dll");
    static CreateXmlReaderFn create = SystemLibrary::Function<CreateXmlReaderFn>(module, "CreateXmlReader");
    if (!create) throw EXmlError(L"The XML parser xmllite.dll cannot be loaded: " + SystemErrorMessage(GetLastError()));
    return create;
}

std::wstring Describe(HRESULT hr) {
    switch (static_cast<unsigned long>(hr)) {
        case MX_E_INPUTEND: return L"unexpected end of the document";
        case MX_E_ENCODING: return L"the text cannot be decoded";
        case MX_E_ENCODINGSWITCH: return L"the encoding cannot be switched";
        case MX_E_ENCODINGSIGNATURE: return L"unrecognised encoding";
        case WC_E_WHITESPACE: return L"whitespace expected";
        case WC_E_SEMICOLON: return L"';' expected";
        case WC_E_GREATERTHAN: return L"'>' expected";
        case WC_E_QUOTE: return L"quote expected";
        case WC_E_EQUAL: return L"'=' expected";
        case WC_E_LESSTHAN: return L"'<' not allowed here";
        case WC_E_XMLCHARACTER: return L"invalid character";
        case WC_E_NAMECHARACTER: return L"invalid name character";
        case WC_E_SYNTAX: return L"syntax error";
        case WC_E_COMMENT: return L"invalid comment";
        case WC_E_NAME: return L"name expected";
        case WC_E_ROOTELEMENT: return L"invalid root element (none, or more than one)";
        case WC_E_ELEMENTMATCH: return L"end tag does not match the start tag";
        case WC_E_UNIQUEATTRIBUTE: return L"duplicate attribute";
        case WC_E_XMLDECL: return L"invalid XML declaration";
        case WC_E_ENCNAME: return L"invalid encoding name";
        case WC_E_UNDECLAREDENTITY: return L"undeclared entity";
        case WC_E_DTDPROHIBITED: return L"document type definitions are not allowed";
        case NC_E_UNDECLAREDPREFIX: return L"undeclared namespace prefix";
        case static_cast<unsigned long>(E_INVALIDARG): return L"invalid content";
        default: return L"malformed document";
    }
}

std::wstring ReaderText(HRESULT hr, const wchar_t* text, UINT length) {
    return SUCCEEDED(hr) && text ? std::wstring(text, length) : std::wstring();
}

bool SameName(std::wstring_view a, std::wstring_view b, bool ignoreCase) { return ignoreCase ? Text::SameText(a, b) : a == b; }

}  // namespace

// Builds the node tree from the XmlLite reader's events.
class XmlTreeBuilder {
public:
    XmlTreeBuilder(XmlDocument& doc, IXmlReader* reader, const std::wstring& source) : FDoc(doc), FReader(reader), FSource(source) {}

    void Run() {
        XmlNodeType type;
        HRESULT hr;
        std::vector<XmlNode*> open{&FDoc.FDocument};
        while ((hr = FReader->Read(&type)) == S_OK) {
            XmlNode* parent = open.back();
            switch (type) {
                case XmlNodeType_Element: {
                    auto node = std::make_unique<XmlNode>(XmlNodeKind::Element, parent);
                    node->FName = Get(&IXmlReader::GetQualifiedName);
                    node->FLocalName = Get(&IXmlReader::GetLocalName);
                    node->FNamespaceUri = Get(&IXmlReader::GetNamespaceUri);
                    node->FWrittenEmpty = FReader->IsEmptyElement();
                    node->FStartPosition = Position();
                    ReadAttributes(*node);
                    XmlNode* raw = node.get();
                    if (parent == &FDoc.FDocument) {
                        if (FDoc.FRoot) Fail(WC_E_ROOTELEMENT);
                        FDoc.FRoot = raw;
                    }
                    parent->FChildren.push_back(std::move(node));
                    if (!raw->FWrittenEmpty) open.push_back(raw);
                    break;
                }
                case XmlNodeType_EndElement:
                    if (open.size() < 2 || Get(&IXmlReader::GetQualifiedName) != parent->FName) Fail(WC_E_ELEMENTMATCH);
                    parent->FEndPosition = Position();
                    open.pop_back();
                    break;
                case XmlNodeType_Text:
                    Add(parent, XmlNodeKind::Text);
                    break;
                case XmlNodeType_CDATA:
                    Add(parent, XmlNodeKind::CData);
                    break;
                case XmlNodeType_Whitespace:
                    Add(parent, XmlNodeKind::Whitespace);
                    break;
                case XmlNodeType_Comment:
                    Add(parent, XmlNodeKind::Comment);
                    break;
                case XmlNodeType_ProcessingInstruction: {
                    XmlNode& pi = Add(parent, XmlNodeKind::ProcessingInstruction);
                    pi.FName = Get(&IXmlReader::GetLocalName);
                    break;
                }
                case XmlNodeType_XmlDeclaration: {
                    auto node = std::make_unique<XmlNode>(XmlNodeKind::XmlDeclaration, parent);
                    ReadAttributes(*node);
                    parent->FChildren.push_back(std::move(node));
                    break;
                }
                default:
                    break;
            }
        }
        if (FAILED(hr)) Fail(hr);
        if (open.size() != 1) Fail(MX_E_INPUTEND);
        if (!FDoc.FRoot) Fail(WC_E_ROOTELEMENT);
    }

private:
    using Getter = HRESULT (STDMETHODCALLTYPE IXmlReader::*)(const WCHAR**, UINT*);

    std::wstring Get(Getter getter) {
        const WCHAR* text = nullptr;
        UINT length = 0;
        HRESULT hr = (FReader->*getter)(&text, &length);
        if (FAILED(hr)) Fail(hr);
        return ReaderText(hr, text, length);
    }

    XmlSourcePosition Position() {
        XmlSourcePosition p;
        UINT line = 0, column = 0;
        if (SUCCEEDED(FReader->GetLineNumber(&line)) && SUCCEEDED(FReader->GetLinePosition(&column))) p = {line, column};
        return p;
    }

    XmlNode& Add(XmlNode* parent, XmlNodeKind kind) {
        auto node = std::make_unique<XmlNode>(kind, parent);
        node->FValue = Get(&IXmlReader::GetValue);
        parent->FChildren.push_back(std::move(node));
        return *parent->FChildren.back();
    }

    void ReadAttributes(XmlNode& node) {
        for (HRESULT hr = FReader->MoveToFirstAttribute(); hr == S_OK; hr = FReader->MoveToNextAttribute()) {
            XmlAttribute a;
            a.Name = Get(&IXmlReader::GetQualifiedName);
            a.LocalName = Get(&IXmlReader::GetLocalName);
            a.Value = Get(&IXmlReader::GetValue);
            // Not every XmlLite build reports a repeated attribute itself.
            for (const auto& earlier : node.FAttributes)
                if (earlier.Name == a.Name) Fail(WC_E_UNIQUEATTRIBUTE);
            node.FAttributes.push_back(std::move(a));
        }
        FReader->MoveToElement();
    }

    [[noreturn]] void Fail(HRESULT hr) {
        UINT line = 0, column = 0;
        FReader->GetLineNumber(&line);
        FReader->GetLinePosition(&column);
        throw EXmlError(Text::Format(L"\"%ls\" is not well-formed XML: %ls at line %u, column %u (error 0x%08lX)",
                                     FSource.c_str(), Describe(hr).c_str(), line, column, static_cast<unsigned long>(hr)));
    }

    XmlDocument& FDoc;
    IXmlReader* FReader;
    const std::wstring& FSource;
};

std::unique_ptr<XmlDocument> XmlDocument::LoadFromFile(const std::wstring& fileName) {
    std::unique_ptr<XmlDocument> doc = LoadFromBytes(FileSystem::ReadAllBytes(fileName), fileName);
    doc->FFileName = fileName;
    return doc;
}

std::unique_ptr<XmlDocument> XmlDocument::LoadFromBytes(std::string_view bytes, const std::wstring& sourceName) {
    std::unique_ptr<XmlDocument> doc(new XmlDocument());
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        doc->FEncoding = Encoding::Utf8Bom;
        doc->FCrLf = bytes.find("\r\n") != std::string_view::npos;
    } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
        doc->FEncoding = Encoding::Utf16Bom;
        doc->FCrLf = bytes.find(std::string_view("\r\0\n\0", 4)) != std::string_view::npos;
    } else {
        doc->FCrLf = bytes.find("\r\n") != std::string_view::npos;
    }

    ComPtr<IStream> stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    if (!stream) throw EXmlError(L"Out of memory reading \"" + sourceName + L"\"");
    ComPtr<IXmlReader> reader;
    HRESULT hr = XmlLiteCreateReader()(__uuidof(IXmlReader), reader.put_void(), nullptr);
    if (FAILED(hr)) throw EXmlError(Text::Format(L"The XML parser cannot be created (error 0x%08lX)", static_cast<unsigned long>(hr)));
    // Project files never need a document type definition; refusing them also rules out entity expansion.
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    hr = reader->SetInput(stream.get());
    if (FAILED(hr)) throw EXmlError(Text::Format(L"\"%ls\" cannot be read as XML (error 0x%08lX)", sourceName.c_str(), static_cast<unsigned long>(hr)));
    XmlTreeBuilder(*doc, reader.get(), sourceName).Run();
    return doc;
}

std::wstring XmlNode::Attribute(std::wstring_view localName, bool ignoreCase) const {
    for (const auto& a : FAttributes)
        if (SameName(a.LocalName, localName, ignoreCase)) return a.Value;
    return {};
}

bool XmlNode::HasAttribute(std::wstring_view localName, bool ignoreCase) const {
    for (const auto& a : FAttributes)
        if (SameName(a.LocalName, localName, ignoreCase)) return true;
    return false;
}

std::vector<XmlNode*> XmlNode::ChildElements() const {
    std::vector<XmlNode*> r;
    for (const auto& c : FChildren)
        if (c->IsElement()) r.push_back(c.get());
    return r;
}

XmlNode* XmlNode::FirstChildElement(std::wstring_view localName, bool ignoreCase) const {
    for (const auto& c : FChildren)
        if (c->IsElement() && SameName(c->FLocalName, localName, ignoreCase)) return c.get();
    return nullptr;
}

std::wstring XmlNode::Text() const {
    std::wstring r;
    for (const auto& c : FChildren)
        if (c->FType == XmlNodeKind::Text || c->FType == XmlNodeKind::CData || c->FType == XmlNodeKind::Whitespace) r += c->FValue;
    return r;
}

void XmlNode::SetText(std::wstring text) {
    FChildren.clear();
    FWrittenEmpty = false;
    if (text.empty()) return;
    auto node = std::make_unique<XmlNode>(XmlNodeKind::Text, this);
    node->FValue = std::move(text);
    FChildren.push_back(std::move(node));
}

XmlNode& XmlNode::AppendElement(const std::wstring& name) {
    auto element = std::make_unique<XmlNode>(XmlNodeKind::Element, this);
    const size_t colon = FName.find(L':');
    element->FName = colon == std::wstring::npos ? name : FName.substr(0, colon + 1) + name;
    element->FLocalName = name;
    element->FNamespaceUri = FNamespaceUri;
    element->FWrittenEmpty = true;
    XmlNode& result = *element;
    auto whitespace = [this](std::wstring text) {
        auto ws = std::make_unique<XmlNode>(XmlNodeKind::Whitespace, this);
        ws->FValue = std::move(text);
        return ws;
    };

    size_t last = FChildren.size();
    for (size_t i = FChildren.size(); i-- > 0;)
        if (FChildren[i]->IsElement()) {
            last = i;
            break;
        }
    if (last < FChildren.size()) {
        // Indent like the last element child and keep what follows it (the break before the end tag).
        const bool indented = last > 0 && FChildren[last - 1]->FType == XmlNodeKind::Whitespace;
        auto at = FChildren.begin() + static_cast<std::ptrdiff_t>(last + 1);
        at = FChildren.insert(at, std::move(element));
        if (indented) FChildren.insert(at, whitespace(FChildren[last - 1]->FValue));
    } else {
        // The first child: one level deeper than this element's own indentation.
        std::wstring own = L"\n";
        if (FParent) {
            const auto& siblings = FParent->FChildren;
            for (size_t i = 0; i < siblings.size(); ++i)
                if (siblings[i].get() == this && i > 0 && siblings[i - 1]->FType == XmlNodeKind::Whitespace) own = siblings[i - 1]->FValue;
        }
        FChildren.clear();
        FWrittenEmpty = false;
        FChildren.push_back(whitespace(own + L"  "));
        FChildren.push_back(std::move(element));
        FChildren.push_back(whitespace(own));
    }
    return result;
}
