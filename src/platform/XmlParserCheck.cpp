#include "platform/XmlParserCheck.h"

#include <windows.h>
#include <xmllite.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/SystemLibrary.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "platform/WineHost.h"
#include "platform/XmlAsciiInput.h"
#include "platform/XmlDocument.h"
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
// (so that positions stay the same).
std::string Utf16AsUtf8(std::string_view bytes, bool bigEndian) {
    std::wstring text = Text::FromUtf16Bytes(bytes, bigEndian);
    if (const auto encoding = FindDeclaredEncoding(text)) {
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

// The bytes handed to the parser, read where they are (a memory stream would take a copy of them), one piece
// after the other. It lives on the stack of the check, which releases the parser, and with it the parser's
// reference, first.
class TPiecesStream final : public ISequentialStream {
public:
    explicit TPiecesStream(std::vector<std::string_view> pieces) : FPieces(std::move(pieces)) {}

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
        size_t done = 0;
        while (done < size && FNext < FPieces.size()) {
            std::string_view& piece = FPieces[FNext];
            const size_t n = std::min<size_t>(size - done, piece.size());
            memcpy(static_cast<char*>(buffer) + done, piece.data(), n);
            piece.remove_prefix(n);
            done += n;
            if (piece.empty()) ++FNext;
        }
        if (read) *read = static_cast<ULONG>(done);
        return S_OK;  // fewer bytes than asked for: the end, as a memory stream reports it
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

private:
    std::vector<std::string_view> FPieces;
    size_t FNext = 0;
    ULONG FReferences = 1;
};

// Reads every node the parser reports and checks what not every XmlLite build checks itself: one root element,
// end tags that match, no attribute given twice.
class TReading {
public:
    // The reader is given the text after `skipped`, whitespace that comes before it in the source.
    TReading(IXmlReader* reader, const std::wstring& source, size_t length, const XmlStructure::LeadingWhitespace& skipped,
             const TXmlAsciiInput* ascii)
        : FReader(reader), FSource(source), FLength(length), FSkipped(skipped), FAscii(ascii) {}

    void Run() {
        XmlNodeType type;
        HRESULT hr;
        std::vector<std::wstring> open;  // the qualified names of the elements not yet closed
        bool root = false;
        // Every node the reader reports takes at least one character of the text, so a reader that reports more
        // nodes than that has stopped moving (Wine's does so at an unexpected end) and is not asked any further.
        size_t budget = FLength + 16;
        while ((hr = FReader->Read(&type)) == S_OK) {
            if (budget-- == 0) Fail(MX_E_INPUTEND);
            switch (type) {
                case XmlNodeType_Element: {
                    std::wstring name = Get(&IXmlReader::GetQualifiedName);
                    const bool empty = FReader->IsEmptyElement();
                    if (open.empty()) {
                        if (root) Fail(WC_E_ROOTELEMENT);
                        root = true;
                    }
                    ReadAttributes();
                    if (!empty) open.push_back(std::move(name));
                    break;
                }
                case XmlNodeType_EndElement:
                    if (open.empty() || Get(&IXmlReader::GetQualifiedName) != open.back()) Fail(WC_E_ELEMENTMATCH);
                    open.pop_back();
                    break;
                case XmlNodeType_Text:
                case XmlNodeType_CDATA:
                case XmlNodeType_Whitespace:
                case XmlNodeType_Comment:
                    Touch(&IXmlReader::GetValue);
                    break;
                case XmlNodeType_ProcessingInstruction:
                    Touch(&IXmlReader::GetLocalName);
                    Touch(&IXmlReader::GetValue);
                    break;
                case XmlNodeType_XmlDeclaration:
                    ReadAttributes();
                    break;
                default:
                    break;
            }
        }
        if (FAILED(hr)) Fail(hr);
        if (!open.empty()) Fail(MX_E_INPUTEND);
        if (!root) Fail(WC_E_ROOTELEMENT);
    }

private:
    using Getter = HRESULT (STDMETHODCALLTYPE IXmlReader::*)(const WCHAR**, UINT*);

    // Asks for a value, which makes the parser read it (and report what is wrong with it), without keeping it.
    void Touch(Getter getter) {
        const WCHAR* text = nullptr;
        UINT length = 0;
        const HRESULT hr = (FReader->*getter)(&text, &length);
        if (FAILED(hr)) Fail(hr);
    }

    std::wstring Get(Getter getter) {
        const WCHAR* text = nullptr;
        UINT length = 0;
        const HRESULT hr = (FReader->*getter)(&text, &length);
        if (FAILED(hr)) Fail(hr);
        return text ? std::wstring(text, length) : std::wstring();
    }

    void ReadAttributes() {
        std::vector<std::wstring> names;
        for (HRESULT hr = FReader->MoveToFirstAttribute(); hr == S_OK; hr = FReader->MoveToNextAttribute()) {
            std::wstring name = Get(&IXmlReader::GetQualifiedName);
            // Not every XmlLite build reports a repeated attribute itself.
            if (std::find(names.begin(), names.end(), name) != names.end()) Fail(WC_E_UNIQUEATTRIBUTE);
            Touch(&IXmlReader::GetValue);
            names.push_back(std::move(name));
        }
        FReader->MoveToElement();
    }

    // A position of the text the reader was given, as a position of the source.
    XmlSourcePosition InSource(unsigned line, unsigned column) const {
        if (line == 0) return {line, column};
        if (FAscii) column = FAscii->OriginalColumn(line, column);
        return {line + FSkipped.Lines, line == 1 ? column + FSkipped.Columns : column};
    }

    [[noreturn]] void Fail(HRESULT hr) {
        UINT line = 0, column = 0;
        FReader->GetLineNumber(&line);
        FReader->GetLinePosition(&column);
        const XmlSourcePosition at = InSource(line, column);
        RAISE(EXmlError, Text::Format(L"\"%ls\" is not well-formed XML: %ls at line %u, column %u (error 0x%08lX)",
                                     FSource.c_str(), Describe(hr).c_str(), at.Line, at.Column, static_cast<unsigned long>(hr)));
    }

    IXmlReader* FReader;
    const std::wstring& FSource;
    size_t FLength;
    XmlStructure::LeadingWhitespace FSkipped;
    const TXmlAsciiInput* FAscii;
};

}  // namespace

namespace XmlParserCheck {

void Run(std::string_view bytes, const XmlStructure::Layout& layout, const std::wstring& sourceName) {
    // Whitespace before the root element (of a document without XML declaration) is not handed to the parser:
    // Wine's refuses it.
    XmlStructure::LeadingWhitespace skipped;
    if (const auto whitespace = XmlStructure::FindLeadingWhitespace(bytes, layout)) skipped = *whitespace;
    const std::string_view bom = bytes.substr(0, layout.BomLength);
    const std::string_view body = bytes.substr(layout.BomLength + skipped.Bytes);
    std::vector<std::string_view> pieces{bom, body};

    // Wine's XmlLite misreads long non-ASCII text, in UTF-16 worse than in UTF-8 (see XmlAsciiInput.h): it is given
    // the document in UTF-8 with those characters written as references. Windows' XmlLite reads it as it is.
    std::optional<TXmlAsciiInput> ascii;
    std::string utf8;
    if (WineHost::Running()) {
        const bool utf16 = layout.Kind != XmlStructure::Units::Bytes;
        if (utf16 || !DeclaresOtherThanUtf8(body)) {
            if (utf16) utf8 = Utf16AsUtf8(body, layout.Kind == XmlStructure::Units::Utf16BE);
            ascii = TXmlAsciiInput::Make(utf16 ? std::string_view(utf8) : body);
            if (ascii) utf8 = std::string();  // the copy with references takes its place
            if (ascii || utf16) pieces = {"\xEF\xBB\xBF", ascii ? std::string_view(ascii->Bytes()) : std::string_view(utf8)};
        }
    }
    size_t length = 0;
    for (const std::string_view piece : pieces) length += piece.size();

    TPiecesStream stream(pieces);
    ComPtr<IXmlReader> reader;
    HRESULT hr = XmlLiteCreateReader()(__uuidof(IXmlReader), reader.put_void(), nullptr);
    if (FAILED(hr)) RAISE(EXmlError, Text::Format(L"The XML parser cannot be created (error 0x%08lX)", static_cast<unsigned long>(hr)));
    // Project files never need a document type definition; refusing them also rules out entity expansion.
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    hr = reader->SetInput(&stream);
    if (FAILED(hr)) RAISE(EXmlError, Text::Format(L"\"%ls\" cannot be read as XML (error 0x%08lX)", sourceName.c_str(), static_cast<unsigned long>(hr)));
    TReading(reader.get(), sourceName, length, skipped, ascii ? &*ascii : nullptr).Run();
}

}  // namespace XmlParserCheck
