// An XML document held as the bytes it was read from, with a compact table of its elements. The system's XmlLite
// parser checks the document; the elements are then found in the bytes themselves, each as the places of its
// tags, and names, attributes and texts are read from there when asked for. The bytes are the only copy of the
// document's text: nothing is decoded ahead, and a document saved without changes gives its bytes back as read.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/XmlStructure.h"
#include "rtl/Exception.h"

// A document that is not well-formed XML, or a parser that cannot be used.
class EXmlError : public Exception {
public:
    using Exception::Exception;
};

// Where a node stands in the text it was read from, as a parser counts it (1-based; 0 when not known): lines end
// at CR LF, CR or LF; columns count characters (UTF-16 code units in a UTF-16 text).
struct XmlSourcePosition {
    unsigned Line = 0;
    unsigned Column = 0;
};

// An attribute of a start tag, read from the text.
struct XmlAttribute {
    std::wstring Name;       // as written, with its prefix
    std::wstring LocalName;  // without the prefix
    std::wstring Value;      // references resolved and blanks normalised, as a parser gives it
};

class XmlDocument;

// An element, or the document itself, which holds the root element. It stands for its tags in the document's
// text; everything else is read from that text.
class XmlNode {
public:
    XmlNode() = default;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    bool IsElement() const { return FParent != kNone; }
    // The element this one is a child of; the document for the root element; null for the document.
    XmlNode* Parent() const;

    // The qualified name as written; its local part; the namespace it is in (empty for the document).
    const std::wstring& Name() const;
    const std::wstring& LocalName() const;
    const std::wstring& NamespaceUri() const;

    std::vector<XmlAttribute> Attributes() const;
    // Attribute value by local name (letter case significant unless ignoreCase); empty when absent.
    std::wstring Attribute(std::wstring_view localName, bool ignoreCase = false) const;
    bool HasAttribute(std::wstring_view localName, bool ignoreCase = false) const;

    std::vector<XmlNode*> ChildElements() const;
    // First child element with that local name (letter case significant unless ignoreCase), or null.
    XmlNode* FirstChildElement(std::wstring_view localName, bool ignoreCase = false) const;
    // The element's text: its character data and CDATA sections joined, line ends made line feeds and
    // references resolved (child elements, comments and processing instructions are not looked into).
    std::wstring Text() const;

    // Element read from text: the position of the name of its start tag and of its end tag (none for <x/>).
    // Worked out from the text on each call.
    XmlSourcePosition StartPosition() const;
    XmlSourcePosition EndPosition() const;

    // Where the element's tags stand in the document's text, in units (see XmlDocument::Units): the '<' and the
    // place after the '>' of the start tag, and of the end tag (for <x/>, both are the start tag's end). These
    // never change: an edit of the text is not an edit of the places.
    size_t StartTagBegin() const { return FStart; }
    size_t StartTagEnd() const { return FContent; }
    size_t EndTagBegin() const { return FEnd; }
    size_t EndTagEnd() const;
    // Written as <x/>: the element has no end tag.
    bool IsEmptyTag() const { return FFlags & kEmptyTag; }

    // Replaces the element's content by text: an edit of the text the document was read from keeps the
    // document in step with it. The element has no child elements afterwards.
    void SetText(std::wstring text);

private:
    friend class XmlDocument;
    friend class XmlElementScan;
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kDocument = UINT32_MAX - 1;  // the parent of the root element
    static constexpr uint8_t kEmptyTag = 1;
    static constexpr uint8_t kHasText = 2;  // its content was replaced by SetText

    XmlDocument* FDocument = nullptr;
    uint32_t FStart = 0;    // '<' of the start tag
    uint32_t FContent = 0;  // after the start tag's '>'
    uint32_t FEnd = 0;      // '<' of the end tag; FContent for <x/>
    uint32_t FParent = kNone;
    uint32_t FFirstChild = kNone;
    uint32_t FNextSibling = kNone;
    uint32_t FName = 0;
    uint8_t FFlags = 0;
};

class XmlDocument {
public:
    // Reads the file; the encoding comes from its byte-order mark or XML declaration (UTF-8 when neither is there).
    // An unreadable file throws Win32Error; a document that is not well-formed throws EXmlError naming the file,
    // line and column, in a time bounded by the document's length (also a document that ends early, whatever the
    // parser would make of it). Whitespace before the root element of a document without XML declaration is
    // allowed; positions count from the file's first character.
    static std::unique_ptr<XmlDocument> LoadFromFile(const std::wstring& fileName);
    // The same for bytes in memory, copied; sourceName names them in error messages.
    static std::unique_ptr<XmlDocument> LoadFromBytes(std::string_view bytes, const std::wstring& sourceName);
    // The same for bytes handed over, which become the document's text. Bytes that fail are given back.
    static std::unique_ptr<XmlDocument> TakeOver(std::string&& bytes, const std::wstring& sourceName);
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    // Gives the bytes back (to a caller that took the document over and cannot use it): the document has no
    // text afterwards and must not be used again.
    std::string ReleaseBytes() { return std::move(FBytes); }

    // The root element.
    XmlNode& Root() const;
    // The document, whose one child element is the root element.
    const XmlNode& Document() const { return FDocumentNode; }
    // Every element in document order, but those a SetText took away.
    std::vector<XmlNode*> Elements() const;
    const std::wstring& FileName() const { return FFileName; }

    // The document as read, with the texts SetText gave elements since, in the encoding, byte-order mark and
    // line-break style it was read with.
    std::string SaveToBytes() const;

    // The text the document was read from: the bytes as read, byte-order mark included.
    std::string_view Bytes() const { return FBytes; }
    size_t BomLength() const { return FLayout.BomLength; }
    // The units of the text after the byte-order mark (see XmlUnits.h): places in the text count them.
    XmlStructure::Units Units() const { return FLayout.Kind; }
    size_t Length() const { return (FBytes.size() - FLayout.BomLength) / UnitWidth(); }
    size_t UnitWidth() const { return FLayout.Kind == XmlStructure::Units::Bytes ? 1 : 2; }
    // The unit at a place (below 0x80: that ASCII character).
    unsigned UnitAt(size_t i) const;
    // The characters of the units [from, to) as written (no references resolved, line ends as they are).
    std::wstring Characters(size_t from, size_t to) const;
    // The code page the text is in: CP_UTF8, 1200 (UTF-16 LE), 1201 (UTF-16 BE) or the one the XML declaration
    // names; 0 when the declaration names an encoding this code does not know.
    unsigned CodePage() const { return FCodePage; }
    // The encoding the XML declaration names, as written; empty without one.
    const std::wstring& DeclaredEncoding() const { return FDeclaredEncoding; }
    // The place after the "?>" of the XML declaration; 0 without one.
    size_t DeclarationEnd() const { return FDeclarationEnd; }

    // Escapes text as element content for a document in codePage: markup characters and CR as references, and
    // characters the code page lacks as character references. False (with refused set) for a character XML
    // cannot hold.
    static bool EscapeText(std::wstring_view text, unsigned codePage, std::wstring& out, wchar_t& refused);
    // Text in codePage (CP_UTF8, 1200, 1201 or a code page).
    static std::string Encode(std::wstring_view text, unsigned codePage);

private:
    friend class XmlNode;
    friend class XmlElementScan;
    struct TName {
        std::wstring Qualified;
        std::wstring Local;
        std::wstring Namespace;
    };

    XmlDocument() = default;
    static std::unique_ptr<XmlDocument> Load(std::string&& bytes, const std::wstring& sourceName);
    std::string_view Body() const { return std::string_view(FBytes).substr(FLayout.BomLength); }
    XmlNode& Node(uint32_t index) const;
    uint32_t IndexOf(const XmlNode& node) const { return static_cast<uint32_t>(&node - FNodes.get()); }
    XmlSourcePosition PositionOf(size_t unit) const;
    std::wstring ContentText(const XmlNode& element) const;
    std::vector<XmlAttribute> TagAttributes(const XmlNode& element) const;
    // Whether the element has an attribute of that local name; its value goes to value (when given).
    bool FindAttribute(const XmlNode& element, std::wstring_view localName, bool ignoreCase, std::wstring* value) const;

    std::string FBytes;
    XmlStructure::Layout FLayout;
    unsigned FCodePage = 65001;
    std::wstring FDeclaredEncoding;
    size_t FDeclarationEnd = 0;
    std::wstring FFileName;
    std::vector<TName> FNames;  // FNames[0] is the empty name of the document
    std::unique_ptr<XmlNode[]> FNodes;
    uint32_t FNodeCount = 0;
    XmlNode FDocumentNode;
    std::unordered_map<uint32_t, std::wstring> FTexts;  // texts given by SetText, by element
};
