/*
 * Loads an XML document into a flat array of element nodes that hold offsets into the kept source
 * bytes. Load checks the outline, runs the parser check and then lets XmlElementScan fill the
 * nodes, their links and the shared name table. Text, attributes and positions are not stored: a
 * TReader decodes them from the bytes at each request. Text given to SetText is kept beside the
 * bytes, which stay as loaded, and takes precedence over them.
 */
#include "platform/XmlDocument.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <optional>

#include "platform/FileSystem.h"
#include "platform/XmlParserCheck.h"
#include "platform/XmlUnits.h"
#include "rtl/Encoding.h"
#include "rtl/Text.h"

namespace {

constexpr size_t npos = std::string_view::npos;

bool SameName(std::wstring_view a, std::wstring_view b, bool ignoreCase) { return ignoreCase ? Text::SameText(a, b) : a == b; }

// "x:item" gives "item"; a name without a colon is returned whole.
std::wstring LocalPart(const std::wstring& qualified) {
    const size_t colon = qualified.find(L':');
    return colon == std::wstring::npos ? qualified : qualified.substr(colon + 1);
}

// The code page of an encoding name of an XML declaration; 0 when it is not known.
unsigned CodePageOfEncoding(std::wstring_view written) {
    const std::wstring name = Text::LowerCaseAscii(written);
    if (name == L"utf-16" || name == L"utf-16le" || name == L"unicode" || name == L"ucs-2") return 1200;
    if (name == L"utf-16be" || name == L"unicodefffe") return 1201;
    if (const unsigned codePage = TEncoding::CodePageOfCharset(name)) return codePage;
    int number = 0;
    if (name == L"latin-1") return 28591;
    // The part after the nine characters of "iso-8859-" is the number: "iso-8859-15" gives 28590 +
    // 15 = 28605.
    if (Text::StartsWith(name, L"iso-8859-") && Text::TryStrToInt(name.substr(9), number) && number >= 1 && number <= 16)
        return 28590u + static_cast<unsigned>(number);
    return 0;
}

// What a span of text is read as.
enum class TSpan {
    Content,    // character data: references resolved, line ends made line feeds
    Attribute,  // an attribute value: the same, and every blank a space
    CData       // a CDATA section: line ends made line feeds
};

// Reads the units of a document's text as characters.
class TReader {
public:
    using Units = XmlUnits::TText;
    // A code page of 0, meaning unknown, is read as UTF-8. The units are held by reference and
    // must outlive the reader.
    TReader(const Units& units, unsigned codePage) : FUnits(units), FCodePage(codePage ? codePage : CP_UTF8) {}

    // The units [from, to) as written.
    void AppendRaw(std::wstring& out, size_t from, size_t to) const {
        if (from >= to) return;
        // Two-byte units are already UTF-16 and need no decoding.
        if (FUnits.Width() == 2) {
            for (size_t i = from; i < to; ++i) out += static_cast<wchar_t>(FUnits[i]);
        } else {
            // A run that is ASCII throughout is widened directly, which spares the temporary
            // string and the conversion.
            bool ascii = true;
            for (size_t i = from; i < to && ascii; ++i) ascii = FUnits[i] < 0x80;
            if (ascii) {
                for (size_t i = from; i < to; ++i) out += static_cast<wchar_t>(FUnits[i]);
                return;
            }
            std::string bytes;
            bytes.reserve(to - from);
            // The whole run is gathered before decoding, because a character of several bytes
            // cannot be converted piece by piece.
            for (size_t i = from; i < to; ++i) bytes += static_cast<char>(FUnits[i]);
            out += FCodePage == CP_UTF8 ? Text::FromUtf8(bytes) : Text::FromCodePage(bytes, FCodePage);
        }
    }

    // Copies stretches without special characters in one go and handles each special one between
    // them. For "a&lt;b" it copies "a", lets Reference write "<" and return the place of the ';',
    // then copies "b" from the unit after it.
    void Append(std::wstring& out, size_t from, size_t to, TSpan span) const {
        size_t run = from;
        for (size_t i = from; i < to; ++i) {
            const unsigned c = FUnits[i];
            // In an attribute a line feed or tab as written becomes a space, while one written as
            // "&#10;" comes through Reference and stays a line feed.
            if (c != '\r' && !(c == '&' && span != TSpan::CData) && !(span == TSpan::Attribute && (c == '\n' || c == '\t')))
                continue;
            AppendRaw(out, run, i);
            if (c == '\r') {
                // The line feed of a CR LF pair is skipped, so the pair yields one character.
                if (i + 1 < to && FUnits[i + 1] == '\n') ++i;
                out += span == TSpan::Attribute ? L' ' : L'\n';
            } else if (c == '&') {
                // When the '&' starts no known reference, Reference returns i itself, and the
                // units after it are then copied as ordinary text.
                i = Reference(out, i, to);
            } else {
                out += L' ';
            }
            run = i + 1;
        }
        AppendRaw(out, run, to);
    }

    // The content of an element between from and to, outside its child elements: character data and CDATA
    // sections; comments and processing instructions are left out.
    void AppendContent(std::wstring& out, size_t from, size_t to) const {
        size_t i = from;
        while (i < to) {
            const size_t lt = FUnits.Find('<', i);
            if (lt == npos || lt >= to) {
                Append(out, i, to, TSpan::Content);
                return;
            }
            Append(out, i, lt, TSpan::Content);
            if (XmlUnits::Matches(FUnits, lt, "<![CDATA[")) {
                // The content starts after the nine units of "<![CDATA["; a section without an end
                // inside the range is read up to its limit.
                const size_t end = std::min(XmlUnits::Find(FUnits, "]]>", lt + 9), to);
                Append(out, lt + 9, end, TSpan::CData);
                i = end + 3;
            } else if (XmlUnits::Matches(FUnits, lt, "<!--")) {
                // An unclosed construct gives npos, which ends the loop.
                i = Past(XmlUnits::Find(FUnits, "-->", lt + 4), 3);
            } else if (XmlUnits::Matches(FUnits, lt, "<?")) {
                i = Past(XmlUnits::Find(FUnits, "?>", lt + 2), 2);
            } else {
                i = Past(FUnits.Find('>', lt), 1);
            }
        }
    }

    // Calls take(nameFrom, nameTo, valueFrom, valueTo) for each attribute of the tag text [from, to) (after the
    // element's name) until it returns false.
    template <typename Take>
    void ForEachAttribute(size_t from, size_t to, const Take& take) const {
        // Reads name, '=', and quoted value in turn, with blanks allowed around the '='. Text that
        // does not fit this pattern ends the walk quietly, so attributes after it are not
        // reported.
        size_t i = from;
        for (;;) {
            while (i < to && XmlUnits::IsSpace(FUnits[i])) ++i;
            // '?' is among the end marks because the XML declaration is read with this routine
            // too.
            if (i >= to || FUnits[i] == '/' || FUnits[i] == '>' || FUnits[i] == '?') return;
            const size_t name = i;
            while (i < to && !XmlUnits::IsSpace(FUnits[i]) && FUnits[i] != '=' && FUnits[i] != '/' && FUnits[i] != '>') ++i;
            const size_t nameEnd = i;
            while (i < to && XmlUnits::IsSpace(FUnits[i])) ++i;
            if (i >= to || FUnits[i] != '=') return;
            ++i;
            while (i < to && XmlUnits::IsSpace(FUnits[i])) ++i;
            if (i >= to || (FUnits[i] != '"' && FUnits[i] != '\'')) return;
            const size_t value = i + 1;
            // The search is for the same quote that opened the value, so a'b in double quotes is
            // read whole.
            const size_t valueEnd = FUnits.Find(FUnits[i], value);
            if (valueEnd == npos || valueEnd >= to) return;
            if (!take(name, nameEnd, value, valueEnd)) return;
            i = valueEnd + 1;
        }
    }

    // The end of the name that begins at from (a tag's).
    size_t NameEnd(size_t from) const {
        while (from < FUnits.size() && !XmlUnits::IsSpace(FUnits[from]) && FUnits[from] != '/' && FUnits[from] != '>') ++from;
        return from;
    }

    // Whether the name [from, to) has that local part (after its prefix), read without decoding it when it is ASCII.
    bool IsLocalName(size_t from, size_t to, std::wstring_view localName, bool ignoreCase) const {
        // Moves the start past the prefix, so "x:id" is compared as "id".
        for (size_t i = from; i < to; ++i)
            if (FUnits[i] == ':') from = i + 1;
        bool ascii = true;
        for (size_t i = from; i < to && ascii; ++i) ascii = FUnits[i] < 0x80;
        // Names with other characters must be decoded first, as their units are not characters.
        if (!ascii) return SameName(Name(from, to), localName, ignoreCase);
        if (to - from != localName.size()) return false;
        // Letter case is ignored for ASCII letters only, as Text::SameText does.
        const auto fold = [ignoreCase](wchar_t c) { return ignoreCase && c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
        for (size_t k = 0; k < localName.size(); ++k)
            if (fold(static_cast<wchar_t>(FUnits[from + k])) != fold(localName[k])) return false;
        return true;
    }

    std::wstring Name(size_t from, size_t to) const {
        std::wstring out;
        AppendRaw(out, from, to);
        return out;
    }

    // Line and column of a place, as a parser counts them.
    XmlSourcePosition Position(size_t at) const {
        XmlSourcePosition p{1, 1};
        for (size_t k = 0; k < at && k < FUnits.size(); ++k) {
            const unsigned c = FUnits[k];
            if (c == '\r' || c == '\n') {
                // The pair is joined only when the line feed also lies before the place asked for.
                if (c == '\r' && k + 1 < at && FUnits[k + 1] == '\n') ++k;
                ++p.Line;
                p.Column = 1;
            } else if (!(FUnits.Width() == 1 && FCodePage == CP_UTF8 && c >= 0x80 && c < 0xC0)) {
                ++p.Column;  // a character of several bytes counts once
            }
        }
        return p;
    }

private:
    // Keeps npos as it is; adding to it would wrap round to a small offset and restart the search
    // near the beginning.
    static size_t Past(size_t at, size_t length) { return at == npos ? npos : at + length; }

    // The reference at i (an '&'); returns the place of its ';'.
    size_t Reference(std::wstring& out, size_t i, size_t to) const {
        // The search for the ';' stays below the limit, so a reference never takes in units beyond
        // the span.
        size_t semicolon = i + 1;
        while (semicolon < to && FUnits[semicolon] != ';') ++semicolon;
        if (semicolon >= to || FUnits[semicolon] != ';') {
            out += L'&';  // not a reference (the parser refuses such text; nothing is lost here)
            return i;
        }
        const std::wstring ref = Name(i + 1, semicolon);
        if (ref == L"amp") out += L'&';
        else if (ref == L"lt") out += L'<';
        else if (ref == L"gt") out += L'>';
        else if (ref == L"quot") out += L'"';
        else if (ref == L"apos") out += L'\'';
        else if (ref.size() > 1 && ref[0] == L'#') {
            // "&#x41;" and "&#65;" both give "A"; the digits start after the "x" or directly after
            // the "#".
            const bool hex = ref[1] == L'x';
            const unsigned long code = std::wcstoul(ref.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            if (code >= 0x10000 && code <= 0x10FFFF) {
                // Characters above FFFF need a surrogate pair. For 1F600 the offset is F600, whose
                // upper bits 3D give D83D and whose lower bits 200 give DE00.
                out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
                out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                out += static_cast<wchar_t>(code);
            }
        } else {
            // An unknown name such as "&foo;" keeps its '&', and the caller copies "foo;" after
            // it, so the text appears as written.
            out += L'&';
            return i;
        }
        return semicolon;
    }

    // Refers to the caller's object, so a reader is made after its units in the same scope.
    const Units& FUnits;
    unsigned FCodePage;
};


}  // namespace

// Finds the elements of a document that the parser found well-formed, with the places of their tags.
class XmlElementScan {
public:
    using Units = XmlUnits::TText;
    // The scan object lives for this one call; its namespace stack and name index go with it,
    // while the results remain in doc.
    static void Run(XmlDocument& doc, const Units& units, size_t expected, const std::wstring& sourceName) {
        XmlElementScan(doc, sourceName).Scan(units, expected);
    }

private:
    XmlElementScan(XmlDocument& doc, const std::wstring& sourceName) : FDoc(doc), FSourceName(sourceName) {}

    // An element whose end tag has not been met yet. LastChild lets the next child be linked
    // without walking the sibling list.
    struct TOpen {
        uint32_t Node;
        uint32_t LastChild;
        size_t Scope;  // the namespace bindings in force outside it
    };

    // Walks from one '<' to the next and keeps the open elements on a stack. Start tags add nodes,
    // end tags complete them, and other markup is stepped over so that a '<' inside it is not
    // taken for a tag.
    void Scan(const Units& units, size_t expected) {
        const size_t n = units.size();
        // The unit after "<?xml" is tested so that an instruction such as "<?xml-stylesheet" is
        // not read as the declaration.
        if (XmlUnits::Matches(units, 0, "<?xml") && n > 5 && (XmlUnits::IsSpace(units[5]) || units[5] == '?')) {
            // The code page is not known until the declaration has been read, so a provisional
            // reader is used for it.
            const TReader ascii(units, CP_UTF8);
            const size_t end = XmlUnits::Find(units, "?>", 5);
            if (end == npos) Fail(ascii, 0, L"the XML declaration is not closed");
            FDoc.FDeclarationEnd = end + 2;
            ascii.ForEachAttribute(5, end, [&](size_t name, size_t nameEnd, size_t value, size_t valueEnd) {
                if (ascii.Name(name, nameEnd) != L"encoding") return true;
                FDoc.FDeclaredEncoding = ascii.Name(value, valueEnd);
                return false;
            });
        }
        // Must come after the declaration is read and before the reader for names and namespace
        // values is made. The result can be 0, which the document keeps although the reader then
        // falls back on UTF-8.
        FDoc.FCodePage = CodePageOf(FDoc.FLayout, FDoc.FDeclaredEncoding);

        const TReader reader(units, FDoc.FCodePage);
        // Entry 0 is an empty name, so the names of elements start at index 1.
        FDoc.FNames.push_back({});
        // Allocated once at the outline's element count and never resized, so pointers to nodes
        // stay valid as long as the document.
        FDoc.FNodes = std::make_unique<XmlNode[]>(expected);
        FDoc.FDocumentNode.FDocument = &FDoc;
        std::vector<TOpen> open;

        for (size_t i = 0;;) {
            const size_t lt = units.Find('<', i);
            if (lt == npos) break;
            // The longer openers are tested before "<!", which would match comments and CDATA
            // sections as well.
            if (XmlUnits::Matches(units, lt, "<!--")) {
                i = Past(reader, lt, XmlUnits::Find(units, "-->", lt + 4), 3);
            } else if (XmlUnits::Matches(units, lt, "<![CDATA[")) {
                i = Past(reader, lt, XmlUnits::Find(units, "]]>", lt + 9), 3);
            } else if (XmlUnits::Matches(units, lt, "<?")) {
                i = Past(reader, lt, XmlUnits::Find(units, "?>", lt + 2), 2);
            } else if (XmlUnits::Matches(units, lt, "<!")) {
                Fail(reader, lt, L"document type definitions are not allowed");
            } else if (XmlUnits::Matches(units, lt, "</")) {
                if (open.empty()) Fail(reader, lt, L"an end tag closes no element");
                // The content ends at the '<' of the end tag. The tag's name is not compared here.
                FDoc.FNodes[open.back().Node].FEnd = static_cast<uint32_t>(lt);
                // Drops the bindings the closed element declared, so its following siblings do not
                // see them.
                FScopes.resize(open.back().Scope);
                open.pop_back();
                i = Past(reader, lt, units.Find('>', lt), 1);
            } else {
                i = StartTag(reader, units, lt, expected, open);
            }
        }
        if (!open.empty()) Fail(reader, n, L"an element is not closed");
        if (FDoc.FNodeCount == 0) Fail(reader, n, L"the document has no root element");
    }

    // Finds the end of the tag, fills in and links the node, then resolves its name. Returns the
    // offset after the '>', where the scan continues.
    size_t StartTag(const TReader& reader, const Units& units, size_t lt, size_t expected, std::vector<TOpen>& open) {
        const size_t n = units.size();
        size_t nameEnd = lt + 1;
        while (nameEnd < n && !XmlUnits::IsSpace(units[nameEnd]) && units[nameEnd] != '/' && units[nameEnd] != '>') ++nameEnd;
        size_t gt = npos;
        unsigned quote = 0;
        // Quoted values are skipped, since a '>' is allowed in them: in <a b="x>y"> the last '>'
        // is the end.
        for (size_t i = nameEnd; i < n; ++i) {
            const unsigned c = units[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                gt = i;
                break;
            }
        }
        if (gt == npos) Fail(reader, lt, L"a start tag is not closed");
        // The node array holds exactly the expected number, so this test must come before the
        // index is taken.
        if (FDoc.FNodeCount >= expected) Fail(reader, lt, L"more elements than the outline counted");
        // A value that ends in '/' is followed by its quote, so only the slash of an empty tag can
        // stand directly before the '>'.
        const bool empty = units[gt - 1] == '/';

        // Nodes are numbered in document order, so a parent has a lower index than its children.
        // Elements() relies on this.
        const uint32_t index = FDoc.FNodeCount++;
        XmlNode& node = FDoc.FNodes[index];
        node.FDocument = &FDoc;
        // Load has refused texts of kDocument units or more, so offsets stay below that marker.
        node.FStart = static_cast<uint32_t>(lt);
        node.FContent = static_cast<uint32_t>(gt + 1);
        // Right for an empty tag; for others the end tag overwrites it.
        node.FEnd = node.FContent;
        if (empty) node.FFlags |= XmlNode::kEmptyTag;
        if (open.empty()) {
            // With no element open, anything but the first node stands beside the root.
            if (index != 0) Fail(reader, lt, L"a second root element");
            node.FParent = XmlNode::kDocument;
            FDoc.FDocumentNode.FFirstChild = index;
        } else {
            TOpen& parent = open.back();
            node.FParent = parent.Node;
            // The first child is linked from its parent, later ones from the sibling before them,
            // which keeps the list in document order.
            if (parent.LastChild == XmlNode::kNone) FDoc.FNodes[parent.Node].FFirstChild = index;
            else FDoc.FNodes[parent.LastChild].FNextSibling = index;
            parent.LastChild = index;
        }

        // Namespace declarations of this element hold for it and its content.
        const size_t scope = FScopes.size();
        // A plain search first: tags without "xmlns" need no attribute parsing here.
        if (Contains(units, "xmlns", nameEnd, gt)) {
            reader.ForEachAttribute(nameEnd, gt, [&](size_t name, size_t nameEnd, size_t value, size_t valueEnd) {
                const std::wstring attribute = reader.Name(name, nameEnd);
                if (attribute == L"xmlns" || Text::StartsWith(attribute, L"xmlns:")) {
                    std::wstring uri;
                    reader.Append(uri, value, valueEnd, TSpan::Attribute);
                    // "xmlns" alone is stored with an empty prefix; "xmlns:a" is stored with the
                    // prefix "a", after the six units of "xmlns:".
                    FScopes.emplace_back(attribute.size() > 5 ? attribute.substr(6) : std::wstring(), std::move(uri));
                }
                return true;
            });
        }
        std::wstring qualified = reader.Name(lt + 1, nameEnd);
        const size_t colon = qualified.find(L':');
        // Looked up after the declarations above, because an element may use a prefix that it
        // declares itself.
        std::optional<std::wstring> uri = NamespaceOf(colon == std::wstring::npos ? std::wstring() : qualified.substr(0, colon));
        // Wine's parser takes these for names; Windows' refuses them, as the rules of namespaces do.
        if (colon == 0 || (colon != std::wstring::npos && (colon + 1 == qualified.size() || qualified.find(L':', colon + 1) != std::wstring::npos)))
            Fail(reader, lt, L"<" + qualified + L"> is not a name a namespace can hold");
        if (!uri) Fail(reader, lt, L"the namespace prefix of <" + qualified + L"> is not declared");
        node.FName = Intern(std::move(qualified), std::move(*uri));
        // An empty element has no content, so its bindings end here; otherwise they stay until its
        // end tag.
        if (empty) FScopes.resize(scope);
        else open.push_back({index, XmlNode::kNone, scope});
        return gt + 1;
    }

    // The code page of the text: the byte-order mark's; else, in a text of single bytes, the one its declaration
    // names (a code page written byte for byte; a UTF-16 name there cannot be right, and an unknown one is not
    // known here: 0); else UTF-8.
    static unsigned CodePageOf(const XmlStructure::Layout& layout, const std::wstring& declared) {
        if (layout.Kind == XmlStructure::Units::Utf16LE) return 1200;
        if (layout.Kind == XmlStructure::Units::Utf16BE) return 1201;
        if (layout.BomLength != 0 || declared.empty()) return CP_UTF8;
        const unsigned codePage = CodePageOfEncoding(declared);
        return codePage == 1200 || codePage == 1201 ? 0 : codePage;
    }

    // The namespace a prefix is bound to (no prefix: the default namespace, none unless declared); nothing for a
    // prefix never declared.
    std::optional<std::wstring> NamespaceOf(const std::wstring& prefix) const {
        // Searched from the innermost binding outwards, so a redeclared prefix hides the outer
        // one.
        for (auto it = FScopes.rbegin(); it != FScopes.rend(); ++it)
            if (it->first == prefix) return it->second;
        // This prefix is bound by the namespace rules themselves and needs no declaration.
        if (prefix == L"xml") return L"http://www.w3.org/XML/1998/namespace";
        if (prefix.empty()) return std::wstring();
        return std::nullopt;
    }

    // Elements with the same qualified name and namespace share one entry; the same name under
    // another namespace gets its own.
    uint32_t Intern(std::wstring&& qualified, std::wstring uri) {
        // The line feed keeps the parts apart: a name ends at white space and so cannot hold one.
        std::wstring key = qualified + L'\n' + uri;
        const auto found = FIndex.find(key);
        if (found != FIndex.end()) return found->second;
        const uint32_t index = static_cast<uint32_t>(FDoc.FNames.size());
        // Must be taken before the qualified name is moved away in the next statement.
        std::wstring local = LocalPart(qualified);
        FDoc.FNames.push_back({std::move(qualified), std::move(local), std::move(uri)});
        FIndex.emplace(std::move(key), index);
        return index;
    }

    static bool Contains(const Units& units, std::string_view s, size_t from, size_t to) {
        for (size_t i = from; i + s.size() <= to; ++i)
            if (units[i] == static_cast<unsigned char>(s[0]) && XmlUnits::Matches(units, i, s)) return true;
        return false;
    }

    size_t Past(const TReader& reader, size_t start, size_t at, size_t length) const {
        // Unlike TReader::Past, this raises an error for a missing end, placed at the start of the
        // unclosed construct.
        if (at == npos) Fail(reader, start, L"a construct is not closed");
        return at + length;
    }

    // Only reached when the parser took for well-formed what these rules cannot read.
    [[noreturn]] void Fail(const TReader& reader, size_t at, const std::wstring& what) const {
        const XmlSourcePosition p = reader.Position(at);
        RAISE(EXmlError, Text::Format(L"\"%ls\" is not well-formed XML: %ls at line %u, column %u", FSourceName.c_str(),
                                     what.c_str(), p.Line, p.Column));
    }

    XmlDocument& FDoc;
    const std::wstring& FSourceName;
    std::vector<std::pair<std::wstring, std::wstring>> FScopes;  // prefix, namespace; innermost last
    std::unordered_map<std::wstring, uint32_t> FIndex;           // qualified name and namespace -> FNames
};

std::unique_ptr<XmlDocument> XmlDocument::LoadFromFile(const std::wstring& fileName) {
    std::unique_ptr<XmlDocument> doc = TakeOver(FileSystem::ReadAllBytes(fileName), fileName);
    doc->FFileName = fileName;
    return doc;
}

std::unique_ptr<XmlDocument> XmlDocument::LoadFromBytes(std::string_view bytes, const std::wstring& sourceName) {
    // Copies the bytes, as the document needs a buffer of its own; TakeOver avoids that copy.
    return Load(std::string(bytes), sourceName);
}

std::unique_ptr<XmlDocument> XmlDocument::TakeOver(std::string&& bytes, const std::wstring& sourceName) {
    return Load(std::move(bytes), sourceName);
}

// Takes the caller's buffer for the document. When a check fails, the bytes are moved back before
// the error goes on, so a caller of TakeOver still has them.
std::unique_ptr<XmlDocument> XmlDocument::Load(std::string&& bytes, const std::wstring& sourceName) {
    std::unique_ptr<XmlDocument> doc(new XmlDocument());
    doc->FBytes = std::move(bytes);
    try {
        const std::string_view v = doc->FBytes;
        doc->FLayout = XmlStructure::DetectLayout(v);
        // The outline first: a text that ends early must never reach the parser (see XmlStructure.h).
        size_t elements = 0;
        if (const auto problem = XmlStructure::Check(v, doc->FLayout, &elements))
            RAISE(EXmlError, Text::Format(L"\"%ls\" is not well-formed XML: %ls at line %u, column %u", sourceName.c_str(),
                                         problem->What.c_str(), problem->Line, problem->Column));
        // Offsets and indexes share their number range with the marker kDocument, so the length
        // has to stay below it.
        if (doc->Length() >= XmlNode::kDocument)
            RAISE(EXmlError, L"\"" + sourceName + L"\" is too large to be read as an XML document");
        XmlParserCheck::Run(v, doc->FLayout, sourceName);
        // The scan comes last: it relies on the element count of the outline and on the parser
        // having accepted the text.
        XmlElementScan::Run(*doc, XmlUnits::TText(doc->Body(), doc->FLayout.Kind), elements, sourceName);
    } catch (...) {
        bytes = std::move(doc->FBytes);
        throw;
    }
    return doc;
}

// Load refuses a document without elements, and the first node is its root.
XmlNode& XmlDocument::Root() const { return FNodes[0]; }

XmlNode& XmlDocument::Node(uint32_t index) const { return FNodes[index]; }

std::vector<XmlNode*> XmlDocument::Elements() const {
    std::vector<XmlNode*> result;
    result.reserve(FNodeCount);
    // Parents come before their children: an element is in the document while its parent is and keeps its
    // children.
    std::vector<bool> kept(FTexts.empty() ? 0 : FNodeCount);
    for (uint32_t i = 0; i < FNodeCount; ++i) {
        const XmlNode& node = FNodes[i];
        // Without replaced texts every node still belongs to the document, and the bookkeeping is
        // skipped.
        if (!FTexts.empty()) {
            const bool parentKeeps =
                node.FParent == XmlNode::kDocument || (kept[node.FParent] && !(FNodes[node.FParent].FFlags & XmlNode::kHasText));
            // A dropped node also drops its descendants, since each looks up its parent's entry,
            // which was set earlier in this loop. Given a > b > c, SetText on a leaves only a.
            kept[i] = parentKeeps;
            if (!parentKeeps) continue;
        }
        result.push_back(&FNodes[i]);
    }
    return result;
}

unsigned XmlDocument::UnitAt(size_t i) const {
    return XmlUnits::TText(Body(), FLayout.Kind)[i];
}

std::wstring XmlDocument::Characters(size_t from, size_t to) const {
    const XmlUnits::TText units(Body(), FLayout.Kind);
    std::wstring out;
    // An end beyond the text is cut to its length.
    TReader(units, FCodePage).AppendRaw(out, from, std::min(to, Length()));
    return out;
}

XmlSourcePosition XmlDocument::PositionOf(size_t unit) const {
    const XmlUnits::TText units(Body(), FLayout.Kind);
    return TReader(units, FCodePage).Position(unit);
}

// Joins the gaps between the child elements. In "<a>x<b>y</b>z</a>" these are the units [3,4) and
// [12,13), so the result is "xz".
std::wstring XmlDocument::ContentText(const XmlNode& element) const {
    const XmlUnits::TText units(Body(), FLayout.Kind);
    const TReader reader(units, FCodePage);
    std::wstring out;
    size_t from = element.FContent;
    for (uint32_t child = element.FFirstChild; child != XmlNode::kNone; child = FNodes[child].FNextSibling) {
        reader.AppendContent(out, from, FNodes[child].FStart);
        from = FNodes[child].EndTagEnd();
    }
    reader.AppendContent(out, from, element.FEnd);
    return out;
}

std::vector<XmlAttribute> XmlDocument::TagAttributes(const XmlNode& element) const {
    const XmlUnits::TText units(Body(), FLayout.Kind);
    const TReader reader(units, FCodePage);
    std::vector<XmlAttribute> result;
    // The range runs from behind the element's name to the closing '>', which FContent - 1 points
    // at.
    reader.ForEachAttribute(reader.NameEnd(element.FStart + 1), element.FContent - 1,
                            [&](size_t name, size_t nameEnd, size_t value, size_t valueEnd) {
                                XmlAttribute a;
                                a.Name = reader.Name(name, nameEnd);
                                a.LocalName = LocalPart(a.Name);
                                reader.Append(a.Value, value, valueEnd, TSpan::Attribute);
                                result.push_back(std::move(a));
                                return true;
                            });
    return result;
}

bool XmlDocument::FindAttribute(const XmlNode& element, std::wstring_view localName, bool ignoreCase, std::wstring* value) const {
    const XmlUnits::TText units(Body(), FLayout.Kind);
    const TReader reader(units, FCodePage);
    bool found = false;
    reader.ForEachAttribute(reader.NameEnd(element.FStart + 1), element.FContent - 1,
                            [&](size_t name, size_t nameEnd, size_t from, size_t to) {
                                // Prefixes are not considered, so the first attribute with this
                                // local name wins, whatever its namespace.
                                if (!reader.IsLocalName(name, nameEnd, localName, ignoreCase)) return true;
                                found = true;
                                // The value is appended, so the caller passes an empty string; a
                                // null pointer asks only whether the attribute exists.
                                if (value) reader.Append(*value, from, to, TSpan::Attribute);
                                return false;
                            });
    return found;
}

XmlNode* XmlNode::Parent() const {
    if (FParent == kNone) return nullptr;
    if (FParent == kDocument) return &FDocument->FDocumentNode;
    return &FDocument->Node(FParent);
}

const std::wstring& XmlNode::Name() const { return FDocument->FNames[FName].Qualified; }
const std::wstring& XmlNode::LocalName() const { return FDocument->FNames[FName].Local; }
const std::wstring& XmlNode::NamespaceUri() const { return FDocument->FNames[FName].Namespace; }

size_t XmlNode::EndTagEnd() const {
    // An empty tag has no end tag, so the element ends where its start tag does.
    if (!IsElement() || IsEmptyTag()) return FContent;
    // Searches for the '>' because blanks may stand before it, as in "</a >".
    size_t i = FEnd;
    const size_t length = FDocument->Length();
    while (i < length && FDocument->UnitAt(i) != '>') ++i;
    return i + 1;
}

std::vector<XmlAttribute> XmlNode::Attributes() const {
    if (!IsElement()) return {};
    return FDocument->TagAttributes(*this);
}

std::wstring XmlNode::Attribute(std::wstring_view localName, bool ignoreCase) const {
    std::wstring value;
    if (IsElement()) FDocument->FindAttribute(*this, localName, ignoreCase, &value);
    return value;
}

bool XmlNode::HasAttribute(std::wstring_view localName, bool ignoreCase) const {
    return IsElement() && FDocument->FindAttribute(*this, localName, ignoreCase, nullptr);
}

std::vector<XmlNode*> XmlNode::ChildElements() const {
    std::vector<XmlNode*> r;
    if (!FDocument) return r;
    // Follows the sibling links, so direct children come in document order; after SetText the list
    // is empty.
    for (uint32_t child = FFirstChild; child != kNone; child = FDocument->Node(child).FNextSibling) r.push_back(&FDocument->Node(child));
    return r;
}

XmlNode* XmlNode::FirstChildElement(std::wstring_view localName, bool ignoreCase) const {
    if (!FDocument) return nullptr;
    for (uint32_t child = FFirstChild; child != kNone; child = FDocument->Node(child).FNextSibling) {
        XmlNode& node = FDocument->Node(child);
        if (SameName(node.LocalName(), localName, ignoreCase)) return &node;
    }
    return nullptr;
}

std::wstring XmlNode::Text() const {
    if (!IsElement()) return {};
    // A text that was set replaces the one in the source bytes, even when it is empty.
    if (FFlags & kHasText) return FDocument->FTexts.at(FDocument->IndexOf(*this));
    return FDocument->ContentText(*this);
}

XmlSourcePosition XmlNode::StartPosition() const {
    if (!IsElement()) return {};
    // The place of the name's first character, one past the '<'.
    return FDocument->PositionOf(FStart + 1);
}

XmlSourcePosition XmlNode::EndPosition() const {
    if (!IsElement() || IsEmptyTag()) return {};
    // Two units past the start of the end tag, which is where the name after "</" begins.
    return FDocument->PositionOf(FEnd + 2);
}

void XmlNode::SetText(std::wstring text) {
    if (!IsElement()) return;
    FDocument->FTexts[FDocument->IndexOf(*this)] = std::move(text);
    FFlags |= kHasText;
    // Cuts off the former children. Their nodes stay in the array, so pointers to them remain
    // valid, and Elements() leaves them out by the kHasText flag of their parent.
    FFirstChild = kNone;
}
