/*
 * Copies a UTF-8 document while turning non-ASCII characters of text and attribute values into
 * decimal references. A small state machine follows the markup to know where references are
 * allowed. Each replacement also records a shift, and OriginalColumn searches these shifts to map
 * a column back.
 */
#include "platform/XmlAsciiInput.h"

#include <algorithm>

namespace {

// EndTag also covers "<!" markup other than comments and CDATA: both simply run to the next '>'.
enum class Place { Text, Tag, Value, Comment, Instruction, CData, EndTag };

// Length of the UTF-8 sequence at bytes[i] and its code point; 0 when it is not a valid sequence.
size_t Sequence(std::string_view bytes, size_t i, unsigned& code) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned lead = b(i);
    size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (lead >= 0xF5) length = 0;
    if (length == 0 || i + length > bytes.size()) return 0;
    // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2, so C3 & 1F
    // gives 3, and the next byte makes it (3 << 6) | 29 hex = 233.
    code = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b(i + k) & 0x3F);
    }
    return length;
}

bool At(std::string_view bytes, size_t i, std::string_view what) { return bytes.substr(i, what.size()) == what; }

}  // namespace

std::optional<TXmlAsciiInput> TXmlAsciiInput::Make(std::string_view utf8) {
    // Most documents are ASCII throughout: no copy is made of them.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return std::nullopt;
    TXmlAsciiInput input;
    std::string& out = input.FBytes;
    out.reserve(utf8.size() + utf8.size() / 4);
    Place place = Place::Text;
    char quote = 0;
    unsigned line = 1, column = 1, references = 0, total = 0;  // column: the next character's, as written out
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one line break, so it must advance the line only once.
            const size_t n = (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ? 2 : 1;
            out.append(utf8.substr(i, n));
            i += n;
            ++line;
            column = 1;
            references = total = 0;
            continue;
        }
        const bool valueLike = place == Place::Text || place == Place::Value;
        // Bytes that form no valid sequence fall through and are copied unchanged.
        if (valueLike && static_cast<unsigned char>(c) >= 0x80) {
            unsigned code = 0;
            if (const size_t n = Sequence(utf8, i, code)) {
                const std::string reference = "&#" + std::to_string(code) + ";";
                // The parser counts a reference one character short: the characters after it move by that less one.
                const unsigned reportedStart = column - references;
                // "&#233;" has 6 characters, which the parser counts as 5 where the original had
                // 1, so it adds 4. In "<a>é b" the reference starts at column 4 and the blank
                // after it is reported at 9, which maps back to 5.
                total += static_cast<unsigned>(reference.size()) - 2;
                input.FShifts.push_back({line, reportedStart, total});
                out += reference;
                column += static_cast<unsigned>(reference.size());
                ++references;
                i += n;
                continue;
            }
        }
        // Where the markup changes, as the parser reads it.
        switch (place) {
            case Place::Text:
                // References already in the input are counted short too, so they move the reported
                // start of later ones, but they add nothing to the total.
                if (c == '&') ++references;
                if (c == '<') {
                    std::string_view open;
                    if (At(utf8, i, "<!--")) open = "<!--", place = Place::Comment;
                    else if (At(utf8, i, "<![CDATA[")) open = "<![CDATA[", place = Place::CData;
                    else if (At(utf8, i, "<?")) open = "<?", place = Place::Instruction;
                    else if (At(utf8, i, "</") || At(utf8, i, "<!")) place = Place::EndTag;
                    else place = Place::Tag;
                    // The opener is copied whole so that its own characters cannot match the end
                    // mark: the "-->" within "<!-->" does not close that comment.
                    if (!open.empty()) {
                        out += open;
                        i += open.size();
                        column += static_cast<unsigned>(open.size());
                        continue;
                    }
                }
                break;
            case Place::Tag:
                if (c == '"' || c == '\'') {
                    quote = c;
                    place = Place::Value;
                } else if (c == '>') {
                    place = Place::Text;
                }
                break;
            case Place::Value:
                if (c == '&') ++references;
                // Only the quote that opened the value ends it; the other kind of quote and '>'
                // are plain characters here.
                if (c == quote) place = Place::Tag;
                break;
            case Place::Comment:
            case Place::Instruction:
            case Place::CData: {
                const std::string_view end = place == Place::Comment ? "-->" : place == Place::Instruction ? "?>" : "]]>";
                if (At(utf8, i, end)) {
                    out += end;
                    i += end.size();
                    column += static_cast<unsigned>(end.size());
                    place = Place::Text;
                    continue;
                }
                break;
            }
            case Place::EndTag:
                if (c == '>') place = Place::Text;
                break;
        }
        out += c;
        ++i;
        // A character of several bytes counts as one column.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
    }
    // Non-ASCII characters occurred only where references are not possible, so the input can be
    // used as it is.
    if (input.FShifts.empty()) return std::nullopt;
    return input;
}

unsigned TXmlAsciiInput::OriginalColumn(unsigned line, unsigned column) const {
    // The last reference of the line that the parser placed before the column.
    const auto after = std::upper_bound(FShifts.begin(), FShifts.end(), std::make_pair(line, column), [](const auto& key, const Shift& s) {
        return key.first < s.Line || (key.first == s.Line && key.second <= s.ReportedStart);
    });
    if (after == FShifts.begin()) return column;
    // Total accumulates over the line, so the nearest shift before the column is enough; one from
    // an earlier line does not apply.
    const Shift& last = *(after - 1);
    return last.Line == line ? column - last.Total : column;
}
