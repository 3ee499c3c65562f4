/*
 * Scans an XML text once for forbidden characters and once for its markup, without building a
 * tree, and stops at the first fault. Both public checks wrap the bytes in a view that presents
 * bytes and either UTF-16 order as one numbered sequence of units, so the scanning code is written
 * once. The markup pass jumps from one '<' to the next, checks the references in the character
 * data between them and keeps a stack of open elements. Offsets count units after the byte-order
 * mark and become a line and column only when a result is reported. The layout passed in must
 * describe the same bytes.
 */
#include "platform/XmlStructure.h"

#include <algorithm>
#include <string>
#include <vector>

#include "rtl/Text.h"

namespace XmlStructure {

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsXmlSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text after the byte-order mark as a sequence of units (bytes or UTF-16 code units).
class UnitText {
public:
    UnitText(std::string_view bytes, const Layout& layout)
        : FBytes(bytes.substr(layout.BomLength)), FKind(layout.Kind),
          FCount(layout.Kind == Units::Bytes ? FBytes.size() : FBytes.size() / 2) {}

    size_t Count() const { return FCount; }
    bool Utf16() const { return FKind != Units::Bytes; }

    // Makes no range check, so callers compare i with Count() first. For UTF-16 the count is half
    // the byte length, which keeps 2 * i + 1 inside FBytes.
    unsigned operator[](size_t i) const {
        switch (FKind) {
            case Units::Utf16LE: return Byte(2 * i) | (Byte(2 * i + 1) << 8);
            case Units::Utf16BE: return (Byte(2 * i) << 8) | Byte(2 * i + 1);
            default: return Byte(i);
        }
    }

    bool Matches(size_t at, std::string_view ascii) const {
        // A text too short for the whole pattern is simply no match, so callers may ask at any
        // offset up to the end.
        if (at + ascii.size() > FCount) return false;
        for (size_t k = 0; k < ascii.size(); ++k)
            if ((*this)[at + k] != static_cast<unsigned char>(ascii[k])) return false;
        return true;
    }

    // The pattern must not be empty, since its first character is read before Matches is called.
    size_t Find(size_t from, std::string_view ascii) const {
        for (size_t i = from; i + ascii.size() <= FCount; ++i)
            if ((*this)[i] == static_cast<unsigned char>(ascii[0]) && Matches(i, ascii)) return i;
        return npos;
    }

    std::wstring Slice(size_t from, size_t to) const {
        // Only byte-wise text needs converting; UTF-16 units are copied one by one, already in the
        // right byte order, and surrogate pairs stay two units.
        if (FKind == Units::Bytes) return Text::FromUtf8(FBytes.substr(from, to - from));
        std::wstring s;
        for (size_t i = from; i < to; ++i) s += static_cast<wchar_t>((*this)[i]);
        return s;
    }

    // Line and column of unit i as a parser counts them: CR LF, CR and LF each end a line; in a byte-wise text
    // the continuation bytes of UTF-8 take no column of their own.
    std::pair<unsigned, unsigned> Position(size_t i) const {
        unsigned line = 1, column = 1;
        for (size_t k = 0; k < i && k < FCount; ++k) {
            const unsigned c = (*this)[k];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && k + 1 < i && (*this)[k + 1] == '\n') ++k;
                ++line;
                column = 1;
            } else if (!(FKind == Units::Bytes && c >= 0x80 && c < 0xC0)) {
                ++column;
            }
        }
        return {line, column};
    }

private:
    unsigned Byte(size_t i) const { return static_cast<unsigned char>(FBytes[i]); }

    // FBytes is a view, so the document must outlive this object. It has to stay declared before
    // FCount, whose initializer reads it.
    std::string_view FBytes;
    Units FKind;
    size_t FCount;
};

class Checker {
public:
    explicit Checker(const UnitText& text) : FText(text) {}

    size_t Elements() const { return FElements; }

    std::optional<Problem> Run() {
        // Runs over the whole text first, so a forbidden character near the end is reported ahead
        // of an unclosed tag near the beginning.
        if (auto problem = Characters()) return problem;
        size_t i = 0;
        for (;;) {
            // Each branch below moves i past its construct, so the stretch from i to the next '<'
            // is character data. In "<a>x &amp; y</a>" the start tag leaves i at 3, lt becomes 12,
            // and the units between are checked for references.
            const size_t lt = FText.Find(i, "<");
            if (lt == npos) break;  // a text that ends early is told as such below
            if (auto problem = References(i, lt)) return problem;
            if (FText.Matches(lt, "<!--")) {
                // The search starts after the opening four characters, so the dashes of "<!-->"
                // cannot also serve as its end.
                if ((i = Past(lt + 4, "-->")) == npos) return Fail(lt, L"the comment is not closed");
            } else if (FText.Matches(lt, "<![CDATA[")) {
                // The content is jumped over, so a '<' or '&' inside the section is neither taken
                // for markup nor checked as a reference.
                if ((i = Past(lt + 9, "]]>")) == npos) return Fail(lt, L"the CDATA section is not closed");
            } else if (FText.Matches(lt, "<!")) {
                // DOCTYPE and its kin: the parser is told to refuse them anyway.
                return Fail(lt, L"document type definitions are not allowed");
            } else if (FText.Matches(lt, "<?")) {
                if ((i = Past(lt + 2, "?>")) == npos) return Fail(lt, L"the processing instruction is not closed");
            } else if (FText.Matches(lt, "</")) {
                if (auto problem = EndTag(lt, i)) return problem;
            } else {
                if (auto problem = StartTag(lt, i)) return problem;
            }
        }
        if (!FOpen.empty()) {
            // The top of the stack is the innermost open element: "<a><b>" is reported for b, at
            // the place of its '<'.
            const Open& last = FOpen.back();
            return Fail(last.Tag, L"the document ends before the element <" + FText.Slice(last.Name, last.NameEnd) +
                                      L"> is closed");
        }
        // Some parsers (Wine's) end the process on a document without any element.
        if (FElements == 0) return Fail(FText.Count(), L"the document has no root element");
        return std::nullopt;
    }

private:
    // Holds offsets into FText rather than a copy of the name; the name is turned into a string
    // only for a message.
    struct Open {
        size_t Tag;      // '<'
        size_t Name;     // the name's units
        size_t NameEnd;
    };

    // Characters XML does not allow anywhere (control characters but tab and line ends; in UTF-16 also U+FFFE,
    // U+FFFF and halves of surrogate pairs standing alone); some parsers (Wine's) end the process on them.
    std::optional<Problem> Characters() const {
        // In a byte-wise text only control characters are judged here; bytes from 0x80 up pass, as
        // their meaning depends on the encoding.
        const bool utf16 = FText.Utf16();
        for (size_t i = 0; i < FText.Count(); ++i) {
            const unsigned c = FText[i];
            bool bad = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
            if (utf16 && !bad) {
                if (c == 0xFFFE || c == 0xFFFF) bad = true;
                else if (c >= 0xDC00 && c <= 0xDFFF) bad = true;
                else if (c >= 0xD800 && c <= 0xDBFF) {
                    const bool paired = i + 1 < FText.Count() && FText[i + 1] >= 0xDC00 && FText[i + 1] <= 0xDFFF;
                    // Steps over the second half as well; otherwise the next round would take it
                    // for a half standing alone.
                    if (paired) ++i;
                    else bad = true;
                }
            }
            if (bad) return Fail(i, Text::Format(L"the character U+%04X is not allowed", c));
        }
        return std::nullopt;
    }

    // Every '&' of character data and of attribute values begins a reference to a character XML allows or to one
    // of the five predefined entities (without a document type definition no other entity is declared). Wine's
    // parser takes a broken reference for text, where the XML rules (and Windows' parser) refuse the document.
    std::optional<Problem> References(size_t from, size_t to) const {
        for (size_t i = from; i < to; ++i)
            if (FText[i] == '&')
                if (auto problem = Reference(i)) return problem;
        return std::nullopt;
    }

    std::optional<Problem> Reference(size_t at) const {
        const size_t n = FText.Count();
        size_t i = at + 1;
        if (i < n && FText[i] == '#') {
            const bool hex = i + 1 < n && FText[i + 1] == 'x';
            i += hex ? 2 : 1;
            const size_t digits = i;
            unsigned long value = 0;
            for (; i < n; ++i) {
                const unsigned c = FText[i];
                const int digit = c >= '0' && c <= '9'             ? static_cast<int>(c - '0')
                                  : hex && c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
                                  : hex && c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10)
                                                                 : -1;
                if (digit < 0) break;
                // Clamps to one past the highest code point, so a long run of digits cannot
                // overflow and wrap round to an allowed value. "&#x41;" gives 4 * 16 + 1 = 65.
                value = std::min<unsigned long>(value * (hex ? 16 : 10) + static_cast<unsigned long>(digit), 0x110000);
            }
            const bool allowed = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
                                 (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
            // Refuses "&#;" for having no digits, "&#65" for its missing semicolon and "&#xD800;"
            // because a surrogate is no character.
            if (i == digits || i >= n || FText[i] != ';' || !allowed)
                return Fail(at, L"the character reference is not valid");
            return std::nullopt;
        }
        const size_t name = i;
        // The limit of 64 units keeps the scan and the message short after a stray '&'. In "AT&T
        // rocks" the scan stops at the space, so no reference is found; "&nbsp;" gets as far as
        // the list of known names and fails there.
        while (i < n && i - name < 64 && !IsXmlSpace(FText[i]) && FText[i] != ';' && FText[i] != '<' && FText[i] != '&' &&
               FText[i] != '"' && FText[i] != '\'')
            ++i;
        if (i == name || i >= n || FText[i] != ';') return Fail(at, L"'&' does not begin a reference");
        // The lengths are compared too, because Matches alone would accept "&ampere;" as "amp".
        for (const char* known : {"amp", "lt", "gt", "quot", "apos"})
            if (i - name == std::char_traits<char>::length(known) && FText.Matches(name, known)) return std::nullopt;
        return Fail(at, L"the entity &" + FText.Slice(name, i) + L"; is not declared");
    }

    size_t Past(size_t from, std::string_view end) const {
        const size_t at = FText.Find(from, end);
        // npos is passed on unchanged; adding the length would wrap it to a small offset and hide
        // the failure from the caller.
        return at == npos ? npos : at + end.size();
    }

    // Returns from itself for an empty name and Count() when the text ends within the name.
    size_t NameEnd(size_t from) const {
        size_t i = from;
        while (i < FText.Count() && !IsXmlSpace(FText[i]) && FText[i] != '/' && FText[i] != '>' && FText[i] != '<') ++i;
        return i;
    }

    // Compares unit by unit, so names are case-sensitive and no strings are built.
    bool SameName(const Open& open, size_t name, size_t nameEnd) const {
        if (nameEnd - name != open.NameEnd - open.Name) return false;
        for (size_t k = 0; k < nameEnd - name; ++k)
            if (FText[name + k] != FText[open.Name + k]) return false;
        return true;
    }

    // Sets next only on success, to the unit after the '>'.
    std::optional<Problem> StartTag(size_t lt, size_t& next) {
        const size_t name = lt + 1;
        const size_t nameEnd = NameEnd(name);
        // Holds the quote character that opened the current attribute value, or 0 outside one. A
        // '>' within quotes therefore does not end the tag, and the apostrophe in "it's" does not
        // close a value opened by a double quote.
        unsigned quote = 0;
        for (size_t i = nameEnd; i < FText.Count(); ++i) {
            const unsigned c = FText[i];
            if (quote) {
                if (c == quote) quote = 0;
                if (c == '&')
                    if (auto problem = Reference(i)) return problem;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<') {
                return Fail(i, L"'<' inside the tag <" + FText.Slice(name, nameEnd) + L">");
            } else if (c == '>') {
                next = i + 1;
                // Counted before the test for an empty element, which adds to the total but is not
                // pushed: it needs no end tag and takes no part in the depth limit.
                ++FElements;
                if (FText[i - 1] == '/') return std::nullopt;  // <x/>
                FOpen.push_back({lt, name, nameEnd});
                // Tested after the push, so 200 open elements pass and the next one fails.
                if (FOpen.size() > kMaxElementDepth)
                    return Fail(lt, L"elements are nested deeper than " + std::to_wstring(kMaxElementDepth) + L" levels");
                return std::nullopt;
            }
        }
        return Fail(lt, L"the tag <" + FText.Slice(name, nameEnd) + L"> is not closed");
    }

    std::optional<Problem> EndTag(size_t lt, size_t& next) {
        const size_t name = lt + 2;
        const size_t nameEnd = NameEnd(name);
        const size_t gt = FText.Find(nameEnd, ">");
        const std::wstring shown = L"</" + FText.Slice(name, nameEnd) + L">";
        if (gt == npos) return Fail(lt, L"the end tag " + shown + L" is not closed");
        if (FOpen.empty()) return Fail(lt, L"the end tag " + shown + L" closes no element");
        const Open& open = FOpen.back();
        if (!SameName(open, name, nameEnd)) {
            const auto [line, column] = FText.Position(open.Tag);
            return Fail(lt, L"the end tag " + shown + L" does not match the start tag <" + FText.Slice(open.Name, open.NameEnd) +
                                Text::Format(L"> of line %u, column %u", line, column));
        }
        // Ends the life of what open refers to, so it must come after the last use of open.
        FOpen.pop_back();
        next = gt + 1;
        return std::nullopt;
    }

    std::optional<Problem> Fail(size_t at, std::wstring what) const {
        const auto [line, column] = FText.Position(at);
        return Problem{std::move(what), line, column};
    }

    // A reference, so the UnitText must outlive the checker.
    const UnitText& FText;
    std::vector<Open> FOpen;
    size_t FElements = 0;
};

}  // namespace

Layout DetectLayout(std::string_view bytes) {
    // Taking a prefix works for input of any length: one shorter than the mark just compares
    // unequal.
    auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    if (starts("\xEF\xBB\xBF")) return {3, Units::Bytes};
    if (starts("\xFF\xFE")) return {2, Units::Utf16LE};
    if (starts("\xFE\xFF")) return {2, Units::Utf16BE};
    // Without a byte-order mark, UTF-16 shows as a zero byte beside the first (ASCII) character.
    if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') return {0, Units::Utf16LE};
    if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0') return {0, Units::Utf16BE};
    return {0, Units::Bytes};
}

std::optional<Problem> Check(std::string_view bytes, const Layout& layout, size_t* elements) {
    const UnitText text(bytes, layout);
    Checker checker(text);
    std::optional<Problem> problem = checker.Run();
    // Written even when a problem was found, and then holds the number of start tags completed up
    // to that point.
    if (elements) *elements = checker.Elements();
    return problem;
}

std::optional<LeadingWhitespace> FindLeadingWhitespace(std::string_view bytes, const Layout& layout) {
    const UnitText text(bytes, layout);
    size_t n = 0;
    while (n < text.Count() && IsXmlSpace(text[n])) ++n;
    // Text made up of whitespace alone, or with something other than markup after it, also gives
    // nothing.
    if (n == 0 || n == text.Count() || text[n] != '<') return std::nullopt;
    // The character after "<?xml" decides: "<?xml-stylesheet" is an ordinary processing
    // instruction, so whitespace before it still counts.
    if (text.Matches(n, "<?xml") && (n + 5 >= text.Count() || IsXmlSpace(text[n + 5]) || text[n + 5] == '?'))
        return std::nullopt;
    const auto [line, column] = text.Position(n);
    return LeadingWhitespace{text.Slice(0, n), layout.Kind == Units::Bytes ? n : 2 * n, line - 1, column - 1};
}

}  // namespace XmlStructure
