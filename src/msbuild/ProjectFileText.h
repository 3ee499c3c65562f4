// A project file's text, changed in place: every edit replaces one span of the original text, found through the
// XML parser's positions, so that everything else (other elements, attributes and their quotes, comments,
// whitespace, line ends, character references, encoding and byte-order mark) stays byte for byte.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XmlDocument.h"
#include "rtl/CompactText.h"

class TProjectFileText {
public:
    // Parses bytes (a file's whole contents; sourceName names it in errors), which need not outlive the text: it
    // keeps them decoded only. Throws EXmlError when they are not well-formed XML or are in an encoding the text
    // cannot be edited in.
    TProjectFileText(std::string_view bytes, std::wstring sourceName);
    // The same for bytes handed over: bytes that are ASCII UTF-8 become the text itself instead of being copied
    // into it (a large file is then not held twice while it is read). Other bytes, and bytes that fail, are left
    // with the caller as they were.
    static std::unique_ptr<TProjectFileText> TakeOver(std::string&& bytes, std::wstring sourceName);
    TProjectFileText(const TProjectFileText&) = delete;
    TProjectFileText& operator=(const TProjectFileText&) = delete;

    // The parsed document; the edits below take its elements.
    const XmlDocument& Document() const { return *FDocument; }

    // Replaces the content of element by text (an empty element <X/> gets a start and an end tag). The element
    // (of Document()) reads the new text afterwards, so the document can be evaluated again; setting it again
    // replaces the earlier edit.
    void SetElementText(const XmlNode& element, std::wstring_view text);
    // Adds <name>text</name> as the last child element of parent, laid out like the child elements before it.
    // The document does not show the new element: parse Bytes() again to see it.
    void AppendElement(const XmlNode& parent, std::wstring_view name, std::wstring_view text);
    // The original bytes with the edits applied. With omitDeclaration the XML declaration and the line break
    // after it are dropped, unless it names a code-page encoding that readers would not guess without it (then it
    // stays, so the file keeps its meaning).
    std::string Bytes(bool omitDeclaration = false) const;
    // The same bytes handed to write a piece at a time, in order, never held whole.
    void WriteBytes(const std::function<void(std::string_view piece)>& write, bool omitDeclaration = false) const;
    // Whether any edit was made.
    bool Edited() const { return !FEdits.empty(); }

private:
    struct Edit {
        size_t Start;  // span of FText replaced by Text
        size_t End;
        std::wstring Text;
    };
    struct Tag {
        size_t Open;      // '<'
        size_t Close;     // '>'
        bool Empty;       // written as <X/>
    };

    explicit TProjectFileText(std::wstring sourceName) : FSourceName(std::move(sourceName)) {}
    void Load(std::string_view bytes, std::string* adoptable);
    void CountLines();
    size_t Index(const XmlSourcePosition& position) const;
    Tag StartTag(const XmlNode& element) const;
    size_t EndTagOpen(const XmlNode& element, const Tag& start) const;
    std::wstring ReadText(size_t from, size_t to) const;
    // End of the element's text: after its end tag, or after "/>".
    size_t ElementEnd(const XmlNode& element) const;
    std::wstring Escape(std::wstring_view text) const;
    std::optional<size_t> DeclarationEnd() const;
    std::wstring LineBreak() const;
    std::wstring IndentBefore(size_t open) const;
    void AddEdit(size_t start, size_t end, std::wstring text);
    std::string Encode(std::wstring_view text) const;
    template <typename Take>
    void ForEachEncodedPiece(std::wstring_view text, const Take& take) const;
    template <typename Take>
    void ForEachEncodedPieceOfText(size_t from, size_t to, const Take& take) const;
    [[noreturn]] void Fail(const std::wstring& what) const;

    std::wstring FSourceName;
    std::string FBom;            // the byte-order mark as read, if any
    unsigned FCodePage = 65001;  // CP_UTF8, 1200 (UTF-16 LE), 1201 (UTF-16 BE) or a single-byte code page
    // The bytes after the byte-order mark, decoded. Encoding it again gives those bytes exactly (checked when
    // read), so the original bytes are not kept.
    TCompactText FText;
    std::vector<size_t> FLineStarts;
    std::unique_ptr<XmlDocument> FDocument;
    std::vector<Edit> FEdits;
};
