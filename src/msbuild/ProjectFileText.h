// A project file's text, changed in place: every edit replaces one span of the original text, at the places of
// the tags the document found, so that everything else (other elements, attributes and their quotes, comments,
// whitespace, line ends, character references, encoding and byte-order mark) stays byte for byte.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XmlDocument.h"

class TProjectFileText {
public:
    // Parses bytes (a file's whole contents, copied; sourceName names it in errors). Throws EXmlError when they are
    // not well-formed XML, are in an encoding the text cannot be edited in, or do not decode without loss in
    // their encoding (an edit would then change what they say).
    TProjectFileText(std::string_view bytes, std::wstring sourceName);
    // The same for bytes handed over, which become the document's text instead of being copied (a large file is
    // then not held twice). Bytes that fail are left with the caller as they were.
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
        size_t Start;  // the units [Start, End) of the document's text are replaced by Text
        size_t End;
        std::wstring Text;
    };

    explicit TProjectFileText(std::wstring sourceName) : FSourceName(std::move(sourceName)) {}
    void CheckEditable() const;
    std::wstring Escape(std::wstring_view text) const;
    std::optional<size_t> DeclarationEnd() const;
    std::wstring LineBreak() const;
    std::wstring IndentBefore(size_t open) const;
    bool IsBlankAt(size_t i) const;
    void AddEdit(size_t start, size_t end, std::wstring text);
    [[noreturn]] void Fail(const std::wstring& what) const;

    std::wstring FSourceName;
    std::unique_ptr<XmlDocument> FDocument;
    std::vector<Edit> FEdits;
};
