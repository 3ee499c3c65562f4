// A UTF-8 XML text rewritten for Wine's XmlLite, which misreads long stretches of non-ASCII text: past its first
// buffer of about 8 KB it drops and repeats characters of a text node or attribute value (and in UTF-16 it reports
// false syntax errors or overruns its buffer). It reads ASCII correctly, so every non-ASCII character of text
// content and of attribute values is written as a character reference, which gives the same values. Names,
// comments, processing instructions and CDATA sections cannot hold references and are left as they are.
//
// Positions the parser reports in the rewritten text are mapped back. Wine's parser counts a reference as one
// character less than it has, also in the text as it was, so the mapping leaves the parser's positions as they
// would have been for the text as it was.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TXmlAsciiInput {
public:
    // Nothing when utf8 (a document's text without byte-order mark) holds no non-ASCII character in text content
    // or attribute values.
    static std::optional<TXmlAsciiInput> Make(std::string_view utf8);

    const std::string& Bytes() const { return FBytes; }
    // The column the parser would have reported for the text as it was, for a line and column it reported in
    // Bytes() (1-based).
    unsigned OriginalColumn(unsigned line, unsigned column) const;

private:
    struct Shift {
        unsigned Line;
        unsigned ReportedStart;  // where the parser places the reference
        unsigned Total;          // columns the references of the line up to this one add, as the parser counts
    };
    std::string FBytes;
    std::vector<Shift> FShifts;  // in line and column order
};
