// The outline of an XML text, checked before the text goes to the parser: every comment, processing instruction,
// CDATA section and tag ends, every element is closed by its own end tag, elements nest at most kMaxElementDepth
// deep, and every '&' begins a valid reference (which Wine's parser does not check: it reads a broken one as text). Wine's XmlLite never reaches the end of a text that stops inside any of these (it
// reports the same node again and again), so such a text must not reach it; XmlLite on Windows reports them
// itself, and the check gives the same verdict with a clearer message.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace XmlStructure {

// Below XmlLite's own default limit (256, which Wine's XmlLite does not reach).
constexpr unsigned kMaxElementDepth = 200;

// How the bytes hold their characters: UTF-16 in either byte order, or a byte-wise encoding in which the
// characters that make up the markup are single ASCII bytes (UTF-8 and the code pages).
enum class Units { Bytes, Utf16LE, Utf16BE };

struct Problem {
    std::wstring What;   // such as "the comment is not closed"
    unsigned Line = 0;   // 1-based, where the construct at fault begins
    unsigned Column = 0; // 1-based, in characters
};

// The layout of bytes (a whole document): the length of the byte-order mark and the units that follow it.
struct Layout {
    size_t BomLength = 0;
    Units Kind = Units::Bytes;
};
Layout DetectLayout(std::string_view bytes);

// The first fault of the outline of the text that follows the byte-order mark, or nothing when the outline holds
// (then elements, when given, receives the number of start tags).
std::optional<Problem> Check(std::string_view bytes, const Layout& layout, size_t* elements = nullptr);

// Whitespace before the root element of a document without XML declaration (which the XML grammar allows and
// Wine's XmlLite refuses): its length in bytes after the byte-order mark, with the line breaks it holds and the
// characters after its last line break. Nothing when the text after the whitespace is an XML declaration (then
// the whitespace is an error the parser should report) or when there is none.
struct LeadingWhitespace {
    std::wstring Text;
    size_t Bytes = 0;
    unsigned Lines = 0;
    unsigned Columns = 0;
};
std::optional<LeadingWhitespace> FindLeadingWhitespace(std::string_view bytes, const Layout& layout);

}  // namespace XmlStructure
