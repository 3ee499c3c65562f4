// An XML document held as a tree, read through the system's XmlLite parser and written back as it was read.
// Whitespace, comments and processing instructions are kept as nodes, so a document that is loaded, changed in one
// element and saved keeps the rest of its text.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "rtl/CompactText.h"
#include "rtl/Exception.h"

// A document that is not well-formed XML, or a parser that cannot be used.
class EXmlError : public Exception {
public:
    using Exception::Exception;
};

// Where a node stands in the text it was read from, as the parser reports it (1-based; 0 when not known).
struct XmlSourcePosition {
    unsigned Line = 0;
    unsigned Column = 0;
};

enum class XmlNodeKind { Element, Text, CData, Comment, Whitespace, ProcessingInstruction, XmlDeclaration };

// Names are held once per document (a document repeats few names many times); nodes and attributes point at them.
class XmlAttribute {
public:
    XmlAttribute(const std::wstring* name, const std::wstring* localName) : FName(name), FLocalName(localName) {}
    const std::wstring& Name() const { return *FName; }            // as written, with its prefix
    const std::wstring& LocalName() const { return *FLocalName; }  // without the prefix
    std::wstring Value;

private:
    const std::wstring* FName;
    const std::wstring* FLocalName;
};

class XmlNode {
public:
    XmlNode(XmlNodeKind type, XmlNode* parent) : FType(type), FParent(parent) {}
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    XmlNodeKind Type() const { return FType; }
    bool IsElement() const { return FType == XmlNodeKind::Element; }
    XmlNode* Parent() const { return FParent; }

    // Element: the qualified name as written; processing instruction: its target.
    const std::wstring& Name() const { return *FName; }
    const std::wstring& LocalName() const { return *FLocalName; }
    const std::wstring& NamespaceUri() const { return *FNamespaceUri; }
    // Text, CDATA, comment and whitespace: the text; processing instruction: its data.
    std::wstring Value() const { return FValue.substr(); }

    const std::vector<XmlAttribute>& Attributes() const { return FAttributes; }
    // Attribute value by local name (letter case significant unless ignoreCase); empty when absent.
    std::wstring Attribute(std::wstring_view localName, bool ignoreCase = false) const;
    bool HasAttribute(std::wstring_view localName, bool ignoreCase = false) const;

    const std::vector<std::unique_ptr<XmlNode>>& Children() const { return FChildren; }
    std::vector<XmlNode*> ChildElements() const;
    // First child element with that local name (letter case significant unless ignoreCase), or null.
    XmlNode* FirstChildElement(std::wstring_view localName, bool ignoreCase = false) const;
    // The element's text: its text and CDATA children joined (child elements are not looked into).
    std::wstring Text() const;

    // Element read from text: the parser's position of its start tag and of its end tag (none for <x/>).
    const XmlSourcePosition& StartPosition() const { return FStartPosition; }
    const XmlSourcePosition& EndPosition() const { return FEndPosition; }

    // Replaces the element's children by one text node: an edit of the text the document was read from keeps
    // the tree in step with it.
    void SetText(std::wstring text);

private:
    friend class XmlDocument;
    friend class XmlTreeBuilder;
    static const std::wstring NoName;

    XmlNodeKind FType;
    bool FWrittenEmpty = false;  // read as <x/>: written back so while it has no children
    XmlNode* FParent;
    // Names held by the document (NoName when the node has none).
    const std::wstring* FName = &NoName;
    const std::wstring* FLocalName = &NoName;
    const std::wstring* FNamespaceUri = &NoName;
    // Most of a document's memory is its text, held compact.
    TCompactText FValue;
    std::vector<XmlAttribute> FAttributes;
    std::vector<std::unique_ptr<XmlNode>> FChildren;
    XmlSourcePosition FStartPosition;
    XmlSourcePosition FEndPosition;
};

class XmlDocument {
public:
    // Reads the file; the encoding comes from its byte-order mark or XML declaration (UTF-8 when neither is there).
    // An unreadable file throws Win32Error; a document that is not well-formed throws EXmlError naming the file,
    // line and column, in a time bounded by the document's length (also a document that ends early, whatever the
    // parser would make of it). Whitespace before the root element of a document without XML declaration is
    // kept as a node; positions count from the file's first character.
    static std::unique_ptr<XmlDocument> LoadFromFile(const std::wstring& fileName);
    // The same for bytes in memory; sourceName names them in error messages.
    static std::unique_ptr<XmlDocument> LoadFromBytes(std::string_view bytes, const std::wstring& sourceName);

    // The root element.
    XmlNode& Root() const { return *FRoot; }
    // Top-level nodes: declaration, comments and the root element, in document order.
    const XmlNode& Document() const { return FDocument; }
    const std::wstring& FileName() const { return FFileName; }

    // Writes the document in the encoding and line-break style it was read with (UTF-8 with or without byte-order
    // mark, or UTF-16 LE with byte-order mark; CR LF when the source used it).
    std::string SaveToBytes() const;

private:
    friend class XmlTreeBuilder;
    XmlDocument() : FDocument(XmlNodeKind::Element, nullptr) {}
    enum class Encoding { Utf8, Utf8Bom, Utf16Bom };
    // The document's copy of a name, made on first use.
    const std::wstring* Name(std::wstring name) { return &*FNames.insert(std::move(name)).first; }

    std::unordered_set<std::wstring> FNames;  // before FDocument: the nodes point into it
    XmlNode FDocument;  // holds the top-level nodes
    XmlNode* FRoot = nullptr;
    std::wstring FFileName;
    Encoding FEncoding = Encoding::Utf8;
    bool FCrLf = false;
};
