#include "platform/XmlDocument.h"

#include <windows.h>
#include <xmllite.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/FileSystem.h"
#include "platform/SystemLibrary.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "platform/WineHost.h"
#include "platform/XmlAsciiInput.h"
#include "platform/XmlStructure.h"
#include "rtl/Text.h"

namespace {

using CreateXmlReaderFn = HRESULT(WINAPI*)(REFIID riid, void** ppvObject, IMalloc* pMalloc);

// MinGW ships no import library for xmllite.dll, so its one entry point is looked up at run time, once.
CreateXmlReaderFn XmlLiteCreateReader() {
    static unique_hmodule module = SystemLibrary::Load(L"xmllite.dll");
    static CreateXmlReaderFn create = SystemLibrary::Function<CreateXmlReaderFn>(module, "CreateXmlReader");
    if (!create) RAISE(EXmlError, L"The XML parser xmllite.dll cannot be loaded: " + SystemErrorMessage(GetLastError()));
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
        case SC_E_MAXELEMENTDEPTH: return L"elements are nested too deeply";
        case NC_E_UNDECLAREDPREFIX: return L"undeclared namespace prefix";
        case static_cast<unsigned long>(E_INVALIDARG): return L"invalid content";
        default: return L"malformed document";
    }
}

std::wstring ReaderText(HRESULT hr, const wchar_t* text, UINT length) {
    return SUCCEEDED(hr) && text ? std::wstring(text, length) : std::wstring();
}

bool SameName(std::wstring_view a, std::wstring_view b, bool ignoreCase) { return ignoreCase ? Text::SameText(a, b) : a == b; }

// The value of the encoding of an XML declaration at the start of text, and where it stands; nothing without one.
struct DeclaredEncoding {
    size_t Start;
    size_t Length;
};
template <typename String>
std::optional<DeclaredEncoding> FindDeclaredEncoding(const String& text) {
    using Char = typename String::value_type;
    const Char start[] = {'<', '?', 'x', 'm', 'l', 0}, close[] = {'?', '>', 0}, name[] = {'e', 'n', 'c', 'o', 'd', 'i', 'n', 'g', 0},
               quotes[] = {'"', '\'', 0};
    if (text.compare(0, 5, start) != 0) return std::nullopt;
    const size_t end = text.find(close), at = text.find(name, 5);
    if (end == String::npos || at == String::npos || at > end) return std::nullopt;
    const size_t open = text.find_first_of(quotes, at);
    const size_t shut = open == String::npos ? String::npos : text.find(text[open], open + 1);
    if (shut == String::npos || shut > end) return std::nullopt;
    return DeclaredEncoding{open + 1, shut - open - 1};
}

// UTF-16 text (without byte-order mark) as UTF-8, its XML declaration naming UTF-8 in as many characters as before
// (so that positions stay the same); originalEncoding receives what the declaration named.
std::string Utf16AsUtf8(std::string_view bytes, bool bigEndian, std::wstring& originalEncoding) {
    std::wstring text = Text::FromUtf16Bytes(bytes, bigEndian);
    if (const auto encoding = FindDeclaredEncoding(text)) {
        originalEncoding = text.substr(encoding->Start, encoding->Length);
        std::wstring value = L"UTF-8";
        value += text[encoding->Start + encoding->Length];
        value.append(encoding->Length > 5 ? encoding->Length - 5 : 0, L' ');
        text.replace(encoding->Start, encoding->Length + 1, value);
    }
    return Text::ToUtf8(text);
}

// Whether the bytes' XML declaration names an encoding other than UTF-8 (a code page, read byte for byte).
bool DeclaresOtherThanUtf8(std::string_view bytes) {
    const auto encoding = FindDeclaredEncoding(bytes);
    if (!encoding) return false;
    const std::wstring name = Text::FromUtf8(bytes.substr(encoding->Start, encoding->Length));
    return !Text::SameText(name, L"utf-8") && !Text::SameText(name, L"utf8");
}

// The bytes handed to the parser, read where they are (a memory stream would take a copy of them). It lives on
// the stack of the load, which releases the parser, and with it the parser's reference, first.
class TBytesStream final : public ISequentialStream {
public:
    explicit TBytesStream(std::string_view bytes) : FBytes(bytes) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(ISequentialStream))) {
            *object = static_cast<ISequentialStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
    ULONG STDMETHODCALLTYPE Release() override { return --FReferences; }

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
        if (!buffer) return STG_E_INVALIDPOINTER;
        const size_t n = std::min<size_t>(size, FBytes.size());
        memcpy(buffer, FBytes.data(), n);
        FBytes.remove_prefix(n);
        if (read) *read = static_cast<ULONG>(n);
        return S_OK;  // fewer bytes than asked for: the end, as a memory stream reports it
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

private:
    std::string_view FBytes;
    ULONG FReferences = 1;
};

}  // namespace

const std::wstring XmlNode::NoName;

// Builds the node tree from the XmlLite reader's events.
class XmlTreeBuilder {
public:
    // The reader is given the text after `skipped`, whitespace that comes before it in the source.
    XmlTreeBuilder(XmlDocument& doc, IXmlReader* reader, const std::wstring& source, size_t length,
                   const XmlStructure::LeadingWhitespace& skipped, const TXmlAsciiInput* ascii)
        : FDoc(doc), FReader(reader), FSource(source), FLength(length), FSkipped(skipped), FAscii(ascii) {}

    void Run() {
        XmlNodeType type;
        HRESULT hr;
        std::vector<XmlNode*> open{&FDoc.FDocument};
        // Every node the reader reports takes at least one character of the text, so a reader that reports more
        // nodes than that has stopped moving (Wine's does so at an unexpected end) and is not asked any further.
        size_t budget = FLength + 16;
        while ((hr = FReader->Read(&type)) == S_OK) {
            if (budget-- == 0) Fail(MX_E_INPUTEND);
            XmlNode* parent = open.back();
            switch (type) {
                case XmlNodeType_Element: {
                    auto node = std::make_unique<XmlNode>(XmlNodeKind::Element, parent);
                    node->FName = FDoc.Name(Get(&IXmlReader::GetQualifiedName));
                    node->FLocalName = FDoc.Name(Get(&IXmlReader::GetLocalName));
                    node->FNamespaceUri = FDoc.Name(Get(&IXmlReader::GetNamespaceUri));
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
                    if (open.size() < 2 || Get(&IXmlReader::GetQualifiedName) != *parent->FName) Fail(WC_E_ELEMENTMATCH);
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
                    pi.FName = FDoc.Name(Get(&IXmlReader::GetLocalName));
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
        if (SUCCEEDED(FReader->GetLineNumber(&line)) && SUCCEEDED(FReader->GetLinePosition(&column))) p = InSource(line, column);
        return p;
    }

    // A position of the text the reader was given, as a position of the source.
    XmlSourcePosition InSource(unsigned line, unsigned column) const {
        if (line == 0) return {line, column};
        if (FAscii) column = FAscii->OriginalColumn(line, column);
        return {line + FSkipped.Lines, line == 1 ? column + FSkipped.Columns : column};
    }

    XmlNode& Add(XmlNode* parent, XmlNodeKind kind) {
        auto node = std::make_unique<XmlNode>(kind, parent);
        node->FValue = TCompactText(Get(&IXmlReader::GetValue));
        parent->FChildren.push_back(std::move(node));
        return *parent->FChildren.back();
    }

    void ReadAttributes(XmlNode& node) {
        for (HRESULT hr = FReader->MoveToFirstAttribute(); hr == S_OK; hr = FReader->MoveToNextAttribute()) {
            const std::wstring* name = FDoc.Name(Get(&IXmlReader::GetQualifiedName));
            const std::wstring* localName = FDoc.Name(Get(&IXmlReader::GetLocalName));
            // Not every XmlLite build reports a repeated attribute itself.
            for (const auto& earlier : node.FAttributes)
                if (&earlier.Name() == name) Fail(WC_E_UNIQUEATTRIBUTE);
            node.FAttributes.emplace_back(name, localName).Value = Get(&IXmlReader::GetValue);
        }
        FReader->MoveToElement();
    }

    [[noreturn]] void Fail(HRESULT hr) {
        UINT line = 0, column = 0;
        FReader->GetLineNumber(&line);
        FReader->GetLinePosition(&column);
        const XmlSourcePosition at = InSource(line, column);
        RAISE(EXmlError, Text::Format(L"\"%ls\" is not well-formed XML: %ls at line %u, column %u (error 0x%08lX)",
                                     FSource.c_str(), Describe(hr).c_str(), at.Line, at.Column, static_cast<unsigned long>(hr)));
    }

    XmlDocument& FDoc;
    IXmlReader* FReader;
    const std::wstring& FSource;
    size_t FLength;
    XmlStructure::LeadingWhitespace FSkipped;
    const TXmlAsciiInput* FAscii;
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

    // The outline first: a text that ends early must never reach the parser (see XmlStructure.h).
    const XmlStructure::Layout layout = XmlStructure::DetectLayout(bytes);
    if (const auto problem = XmlStructure::Check(bytes, layout))
        RAISE(EXmlError, Text::Format(L"\"%ls\" is not well-formed XML: %ls at line %u, column %u", sourceName.c_str(),
                                     problem->What.c_str(), problem->Line, problem->Column));

    // Whitespace before the root element is kept as a node and not handed to the parser.
    XmlStructure::LeadingWhitespace skipped;
    std::string_view parsed = bytes;
    std::string withoutWhitespace;
    if (const auto whitespace = XmlStructure::FindLeadingWhitespace(bytes, layout)) {
        skipped = *whitespace;
        auto node = std::make_unique<XmlNode>(XmlNodeKind::Whitespace, &doc->FDocument);
        // Line ends as the parser reports them in every other node: one line feed each.
        node->FValue = TCompactText(Text::ReplaceAll(Text::ReplaceAll(skipped.Text, L"\r\n", L"\n"), L"\r", L"\n"));
        doc->FDocument.FChildren.push_back(std::move(node));
        withoutWhitespace = std::string(bytes.substr(0, layout.BomLength)) + std::string(bytes.substr(layout.BomLength + skipped.Bytes));
        parsed = withoutWhitespace;
    }

    // Wine's XmlLite misreads long non-ASCII text, in UTF-16 worse than in UTF-8 (see XmlAsciiInput.h): it is given
    // the document in UTF-8 with those characters written as references. Windows' XmlLite reads it as it is.
    std::optional<TXmlAsciiInput> ascii;
    std::wstring declaredEncoding;
    std::string handed;
    if (WineHost::Running()) {
        const bool utf16 = layout.Kind != XmlStructure::Units::Bytes;
        const std::string_view body = parsed.substr(layout.BomLength);
        if (utf16 || !DeclaresOtherThanUtf8(body)) {
            const std::string utf8 = utf16 ? Utf16AsUtf8(body, layout.Kind == XmlStructure::Units::Utf16BE, declaredEncoding) : std::string();
            ascii = TXmlAsciiInput::Make(utf16 ? std::string_view(utf8) : body);
            if (ascii || utf16) {
                handed = "\xEF\xBB\xBF" + (ascii ? ascii->Bytes() : utf8);
                parsed = handed;
            }
        }
    }

    TBytesStream stream(parsed);
    ComPtr<IXmlReader> reader;
    HRESULT hr = XmlLiteCreateReader()(__uuidof(IXmlReader), reader.put_void(), nullptr);
    if (FAILED(hr)) RAISE(EXmlError, Text::Format(L"The XML parser cannot be created (error 0x%08lX)", static_cast<unsigned long>(hr)));
    // Project files never need a document type definition; refusing them also rules out entity expansion.
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    hr = reader->SetInput(&stream);
    if (FAILED(hr)) RAISE(EXmlError, Text::Format(L"\"%ls\" cannot be read as XML (error 0x%08lX)", sourceName.c_str(), static_cast<unsigned long>(hr)));
    XmlTreeBuilder(*doc, reader.get(), sourceName, parsed.size(), skipped, ascii ? &*ascii : nullptr).Run();
    // The declaration as written, not as the parser was given it.
    if (!declaredEncoding.empty()) {
        for (auto& top : doc->FDocument.FChildren)
            if (top->FType == XmlNodeKind::XmlDeclaration)
                for (auto& attribute : top->FAttributes)
                    if (attribute.LocalName() == L"encoding") attribute.Value = declaredEncoding;
    }
    return doc;
}

std::wstring XmlNode::Attribute(std::wstring_view localName, bool ignoreCase) const {
    for (const auto& a : FAttributes)
        if (SameName(a.LocalName(), localName, ignoreCase)) return a.Value;
    return {};
}

bool XmlNode::HasAttribute(std::wstring_view localName, bool ignoreCase) const {
    for (const auto& a : FAttributes)
        if (SameName(a.LocalName(), localName, ignoreCase)) return true;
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
        if (c->IsElement() && SameName(*c->FLocalName, localName, ignoreCase)) return c.get();
    return nullptr;
}

std::wstring XmlNode::Text() const {
    std::wstring r;
    for (const auto& c : FChildren)
        if (c->FType == XmlNodeKind::Text || c->FType == XmlNodeKind::CData || c->FType == XmlNodeKind::Whitespace) c->FValue.AppendTo(r);
    return r;
}

void XmlNode::SetText(std::wstring text) {
    FChildren.clear();
    FWrittenEmpty = false;
    if (text.empty()) return;
    auto node = std::make_unique<XmlNode>(XmlNodeKind::Text, this);
    node->FValue = TCompactText(text);
    FChildren.push_back(std::move(node));
}

